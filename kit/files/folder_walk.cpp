/*
 * Opens a folder by absolute path, one name at a time, so that each step starts from a descriptor
 * already held and not from a path looked up again. Names wait on a stack; a symbolic link is
 * replaced by the names in its target, which go on top of those still to come. Before a name is
 * looked up, the folder holding it must pass the ownership and mode test, and links must belong to
 * this user or root. Refusals return -1 with the cause in words.
 */
#ifndef _WIN32

#include "kit/files/folder_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// As the kernel's own limit on links in one lookup.
constexpr int kMaxLinks = 40;

bool OursOrRoot(const struct stat& info) { return info.st_uid == ::getuid() || info.st_uid == 0; }

// Nobody else can rename, replace or add what is in it: a sticky folder
// (as /tmp) lets others add names but not take over ours, and every name
// walked through is checked in its turn.
bool Unchangeable(const struct stat& info) {
    // Group write counts only for a group other than the process's own. Mode 0775 with our group
    // passes, 0777 does not, and root's 1777 passes through the sticky bit.
    const bool othersWrite = (info.st_mode & S_IWOTH) != 0 ||
                             ((info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getgid());
    return OursOrRoot(info) && (!othersWrite || (info.st_mode & S_ISVTX) != 0);
}

std::string Owner(const struct stat& info) { return "uid " + std::to_string(info.st_uid); }

std::string Mode(const struct stat& info) {
    char text[16];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return text;
}

// The names of path, last first, so that the next one is at the back.
void PushNames(const std::string& path, std::vector<std::string>* names) {
    // Empty names vanish, so "/a//b/" pushes "b" and then "a".
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        const size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at) parts.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) names->push_back(*part);
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Works on the text alone: "/a/b" gives "/a", while "/a" and "/" give "/".
std::string ParentOf(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

}  // namespace

// The caller owns the returned descriptor. Being O_PATH, it serves for openat and fstat but not
// for reading.
int OpenFolderSteadily(const std::string& path, std::string* why) {
    if (path.empty() || path[0] != '/') {
        *why = "is not an absolute path";
        return -1;
    }
    std::vector<std::string> names;
    PushNames(path, &names);
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        *why = std::string("cannot be reached: / cannot be opened (") + std::strerror(errno) + ")";
        return -1;
    }
    // `at` names the folder that `folder` has open, and the two must change together. It never
    // contains a link, so cutting its last name for ".." agrees with the real parent.
    std::string at = "/";
    int links = 0;
    bool stopped = false;
    while (folder >= 0 && !names.empty() && !stopped) {
        const std::string name = names.back();
        names.pop_back();
        if (name == ".") continue;
        struct stat here = {};
        if (::fstat(folder, &here) != 0 || !Unchangeable(here)) {
            *why = "leads through " + at + ", which may be changed by others (" + Owner(here) +
                   ", mode " + Mode(here) + ")";
            stopped = true;
            continue;
        }
        const int next =
            ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Kept for the message below, since fstatat may change errno.
        const int openError = errno;
        if (next >= 0) {
            ::close(folder);
            folder = next;
            at = name == ".." ? ParentOf(at) : Joined(at, name);
            continue;
        }
        struct stat link = {};
        const std::string whole = Joined(at, name);
        // O_NOFOLLOW makes the open fail on a link, so a failure is final only when the name is
        // not one.
        if (::fstatat(folder, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(link.st_mode)) {
            *why = whole == path ? std::string() : "leads through " + whole + ", which ";
            *why += openError == ENOTDIR || openError == ELOOP
                        ? "is not a directory"
                        : std::string("cannot be opened (") + std::strerror(openError) + ")";
            stopped = true;
            continue;
        }
        if (!OursOrRoot(link)) {
            *why = "leads through the link " + whole + " of " + Owner(link);
            stopped = true;
            continue;
        }
        char target[4096];
        const ssize_t length = ::readlinkat(folder, name.c_str(), target, sizeof target - 1);
        // Forty links are followed and the next is refused, which also ends loops of links.
        if (length <= 0 || ++links > kMaxLinks) {
            *why = "leads through too many or unreadable links (" + whole + ")";
            stopped = true;
            continue;
        }
        target[length] = '\0';
        // With "c" still waiting, a link to "../d" leaves "..", "d", "c" to be taken in that
        // order.
        PushNames(target, &names);
        // An absolute target starts again from the root; a relative one continues from the folder
        // that holds the link, which is still open.
        if (target[0] == '/') {
            ::close(folder);
            folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            at = "/";
        }
    }
    if (folder >= 0 && stopped) {
        ::close(folder);
        return -1;
    }
    return folder;
}

#endif
