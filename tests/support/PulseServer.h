#pragma once

// A private PulseAudio server with one null sink, clocked like a sound
// card, for tests and benchmarks that listen to what the program plays: the
// program plays into it through SDL's pulseaudio driver, and parecord
// records the sink's monitor.  Nothing of the person's own sound setup is
// touched: the server runs in a folder of its own and is reached through
// its socket only.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <sys/prctl.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace dt::test {

class PulseServer {
public:
    static constexpr const char* kSink = "drumtide_bench";

    explicit PulseServer(const std::filesystem::path& folder) : folder_(folder) { }
    ~PulseServer() { stop(); }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Starts the server and waits until it answers; false (with the reason
    // printed) when PulseAudio is not installed or does not come up.  With
    // debugLog the server's log says where a client's stream ran dry
    // (underruns()).
    bool start(bool debugLog = false)
    {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        const auto script = folder_ / "bench.pa";
        std::ofstream(script) << "load-module module-null-sink sink_name=" << kSink << " rate=44100 channels=2\n"
                              << "set-default-sink " << kSink << "\n"
                              << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket() << "\n";
        server_.setProcessEnvironment(environment());
        endWithThisProcess(server_);
        server_.setStandardOutputFile(QProcess::nullDevice());
        server_.setStandardErrorFile(QString::fromStdString((folder_ / "server.log").string()));
        server_.start("pulseaudio",
                      {"-n", "-F", QString::fromStdString(script.string()), "--daemonize=no", "--exit-idle-time=-1",
                       "--use-pid-file=no", "--log-target=stderr",
                       debugLog ? "--log-level=debug" : "--log-level=notice", "--log-time=1"});
        if (!server_.waitForStarted(5000)) {
            std::printf("  PulseAudio is not available (%s)\n", server_.errorString().toLocal8Bit().constData());
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            if (std::filesystem::exists(socket()) && tool("pactl", {"info"}))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::printf("  PulseAudio did not come up (see %s)\n", (folder_ / "server.log").c_str());
        stop();
        return false;
    }

    void stop()
    {
        stopRecording();
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(3000))
                server_.kill();
            server_.waitForFinished(1000);
        }
    }

    // Times a playback stream ran dry so far (the sink played silence for
    // it), from the server's debug log.
    size_t underruns() const
    {
        std::ifstream log(folder_ / "server.log");
        size_t count = 0;
        for (std::string line; std::getline(log, line);)
            count += line.find("underrun of") != std::string::npos;
        return count;
    }

    // What a client needs to reach this server and no other.
    std::string socket() const { return (folder_ / "native").string(); }
    std::string serverAddress() const { return "unix:" + socket(); }

    // Records the sink's monitor into a raw file (16-bit stereo, 44 100 Hz)
    // until stopRecording(); returns once the recorder is connected.
    bool startRecording(const std::filesystem::path& file)
    {
        recording_ = file;
        recorder_.setProcessEnvironment(environment());
        endWithThisProcess(recorder_);
        recorder_.setStandardOutputFile(QProcess::nullDevice());
        recorder_.start("parecord",
                        {QString("--device=%1.monitor").arg(kSink), "--raw", "--format=s16le", "--rate=44100",
                         "--channels=2", "--latency-msec=20", QString::fromStdString(file.string())});
        if (!recorder_.waitForStarted(5000))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return recorder_.state() == QProcess::Running;
    }

    // Ends the recording and leaves it in its file (for recordings too long
    // to hold in memory at once); false when nothing was recording.
    bool finishRecording()
    {
        if (recorder_.state() == QProcess::NotRunning)
            return false;
        recorder_.terminate();
        if (!recorder_.waitForFinished(3000))
            recorder_.kill();
        recorder_.waitForFinished(1000);
        return true;
    }

    // Ends the recording and returns its samples (interleaved left, right).
    std::vector<int16_t> stopRecording()
    {
        if (!finishRecording())
            return {};
        std::ifstream in(recording_, std::ios::binary);
        const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> samples(raw.size() / 2);
        std::memcpy(samples.data(), raw.data(), samples.size() * 2);
        std::filesystem::remove(recording_);
        return samples;
    }

    // Runs one of PulseAudio's tools (pactl...) on this server: what it
    // printed, or nothing when it failed.
    std::optional<std::string> tool(const char* program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(3000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        return process.readAllStandardOutput().toStdString();
    }

    // How much of a playing stream is on its way to the sink, in
    // milliseconds: what the server holds of it plus what the sink does
    // (pactl's listing of the first one); nothing without a stream.
    std::optional<double> streamLatencyMs() const
    {
        const auto listing = tool("pactl", {"list", "sink-inputs"});
        if (!listing)
            return std::nullopt;
        const std::regex buffer(R"(Buffer Latency: (\d+) usec)");
        const std::regex sink(R"(Sink Latency: (\d+) usec)");
        std::smatch held;
        std::smatch atSink;
        if (!std::regex_search(*listing, held, buffer) || !std::regex_search(*listing, atSink, sink))
            return std::nullopt;
        return (std::stod(held[1]) + std::stod(atSink[1])) / 1000.0;
    }

private:
    // A test or benchmark that dies (a crash, a sanitizer's report) takes
    // its server and recorder with it instead of leaving them running.
    static void endWithThisProcess(QProcess& process)
    {
        process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }

    QProcessEnvironment environment() const
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(folder_.string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder_.string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((folder_ / "config").string()));
        env.insert("PULSE_SERVER", QString::fromStdString(serverAddress()));
        return env;
    }

    std::filesystem::path folder_;
    std::filesystem::path recording_;
    QProcess server_;
    QProcess recorder_;
};

} // namespace dt::test
