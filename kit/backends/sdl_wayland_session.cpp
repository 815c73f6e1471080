// The Wayland side of the session, read before SDL starts video over a
// short connection of our own: the outputs' modes and scales, whether the
// compositor draws captions, the seat and its keyboard's keymap. A
// compositor that does not answer within a bound, or garbles its answer,
// is logged and taken for none.
#include "kit/backends/sdl_backend_state.h"
#include "kit/backends/video_path.h"

#include "kit/log.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// The whole probe's, for a compositor busy with a start-up of its own.
constexpr int kAnswerBoundMs = 1000;
using Clock = std::chrono::steady_clock;

void SyncDone(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener kSyncListener = {SyncDone};

enum class Answer { kDone, kLate, kBroken, kQuit };

// wl_display_roundtrip, but giving up at the deadline or on a quit signal.
Answer Roundtrip(wl_display* display, Clock::time_point deadline) {
    bool done = false;
    wl_callback* sync = wl_display_sync(display);
    if (!sync) return Answer::kBroken;
    wl_callback_add_listener(sync, &kSyncListener, &done);
    Answer answer = Answer::kDone;
    while (!done) {
        if (wl_display_dispatch_pending(display) < 0) {
            answer = Answer::kBroken;
            break;
        }
        if (done) break;
        if (wl_display_prepare_read(display) != 0) continue;
        const int flushed = wl_display_flush(display);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ends[] = {{wl_display_get_fd(display), POLLIN, 0}, {SdlQuitSignalFd(), POLLIN, 0}};
        if (flushed < 0 && errno == EAGAIN) ends[0].events |= POLLOUT;
        const int ready = left > 0 ? ::poll(ends, ends[1].fd >= 0 ? 2 : 1, int(left)) : 0;
        if (ready < 0 && errno == EINTR) {
            wl_display_cancel_read(display);
            continue;
        }
        if (ready <= 0 || !(ends[0].revents & (POLLIN | POLLERR | POLLHUP))) {
            wl_display_cancel_read(display);
            if (flushed < 0 && errno != EAGAIN)
                answer = Answer::kBroken;
            else if (ready > 0 && (ends[1].revents & POLLIN))
                answer = Answer::kQuit;
            else if (ready > 0 && (ends[0].revents & POLLOUT))
                continue;
            else
                answer = Answer::kLate;
            break;
        }
        if (wl_display_read_events(display) < 0) {
            answer = Answer::kBroken;
            break;
        }
    }
    wl_callback_destroy(sync);
    return answer;
}

// What is known of a compositor that has not answered: nothing.
void ForgetSession(VideoSession& session) {
    const char* userDriver = session.userDriver;
    session = VideoSession{};
    session.userDriver = userDriver;
}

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
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerBoundMs);
    Answer answer = Roundtrip(display, deadline);
    if (answer == Answer::kDone) answer = Roundtrip(display, deadline);
    if (answer == Answer::kDone && probe.keyboardOffered) {
        probe.keyboard = wl_seat_get_keyboard(probe.seat);
        wl_keyboard_add_listener(probe.keyboard, &kKeyboardListener, &probe);
        answer = Roundtrip(display, deadline);
        session.keymapMissing = !probe.keymap && CrashesWithoutKeymap();
        wl_keyboard_destroy(probe.keyboard);
    }
    if (probe.seat) wl_seat_destroy(probe.seat);
    for (wl_output* output : probe.outputs)
        if (output) wl_output_destroy(output);
    const int error = wl_display_get_error(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (answer == Answer::kDone) return;
    ForgetSession(session);
    session.waylandSilent = answer != Answer::kQuit;
    if (answer == Answer::kLate)
        LogLine("the Wayland compositor did not answer within %d ms; taken for none",
                kAnswerBoundMs);
    else if (answer == Answer::kBroken)
        LogLine("the Wayland compositor's answer cannot be read (%s); taken for none",
                std::strerror(error ? error : EPROTO));
}
#else
void SdlReadWaylandSession(VideoSession&) {}
#endif
