#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;

namespace dt {

class Program;
class ProgramWindows;

// What the program does with files given from outside, on its command line
// or by a later start: the main window comes to the front and the files
// open (openFiles), one step of the edit history together.  While a
// message box or dialog waits for an answer, they wait too, and that box
// stays in front: the main window must not cover it, and a file must not
// open in the middle of the command that asked.
void openHandedFiles(Program& program, ProgramWindows& windows, const std::vector<std::string>& files);

// One program per working folder.  The first start listens on a local
// socket named after the folder; a later start in the same folder hands its
// files to it and ends instead of opening a second window over the same
// files.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // folder: the working folder, as the process's current folder gives it.
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket's name: the user's runtime folder (or, without one, the
    // user's id) and a hash of the folder's canonical path.
    static QString serverName(const QString& folder);

    enum class HandOver { Taken, NoneRunning, NoAnswer };
    // Gives the files to the program running in this folder, which answers
    // once it has them.
    HandOver handOver(const std::vector<std::string>& files, int timeoutMs = 5000);

    // Becomes the folder's program; files a later start hands over go to
    // receiver (on the event loop, after that start has its answer).  A
    // socket left by a program that was killed is replaced.  False when
    // another program took the name first.
    bool listen(std::function<void(const std::vector<std::string>&)> receiver);

private:
    void accept();

    QString name_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void(const std::vector<std::string>&)> receiver_;
};

} // namespace dt
