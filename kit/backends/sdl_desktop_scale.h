// The window's whole-number scale from what an X11 or Wayland desktop
// says: GDK_SCALE, the resource database's Xft.dpi, the display's own dots
// per inch.
#ifndef VELMORA_KIT_BACKENDS_SDL_DESKTOP_SCALE_H
#define VELMORA_KIT_BACKENDS_SDL_DESKTOP_SCALE_H

#include <string>

// What the desktop says, in the order a player expects it to count.
struct DesktopScaleHints {
    const char* gdkScale;   // GDK_SCALE, or nullptr
    const char* resources;  // the X resource database as text, or nullptr
    double displayDpi;      // the display's own, 0 when unknown
};

struct DesktopScale {
    int scale;        // at least 1
    std::string why;  // for the log: which setting gave it
};

DesktopScale ScaleFromDesktop(const DesktopScaleHints& hints);

#endif
