// Broken music files against the real decoder: the SDL backend with SDL's
// dummy audio driver, which pulls samples like a device but needs no
// hardware and no window. The headless kit has no audio device and refuses
// every sound before reading its file, so these cannot be scenario tests.
#include "kit/kit_state.h"
#include "kit/log.h"
#include "kit/sound.h"
#include "platform/platform.h"
#include "testing/fresh_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFFu);
    Put16(out, v >> 16);
}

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
    Bytes format;
    Put16(format, wave.tag);
    Put16(format, wave.channels);
    Put32(format, wave.rate);
    Put32(format, wave.rate * block);
    Put16(format, block);
    Put16(format, wave.bits);
    format.resize(wave.formatLength);
    Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Put32(out, wave.formatLength);
    out.insert(out.end(), format.begin(), format.end());
    const uint32_t dataBytes = wave.frames * block;
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, wave.declaredData < 0 ? dataBytes : static_cast<uint32_t>(wave.declaredData));
    for (uint32_t i = 0; i < dataBytes; ++i) out.push_back(static_cast<unsigned char>(i * 7));
    const auto riff = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<unsigned char>(riff >> (8 * i));
    return out;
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

    fs::path dir_;
    fs::path previous_;
};

TEST_F(SoundFiles, TheDummyDeviceOpens) {
    EXPECT_NE(Log().find("audio open: SDL's dummy driver"), std::string::npos) << Log();
}

struct FileCase {
    const char* name;  // also the file's name
    Bytes bytes;
    const char* reason;  // a line of the log besides the one naming the file
};

TEST_F(SoundFiles, ABrokenFileIsRefusedWithItsNameAndTheReasonLogged) {
    const FileCase cases[] = {
        {"zero.wav", {}, "not a RIFF WAVE file"},
        {"words.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'},
         "not a RIFF WAVE file"},
        {"no-format.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
         "it has no fmt chunk"},
        {"short-format.wav", Encode(With([](Wave& w) { w.formatLength = 12; })),
         "its fmt chunk is cut short"},
        {"float.wav", Encode(With([](Wave& w) { w.tag = 3, w.bits = 32; })),
         "its samples are not integer PCM"},
        {"adpcm.wav", Encode(With([](Wave& w) { w.tag = 0x11, w.bits = 4; })),
         "its samples are not integer PCM"},
        {"no-samples.wav", Encode(With([](Wave& w) { w.frames = 0; })),
         "the sound cannot"},
        {"zero-rate.wav", Encode(With([](Wave& w) { w.rate = 0; })), "the sound cannot"},
        // 100 kB at 1 Hz would be gigabytes at the device's rate.
        {"one-hertz.wav",
         Encode(With([](Wave& w) { w.rate = 1, w.channels = 1, w.bits = 8, w.frames = 100000; })),
         "converting it would take"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(c.name, c.bytes);
        EXPECT_EQ(LoadSoundFile(c.name, 1, -1), -1);
        const std::string log = Log();
        EXPECT_NE(log.find(std::string(c.name) + ": not loaded: not a usable RIFF WAVE PCM file"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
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

TEST_F(SoundFiles, PcmOfAnyLayoutLoadsConvertedToTheDevice) {
    // The device plays 22050 Hz, 16-bit: 4 bytes a stereo frame; a mono file
    // stays mono, 2 bytes a frame.
    struct Case {
        const char* name;
        Wave wave;
        size_t bytesAsPlayed;
    };
    const Case cases[] = {
        {"device.wav", Wave(), 100 * 4},
        {"mono8.wav", With([](Wave& w) { w.channels = 1, w.bits = 8; }), 100 * 2},
        {"slow.wav", With([](Wave& w) { w.rate = 11025; }), 200 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(c.name, Encode(c.wave));
        EXPECT_GT(LoadSoundFile(c.name, 1, -1), 0) << Log();
        const std::string line =
            std::string(c.name) + ": loaded, " + std::to_string(c.bytesAsPlayed) + " bytes";
        EXPECT_NE(Log().find(line), std::string::npos) << line << "\n" << Log();
    }
}

}  // namespace
