// velmora-idle-floor-sdl: the least a 60 Hz SDL program that shows a still
// picture can cost. It sends one frame when its window opens, then every
// frame only wakes, pumps the events once, reads the keyboard and sleeps to
// the next deadline, while an audio device mixes silence on its own thread.
// Esc or closing ends it. stderr gets "first frame shown" and "first picture
// shown" when its one frame has been sent and, at the end, "N frames shown
// in T ms", as the game's log does, for scripts/perf.sh.
#include "kit/backends/monotonic_clock.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int64_t kPeriodNs = kNsPerSecond / 60;

// What a mixer with nothing playing does: fills the device's buffer.
void Silence(void*, Uint8* stream, int length) {
    std::memset(stream, 0, static_cast<size_t>(length));
}

bool ShowOnce(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect square{300, 220, 40, 40};
    SDL_FillRect(surface, &square, SDL_MapRGB(surface->format, 0xE0, 0xE0, 0x30));
    return SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace

int main(int, char**) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "SDL cannot start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("idle floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                         kHeight, SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    // The game's device format and buffer.
    SDL_AudioSpec wanted{};
    wanted.freq = 22050;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 512;
    wanted.callback = Silence;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0)
        std::fprintf(stderr, "no audio device: %s\n", SDL_GetError());
    else
        SDL_PauseAudioDevice(device, 0);

    if (!ShowOnce(window)) {
        std::fprintf(stderr, "the frame cannot be shown: %s\n", SDL_GetError());
        return 1;
    }
    std::fprintf(stderr, "first frame shown\nfirst picture shown\n");
    const int64_t first = MonotonicNowNs();
    int64_t last = first, deadline = first;
    long frames = 1;
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
        }
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        if (SDL_SCANCODE_ESCAPE < count && keys[SDL_SCANCODE_ESCAPE]) running = false;
        last = MonotonicNowNs();
        ++frames;
        const int64_t now = MonotonicNowNs();
        deadline += kPeriodNs;
        if (now - deadline > kPeriodNs) deadline = now;
        if (deadline > now) SleepUntilNs(deadline);
    }
    std::fprintf(stderr, "%ld frames shown in %lld ms\n", frames,
                 static_cast<long long>((last - first) / 1000000));
    if (device != 0) SDL_CloseAudioDevice(device);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
