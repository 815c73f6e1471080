// Which of SDL's two desktop drivers the window opens on, from what the
// session says before any window exists. Through Xwayland a window starts
// faster and is centred, but where the compositor enlarges Xwayland's
// windows itself the picture comes out blurred; natively it is sharp.
#ifndef VELMORA_KIT_BACKENDS_VIDEO_PATH_H
#define VELMORA_KIT_BACKENDS_VIDEO_PATH_H

#include <string>

// A size in pixels, or 0 x 0 when unknown.
struct PixelSize {
    int width;
    int height;
};

constexpr int kMaxSessionOutputs = 8;

struct VideoSession {
    const char* userDriver;  // SDL_VIDEODRIVER, or nullptr
    bool wayland;            // a Wayland compositor answered
    bool waylandSilent;      // one took the connection but gave no whole answer
    bool x11Display;         // DISPLAY names an X server
    bool x11;                // it answered (Xwayland on a Wayland session)
    // The compositor's outputs: their modes in pixels and whole scales.
    int outputCount;
    PixelSize outputPixels[kMaxSessionOutputs];
    int outputScale[kMaxSessionOutputs];
    // The X server's monitors as RandR gives them.
    int monitorCount;
    PixelSize monitors[kMaxSessionOutputs];
    bool serverDecorations;  // the compositor draws captions (xdg-decoration)
    bool libdecorPlugin;     // libdecor can draw one
    bool seat;               // the compositor has a seat at all
    bool keymapMissing;      // its keyboard came without a keymap, which this SDL does not survive
};

struct VideoPath {
    const char* driver;  // "wayland" or "x11"; nullptr leaves it to SDL
    std::string why;     // for the log
};

// Whether the X server is worth asking: only where an output is scaled
// can Xwayland be resampled, and asking may start a lazy Xwayland.
bool WorthAskingX11(const VideoSession& session);

VideoPath ChooseVideoPath(const VideoSession& session);

#endif
