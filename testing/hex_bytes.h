// Bytes as "E3 81 82 " for a test's message: text in another encoding
// shows what differs where the characters would not.
#ifndef VELMORA_TESTING_HEX_BYTES_H
#define VELMORA_TESTING_HEX_BYTES_H

#include <cstdio>
#include <string>

inline std::string Hex(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        char part[4];
        std::snprintf(part, sizeof part, "%02X ", b);
        out += part;
    }
    return out;
}

#endif
