// Sound files through the whole sound path on a real device: the SDL
// backend with SDL's dummy audio driver, which pulls samples like a device
// but needs no hardware and no window, the feeder's thread and the files
// themselves. The headless kit has no audio device and refuses every sound
// before reading its file, so these cannot be scenario tests.
#include "kit/backend.h"
#include "kit/kit_state.h"
#include "kit/log.h"
#include "kit/sound/mixer.h"
#include "kit/sound/sound.h"
#include "platform/platform.h"
#include "testing/fresh_dir.h"
#include "testing/wave_fixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

struct Wave {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    uint32_t frames = 100;
    int64_t declaredData = -1;  // the data chunk's stated length; -1: the true one
    uint32_t formatLength = 16;
};

Bytes Encode(const Wave& wave) {
    const uint32_t block = wave.channels * ((wave.bits + 7u) / 8u);
    WaveFmt fmt;
    fmt.tag = wave.tag;
    fmt.channels = wave.channels;
    fmt.rate = wave.rate;
    fmt.bits = wave.bits;
    fmt.blockAlign = static_cast<int>(block);
    Bytes format = WaveFmtBody(fmt);
    format.resize(wave.formatLength);
    Bytes data;
    for (uint32_t i = 0; i < wave.frames * block; ++i)
        data.push_back(static_cast<unsigned char>(i * 7));
    const uint32_t declared =
        wave.declaredData < 0 ? UINT32_MAX : static_cast<uint32_t>(wave.declaredData);
    return RiffWave({WaveChunk("fmt ", format), WaveChunk("data", data, declared)});
}

Wave With(void (*change)(Wave&)) {
    Wave wave;
    change(wave);
    return wave;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// The kit as far as its sound needs: a log in a fresh directory and the
// audio device, without the window PlatformInit would open first.
class SoundFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir_ = MakeFreshDir("velmora-sound");
        ASSERT_FALSE(dir_.empty());
        previous_ = fs::current_path();
        fs::current_path(dir_);
        ASSERT_TRUE(LogStart());
        Kit().started = true;
        SoundStart();
    }

    void TearDown() override {
        PlatformEnd();
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string Log() const { return ReadAll(dir_ / "Log.txt"); }

    // The device thread and the feeder log their own lines, with the game's
    // thread doing nothing, as in the hold: true once the log holds text
    // past after.
    bool AwaitLine(const std::string& text, size_t after = 0) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Log().find(text, after) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    fs::path dir_;
    fs::path previous_;
};

// The device opens beside the start, at a buffer of about 85 ms at the
// rate it got (the classic SDL 2's dummy driver gives 48,000 Hz, SDL 3's
// 44,100), says that this driver is heard by no one, closes while nothing
// plays and opens again for a play.
TEST_F(SoundFiles, TheDeviceOpensBesideTheStartPausesWhileNothingPlaysAndComesBackForAPlay) {
    ASSERT_TRUE(AwaitLine("audio open: SDL's dummy driver")) << Log();
    // Read by hand, not by std::regex, whose headers warn under the
    // sanitizer build: the device's name may hold anything but a line end.
    const std::string log = Log();
    const size_t from = log.find("audio open: SDL's dummy driver, ");
    ASSERT_NE(from, std::string::npos) << log;
    const size_t to = log.find_first_of("\r\n", from);
    const std::string opened = log.substr(from, to - from);
    const size_t hz = opened.find(" Hz, 2 channels, ");
    const size_t comma = opened.rfind(", ", hz);
    ASSERT_TRUE(hz != std::string::npos && comma != std::string::npos) << log;
    int rate = 0, frames = 0, ms = 0, tail = 0;
    ASSERT_EQ(
        std::sscanf(opened.c_str() + comma, ", %d Hz, 2 channels, %d frames a buffer (%d ms)%n",
                    &rate, &frames, &ms, &tail),
        3)
        << opened;
    EXPECT_STREQ(opened.c_str() + comma + tail,
                 "; this driver plays into nothing: no sound is heard")
        << opened;
    ASSERT_GT(rate, 0) << opened;
    EXPECT_EQ(ms, frames * 1000 / rate) << opened;
    EXPECT_EQ(frames & (frames - 1), 0) << "not a power of two: " << opened;
    EXPECT_GE(frames * 3 / 2, rate * 85 / 1000) << "not the power of two nearest 85 ms: " << opened;
    EXPECT_LT(frames * 3 / 4, rate * 85 / 1000) << "not the power of two nearest 85 ms: " << opened;
    ASSERT_TRUE(AwaitLine("sound paused: nothing plays")) << Log();
    const size_t paused = Log().find("sound paused");
    WriteAll("tune.wav", Encode(With([](Wave& w) { w.frames = 22050 / 2; })));
    const int handle = LoadSoundFile("tune.wav", 1, -1);
    ASSERT_GT(handle, 0) << Log();
    // Taken before the play: the device thread may open and say so at once.
    const size_t resumed = Log().size();
    ASSERT_EQ(PlaySoundHandle(handle, 1, 1), 0);
    EXPECT_TRUE(AwaitLine("audio open: SDL's dummy driver", resumed)) << Log();
    // Half a second of sound and a second of nothing later, paused again.
    EXPECT_TRUE(AwaitLine("sound paused: nothing plays", paused + 1)) << Log();
    PlatformEnd();
    EXPECT_EQ(Log().find("did not close"), std::string::npos) << Log();
}

