// SIGTERM, SIGINT and SIGHUP end the game as a closed window does. SDL's
// own handlers only set a flag for its next pump, which a wait that began
// just before the signal never makes; here the handler also writes a byte
// to a pipe that every wait of the backend polls, so that a signal at any
// moment ends the wait, before or during it alike.
#include "kit/backend.h"
#include "kit/backends/sdl_backend_state.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t caught = 0;
std::atomic<int> wakeWrite{-1};
int wakeRead = -1;

std::thread waker;
int stopWaker[2] = {-1, -1};

void OnQuitSignal(int signal) {
    const int saved = errno;
    caught = signal;
    const int fd = wakeWrite.load(std::memory_order_relaxed);
    // Non-blocking: a full pipe already wakes every poll.
    if (fd >= 0) (void)!::write(fd, "q", 1);
    errno = saved;
}

}  // namespace

void BackendCatchQuitSignals() {
    if (wakeRead >= 0) return;
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kQuitSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals) sigaction(signal, &action, nullptr);
    // Signals that come before this, while the dynamic loader still runs,
    // can only be kept by a parent that starts the game with them blocked
    // (env --block-signal): they wait until now and are caught here.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    for (const int signal : kQuitSignals) sigaddset(&quitSignals, signal);
    pthread_sigmask(SIG_UNBLOCK, &quitSignals, nullptr);
    // The handlers first, the pipe after: a signal in between is caught and
    // written into the pipe once it exists.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wakeRead = ends[0];
    wakeWrite.store(ends[1]);
    if (caught) (void)!::write(ends[1], "q", 1);
}

int SdlQuitSignal() { return caught; }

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
