#include "kit/backends/video_path.h"

#include <cstdio>

namespace {

bool SameSize(PixelSize a, PixelSize b) {
    // A turned output shows its mode turned.
    return (a.width == b.width && a.height == b.height) ||
           (a.width == b.height && a.height == b.width);
}

bool OnAMonitor(const VideoSession& session, PixelSize pixels) {
    for (int i = 0; i < session.monitorCount; ++i)
        if (SameSize(session.monitors[i], pixels)) return true;
    return false;
}

// The first output whose pixels Xwayland does not show one for one: the
// compositor enlarges X windows there (or shrinks them); -1 when none.
int ResampledOutput(const VideoSession& session) {
    for (int i = 0; i < session.outputCount; ++i) {
        const PixelSize pixels = session.outputPixels[i];
        if (pixels.width <= 0 || pixels.height <= 0) continue;
        if (!OnAMonitor(session, pixels)) return i;
    }
    return -1;
}

}  // namespace

bool WorthAskingX11(const VideoSession& session) {
    if (!session.wayland || !session.x11Display) return false;
    for (int i = 0; i < session.outputCount; ++i)
        if (session.outputScale[i] > 1) return true;
    return false;
}

VideoPath ChooseVideoPath(const VideoSession& session) {
    if (session.userDriver && *session.userDriver)
        return VideoPath{nullptr, std::string("SDL_VIDEODRIVER is set to ") + session.userDriver};
    // SDL would ask it again, and wait for ever.
    if (session.waylandSilent) return VideoPath{"x11", "the Wayland compositor does not answer"};
    // Named, not left to SDL: SDL 3 (under sdl2-compat) tries Wayland
    // first, even where the kit has seen there is none.
    if (!session.wayland)
        return session.x11Display ? VideoPath{"x11", "no Wayland compositor"}
                                  : VideoPath{nullptr, "no Wayland compositor and no X display"};
    const bool caption = session.serverDecorations || session.libdecorPlugin;
    if (session.x11Display && !WorthAskingX11(session))
        return VideoPath{"x11", "no output is scaled, so Xwayland's windows are shown as they are"};
    if (!session.x11) {
        std::string why = "a Wayland compositor and no X server";
        if (!caption)
            why +=
                "; the window has no caption: the compositor draws none and "
                "libdecor has no plugin";
        if (session.keymapMissing) why += "; the seat's keyboard has no keymap";
        return VideoPath{"wayland", why};
    }
    // SDL 2.26's Wayland driver crashes in its start-up on a compositor
    // without a seat.
    if (!session.seat) return VideoPath{"x11", "the compositor has no seat"};
    if (session.keymapMissing)
        return VideoPath{"x11",
                         "the seat's keyboard has no keymap, which SDL's Wayland driver "
                         "does not survive"};
    // Nothing to compare with is nothing known to be wrong.
    const int output = session.monitorCount > 0 ? ResampledOutput(session) : -1;
    if (output < 0) return VideoPath{"x11", "Xwayland shows the outputs in their own pixels"};
    char what[160];
    std::snprintf(what, sizeof what,
                  "the compositor resamples Xwayland's windows (an output of %dx%d pixels at "
                  "scale %d is no monitor of Xwayland's)",
                  session.outputPixels[output].width, session.outputPixels[output].height,
                  session.outputScale[output]);
    if (!caption)
        return VideoPath{"x11", std::string(what) +
                                    ", but natively the window would have no caption: the "
                                    "compositor draws none and libdecor has no plugin"};
    return VideoPath{"wayland", what};
}
