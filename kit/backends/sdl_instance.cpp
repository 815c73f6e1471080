// Single copy: an flock on a file named after the user's graphical session,
// in each folder only this user can have made (kit/single_copy_lock.h). The
// kernel drops them when the process ends, however it ends.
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

// One in the runtime directory, one in the home's folder.
int lockFiles[2] = {-1, -1};
std::string lockedSession;

enum class Taken { kTaken, kHeld, kUnusable };

// The lock file in folder, whose fd is closed here.
Taken TakeLock(const LockFolder& folder, const std::string& session, int* lockFile) {
    const std::string name = LockFileName(kSdlWindowClass, session, folder);
    const std::string path = folder.path + "/" + name;
    const int fd =
        ::openat(folder.fd, name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    const int openError = errno;
    ::close(folder.fd);
    if (fd < 0) {
        LogLine("%s cannot be opened (%s); not checking for another copy there",
                LogPath(path).c_str(), std::strerror(openError));
        return Taken::kUnusable;
    }
    int taken;
    do {
        taken = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    if (taken != 0) {
        const bool held = errno == EWOULDBLOCK;
        if (!held)
            LogLine("%s cannot be locked (%s); not checking for another copy there",
                    LogPath(path).c_str(), std::strerror(errno));
        ::close(fd);
        return held ? Taken::kHeld : Taken::kUnusable;
    }
    *lockFile = fd;
    return Taken::kTaken;
}

}  // namespace

bool BackendClaimInstance() {
    // The first of the backend's start: choosing the window's driver may
    // talk to X11 already, and the window's opening does.
    SdlX11CatchLostConnection();
    if (lockFiles[0] >= 0 || lockFiles[1] >= 0) return true;
    // Without a usable lock the game still runs: refusing to start over a
    // stray directory would be worse than a second copy, and the log keeps
    // itself from a second copy anyway.
    LockEnvironment env = LockEnvironmentFromProcess();
    // Named after the session the window will open on, however it was chosen.
    if (const char* chosen = SdlChooseVideoPath()) env.videoDriver = chosen;
    LockFolders folders = OpenLockFolders(env);
    const LockFolder& runtime = folders.runtime;
    const LockFolder& home = folders.home;
    std::string refused = runtime.refused;
    if (!refused.empty() && !home.refused.empty()) refused += "; ";
    refused += home.refused;
    if (runtime.fd < 0 && home.fd < 0) {
        LogLine("no private folder for the single-copy lock (%s); not checking for another copy",
                refused.c_str());
        return true;
    }
    if (home.fd < 0)
        LogLine("single-copy lock in %s only: a copy without it is not met (%s)",
                LogPath(runtime.path).c_str(), refused.c_str());
    else if (!refused.empty() && runtime.fd < 0)
        LogLine("single-copy lock in %s (%s)", LogPath(home.path).c_str(), refused.c_str());
    else if (!refused.empty())
        LogLine("single-copy lock in %s and %s (%s)", LogPath(runtime.path).c_str(),
                LogPath(home.path).c_str(), refused.c_str());
    const std::string session = LockSessionName(env);
    const LockFolder* each[] = {&runtime, &home};
    bool held = false;
    for (int i = 0; i < 2; ++i)
        if (each[i]->fd >= 0 && !held)
            held = TakeLock(*each[i], session, &lockFiles[i]) == Taken::kHeld;
        else if (each[i]->fd >= 0)
            ::close(each[i]->fd);
    if (held) {
        SdlReleaseInstance();
        return false;
    }
    lockedSession = session;
    return true;
}

void SdlCheckInstanceSession(const char* driver) {
    if ((lockFiles[0] < 0 && lockFiles[1] < 0) || !driver) return;
    if (lockedSession.compare(0, std::strlen(driver) + 1, std::string(driver) + "-") != 0)
        LogLine(
            "the single-copy lock is for the session %s, but SDL opened the window with "
            "its %s driver",
            lockedSession.c_str(), driver);
}

void SdlReleaseInstance() {
    for (int& lockFile : lockFiles) {
        if (lockFile >= 0) ::close(lockFile);
        lockFile = -1;
    }
    lockedSession.clear();
}
