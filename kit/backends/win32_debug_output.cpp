// Log lines for a developer: the debugger, and standard error when the
// program was given one (a GUI program has no console of its own).
#include "kit/backend.h"
#include "kit/backends/win32_backend_state.h"
#include "kit/log.h"
#include "kit/text_encoding.h"

#include <cstdio>
#include <string>

void BackendDebugOutput(const char* markedLine) {
    const std::string cp932Line = LogLineAsCp932(markedLine);
    // Wide, so that a debugger shows the Japanese whatever the system's
    // code page is.
    OutputDebugStringW((Cp932ToWide(cp932Line.c_str()) + L"\n").c_str());
    std::fprintf(stderr, "%s\n", Cp932ToUtf8(cp932Line.c_str()).c_str());
}
