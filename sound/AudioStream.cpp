#include "sound/AudioStream.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "sound/DXSound.h"
#include "sound/mixer/Mixer.h"
#include "sound/mixer/MixerBuffer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <limits>
#include <pthread.h>
#include <thread>

namespace dt {

namespace {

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

// A refill's failure is shown on the GUI thread: an error box cannot open
// on the worker, and the worker must not wait for a person.
void showErrorLater(std::string text)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [text = std::move(text)] { showError(text); }, Qt::QueuedConnection);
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

// The one thread that refills every playing player's ring, each at its own
// period.  It knows every player from construction to destruction; a pass
// holds the list's lock, so a player being destroyed waits for the pass
// that may be refilling it.  Lock order: the list, then a player; Play only
// wakes the worker through a lock of its own, which holds nothing else.
class RefillWorker {
public:
    static RefillWorker& instance()
    {
        static RefillWorker worker;
        return worker;
    }

    void add(TAudioStream* player)
    {
        std::lock_guard lock(playersMutex_);
        players_.push_back(player);
    }

    void remove(TAudioStream* player)
    {
        std::lock_guard lock(playersMutex_);
        std::erase(players_, player);
    }

    // A player started: its first turn may come before the worker's next.
    void wake()
    {
        {
            std::lock_guard lock(wakeMutex_);
            woken_ = true;
        }
        wakeUp_.notify_one();
    }

private:
    using Clock = std::chrono::steady_clock;

    RefillWorker() : thread_([this] { run(); }) { }

    ~RefillWorker()
    {
        {
            std::lock_guard lock(wakeMutex_);
            quit_ = true;
        }
        wakeUp_.notify_one();
        thread_.join();
    }

    void run()
    {
        pthread_setname_np(pthread_self(), "dt-refill");
        Clock::time_point next = Clock::time_point::max();
        for (;;) {
            {
                std::unique_lock lock(wakeMutex_);
                wakeUp_.wait_until(lock, next, [this] { return woken_ || quit_; });
                if (quit_)
                    return;
                woken_ = false;
            }
            next = Clock::time_point::max();
            const Clock::time_point now = Clock::now();
            std::lock_guard lock(playersMutex_);
            for (TAudioStream* player : players_)
                if (const auto due = player->refillIfDue(now))
                    next = std::min(next, *due);
        }
    }

