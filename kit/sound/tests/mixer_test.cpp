#include "kit/sound/mixer.h"
#include "kit/backend.h"
#include "kit/sound/sound_feeder.h"
#include "testing/wave_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRate = 22050;

// Frame k of a test clip: distinct from its neighbours and never zero.
int RampValue(int k) { return (k * 7) % 1000 + 1; }

// A clip must not be freed while it plays.
struct StopAndDelete {
    void operator()(MixerClip* clip) const {
        MixerStopClip(clip);
        delete clip;
    }
};
using TestClip = std::unique_ptr<MixerClip, StopAndDelete>;

// A clip of 16-bit samples at `rate`, read from memory; ringFrames 0 is the
// kit's own ring size.
TestClip Clip(const std::vector<int16_t>& samples, unsigned channels, int plays = 1,
              size_t ringFrames = 0, uint32_t rate = kRate) {
    WaveLayout layout;
    layout.format = WaveFormat{channels, rate, 16, channels * 2};
    layout.frames = samples.size() / channels;
    const size_t ringBytes = ringFrames ? ringFrames * channels * 2 : kMixerRingBytes;
    return TestClip(new MixerClip(
        "test.wav", layout, std::make_unique<MemorySource>(Pcm16(samples)), plays, ringBytes));
}

// Channel 0 holds RampValue, channel 1 (if any) its negation, so a swapped
// or shifted channel shows.
std::vector<int16_t> Ramp(int frames, int channels) {
    std::vector<int16_t> samples;
    for (int k = 0; k < frames; ++k) {
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(c == 0 ? RampValue(k) : -RampValue(k)));
    }
    return samples;
}

std::vector<int16_t> Constant(int frames, int16_t left, int16_t right) {
    std::vector<int16_t> samples;
    for (int k = 0; k < frames; ++k) {
        samples.push_back(left);
        samples.push_back(right);
    }
    return samples;
}

// Mixes frames frames in callbacks of at most chunk frames, as a device
// would, with the feeder's round between callbacks (feed false: none).
std::vector<int16_t> Mix(int frames, int channels, int chunk, bool feed = true) {
    std::vector<int16_t> out(static_cast<size_t>(frames * channels), 12345);
    for (int done = 0; done < frames; done += chunk) {
        if (feed) SoundFeedRound();
        KitMixAudio(out.data() + done * channels, std::min(chunk, frames - done));
    }
    return out;
}

std::vector<int> Channel(const std::vector<int16_t>& mixed, int channels, int channel) {
    std::vector<int> values;
    for (size_t i = static_cast<size_t>(channel); i < mixed.size();
         i += static_cast<size_t>(channels))
        values.push_back(mixed[i]);
    return values;
}

class MixerTest : public ::testing::Test {
protected:
    void TearDown() override {
        MixerReset(AudioFormat{});
        SoundFeederTakeNotes();
    }
};

struct EndCase {
    int channels;
    int clipFrames;
    bool loop;
    int chunk;
    int mixFrames;
    size_t ringFrames;  // 0: the kit's own; fewer than the clip's: streamed
};

