// Log lines for a developer: standard error, as the terminal shows UTF-8.
#include "kit/backend.h"
#include "kit/text_encoding.h"

#include <cstdio>

void BackendDebugOutput(const char* cp932Line) {
    std::fprintf(stderr, "%s\n", Cp932ToUtf8(cp932Line).c_str());
}
