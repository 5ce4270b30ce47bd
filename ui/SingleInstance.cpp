#include "ui/SingleInstance.h"

#include "app/OpenFiles.h"
#include "app/Program.h"
#include "sequencer/Sequencer.h"
#include "ui/ProgramWindows.h"
#include "ui/SequenceView.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

namespace dt {

namespace {

// The first thing a later start says, so that a stray client is ignored.
const char* const kGreeting = "drumtide-open-1";
const char kTaken = 'k';

// How often files handed over look whether the question in front is answered.
constexpr int kAnswerPollMs = 100;

} // namespace

void openHandedFiles(Program& program, ProgramWindows& windows, const std::vector<std::string>& files)
{
    if (QWidget* asking = QApplication::activeModalWidget()) {
        asking->raise();
        asking->activateWindow();
        QTimer::singleShot(kAnswerPollMs, &windows.main(),
                           [&program, &windows, files] { openHandedFiles(program, windows, files); });
        return;
    }
    windows.main().raise();
    windows.main().activateWindow();
    openFiles(program.forms, files);
    // Files from outside are one step of the edit history, as the menu
    // commands that open them are.
    program.forms.Sequence->History.settle();
}

SingleInstance::SingleInstance(const QString& folder, QObject* parent) : QObject(parent), name_(serverName(folder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& folder)
{
    QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QFileInfo(folder).absoluteFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256).toHex().left(24);
    const QString base = QStringLiteral("drumtide-") + QString::fromLatin1(hash);
    // The runtime folder is the user's own; elsewhere the user's id keeps
    // two people's programs apart.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QFile::decodeName(runtime)).isDir())
        return QDir(QFile::decodeName(runtime)).filePath(base);
    return base + QStringLiteral("-") + QString::number(getuid());
}

SingleInstance::HandOver SingleInstance::handOver(const std::vector<std::string>& files, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs))
        return HandOver::NoneRunning;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << QByteArray(kGreeting) << quint32(files.size());
    for (const auto& file : files)
        out << QByteArray(file.data(), static_cast<qsizetype>(file.size()));
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return HandOver::NoAnswer;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMs))
            return HandOver::NoAnswer;
    char answer = 0;
    socket.getChar(&answer);
    return answer == kTaken ? HandOver::Taken : HandOver::NoAnswer;
}

bool SingleInstance::listen(std::function<void(const std::vector<std::string>&)> receiver)
{
    receiver_ = std::move(receiver);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (server_->listen(name_))
        return true;
    if (server_->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // The name is taken: by a program that answers, or by the socket of one
    // that was killed.
    if (handOver({}, 1000) != HandOver::NoneRunning)
        return false;
    QLocalServer::removeServer(name_);
    return server_->listen(name_);
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.startTransaction();
            QByteArray greeting;
            quint32 count = 0;
            in >> greeting >> count;
            std::vector<std::string> files;
            for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
                QByteArray file;
                in >> file;
                files.emplace_back(file.constData(), static_cast<size_t>(file.size()));
            }
            if (!in.commitTransaction())
                return; // the rest is still on its way
            if (greeting != kGreeting) {
                socket->abort();
                return;
            }
            socket->putChar(kTaken);
            socket->flush();
            // The later start ends once it has its answer, whatever the
            // files then ask of the person here.
            QTimer::singleShot(0, this, [this, files] {
                if (receiver_)
                    receiver_(files);
            });
        });
    }
}

} // namespace dt
