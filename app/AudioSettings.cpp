/*
 * Reads and writes the name=value lines of AudioMidi.dat and turns channel text into numbers and
 * back. Reading starts from the struct's defaults and keeps each one whose line is missing or
 * unusable; writing always puts out all four lines.
 */
#include "app/AudioSettings.h"

#include "common/Files.h"

#include <filesystem>
#include <vector>

namespace dt {

namespace {

constexpr int kLastChannel = 16;

// Returns the value of the first line that starts with the name followed directly by '='. For
// example, "channel" matches "channel=all" but not "outchannel=10"; a missing line and "channel="
// both give an empty string.
std::string valueOf(const std::vector<std::string>& lines, const std::string& name)
{
    for (const std::string& line : lines)
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == '=')
            return line.substr(name.size() + 1);
    return {};
}

} // namespace

int channelFromText(const std::string& text)
{
    if (text == "all")
        return AudioSettings::kAllChannels;
    // At most two digits, so stoi never throws or overflows here; "05" reads as 5, while "0" and
    // "17" are rejected by the range check.
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const int channel = std::stoi(text);
    return channel >= 1 && channel <= kLastChannel ? channel : -1;
}

std::string channelText(int channel)
{
    return channel == AudioSettings::kAllChannels ? "all" : std::to_string(channel);
}

AudioSettings readAudioSettings(const std::string& path)
{
    AudioSettings settings;
    std::error_code error;
    if (!std::filesystem::exists(toFsPath(path), error))
        return settings;
    const std::vector<std::string> lines = readLines(path);
    const std::string output = valueOf(lines, "output");
    // Any output value other than "jack" means the default output.
    settings.jack = output == "jack";
    const std::string connect = valueOf(lines, "connect");
    // Any connect value other than "no" means yes.
    if (!connect.empty())
        settings.connectToSystem = connect != "no";
    const int channel = channelFromText(valueOf(lines, "channel"));
    if (channel >= 0)
        settings.padChannel = channel;
    const int outChannel = channelFromText(valueOf(lines, "outchannel"));
    // Rejects 0, so "all" is never taken as the output channel.
    if (outChannel > 0)
        settings.outChannel = outChannel;
    return settings;
}

void writeAudioSettings(const std::string& path, const AudioSettings& settings)
{
    writeLinesAtomic(path,
                     {"output=" + std::string(settings.jack ? "jack" : "default"),
                      "connect=" + std::string(settings.connectToSystem ? "yes" : "no"),
                      "channel=" + channelText(settings.padChannel), "outchannel=" + channelText(settings.outChannel)});
}

} // namespace dt
