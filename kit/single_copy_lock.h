// Where the single-copy lock of the Linux build lives and what it is
// called: one lock per user and graphical session, in a folder nobody else
// can have made or can change.
#ifndef VELMORA_KIT_SINGLE_COPY_LOCK_H
#define VELMORA_KIT_SINGLE_COPY_LOCK_H

#ifndef _WIN32

#include <string>

// The environment the choice depends on; nullptr for a variable not set.
struct LockEnvironment {
    const char* runtimeDir;      // XDG_RUNTIME_DIR
    const char* stateHome;       // XDG_STATE_HOME
    const char* cacheHome;       // XDG_CACHE_HOME
    const char* home;            // HOME
    const char* videoDriver;     // SDL_VIDEODRIVER
    const char* x11Display;      // DISPLAY
    const char* waylandDisplay;  // WAYLAND_DISPLAY
};

LockEnvironment LockEnvironmentFromProcess();

// The session the window will open on, fit for a file name: "x11-" or
// "wayland-" and the display's name (an X screen number dropped, "unix:"
// and "unix/:" as ":", bytes other than letters, digits, '-', '_' and '.'
// written %XX).
std::string LockSessionName(const LockEnvironment& env);

// The folder, opened: the runtime directory when it is absolute, a
// directory, this user's and closed to others; otherwise "velmora-lock"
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

// The lock file's name in that folder.
std::string LockFileName(const char* windowClass, const std::string& session,
                         const LockFolder& folder);

#endif

#endif
