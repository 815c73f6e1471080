/*
 * Reads a font line by line into a map from code point to bitmap. LoadHexFont trims and counts the
 * lines, and ParseLine checks and decodes each one. The first bad line ends the load with its
 * number in the error, while glyphs read before it stay in the font.
 */
#include "tools/font_gen/hex_font.h"

#include <cctype>
#include <fstream>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool ParseLine(const std::string& line, uint32_t& codePoint, HexGlyph& glyph) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 6) return false;
    codePoint = 0;
    for (size_t i = 0; i < colon; ++i) {
        const int d = HexDigit(line[i]);
        if (d < 0) return false;
        codePoint = codePoint << 4 | static_cast<uint32_t>(d);
    }
    const size_t digits = line.size() - colon - 1;
    if (digits != 32 && digits != 64) return false;
    glyph.width = digits == 32 ? 8 : 16;
    // 32 digits give 2 a row and 64 give 4, at four pixels a digit.
    const size_t perRow = digits / 16;
    for (size_t row = 0; row < 16; ++row) {
        uint16_t bits = 0;
        for (size_t k = 0; k < perRow; ++k) {
            const int d = HexDigit(line[colon + 1 + row * perRow + k]);
            if (d < 0) return false;
            // Earlier digits move up, so the leftmost pixels end in the highest bits: 1 then 8
            // gives 0x18.
            bits = static_cast<uint16_t>(bits << 4 | d);
        }
        glyph.rows[row] = bits;
    }
    return true;
}

}  // namespace

bool LoadHexFont(const std::string& path, HexFont& font, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Trailing white space, such as the carriage return of a CRLF file, would otherwise count
        // as digits and fail the length check.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (line.empty()) continue;
        uint32_t codePoint = 0;
        HexGlyph glyph;
        if (!ParseLine(line, codePoint, glyph)) {
            error = path + ":" + std::to_string(lineNumber) + ": not a glyph";
            return false;
        }
        // emplace leaves an existing entry alone, so the first glyph for a code point wins.
        font.emplace(codePoint, glyph);
    }
    return true;
}
