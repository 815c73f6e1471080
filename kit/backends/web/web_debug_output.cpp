// Log lines for a developer on a web page: the browser's console, in
// UTF-8, file names as the kit marked them, unmarked.
#include "kit/backend.h"
#include "kit/backends/web/web_calls.h"
#include "kit/log.h"
#include "kit/text_encoding.h"

#include <cstring>
#include <string>

void BackendDebugOutput(const char* markedLine) {
    if (!markedLine) return;
    std::string out;
    for (const char* at = markedLine; *at;) {
        const char* open = std::strchr(at, kLogPathOpen);
        const char* textEnd = open ? open : at + std::strlen(at);
        out += Cp932ToUtf8(std::string(at, textEnd).c_str());
        if (!open) break;
        const char* close = std::strchr(open + 1, kLogPathClose);
        const char* nameEnd = close ? close : open + std::strlen(open);
        out.append(open + 1, nameEnd);
        at = close ? close + 1 : nameEnd;
    }
    web_log_line(out.c_str());
}