TEST_F(MixerTest, OnceStopsAtTheEndAndRepeatWraps) {
    // clang-format off
    const EndCase cases[] = {
        {2, 3, false, 8, 6, 0},          {2, 3, false, 1, 6, 0},       {1, 3, false, 4, 6, 0},
        {2, 3, true, 8, 7, 0},           {2, 3, true, 2, 9, 0},        {1, 5, true, 3, 17, 0},
        {2, 700, true, 3000, 3000, 0},   {2, 700, false, 3000, 1000, 0},
        {1, 1500, false, 5000, 2000, 0}, {2, 1, true, 7, 7, 0},
        // Streamed: the ring holds a callback's frames and a quarter more.
        {2, 5, true, 1, 40, 2},          {2, 700, true, 64, 3000, 100},
        {1, 1500, false, 100, 2000, 150}, {1, 1500, true, 333, 4000, 700},
    };
    // clang-format on
    for (const EndCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.channels << " channels, " << c.clipFrames << " frames, loop " << c.loop
                     << ", chunk " << c.chunk << ", ring " << c.ringFrames);
        MixerReset(AudioFormat{kRate, c.channels});
        auto clip = Clip(Ramp(c.clipFrames, c.channels), static_cast<unsigned>(c.channels), 1,
                         c.ringFrames);
        EXPECT_EQ(clip->rings[0].whole, c.ringFrames == 0);
        const uint64_t ticket = MixerPlay(clip.get(), c.loop, true);
        ASSERT_NE(ticket, 0u);
        const std::vector<int16_t> mixed = Mix(c.mixFrames, c.channels, c.chunk);
        std::vector<int> expected;
        for (int i = 0; i < c.mixFrames; ++i) {
            if (c.loop)
                expected.push_back(RampValue(i % c.clipFrames));
            else
                expected.push_back(i < c.clipFrames ? RampValue(i) : 0);
        }
        EXPECT_EQ(Channel(mixed, c.channels, 0), expected);
        if (c.channels == 2) {
            for (int& v : expected) v = -v;
            EXPECT_EQ(Channel(mixed, 2, 1), expected);
        }
        EXPECT_EQ(MixerPlaying(ticket), c.loop);
        EXPECT_EQ(MixerStarvedFrames(), 0u);
    }
}

TEST_F(MixerTest, MonoClipsSoundAlikeOnEveryChannel) {
    // The long ones cross the mixer's own working chunks and a wrap.
    const EndCase cases[] = {
        {2, 3, false, 8, 6, 0}, {2, 3, true, 2, 9, 0},          {2, 5, true, 3, 17, 0},
        {2, 1, true, 7, 7, 0},  {2, 700, false, 3000, 1000, 0}, {2, 1500, true, 1000, 3100, 0},
        {1, 5, true, 3, 17, 0}, {1, 700, false, 333, 1000, 0},  {2, 1500, true, 600, 3100, 800},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, " << c.clipFrames
                                          << " frames, loop " << c.loop << ", chunk " << c.chunk);
        MixerReset(AudioFormat{kRate, c.channels});
        auto clip = Clip(Ramp(c.clipFrames, 1), 1, 1, c.ringFrames);
        const uint64_t ticket = MixerPlay(clip.get(), c.loop, true);
        ASSERT_NE(ticket, 0u);
        const std::vector<int16_t> mixed = Mix(c.mixFrames, c.channels, c.chunk);
        std::vector<int> expected;
        for (int i = 0; i < c.mixFrames; ++i) {
            if (c.loop)
                expected.push_back(RampValue(i % c.clipFrames));
            else
                expected.push_back(i < c.clipFrames ? RampValue(i) : 0);
        }
        for (int channel = 0; channel < c.channels; ++channel)
            EXPECT_EQ(Channel(mixed, c.channels, channel), expected) << channel;
        EXPECT_EQ(MixerPlaying(ticket), c.loop);
    }
}

TEST_F(MixerTest, MonoAndStereoClipsAddUpPerChannelAndSaturate) {
    MixerReset(AudioFormat{kRate, 2});
    auto mono = Clip({20000, 20000, -20000, 100}, 1);
    auto stereo = Clip(Constant(3, 15000, -15000), 2);
    MixerPlay(mono.get(), false, true);
    MixerPlay(stereo.get(), false, true);
    const std::vector<int16_t> mixed = Mix(5, 2, 5);
    EXPECT_EQ(Channel(mixed, 2, 0), (std::vector<int>{32767, 32767, -5000, 100, 0}));
    EXPECT_EQ(Channel(mixed, 2, 1), (std::vector<int>{5000, 5000, -32768, 100, 0}));
}

