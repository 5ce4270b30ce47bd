#include "sound/AudioStream.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "sound/DXSound.h"
#include "sound/mixer/Mixer.h"
#include "sound/mixer/MixerBuffer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>

namespace dt {

namespace {

QEvent::Type updateEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type endedEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A request from a pacing thread, marked with the thread it came from, so
// that one arriving after that thread was ended is recognised and dropped.
class TicketEvent : public QEvent {
public:
    TicketEvent(QEvent::Type type, uint64_t ticket) : QEvent(type), ticket(ticket) { }
    const uint64_t ticket;
};

std::function<void(const std::string&)>& errorDisplay()
{
    static std::function<void(const std::string&)> display;
    return display;
}

void showError(const std::string& text)
{
    if (errorDisplay())
        errorDisplay()(text);
    else
        qWarning("%s", text.c_str());
}

// Restarts faster than the output latency keep several retired rings in
// flight; more than this are let go (the output keeps their bytes alive
// until it is done with them).
constexpr size_t kSpareRings = 3;

[[noreturn]] void streamNotSet()
{
    throw EAudioStreamError("WaveStream not set");
}

} // namespace

// Receives the pacing thread's requests on the stream's own thread.
class AudioStreamReceiver : public QObject {
public:
    explicit AudioStreamReceiver(TAudioStream& stream) : stream_(stream) { }

    bool event(QEvent* event) override
    {
        if (event->type() == updateEventType()) {
            stream_.handOver(static_cast<TicketEvent*>(event)->ticket);
            return true;
        }
        if (event->type() == endedEventType()) {
            stream_.pacingEnded(static_cast<TicketEvent*>(event)->ticket);
            return true;
        }
        return QObject::event(event);
    }

private:
    TAudioStream& stream_;
};

TAudioStreamNotify::TAudioStreamNotify(QObject* receiver, uint64_t ticket, int periodMs)
    : receiver_(receiver), ticket_(ticket), periodMs_(std::max(periodMs, 1)), thread_([this] { run(); })
{
}

TAudioStreamNotify::~TAudioStreamNotify()
{
    {
        std::lock_guard lock(mutex_);
        joining_ = true;
        signalled_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TAudioStreamNotify::Signal()
{
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    wake_.notify_all();
}

void TAudioStreamNotify::UpdateDone()
{
    {
        std::lock_guard lock(mutex_);
        pending_ = false;
    }
    wake_.notify_all();
}

void TAudioStreamNotify::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs_);
        if (wake_.wait_until(lock, due, [this] { return signalled_; }))
            break;
        pending_ = true;
        lock.unlock();
        QCoreApplication::postEvent(receiver_, new TicketEvent(updateEventType(), ticket_));
        lock.lock();
        wake_.wait(lock, [this] { return !pending_ || signalled_; });
    }
    // The event resets itself as it is taken.
    signalled_ = false;
    const bool tell = !joining_;
    lock.unlock();
    if (tell)
        QCoreApplication::postEvent(receiver_, new TicketEvent(endedEventType(), ticket_));
}

void TAudioStream::SetErrorDisplay(std::function<void(const std::string&)> display)
{
    errorDisplay() = std::move(display);
}

TAudioStream::TAudioStream(TDXSound& device) : device_(&device), receiver_(std::make_unique<AudioStreamReceiver>(*this))
{
    device.RegisterNotifyEvent(this, [this](TDXSound& sender, TDXSoundNotifyEvent event) { notified(sender, event); });
}

TAudioStream::~TAudioStream()
{
    try {
        Stop();
    } catch (const std::exception&) {
        // The ring is released below whatever the stop reported.
    }
    endPacing();
    releaseRing();
    if (device_)
        device_->UnRegisterNotifyEvent(this);
}

void TAudioStream::notified(TDXSound&, int event)
{
    switch (event) {
    case dsntDestroying:
        device_ = nullptr;
        break;
    case dsntInitialize:
        if (waveStream_ && !buffer_ && BufferLength > 0) {
            try {
                makeRing();
            } catch (const std::exception&) {
                // The player stays without a ring; playing it reports that.
            }
        }
        break;
    case dsntFinalize:
        Stop();
        releaseRing();
        break;
    case dsntRestore:
        if (playing_)
            restartPending_ = true;
        break;
    default:
        break;
    }
}

int64_t TAudioStream::StreamDataSize() const
{
    return waveStream_ ? waveStream_->Size() : 0;
}

