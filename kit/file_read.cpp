/*
 * Loads a regular file into memory in one call, with one opener for Windows and one for POSIX
 * systems behind the same two helpers. The path is converted from CP932, the file is opened, and
 * type and size are then checked on the descriptor rather than the path, so the checks concern the
 * very file that is read. Failures return false with a reason and empty contents.
 */
#include "kit/file_read.h"

#include "kit/text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <cstring>

namespace {

#ifdef _WIN32
using FileInfo = struct _stat64;

// Windows names files in UTF-16 and opens them as text unless told not to.
int OpenForReading(const char* cp932Path, std::string* reason) {
    const std::wstring path = Cp932ToWide(cp932Path);
    const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY);
    if (fd >= 0) return fd;
    // Saved first, because the _wstat64 call below can overwrite errno.
    const int error = errno;
    // A folder cannot be opened at all there.
    FileInfo info {};
    if (error == EACCES && ::_wstat64(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        *reason = "not a file";
    else
        *reason = error == ENOENT ? "missing" : std::string("unreadable: ") + std::strerror(error);
    return -1;
}

int FileStatus(int fd, FileInfo* info) { return ::_fstat64(fd, info); }
#else
using FileInfo = struct stat;

int OpenForReading(const char* cp932Path, std::string* reason) {
    const std::string path = Cp932ToUtf8(cp932Path);
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. A folder opens without
    // error here and is refused later by the regular-file check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        *reason = errno == ENOENT ? "missing" : std::string("unreadable: ") + std::strerror(errno);
    return fd;
}

int FileStatus(int fd, FileInfo* info) { return ::fstat(fd, info); }
#endif

}  // namespace

// An empty file succeeds with empty contents; `reason` is written only on failure.
bool ReadWholeFile(const char* cp932Path, size_t maxBytes,
                   std::vector<unsigned char>* contents, std::string* reason) {
    contents->clear();
    if (!cp932Path || !*cp932Path) {
        *reason = "no path";
        return false;
    }
    const int fd = OpenForReading(cp932Path, reason);
    if (fd < 0) return false;
    FileInfo info {};
    bool ok = FileStatus(fd, &info) == 0;
    if (!ok) {
        *reason = std::string("unreadable: ") + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        *reason = "not a file";
        ok = false;
    } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        *reason = "too large (" + std::to_string(info.st_size) + " bytes)";
        ok = false;
    }
    if (ok) {
        // The buffer is fixed at the size just checked, so a file that grows meanwhile cannot push
        // the read past maxBytes.
        contents->resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        // read may return less than asked or be interrupted by a signal, so it repeats until the
        // buffer is full or the file ends.
        while (done < contents->size()) {
            const ssize_t n = ::read(fd, contents->data() + done, contents->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *reason = std::string("unreadable: ") + std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0) break;  // shrank while reading
            done += static_cast<size_t>(n);
        }
        // Cuts off the zero bytes that resize added beyond what was read.
        contents->resize(done);
    }
    ::close(fd);
    if (!ok) contents->clear();
    return ok;
}
