// GNU Unifont's .hex format: "XXXX:" then 32 hex digits (8x16) or 64 (16x16).
#ifndef VELMORA_TOOLS_FONT_GEN_HEX_FONT_H
#define VELMORA_TOOLS_FONT_GEN_HEX_FONT_H

#include <array>
#include <cstdint>
#include <map>
#include <string>

struct HexGlyph {
    int width = 0;                    // 8 or 16
    std::array<uint16_t, 16> rows{};  // the left column is bit width-1
};

using HexFont = std::map<uint32_t, HexGlyph>;

// Adds the file's glyphs to font, keeping any code point already there, so
// that a file read later only fills gaps. False when the file cannot be read
// or holds a line that is not a glyph.
bool LoadHexFont(const std::string& path, HexFont& font, std::string& error);

#endif