void TAudioStream::SetWaveStream(TCustomWaveStream* stream)
{
    Stop();
    releaseRing();
    waveStream_ = stream;
    position_ = 0;
    readOffset_ = 0;
    writeOffset_ = 0;
    previousCursor_ = 0;
    playedSize_ = 0;
    restartPending_ = false;
    size_ = 0;
    silence_ = 0;
    if (!stream)
        return;
    try {
        size_ = static_cast<int32_t>(std::clamp<int64_t>(StreamDataSize(), 0, std::numeric_limits<int32_t>::max()));
        silence_ = stream->FormatInfo().bitsPerSample == 8 ? 0x80 : 0x00;
        if (BufferLength > 0)
            makeRing();
    } catch (...) {
        waveStream_ = nullptr;
        size_ = 0;
        throw;
    }
}

void TAudioStream::makeRing()
{
    releaseRing();
    auto ring = newRing();
    ringSize_ = static_cast<int32_t>(ring->BufferBytes());
    buffer_ = std::move(ring);
}

std::unique_ptr<TDirectSoundBuffer> TAudioStream::newRing() const
{
    const WaveFormat format = waveStream_->FormatInfo();
    // The ring holds BufferLength of sound in whole frames.  The byte rate is
    // worked out from the frame size rather than taken from the header's
    // average field, so a damaged header cannot announce a huge ring.
    int64_t bytes = 0;
    if (format.blockAlign >= 1 && format.blockAlign <= 4 && format.samplesPerSec <= 200000) {
        bytes = int64_t(format.blockAlign) * format.samplesPerSec * BufferLength / 1000;
        bytes -= bytes % format.blockAlign;
    }
    auto ring = std::make_unique<TDirectSoundBuffer>(device_ ? device_->DSound() : nullptr);
    const TDirectSound* owner = ring->DSound();
    const uint32_t flags = DSBCaps::ControlAll | DSBCaps::PrecisePlayCursor | (owner ? owner->FocusFlags() : 0);
    const bool made = bytes > 0 && bytes <= SoundMixer::kMaxBufferBytes
        && ring->CreateBuffer(flags, static_cast<uint32_t>(bytes), waveStream_->Format(), waveStream_->FormatSize());
    if (!made)
        throw EDirectSoundBufferError(formatMessage("%s cannot be made", "Sound Buffer"));
    return ring;
}

void TAudioStream::releaseRing()
{
    spareRings_.clear();
    buffer_.reset();
    ringSize_ = 0;
}

// A ring the output no longer reads, with the current ring's settings: the
// current one itself when it is quiet, else a quiet spare or a new ring.
// The current ring then stops at the same stamped frame the restart starts
// at, and goes to the spares, so it sounds its own bytes up to that frame.
std::unique_ptr<TDirectSoundBuffer> TAudioStream::quietRing()
{
    auto quiet = [](TDirectSoundBuffer& ring) {
        MixerBuffer* platform = ring.Platform();
        return platform && platform->quiet() && !(ring.Status() & DSBStatus::BufferLost);
    };
    // A ring without a platform buffer reports itself when it is used.
    if (!buffer_->Made() || quiet(*buffer_))
        return std::move(buffer_);
    std::unique_ptr<TDirectSoundBuffer> ring;
    for (auto it = spareRings_.begin(); it != spareRings_.end(); ++it) {
        if (*it && quiet(**it)) {
            ring = std::move(*it);
            spareRings_.erase(it);
            break;
        }
    }
    if (!ring)
        ring = newRing();
    ring->SetFrequency(buffer_->Frequency());
    ring->SetPan(buffer_->Pan());
    ring->SetVolume(buffer_->Volume());
    buffer_->Stop();
    if (spareRings_.size() >= kSpareRings)
        spareRings_.erase(spareRings_.begin());
    spareRings_.push_back(std::move(buffer_));
    return ring;
}

const uint8_t* TAudioStream::Format() const
{
    if (!waveStream_)
        streamNotSet();
    return waveStream_->Format();
}

int32_t TAudioStream::FormatSize() const
{
    if (!waveStream_)
        streamNotSet();
    return waveStream_->FormatSize();
}

int32_t TAudioStream::PlayedSize() const
{
    return static_cast<int32_t>(std::min<int64_t>(playedSize_, std::numeric_limits<int32_t>::max()));
}

int TAudioStream::PacingPeriodMs() const
{
    return std::max(1, std::min(BufferLength / 4, 50));
}

void TAudioStream::SetPosition(int32_t position)
{
    if (!waveStream_)
        streamNotSet();
    int32_t p = std::clamp(position, 0, std::max(size_ - 1, 0));
    const uint16_t align = FormatInfo().blockAlign;
    if (align > 0)
        p -= p % align;
    position_ = p;
    if (playing_)
        restartRing();
}

