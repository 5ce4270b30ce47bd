#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

namespace dt {
namespace {

// The page's text with troff's escaped hyphens made plain.
QString manPage(const QString& name)
{
    QFile file(QString::fromLocal8Bit(DRUMTIDE_SOURCE_DIR) + "/docs/man/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll()).replace("\\-", "-");
}

QSet<QString> matches(const QString& text, const QString& pattern)
{
    QSet<QString> found;
    auto it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured(1));
    return found;
}

// The renderer's --help is where its options are added first: the man
// page must name every option and every output type it lists.
TEST(ManPages, TheRendererPageNamesEveryOptionAndOutputTypeOfItsHelp)
{
    QProcess renderer;
    renderer.start(QString::fromLocal8Bit(DRUMTIDE_RENDER_PROGRAM), {"--help"});
    ASSERT_TRUE(renderer.waitForFinished(60000));
    ASSERT_EQ(renderer.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(renderer.readAllStandardOutput());
    const QSet<QString> options = matches(help, R"((--[a-z][a-z-]*))");
    // Output types stand alone in the help's table: "  .flac   FLAC ...".
    const QSet<QString> types = matches(help, R"(\s(\.[a-z0-9]+)\s)");
    ASSERT_TRUE(options.contains("--workdir")) << help.toStdString();
    const QString page = manPage("drumtide-render.1");
    for (const QString& option : options)
        EXPECT_TRUE(page.contains(option)) << option.toStdString() << " is not in drumtide-render.1";
    for (const QString& type : types)
        EXPECT_TRUE(page.contains(type)) << type.toStdString() << " is not in drumtide-render.1";
}

} // namespace
} // namespace dt
