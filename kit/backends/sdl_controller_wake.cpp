// What the hold sleeps on for controllers. SDL 2 gives no descriptor to
// wait on, so the kit opens each controller's event device a second time
// (the kernel hands every reader each event) and watches /dev/input for
// new ones. A controller with no device of its own to watch (SDL's
// virtual ones) is looked at a few times a second instead.
#include "kit/backends/sdl_backend_state.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// No device to watch: looked at this often.
constexpr int kUnwatchedPollMs = 250;
// After /dev/input changed, until SDL has seen the new device: udev may
// tell it some time after the node appears.
constexpr int kArrivalPollMs = 100;
constexpr Uint64 kArrivalWindowMs = 2000;

struct Watched {
    SDL_JoystickID id;
    int fd;  // -1: nothing to wait on
};

std::vector<Watched> watched;
int devicesFd = -1;
Uint64 devicesChangedAt = 0;
bool devicesChanged = false;

void Drain(int fd) {
    char buffer[1024];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

void SdlStartControllerWake() {
    devicesFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (devicesFd >= 0 &&
        ::inotify_add_watch(devicesFd, "/dev/input", IN_CREATE | IN_ATTRIB | IN_DELETE) < 0) {
        ::close(devicesFd);
        devicesFd = -1;
    }
}

void SdlStopControllerWake() {
    for (const Watched& w : watched)
        if (w.fd >= 0) ::close(w.fd);
    watched.clear();
    if (devicesFd >= 0) ::close(devicesFd);
    devicesFd = -1;
    devicesChanged = false;
}

void SdlWatchController(SDL_JoystickID id, const char* path) {
    const int fd = path ? ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    watched.push_back(Watched{id, fd});
}

void SdlUnwatchController(SDL_JoystickID id) {
    for (auto it = watched.begin(); it != watched.end(); ++it) {
        if (it->id != id) continue;
        if (it->fd >= 0) ::close(it->fd);
        watched.erase(it);
        return;
    }
}

int SdlControllerWaitSet(pollfd* fds, int max, int* timeoutMs) {
    int count = 0;
    bool unwatched = false;
    for (const Watched& w : watched) {
        if (w.fd >= 0 && count < max)
            fds[count++] = pollfd{w.fd, POLLIN, 0};
        else
            unwatched = true;
    }
    if (devicesFd >= 0 && count < max) fds[count++] = pollfd{devicesFd, POLLIN, 0};
    int timeout = -1;
    if (unwatched) timeout = kUnwatchedPollMs;
    if (devicesChanged && SDL_GetTicks64() - devicesChangedAt < kArrivalWindowMs)
        timeout = timeout < 0 ? kArrivalPollMs : SDL_min(timeout, kArrivalPollMs);
    *timeoutMs = timeout;
    return count;
}

void SdlControllerWaitDone(const pollfd* fds, int count) {
    for (int i = 0; i < count; ++i) {
        if (fds[i].revents == 0) continue;
        if (fds[i].fd == devicesFd) {
            devicesChanged = true;
            devicesChangedAt = SDL_GetTicks64();
            Drain(devicesFd);
            continue;
        }
        Drain(fds[i].fd);
        // A device unplugged reads as ready for good: it is not waited on
        // again, and SDL reports the removal at the next poll.
        if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            for (Watched& w : watched) {
                if (w.fd != fds[i].fd) continue;
                ::close(w.fd);
                w.fd = -1;
            }
        }
    }
}
