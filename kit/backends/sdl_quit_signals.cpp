// SIGTERM, SIGINT and SIGHUP end the game as a closed window does. SDL's
// own handlers only set a flag for its next pump, which a wait that began
// just before the signal never makes; here the handler also writes a byte
// to a pipe that every wait of the backend polls, so that a signal at any
// moment ends the wait, before or during it alike. A wait inside X11 or
// Wayland code never looks at either, so a thread of its own ends the game
// a bound after the signal whatever its thread waits in. A signal the
// parent ignores (nohup, env --ignore-signal) stays ignored.
#include "kit/backend.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How long an ordinary end may take after a quit signal: the device's
// bounded close and the window's, with room for a busy machine.
constexpr int kQuitBoundMs = 1500;

// Lock-free, so safe in the handler, and read by the bound's thread too.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler stores into it");
std::atomic<int> wakeWrite{-1};
int wakeRead = -1;

std::thread waker;
int stopWaker[2] = {-1, -1};

void OnQuitSignal(int signal) {
    const int saved = errno;
    caught.store(signal, std::memory_order_relaxed);
    const int fd = wakeWrite.load(std::memory_order_relaxed);
    // Non-blocking: a full pipe already wakes every poll.
    if (fd >= 0) (void)!::write(fd, "q", 1);
    errno = saved;
}

// Waits for the first signal (the pipe is never read, so it stays
// readable), then for the bound. Detached: it ends the process or is ended
// with it.
void EndOverdueQuits() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    pollfd signalled{wakeRead, POLLIN, 0};
    while (::poll(&signalled, 1, -1) < 0 && errno == EINTR) {
    }
    timespec bound{kQuitBoundMs / 1000, (kQuitBoundMs % 1000) * 1000000L};
    while (::nanosleep(&bound, &bound) != 0 && errno == EINTR) {
    }
    const char* name = sigabbrev_np(caught.load());
    KitEndOverdue((std::string("SIG") + (name ? name : "?")).c_str(), kQuitBoundMs);
}

bool IgnoredByParent(int signal) {
    struct sigaction inherited = {};
    return sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN;
}

}  // namespace

void BackendCatchQuitSignals() {
    if (wakeRead >= 0) return;
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kQuitSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    // Signals that come before this, while the dynamic loader still runs,
    // can only be kept by a parent that starts the game with them blocked
    // (env --block-signal): they wait until now and are caught here.
    sigset_t caughtSignals;
    sigemptyset(&caughtSignals);
    for (const int signal : kQuitSignals) {
        if (IgnoredByParent(signal)) continue;
        sigaction(signal, &action, nullptr);
        sigaddset(&caughtSignals, signal);
    }
    pthread_sigmask(SIG_UNBLOCK, &caughtSignals, nullptr);
    // The handlers first, the pipe after: a signal in between is caught and
    // written into the pipe once it exists.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wakeRead = ends[0];
    wakeWrite.store(ends[1]);
    if (caught.load() != 0) (void)!::write(ends[1], "q", 1);
    pthread_t overdue;
    pthread_attr_t detached;
    pthread_attr_init(&detached);
    pthread_attr_setdetachstate(&detached, PTHREAD_CREATE_DETACHED);
    const int error = pthread_create(
        &overdue, &detached,
        [](void*) -> void* {
            EndOverdueQuits();
            return nullptr;
        },
        nullptr);
    if (error != 0)
        LogLine("no thread to bound the end after a quit signal (%s)", std::strerror(error));
    pthread_attr_destroy(&detached);
}

int SdlQuitSignal() { return caught.load(); }

int SdlQuitSignalFd() { return wakeRead; }

void SdlStartQuitSignalWaker() {
    if (waker.joinable() || wakeRead < 0 || ::pipe2(stopWaker, O_CLOEXEC) != 0) return;
    waker = std::thread([] {
        pollfd ends[] = {{wakeRead, POLLIN, 0}, {stopWaker[0], POLLIN, 0}};
        while (::poll(ends, 2, -1) < 0 && errno == EINTR) {
        }
        if (!(ends[0].revents & POLLIN)) return;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
}

void SdlStopQuitSignalWaker() {
    if (!waker.joinable()) return;
    (void)!::write(stopWaker[1], "s", 1);
    waker.join();
    ::close(stopWaker[0]);
    ::close(stopWaker[1]);
    stopWaker[0] = stopWaker[1] = -1;
}
