/*
 * Implements the program's dialogs with Qt. Message boxes turn a button set into Qt buttons and
 * the pressed button back into a UserDialogs answer. File dialogs turn the program's
 * pipe-separated filters into Qt's form, and every chosen path passes through chosenPath before it
 * is returned. Titles, folders and filters going into Qt are read as Latin-1, while message bodies
 * go through displayedUtf8. Each call is modal and returns nullopt when the person cancels.
 */
#include "ui/QtDialogs.h"

#include "common/Errors.h"
#include "common/Files.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

#include <filesystem>

namespace dt {

namespace {

// Each byte becomes one character, with the length given, so no byte is read as UTF-8 and a zero
// byte does not end the text.
QString fromLatin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Messages may name a character Latin-1 cannot hold by its code.
QString messageText(const std::string& text)
{
    return QString::fromStdString(displayedUtf8(text));
}

QString titleOr(const std::string& caption)
{
    // An empty caption gives the program's own title.
    return caption.empty() ? QStringLiteral("Drumtide Pro v6.0") : fromLatin1(caption);
}

} // namespace

QString toQtFilter(const std::string& filter)
{
    // Pairs of "description|patterns"; a lone pattern list describes itself.
    const QStringList parts = fromLatin1(filter).split('|');
    QStringList entries;
    // Steps over description and pattern pairs; an odd trailing part has no partner and is left
    // out. Example: "Songs|*.dts;*.txt" splits into Songs and *.dts;*.txt, the semicolon becomes a
    // space, and since Songs holds no parenthesis the entry becomes "Songs (*.dts *.txt)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        entries << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + patterns + ")");
    }
    return entries.join(";;");
}

UserDialogs::Answer QtDialogs::message(const std::string& text, const std::string& caption, Buttons buttons)
{
    // Buttons::Ok, and any value not tested below, shows a single OK button.
    QMessageBox::StandardButtons shown = QMessageBox::Ok;
    if (buttons == Buttons::OkCancel)
        shown = QMessageBox::Ok | QMessageBox::Cancel;
    else if (buttons == Buttons::YesNo)
        shown = QMessageBox::Yes | QMessageBox::No;
    const auto pressed = QMessageBox::information(parent_, titleOr(caption), messageText(text), shown);
    switch (pressed) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        // Closed without a button: the safe answer.
        return buttons == Buttons::YesNo ? Answer::No : buttons == Buttons::OkCancel ? Answer::Cancel : Answer::Ok;
    }
}

void QtDialogs::showError(const std::string& text)
{
    QMessageBox::critical(parent_, titleOr({}), messageText(text));
}

std::optional<std::string> QtDialogs::chosenPath(const QString& path)
{
    // The dialog answers with the desktop's name; one the program's text
    // cannot hold is refused here, as if the dialog had been cancelled.
    try {
        // encodeName gives the path's bytes in the local file system encoding; fromFsPath throws
        // EInvalidName for a name it refuses, which is shown and then read as no choice.
        return fromFsPath(std::filesystem::path(QFile::encodeName(path).toStdString()));
    } catch (const EInvalidName& refused) {
        showError(refused.what());
        return std::nullopt;
    }
}

std::optional<std::string> QtDialogs::openFile(const FileRequest& request)
{
    QFileDialog dialog(parent_, fromLatin1(request.title), fromLatin1(request.folder), toQtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(fromLatin1(request.defaultExtension));
    // Cancelling, or accepting with nothing selected, gives no path; only the first selected file
    // is used.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return chosenPath(dialog.selectedFiles().front());
}

std::optional<std::string> QtDialogs::saveFile(const FileRequest& request)
{
    QFileDialog dialog(parent_, fromLatin1(request.title), fromLatin1(request.folder), toQtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!request.defaultExtension.empty()) {
        QString extension = fromLatin1(request.defaultExtension);
        // ".wav" and "wav" both become "wav", the form setDefaultSuffix takes.
        if (extension.startsWith('.'))
            extension.remove(0, 1);
        dialog.setDefaultSuffix(extension);
        // Where the filter offers several file types, a name typed without
        // an extension gets the one of the type chosen.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, extension](const QString& filter) {
            // Example: in "Wave (*.wav)" the "*." is found at index 6, the rest "wav)" is cut at
            // the ')' to "wav". "All files (*.*)" gives "*", and a filter without "*." gives
            // nothing; both fall back to the request's extension. A found suffix is lower-cased.
            const qsizetype star = filter.indexOf(QStringLiteral("*."));
            const QString chosen =
                star < 0 ? QString() : filter.mid(star + 2).section(QRegularExpression("[ );]"), 0, 0);
            dialog.setDefaultSuffix(chosen.isEmpty() || chosen == QStringLiteral("*") ? extension : chosen.toLower());
        });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return chosenPath(dialog.selectedFiles().front());
}

std::optional<std::string> QtDialogs::chooseFolder(const FolderRequest& request)
{
    const QString chosen =
        QFileDialog::getExistingDirectory(parent_, fromLatin1(request.title), fromLatin1(request.folder));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosenPath(chosen);
}

std::optional<int> QtDialogs::chooseColor(int initial)
{
    // The colour is packed with red in the low byte, green in the next, and blue in bits 16 to 23;
    // higher bits are masked off.
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start, parent_);
    // An invalid colour means the dialog was cancelled.
    if (!chosen.isValid())
        return std::nullopt;
    // Packed back the same way: red 255, green 128, blue 0 gives 128 * 256 + 255 = 33023.
    return chosen.blue() * 65536 + chosen.green() * 256 + chosen.red();
}

} // namespace dt
