/*
 * Builds small WAVE files in memory and checks which of them load, what the loaded ones sound like
 * and what reason the others are refused with. Files grow from the inside out: a Fmt becomes the
 * body of a fmt chunk, samples become a data chunk, and the chunks go into a RIFF wrapper, so a
 * case can spoil one field and leave the rest well formed. Load stops at ReadWaveLayout and keeps
 * its answer, while Heard goes on to play the file through the mixer and returns what was mixed.
 */
#include "kit/wave_decode.h"

#include "kit/little_endian.h"
#include "kit/mixer.h"
#include "kit/sound_feeder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// UINT32_MAX as `declared` means the body's real size; another value makes the header lie while
// the body stays as given, which is how the cut and oversized chunks are made. The pad byte
// follows the real size and is not counted in the header: three bytes of body give 8 + 3 + 1 = 12
// bytes.
Bytes Chunk(const char* id, const Bytes& body, uint32_t declared = UINT32_MAX) {
    Bytes out(id, id + 4);
    Put32(out, declared == UINT32_MAX ? static_cast<uint32_t>(body.size()) : declared);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2) out.push_back(0);
    return out;
}

// The defaults describe a playable file, 16-bit stereo PCM at 22050 Hz with 4-byte frames, so a
// test changes just the fields it is about.
struct Fmt {
    unsigned tag = 1;
    unsigned channels = 2;
    uint32_t rate = 22050;
    unsigned bits = 16;
    int blockAlign = -1;  // -1: what the other fields imply
    // When set, 0xFFFE is written in place of `tag`, and `subTag` carries the sample kind instead.
    bool extensible = false;
    unsigned subTag = 1;  // the extensible sub-format's tag
};

// Gives 16 bytes for a plain format and 40 for an extensible one. The byte rate is worked out from
// the block size actually written, so a wrong `blockAlign` carries through to it.
Bytes FmtBody(const Fmt& f) {
    Bytes body;
    Put16(body, f.extensible ? 0xFFFE : f.tag);
    Put16(body, f.channels);
    Put32(body, f.rate);
    const unsigned align =
        f.blockAlign >= 0 ? static_cast<unsigned>(f.blockAlign) : f.channels * f.bits / 8;
    Put32(body, f.rate * align);
    Put16(body, align);
    Put16(body, f.bits);
    if (f.extensible) {
        // The count of extension bytes after this field: 2 + 4 + 2 + 14 = 22.
        Put16(body, 22);
        Put16(body, f.bits);
        Put32(body, f.channels == 2 ? 3 : 4);
        Put16(body, f.subTag);
        // The same bytes as kPcmGuidTail in wave_decode.cpp, so `subTag` alone decides whether the
        // sub-format is PCM.
        const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        body.insert(body.end(), tail, tail + 14);
    }
    return body;
}

Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes inner = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) inner.insert(inner.end(), c.begin(), c.end());
    Bytes out = {'R', 'I', 'F', 'F'};
    // Counts "WAVE" and the chunks but not the eight bytes of "RIFF" and this size.
    Put32(out, static_cast<uint32_t>(inner.size()));
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

Bytes Pcm16(const std::vector<int16_t>& samples) {
    Bytes out;
    // The cast keeps the bit pattern of a negative sample: -2 is written as 0xFFFE.
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

Bytes Wave(const Fmt& f, const Bytes& data) {
    return Riff({Chunk("fmt ", FmtBody(f)), Chunk("data", data)});
}

// `layout` means something only when `ok` is true; `reason` is for the refused files.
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
    // The layout is read from a source of its own, and the clip gets a fresh one over the same
    // bytes.
    MemorySource check(file);
    WaveLayout layout;
    std::string reason;
    if (!ReadWaveLayout(check, &layout, &reason)) return {};
    MixerClip clip("test.wav", layout, std::make_unique<MemorySource>(file), 1);
    MixerReset(device);
    MixerPlay(&clip, false, true);
    std::vector<int16_t> out(frames * static_cast<size_t>(device.channels));
    // Each round feeds first and then mixes at most four frames, so the clip has to carry on
    // correctly across many small calls. With six frames the rounds mix four and then two.
    for (size_t done = 0; done < frames; done += 4) {
        SoundFeedRound();
        KitMixAudio(out.data() + done * static_cast<size_t>(device.channels),
                    static_cast<int>(std::min<size_t>(4, frames - done)));
    }
    // Done while `clip` still exists, because MixerPlay was given the address of this local
    // object.
    MixerReset(AudioFormat{});
    return out;
}

