// Held keys as their codes, "27 32", so that a controller test compares
// what a backend read with what it expects in one string.
#ifndef VELMORA_TESTING_HELD_KEYS_H
#define VELMORA_TESTING_HELD_KEYS_H

#include <initializer_list>
#include <string>

inline std::string Codes(std::initializer_list<int> codes) {
    std::string text;
    for (int code : codes) text += (text.empty() ? "" : " ") + std::to_string(code);
    return text;
}

// The codes of the keys held in a 256-key table, in code order.
inline std::string HeldCodes(const unsigned char keys[256]) {
    std::string held;
    for (int code = 0; code < 256; ++code)
        if (keys[code]) held += (held.empty() ? "" : " ") + std::to_string(code);
    return held;
}

#endif