TEST_F(MixerTest, OverlappingPlaysSaturateInBothDirections) {
    MixerReset(AudioFormat{kRate, 2});
    auto clip = Clip(Constant(4, 15000, -15000), 2, 3);
    std::vector<int16_t> mixed;
    for (int i = 0; i < 3; ++i) {
        MixerPlay(clip.get(), false, true);
        const std::vector<int16_t> frame = Mix(1, 2, 1);
        mixed.insert(mixed.end(), frame.begin(), frame.end());
    }
    const std::vector<int16_t> rest = Mix(4, 2, 4);
    mixed.insert(mixed.end(), rest.begin(), rest.end());
    EXPECT_EQ(Channel(mixed, 2, 0),
              (std::vector<int>{15000, 30000, 32767, 32767, 30000, 15000, 0}));
    EXPECT_EQ(Channel(mixed, 2, 1),
              (std::vector<int>{-15000, -30000, -32768, -32768, -30000, -15000, 0}));
}

struct BusyCase {
    int maxPlays;
    std::vector<int> expected;  // frames 0..4, frame k = sum of RampValue(position)
};

TEST_F(MixerTest, PlayBeyondItsBuffersRestartsTheOldest) {
    const int f0 = RampValue(0), f1 = RampValue(1), f2 = RampValue(2), f3 = RampValue(3),
              f4 = RampValue(4);
    const BusyCase cases[] = {
        // The fourth play takes over the first, which starts again.
        {3, {f0, f1 + f0, f2 + f1 + f0, f0 + f2 + f1, f1 + f3 + f2}},
        {4, {f0, f1 + f0, f2 + f1 + f0, f3 + f2 + f1 + f0, f4 + f3 + f2 + f1}},
        {1, {f0, f0, f0, f0, f1}},
    };
    for (const BusyCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.maxPlays << " buffers");
        MixerReset(AudioFormat{kRate, 1});
        auto clip = Clip(Ramp(10, 1), 1, c.maxPlays);
        std::vector<uint64_t> tickets;
        std::vector<int16_t> mixed;
        for (int i = 0; i < 4; ++i) {
            tickets.push_back(MixerPlay(clip.get(), false, true));
            const std::vector<int16_t> frame = Mix(1, 1, 1);
            mixed.insert(mixed.end(), frame.begin(), frame.end());
        }
        const std::vector<int16_t> last = Mix(1, 1, 1);
        mixed.insert(mixed.end(), last.begin(), last.end());
        EXPECT_EQ(Channel(mixed, 1, 0), c.expected);
        // Exactly the plays that still sound report as playing.
        int playing = 0;
        for (uint64_t t : tickets) playing += MixerPlaying(t);
        EXPECT_EQ(playing, std::min(c.maxPlays, 4));
        EXPECT_TRUE(MixerPlaying(tickets.back()));
        if (c.maxPlays < 4) {
            EXPECT_FALSE(MixerPlaying(tickets.front()));
        }
    }
}

struct FromStartCase {
    const char* name;
    int maxPlays;
    int mixedBefore;  // frames of the first play already heard
    bool fromStart;
    bool loop;
    std::vector<int> expected;  // the next four frames
    bool sameTicket;
};

TEST_F(MixerTest, FromStartRestartsOrGoesOn) {
    const int f0 = RampValue(0), f1 = RampValue(1), f2 = RampValue(2), f3 = RampValue(3);
    const FromStartCase cases[] = {
        {"goes on", 1, 2, false, false, {f2, f3, 0, 0}, true},
        {"goes on, now repeating", 1, 2, false, true, {f2, f3, f0, f1}, true},
        {"restarts in its only buffer", 1, 2, true, false, {f0, f1, f2, f3}, false},
        {"second buffer joins in", 2, 2, true, false, {f2 + f0, f3 + f1, f2, f3}, false},
        {"ended, so starts afresh", 1, 6, false, false, {f0, f1, f2, f3}, false},
    };
    for (const FromStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t ring : {size_t{0}, size_t{3}}) {
            SCOPED_TRACE(::testing::Message() << "ring " << ring);
            MixerReset(AudioFormat{kRate, 1});
            auto clip = Clip(Ramp(4, 1), 1, c.maxPlays, ring);
            const uint64_t first = MixerPlay(clip.get(), false, true);
            Mix(c.mixedBefore, 1, 1);
            const uint64_t second = MixerPlay(clip.get(), c.loop, c.fromStart);
            EXPECT_EQ(Channel(Mix(4, 1, 1), 1, 0), c.expected);
            EXPECT_EQ(second == first, c.sameTicket);
        }
    }
}