void TAudioStream::restartRing()
{
    if (!buffer_)
        throw EDirectSoundBufferError(formatMessage("%s not made", "IDirectSoundBuffer"));
    stopRequested_ = false;
    // Rewriting a ring the output may still be reading would be heard: the
    // restart fills a quiet one.
    buffer_ = quietRing();
    buffer_->Stop();
    writeOffset_ = 0;
    previousCursor_ = 0;
    readOffset_ = position_;
    writeRing(ringSize_);
    buffer_->SetPosition(0);
    buffer_->Play(true);
    // A restore run by a loss found on the way asked for this very restart.
    restartPending_ = false;
}

void TAudioStream::Play()
{
    if (playing_)
        return;
    if (!waveStream_)
        streamNotSet();
    if (size_ == 0)
        return;
    try {
        playing_ = true;
        SetPosition(position_);
        if (AutoUpdate)
            startPacing();
    } catch (...) {
        Stop();
        throw;
    }
}

void TAudioStream::Stop()
{
    if (!playing_)
        return;
    if (inUpdate_ && notify_) {
        // The pacing thread is waiting for this very update; its end stops
        // the player once the update has returned.
        stopRequested_ = true;
        notify_->Signal();
        return;
    }
    playing_ = false;
    restartPending_ = false;
    stopRequested_ = false;
    if (buffer_ && buffer_->Made())
        buffer_->Stop();
    endPacing();
}

void TAudioStream::startPacing()
{
    endPacing();
    notify_ = std::make_unique<TAudioStreamNotify>(receiver_.get(), ++tickets_, PacingPeriodMs());
}

void TAudioStream::endPacing()
{
    notify_.reset();
}

void TAudioStream::handOver(uint64_t ticket)
{
    if (!notify_ || notify_->Ticket() != ticket)
        return;
    std::string failure;
    bool failed = false;
    if (playing_) {
        inUpdate_ = true;
        try {
            Update();
        } catch (const std::exception& error) {
            failure = error.what();
            failed = true;
        } catch (...) {
            failure = "Unknown error";
            failed = true;
        }
        inUpdate_ = false;
    }
    if (notify_ && notify_->Ticket() == ticket) {
        if (failed) {
            stopRequested_ = true;
            notify_->Signal();
        }
        notify_->UpdateDone();
    }
    // Shown last: an error box runs its own event loop.
    if (failed)
        showError(failure);
}

void TAudioStream::pacingEnded(uint64_t ticket)
{
    if (!notify_ || notify_->Ticket() != ticket)
        return;
    endPacing();
    // A restart between the request and now (Position set again) keeps the
    // player going, paced by a new thread.
    if (playing_ && !stopRequested_) {
        if (AutoUpdate)
            startPacing();
        return;
    }
    try {
        Stop();
    } catch (const std::exception& error) {
        showError(error.what());
    }
}

void TAudioStream::Update()
{
    if (!playing_ || !buffer_ || !buffer_->Made() || ringSize_ <= 0)
        return;
    // A lost ring has stopped; its cursor no longer moves, so nothing else
    // would find the loss.
    if (restartPending_ || (buffer_->Status() & DSBStatus::BufferLost)) {
        restartRing();
        return;
    }
    const auto ringDistance = [this](int64_t from, int64_t to) {
        return static_cast<int32_t>(((to - from) % ringSize_ + ringSize_) % ringSize_);
    };
    const int32_t cursor = buffer_->Position();
    playedSize_ += ringDistance(previousCursor_, cursor);
    previousCursor_ = cursor;
    const int32_t free = ringDistance(writeOffset_, cursor);

    if (looped_) {
        if (free < 1)
            return;
        writeRing(free);
        position_ = static_cast<int32_t>((int64_t(position_) + free) % std::max(size_, 1));
        return;
    }
    if (position_ < size_) {
        if (free < 1)
            return;
        writeRing(free);
        position_ = static_cast<int32_t>(std::min<int64_t>(int64_t(position_) + free, size_));
    }
    // Position follows the play cursor, so reaching the end means the last
    // data byte has played.
    if (position_ >= size_)
        Stop();
}

