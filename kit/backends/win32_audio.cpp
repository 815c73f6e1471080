// The audio device: waveOut, fed by a thread of ours from the kit's mixer
// through a few buffers taking turns. Whatever fails, the game goes on
// silently; the kit's device thread alone waits on waveOut.
#include "kit/backend.h"
#include "kit/backends/win32_backend_state.h"
#include "kit/sound/mixer.h"

#include <mmsystem.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

namespace {

// The rate of the game's music, so the mixer plays it without resampling.
// Four buffers of 1024 frames: about 93 ms queued, enough for a busy
// desktop, 23 ms refilled at a time.
constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;
constexpr int kBuffers = 4;
constexpr DWORD kIdleWaitMs = 50;

struct MixLock {
    CRITICAL_SECTION section;
    MixLock() { InitializeCriticalSection(&section); }
    ~MixLock() { DeleteCriticalSection(&section); }
};

CRITICAL_SECTION& Lock() {
    static MixLock lock;
    return lock.section;
}

HWAVEOUT device = nullptr;
HANDLE bufferDone = nullptr;  // set by the device as each buffer finishes
std::thread feeder;
std::atomic<bool> stopping{false};
std::atomic<bool> queueFailed{false};  // the device is lost
WAVEHDR headers[kBuffers];
int16_t samples[kBuffers][kBufferFrames * kChannels];

std::string Said(const char* format, unsigned long code = 0) {
    char line[256];
    std::snprintf(line, sizeof line, format, code);
    return line;
}

bool Queue(WAVEHDR* header) {
    auto* out = reinterpret_cast<int16_t*>(header->lpData);
    std::memset(out, 0, header->dwBufferLength);
    EnterCriticalSection(&Lock());
    KitMixAudio(out, kBufferFrames);
    LeaveCriticalSection(&Lock());
    return waveOutWrite(device, header, sizeof *header) == MMSYSERR_NOERROR;
}

// Each wait has a limit, so the thread sees a stop however the device
// behaves.
void Feed() {
    for (WAVEHDR& header : headers)
        if (!Queue(&header)) queueFailed = true;
    while (!stopping.load()) {
        WaitForSingleObject(bufferDone, kIdleWaitMs);
        for (WAVEHDR& header : headers) {
            if (stopping.load()) break;
            if ((header.dwFlags & WHDR_DONE) && !Queue(&header)) queueFailed = true;
        }
    }
}

void ReleaseDevice() {
    if (device) {
        waveOutReset(device);
        for (WAVEHDR& header : headers)
            if (header.dwFlags & WHDR_PREPARED)
                waveOutUnprepareHeader(device, &header, sizeof header);
        waveOutClose(device);
    }
    device = nullptr;
    if (bufferDone) CloseHandle(bufferDone);
    bufferDone = nullptr;
}

}  // namespace

bool BackendHasAudio(std::string*) { return true; }

bool BackendOpenAudio(AudioFormat* format, std::string* report) {
    if (device) BackendCloseAudio();
    WAVEFORMATEX wanted{};
    wanted.wFormatTag = WAVE_FORMAT_PCM;
    wanted.nChannels = kChannels;
    wanted.nSamplesPerSec = kRate;
    wanted.wBitsPerSample = 16;
    wanted.nBlockAlign = kChannels * 2;
    wanted.nAvgBytesPerSec = kRate * wanted.nBlockAlign;
    bufferDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!bufferDone) {
        *report = Said("no audio device: no event for it (error %lu)", GetLastError());
        return false;
    }
    // The mapper converts to whatever the hardware takes, so the mixer
    // always works in this one format.
    const MMRESULT opened = waveOutOpen(&device, WAVE_MAPPER, &wanted,
                                        reinterpret_cast<DWORD_PTR>(bufferDone), 0, CALLBACK_EVENT);
    if (opened != MMSYSERR_NOERROR) {
        device = nullptr;
        *report = Said("no audio device: waveOut cannot be opened (error %lu)", opened);
        ReleaseDevice();
        return false;
    }
    for (int i = 0; i < kBuffers; ++i) {
        WAVEHDR& header = headers[i];
        header = WAVEHDR{};
        header.lpData = reinterpret_cast<LPSTR>(samples[i]);
        header.dwBufferLength = sizeof samples[i];
        if (waveOutPrepareHeader(device, &header, sizeof header) != MMSYSERR_NOERROR) {
            *report = "no audio device: its buffers cannot be prepared";
            ReleaseDevice();
            return false;
        }
    }
    format->rate = kRate;
    format->channels = kChannels;
    stopping = false;
    queueFailed = false;
    char line[256];
    std::snprintf(line, sizeof line,
                  "audio open: waveOut, the default device, %d Hz, %d channels, %d buffers of %d "
                  "frames (%d ms)",
                  kRate, kChannels, kBuffers, kBufferFrames,
                  kBuffers * kBufferFrames * 1000 / kRate);
    *report = line;
    return true;
}

void BackendPlayAudio(bool) {
    if (!device || feeder.joinable()) return;
    try {
        feeder = std::thread(Feed);
    } catch (const std::system_error&) {
        queueFailed = true;
    }
}

bool BackendAudioLost(std::string* reason, uint64_t* lostAtMs) {
    if (!device || !queueFailed) return false;
    *reason = "the audio device refuses sound buffers";
    *lostAtMs = BackendTicksMs();
    return true;
}

void BackendAudioThreadEnds() {}

void BackendLockAudio() { EnterCriticalSection(&Lock()); }

void BackendUnlockAudio() { LeaveCriticalSection(&Lock()); }

void BackendCloseAudio() {
    if (!device) return;
    stopping = true;
    SetEvent(bufferDone);
    if (feeder.joinable()) feeder.join();
    ReleaseDevice();
}
