/*
 * Plays and inspects wave files built in memory, to check both the reader's verdict and the
 * samples a device would get. Load calls only ReadWaveLayout and keeps its answer. Heard goes on
 * through a clip, the feeder and the mixer, so that changes of width, channels and rate are judged
 * by their output. The mixer is shared state, so a playing starts with a reset to the device's
 * format and ends with another.
 */
#include "kit/sound/wave_decode.h"

#include "kit/sound/mixer.h"
#include "kit/sound/sound_feeder.h"
#include "testing/wave_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct Loaded {
    bool ok = false;
    WaveLayout layout;
    std::string reason;
};

Loaded Load(const Bytes& file) {
    Loaded l;
    MemorySource source(file);
    l.ok = ReadWaveLayout(source, &l.layout, &l.reason);
    return l;
}

// What a device of this format hears from one play of the file, as the
// kit plays it: through a ring, converted as it mixes. Empty when the file
// is refused.
std::vector<int16_t> Heard(const Bytes& file, AudioFormat device, size_t frames) {
    // This source serves only to read the layout; the clip gets one of its own. A refusal comes
    // back empty, which equals no expected list, since those end in silence.
    MemorySource check(file);
    WaveLayout layout;
    std::string reason;
    if (!ReadWaveLayout(check, &layout, &reason)) return {};
    MixerClip clip("test.wav", layout, std::make_unique<MemorySource>(file), 1);
    MixerReset(device);
    MixerPlay(&clip, false, true);
    std::vector<int16_t> out(frames * static_cast<size_t>(device.channels));
    // Feeding and mixing take turns on this thread, at most 4 frames a time, so 11 frames go as 4,
    // 4 and 3. The offset counts samples, hence frames times channels.
    for (size_t done = 0; done < frames; done += 4) {
        SoundFeedRound();
        KitMixAudio(out.data() + done * static_cast<size_t>(device.channels),
                    static_cast<int>(std::min<size_t>(4, frames - done)));
    }
    // The mixer was handed the address of a clip local to this function, so the reset comes before
    // the return destroys it.
    MixerReset(AudioFormat{});
    return out;
}

