// Which SDL the game runs on, for a player's Log.txt: the SDL 2 library's
// own version and, under sdl2-compat, the SDL 3 that does the work.
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"

#include <SDL.h>
#include <dlfcn.h>

void SdlLogVersion() {
    SDL_version v;
    SDL_GetVersion(&v);
    // sdl2-compat loads SDL 3 privately; asked by name, the loader hands
    // back the copy already there, and loads none where there is none.
    void* sdl3 = dlopen("libSDL3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    using GetVersion = int (*)();
    const auto version =
        sdl3 ? reinterpret_cast<GetVersion>(dlsym(sdl3, "SDL_GetVersion")) : nullptr;
    if (version) {
        const int n = version();
        LogLine("SDL %d.%d.%d: sdl2-compat over SDL %d.%d.%d", v.major, v.minor, v.patch,
                n / 1000000, n / 1000 % 1000, n % 1000);
    } else {
        LogLine("SDL %d.%d.%d", v.major, v.minor, v.patch);
    }
    if (sdl3) dlclose(sdl3);
}
