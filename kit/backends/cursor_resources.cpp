/*
 * Copies the matching lines of a resource text into a new string, which stays empty for null or
 * empty input.
 */
#include "kit/backends/cursor_resources.h"

#include <cstring>
#include <string_view>

std::string CursorResources(const char* resources) {
    std::string kept;
    if (!resources) return kept;
    for (const char* line = resources; *line;) {
        const char* end = std::strchr(line, '\n');
        const std::string_view whole(line,
                                     end ? static_cast<size_t>(end - line) : std::strlen(line));
        // With no ':' find returns npos, so the entire line counts as the name.
        const std::string_view name = whole.substr(0, whole.find(':'));
        if (name.find("Xcursor") != std::string_view::npos ||
            name.find("Xft") != std::string_view::npos)
            kept.append(whole).push_back('\n');
        if (!end) break;
        line = end + 1;
    }
    return kept;
}
