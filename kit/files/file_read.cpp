#include "kit/files/file_read.h"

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
    const int error = errno;
    // A folder cannot be opened at all there.
    FileInfo info{};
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        *reason = errno == ENOENT ? "missing" : std::string("unreadable: ") + std::strerror(errno);
    return fd;
}

int FileStatus(int fd, FileInfo* info) { return ::fstat(fd, info); }
#endif

// The one way the readers open a file: by its CP932 path, a regular file
// within maxBytes. The descriptor, its size in `*size`; -1 with the reason.
int OpenChecked(const char* cp932Path, size_t maxBytes, uint64_t* size, std::string* reason) {
    if (!cp932Path || !*cp932Path) {
        *reason = "no path";
        return -1;
    }
    const int fd = OpenForReading(cp932Path, reason);
    if (fd < 0) return -1;
    FileInfo info{};
    if (FileStatus(fd, &info) != 0)
        *reason = std::string("unreadable: ") + std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        *reason = "not a file";
    else if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        *reason = "too large (" + std::to_string(info.st_size) + " bytes)";
    else {
        *size = static_cast<uint64_t>(info.st_size);
        return fd;
    }
    ::close(fd);
    return -1;
}

// size bytes at offset; fewer only at the end of the file or on an error
// (errno set, and -1 when nothing was read).
ssize_t ReadAtOffset(int fd, uint64_t offset, unsigned char* into, size_t size) {
    size_t done = 0;
#ifdef _WIN32
    // Only the feeder reads a sound's file once it is loaded, so moving the
    // shared position is safe.
    if (::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return -1;
#endif
    while (done < size) {
#ifdef _WIN32
        const int n = ::_read(fd, into + done, static_cast<unsigned>(size - done));
#else
        const ssize_t n = ::pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
#endif
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

class FileSource : public ByteSource {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    uint64_t Size() const override { return size_; }

    size_t ReadAt(uint64_t offset, unsigned char* into, size_t size, std::string* reason) override {
        FileInfo info{};
        // A removed file stays readable while it is open here, but it is
        // no longer the game's: its sound ends as if it had shrunk to nothing.
        if (FileStatus(fd_, &info) == 0 && info.st_nlink == 0) {
            *reason = "the file was removed";
            return 0;
        }
        const ssize_t n = ReadAtOffset(fd_, offset, into, size);
        if (n < 0) {
            *reason = std::string("unreadable: ") + std::strerror(errno);
            return 0;
        }
        if (static_cast<size_t>(n) < size) {
            const bool known = FileStatus(fd_, &info) == 0;
            *reason = known ? "the file shrank to " + std::to_string(info.st_size) + " bytes"
                            : std::string("the file ends early");
        }
        return static_cast<size_t>(n);
    }

private:
    int fd_;
    uint64_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const char* cp932Path, size_t maxBytes,
                                           std::string* reason) {
    uint64_t size = 0;
    const int fd = OpenChecked(cp932Path, maxBytes, &size, reason);
    if (fd < 0) return nullptr;
    return std::make_unique<FileSource>(fd, size);
}

bool ReadWholeFile(const char* cp932Path, size_t maxBytes, std::vector<unsigned char>* contents,
                   std::string* reason) {
    contents->clear();
    uint64_t size = 0;
    const int fd = OpenChecked(cp932Path, maxBytes, &size, reason);
    if (fd < 0) return false;
    contents->resize(static_cast<size_t>(size));
    const ssize_t n = ReadAtOffset(fd, 0, contents->data(), contents->size());
    const int readError = errno;
    ::close(fd);
    if (n < 0) {
        *reason = std::string("unreadable: ") + std::strerror(readError);
        contents->clear();
        return false;
    }
    contents->resize(static_cast<size_t>(n));  // less when it shrank while being read
    return true;
}
