/*
 * Turns a whole WAVE file held in memory into signed 16-bit samples at the device's rate and
 * channel count. DecodeWave checks the wrapper, finds and validates the fmt chunk, finds the data
 * chunk, works out the output size and only then allocates and converts. The order matters: the
 * conversion does no checks of its own and relies on the limits ReadFormat and DecodeWave have
 * already enforced. Chunks are pointers into the caller's bytes, so those must stay in place until
 * the call returns.
 */
#include "kit/wave_decode.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr unsigned kTagPcm = 0x0001;
constexpr unsigned kTagExtensible = 0xFFFE;
// The integer PCM sub-format GUID of an extensible file, after its tag.
constexpr unsigned char kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint32_t kMaxRate = 384000;
// A very low sample rate in a large file would otherwise ask for gigabytes.
constexpr uint64_t kMaxOutputBytes = uint64_t{512} << 20;

unsigned Read16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t Read32(const unsigned char* p) {
    // The top byte is widened before the shift, as a byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// `body` points into the file's bytes and owns nothing; nullptr means no such chunk was found.
struct Chunk {
    const unsigned char* body = nullptr;
    size_t length = 0;     // as much of it as the file holds
    bool complete = false; // the file holds all the header says
};

// Once ReadFormat has accepted it, `rate` and `blockAlign` are not zero, and DecodeWave divides by
// both.
struct PcmFormat {
    unsigned channels = 0;
    uint32_t rate = 0;
    unsigned bits = 0;
    unsigned blockAlign = 0;
};

// The first chunk of the kind, in whichever order the chunks come.
Chunk FindChunk(const unsigned char* data, size_t size, const char* id) {
    // Chunks start after "RIFF", the size and "WAVE". The size in the RIFF header is not
    // consulted; the real size of the buffer sets the limit.
    size_t at = 12;
    while (at + 8 <= size) {
        const size_t declared = Read32(data + at + 4);
        const size_t room = size - at - 8;
        if (std::memcmp(data + at, id, 4) == 0)
            return Chunk{data + at + 8, std::min(declared, room), declared <= room};
        // Nothing can follow a chunk that reaches the end. Stopping here also keeps `at` from
        // passing `size`, so the subtraction for `room` cannot wrap.
        if (declared >= room) break;
        at += 8 + declared + (declared & 1);  // bodies are padded to even
    }
    return Chunk();
}

// nullptr when the "fmt " chunk describes usable PCM, or why not.
const char* ReadFormat(const Chunk& chunk, PcmFormat* format) {
    if (!chunk.body) return "it has no fmt chunk";
    if (chunk.length < 16 || !chunk.complete) return "its fmt chunk is cut short";
    const unsigned char* body = chunk.body;
    const unsigned tag = Read16(body);
    if (tag == kTagExtensible) {
        // The sub-format's tag is at byte 24 and its remaining 14 bytes end at byte 40.
        if (chunk.length < 40) return "its fmt chunk is cut short";
        if (Read16(body + 24) != kTagPcm ||
            std::memcmp(body + 26, kPcmGuidTail, sizeof kPcmGuidTail) != 0)
            return "its samples are not integer PCM";
    } else if (tag != kTagPcm) {
        return "its samples are not integer PCM";
    }
    format->channels = Read16(body + 2);
    format->rate = Read32(body + 4);
    format->blockAlign = Read16(body + 12);
    format->bits = Read16(body + 14);
    if (format->channels != 1 && format->channels != 2) return "it has neither one nor two channels";
    if (format->bits != 8 && format->bits != 16) return "its samples are neither 8 nor 16 bits";
    if (format->rate == 0 || format->rate > kMaxRate) return "its sample rate is out of range";
    // Channels and bits are already checked, so the block can only be 1, 2 or 4 bytes.
    if (format->blockAlign != format->channels * format->bits / 8)
        return "its block size does not fit its samples";
    return nullptr;
}

// Sample `channel` of frame `frame` as signed 16-bit.
int32_t SampleAt(const unsigned char* frames, const PcmFormat& format, size_t frame,
                 unsigned channel) {
    const unsigned char* p = frames + frame * format.blockAlign + channel * format.bits / 8;
    // Unsigned bytes centred on 128: 0 gives -32768, 128 gives 0 and 255 gives 32512.
    if (format.bits == 8) return (static_cast<int32_t>(p[0]) - 128) * 256;
    return static_cast<int16_t>(Read16(p));
}

// Frame `frame` in the device's channel count.
void FrameAt(const unsigned char* frames, const PcmFormat& format, size_t frame,
             int channels, int32_t* out) {
    if (format.channels == 1) {
        out[0] = SampleAt(frames, format, frame, 0);
        if (channels == 2) out[1] = out[0];
        return;
    }
    const int32_t left = SampleAt(frames, format, frame, 0);
    const int32_t right = SampleAt(frames, format, frame, 1);
    if (channels == 2) {
        out[0] = left;
        out[1] = right;
    } else {
        // The sum is made in 32 bits, so two samples of -32768 average to -32768 without overflow.
        out[0] = (left + right) / 2;
    }
}

// Blends linearly between the two nearest input frames. It needs at least one input frame and an
// `outFrames` rounded up as in DecodeWave, which keeps `before` inside the input.
void Convert(const unsigned char* frames, size_t inFrames, const PcmFormat& format,
             const AudioFormat& device, size_t outFrames, int16_t* out) {
    const uint64_t from = format.rate;
    const uint64_t to = static_cast<uint64_t>(device.rate);
    for (size_t i = 0; i < outFrames; ++i) {
        // Output frame i lies at i * from / to frames into the input.
        const uint64_t position = i * from;
        const size_t before = static_cast<size_t>(position / to);
        // The last input frame has no successor and is blended with itself.
        const size_t after = std::min(before + 1, inFrames - 1);
        const int64_t fraction = static_cast<int64_t>(position % to);
        int32_t a[2], b[2];
        FrameAt(frames, format, before, device.channels, a);
        FrameAt(frames, format, after, device.channels, b);
        for (int c = 0; c < device.channels; ++c) {
            // From 11025 to 22050 Hz, output frame 1 between 0 and 1000 has fraction 11025 and
            // gives 1000 * 11025 / 22050 = 500. The product needs 64 bits, but the result lies
            // between the two samples and so fits 16.
            const int64_t value = a[c] + (b[c] - a[c]) * fraction / static_cast<int64_t>(to);
            *out++ = static_cast<int16_t>(value);
        }
    }
}

}  // namespace

