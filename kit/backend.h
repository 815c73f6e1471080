// The seam between the portable kit and the system under it. A backend shows
// finished frames, reports input and plays mixed sound; it never draws.
// Exactly one backend is linked into each program.
//
// The backends (kit/backends/: headless_backend.cpp, sdl_*, win32_*, web/)
// implement it, beside the portable pieces they share (window_scale,
// scaled_copy, window_place, video_path, cursor_resources,
// controller_keys), which are tested headless. A backend calls the log,
// the single-copy lock, draw/'s rectangles and pictures, the PNG decoder
// (the icon), the damage's cap, the mixer and the sound threads' wakes;
// the kit reaches a backend only through this file.
#ifndef VELMORA_KIT_BACKEND_H
#define VELMORA_KIT_BACKEND_H

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BackendEvents {
    bool quit;     // window closed or the program asked to end
    bool active;   // focused and not minimised
    bool exposed;  // the window lost its picture and needs it again
};

struct AudioFormat {
    int rate;      // frames per second
    int channels;  // 1 or 2, signed 16-bit samples
    // The device pulls in large steps and fills the rings after each
    // (SoundFeedRound), so the feeder need not guess when a ring runs low.
    bool pullWakesFeeder = false;
    // The device wakes the device keeper (SoundDeviceWake) when it is lost,
    // stalls or has played the last of what played, so the keeper need not
    // look while sound plays.
    bool reportsLoss = false;
    // How long the device plays on after its last pull: the last of a
    // sound is heard that much later.
    int heldMs = 0;
};

// PlatformInit, before anything else: from now on SIGTERM, SIGINT and
// SIGHUP (on Windows a console close or logoff) are a quit, seen by the
// next BackendPollEvents and ending any wait of BackendWaitEvents.
void BackendCatchQuitSignals();
// PlatformInit, first: false while another copy of this program runs.
bool BackendClaimInstance();
// PlatformInit, after the log has started: shows the window. false, with the
// reason logged, when no window can be shown.
bool BackendOpenWindow(int width, int height);
// SetWindowTitle: the caption, already converted to UTF-8.
void BackendSetTitle(const char* utf8);
// PresentFrame: sends the given rectangles of the width x height XRGB
// frame to the window, the whole frame when the window has lost its
// picture, and nothing when count is 0. false when showing failed.
bool BackendPresent(const uint32_t* pixels, int width, int height, const KitRect* rects, int count);
// PresentFrame, after the frame is sent: waits for the next refresh.
void BackendAwaitRefresh();
// PresentFrame, once: the first picture is on its way, or the frames have
// stayed black for a second. What the title does not need to be seen
// starts here, not before it.
void BackendFirstPictureSent();
// Handles pending window events.
BackendEvents BackendPollEvents();
// Sleeps until an event arrives or timeoutMs has passed; with
// kBackendWaitForever, until an event arrives, with no timer meanwhile. A
// quit signal is such an event.
constexpr int kBackendWaitForever = -1;
void BackendWaitEvents(int timeoutMs);
// The keyboard as of the last BackendPollEvents, which the kit makes at
// most a millisecond before, indexed by DirectInput scan code, 1 = held.
void BackendReadKeys(unsigned char keys[256]);
// Milliseconds on a clock that never goes back.
uint64_t BackendTicksMs();
void BackendSleepMs(int ms);

// Sound: the device pulls mixed samples from KitMixAudio (kit/sound/mixer.h) on its
// own thread, under the audio lock. The kit reads and converts sound files
// itself (kit/sound/wave_decode.h). Opening, watching and closing are called from
// the kit's device thread alone (kit/sound/sound_device.h), never from the game's,
// since each may wait as long as the sound server does.
//
// false when this backend has no sound at all, with the reason for the log.
bool BackendHasAudio(std::string* reason);
// Opens the default device, at its own rate, not yet pulling. report: what
// the log should say, the driver, device, rate and buffer, or why none opened.
bool BackendOpenAudio(AudioFormat* format, std::string* report);
// The opened device starts pulling. atRunTime: the plays go on at the
// run's time (after a loss), so a device that waits before it plays makes
// up for the wait.
void BackendPlayAudio(bool atRunTime);
// true, with the reason, once the open device has gone or stopped pulling;
// lostAtMs (BackendTicksMs) is when sound last reached it.
bool BackendAudioLost(std::string* reason, uint64_t* lostAtMs);
void BackendCloseAudio();
// The kit's device thread is ending: what the backend kept for that thread
// (SDL's error text) goes with it.
void BackendAudioThreadEnds();
// The audio lock, around the mixer's state: the mixing thread holds it
// while it mixes, and the game's thread, the feeder and the device thread
// take it to look at or change what plays. Held for moments only, never
// across a file read or a device call; the order it keeps with the kit's
// other locks is in kit/sound/sound_feeder.h.
void BackendLockAudio();
void BackendUnlockAudio();

// PlatformEnd: closes the window and gives back what the backend took.
void BackendClose();

// The kit, for a backend that cannot return to it (the display gone inside
// a call that would wait on it for ever): the rest of the shutdown that
// needs no backend, the log closed, and the process ends with 0
// (kit/lifecycle.cpp).
[[noreturn]] void KitEndWithoutBackend();
// The kit, from the backend's own thread, boundMs after a quit signal
// (named by quit) that has not ended the process: the same end, from
// wherever the game's thread waits. Returns at once when the game is
// already ending in order past the backend.
void KitEndOverdue(const char* quit, int boundMs);

// LogLine: each line of the log, in CP932 without its line end, also where
// a developer looks (standard error; on Windows the debugger too). File
// names in it are marked as kit/log.h describes.
void BackendDebugOutput(const char* markedLine);

#endif
