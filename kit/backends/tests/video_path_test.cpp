// The driver the window opens on, from sessions as the desktops Debian
// players run present themselves before any window exists.
#include "kit/backends/video_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A Wayland session with Xwayland, one 3840 x 2160 output at the given
// whole scale, Xwayland's one monitor as given, a keyboard with a keymap
// and server-side captions.
VideoSession Session(int scale, PixelSize monitor) {
    // The braces clear the members not set here, so a test changes just the ones its case is
    // about.
    VideoSession s{};
    s.wayland = true;
    s.x11Display = true;
    s.x11 = true;
    s.outputCount = 1;
    s.outputPixels[0] = PixelSize{3840, 2160};
    s.outputScale[0] = scale;
    s.monitorCount = 1;
    // Compared with the output's pixels to tell whether Xwayland draws at full size: at scale 2, a
    // monitor of 1920x1080 for 3840x2160 pixels means its windows get enlarged.
    s.monitors[0] = monitor;
    s.serverDecorations = true;
    s.seat = true;
    return s;
}

// A null driver means the choice is left to SDL. It is turned into words here because a
// std::string must not be built from a null pointer.
std::string Driver(const VideoPath& path) { return path.driver ? path.driver : "SDL's choice"; }

// Wayland is chosen over a working X11 only if a scaled output has no Xwayland monitor of its
// pixel size and the native window would have a caption, a seat and a keymap. A driver set by the
// user comes before all of this.
TEST(VideoPath, NativeExactlyWhereXwaylandWouldBeResampled) {
    // The monitor sizes Xwayland reports for the 3840x2160 output: in full pixels, at 200 % (3840
    // / 2 = 1920) and at 150 % (3840 / 1.5 = 2560). The 150 % session still carries the whole
    // scale 2.
    const PixelSize pixels{3840, 2160}, half{1920, 1080}, twoThirds{2560, 1440};
    struct Case {
        const char* what;
        VideoSession session;
        const char* driver;
    };
    // Most sessions below start from Session(2, half), which alone gives "wayland", so a different
    // answer comes from the one member changed.
    VideoSession noCaption = Session(2, half);
    noCaption.serverDecorations = false;
    VideoSession libdecorCaption = noCaption;
    libdecorCaption.libdecorPlugin = true;
    // The first output matches its monitor at scale 1. Only the second, 2560x1600 pixels shown as
    // 1280x800, is enlarged, and that one is enough.
    VideoSession mixed = Session(1, pixels);  // the second output scaled
    mixed.outputCount = 2;
    mixed.outputPixels[1] = PixelSize{2560, 1600};
    mixed.outputScale[1] = 2;
    mixed.monitorCount = 2;
    mixed.monitors[1] = PixelSize{1280, 800};
    // The same sides as the output's 3840x2160, swapped by the rotation, must still count as a
    // match.
    VideoSession turned = Session(2, PixelSize{2160, 3840});
    // x11Display says that DISPLAY is set, x11 that a server answered; here only the first holds.
    VideoSession xSilent = Session(2, half);
    xSilent.x11 = false;
    VideoSession noMonitors = Session(2, half);
    // The old size stays in monitors[0], but a count of 0 means it must not be read as a mismatch.
    noMonitors.monitorCount = 0;
    VideoSession userX11 = Session(2, half);
    userX11.userDriver = "x11";
    VideoSession emptyUserDriver = Session(2, half);
    emptyUserDriver.userDriver = "";
    VideoSession onlyWayland = Session(1, pixels);
    onlyWayland.x11Display = false;
    onlyWayland.x11 = false;
    VideoSession onlyX11{};
    onlyX11.x11Display = true;
    onlyX11.x11 = true;
    const VideoSession nothing{};
    VideoSession noSeat = Session(2, half);
    noSeat.seat = false;
    VideoSession emptyKeymap = Session(2, half);
    emptyKeymap.keymapMissing = true;
    // Differs from the empty session only in this flag, yet the answer goes from SDL's choice to
    // "x11", since SDL left to itself might try the silent compositor.
    VideoSession silentCompositor{};
    silentCompositor.waylandSilent = true;
    // clang-format off
    const Case cases[] = {
        {"KWin at 200 %: Xwayland in points",                 Session(2, half),      "wayland"},
        {"GNOME fractional 150 %: Xwayland in points",        Session(2, twoThirds), "wayland"},
        {"GNOME whole 200 %: Xwayland in pixels, Xft.dpi",    Session(2, pixels),    "x11"},
        {"KWin with Xwayland scaling itself",                 Session(2, pixels),    "x11"},
        {"100 %: X11 is not even asked",                      Session(1, half),      "x11"},
        {"a turned output, Xwayland in pixels",               turned,                "x11"},
        {"DISPLAY set, but no X server answers",              xSilent,               "wayland"},
        {"one output of two enlarged",                        mixed,                 "wayland"},
        {"Xwayland names no monitors",                        noMonitors,            "x11"},
        {"no caption natively: X11 preferred",                noCaption,             "x11"},
        {"libdecor draws the caption",                        libdecorCaption,       "wayland"},
        {"SDL_VIDEODRIVER wins",                              userX11,               "SDL's choice"},
        {"an empty SDL_VIDEODRIVER is not set",               emptyUserDriver,       "wayland"},
        {"no X server: Wayland is the only path",             onlyWayland,           "wayland"},
        {"no compositor",                                     onlyX11,               "x11"},
        {"neither a compositor nor an X display",             nothing,               "SDL's choice"},
        {"no seat",                                           noSeat,                "x11"},
        {"a keyboard without a keymap",                       emptyKeymap,           "x11"},
        {"a compositor that never answered: SDL kept off it", silentCompositor,      "x11"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const VideoPath path = ChooseVideoPath(c.session);
        EXPECT_EQ(Driver(path), c.driver) << c.what << " (" << path.why << ")";
        // The reason must be filled in even where the driver is left to SDL.
        EXPECT_FALSE(path.why.empty()) << c.what;
    }
}

TEST(VideoPath, TheLogSaysWhy) {
    // One session is changed step by step: first the enlarged output alone decides, then the
    // caption is taken away, then X11 as well.
    VideoSession kwin = Session(2, PixelSize{1920, 1080});
    EXPECT_EQ(ChooseVideoPath(kwin).why,
              "the compositor resamples Xwayland's windows (an output of 3840x2160 pixels at "
              "scale 2 is no monitor of Xwayland's)");
    kwin.serverDecorations = false;
    EXPECT_NE(ChooseVideoPath(kwin).why.find("no caption"), std::string::npos);
    kwin.x11Display = false;
    kwin.x11 = false;
    EXPECT_NE(ChooseVideoPath(kwin).why.find("no caption"), std::string::npos)
        << "natively with no other path, the missing caption is still said";
    // The user's driver is named as the reason, though scale 1 with a matching monitor would have
    // given "x11".
    VideoSession user = Session(1, PixelSize{3840, 2160});
    user.userDriver = "wayland";
    EXPECT_EQ(ChooseVideoPath(user).why, "SDL_VIDEODRIVER is set to wayland");
}

// Asking a lazily started Xwayland starts it, a second on sway.
TEST(VideoPath, XwaylandIsAskedOnlyWhereAnOutputIsScaled) {
    // At scale 1 nothing is enlarged, so the answer could not change the choice.
    VideoSession s = Session(1, PixelSize{3840, 2160});
    EXPECT_FALSE(WorthAskingX11(s));
    s.outputCount = 2;
    s.outputPixels[1] = PixelSize{2560, 1600};
    s.outputScale[1] = 2;
    EXPECT_TRUE(WorthAskingX11(s));
    // A scaled output alone is not enough: with no DISPLAY there is no server to ask.
    s.x11Display = false;
    EXPECT_FALSE(WorthAskingX11(s));
    // With no compositor, X11 is the only path and there is nothing to compare.
    VideoSession noCompositor{};
    noCompositor.x11Display = true;
    EXPECT_FALSE(WorthAskingX11(noCompositor));
}

}  // namespace