TEST_F(MixerTest, StoppingOneClipLeavesTheOthers) {
    MixerReset(AudioFormat{kRate, 1});
    auto a = Clip(Ramp(8, 1), 1, 2);
    auto b = Clip(std::vector<int16_t>(8, 5), 1);
    const uint64_t ta = MixerPlay(a.get(), true, true);
    MixerPlay(a.get(), true, true);
    const uint64_t tb = MixerPlay(b.get(), true, true);
    MixerStopClip(a.get());
    EXPECT_FALSE(MixerPlaying(ta));
    EXPECT_EQ(Channel(Mix(3, 1, 3), 1, 0), (std::vector<int>{5, 5, 5}));
    // A reset ends every play and its tickets are never handed out again.
    MixerReset(AudioFormat{kRate, 1});
    EXPECT_FALSE(MixerPlaying(tb));
    const uint64_t again = MixerPlay(b.get(), true, true);
    EXPECT_NE(again, tb);
    EXPECT_NE(again, ta);
    // Nothing plays while the mixer has no device.
    MixerReset(AudioFormat{});
    EXPECT_EQ(MixerPlay(a.get(), false, true), 0u);
}

// Every rate through a ring much smaller than the sound gives exactly what
// the whole sound in memory gives, across passes of a repeating play.
TEST_F(MixerTest, AStreamedPlaySoundsExactlyLikeAWholeOne) {
    for (uint32_t rate : {8000u, 11025u, 22050u, 44100u, 48000u, 384000u}) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << rate << " Hz to " << channels << " channels");
            std::vector<int16_t> samples;
            for (int k = 0; k < 3001; ++k)
                samples.push_back(static_cast<int16_t>(k * 37 % 20011 - 10000));
            auto whole = Clip(samples, 1, 1, 0, rate);
            // Enough for a 64-frame callback even at the highest rate.
            auto streamed = Clip(samples, 1, 1, 2000, rate);
            ASSERT_FALSE(streamed->rings[0].whole);
            std::vector<int16_t> heard[2];
            MixerClip* clips[2] = {whole.get(), streamed.get()};
            for (int i = 0; i < 2; ++i) {
                MixerReset(AudioFormat{kRate, channels});
                MixerPlay(clips[i], true, true);
                heard[i] = Mix(20000, channels, 64);
            }
            // Two silent plays would agree too.
            EXPECT_NE(heard[0], std::vector<int16_t>(heard[0].size(), 0));
            EXPECT_EQ(heard[0], heard[1]);
            EXPECT_EQ(MixerStarvedFrames(), 0u);
        }
    }
}

