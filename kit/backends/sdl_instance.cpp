// Single copy: an flock on a file in the user's runtime directory. The
// kernel drops it when the process ends, however it ends.
#include "kit/backend.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int lockFile = -1;

// Only a directory of our own that nobody else can write to, so another
// user can neither hold our lock nor swap the file under us.
bool IsPrivateDir(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

std::string LockDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateDir(runtime)) return runtime;
    const std::string fallback = "/tmp/velmora-" + std::to_string(::getuid());
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return "";
    return IsPrivateDir(fallback) ? fallback : "";
}

}  // namespace

bool BackendClaimInstance() {
    if (lockFile >= 0) return true;
    // Without a usable lock the game still runs: refusing to start over a
    // stray directory would be worse than a second copy.
    const std::string dir = LockDir();
    if (dir.empty()) {
        LogLine("no private runtime directory; not checking for another copy");
        return true;
    }
    const std::string path = dir + "/" + kSdlWindowClass + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        LogLine("%s cannot be opened (%s); not checking for another copy", path.c_str(),
                std::strerror(errno));
        return true;
    }
    int taken;
    do {
        taken = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    if (taken != 0) {
        const bool held = errno == EWOULDBLOCK;
        if (!held)
            LogLine("%s cannot be locked (%s); not checking for another copy", path.c_str(),
                    std::strerror(errno));
        ::close(fd);
        return !held;
    }
    lockFile = fd;
    return true;
}

void SdlReleaseInstance() {
    if (lockFile >= 0) ::close(lockFile);
    lockFile = -1;
}
