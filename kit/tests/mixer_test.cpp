/*
 * Checks the mixer sample by sample: clips with known values are started with MixerPlay, frames
 * are pulled through KitMixAudio as a device would pull them, and the output is compared with sums
 * worked out beforehand. MixerReset sets the channel count and has to come before the first play,
 * since a mixer with no channels starts nothing. Mix and Channel turn the interleaved output into
 * one list per channel. The tickets from MixerPlay tell whether a play began, goes on, was
 * replaced or has ended. The mixer's state is shared by the tests, so the fixture resets it after
 * each one.
 */
#include "kit/mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Frame k of a test clip: distinct from its neighbours and never zero.
int RampValue(int k) { return (k * 7) % 1000 + 1; }

// Channel 0 holds RampValue, channel 1 (if any) its negation, so a swapped
// or shifted channel shows.
MixerClip Ramp(int frames, int channels) {
    MixerClip clip;
    for (int k = 0; k < frames; ++k) {
        // Samples are interleaved: Ramp(2, 2) gives 1, -1, 8, -8. RampValue stays within 1 to
        // 1000, so the cast loses nothing.
        for (int c = 0; c < channels; ++c)
            clip.samples.push_back(static_cast<int16_t>(c == 0 ? RampValue(k) : -RampValue(k)));
    }
    return clip;
}

// With level clips the mixed value depends only on how many plays sound at once, not on where each
// of them stands.
MixerClip Constant(int frames, int16_t left, int16_t right) {
    MixerClip clip;
    for (int k = 0; k < frames; ++k) {
        clip.samples.push_back(left);
        clip.samples.push_back(right);
    }
    return clip;
}

// Mixes frames frames in callbacks of at most chunk frames, as a device would.
std::vector<int16_t> Mix(int frames, int channels, int chunk) {
    // The filler is no expected value, so a sample that the mixer leaves unwritten shows up, even
    // where silence is due.
    std::vector<int16_t> out(static_cast<size_t>(frames * channels), 12345);
    // KitMixAudio counts frames while the pointer moves by samples, hence the factor. A chunk must
    // be above zero or the loop would not advance; the last one is cut short, so 9 frames by 2 go
    // as 2, 2, 2, 2, 1.
    for (int done = 0; done < frames; done += chunk)
        KitMixAudio(out.data() + done * channels, std::min(chunk, frames - done));
    return out;
}

// Widened to int so that the result compares directly with expected lists, which are computed in
// int.
std::vector<int> Channel(const std::vector<int16_t>& mixed, int channels, int channel) {
    std::vector<int> values;
    for (size_t i = static_cast<size_t>(channel); i < mixed.size(); i += static_cast<size_t>(channels))
        values.push_back(mixed[i]);
    return values;
}

class MixerTest : public ::testing::Test {
protected:
    // The mixer is given the address of a clip that lives in the test body, so a repeating play
    // must not be left for the next test to mix.
    void TearDown() override { MixerReset(0); }
};

struct EndCase {
    int channels;
    int clipFrames;
    bool loop;
    int chunk;
    int mixFrames;
};

