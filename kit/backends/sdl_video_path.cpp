// The session looked at before SDL starts video: the compositor's outputs,
// seat and captions over a short connection of our own, Xwayland's
// monitors over Xlib, libdecor's plugins on disk. SDL is then told the
// driver, unless the player's SDL_VIDEODRIVER already names one.
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"
#include "kit/video_path.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#if VELMORA_WITH_WAYLAND
#include <wayland-client.h>
#endif
#if VELMORA_WITH_XRANDR
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#endif

#ifndef VELMORA_LIBDECOR_PLUGIN_DIR
#define VELMORA_LIBDECOR_PLUGIN_DIR "/usr/lib/libdecor/plugins-1"
#endif

namespace {

#if VELMORA_WITH_WAYLAND
struct Probe {
    VideoSession* session;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    bool keyboardOffered = false;
    bool keymap = false;
    wl_output* outputs[kMaxSessionOutputs] = {};
};

// Each output's listener data is its slot in the session.
struct OutputSlot {
    VideoSession* session;
    int index;
};

void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {}
void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    const OutputSlot& slot = *static_cast<OutputSlot*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT)
        slot.session->outputPixels[slot.index] = PixelSize{width, height};
}
void OutputDone(void*, wl_output*) {}
void OutputScale(void* data, wl_output*, int32_t factor) {
    const OutputSlot& slot = *static_cast<OutputSlot*>(data);
    slot.session->outputScale[slot.index] = factor;
}
// Bound at version 2: the later events never come.
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone,
                                            OutputScale,    nullptr,    nullptr};

void KeyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    static_cast<Probe*>(data)->keymap = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0;
    ::close(fd);
}
void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void KeyboardKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void KeyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                                KeyboardKey,    KeyboardModifiers, nullptr};

void SeatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    static_cast<Probe*>(data)->keyboardOffered = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
}
const wl_seat_listener kSeatListener = {SeatCapabilities, nullptr};

OutputSlot slots[kMaxSessionOutputs];

// SDL before 2.30.1 updates a keyboard's modifier state that it never made
// when the keymap was missing, and ends in a segmentation fault.
bool CrashesWithoutKeymap() {
    SDL_version v;
    SDL_GetVersion(&v);
    return SDL_VERSIONNUM(v.major, v.minor, v.patch) < SDL_VERSIONNUM(2, 30, 1);
}

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    Probe& probe = *static_cast<Probe*>(data);
    VideoSession& session = *probe.session;
    if (std::strcmp(interface, "wl_output") == 0 && version >= 2 &&
        session.outputCount < kMaxSessionOutputs) {
        const int i = session.outputCount++;
        slots[i] = OutputSlot{&session, i};
        session.outputScale[i] = 1;
        probe.outputs[i] =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
        wl_output_add_listener(probe.outputs[i], &kOutputListener, &slots[i]);
    } else if (std::strcmp(interface, "wl_seat") == 0 && !probe.seat) {
        // Version 1: capabilities, and a keyboard whose events are all here.
        probe.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        wl_seat_add_listener(probe.seat, &kSeatListener, &probe);
        session.seat = true;
    } else if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
        session.serverDecorations = true;
    }
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

void ProbeWayland(VideoSession& session) {
    // A socket handed over by WAYLAND_SOCKET can be taken once only, and it
    // is SDL's; without WAYLAND_DISPLAY the session is not a Wayland one.
    if (std::getenv("WAYLAND_SOCKET") || !std::getenv("WAYLAND_DISPLAY")) return;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return;
    session.wayland = true;
    Probe probe{&session};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &probe);
    // The globals, then the outputs' modes and the seat's capabilities,
    // then the keyboard's keymap.
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    if (probe.keyboardOffered) {
        probe.keyboard = wl_seat_get_keyboard(probe.seat);
        wl_keyboard_add_listener(probe.keyboard, &kKeyboardListener, &probe);
        wl_display_roundtrip(display);
        session.keymapMissing = !probe.keymap && CrashesWithoutKeymap();
        wl_keyboard_destroy(probe.keyboard);
    }
    if (probe.seat) wl_seat_destroy(probe.seat);
    for (wl_output* output : probe.outputs)
        if (output) wl_output_destroy(output);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
}
#else
void ProbeWayland(VideoSession&) {}
#endif

#if VELMORA_WITH_XRANDR
void ProbeX11(VideoSession& session) {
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

void SdlChooseVideoPath() {
    const auto start = std::chrono::steady_clock::now();
    VideoSession session{};
    session.userDriver = std::getenv("SDL_VIDEODRIVER");
    if (!session.userDriver || !*session.userDriver) {
        ProbeWayland(session);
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
    if (path.driver) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, path.driver);
        LogLine("video on %s: %s (the session read in %.1f ms)", path.driver, path.why.c_str(), ms);
    } else {
        LogLine("video driver left to SDL: %s", path.why.c_str());
    }
}
