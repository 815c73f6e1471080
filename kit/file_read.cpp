#include "kit/file_read.h"

#include "kit/text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool ReadWholeFile(const char* cp932Path, size_t maxBytes,
                   std::vector<unsigned char>* contents, std::string* reason) {
    contents->clear();
    if (!cp932Path || !*cp932Path) {
        *reason = "no path";
        return false;
    }
    const std::string path = Cp932ToUtf8(cp932Path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *reason = errno == ENOENT ? "missing" : std::string("unreadable: ") + std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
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
        contents->resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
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
        contents->resize(done);
    }
    ::close(fd);
    if (!ok) contents->clear();
    return ok;
}
