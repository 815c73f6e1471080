// How long a key takes to change a window's pixels: presses alternate keys
// with XTest and reads a rectangle of the window until it differs from the
// picture before the press. For scripts/perf.sh.
//
//   velmora-key-probe WINDOW X Y W H SETTLE_MS COUNT KEY...
//
// WINDOW in decimal or 0x hex; the keys are X keysym names, pressed in turn
// (say Right and Left, so that each press moves something back and forth).
// Before each press it waits SETTLE_MS. Prints one line per press, the
// microseconds from the press to the first read that differed, and then
// "median_us: N". Exits 1 when a press changed nothing within a second.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int64_t NowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void SleepMs(int ms) {
    timespec span{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
    nanosleep(&span, nullptr);
}

struct Area {
    int x, y, width, height;
};

// The rectangle's pixels; empty when the window cannot be read.
std::vector<unsigned long> Read(Display* display, Window window, const Area& area) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, window, area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.reserve(static_cast<size_t>(area.width) * area.height);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

void Key(Display* display, KeyCode code, bool down) {
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 9) {
        std::fprintf(stderr, "usage: %s WINDOW X Y W H SETTLE_MS COUNT KEY...\n", argv[0]);
        return 2;
    }
    const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const Area area{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    const int settleMs = std::atoi(argv[6]);
    const int count = std::atoi(argv[7]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "velmora-key-probe: no display\n");
        return 2;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "velmora-key-probe: the display has no XTest\n");
        return 2;
    }
    std::vector<KeyCode> keys;
    for (int i = 8; i < argc; ++i) {
        const KeySym sym = XStringToKeysym(argv[i]);
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0) {
            std::fprintf(stderr, "velmora-key-probe: no key %s\n", argv[i]);
            return 2;
        }
        keys.push_back(code);
    }
    std::vector<int64_t> spans;
    for (int press = 0; press < count; ++press) {
        SleepMs(settleMs);
        const std::vector<unsigned long> before = Read(display, window, area);
        if (before.empty()) {
            std::fprintf(stderr, "velmora-key-probe: the window cannot be read\n");
            return 1;
        }
        const KeyCode key = keys[static_cast<size_t>(press) % keys.size()];
        const int64_t start = NowUs();
        Key(display, key, true);
        int64_t changed = -1;
        while (NowUs() - start < 1000000) {
            if (Read(display, window, area) != before) {
                changed = NowUs() - start;
                break;
            }
        }
        // Held long enough for any pass to see it, then let go.
        SleepMs(40);
        Key(display, key, false);
        if (changed < 0) {
            std::fprintf(stderr, "velmora-key-probe: press %d changed nothing\n", press + 1);
            return 1;
        }
        std::printf("press %d: %lld us\n", press + 1, static_cast<long long>(changed));
        spans.push_back(changed);
    }
    std::sort(spans.begin(), spans.end());
    std::printf("median_us: %lld\n", static_cast<long long>(spans[spans.size() / 2]));
    XCloseDisplay(display);
    return 0;
}
