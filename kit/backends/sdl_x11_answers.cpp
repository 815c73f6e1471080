// Whether the X server DISPLAY names answers at all, asked before Xlib is:
// XOpenDisplay waits for the server's first reply for ever, so a stopped
// server or a socket that takes the connection and says nothing would hold
// the start. Only the local socket is asked, the abstract name first as
// libxcb does; a server elsewhere is left to Xlib.
#include "kit/backends/sdl_backend_state.h"
#include "kit/x11_display_name.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

int ConnectLocal(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() + 2 > sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    const socklen_t length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Waits for fd to be ready for events, the quit signals' pipe beside it.
X11Answer Await(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return X11Answer::kSilent;
        pollfd ends[] = {{fd, events, 0}, {SdlQuitSignalFd(), POLLIN, 0}};
        const int ready = ::poll(ends, ends[1].fd >= 0 ? 2 : 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return X11Answer::kAnswers;  // Xlib may see more
        if (ready > 0 && (ends[1].revents & POLLIN)) return X11Answer::kQuit;
        if (ready > 0) return X11Answer::kAnswers;
    }
}

}  // namespace

X11Answer SdlX11ServerAnswers(const char* display, int boundMs) {
    const std::string server = X11ServerName(display ? display : "");
    if (server.empty() || server[0] != ':') return X11Answer::kAnswers;
    const std::string path = "/tmp/.X11-unix/X" + server.substr(1);
    int fd = ConnectLocal(path, true);
    if (fd < 0) fd = ConnectLocal(path, false);
    // Nobody there: Xlib fails at once on its own.
    if (fd < 0) return X11Answer::kAnswers;
    const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
    // A connection setup in this machine's byte order, protocol 11.0, no
    // authorisation: any reply, even a refusal, is an answer.
    const uint16_t one = 1;
    unsigned char setup[12] = {};
    setup[0] = *reinterpret_cast<const unsigned char*>(&one) ? 'l' : 'B';
    const uint16_t major = 11;
    std::memcpy(setup + 2, &major, sizeof major);
    X11Answer answer = Await(fd, POLLOUT, deadline);
    if (answer == X11Answer::kAnswers &&
        ::send(fd, setup, sizeof setup, MSG_NOSIGNAL | MSG_DONTWAIT) == sizeof setup)
        answer = Await(fd, POLLIN, deadline);
    ::close(fd);
    return answer;
}
