// Where the single-copy lock of the Linux build lives and what it is
// called: one lock per user and graphical session, in a folder nobody else
// can have made or can change.
#ifndef VELMORA_KIT_SINGLE_COPY_LOCK_H
#define VELMORA_KIT_SINGLE_COPY_LOCK_H

#ifndef _WIN32

#include <string>

// The environment the choice depends on; nullptr for a variable not set.
struct LockEnvironment {
    const char* runtimeDir;  // XDG_RUNTIME_DIR
    const char* stateHome;   // XDG_STATE_HOME
    const char* cacheHome;   // XDG_CACHE_HOME
    const char* home;        // HOME
    // The driver the window will be opened with, as SDL_VIDEODRIVER names
    // them (SDL_VIDEODRIVER itself, or the kit's own choice where it makes
    // one); nullptr for SDL's own order.
    const char* videoDriver;
    const char* x11Display;      // DISPLAY
    const char* waylandDisplay;  // WAYLAND_DISPLAY
};

LockEnvironment LockEnvironmentFromProcess();

// The session the window will open on, fit for a file name: "x11-" and the
// X server the connection reaches (kit/x11_display_name.h: every spelling of
// one server is one name), or "wayland-" and the Wayland display's name;
// bytes other than letters, digits, '-', '_' and '.' written %XX.
std::string LockSessionName(const LockEnvironment& env);

// The folder, opened: the runtime directory when it is absolute, reached
// through nothing others can change (kit/files/folder_walk.h: a link to it is
// followed), a directory, this user's, closed to others and writable;
// otherwise "velmora-lock"
// below the state folder ($XDG_STATE_HOME, ~/.local/state), then below the
// cache folder ($XDG_CACHE_HOME, ~/.cache), made 0700 and used only while
// it is a real directory of this user's that nobody else may enter and
// whose parent nobody else may change. fd -1 when none will do, with
// `refused` saying why each was passed over.
struct LockFolder {
    int fd = -1;
    std::string path;
    bool shared = false;  // in the home folder, which several machines may share
    std::string refused;
};
LockFolder OpenLockFolder(const LockEnvironment& env);

// Both folders, each opened where it will do (fd -1 and `refused` where it
// will not): the lock is taken in each, so that a copy given no runtime
// directory (from cron, su or a service) still meets one that was given it.
struct LockFolders {
    LockFolder runtime;
    LockFolder home;
};
LockFolders OpenLockFolders(const LockEnvironment& env);

// The lock file's name in that folder.
std::string LockFileName(const char* windowClass, const std::string& session,
                         const LockFolder& folder);

#endif

#endif
