/*
 * Tests SoundMixer's buffers: creation checks format and size and answers null plus a result code;
 * lock and unlock hand out one or two regions over the buffer's bytes with at most one lock
 * pending; refused setters leave every setting and the playback as they were; duplicates share
 * bytes but keep their own settings; the primary buffer only carries a format; a simulated loss is
 * reported by the next call alone. MixerRig renders the mixer's output so the tests can read a
 * channel's sample at a given output frame, and makeConstant fills a buffer with one sample value.
 */
#include "MixerRig.h"

#include <functional>
#include <string>

namespace dt::test {
namespace {

// Starts from a valid 44100 Hz 16-bit stereo format and changes one field, so a refusal can only
// come from that field; for stereo 16-bit a frame is 2 x 2 = 4 bytes, which is why a block align
// of 2 is refused.
PcmFormat withField(std::function<void(PcmFormat&)> change)
{
    PcmFormat format = PcmFormat::make(44100, 16, 2);
    change(format);
    return format;
}

TEST(MixerBufferCreation, RefusesFormatsItCannotPlay)
{
    const struct {
        const char* what;
        PcmFormat format;
    } cases[] = {
        {"no channels", PcmFormat::make(44100, 16, 0)},
        {"three channels", PcmFormat::make(44100, 16, 3)},
        {"24-bit", PcmFormat::make(44100, 24, 2)},
        {"32-bit", PcmFormat::make(44100, 32, 2)},
        {"4-bit", PcmFormat::make(44100, 4, 1)},
        {"block align 0", withField([](PcmFormat& f) { f.blockAlign = 0; })},
        {"block align off", withField([](PcmFormat& f) { f.blockAlign = 2; })},
        {"rate 0", PcmFormat::make(0, 16, 2)},
        {"rate 99", PcmFormat::make(99, 16, 2)},
        {"rate 200001", PcmFormat::make(200001, 16, 2)},
        {"not PCM", withField([](PcmFormat& f) { f.formatTag = 3; })},
    };
    // One mixer serves all cases, since a refused creation adds nothing to it.
    SoundMixer mixer;
    for (const auto& c : cases) {
        // Preset to MixOk so the check proves createBuffer itself writes MixBadFormat.
        MixResult result = MixOk;
        EXPECT_EQ(mixer.createBuffer(c.format, 4000, MixerFlags::ControlAll, &result), nullptr) << c.what;
        EXPECT_EQ(result, MixBadFormat) << c.what;
    }
}

TEST(MixerBufferCreation, AcceptsEightAndSixteenBitMonoAndStereoAtAnyRateInRange)
{
    SoundMixer mixer;
    // 100 and 200000 are the ends of the accepted rate range; 99 and 200001 are refused in the
    // test above.
    for (const uint32_t rate : {100u, 8000u, 44100u, 44200u, 200000u})
        for (const uint16_t bits : {8, 16})
            for (const uint16_t channels : {1, 2}) {
                // Preset to a failure code so the check proves a success writes MixOk.
                MixResult result = MixInvalidCall;
                // The flags 0xE0 are kept exactly as given, as the check on flags() shows.
                auto buffer = mixer.createBuffer(PcmFormat::make(rate, bits, channels), 1000, 0xE0, &result);
                ASSERT_NE(buffer, nullptr) << rate << " " << bits << " " << channels;
                EXPECT_EQ(result, MixOk);
                EXPECT_EQ(buffer->sizeBytes(), 1000u);
                EXPECT_EQ(buffer->format().samplesPerSec, rate);
                EXPECT_EQ(buffer->flags(), 0xE0u);
            }
}

TEST(MixerBufferCreation, RefusesSizesOutsideOneFrameToTheLimit)
{
    SoundMixer mixer;
    // 0 and 3 are less than one 4-byte stereo 16-bit frame; the third is one byte over the limit.
    for (const uint32_t bytes : {0u, 3u, SoundMixer::kMaxBufferBytes + 1}) {
        MixResult result = MixOk;
        EXPECT_EQ(mixer.createBuffer(PcmFormat::make(44100, 16, 2), bytes, 0, &result), nullptr) << bytes;
        EXPECT_EQ(result, MixInvalidParam) << bytes;
    }
    // Exactly one frame, 4 bytes, is the smallest size accepted.
    EXPECT_NE(mixer.createBuffer(PcmFormat::make(44100, 16, 2), 4, 0), nullptr);
}

TEST(MixerBufferLock, OneLockAtATime)
{
    SoundMixer mixer;
    auto buffer = mixer.createBuffer(PcmFormat::make(44100, 16, 1), 100, 0);
    void* region = nullptr;
    uint32_t size = 0;
    // Unlocking with no lock pending is a call out of order, not a bad parameter.
    EXPECT_EQ(buffer->unlock(nullptr, 0), MixInvalidCall);
    ASSERT_EQ(buffer->lock(0, 10, &region, &size, nullptr, nullptr), MixOk);
    void* other = nullptr;
    uint32_t otherSize = 0;
    // A second lock while the first is pending is refused, whatever its range.
    EXPECT_EQ(buffer->lock(20, 10, &other, &otherSize, nullptr, nullptr), MixInvalidCall);
    // A mismatched unlock leaves the lock in place for the right one.
    EXPECT_EQ(buffer->unlock(static_cast<uint8_t*>(region) + 2, 4), MixInvalidParam);
    // The size must match the locked size exactly; one byte more is refused and the lock stays.
    EXPECT_EQ(buffer->unlock(region, size + 1), MixInvalidParam);
    EXPECT_EQ(buffer->unlock(region, size), MixOk);
    // After a good unlock nothing is pending, so repeating it is out of order and a new lock
    // succeeds.
    EXPECT_EQ(buffer->unlock(region, size), MixInvalidCall);
    EXPECT_EQ(buffer->lock(20, 10, &other, &otherSize, nullptr, nullptr), MixOk);
}

TEST(MixerBufferLock, RangesPastTheEndWrapIntoASecondRegion)
{
    // Each case gives the requested range and the expected first region's offset and the two
    // region sizes, e.g. 80 + 40 on a 100-byte buffer gives 20 bytes up to the end and 20 more
    // from the start.
    const struct {
        uint32_t offset, bytes, flags;
        uint32_t firstOffset, first, second;
    } cases[] = {
        {0, 100, 0, 0, 100, 0},
        {10, 20, 0, 10, 20, 0},
        {80, 40, 0, 80, 20, 20},
        {99, 100, 0, 99, 1, 99},
        {60, 1, MixerLockFlags::EntireBuffer, 60, 40, 60},
    };
    SoundMixer mixer;
    // 8-bit mono makes bytes and frames the same, so a size of 100 is 100 frames.
    auto buffer = mixer.createBuffer(PcmFormat::make(44100, 8, 1), 100, 0);
    void* start = nullptr;
    uint32_t all = 0;
    // Locking the whole buffer once gives its base address, against which every region below is
    // checked.
    ASSERT_EQ(buffer->lock(0, 100, &start, &all, nullptr, nullptr), MixOk);
    ASSERT_EQ(buffer->unlock(start, all), MixOk);
    for (const auto& c : cases) {
        void* region1 = nullptr;
        void* region2 = nullptr;
        uint32_t bytes1 = 0, bytes2 = 0;
        ASSERT_EQ(buffer->lock(c.offset, c.bytes, &region1, &bytes1, &region2, &bytes2, c.flags), MixOk);
        EXPECT_EQ(region1, static_cast<uint8_t*>(start) + c.firstOffset) << c.offset;
        EXPECT_EQ(bytes1, c.first) << c.offset;
        EXPECT_EQ(bytes2, c.second) << c.offset;
        // The second region, when there is one, always begins at the start of the buffer; with no
        // wrap it is null.
        EXPECT_EQ(region2, c.second ? start : nullptr) << c.offset;
        EXPECT_EQ(buffer->unlock(region1, bytes1, region2, bytes2), MixOk);
    }
}

TEST(MixerBufferLock, RefusesRangesOutsideTheBuffer)
{
    SoundMixer mixer;
    auto buffer = mixer.createBuffer(PcmFormat::make(44100, 8, 1), 100, 0);
    const struct {
        uint32_t offset, bytes;
    } cases[] = {{100, 1}, {0, 0}, {0, 101}, {500, 10}};
    for (const auto& c : cases) {
        void* region = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(buffer->lock(c.offset, c.bytes, &region, &size, nullptr, nullptr), MixInvalidParam) << c.offset;
    }
    void* region = nullptr;
    uint32_t size = 0;
    // Had a refused lock stayed pending, this lock would be refused as out of order.
    EXPECT_EQ(buffer->lock(0, 10, &region, &size, nullptr, nullptr), MixOk) << "a refused lock is not pending";
}

TEST(MixerBufferSettings, RefusedValuesLeaveTheBufferAsItWas)
{
    using Setter = std::function<MixResult(MixerBuffer&)>;
    const struct {
        const char* what;
        Setter set;
        MixResult result;
    } cases[] = {
        {"volume 1", [](MixerBuffer& b) { return b.setVolume(1); }, MixInvalidParam},
        {"volume -10001", [](MixerBuffer& b) { return b.setVolume(-10001); }, MixInvalidParam},
        {"pan -10001", [](MixerBuffer& b) { return b.setPan(-10001); }, MixInvalidParam},
        {"pan 10001", [](MixerBuffer& b) { return b.setPan(10001); }, MixInvalidParam},
        {"frequency 99", [](MixerBuffer& b) { return b.setFrequency(99); }, MixInvalidParam},
        {"frequency 200001", [](MixerBuffer& b) { return b.setFrequency(200001); }, MixInvalidParam},
        {"frequency -1", [](MixerBuffer& b) { return b.setFrequency(-1); }, MixInvalidParam},
        {"position at size", [](MixerBuffer& b) { return b.setCurrentPosition(b.sizeBytes()); }, MixInvalidParam},
        {"format of a sound buffer", [](MixerBuffer& b) { return b.setFormat(PcmFormat::make(22050, 8, 1)); },
         MixInvalidCall},
    };
    for (const auto& c : cases) {
        // A fresh rig and buffer each case, so no case's call can change what the next one sees.
        MixerRig rig;
        auto buffer = makeConstant(rig.mixer, 40000, 10000);
        ASSERT_EQ(buffer->setVolume(-600), MixOk);
        ASSERT_EQ(buffer->setPan(-600), MixOk);
        ASSERT_EQ(buffer->setFrequency(22050), MixOk);
        ASSERT_EQ(buffer->setCurrentPosition(2 * 2000), MixOk);
        ASSERT_EQ(buffer->play(true), MixOk);
        // Rendering first puts the buffer mid-play when the refused setter runs, so the checks
        // below also show playback goes on unchanged.
        rig.pullUntil(3072);

        EXPECT_EQ(c.set(*buffer), c.result) << c.what;

        EXPECT_EQ(buffer->volume(), -600) << c.what;
        EXPECT_EQ(buffer->pan(), -600) << c.what;
        EXPECT_EQ(buffer->frequency(), 22050u) << c.what;
        // Only a primary buffer takes setFormat, so a sound buffer refuses it as a call out of
        // order and keeps its own format.
        EXPECT_EQ(buffer->format(), PcmFormat::make(44100, 16, 1)) << c.what;
        EXPECT_EQ(buffer->status(), MixerStatus::Playing | MixerStatus::Looping) << c.what;
        rig.pullUntil(8192);
        // Still at half level on the left, a quarter on the right, at half
        // speed: 2000 + (8191 - 1323) / 2 frames in.
        EXPECT_NEAR(rig.left(8191), 5012, 2) << c.what;
        EXPECT_NEAR(rig.right(8191), 2512, 2) << c.what;
        uint32_t position = 0;
        buffer->getCurrentPosition(&position);
        // Two bytes a mono 16-bit frame; 1323 is the rig frame where the sound began, and 22050 Hz
        // on a 44100 Hz sound advances half a frame per output frame.
        EXPECT_EQ(position, 2u * (2000 + (8192 - 1323) / 2)) << c.what;
    }
}

TEST(MixerBufferSettings, ControlsNeedTheirFlags)
{
    SoundMixer mixer;
    // Only the pan control is granted, so the other two setters fail and keep their defaults.
    auto buffer = mixer.createBuffer(PcmFormat::make(44100, 16, 1), 100, MixerFlags::ControlPan);
    EXPECT_EQ(buffer->setVolume(-100), MixControlUnavailable);
    EXPECT_EQ(buffer->setFrequency(22050), MixControlUnavailable);
    EXPECT_EQ(buffer->setPan(-100), MixOk);
    EXPECT_EQ(buffer->volume(), 0);
    // Without the frequency control the frequency stays the format's own rate.
    EXPECT_EQ(buffer->frequency(), 44100u);
    EXPECT_EQ(buffer->pan(), -100);
}

TEST(MixerBufferDuplicates, ShareTheSoundButKeepTheirOwnState)
{
    MixerRig rig;
    auto original = makeConstant(rig.mixer, 20000, 1000);
    original->setVolume(-600);
    // A duplicate takes the original's volume but not its playing status.
    auto copy = rig.mixer.duplicate(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->sharesDataWith(*original));
    EXPECT_EQ(copy->volume(), -600);
    EXPECT_EQ(copy->status(), 0u);

    // Bytes written through the original are the copy's bytes too.
    void* region = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(original->lock(0, original->sizeBytes(), &region, &size, nullptr, nullptr), MixOk);
    std::vector<int16_t> values(20000, 8000);
    std::memcpy(region, values.data(), size);
    ASSERT_EQ(original->unlock(region, size), MixOk);

    ASSERT_EQ(copy->setVolume(0), MixOk);
    ASSERT_EQ(copy->setPan(-10000), MixOk);
    // Byte 20000 is frame 10000 of the mono 16-bit sound.
    ASSERT_EQ(copy->setCurrentPosition(2 * 10000), MixOk);
    ASSERT_EQ(copy->play(false), MixOk);
    rig.pullUntil(4096);
    EXPECT_EQ(original->status(), 0u);
    EXPECT_EQ(copy->status(), MixerStatus::Playing);
    // Pan -10000 silences the right channel; volume 0 leaves the left at the full written value
    // 8000.
    EXPECT_EQ(rig.left(3000), 8000);
    EXPECT_EQ(rig.right(3000), 0);
    EXPECT_EQ(original->volume(), -600);
    EXPECT_EQ(original->pan(), 0);

    uint32_t originalPosition = 1, copyPosition = 0;
    original->getCurrentPosition(&originalPosition);
    copy->getCurrentPosition(&copyPosition);
    EXPECT_EQ(originalPosition, 0u);
    // The copy moved 4096 - 1323 frames at full speed from frame 10000, while the original never
    // played and stayed at 0.
    EXPECT_EQ(copyPosition, 2u * (10000 + 4096 - 1323));

    // The copy plays on after the original is gone.
    original.reset();
    rig.pullUntil(8192);
    EXPECT_EQ(rig.left(8000), 8000);
    EXPECT_EQ(copy->status(), MixerStatus::Playing);
}

TEST(MixerBufferDuplicates, RefusedForOtherMixersAndThePrimaryBuffer)
{
    SoundMixer mixer, other;
    auto buffer = mixer.createBuffer(PcmFormat::make(44100, 16, 1), 100, 0);
    // A primary buffer is made with an empty format and zero size.
    auto primary = mixer.createBuffer(PcmFormat{}, 0, MixerFlags::Primary);
    MixResult result = MixOk;
    EXPECT_EQ(other.duplicate(buffer, &result), nullptr);
    EXPECT_EQ(result, MixInvalidParam);
    // A null source is a bad parameter; duplicating the primary is a call out of order.
    EXPECT_EQ(mixer.duplicate(nullptr, &result), nullptr);
    EXPECT_EQ(result, MixInvalidParam);
    EXPECT_EQ(mixer.duplicate(primary, &result), nullptr);
    EXPECT_EQ(result, MixInvalidCall);
}

TEST(MixerBufferPrimary, KeepsTheFormatItIsAskedFor)
{
    SoundMixer mixer;
    MixResult result = MixInvalidCall;
    auto primary = mixer.createBuffer(PcmFormat{}, 0, MixerFlags::Primary, &result);
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(result, MixOk);
    EXPECT_TRUE(primary->isPrimary());
    EXPECT_EQ(primary->format(), mixer.outputFormat());
    EXPECT_EQ(primary->setFormat(PcmFormat::make(44200, 16, 2)), MixOk);
    EXPECT_EQ(primary->format(), PcmFormat::make(44200, 16, 2));
    // A refused format leaves the format from the call before in place.
    EXPECT_EQ(primary->setFormat(PcmFormat::make(44100, 24, 2)), MixBadFormat);
    EXPECT_EQ(primary->format(), PcmFormat::make(44200, 16, 2));
    void* region = nullptr;
    uint32_t size = 0;
    // The primary buffer holds no bytes, so it cannot be locked.
    EXPECT_EQ(primary->lock(0, 4, &region, &size, nullptr, nullptr), MixInvalidCall);
    // A primary buffer must be requested with size 0; any other size is refused.
    EXPECT_EQ(mixer.createBuffer(PcmFormat{}, 100, MixerFlags::Primary, &result), nullptr);
    EXPECT_EQ(result, MixInvalidParam);
}

TEST(MixerBufferLoss, TheNextCallReportsTheLossOnce)
{
    using Call = std::function<MixResult(MixerBuffer&)>;
    const struct {
        const char* what;
        Call call;
    } cases[] = {
        {"play", [](MixerBuffer& b) { return b.play(false); }},
        {"stop", [](MixerBuffer& b) { return b.stop(); }},
        {"volume", [](MixerBuffer& b) { return b.setVolume(-100); }},
        {"pan", [](MixerBuffer& b) { return b.setPan(100); }},
        {"frequency", [](MixerBuffer& b) { return b.setFrequency(8000); }},
        {"position", [](MixerBuffer& b) { return b.setCurrentPosition(0); }},
        {"lock",
         [](MixerBuffer& b) {
             void* region = nullptr;
             uint32_t size = 0;
             const MixResult result = b.lock(0, 4, &region, &size, nullptr, nullptr);
             // Unlocking after a good lock keeps a pending lock from making the second call fail
             // as out of order.
             if (result == MixOk)
                 b.unlock(region, size);
             return result;
         }},
    };
    for (const auto& c : cases) {
        MixerRig rig;
        auto buffer = makeConstant(rig.mixer, 100000, 5000);
        ASSERT_EQ(buffer->play(true), MixOk);
        rig.pullUntil(2048);
        buffer->simulateLossOnce();
        // Reading status twice shows status alone never clears the loss; only the next call does.
        EXPECT_EQ(buffer->status(), MixerStatus::Lost) << c.what;
        EXPECT_EQ(buffer->status(), MixerStatus::Lost) << "status does not use the loss up";
        EXPECT_EQ(c.call(*buffer), MixBufferLost) << c.what;
        EXPECT_EQ(buffer->status() & MixerStatus::Lost, 0u) << c.what;
        // The loss was reported once, so the same call now succeeds.
        EXPECT_EQ(c.call(*buffer), MixOk) << c.what;
    }
}

TEST(MixerBufferLoss, ALostBufferFallsSilent)
{
    MixerRig rig;
    auto buffer = makeConstant(rig.mixer, 100000, 5000);
    auto other = makeConstant(rig.mixer, 100000, 7);
    buffer->play(true);
    other->play(true);
    rig.pullUntil(2048);
    // A loss on the whole mixer marks every buffer lost at once and silences the output.
    rig.mixer.simulateLossOnce();
    rig.pullUntil(6144);
    EXPECT_EQ(rig.left(6000), 0);
    for (auto* lost : {buffer.get(), other.get()}) {
        EXPECT_EQ(lost->status(), MixerStatus::Lost);
        EXPECT_EQ(lost->play(false), MixBufferLost);
        // Each buffer reports the loss once; the repeated play then succeeds.
        EXPECT_EQ(lost->play(false), MixOk);
    }
}

} // namespace
} // namespace dt::test
