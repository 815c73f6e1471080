// What the environment named as the display, for a "no display" line: a
// player who set DISPLAY wants to hear that it was set and could not be
// opened, not to be asked whether it is set.
#include "kit/backends/sdl_backend_state.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kShownLength = 60;

// A setting as it can safely stand in the log: printable ASCII, cut short.
std::string Quoted(const char* value) {
    std::string shown = "\"";
    for (size_t i = 0; value[i] && i < kShownLength; ++i)
        shown += value[i] >= 0x20 && value[i] < 0x7f ? value[i] : '?';
    if (std::strlen(value) > kShownLength) shown += "...";
    return shown + "\"";
}

const char* Setting(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::string SdlDisplaySettings() {
    std::string said;
    int named = 0;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = Setting(name)) {
            said += named++ ? " and " : "";
            said += std::string(name) + " " + Quoted(value);
        }
    }
    said = named == 0   ? std::string("neither DISPLAY nor WAYLAND_DISPLAY is set")
           : named == 1 ? said + " is set, but SDL could not open it"
                        : said + " are set, but SDL could open neither";
    if (const char* driver = Setting("SDL_VIDEODRIVER"))
        said += std::string(" (SDL_VIDEODRIVER ") + Quoted(driver) + ")";
    return said;
}
