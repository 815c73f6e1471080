// Loaded into sway by its window test: sway will not run as root unless
// giving root up fails, and a test machine's session is root's.
#include <sys/types.h>
#include <cerrno>

extern "C" int setuid(uid_t) {
    errno = EPERM;
    return -1;
}

extern "C" int setgid(gid_t) {
    errno = EPERM;
    return -1;
}
