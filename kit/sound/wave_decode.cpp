#include "kit/sound/wave_decode.h"

#include "kit/files/little_endian.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kTagPcm = 0x0001;
constexpr unsigned kTagExtensible = 0xFFFE;
// The integer PCM sub-format GUID of an extensible file, after its tag.
constexpr unsigned char kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint32_t kMaxRate = 384000;
// As much of a "fmt " body as anything here reads.
constexpr size_t kFmtBytes = 40;

// Chunk headers come through a window of the file read in blocks, so that a
// file of a million empty chunks costs a few hundred reads, not millions.
class Window {
public:
    explicit Window(ByteSource& file) : file_(file) {}

    // size bytes at offset, nullptr when the file ends first.
    const unsigned char* At(uint64_t offset, size_t size) {
        if (offset < from_ || offset + size > from_ + held_) {
            std::string ignored;
            from_ = offset;
            held_ = file_.ReadAt(offset, block_, sizeof block_, &ignored);
        }
        return offset + size <= from_ + held_ ? block_ + (offset - from_) : nullptr;
    }

private:
    ByteSource& file_;
    unsigned char block_[4096];
    uint64_t from_ = 0;
    size_t held_ = 0;
};

// nullptr when the "fmt " body describes usable PCM, or why not.
const char* ReadFormat(const unsigned char* body, uint32_t length, WaveFormat* format) {
    if (length < 16) return "its fmt chunk is cut short";
    const unsigned tag = Read16(body);
    if (tag == kTagExtensible) {
        if (length < kFmtBytes) return "its fmt chunk is cut short";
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
    if (format->channels != 1 && format->channels != 2)
        return "it has neither one nor two channels";
    if (format->bits != 8 && format->bits != 16) return "its samples are neither 8 nor 16 bits";
    if (format->rate == 0 || format->rate > kMaxRate) return "its sample rate is out of range";
    if (format->blockAlign != format->channels * format->bits / 8)
        return "its block size does not fit its samples";
    return nullptr;
}

int32_t SampleAt(const unsigned char* frame, const WaveFormat& format, unsigned channel) {
    const unsigned char* p = frame + channel * format.bits / 8;
    if (format.bits == 8) return (static_cast<int32_t>(p[0]) - 128) * 256;
    return static_cast<int16_t>(Read16(p));
}

}  // namespace

bool ReadWaveLayout(ByteSource& file, WaveLayout* layout, std::string* reason) {
    *layout = WaveLayout();
    const uint64_t size = file.Size();
    Window window(file);
    const unsigned char* head = window.At(0, 12);
    if (!head || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        *reason = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    bool haveData = false;
    uint64_t dataLength = 0;
    for (uint64_t at = 12; at + 8 <= size && !(haveFormat && haveData);) {
        const unsigned char* header = window.At(at, 8);
        if (!header) break;  // the file shrank meanwhile
        const uint32_t declared = Read32(header + 4);
        const uint64_t room = size - at - 8;
        const bool fits = declared <= room;
        if (!haveFormat && std::memcmp(header, "fmt ", 4) == 0) {
            const unsigned char* body =
                fits ? window.At(at + 8, std::min<size_t>(declared, kFmtBytes)) : nullptr;
            if (!body) {
                *reason = "its fmt chunk is cut short";
                return false;
            }
            if (const char* why = ReadFormat(body, declared, &layout->format)) {
                *reason = why;
                return false;
            }
            haveFormat = true;
        } else if (!haveData && std::memcmp(header, "data", 4) == 0) {
            // A reader that trusts the length would play past the end, or
            // ask for gigabytes to hold it.
            if (!fits) {
                *reason = "its data chunk claims more bytes than the file holds";
                return false;
            }
            layout->dataOffset = at + 8;
            dataLength = declared;
            haveData = true;
        }
        // Anything after a chunk cut by the end of the file is not a chunk.
        if (!fits) break;
        at += 8 + uint64_t{declared} + (declared & 1);  // bodies are padded to even
    }
    if (!haveFormat) {
        *reason = "it has no fmt chunk";
        return false;
    }
    if (!haveData) {
        *reason = "it has no data chunk";
        return false;
    }
    layout->frames = dataLength / layout->format.blockAlign;
    if (layout->frames == 0) {
        *reason = "it holds no samples";
        return false;
    }
    return true;
}

void WaveFrameToDevice(const unsigned char* frame, const WaveFormat& format, int deviceChannels,
                       int32_t out[2]) {
    if (format.channels == 1) {
        out[0] = SampleAt(frame, format, 0);
        out[1] = out[0];
        return;
    }
    const int32_t left = SampleAt(frame, format, 0);
    const int32_t right = SampleAt(frame, format, 1);
    if (deviceChannels == 2) {
        out[0] = left;
        out[1] = right;
    } else {
        out[0] = (left + right) / 2;
    }
}