// Two expectations come from the resampling. Three frames at 11025 Hz become six at 22050 Hz, and
// the last repeats -1000 because no later frame is left to blend with. Five frames at 44100 Hz
// become three, since the half frame left over is rounded up.
TEST(WaveFiles, PlayConvertedToTheDeviceFormat) {
    const AudioFormat stereo{22050, 2}, mono{22050, 1};
    Fmt eightBitMono;
    eightBitMono.channels = 1;
    eightBitMono.bits = 8;
    Fmt monoAt11025;
    monoAt11025.channels = 1;
    monoAt11025.rate = 11025;
    Fmt monoAt44100 = monoAt11025;
    monoAt44100.rate = 44100;
    Fmt extensible;
    extensible.extensible = true;
    std::vector<Bytes> junk;
    // Each empty chunk is a bare 8-byte header, so fmt starts some 80000 bytes into the file.
    for (int i = 0; i < 10000; ++i) junk.push_back(Chunk("JUNK", {}));
    junk.push_back(Chunk("fmt ", FmtBody(Fmt())));
    junk.push_back(Chunk("data", Pcm16({3, 4})));
    struct Case {
        const char* what;
        Bytes file;
        AudioFormat device;
        std::vector<int16_t> expected;  // then silence
    };
    // clang-format off
    const Case cases[] = {
        {"16-bit stereo as it is", Wave(Fmt(), Pcm16({1, -2, 32767, -32768})), stereo,
         {1, -2, 32767, -32768}},
        {"8-bit is unsigned, centred on 0x80", Wave(eightBitMono, {0x00, 0x80, 0xFF}), stereo,
         {-32768, -32768, 0, 0, 32512, 32512}},
        {"stereo to mono averages", Wave(Fmt(), Pcm16({100, 300, -32768, -32768})), mono,
         {200, -32768}},
        {"doubling the rate puts midpoints between", Wave(monoAt11025, Pcm16({0, 1000, -1000})),
         mono, {0, 500, 1000, 0, -1000, -1000}},
        {"halving the rate keeps every other frame",
         Wave(monoAt44100, Pcm16({1, 2, 3, 4, 5})), mono, {1, 3, 5}},
        {"extensible PCM", Wave(extensible, Pcm16({5, 6})), stereo, {5, 6}},
        {"other chunks, one of odd length, and data before fmt",
         Riff({Chunk("LIST", {1, 2, 3}), Chunk("data", Pcm16({9, 8})),
               Chunk("fmt ", FmtBody(Fmt()))}),
         stereo, {9, 8}},
        {"a data chunk of odd length keeps its whole frames",
         Riff({Chunk("fmt ", FmtBody(Fmt())), Chunk("data", {1, 0, 2, 0, 3})}), stereo, {1, 2}},
        {"ten thousand empty chunks first", Riff(junk), stereo, {3, 4}},
        {"a cut chunk after the data is not looked into",
         Riff({Chunk("fmt ", FmtBody(Fmt())), Chunk("data", Pcm16({7, 6})),
               Chunk("LIST", {1, 2}, 1000)}),
         stereo, {7, 6}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded l = Load(c.file);
        EXPECT_TRUE(l.ok) << l.reason;
        std::vector<int16_t> expected = c.expected;
        // Eight samples of silence are expected after the sound, which shows that the clip ends
        // and does not repeat. It is four more frames in stereo and eight in mono.
        expected.resize(expected.size() + 8, 0);
        const size_t frames = expected.size() / static_cast<size_t>(c.device.channels);
        EXPECT_EQ(Heard(c.file, c.device, frames), expected);
    }
}

// Each file has one thing wrong with it, so the reason given can only come from the check that the
// case is named for.
TEST(WaveFiles, RefuseWhatCannotPlayAndSayWhy) {
    Fmt floatSamples;
    floatSamples.tag = 3;
    floatSamples.bits = 32;
    Fmt extensibleFloat;
    extensibleFloat.extensible = true;
    extensibleFloat.subTag = 3;
    Fmt adpcm;
    adpcm.tag = 2;
    Fmt threeChannels;
    threeChannels.channels = 3;
    Fmt twentyFourBits;
    twentyFourBits.bits = 24;
    Fmt noRate;
    noRate.rate = 0;
    Fmt tooFast;
    // One above the highest rate accepted, 384000.
    tooFast.rate = 384001;
    Fmt badBlock;
    // Two 16-bit channels need a block of 4 bytes.
    badBlock.blockAlign = 3;
    Bytes shortFmt = FmtBody(Fmt());
    // Drops the last two bytes, the bits per sample, leaving less than the 16 a plain fmt body
    // needs.
    shortFmt.resize(14);
    Bytes notWave = Wave(Fmt(), Pcm16({1, 2}));
    // Byte 8 is the "W" of "WAVE", after "RIFF" and the 4-byte size.
    notWave[8] = 'X';
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "not a RIFF WAVE file"},
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF WAVE file"},
        {"not WAVE", notWave, "not a RIFF WAVE file"},
        {"no fmt", Riff({Chunk("data", Pcm16({1, 2}))}), "no fmt chunk"},
        {"fmt too short", Riff({Chunk("fmt ", shortFmt), Chunk("data", Pcm16({1, 2}))}),
         "fmt chunk is cut short"},
        {"fmt cut by the end of the file", Riff({Chunk("fmt ", FmtBody(Fmt()), 100)}),
         "fmt chunk is cut short"},
        {"no data", Riff({Chunk("fmt ", FmtBody(Fmt()))}), "no data chunk"},
        {"data cut by the end of the file",
         Riff({Chunk("fmt ", FmtBody(Fmt())), Chunk("data", Pcm16({1, 2, 3}), 400)}),
         "data chunk claims more bytes than the file holds"},
        {"data claiming 4 GiB",
         Riff({Chunk("fmt ", FmtBody(Fmt())), Chunk("data", Pcm16({1, 2, 3, 4}), 0xFFFFFF00u)}),
         "data chunk claims more bytes than the file holds"},
        {"float", Wave(floatSamples, Pcm16({0, 0, 0, 0})), "not integer PCM"},
        {"extensible float", Wave(extensibleFloat, Pcm16({0, 0})), "not integer PCM"},
        {"ADPCM", Wave(adpcm, Pcm16({0, 0})), "not integer PCM"},
        {"three channels", Wave(threeChannels, Pcm16({0, 0, 0})), "neither one nor two channels"},
        {"24 bits", Wave(twentyFourBits, {0, 0, 0, 0, 0, 0}), "neither 8 nor 16 bits"},
        {"rate 0", Wave(noRate, Pcm16({0, 0})), "sample rate is out of range"},
        {"rate past 384 kHz", Wave(tooFast, Pcm16({0, 0})), "sample rate is out of range"},
        {"block size", Wave(badBlock, Pcm16({0, 0})), "block size does not fit"},
        {"no whole frame", Wave(Fmt(), {1, 2, 3}), "holds no samples"},
    };
    for (const Case& c : cases) {
        const Loaded l = Load(c.file);
        EXPECT_FALSE(l.ok) << c.what;
        // Only part of the message is compared, so the words around it may change without breaking
        // the test.
        EXPECT_NE(l.reason.find(c.reason), std::string::npos) << c.what << ": " << l.reason;
    }
}

