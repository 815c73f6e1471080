// How long a key takes to change a window's pixels: presses alternate keys
// with XTest and reads a rectangle of the window until it differs from the
// picture before the press. For scripts/perf.sh.
//
//   velmora-key-probe WINDOW X Y W H SETTLE_MS COUNT KEY...
//
// WINDOW in decimal or 0x hex; the keys are X keysym names, pressed in turn
// (say Right and Left, so that each press moves something back and forth),
// or pad:Left and pad:Right, the D-pad of a game controller the probe
// makes through the kernel's uinput (it needs /dev/uinput) and gives a
// second to be found. Before each press it waits SETTLE_MS. Prints one line
// per press, the microseconds from the press to the first read that
// differed, and then "median_us: N". Exits 1 when a press changed nothing
// within a second. With COUNT 0 it only holds the controller connected,
// untouched, for SETTLE_MS.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

void Emit(int pad, int type, int code, int value) {
    input_event event{};
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    event.value = value;
    if (write(pad, &event, sizeof event) != static_cast<ssize_t>(sizeof event))
        std::perror("velmora-key-probe: uinput");
}

void AbsAxis(int pad, int code, int minimum, int maximum) {
    ioctl(pad, UI_SET_ABSBIT, code);
    uinput_abs_setup axis{};
    axis.code = static_cast<__u16>(code);
    axis.absinfo.minimum = minimum;
    axis.absinfo.maximum = maximum;
    ioctl(pad, UI_ABS_SETUP, &axis);
}

// A controller laid out as an Xbox 360 pad, which SDL's mapping database
// knows; -1 when uinput cannot make one.
int MakePad() {
    const int pad = open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (pad < 0) return -1;
    ioctl(pad, UI_SET_EVBIT, EV_KEY);
    for (int button : {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR, BTN_SELECT,
                       BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR})
        ioctl(pad, UI_SET_KEYBIT, button);
    ioctl(pad, UI_SET_EVBIT, EV_ABS);
    for (int stick : {ABS_X, ABS_Y, ABS_RX, ABS_RY}) AbsAxis(pad, stick, -32768, 32767);
    for (int trigger : {ABS_Z, ABS_RZ}) AbsAxis(pad, trigger, 0, 255);
    for (int hat : {ABS_HAT0X, ABS_HAT0Y}) AbsAxis(pad, hat, -1, 1);
    uinput_setup setup{};
    setup.id = input_id{BUS_USB, 0x045e, 0x028e, 0x0110};
    std::snprintf(setup.name, sizeof setup.name, "Velmora probe pad");
    if (ioctl(pad, UI_DEV_SETUP, &setup) < 0 || ioctl(pad, UI_DEV_CREATE) < 0) {
        close(pad);
        return -1;
    }
    return pad;
}

// A key for the X server, or the probe's controller's D-pad.
struct Press {
    KeyCode code = 0;
    int hat = 0;  // -1 left, 1 right
};

void Send(Display* display, int pad, const Press& press, bool down) {
    if (press.hat == 0) return Key(display, press.code, down);
    Emit(pad, EV_ABS, ABS_HAT0X, down ? press.hat : 0);
    Emit(pad, EV_SYN, SYN_REPORT, 0);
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
    std::vector<Press> keys;
    int pad = -1;
    for (int i = 8; i < argc; ++i) {
        const std::string name = argv[i];
        Press press;
        if (name == "pad:Left" || name == "pad:Right") {
            press.hat = name == "pad:Left" ? -1 : 1;
            if (pad < 0 && (pad = MakePad()) < 0) {
                std::perror("velmora-key-probe: no controller through /dev/uinput");
                return 2;
            }
        } else {
            const KeySym sym = XStringToKeysym(argv[i]);
            press.code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
            if (press.code == 0) {
                std::fprintf(stderr, "velmora-key-probe: no key %s\n", argv[i]);
                return 2;
            }
        }
        keys.push_back(press);
    }
    // Found by the game through its inotify on /dev/input, then SDL's scan.
    if (pad >= 0) SleepMs(1000);
    if (count == 0) {
        SleepMs(settleMs);
        XCloseDisplay(display);
        return 0;
    }
    std::vector<int64_t> spans;
    for (int press = 0; press < count; ++press) {
        SleepMs(settleMs);
        const std::vector<unsigned long> before = Read(display, window, area);
        if (before.empty()) {
            std::fprintf(stderr, "velmora-key-probe: the window cannot be read\n");
            return 1;
        }
        const Press& key = keys[static_cast<size_t>(press) % keys.size()];
        const int64_t start = NowUs();
        Send(display, pad, key, true);
        int64_t changed = -1;
        while (NowUs() - start < 1000000) {
            if (Read(display, window, area) != before) {
                changed = NowUs() - start;
                break;
            }
        }
        // Held long enough for any pass to see it, then let go.
        SleepMs(40);
        Send(display, pad, key, false);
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
    if (pad >= 0) {
        ioctl(pad, UI_DEV_DESTROY);
        close(pad);
    }
    return 0;
}