// `samples` is emptied first, so a refusal leaves it empty; `reason` is written only on refusal.
bool DecodeWave(const unsigned char* data, size_t size, const AudioFormat& device,
                std::vector<int16_t>* samples, std::string* reason) {
    samples->clear();
    if (device.rate <= 0 || (device.channels != 1 && device.channels != 2)) {
        *reason = "the device format is not one this decoder makes";
        return false;
    }
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0) {
        *reason = "not a RIFF WAVE file";
        return false;
    }
    PcmFormat format;
    if (const char* why = ReadFormat(FindChunk(data, size, "fmt "), &format)) {
        *reason = why;
        return false;
    }
    const Chunk sound = FindChunk(data, size, "data");
    if (!sound.body) {
        *reason = "it has no data chunk";
        return false;
    }
    // Bytes after the last whole frame are dropped: 5 bytes of 16-bit stereo hold one frame.
    const size_t inFrames = sound.length / format.blockAlign;
    if (inFrames == 0) {
        *reason = "it holds no samples";
        return false;
    }
    const uint64_t to = static_cast<uint64_t>(device.rate);
    // Rounded up so that the end of the sound is kept: 5 frames from 44100 to 22050 Hz give 3.
    const uint64_t outFrames = (inFrames * to + format.rate - 1) / format.rate;
    const uint64_t outBytes = outFrames * static_cast<uint64_t>(device.channels) * 2;
    // Checked before the buffer is allocated, because a small file can ask for a very large one.
    if (outBytes > kMaxOutputBytes) {
        *reason = "converting it would take " + std::to_string(outBytes >> 20) + " MiB";
        return false;
    }
    try {
        samples->resize(static_cast<size_t>(outFrames) * static_cast<size_t>(device.channels));
    } catch (const std::bad_alloc&) {
        *reason = "out of memory";
        return false;
    }
    Convert(sound.body, inFrames, format, device, static_cast<size_t>(outFrames), samples->data());
    return true;
}
