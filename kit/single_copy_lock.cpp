#ifndef _WIN32

#include "kit/single_copy_lock.h"

#include "kit/files/folder_walk.h"
#include "kit/log.h"
#include "kit/x11_display_name.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kFolderName = "velmora-lock";
// Well inside any file system's name limit, with room for the rest.
constexpr size_t kMaxNamePart = 96;

bool Absolute(const char* path) { return path && path[0] == '/'; }

// Letters, digits and "-_." as they are, every other byte as %XX; a name
// too long for a file becomes a hash of itself.
std::string FileNamePart(const std::string& raw) {
    std::string part;
    for (const unsigned char c : raw) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.') {
            part += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            part += escaped;
        }
    }
    if (part.size() <= kMaxNamePart) return part;
    uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
    for (const unsigned char c : raw) hash = (hash ^ c) * 0x100000001b3u;
    char hex[24];
    std::snprintf(hex, sizeof hex, "hash%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::string FirstDriver(const char* drivers) {
    std::string first;
    for (const char* at = drivers; at && *at && *at != ','; ++at)
        first += static_cast<char>(*at >= 'A' && *at <= 'Z' ? *at - 'A' + 'a' : *at);
    return first;
}

std::string HomeFolder(const char* home) {
    if (Absolute(home)) return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && Absolute(entry->pw_dir) ? entry->pw_dir : "";
}

void Refuse(LockFolder* folder, const std::string& path, const std::string& why) {
    if (!folder->refused.empty()) folder->refused += "; ";
    folder->refused += LogPath(path) + " " + why;
}

std::string Mode(const struct stat& info) {
    char text[40];
    std::snprintf(text, sizeof text, "mode %04o", static_cast<unsigned>(info.st_mode & 07777));
    return text;
}

// Ours and nobody else's to enter.
bool IsPrivate(const struct stat& info, std::string* why) {
    if (!S_ISDIR(info.st_mode))
        *why = "is not a directory";
    else if (info.st_uid != ::getuid())
        *why = "belongs to uid " + std::to_string(info.st_uid);
    else if ((info.st_mode & 077) != 0)
        *why = "is open to others (" + Mode(info) + ")";
    else
        return true;
    return false;
}

// Nobody else may rename or replace what lies in it. Group write is fine
// for the user's own group, as with a private group per user.
bool IsSteady(const struct stat& info, std::string* why) {
    const bool othersWrite = (info.st_mode & S_IWOTH) != 0 ||
                             ((info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getgid());
    if (!S_ISDIR(info.st_mode))
        *why = "is not a directory";
    else if (info.st_uid != ::getuid() && info.st_uid != 0)
        *why = "belongs to uid " + std::to_string(info.st_uid);
    else if (othersWrite)
        *why = "may be changed by others (" + Mode(info) + ")";
    else
        return true;
    return false;
}

// As mkdir -p, 0700 as the state and cache folders are meant to be made;
// whatever fails shows when the folder is opened.
void MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) return;
    }
}

// Why a folder opened without following links would not open.
std::string WhyNotOpened(const std::string& path, int openError) {
    struct stat link = {};
    if ((openError == ELOOP || openError == ENOTDIR) && ::lstat(path.c_str(), &link) == 0) {
        if (S_ISLNK(link.st_mode)) return "is a symbolic link";
        if (!S_ISDIR(link.st_mode)) return "is not a directory";
    }
    return std::string("cannot be opened (") + std::strerror(openError) + ")";
}

// The one check of a lock folder just opened (fd, or -1 for `why`): one
// only its owner can change, and write where mustWrite, is kept in
// `folder`; any other is closed and refused with the reason.
bool KeepPrivateFolder(int fd, const std::string& path, std::string why, bool mustWrite,
                       LockFolder* folder) {
    struct stat info = {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && IsPrivate(info, &why)) {
        if (!mustWrite || ::faccessat(fd, ".", W_OK | X_OK, 0) == 0) {
            folder->fd = fd;
            folder->path = path;
            return true;
        }
        why = std::string("cannot be written (") + std::strerror(errno) + ")";
    }
    if (fd >= 0) ::close(fd);
    Refuse(folder, path, why);
    return false;
}

