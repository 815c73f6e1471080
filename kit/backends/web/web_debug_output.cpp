// Log lines for a developer on a web page: the browser's console, in
// UTF-8, as the page keeps them beside Log.txt.
#include "kit/backend.h"
#include "kit/backends/web/web_calls.h"
#include "kit/log.h"
#include "kit/text_encoding.h"

#include <string>

namespace {

std::string ForConsole(const std::string& cp932) { return Cp932ToUtf8(cp932.c_str()); }

}  // namespace

void BackendDebugOutput(const char* markedLine) {
    if (!markedLine) return;
    web_log_line(LogLineForDeveloper(markedLine, ForConsole).c_str());
}
