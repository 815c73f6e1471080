// The session looked at before SDL starts video: the compositor's side
// (kit/backends/sdl_wayland_session.cpp), Xwayland's monitors over Xlib,
// libdecor's plugins on disk. SDL is then told the driver, unless the
// player's SDL_VIDEODRIVER already names one.
#include "kit/backends/sdl_backend_state.h"
#include "kit/backends/video_path.h"
#include "kit/log.h"

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if VELMORA_WITH_XRANDR
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#endif

#ifndef VELMORA_LIBDECOR_PLUGIN_DIR
#define VELMORA_LIBDECOR_PLUGIN_DIR "/usr/lib/libdecor/plugins-1"
#endif

namespace {

#if VELMORA_WITH_XRANDR
// As long as the Wayland side's probe: both are a running server's replies.
constexpr int kX11AnswerBoundMs = 1000;

void ProbeX11(VideoSession& session) {
    const X11Answer answer = SdlX11ServerAnswers(std::getenv("DISPLAY"), kX11AnswerBoundMs);
    if (answer == X11Answer::kSilent)
        LogLine("the X server %s did not answer within %d ms; taken for none",
                std::getenv("DISPLAY"), kX11AnswerBoundMs);
    if (answer != X11Answer::kAnswers) return;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    session.x11 = true;
    int event = 0, error = 0, major = 0, minor = 0, count = 0;
    if (XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
        major * 100 + minor >= 105) {
        if (XRRMonitorInfo* monitors =
                XRRGetMonitors(display, DefaultRootWindow(display), True, &count)) {
            for (int i = 0; i < count && session.monitorCount < kMaxSessionOutputs; ++i)
                session.monitors[session.monitorCount++] =
                    PixelSize{monitors[i].width, monitors[i].height};
            XRRFreeMonitors(monitors);
        }
    }
    XCloseDisplay(display);
}
#else
void ProbeX11(VideoSession&) {}
#endif

// libdecor loads every plugin of its folder; with none it draws nothing.
bool LibdecorPlugin() {
    const char* folder = std::getenv("LIBDECOR_PLUGIN_DIR");
    if (!folder || !*folder) folder = VELMORA_LIBDECOR_PLUGIN_DIR;
    DIR* dir = ::opendir(folder);
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        if (length > 3 && std::strcmp(entry->d_name + length - 3, ".so") == 0) found = true;
    }
    ::closedir(dir);
    return found;
}

}  // namespace

namespace {

bool chosen = false;
const char* chosenDriver = nullptr;
std::string chosenWhy;

}  // namespace

const char* SdlChooseVideoPath() {
    // The lock asks first, to name the session; the window then opens there.
    if (chosen) return chosenDriver;
    chosen = true;
    const auto start = std::chrono::steady_clock::now();
    VideoSession session{};
    session.userDriver = std::getenv("SDL_VIDEODRIVER");
    if (!session.userDriver || !*session.userDriver) {
        SdlReadWaylandSession(session);
        session.x11Display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
        if (session.wayland) {
            if (WorthAskingX11(session)) ProbeX11(session);
            session.libdecorPlugin = LibdecorPlugin();
        }
    }
    const VideoPath path = ChooseVideoPath(session);
    // What looking costs the start-up.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    chosenDriver = path.driver;
    char line[512];
    if (chosenDriver) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, chosenDriver);
        std::snprintf(line, sizeof line, "video on %s: %s (the session read in %.1f ms)",
                      chosenDriver, path.why.c_str(), ms);
    } else {
        std::snprintf(line, sizeof line, "video driver left to SDL: %s", path.why.c_str());
    }
    chosenWhy = line;
    return chosenDriver;
}

void SdlLogVideoPath() {
    // Only the copy that opens a window says on which SDL, and why it
    // opens it there.
    if (chosenWhy.empty()) return;
    SdlLogVersion();
    LogLine("%s", chosenWhy.c_str());
    chosenWhy.clear();
}
