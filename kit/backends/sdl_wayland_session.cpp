// The Wayland side of the session, read before SDL starts video over a
// short connection of our own: the outputs' modes and scales, whether the
// compositor draws captions, the seat and its keyboard's keymap.
#include "kit/backends/sdl_backend_state.h"
#include "kit/backends/video_path.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#if VELMORA_WITH_WAYLAND
#include <wayland-client.h>

namespace {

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

}  // namespace

void SdlReadWaylandSession(VideoSession& session) {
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
void SdlReadWaylandSession(VideoSession&) {}
#endif
