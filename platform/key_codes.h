// The keys the game and its tools name, as DirectInput scan codes: the
// index into IsKeyDown and ReadAllKeys. A backend turns its own key numbers
// into these (kit/backends/sdl_keys.cpp, kit/backends/win32_keys.cpp).
#ifndef VELMORA_PLATFORM_KEY_CODES_H
#define VELMORA_PLATFORM_KEY_CODES_H

constexpr int kKeyEscape = 0x01;
constexpr int kKeyEnter = 0x1C;  // the main Enter; the keypad's is 0x9C
constexpr int kKeySpace = 0x39;
constexpr int kKeyUp = 0xC8;
constexpr int kKeyLeft = 0xCB;
constexpr int kKeyRight = 0xCD;
constexpr int kKeyDown = 0xD0;

#endif