TEST_F(MixerTest, OnceStopsAtTheEndAndRepeatWraps) {
    const EndCase cases[] = {
        {2, 3, false, 8, 6},         {2, 3, false, 1, 6},       {1, 3, false, 4, 6},
        {2, 3, true, 8, 7},          {2, 3, true, 2, 9},        {1, 5, true, 3, 17},
        {2, 700, true, 3000, 3000},  {2, 700, false, 3000, 1000},
        {1, 1500, false, 5000, 2000}, {2, 1, true, 7, 7},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, " << c.clipFrames
                                          << " frames, loop " << c.loop << ", chunk " << c.chunk);
        // Ends the repeating play of the round before, whose clip is already gone, before anything
        // is mixed again.
        MixerReset(c.channels);
        const MixerClip clip = Ramp(c.clipFrames, c.channels);
        const uint64_t ticket = MixerPlay(&clip, 1, c.loop, true);
        ASSERT_NE(ticket, 0u);
        const std::vector<int16_t> mixed = Mix(c.mixFrames, c.channels, c.chunk);
        std::vector<int> expected;
        // For 3 frames, a single play gives 1, 8, 15 and then zeros, while a repeating one gives
        // 1, 8, 15, 1, 8, 15 with no gap at the wrap.
        for (int i = 0; i < c.mixFrames; ++i) {
            if (c.loop) expected.push_back(RampValue(i % c.clipFrames));
            else expected.push_back(i < c.clipFrames ? RampValue(i) : 0);
        }
        EXPECT_EQ(Channel(mixed, c.channels, 0), expected);
        if (c.channels == 2) {
            // Negated in place, so the check of channel 0 has to come first.
            for (int& v : expected) v = -v;
            EXPECT_EQ(Channel(mixed, 2, 1), expected);
        }
        // The cases that play once all mix more frames than the clip has, so their ticket must
        // have ended by now.
        EXPECT_EQ(MixerPlaying(ticket), c.loop);
    }
}

struct MonoCase {
    int deviceChannels;
    int clipFrames;
    bool loop;
    int chunk;
    int mixFrames;
};

TEST_F(MixerTest, MonoClipsSoundAlikeOnEveryChannel) {
    // The long ones cross the mixer's own working chunks and a wrap.
    const MonoCase cases[] = {
        {2, 3, false, 8, 6},      {2, 3, true, 2, 9},          {2, 5, true, 3, 17},
        {2, 1, true, 7, 7},       {2, 700, false, 3000, 1000}, {2, 1500, true, 1000, 3100},
        {1, 5, true, 3, 17},      {1, 700, false, 333, 1000},
    };
    for (const MonoCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.deviceChannels << " channels, " << c.clipFrames
                                          << " frames, loop " << c.loop << ", chunk " << c.chunk);
        MixerReset(c.deviceChannels);
        MixerClip clip = Ramp(c.clipFrames, 1);
        // Marks one sample as a whole frame on any device; the same value is then expected on both
        // channels, not alternate samples left and right.
        clip.mono = true;
        const uint64_t ticket = MixerPlay(&clip, 1, c.loop, true);
        ASSERT_NE(ticket, 0u);
        const std::vector<int16_t> mixed = Mix(c.mixFrames, c.deviceChannels, c.chunk);
        std::vector<int> expected;
        // With 1500 frames repeating over 3100, the wraps fall at frames 1500 and 3000, away from
        // the callback edges at 1000 and 2000 in the first case and on one in the second.
        for (int i = 0; i < c.mixFrames; ++i) {
            if (c.loop) expected.push_back(RampValue(i % c.clipFrames));
            else expected.push_back(i < c.clipFrames ? RampValue(i) : 0);
        }
        for (int channel = 0; channel < c.deviceChannels; ++channel)
            EXPECT_EQ(Channel(mixed, c.deviceChannels, channel), expected) << channel;
        EXPECT_EQ(MixerPlaying(ticket), c.loop);
    }
}

TEST_F(MixerTest, MonoAndStereoClipsAddUpPerChannelAndSaturate) {
    MixerReset(2);
    MixerClip mono;
    mono.samples = {20000, 20000, -20000, 100};
    mono.mono = true;
    const MixerClip stereo = Constant(3, 15000, -15000);
    MixerPlay(&mono, 1, false, true);
    MixerPlay(&stereo, 1, false, true);
    const std::vector<int16_t> mixed = Mix(5, 2, 5);
    // The left sums are 35000, 35000 and -5000, the first two cut to 32767. On the right the third
    // is -35000, cut to -32768. The fourth frame is the mono clip alone, the stereo one having
    // ended after three.
    EXPECT_EQ(Channel(mixed, 2, 0), (std::vector<int>{32767, 32767, -5000, 100, 0}));
    EXPECT_EQ(Channel(mixed, 2, 1), (std::vector<int>{5000, 5000, -32768, 100, 0}));
}

