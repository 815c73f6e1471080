#include "kit/log.h"

#include "kit/backend.h"
#include "kit/text_encoding.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <sys/file.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr const char* kLogName = "Log.txt";
#ifdef _WIN32
// O_EXCL alone refuses a symbolic link there too; binary, as the lines
// carry their own CR LF.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_BINARY;
#else
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
#endif
// The lines of a start that come before the log: a handful, not a flood.
constexpr size_t kMaxKeptBytes = 4096;

// The sound device's thread logs too, at once, so that its lines carry
// their own time even while the game's thread waits for a key. Recursive:
// starting and ending log lines of their own.
std::recursive_mutex logLock;
int logFile = -1;
// The nesting of the task on this thread; other threads' lines stand at 0.
thread_local int nesting = 0;
std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
bool keeping = false;
std::string kept;  // whole lines, each stamped 0: they came before the log

void WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        left -= static_cast<size_t>(n);
    }
}

#ifdef _WIN32

// While the file is open no other process may write it, and none may delete
// it either, as the C runtime never shares a file for deletion.
int CreateLog() { return ::_sopen(kLogName, kCreateFlags, _SH_DENYWR, _S_IREAD | _S_IWRITE); }

bool RemoveOldLog() { return ::unlink(kLogName) == 0 || errno == ENOENT; }

#else

bool Lock(int fd) {
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// The running copy holds an flock on its own Log.txt, so one taken here on
// the file by that name shows that no copy is writing it. Held until the
// new log exists: a third copy finds either this lock or the new one.
int oldLog = -1;

void ReleaseOldLog() {
    if (oldLog >= 0) ::close(oldLog);
    oldLog = -1;
}

bool RemoveOldLog() {
    // Not following a link; a file that cannot be read (or locked) is no
    // copy's log of ours, which creates it readable and locks it.
    oldLog = ::open(kLogName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (oldLog >= 0 && !Lock(oldLog) && errno == EWOULDBLOCK) {
        ReleaseOldLog();
        errno = EBUSY;
        return false;
    }
    // Removing first means a symlink or another user's file is never
    // written through; O_EXCL refuses anything that reappears meanwhile.
    if (::unlink(kLogName) != 0 && errno != ENOENT) {
        const int reason = errno;
        ReleaseOldLog();
        errno = reason;
        return false;
    }
    return true;
}

int CreateLog() {
    const int fd = ::open(kLogName, kCreateFlags, 0644);
    // Someone may have taken the new file between its making and its lock:
    // it is theirs now.
    if (fd >= 0 && !Lock(fd) && errno == EWOULDBLOCK) {
        ::close(fd);
        ReleaseOldLog();
        errno = EBUSY;
        return -1;
    }
    const int reason = errno;
    ReleaseOldLog();
    errno = reason;
    return fd;
}

#endif

const char* Reason(int error) {
    return error == EBUSY ? "another running copy writes it" : std::strerror(error);
}

std::string FileSystemToCp932(const std::string& name) {
#ifdef _WIN32
    return name;  // the kit's paths there are CP932 already
#else
    return Utf8ToCp932(name.c_str());
#endif
}

}  // namespace

bool LogStart() {
    std::lock_guard<std::recursive_mutex> guard(logLock);
    std::string early;
    early.swap(kept);
    LogEnd();
    started = std::chrono::steady_clock::now();
    nesting = 0;
    if (!RemoveOldLog()) {
        LogLine("Log.txt cannot be replaced (%s); no log", Reason(errno));
        return false;
    }
    logFile = CreateLog();
    if (logFile < 0) {
        LogLine("Log.txt cannot be created (%s); no log", Reason(errno));
        return false;
    }
    WriteAll(logFile, early);
    return true;
}

void LogEnd() {
    std::lock_guard<std::recursive_mutex> guard(logLock);
    if (logFile >= 0) ::close(logFile);
    logFile = -1;
    keeping = false;
    kept.clear();
}

void LogStartIfKept() {
    std::lock_guard<std::recursive_mutex> guard(logLock);
    if (keeping && logFile < 0) LogStart();
}

void LogKeepUntilStart() {
    std::lock_guard<std::recursive_mutex> guard(logLock);
    kept.clear();
    keeping = logFile < 0;
}

std::string LogPath(const char* path) {
    return std::string(1, kLogPathOpen) + Shown(path) + kLogPathClose;
}

std::string LogLineAsCp932(const char* markedLine) {
    std::string result;
    for (const char* at = markedLine; *at;) {
        const char* open = std::strchr(at, kLogPathOpen);
        if (!open) {
            result += at;
            break;
        }
        result.append(at, static_cast<size_t>(open - at));
        const char* close = std::strchr(open + 1, kLogPathClose);
        const char* end = close ? close : open + std::strlen(open);
        result += FileSystemToCp932(std::string(open + 1, end));
        at = close ? close + 1 : end;
    }
    return result;
}

std::string LogLineForDeveloper(const char* markedLine,
                                std::string (*convert)(const std::string& cp932)) {
    std::string out;
    for (const char* at = markedLine; *at;) {
        const char* open = std::strchr(at, kLogPathOpen);
        const char* textEnd = open ? open : at + std::strlen(at);
        out += convert(std::string(at, textEnd));
        if (!open) break;
        const char* close = std::strchr(open + 1, kLogPathClose);
        const char* nameEnd = close ? close : open + std::strlen(open);
        out.append(open + 1, nameEnd);
        at = close ? close + 1 : nameEnd;
    }
    return out;
}

void LogLine(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    std::lock_guard<std::recursive_mutex> guard(logLock);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    std::string body(static_cast<size_t>(nesting), '\t');
    body += message;
    const std::string line = std::to_string(ms) + ":" + body;
    if (logFile >= 0) {
        WriteAll(logFile, LogLineAsCp932(line.c_str()) + "\r\n");
    } else if (keeping) {
        const std::string early = "0:" + LogLineAsCp932(body.c_str()) + "\r\n";
        if (kept.size() + early.size() <= kMaxKeptBytes) kept += early;
    }
    BackendDebugOutput(line.c_str());
}

LogNest::LogNest() { ++nesting; }
LogNest::~LogNest() { --nesting; }