    std::mutex playersMutex_;
    std::vector<TAudioStream*> players_;
    std::mutex wakeMutex_;
    std::condition_variable wakeUp_;
    bool woken_ = false;
    bool quit_ = false;
    std::thread thread_;
};

void TAudioStream::SetErrorDisplay(std::function<void(const std::string&)> display)
{
    errorDisplay() = std::move(display);
}

TAudioStream::TAudioStream(TDXSound& device) : device_(&device)
{
    device.RegisterNotifyEvent(this, [this](TDXSound& sender, TDXSoundNotifyEvent event) { notified(sender, event); });
    RefillWorker::instance().add(this);
}

TAudioStream::~TAudioStream()
{
    // First out of the worker's list: a refill running now ends before this.
    RefillWorker::instance().remove(this);
    std::lock_guard lock(mutex_);
    try {
        stopLocked();
    } catch (const std::exception&) {
        // The ring is released below whatever the stop reported.
    }
    releaseRing();
    if (device_)
        device_->UnRegisterNotifyEvent(this);
}

void TAudioStream::notified(TDXSound&, int event)
{
    std::lock_guard lock(mutex_);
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
        stopLocked();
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

TCustomWaveStream* TAudioStream::WaveStream() const
{
    std::lock_guard lock(mutex_);
    return waveStream_;
}

void TAudioStream::SetWaveStream(TCustomWaveStream* stream)
{
    std::lock_guard lock(mutex_);
    stopLocked();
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
    std::lock_guard lock(mutex_);
    if (!waveStream_)
        streamNotSet();
    return waveStream_->Format();
}

int32_t TAudioStream::FormatSize() const
{
    std::lock_guard lock(mutex_);
    if (!waveStream_)
        streamNotSet();
    return waveStream_->FormatSize();
}

int32_t TAudioStream::Size() const
{
    std::lock_guard lock(mutex_);
    return size_;
}

bool TAudioStream::Playing() const
{
    std::lock_guard lock(mutex_);
    return playing_;
}

int32_t TAudioStream::Position() const
{
    std::lock_guard lock(mutex_);
    return position_;
}

bool TAudioStream::Looped() const
{
    std::lock_guard lock(mutex_);
    return looped_;
}

void TAudioStream::SetLooped(bool looped)
{
    std::lock_guard lock(mutex_);
    looped_ = looped;
}

int32_t TAudioStream::PlayedSize() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int32_t>(std::min<int64_t>(playedSize_, std::numeric_limits<int32_t>::max()));
}

int TAudioStream::PacingPeriodMs() const
{
    return std::max(1, std::min(BufferLength / 4, 50));
}

void TAudioStream::SetPosition(int32_t position)
{
    std::lock_guard lock(mutex_);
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
    bool refilled = false;
    {
        std::lock_guard lock(mutex_);
        if (playing_)
            return;
        if (!waveStream_)
            streamNotSet();
        if (size_ == 0)
            return;
        try {
            playing_ = true;
            SetPosition(position_);
            refilled = refilled_ = AutoUpdate;
            due_ = Clock::now() + std::chrono::milliseconds(PacingPeriodMs());
        } catch (...) {
            stopLocked();
            throw;
        }
    }
    // Outside the player's lock: the worker takes the players' list first.
    if (refilled)
        RefillWorker::instance().wake();
}

void TAudioStream::Stop()
{
    std::lock_guard lock(mutex_);
    stopLocked();
}

void TAudioStream::stopLocked()
{
    if (!playing_)
        return;
    playing_ = false;
    refilled_ = false;
    restartPending_ = false;
    if (buffer_ && buffer_->Made())
        buffer_->Stop();
}

std::optional<TAudioStream::Clock::time_point> TAudioStream::refillIfDue(Clock::time_point now)
{
    std::string failure;
    {
        std::lock_guard lock(mutex_);
        if (!playing_ || !refilled_)
            return std::nullopt;
        if (now < due_)
            return due_;
        // A late turn (a loaded machine) is not made up in a burst: the
        // refill covers whatever has played since the last one.
        const auto period = std::chrono::milliseconds(PacingPeriodMs());
        due_ += period;
        if (due_ <= now)
            due_ = now + period;
        bool failed = true;
        try {
            updateLocked();
            failed = false;
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "Unknown error";
        }
        if (!failed)
            return playing_ && refilled_ ? std::optional(due_) : std::nullopt;
        stopLocked();
    }
    showErrorLater(std::move(failure));
    return std::nullopt;
}

void TAudioStream::Update()
{
    std::lock_guard lock(mutex_);
    updateLocked();
}

void TAudioStream::updateLocked()
{
    if (!playing_ || !buffer_ || !buffer_->Made() || ringSize_ <= 0)
        return;
    // A lost ring has stopped; its cursor no longer moves, so nothing else
    // would find the loss.
    if (restartPending_ || (buffer_->Status() & DSBStatus::BufferLost)) {
        restartRing();
        return;
    }
    // A looping ring falls quiet only when its start was taken back before
    // it sounded (Stop while the step waited in the output's queue): the
    // stream has not played and stops with it.
    if (MixerBuffer* platform = buffer_->Platform(); platform && platform->quiet()) {
        stopLocked();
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
        stopLocked();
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
    std::lock_guard lock(mutex_);
    return buffer_ && buffer_->Made() ? buffer_->Volume() : 0;
}

void TAudioStream::SetVolume(int32_t volume)
{
    std::lock_guard lock(mutex_);
    if (buffer_ && buffer_->Made())
        buffer_->SetVolume(volume);
}

int32_t TAudioStream::Pan() const
{
    std::lock_guard lock(mutex_);
    return buffer_ && buffer_->Made() ? buffer_->Pan() : 0;
}

void TAudioStream::SetPan(int32_t pan)
{
    std::lock_guard lock(mutex_);
    if (buffer_ && buffer_->Made())
        buffer_->SetPan(pan);
}

int32_t TAudioStream::Frequency() const
{
    std::lock_guard lock(mutex_);
    return buffer_ && buffer_->Made() ? buffer_->Frequency() : 0;
}

void TAudioStream::SetFrequency(int32_t frequency)
{
    std::lock_guard lock(mutex_);
    if (buffer_ && buffer_->Made())
        buffer_->SetFrequency(frequency);
}

void TAudioStream::RecreateBuffer()
{
    std::lock_guard lock(mutex_);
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
    std::lock_guard lock(mutex_);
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
