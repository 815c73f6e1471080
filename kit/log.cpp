#include "kit/log.h"

#include "kit/backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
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

int logFile = -1;
int nesting = 0;
std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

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

}  // namespace

bool LogStart() {
    LogEnd();
    started = std::chrono::steady_clock::now();
    nesting = 0;
    // Removing first means a symlink or another user's file is never
    // written through; O_EXCL refuses anything that reappears meanwhile.
    if (::unlink(kLogName) != 0 && errno != ENOENT) {
        std::fprintf(stderr, "Log.txt cannot be replaced (%s); no log\n",
                     std::strerror(errno));
        return false;
    }
    logFile = ::open(kLogName, kCreateFlags, 0644);
    if (logFile < 0) {
        std::fprintf(stderr, "Log.txt cannot be created (%s); no log\n",
                     std::strerror(errno));
        return false;
    }
    return true;
}

void LogEnd() {
    if (logFile >= 0) ::close(logFile);
    logFile = -1;
}

void LogLine(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    std::string line = std::to_string(ms) + ":";
    line.append(static_cast<size_t>(nesting), '\t');
    line += message;
    if (logFile >= 0) WriteAll(logFile, line + "\r\n");
    BackendDebugOutput(line.c_str());
}

LogNest::LogNest() { ++nesting; }
LogNest::~LogNest() { --nesting; }
