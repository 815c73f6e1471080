// The backend of the game on a web page: the frame on a canvas, sharp at
// any device pixel ratio, paced by the browser's refresh. The sound is
// web_audio.cpp's.
#include "kit/backend.h"
#include "kit/backends/controller_keys.h"
#include "kit/backends/scaled_copy.h"
#include "kit/backends/web/web_calls.h"
#include "kit/backends/window_scale.h"
#include "kit/log.h"
#include "kit/sound/woken_thread.h"

#include <emscripten.h>

#include <string>
#include <vector>

namespace {

constexpr int kMaxPads = 8;

struct WebWindow {
    int width = 0;  // of the frame
    int height = 0;
    PictureLayout layout{1, 0, 0};
    std::vector<uint32_t> pixels;  // the canvas's, RGBA bytes
    bool mustResend = true;
};

WebWindow window;
std::vector<StickLatch> latches;
std::vector<std::string> padNames;

// The canvas takes the largest whole scale that fits the page, placed on
// whole device pixels so that no browser resampling touches it.
void PlaceCanvas() {
    const int areaWidth = web_area_width();
    const int areaHeight = web_area_height();
    const PictureLayout fit = LayoutInWindow(areaWidth, areaHeight, window.width, window.height);
    window.layout = PictureLayout{fit.scale, 0, 0};
    const int width = window.width * fit.scale;
    const int height = window.height * fit.scale;
    window.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
    web_place_canvas(width, height, fit.x > 0 ? fit.x : 0, fit.y > 0 ? fit.y : 0);
    window.mustResend = true;
}

// XRGB words into the bytes R, G, B, A that the canvas reads.
void ToCanvasOrder(const KitRect& written, int pitch) {
    for (int y = written.top; y < written.bottom; ++y) {
        uint32_t* row = window.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int x = written.left; x < written.right; ++x) {
            const uint32_t v = row[x];
            row[x] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        }
    }
}

void LogPadChanges(int count) {
    for (int i = 0; i < kMaxPads; ++i) {
        const size_t at = static_cast<size_t>(i);
        std::string name;
        if (i < count) {
            char buffer[256];
            web_pad_name(i, buffer, sizeof buffer);
            name = buffer;
        }
        if (at >= padNames.size()) padNames.resize(at + 1);
        if (padNames[at] == name) continue;
        if (!padNames[at].empty()) LogLine("controller removed: %s", padNames[at].c_str());
        if (!name.empty()) LogLine("controller connected: %s", name.c_str());
        padNames[at] = name;
    }
    // None left: nothing to look at until one connects.
    if (count == 0) padNames.clear();
}

}  // namespace

void BackendCatchQuitSignals() {}

bool BackendClaimInstance() {
    if (web_claim_instance()) return true;
    web_refused();
    return false;
}

bool BackendOpenWindow(int width, int height) {
    if (!web_open_window()) {
        LogLine("no window: the page has no canvas the game can draw on");
        return false;
    }
    window.width = width;
    window.height = height;
    PlaceCanvas();
    return true;
}

void BackendSetTitle(const char* utf8) { web_set_title(utf8); }

bool BackendPresent(const uint32_t* pixels, int width, int height, const KitRect* rects,
                    int count) {
    const KitRect whole{0, 0, width, height};
    if (window.mustResend) {
        rects = &whole;
        count = 1;
    }
    window.mustResend = false;
    const int pitch = width * window.layout.scale;
    const WindowPixels target{window.pixels.data(), static_cast<size_t>(pitch), pitch,
                              height * window.layout.scale};
    for (int i = 0; i < count; ++i) {
        const KitRect written =
            ScaledCopy(pixels, width, height, rects[i], window.layout, target, 0xFF000000u);
        if (written.right <= written.left || written.bottom <= written.top) continue;
        ToCanvasOrder(written, pitch);
        web_put_pixels(window.pixels.data(), target.width, target.height, written.left, written.top,
                       written.right - written.left, written.bottom - written.top);
    }
    return true;
}

void BackendAwaitRefresh() { web_await_frame(); }

// The pads are the page's, looked at only while one is connected.
void BackendFirstPictureSent() {}

BackendEvents BackendPollEvents() {
    const int events = web_poll_events();
    BackendEvents out{};
    out.active = (events & kWebEventActive) != 0;
    out.exposed = (events & kWebEventExposed) != 0;
    if (out.exposed) PlaceCanvas();
    // The sound's rounds, once its files are in: reading ahead before that
    // would read what has not arrived.
    if (web_sound_files_ready()) WokenThread::RunDue();
    return out;
}

void BackendWaitEvents(int timeoutMs) { web_wait_events(timeoutMs); }

void BackendReadKeys(unsigned char keys[256]) {
    web_read_keys(keys);
    int32_t read[kMaxPads * 3];
    const int count = web_read_pads(read, kMaxPads);
    if (count > 0 || !padNames.empty()) LogPadChanges(count);
    latches.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        PadState pad;
        pad.buttons = static_cast<uint32_t>(read[i * 3]);
        pad.stickX = read[i * 3 + 1];
        pad.stickY = read[i * 3 + 2];
        PadKeys(pad, &latches[static_cast<size_t>(i)], keys);
    }
}

uint64_t BackendTicksMs() { return static_cast<uint64_t>(emscripten_get_now()); }

void BackendSleepMs(int ms) { emscripten_sleep(static_cast<unsigned>(ms > 0 ? ms : 0)); }

void BackendClose() { web_close(); }