void TAudioStream::writeRing(int32_t count)
{
    if (count <= 0 || !buffer_ || !buffer_->Made())
        return;
    void* region1 = nullptr;
    void* region2 = nullptr;
    uint32_t bytes1 = 0;
    uint32_t bytes2 = 0;
    if (!buffer_->Lock(static_cast<uint32_t>(writeOffset_), static_cast<uint32_t>(count), &region1, &bytes1, &region2,
                       &bytes2))
        return;
    try {
        fill(static_cast<uint8_t*>(region1), bytes1);
        if (region2 && bytes2)
            fill(static_cast<uint8_t*>(region2), bytes2);
    } catch (...) {
        buffer_->Unlock();
        throw;
    }
    buffer_->Unlock();
    writeOffset_ = static_cast<int32_t>((int64_t(writeOffset_) + count) % ringSize_);
}

void TAudioStream::fill(uint8_t* out, uint32_t count)
{
    if (looped_) {
        if (size_ <= 0) {
            fillSilence(out, count);
            return;
        }
        while (count > 0) {
            readOffset_ %= size_;
            const auto run = static_cast<uint32_t>(std::min<int64_t>(size_ - readOffset_, count));
            fillData(out, run);
            out += run;
            count -= run;
        }
        readOffset_ %= size_;
        return;
    }
    const int64_t left = size_ - readOffset_;
    if (left <= 0) {
        fillSilence(out, count);
    } else if (left < count) {
        fillData(out, static_cast<uint32_t>(left));
        fillSilence(out + left, count - static_cast<uint32_t>(left));
    } else {
        fillData(out, count);
    }
}

void TAudioStream::fillData(uint8_t* out, uint32_t count)
{
    waveStream_->Seek(readOffset_, Stream::Origin::Begin);
    const int64_t got = std::max<int64_t>(waveStream_->Read(out, count), 0);
    // A file cut short while it plays goes on as silence.
    if (got < count)
        std::memset(out + got, silence_, count - static_cast<size_t>(got));
    readOffset_ += count;
}

void TAudioStream::fillSilence(uint8_t* out, uint32_t count)
{
    std::memset(out, silence_, count);
    readOffset_ += count;
}

int32_t TAudioStream::Volume() const
{
    return buffer_ && buffer_->Made() ? buffer_->Volume() : 0;
}

void TAudioStream::SetVolume(int32_t volume)
{
    if (buffer_ && buffer_->Made())
        buffer_->SetVolume(volume);
}

int32_t TAudioStream::Pan() const
{
    return buffer_ && buffer_->Made() ? buffer_->Pan() : 0;
}

void TAudioStream::SetPan(int32_t pan)
{
    if (buffer_ && buffer_->Made())
        buffer_->SetPan(pan);
}

int32_t TAudioStream::Frequency() const
{
    return buffer_ && buffer_->Made() ? buffer_->Frequency() : 0;
}

void TAudioStream::SetFrequency(int32_t frequency)
{
    if (buffer_ && buffer_->Made())
        buffer_->SetFrequency(frequency);
}

void TAudioStream::RecreateBuffer()
{
    const bool wasPlaying = playing_;
    const int32_t position = position_;
    const int32_t frequency = Frequency();
    const int32_t pan = Pan();
    const int32_t volume = Volume();
    SetWaveStream(waveStream_);
    if (!waveStream_)
        return;
    SetPosition(position);
    SetFrequency(frequency);
    SetPan(pan);
    SetVolume(volume);
    if (wasPlaying)
        Play();
}

TAudioFileStream::TAudioFileStream(TDXSound& device) : TAudioStream(device)
{
}

TAudioFileStream::~TAudioFileStream()
{
    try {
        SetWaveStream(nullptr);
    } catch (const std::exception&) {
        // Releasing cannot fail in a way anyone could act on now.
    }
}

int64_t TAudioFileStream::StreamDataSize() const
{
    const int64_t announced = TAudioStream::StreamDataSize();
    if (!file_)
        return announced;
    std::error_code error;
    const auto fileBytes = std::filesystem::file_size(toFsPath(path_), error);
    if (error)
        return announced;
    return std::min(announced, std::max<int64_t>(static_cast<int64_t>(fileBytes) - file_->DataStart(), 0));
}

void TAudioFileStream::SetFileName(const std::string& fileName)
{
    if (fileName == fileName_)
        return;
    SetWaveStream(nullptr);
    file_.reset();
    fileName_.clear();
    path_.clear();
    if (fileName.empty())
        return;
    const std::string path = resolveCaseInsensitive(fileName);
    auto file = std::make_unique<TWaveFileStream>(path, FileStream::Mode::OpenRead);
    file->Open(false);
    file_ = std::move(file);
    path_ = path;
    try {
        SetWaveStream(file_.get());
    } catch (...) {
        file_.reset();
        path_.clear();
        throw;
    }
    fileName_ = fileName;
}

} // namespace dt