// The only wait the mixer knows: a ring the feeder has not reached yet
// plays silence and goes on from where it was.
TEST_F(MixerTest, ARingRunDryPausesThePlayWithoutLosingFrames) {
    MixerReset(AudioFormat{kRate, 1});
    auto clip = Clip(Ramp(100, 1), 1, 1, 10);
    MixerPlay(clip.get(), false, true);
    // Not yet fed: silent, and not counted as starving.
    EXPECT_EQ(Channel(Mix(3, 1, 3, false), 1, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(MixerStarvedFrames(), 0u);
    std::vector<int> heard = Channel(Mix(8, 1, 8), 1, 0);
    const std::vector<int> dry = Channel(Mix(8, 1, 8, false), 1, 0);
    const std::vector<int> more = Channel(Mix(4, 1, 4), 1, 0);
    heard.insert(heard.end(), dry.begin(), dry.end());
    heard.insert(heard.end(), more.begin(), more.end());
    // The ring held frames 0..9: they play, then silence until more come.
    // clang-format off
    const std::vector<int> expected = {
        RampValue(0), RampValue(1),  RampValue(2),  RampValue(3),  RampValue(4),
        RampValue(5), RampValue(6),  RampValue(7),  RampValue(8),  RampValue(9),
        0,            0,             0,             0,             0,
        0,            RampValue(10), RampValue(11), RampValue(12), RampValue(13)};
    // clang-format on
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(MixerStarvedFrames(), 6u);
}

TEST_F(MixerTest, AFileThatShrinksEndsItsPlayWhereItsBytesEnd) {
    for (size_t ring : {size_t{0}, size_t{16}}) {
        SCOPED_TRACE(::testing::Message() << "ring " << ring);
        MixerReset(AudioFormat{kRate, 1});
        auto clip = Clip(Ramp(100, 1), 1, 1, ring);
        static_cast<MemorySource*>(clip->source.get())->Shrink(2 * 40 + 1);
        const uint64_t ticket = MixerPlay(clip.get(), true, true);
        const std::vector<int> heard = Channel(Mix(60, 1, 4), 1, 0);
        for (int k = 0; k < 60; ++k)
            EXPECT_EQ(heard[static_cast<size_t>(k)], k < 40 ? RampValue(k) : 0) << k;
        EXPECT_FALSE(MixerPlaying(ticket));
        const std::vector<std::string> notes = SoundFeederTakeNotes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].rfind("test.wav: stopped 0.0 s into the sound: the bytes end at 81", 0),
                  0u)
            << notes[0];
    }
}

TEST_F(MixerTest, AFeedForAPlayThatRestartedMeanwhileIsDropped) {
    MixerReset(AudioFormat{kRate, 1});
    auto clip = Clip(Ramp(100, 1), 1, 1, 10);
    MixerPlay(clip.get(), false, true);
    Mix(5, 1, 5);
    MixerFeed late;
    ASSERT_TRUE(MixerNextFeed(1024, &late));
    EXPECT_EQ(late.fileFrame, 10u);
    MixerPlay(clip.get(), false, true);
    const std::vector<int16_t> wrong(static_cast<size_t>(late.frames), 999);
    MixerCommitFeed(late, reinterpret_cast<const unsigned char*>(wrong.data()), late.frames, true);
    EXPECT_EQ(Channel(Mix(4, 1, 4), 1, 0),
              (std::vector<int>{RampValue(0), RampValue(1), RampValue(2), RampValue(3)}));
}

// When the feeder looks again: never while a ring waits, never for nothing.
TEST_F(MixerTest, TheFeederIsDueWhenARingRunsLowAndNeverForNothing) {
    MixerReset(AudioFormat{kRate, 1});
    EXPECT_EQ(MixerFeedDueMs(), -1);
    auto clip = Clip(Ramp(kRate * 4, 1), 1, 1, kRate);  // a second of ring, 4 s of sound
    MixerPlay(clip.get(), false, true);
    EXPECT_EQ(MixerFeedDueMs(), 0);
    // Due again once a quarter of the second has played.
    EXPECT_EQ(SoundFeedRound(), 249);
    Mix(kRate / 2, 1, 512, false);
    EXPECT_EQ(MixerFeedDueMs(), 0);
    auto small = Clip(Ramp(100, 1), 1);
    MixerStopClip(clip.get());
    MixerPlay(small.get(), true, true);
    SoundFeedRound();
    // Read whole once; it repeats from memory.
    EXPECT_EQ(MixerFeedDueMs(), -1);
}