TEST(WaveFiles, PlayConvertedToTheDeviceFormat) {
    const AudioFormat stereo{22050, 2}, mono{22050, 1};
    WaveFmt eightBitMono;
    eightBitMono.channels = 1;
    eightBitMono.bits = 8;
    // On a 22050 device each frame of this one fills two: 0, 1000, -1000 becomes 0, 500, 1000, 0,
    // -1000, -1000, the last repeated for want of a next.
    WaveFmt monoAt11025;
    monoAt11025.channels = 1;
    monoAt11025.rate = 11025;
    WaveFmt monoAt44100 = monoAt11025;
    monoAt44100.rate = 44100;
    WaveFmt extensible;
    extensible.extensible = true;
    std::vector<Bytes> junk;
    // An empty chunk is a bare 8-byte header, so these are 80,000 bytes to walk, about twenty
    // fills of the reader's 4096-byte window.
    for (int i = 0; i < 10000; ++i) junk.push_back(WaveChunk("JUNK", {}));
    junk.push_back(WaveChunk("fmt ", WaveFmtBody(WaveFmt())));
    junk.push_back(WaveChunk("data", Pcm16({3, 4})));
    struct Case {
        const char* what;
        Bytes file;
        AudioFormat device;
        // Interleaved in the device's channel count. An 8-bit 0xFF becomes (255 - 128) * 256 =
        // 32512, given twice on a stereo device; the stereo pair 100, 300 becomes the single
        // sample 200 on a mono one.
        std::vector<int16_t> expected;  // then silence
    };
    // clang-format off
    const Case cases[] = {
        {"16-bit stereo as it is", WaveFile(WaveFmt(), Pcm16({1, -2, 32767, -32768})), stereo,
         {1, -2, 32767, -32768}},
        {"8-bit is unsigned, centred on 0x80", WaveFile(eightBitMono, {0x00, 0x80, 0xFF}), stereo,
         {-32768, -32768, 0, 0, 32512, 32512}},
        {"stereo to mono averages", WaveFile(WaveFmt(), Pcm16({100, 300, -32768, -32768})), mono,
         {200, -32768}},
        {"doubling the rate puts midpoints between",
         WaveFile(monoAt11025, Pcm16({0, 1000, -1000})), mono, {0, 500, 1000, 0, -1000, -1000}},
        {"halving the rate keeps every other frame",
         WaveFile(monoAt44100, Pcm16({1, 2, 3, 4, 5})), mono, {1, 3, 5}},
        {"extensible PCM", WaveFile(extensible, Pcm16({5, 6})), stereo, {5, 6}},
        {"other chunks, one of odd length, and data before fmt",
         RiffWave({WaveChunk("LIST", {1, 2, 3}), WaveChunk("data", Pcm16({9, 8})),
                   WaveChunk("fmt ", WaveFmtBody(WaveFmt()))}),
         stereo, {9, 8}},
        {"a data chunk of odd length keeps its whole frames",
         RiffWave({WaveChunk("fmt ", WaveFmtBody(WaveFmt())), WaveChunk("data", {1, 0, 2, 0, 3})}),
         stereo, {1, 2}},
        {"ten thousand empty chunks first", RiffWave(junk), stereo, {3, 4}},
        {"a cut chunk after the data is not looked into",
         RiffWave({WaveChunk("fmt ", WaveFmtBody(WaveFmt())), WaveChunk("data", Pcm16({7, 6})),
                   WaveChunk("LIST", {1, 2}, 1000)}),
         stereo, {7, 6}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded l = Load(c.file);
        EXPECT_TRUE(l.ok) << l.reason;
        std::vector<int16_t> expected = c.expected;
        // Eight zero samples more, four stereo frames or eight mono ones, show that the sound ends
        // with its data and does not start over.
        expected.resize(expected.size() + 8, 0);
        const size_t frames = expected.size() / static_cast<size_t>(c.device.channels);
        EXPECT_EQ(Heard(c.file, c.device, frames), expected);
    }
}

TEST(WaveFiles, RefuseWhatCannotPlayAndSayWhy) {
    WaveFmt floatSamples;
    // The reader checks the tag first, then channels, bits, rate and block size, and reports the
    // first that fails: here the tag, though 32 bits would be refused too.
    floatSamples.tag = 3;
    floatSamples.bits = 32;
    WaveFmt extensibleFloat;
    extensibleFloat.extensible = true;
    extensibleFloat.subTag = 3;
    WaveFmt adpcm;
    adpcm.tag = 2;
    WaveFmt threeChannels;
    threeChannels.channels = 3;
    WaveFmt twentyFourBits;
    twentyFourBits.bits = 24;
    WaveFmt noRate;
    noRate.rate = 0;
    WaveFmt tooFast;
    tooFast.rate = 384001;
    WaveFmt badBlock;
    badBlock.blockAlign = 3;
    Bytes shortFmt = WaveFmtBody(WaveFmt());
    // Two bytes under the 16 that the reader needs, so the body ends just before the bits field at
    // offset 14.
    shortFmt.resize(14);
    Bytes notWave = WaveFile(WaveFmt(), Pcm16({1, 2}));
    notWave[8] = 'X';
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    // A declared length is compared with the bytes left after its chunk header, so 0xFFFFFF00 is
    // refused without reading or allocating that much. In the last case 3 bytes divided by a
    // 4-byte frame give 0 frames.
    const Case cases[] = {
        {"empty", {}, "not a RIFF WAVE file"},
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF WAVE file"},
        {"not WAVE", notWave, "not a RIFF WAVE file"},
        {"no fmt", RiffWave({WaveChunk("data", Pcm16({1, 2}))}), "no fmt chunk"},
        {"fmt too short", RiffWave({WaveChunk("fmt ", shortFmt), WaveChunk("data", Pcm16({1, 2}))}),
         "fmt chunk is cut short"},
        {"fmt cut by the end of the file",
         RiffWave({WaveChunk("fmt ", WaveFmtBody(WaveFmt()), 100)}), "fmt chunk is cut short"},
        {"no data", RiffWave({WaveChunk("fmt ", WaveFmtBody(WaveFmt()))}), "no data chunk"},
        {"data cut by the end of the file",
         RiffWave(
             {WaveChunk("fmt ", WaveFmtBody(WaveFmt())), WaveChunk("data", Pcm16({1, 2, 3}), 400)}),
         "data chunk claims more bytes than the file holds"},
        {"data claiming 4 GiB",
         RiffWave({WaveChunk("fmt ", WaveFmtBody(WaveFmt())),
                   WaveChunk("data", Pcm16({1, 2, 3, 4}), 0xFFFFFF00u)}),
         "data chunk claims more bytes than the file holds"},
        {"float", WaveFile(floatSamples, Pcm16({0, 0, 0, 0})), "not integer PCM"},
        {"extensible float", WaveFile(extensibleFloat, Pcm16({0, 0})), "not integer PCM"},
        {"ADPCM", WaveFile(adpcm, Pcm16({0, 0})), "not integer PCM"},
        {"three channels", WaveFile(threeChannels, Pcm16({0, 0, 0})),
         "neither one nor two channels"},
        {"24 bits", WaveFile(twentyFourBits, {0, 0, 0, 0, 0, 0}), "neither 8 nor 16 bits"},
        {"rate 0", WaveFile(noRate, Pcm16({0, 0})), "sample rate is out of range"},
        {"rate past 384 kHz", WaveFile(tooFast, Pcm16({0, 0})), "sample rate is out of range"},
        {"block size", WaveFile(badBlock, Pcm16({0, 0})), "block size does not fit"},
        {"no whole frame", WaveFile(WaveFmt(), {1, 2, 3}), "holds no samples"},
    };
    for (const Case& c : cases) {
        const Loaded l = Load(c.file);
        EXPECT_FALSE(l.ok) << c.what;
        EXPECT_NE(l.reason.find(c.reason), std::string::npos) << c.what << ": " << l.reason;
    }
}

// Every prefix of a file with several chunks loads whole or is refused; the
// sanitizer build catches any read past the end.
TEST(WaveFiles, AnyCutOfAFileLoadsWholeOrNotAtAll) {
    const Bytes data = WaveChunk("data", Pcm16({1, 2, 3, 4, 5, 6}));
    const Bytes file =
        RiffWave({WaveChunk("LIST", {1, 2, 3, 4, 5}), WaveChunk("fmt ", WaveFmtBody(WaveFmt())),
                  data, WaveChunk("LIST", {7, 7, 7})});
    // The last LIST takes 12 bytes: 8 of header, 3 of body, 1 of padding. The data body before it
    // is 12 as well, 6 samples of 2 bytes, hence the 3 frames and the offset expected below.
    const size_t dataEnd = file.size() - 12;
    for (size_t length = 0; length <= file.size(); ++length) {
        SCOPED_TRACE(length);
        const Bytes cut(file.begin(), file.begin() + static_cast<long>(length));
        const Loaded l = Load(cut);
        // The walk ends once fmt and data are both found, so a cut inside the last LIST goes
        // unseen. One byte short of dataEnd, the data chunk claims more than is left.
        EXPECT_EQ(l.ok, length >= dataEnd) << l.reason;
        if (l.ok) {
            EXPECT_EQ(l.layout.frames, 3u);
            EXPECT_EQ(l.layout.dataOffset, dataEnd - 12);
        }
    }
}

}  // namespace