// A link to the runtime folder locks where the folder itself does, and one
// that cannot be written is passed over as a missing one is, so that every
// copy on the display meets in one file.
bool TryRuntimeDir(const char* runtime, LockFolder* folder) {
    if (!runtime || !*runtime) return false;
    if (!Absolute(runtime)) {
        Refuse(folder, runtime, "(XDG_RUNTIME_DIR) is not an absolute path");
        return false;
    }
    std::string why;
    const int fd = OpenFolderSteadily(runtime, &why);
    return KeepPrivateFolder(fd, runtime, why, true, folder);
}

// "velmora-lock" in base, made when missing.
bool TryBelow(const std::string& base, LockFolder* folder) {
    if (!Absolute(base.c_str())) return false;
    MakeFolders(base);
    const int parent = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info = {};
    std::string why = std::string("cannot be opened (") + std::strerror(errno) + ")";
    if (parent < 0 || ::fstat(parent, &info) != 0 || !IsSteady(info, &why)) {
        if (parent >= 0) ::close(parent);
        Refuse(folder, base, why);
        return false;
    }
    ::mkdirat(parent, kFolderName, 0700);
    const int fd = ::openat(parent, kFolderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int openError = errno;
    const std::string path = base + "/" + kFolderName;
    why = fd < 0 ? WhyNotOpened(path, openError) : std::string();
    ::close(parent);
    if (!KeepPrivateFolder(fd, path, why, false, folder)) return false;
    folder->shared = true;
    return true;
}

}  // namespace

LockEnvironment LockEnvironmentFromProcess() {
    return LockEnvironment{std::getenv("XDG_RUNTIME_DIR"), std::getenv("XDG_STATE_HOME"),
                           std::getenv("XDG_CACHE_HOME"),  std::getenv("HOME"),
                           std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"),
                           std::getenv("WAYLAND_DISPLAY")};
}

std::string LockSessionName(const LockEnvironment& env) {
    // SDL's own order: a driver asked for by name, otherwise X11 wherever
    // DISPLAY is set, otherwise Wayland, whose default display is wayland-0.
    const std::string driver = FirstDriver(env.videoDriver);
    const bool x11 = driver == "x11" || (driver != "wayland" && env.x11Display && *env.x11Display);
    if (x11) {
        const char* display = env.x11Display ? env.x11Display : "";
        // A value no connection can be made from keeps its own text.
        const std::string server = X11ServerName(display);
        return "x11-" + FileNamePart(server.empty() ? display : server);
    }
    const char* wayland =
        env.waylandDisplay && *env.waylandDisplay ? env.waylandDisplay : "wayland-0";
    return "wayland-" + FileNamePart(wayland);
}

namespace {

// The home's velmora-lock: below the state folder, else below the cache's.
bool TryHome(const LockEnvironment& env, LockFolder* folder) {
    const std::string home = HomeFolder(env.home);
    const std::string state = Absolute(env.stateHome) ? env.stateHome
                              : home.empty()          ? ""
                                                      : home + "/.local/state";
    if (TryBelow(state, folder)) return true;
    const std::string cache = Absolute(env.cacheHome) ? env.cacheHome
                              : home.empty()          ? ""
                                                      : home + "/.cache";
    if (TryBelow(cache, folder)) return true;
    if (state.empty() && cache.empty()) Refuse(folder, "~", "cannot be found (HOME is not set)");
    return false;
}

}  // namespace

LockFolder OpenLockFolder(const LockEnvironment& env) {
    LockFolder folder;
    if (!TryRuntimeDir(env.runtimeDir, &folder)) TryHome(env, &folder);
    return folder;
}

LockFolders OpenLockFolders(const LockEnvironment& env) {
    LockFolders folders;
    TryRuntimeDir(env.runtimeDir, &folders.runtime);
    TryHome(env, &folders.home);
    return folders;
}

std::string LockFileName(const char* windowClass, const std::string& session,
                         const LockFolder& folder) {
    std::string name = std::string(windowClass) + "-" + session;
    // A home folder may be shared by machines with displays of the same name.
    if (folder.shared) {
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) == 0) name += "-" + FileNamePart(host);
    }
    return name + ".lock";
}

#endif