// A device that pulls in large steps wakes the feeder itself: between its
// pulls nothing changes, so a clock's guess would only wake it for nothing.
TEST_F(MixerTest, TheFeederWaitsForADeviceThatWakesIt) {
    AudioFormat waking{kRate, 1};
    waking.pullWakesFeeder = true;
    MixerReset(waking);
    auto clip = Clip(Ramp(kRate * 4, 1), 1, 1, kRate);  // a second of ring, 4 s of sound
    MixerPlay(clip.get(), false, true);
    EXPECT_EQ(MixerFeedDueMs(), 0);
    EXPECT_EQ(SoundFeedRound(), -1);
    Mix(kRate / 2, 1, kRate / 4, false);
    EXPECT_EQ(MixerFeedDueMs(), 0);  // a ring that wants is due at once all the same
    EXPECT_EQ(SoundFeedRound(), -1);
    // The same rate from a device that does not wake it: the clock again.
    MixerSetDevice(AudioFormat{kRate, 1});
    EXPECT_GT(MixerFeedDueMs(), 0);
}

// The device opens while the start goes on: a play started before it has
// pulled waits at its first frame, whatever rate the device turns out to
// have, and starts there.
TEST_F(MixerTest, APlayStartedBeforeTheDeviceOpensStartsAtItsFirstFrame) {
    for (int rate : {kRate, 44100, 48000}) {
        SCOPED_TRACE(rate);
        MixerReset(AudioFormat{44100, 2});  // until the device says its own
        auto clip = Clip(Ramp(kRate, 1), 1, 1, 0, kRate);
        const uint64_t ticket = MixerPlay(clip.get(), false, true);
        ASSERT_NE(ticket, 0u);
        SoundFeedRound();
        EXPECT_TRUE(MixerBusy());
        MixerSetDevice(AudioFormat{rate, 1});
        const std::vector<int> heard = Channel(Mix(rate / 10, 1, 512), 1, 0);
        // Every device frame k lies at file frame k * kRate / rate.
        for (int k : {0, 1, 2, 7, rate / 20}) {
            const auto at = static_cast<size_t>(k);
            const int64_t num = int64_t{k} * kRate;
            const int before = static_cast<int>(num / rate);
            const int64_t fraction = num % rate;
            const int a = RampValue(before), b = RampValue(before + 1);
            EXPECT_EQ(heard[at], a + (b - a) * fraction / rate) << k;
        }
    }
}

// A device that changes its rate mid-play (a new one after a loss) goes on
// from the file frame reached, neither from the start nor skipping.
TEST_F(MixerTest, ANewDeviceRateGoesOnFromTheFrameReached) {
    MixerReset(AudioFormat{kRate, 1});
    auto clip = Clip(Ramp(4000, 1), 1, 1, 1000);
    MixerPlay(clip.get(), false, true);
    Mix(1000, 1, 250);
    MixerSetDevice(AudioFormat{2 * kRate, 1});
    const std::vector<int> heard = Channel(Mix(8, 1, 8), 1, 0);
    const int a = RampValue(1000), b = RampValue(1001);
    EXPECT_EQ(heard, (std::vector<int>{
                         a, a + (b - a) / 2, b, b + (RampValue(1002) - b) / 2, RampValue(1002),
                         RampValue(1002) + (RampValue(1003) - RampValue(1002)) / 2, RampValue(1003),
                         RampValue(1003) + (RampValue(1004) - RampValue(1003)) / 2}));
    EXPECT_EQ(MixerStarvedFrames(), 0u);
}

struct SkipCase {
    const char* what;
    bool loop;
    size_t ringFrames;  // 0: the whole clip in memory
    uint64_t played;    // frames before the device went away
    int64_t skipped;    // frames that went by unheard; fewer than none: never heard
    int first;          // the clip frame heard next, -1: the play is over
};