// A play that waits for its end gives way at once to a closed window (this
// kit opened none, which reads as closed) and leaves the kit closed; the
// play itself goes on.
TEST_F(SoundFiles, APlayThatWaitsForItsEndGivesWayToAClosedWindow) {
    WriteAll("tune.wav", Encode(With([](Wave& w) { w.frames = 22050 * 2; })));
    const int handle = LoadSoundFile("tune.wav", 1, -1);
    ASSERT_GT(handle, 0) << Log();
    ASSERT_EQ(PlaySoundHandle(handle, kPlayAndWait, 1), 0);
    EXPECT_TRUE(Kit().closed);
    BackendLockAudio();
    const bool playing = MixerBusy();
    BackendUnlockAudio();
    EXPECT_TRUE(playing) << "the wait outlasted a two-second play";
}

struct FileCase {
    const char* name;  // also the file's name
    Bytes bytes;
    const char* reason;  // what the log line gives as the reason
};

TEST_F(SoundFiles, ABrokenFileIsRefusedWithItsNameAndTheReasonLogged) {
    const FileCase cases[] = {
        {"zero.wav", {}, "not a RIFF WAVE file"},
        {"words.wav",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'},
         "not a RIFF WAVE file"},
        {"no-format.wav",
         {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
         "it has no fmt chunk"},
        {"short-format.wav", Encode(With([](Wave& w) { w.formatLength = 12; })),
         "its fmt chunk is cut short"},
        {"float.wav", Encode(With([](Wave& w) { w.tag = 3, w.bits = 32; })),
         "its samples are not integer PCM"},
        {"adpcm.wav", Encode(With([](Wave& w) { w.tag = 0x11, w.bits = 4; })),
         "its samples are not integer PCM"},
        {"no-samples.wav", Encode(With([](Wave& w) { w.frames = 0; })), "it holds no samples"},
        {"zero-rate.wav", Encode(With([](Wave& w) { w.rate = 0; })),
         "its sample rate is out of range"},
        {"truncated.wav", Encode(With([](Wave& w) { w.declaredData = 401; })),
         "its data chunk claims more bytes than the file holds"},
        {"four-gib.wav", Encode(With([](Wave& w) { w.declaredData = 0xFFFFFF00u; })),
         "its data chunk claims more bytes than the file holds"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(c.name, c.bytes);
        EXPECT_EQ(LoadSoundFile(c.name, 1, -1), -1);
        const std::string line = std::string(c.name) +
                                 ": not loaded: not a usable RIFF WAVE PCM file (" + c.reason + ")";
        EXPECT_NE(Log().find(line), std::string::npos) << line << "\n" << Log();
    }
}

TEST_F(SoundFiles, WhatIsNoFileIsRefusedBeforeDecoding) {
    ASSERT_EQ(::mkdir("folder.wav", 0755), 0);
    WriteAll("huge.wav", Encode(Wave()));
    // One byte past the kit's 64 MiB limit, sparse so it costs nothing.
    ASSERT_EQ(::truncate("huge.wav", (off_t{64} << 20) + 1), 0);
    for (const char* path : {"absent.wav", "folder.wav", "huge.wav"})
        EXPECT_EQ(LoadSoundFile(path, 1, -1), -1) << path;
    const std::string log = Log();
    for (const char* line :
         {"absent.wav: not loaded: missing", "folder.wav: not loaded: not a file",
          "huge.wav: not loaded: too large (67108865 bytes)"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// What a sound keeps is its rings: the whole of a short sound, four
// seconds of a long one within a floor and a ceiling; never its samples
// converted.
TEST_F(SoundFiles, ASoundKeepsRingsOfAFixedSizeWhateverItsLength) {
    struct Case {
        const char* name;
        Wave wave;
        int playBuffers;
        const char* logged;
    };
    const Case cases[] = {
        {"device.wav", Wave(), 1,
         "device.wav: loaded: 22050 Hz, 16 bits, 2 channels, 0.0 s; 1 play buffer of 400 bytes"},
        {"mono8.wav", With([](Wave& w) { w.channels = 1, w.bits = 8; }), 1,
         "mono8.wav: loaded: 22050 Hz, 8 bits, 1 channel, 0.0 s; 1 play buffer of 100 bytes"},
        {"slow.wav", With([](Wave& w) { w.rate = 11025; }), 3,
         "slow.wav: loaded: 11025 Hz, 16 bits, 2 channels, 0.0 s; 3 play buffers of 400 bytes"},
        // 2.9 kB at 1 Hz: 47 minutes at the device's rate, had it been converted.
        {"one-hertz.wav",
         With([](Wave& w) { w.rate = 1, w.channels = 1, w.bits = 8, w.frames = 2850; }), 3,
         "one-hertz.wav: loaded: 1 Hz, 8 bits, 1 channel, 2850.0 s; 3 play buffers of 2850 bytes"},
        {"long.wav", With([](Wave& w) { w.frames = 22050 * 30; }), 3,
         "long.wav: loaded: 22050 Hz, 16 bits, 2 channels, 30.0 s; 3 play buffers of 352800 bytes"},
        {"long-slow.wav",
         With([](Wave& w) { w.rate = 4000, w.channels = 1, w.bits = 8, w.frames = 80000; }), 1,
         "long-slow.wav: loaded: 4000 Hz, 8 bits, 1 channel, 20.0 s; 1 play buffer of 65536 bytes"},
        {"long-wide.wav",
         With([](Wave& w) { w.rate = 192000, w.bits = 16, w.frames = 192000 * 5; }), 1,
         "long-wide.wav: loaded: 192000 Hz, 16 bits, 2 channels, 5.0 s; 1 play buffer of 2097152 "
         "bytes"},
        {"more-buffers-than-kept.wav", Wave(), 100, "8 play buffers of 400 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(c.name, Encode(c.wave));
        EXPECT_GT(LoadSoundFile(c.name, c.playBuffers, -1), 0) << Log();
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.logged << "\n" << Log();
    }
}

// A file that shrinks or goes away after it was loaded ends its play
// where its bytes end, with the reason logged.
TEST_F(SoundFiles, APlayEndsQuietlyWhereItsFileGivesOut) {
    struct Case {
        const char* name;
        void (*change)(const char* path);
        const char* logged;
    };
    const Case cases[] = {
        {"shrinks.wav", [](const char* path) { ASSERT_EQ(::truncate(path, 20000), 0); },
         "shrinks.wav: stopped 0.2 s into the sound: the file shrank to 20000 bytes"},
        {"vanishes.wav", [](const char* path) { ASSERT_EQ(::unlink(path), 0); },
         "vanishes.wav: stopped 0.0 s into the sound: the file was removed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A second of stereo, more than one ring holds.
        WriteAll(c.name, Encode(With([](Wave& w) { w.frames = 22050; })));
        const int handle = LoadSoundFile(c.name, 1, -1);
        ASSERT_GT(handle, 0) << Log();
        c.change(c.name);
        ASSERT_EQ(PlaySoundHandle(handle, 1, 1), 0);
        // The feeder finds out on its own thread and logs it from there,
        // the game's thread doing nothing meanwhile.
        EXPECT_TRUE(AwaitLine(c.logged)) << c.logged << "\n" << Log();
    }
}

}  // namespace