TEST_F(MixerTest, OverlappingPlaysSaturateInBothDirections) {
    MixerReset(2);
    const MixerClip clip = Constant(4, 15000, -15000);
    std::vector<int16_t> mixed;
    // Three plays start one frame apart, so 1, 2, 3, 3, 2, 1 and then 0 of them sound. The sum of
    // 45000 is cut to 32767, and the following 30000 shows that the cut leaves no trace in later
    // frames.
    for (int i = 0; i < 3; ++i) {
        MixerPlay(&clip, 3, false, true);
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
        MixerReset(1);
        // Ten frames outlast the five that are mixed, so a play can only end here by being taken
        // over.
        const MixerClip clip = Ramp(10, 1);
        std::vector<uint64_t> tickets;
        std::vector<int16_t> mixed;
        // One frame is mixed after each play, which keeps the plays a frame apart and makes the
        // first one the oldest. With 3 buffers the fourth frame is 1 + 15 + 8 = 24.
        for (int i = 0; i < 4; ++i) {
            tickets.push_back(MixerPlay(&clip, c.maxPlays, false, true));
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
            // Taking over a buffer gives out a new ticket, and the old one must stop reporting the
            // sound that now runs there.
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
    // A play that goes on keeps its ticket, even when it is switched to repeating; one that starts
    // at the first frame gets a new one.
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
        MixerReset(1);
        const MixerClip clip = Ramp(4, 1);
        const uint64_t first = MixerPlay(&clip, c.maxPlays, false, true);
        // Two frames leave the first play at f2, in the middle of the clip; six run past its four
        // frames and end it.
        Mix(c.mixedBefore, 1, 64);
        const uint64_t second = MixerPlay(&clip, c.maxPlays, c.loop, c.fromStart);
        EXPECT_EQ(Channel(Mix(4, 1, 64), 1, 0), c.expected);
        EXPECT_EQ(second == first, c.sameTicket);
    }
}

TEST_F(MixerTest, StoppingOneClipLeavesTheOthers) {
    MixerReset(1);
    const MixerClip a = Ramp(8, 1);
    const MixerClip b = Constant(4, 5, 5);  // read as mono: 8 frames of 5
    const uint64_t ta = MixerPlay(&a, 2, true, true);
    // A second play of the same clip: had either survived the stop, its ramp would add to the
    // fives below.
    MixerPlay(&a, 2, true, true);
    const uint64_t tb = MixerPlay(&b, 1, true, true);
    MixerStopClip(&a);
    EXPECT_FALSE(MixerPlaying(ta));
    EXPECT_EQ(Channel(Mix(3, 1, 3), 1, 0), (std::vector<int>{5, 5, 5}));
    // A reset ends every play and its tickets are never handed out again.
    MixerReset(1);
    EXPECT_FALSE(MixerPlaying(tb));
    const uint64_t again = MixerPlay(&b, 1, true, true);
    EXPECT_NE(again, tb);
    EXPECT_NE(again, ta);
}

TEST_F(MixerTest, ClipsWithoutAWholeFrameNeverPlay) {
    MixerReset(2);
    MixerClip empty;
    MixerClip lone;
    lone.samples = {1000};  // half a stereo frame
    EXPECT_EQ(MixerPlay(&empty, 1, true, true), 0u);
    EXPECT_EQ(MixerPlay(&lone, 1, true, true), 0u);
    EXPECT_EQ(Channel(Mix(2, 2, 2), 2, 0), (std::vector<int>{0, 0}));
    // Nothing plays while the mixer has no device.
    MixerReset(0);
    // This clip has whole frames, so only the missing channels can be the reason for the zero
    // ticket.
    const MixerClip clip = Ramp(4, 2);
    EXPECT_EQ(MixerPlay(&clip, 1, false, true), 0u);
}

}  // namespace
