// The audio device: waveOut, fed by a thread of ours from the kit's mixer
// through a few buffers taking turns. Whatever fails, the game goes on
// silently; nothing here waits without a limit.
#include "kit/backend.h"
#include "kit/backends/win32_backend_state.h"
#include "kit/log.h"
#include "kit/mixer.h"

#include <mmsystem.h>

#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

// The rate of the game's own sound files, so the mixer plays them without
// resampling.
// Four buffers of 512 frames: about 93 ms queued, 23 ms refilled at a time.
constexpr int kRate = 22050;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 512;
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
std::atomic<bool> queueFailed{false};  // told in the log by the main thread
WAVEHDR headers[kBuffers];
int16_t samples[kBuffers][kBufferFrames * kChannels];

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

bool BackendOpenAudio(AudioFormat* format) {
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
        LogLine("no audio device: no event for it (error %lu)", GetLastError());
        return false;
    }
    // The mapper converts to whatever the hardware takes, so the mixer
    // always works in this one format.
    const MMRESULT opened = waveOutOpen(&device, WAVE_MAPPER, &wanted,
                                        reinterpret_cast<DWORD_PTR>(bufferDone), 0, CALLBACK_EVENT);
    if (opened != MMSYSERR_NOERROR) {
        device = nullptr;
        LogLine("no audio device: waveOut cannot be opened (error %u)", opened);
        ReleaseDevice();
        return false;
    }
    for (int i = 0; i < kBuffers; ++i) {
        WAVEHDR& header = headers[i];
        header = WAVEHDR{};
        header.lpData = reinterpret_cast<LPSTR>(samples[i]);
        header.dwBufferLength = sizeof samples[i];
        if (waveOutPrepareHeader(device, &header, sizeof header) != MMSYSERR_NOERROR) {
            LogLine("no audio device: its buffers cannot be prepared");
            ReleaseDevice();
            return false;
        }
    }
    format->rate = kRate;
    format->channels = kChannels;
    stopping = false;
    queueFailed = false;
    try {
        feeder = std::thread(Feed);
    } catch (const std::system_error&) {
        LogLine("no audio device: no thread to feed it");
        ReleaseDevice();
        return false;
    }
    LogLine("audio open: waveOut, %d Hz, %d channels, %d buffers of %d frames", kRate, kChannels,
            kBuffers, kBufferFrames);
    return true;
}

void BackendLockAudio() { EnterCriticalSection(&Lock()); }

void BackendUnlockAudio() { LeaveCriticalSection(&Lock()); }

void BackendCloseAudio() {
    if (!device) return;
    stopping = true;
    SetEvent(bufferDone);
    if (feeder.joinable()) feeder.join();
    if (queueFailed)
        LogLine("the audio device refused some sound buffers; part of the sound was lost");
    ReleaseDevice();
}
