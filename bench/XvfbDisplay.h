#pragma once

// A private X server for benchmarks that show the real windows: Xvfb on a
// display number of its own, so nothing of the person's desktop is touched.
#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <string>

namespace bench {

// A private X server, on the first free display number (Xvfb picks it).
class XvfbDisplay {
public:
    ~XvfbDisplay()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(3000))
                server_.kill();
            server_.waitForFinished(1000);
        }
    }

    // The display's name (":N"), empty when Xvfb does not come up.  A
    // display number may be asked for (":N").
    std::string start(const std::string& asked)
    {
        server_.setStandardErrorFile(QProcess::nullDevice());
        QStringList arguments = {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"};
        if (!asked.empty())
            arguments.prepend(QString::fromStdString(asked));
        server_.start("Xvfb", arguments);
        if (!server_.waitForStarted(5000))
            return {};
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(10000))
            number += server_.readAllStandardOutput();
        number = number.trimmed();
        return number.isEmpty() ? std::string() : ":" + number.toStdString();
    }

private:
    QProcess server_;
};

} // namespace bench
