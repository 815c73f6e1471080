// RIFF WAVE files: decoded by SDL, converted to the device's format.
#include "kit/backend.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"

#include <climits>
#include <cstring>

namespace {

constexpr unsigned kTagPcm = 0x0001;
constexpr unsigned kTagExtensible = 0xFFFE;
// A very low sample rate in a large file would otherwise ask for gigabytes.
constexpr size_t kMaxConversionBytes = size_t{512} << 20;

unsigned Read16(const unsigned char* p) { return p[0] | p[1] << 8; }
size_t Read32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<size_t>(p[3]) << 24;
}

// SDL also decodes ADPCM, float and companded files, which are not
// accepted here: the tag of the "fmt " chunk must say integer PCM. SDL also
// allocates what a data chunk declares before reading it, so a chunk that
// claims more than the file holds is refused first.
// nullptr when the file may go to SDL, or why not.
const char* NotIntegerPcm(const unsigned char* data, size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return "not a RIFF WAVE file";
    const char* verdict = "it has no fmt chunk";
    size_t at = 12;
    while (at + 8 <= size) {
        const size_t length = Read32(data + at + 4);
        const unsigned char* body = data + at + 8;
        const bool fits = length <= size - at - 8;
        if (std::memcmp(data + at, "fmt ", 4) == 0) {
            if (length < 16 || !fits) return "its fmt chunk is cut short";
            unsigned tag = Read16(body);
            // Extensible files name the real format in the sub-format GUID.
            if (tag == kTagExtensible && length >= 40) tag = Read16(body + 24);
            if (tag != kTagPcm) return "its samples are not integer PCM";
            verdict = nullptr;
        }
        if (std::memcmp(data + at, "data", 4) == 0 && !fits)
            return "its data chunk claims more bytes than the file holds";
        if (!fits) break;
        at += 8 + length + (length & 1);
    }
    return verdict;
}

}  // namespace

bool BackendDecodeWave(const unsigned char* data, size_t size, const AudioFormat& format,
                       std::vector<int16_t>* samples) {
    samples->clear();
    if (const char* why = NotIntegerPcm(data, size)) {
        LogLine("the sound cannot be used: %s", why);
        return false;
    }
    if (size > static_cast<size_t>(INT_MAX)) {
        LogLine("the sound cannot be used: it is too large");
        return false;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_AudioSpec fileFormat{};
    Uint8* raw = nullptr;
    Uint32 rawBytes = 0;
    if (!stream || !SDL_LoadWAV_RW(stream, 1, &fileFormat, &raw, &rawBytes)) {
        LogLine("the sound cannot be decoded (%s)", SDL_GetError());
        return false;
    }
    if (rawBytes == 0) {
        LogLine("the sound cannot be used: it holds no samples");
        SDL_FreeWAV(raw);
        return false;
    }
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, fileFormat.format, fileFormat.channels, fileFormat.freq, AUDIO_S16SYS,
                          static_cast<Uint8>(format.channels), format.rate) < 0) {
        LogLine("the sound cannot be converted (%s)", SDL_GetError());
        SDL_FreeWAV(raw);
        return false;
    }
    // Converted in place in the vector, which is the only copy kept.
    const size_t room = static_cast<size_t>(rawBytes) * static_cast<size_t>(cvt.len_mult);
    if (cvt.len_mult < 1 || room > kMaxConversionBytes) {
        LogLine("the sound cannot be used: converting it would take %zu MiB", room >> 20);
        SDL_FreeWAV(raw);
        return false;
    }
    samples->resize((room + 1) / 2);
    std::memcpy(samples->data(), raw, rawBytes);
    SDL_FreeWAV(raw);
    cvt.buf = reinterpret_cast<Uint8*>(samples->data());
    cvt.len = static_cast<int>(rawBytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
        LogLine("the sound cannot be converted (%s)", SDL_GetError());
        samples->clear();
        return false;
    }
    samples->resize(static_cast<size_t>(cvt.len_cvt) / 2);
    samples->shrink_to_fit();
    return true;
}
