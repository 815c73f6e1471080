// Single copy: an flock on a file named after the user's graphical session,
// in a folder only this user can have made (kit/single_copy_lock.h). The
// kernel drops it when the process ends, however it ends.
#include "kit/backend.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"
#include "kit/single_copy_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

int lockFile = -1;
std::string lockedSession;

}  // namespace

bool BackendClaimInstance() {
    // The first of the backend's start: choosing the window's driver may
    // talk to X11 already, and the window's opening does.
    SdlX11CatchLostConnection();
    if (lockFile >= 0) return true;
    // Without a usable lock the game still runs: refusing to start over a
    // stray directory would be worse than a second copy, and the log keeps
    // itself from a second copy anyway.
    LockEnvironment env = LockEnvironmentFromProcess();
    // Named after the session the window will open on, however it was chosen.
    if (const char* chosen = SdlChooseVideoPath()) env.videoDriver = chosen;
    const LockFolder folder = OpenLockFolder(env);
    if (folder.fd < 0) {
        LogLine("no private folder for the single-copy lock (%s); not checking for another copy",
                folder.refused.c_str());
        return true;
    }
    if (!folder.refused.empty())
        LogLine("single-copy lock in %s (%s)", LogPath(folder.path).c_str(),
                folder.refused.c_str());
    const std::string session = LockSessionName(env);
    const std::string name = LockFileName(kSdlWindowClass, session, folder);
    const std::string path = folder.path + "/" + name;
    const int fd =
        ::openat(folder.fd, name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    const int openError = errno;
    ::close(folder.fd);
    if (fd < 0) {
        LogLine("%s cannot be opened (%s); not checking for another copy", LogPath(path).c_str(),
                std::strerror(openError));
        return true;
    }
    int taken;
    do {
        taken = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    if (taken != 0) {
        const bool held = errno == EWOULDBLOCK;
        if (!held)
            LogLine("%s cannot be locked (%s); not checking for another copy",
                    LogPath(path).c_str(), std::strerror(errno));
        ::close(fd);
        return !held;
    }
    lockFile = fd;
    lockedSession = session;
    return true;
}

void SdlCheckInstanceSession(const char* driver) {
    if (lockFile < 0 || !driver) return;
    if (lockedSession.compare(0, std::strlen(driver) + 1, std::string(driver) + "-") != 0)
        LogLine(
            "the single-copy lock is for the session %s, but SDL opened the window with "
            "its %s driver",
            lockedSession.c_str(), driver);
}

void SdlReleaseInstance() {
    if (lockFile >= 0) ::close(lockFile);
    lockFile = -1;
    lockedSession.clear();
}