// Every prefix of a file with several chunks loads whole or is refused; the
// sanitizer build catches any read past the end.
TEST(WaveFiles, AnyCutOfAFileLoadsWholeOrNotAtAll) {
    const Bytes data = Chunk("data", Pcm16({1, 2, 3, 4, 5, 6}));
    // The sizes are 12 for the RIFF header, 14 for the padded LIST, 24 for fmt, 20 for data and 12
    // for the last LIST, 82 in all.
    const Bytes file = Riff({Chunk("LIST", {1, 2, 3, 4, 5}), Chunk("fmt ", FmtBody(Fmt())), data,
                             Chunk("LIST", {7, 7, 7})});
    // Takes off the closing LIST: 8 bytes of header, 3 of body and 1 of padding. This leaves 70.
    const size_t dataEnd = file.size() - 12;
    for (size_t length = 0; length <= file.size(); ++length) {
        SCOPED_TRACE(length);
        const Bytes cut(file.begin(), file.begin() + static_cast<long>(length));
        const Loaded l = Load(cut);
        // Cuts of 0 to 69 bytes lose part of something needed and must be refused. From 70 on only
        // the closing LIST is damaged, and the RIFF size, by then too large, must not matter.
        EXPECT_EQ(l.ok, length >= dataEnd) << l.reason;
        if (l.ok) {
            EXPECT_EQ(l.layout.frames, 3u);
            // The offset is that of the first sample, past the chunk's header: 70 - 12 = 58. The
            // 12 bytes there are three 4-byte frames.
            EXPECT_EQ(l.layout.dataOffset, dataEnd - 12);
        }
    }
}

}  // namespace
