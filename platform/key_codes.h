// DirectInput scan codes of the keys the kit knows by name.
#ifndef VELMORA_KIT_KEY_CODES_H
#define VELMORA_KIT_KEY_CODES_H

constexpr int kKeyEscape = 0x01;
constexpr int kKeyEnter = 0x1C;
constexpr int kKeySpace = 0x39;
constexpr int kKeyUp = 0xC8;
constexpr int kKeyLeft = 0xCB;
constexpr int kKeyRight = 0xCD;
constexpr int kKeyDown = 0xD0;

#endif
