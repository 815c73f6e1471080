// Log lines for a developer, on standard error, for every backend with no
// debugger of its own to tell (headless, SDL): the kit's CP932 text in the
// encoding of the user's locale, file names byte for byte as the file
// system has them. A standard error that has gone is no reason to stop.
#include "kit/backend.h"
#include "kit/log.h"
#include "kit/text_encoding.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <langinfo.h>
#include <locale.h>
#endif

namespace {

bool gone = false;

#ifndef _WIN32
// Asked of a locale object of our own: the process's C locale, which the
// number formatting relies on, stays as it is.
std::string LocaleCodeset() {
    const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (!user) return "ANSI_X3.4-1968";
    std::string codeset = ::nl_langinfo_l(CODESET, user);
    ::freelocale(user);
    return codeset;
}
#endif

std::string ForTerminal(const std::string& text) {
#ifdef _WIN32
    return Cp932ToUtf8(text.c_str());
#else
    static const std::string codeset = LocaleCodeset();
    return Cp932ToCodeset(text.c_str(), codeset.c_str());
#endif
}

void WriteQuietly(const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0 && !gone) {
        const ssize_t n = ::write(2, data, left);
        if (n < 0 && errno == EINTR) continue;
        // A pipe nobody reads any more or a terminal hung up: the game goes
        // on and tries no more. Any other failure costs only this line.
        if (n <= 0) gone = errno == EPIPE || errno == EIO || errno == EBADF;
        if (n <= 0) return;
        data += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace

void BackendDebugOutput(const char* markedLine) {
    if (gone || !markedLine) return;
    WriteQuietly(LogLineForDeveloper(markedLine, ForTerminal) + '\n');
}
