/*
 * Checks the packaging files against each other and against the tools that consume them: the
 * shared-mime-info package in the source tree, the desktop entry configured into the build folder,
 * the AppStream file and the icons the artwork generator draws. The file helpers each read one of
 * these files into plain values, and the `Formats` table ties each file glob to its type so every
 * test checks the same three formats. Paths and the application id come from build-time macros.
 */
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace dt {
namespace {

// Both the desktop entry's file name and the AppStream file's name are built from this id, and the
// AppStream file must declare it as its id.
const QString AppId = QStringLiteral(DRUMTIDE_APP_ID);

QString sourceFile(const QString& path)
{
    return QString::fromLocal8Bit(DRUMTIDE_SOURCE_DIR) + "/" + path;
}

// A file that cannot be opened records a failure without stopping the test, which then goes on
// with whatever `readAll` returns.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// One type as read from the package: its globs in document order, its comments without a language
// and its icon name.
struct MimeType {
    QStringList globs;
    QStringList comments;
    QString icon;
};

// The types of the shared-mime-info package, read as the database tool
// reads it: elements in its namespace only.
QMap<QString, MimeType> mimeTypes()
{
    const QString ns = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
    QXmlStreamReader xml(bytesOf(sourceFile("desktop/mime-types.xml")));
    QMap<QString, MimeType> types;
    QString current;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.namespaceUri() != ns)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == u"mime-type") {
            current = attributes.value("type").toString();
            // Indexing creates the entry, so a type with no child elements still counts toward the
            // map's size.
            types[current];
        } else if (xml.name() == u"glob") {
            // A glob before any mime-type element is filed under an empty key, which adds a fourth
            // type and fails the size check.
            types[current].globs << attributes.value("pattern").toString();
        } else if (xml.name() == u"icon") {
            types[current].icon = attributes.value("name").toString();
        } else if (xml.name() == u"comment" && !attributes.hasAttribute("xml:lang")) {
            types[current].comments << xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return types;
}

// The values of one key of the configured desktop entry, split at ";".
QStringList desktopEntry(const QString& key)
{
    const QString text =
        QString::fromUtf8(bytesOf(QString::fromLocal8Bit(DRUMTIDE_BINARY_DIR) + "/" + AppId + ".desktop"));
    // The first line whose key matches wins, and the empty part after a trailing ";" is dropped,
    // so "MimeType=a;b;" gives the two values a and b.
    for (const QString& line : text.split('\n'))
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1).split(';', Qt::SkipEmptyParts);
    return {};
}

// The text of every element `name` of the AppStream file.
QStringList metainfo(const QString& name)
{
    QXmlStreamReader xml(bytesOf(sourceFile("desktop/" + AppId + ".metainfo.xml")));
    QStringList values;
    // Elements match by local name in any namespace; child text is flattened into the value, and
    // the value is trimmed.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name)
            values << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return values;
}

const struct {
    const char* glob;
    const char* type;
} Formats[] = {
    {"*.sng", "application/x-drumtide-song"},
    {"*.pat", "application/x-drumtide-pattern"},
    {"*.dxg", "application/x-drumtide-kit"},
};

TEST(DesktopFiles, EachFileFormatHasOneTypeWithAGlobACommentAndAnIcon)
{
    const QMap<QString, MimeType> types = mimeTypes();
    // Exactly three types means the package declares none beyond those in `Formats`.
    EXPECT_EQ(types.size(), 3);
    for (const auto& format : Formats) {
        SCOPED_TRACE(format.type);
        ASSERT_TRUE(types.contains(format.type));
        const MimeType& type = types[format.type];
        EXPECT_EQ(type.globs, QStringList({format.glob}));
        ASSERT_EQ(type.comments.size(), 1);
        EXPECT_FALSE(type.comments[0].trimmed().isEmpty());
        // The name icon themes look the type's icon up by.
        EXPECT_EQ(type.icon, QString(format.type).replace('/', '-'));
    }
}

