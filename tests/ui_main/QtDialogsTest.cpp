#include "TempFolder.h"

#include "ui/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace dt {
namespace {

// Plays the person at the open dialog: picks `name` in it and accepts;
// then records the text of a message box that follows and closes it.
class Person {
public:
    explicit Person(QString name) : name_(std::move(name))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
        poll_.start(10);
    }
    QString messageText;

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // Typed into the name box: selectFile leaves the box alone once
            // it has the focus, and the dialog then opens its folder instead.
            auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!nameBox)
                return;
            nameBox->setText(name_);
            static_cast<QDialog*>(dialog)->accept(); // its own checks, as the Open button runs them
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messageText = box->text();
            box->accept();
        }
    }

    QString name_;
    QTimer poll_;
};

// The open dialog answers with the desktop's UTF-8 name; the program gets
// its own Latin-1 text of it, or, for a name Latin-1 cannot hold, a message
// that shows the character and no file.
TEST(QtDialogsTest, AChosenFileIsTheProgramsTextOrRefusedShowingTheCharacter)
{
    struct Case {
        const char* desktop;
        std::optional<std::string> program;
        const char* shown;
    };
    const Case cases[] = {
        {"Beat \xc3\xa9t\xc3\xa9.wav", "Beat \xe9t\xe9.wav", ""},
        {"Kick\xe2\x82\xac.wav", std::nullopt, "the character \"\xe2\x82\xac\" in its name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        test::TempFolder folder;
        folder.write(c.desktop, std::string("RIFF"));
        QtDialogs dialogs;
        Person person(QString::fromUtf8(c.desktop));
        const std::optional<std::string> chosen =
            dialogs.openFile({"Open", "Wave (*.wav)|*.wav", folder.path(), "wav"});
        EXPECT_EQ(chosen, c.program ? std::optional<std::string>(folder.file(*c.program)) : std::nullopt);
        EXPECT_TRUE(person.messageText.contains(QString::fromUtf8(c.shown))) << person.messageText.toStdString();
        EXPECT_EQ(person.messageText.isEmpty(), c.program.has_value());
    }
}

} // namespace
} // namespace dt
