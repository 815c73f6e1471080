// velmora-baseline-sdl: the least a program can do to show a frame like the
// game's through SDL's software path. Every frame it clears a 640 x 480
// buffer, draws 42 squares, copies it to the window surface and sends it,
// then sleeps to the next 60 Hz deadline. Esc or closing ends it.
// stderr gets "first frame shown" and "first picture shown" at its first
// frame (which already holds its squares) and, at the end,
// "N frames shown in T ms", as the game's log does, for scripts/perf.sh.
#include "kit/backends/monotonic_clock.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int64_t kPeriodNs = kNsPerSecond / 60;

void Draw(std::vector<uint32_t>& frame) {
    std::memset(frame.data(), 0, frame.size() * sizeof(uint32_t));
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 7; ++column) {
            const uint32_t colour = (row + column) % 2 ? 0xE03030u : 0xE0E030u;
            const int left = 120 + 45 * column, top = 205 + 45 * row;
            for (int y = top; y < top + 40; ++y)
                std::fill_n(frame.data() + y * kWidth + left, 40, colour);
        }
    }
}

bool Show(SDL_Window* window, const std::vector<uint32_t>& frame) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w < kWidth || surface->h < kHeight) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch,
                    frame.data() + y * kWidth, kWidth * sizeof(uint32_t));
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace

int main(int, char**) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL cannot start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                         kHeight, SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight);
    int64_t first = 0, last = 0, deadline = 0;
    long frames = 0;
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE))
                running = false;
        }
        Draw(frame);
        if (!Show(window, frame)) {
            std::fprintf(stderr, "the frame cannot be shown: %s\n", SDL_GetError());
            break;
        }
        last = MonotonicNowNs();
        if (frames++ == 0) {
            first = last;
            std::fprintf(stderr, "first frame shown\nfirst picture shown\n");
        }
        const int64_t now = MonotonicNowNs();
        deadline = deadline == 0 ? now + kPeriodNs : deadline + kPeriodNs;
        if (now - deadline > kPeriodNs) deadline = now;
        if (deadline > now) SleepUntilNs(deadline);
    }
    std::fprintf(stderr, "%ld frames shown in %lld ms\n", frames,
                 static_cast<long long>((last - first) / 1000000));
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