TEST(DesktopFiles, TheDesktopEntryAndTheAppStreamFileDeclareExactlyTheseTypes)
{
    const QStringList declared = mimeTypes().keys();
    const QSet<QString> types(declared.begin(), declared.end());
    const QStringList entry = desktopEntry("MimeType");
    EXPECT_EQ(QSet<QString>(entry.begin(), entry.end()), types);
    // Comparing counts catches a type listed twice, which comparing the two sets alone would miss.
    EXPECT_EQ(entry.size(), types.size());
    const QStringList provided = metainfo("mediatype");
    EXPECT_EQ(QSet<QString>(provided.begin(), provided.end()), types);
}

TEST(DesktopFiles, TheDesktopEntryHandsTheFilesToTheLauncher)
{
    const QStringList exec = desktopEntry("Exec");
    ASSERT_EQ(exec.size(), 1);
    // Exec is split at ";" as well, so a single part means the command holds no ";".
    EXPECT_TRUE(exec[0].endsWith("/drumtide-launch %F")) << exec[0].toStdString();
}

TEST(DesktopFiles, TheAppStreamFileIsTheDesktopEntrysComponent)
{
    EXPECT_EQ(metainfo("id"), QStringList({AppId}));
    EXPECT_EQ(metainfo("launchable"), QStringList({AppId + ".desktop"}));
}

// The database tool accepts the package and files the globs under the
// types.
TEST(DesktopFiles, TheSharedMimeDatabaseToolBuildsADatabaseFromThePackage)
{
    const QString tool = QStandardPaths::findExecutable("update-mime-database");
    if (tool.isEmpty())
        GTEST_SKIP() << "update-mime-database (Debian's shared-mime-info) is not installed";
    test::TempFolder folder;
    const QString mime = QString::fromStdString(folder.file("mime"));
    // The tool reads package files from the "packages" folder under the database folder it is
    // given.
    ASSERT_TRUE(QDir().mkpath(mime + "/packages"));
    ASSERT_TRUE(QFile::copy(sourceFile("desktop/mime-types.xml"), mime + "/packages/" + AppId + ".xml"));
    QProcess process;
    // A database outside the search path draws a warning; this one is in it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_DIRS", QString::fromStdString(folder.path()));
    process.setProcessEnvironment(environment);
    process.start(tool, {mime});
    // The wait returns false when the process fails to start or runs past 60 seconds.
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(errors.trimmed().isEmpty()) << errors.toStdString();
    // Each line of globs2 reads weight:type:glob, and a glob given without a weight gets 50, as in
    // "50:application/x-drumtide-song:*.sng".
    const QStringList globs = QString::fromUtf8(bytesOf(mime + "/globs2")).split('\n');
    for (const auto& format : Formats)
        EXPECT_TRUE(globs.contains(QString("50:%1:%2").arg(format.type, format.glob))) << format.type;
}

// The generator draws each type's icon at both installed sizes: square, on
// a transparent ground, each its own.
TEST(FileTypeIcons, EachTypeHasItsOwnIconAtBothSizes)
{
    test::TempFolder folder;
    QProcess generator;
    generator.start(QString::fromLocal8Bit(DRUMTIDE_MAKE_ARTWORK), {QString::fromStdString(folder.path())});
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    const QString art = QString::fromStdString(folder.path());
    // The application's own icon heads the list, so each type icon must also differ from it.
    QList<QImage> large{QImage(art + "/drumtide-icon.png")};
    for (const auto& format : Formats) {
        const QString name = QString(format.type).replace('/', '-');
        for (const int size : {128, 48}) {
            SCOPED_TRACE(name.toStdString() + " at " + std::to_string(size));
            const QImage icon(art + "/" + name + (size == 48 ? "-48" : "") + ".png");
            ASSERT_EQ(icon.size(), QSize(size, size));
            // The top two corners must be fully transparent.
            EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
            EXPECT_EQ(qAlpha(icon.pixel(size - 1, 0)), 0);
            int solid = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    solid += qAlpha(icon.pixel(x, y)) == 255 ? 1 : 0;
            // At least half the pixels must be fully opaque: 8192 of 16384 at size 128, 1152 of
            // 2304 at size 48.
            EXPECT_GE(solid, size * size / 2);
            if (size == 128)
                large << icon;
        }
    }
    // Four 128-pixel images give six pairs, and every pair must differ in size, format or pixels.
    for (int i = 0; i < large.size(); ++i)
        for (int j = i + 1; j < large.size(); ++j)
            EXPECT_NE(large[i], large[j]) << i << " and " << j;
}

} // namespace
} // namespace dt