// While no device was there the run went on: the music goes on where the
// run's time has got to, and a play that would have ended meanwhile is over;
// what a lost device was given but never played is played again.
TEST_F(MixerTest, FramesThatWentByUnheardAreSkipped) {
    // clang-format off
    const SkipCase cases[] = {
        {"once, whole",                false, 0,   100, 250, 350},
        {"once, streamed",             false, 200, 100, 250, 350},
        {"once, ends meanwhile",       false, 200, 100, 900, -1},
        {"once, to the last frame",    false, 0,   0,   999, 999},
        {"repeating wraps, whole",     true,  0,   100, 950, 50},
        {"repeating wraps, streamed",  true,  200, 100, 2950, 50},
        {"nothing skipped",            false, 200, 30,  0,   30},
        {"back, mixed but not heard",  false, 200, 300, -120, 180},
        {"back, whole",                false, 0,   300, -120, 180},
        {"back, never before a start", false, 200, 100, -500, 0},
        {"back across a repeat",       true,  200, 1050, -100, 950},
    };
    // clang-format on
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.what);
        MixerReset(AudioFormat{kRate, 1});
        auto clip = Clip(Ramp(1000, 1), 1, 1, c.ringFrames);
        const uint64_t ticket = MixerPlay(clip.get(), c.loop, true);
        if (c.played > 0) Mix(static_cast<int>(c.played), 1, 10);
        MixerSkip(c.skipped);
        const std::vector<int> heard = Channel(Mix(3, 1, 3), 1, 0);
        if (c.first < 0) {
            EXPECT_FALSE(MixerPlaying(ticket));
            EXPECT_EQ(heard, (std::vector<int>{0, 0, 0}));
            continue;
        }
        EXPECT_EQ(heard[0], RampValue(c.first));
        if (c.first < 998) {
            EXPECT_EQ(heard[1], RampValue(c.first + 1));
        }
        EXPECT_EQ(MixerStarvedFrames(), 0u);
    }
}

// The catch-up waits for the device's first pull: a new device that holds
// its first request for a while must not leave the music behind the run.
TEST_F(MixerTest, ResumingSkipsWhatWentByUntilTheDevicePulls) {
    MixerReset(AudioFormat{kRate, 1});
    auto clip = Clip(Ramp(kRate * 2, 1), 1, 1, kRate * 2);  // whole, in memory
    MixerPlay(clip.get(), false, true);
    Mix(10, 1, 10);
    MixerResumeFrom(BackendTicksMs());
    // The headless clock: 50/3 ms a tick, so six are 100 ms, 2205 frames.
    for (int i = 0; i < 6; ++i) BackendWaitEvents(0);
    EXPECT_EQ(Channel(Mix(2, 1, 2), 1, 0),
              (std::vector<int>{RampValue(10 + 2205), RampValue(11 + 2205)}));
    // Once caught up the play runs on the device's pulls alone.
    for (int i = 0; i < 6; ++i) BackendWaitEvents(0);
    EXPECT_EQ(Channel(Mix(1, 1, 1), 1, 0), (std::vector<int>{RampValue(12 + 2205)}));
}

// A lost device that held more than it had played tells of a time still to
// come: the plays go back by what it never played, at once when asked.
TEST_F(MixerTest, ResumingFromATimeToComeGoesBackAndCatchesUpOnce) {
    MixerReset(AudioFormat{kRate, 1});
    auto clip = Clip(Ramp(kRate * 2, 1), 1, 1, 4000);
    MixerPlay(clip.get(), false, true);
    Mix(3000, 1, 100);
    EXPECT_FALSE(MixerCatchUp());
    // Six ticks of the headless clock: 100 ms, 2205 frames.
    MixerResumeFrom(BackendTicksMs() + 100);
    EXPECT_TRUE(MixerCatchUp());
    EXPECT_FALSE(MixerCatchUp());
    EXPECT_EQ(Channel(Mix(2, 1, 2), 1, 0),
              (std::vector<int>{RampValue(3000 - 2205), RampValue(3001 - 2205)}));
    EXPECT_EQ(MixerStarvedFrames(), 0u);
}

}  // namespace
