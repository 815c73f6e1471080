// Writes the kit's compiled-in CP932 font (see kit/draw/font_table.h) from GNU
// Unifont .hex files: make_font_table OUT.cpp FONT.hex [FALLBACK.hex...]
#include "kit/draw/font_table.h"
#include "kit/text_encoding.h"
#include "tools/font_gen/cp932_code_point.h"
#include "tools/font_gen/hex_font.h"

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using WideRows = std::array<uint16_t, kGlyphHeight>;

// The tables as they will be written out. A narrow glyph is found directly by its byte; a wide one
// takes two steps, from the code's slot in wideIndex to a number and from there to the bitmap in
// wideRows. Slots without a glyph keep kFontNoGlyph.
struct Tables {
    uint8_t narrowRows[256][kGlyphHeight] = {};
    // One bit for each byte value, 32 * 8 = 256.
    uint8_t narrowPresent[32] = {};
    std::vector<uint16_t> wideIndex =
        std::vector<uint16_t>(kFontLeadCount * kFontTrailCount, kFontNoGlyph);
    std::vector<WideRows> wideRows;
};

// Returns a pointer into font, good as long as that entry stays there, or null when the bytes do
// not decode, are a control character or have no glyph.
const HexGlyph* FindGlyph(const HexFont& font, Cp932Decoder& decoder, const unsigned char* bytes,
                          size_t length) {
    uint32_t codePoint = 0;
    if (!decoder.Decode(bytes, length, codePoint)) return nullptr;
    // Control characters get the kit's stand-in, not Unifont's pictures.
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) return nullptr;
    const auto found = font.find(codePoint);
    return found == font.end() ? nullptr : &found->second;
}

void FillNarrow(const HexFont& font, Cp932Decoder& decoder, Tables& tables) {
    for (int byte = 0; byte < 256; ++byte) {
        const unsigned char code = static_cast<unsigned char>(byte);
        // A lead byte only begins a two-byte code and has no glyph of its own.
        if (IsCp932LeadByte(code)) continue;
        const HexGlyph* glyph = FindGlyph(font, decoder, &code, 1);
        // The narrow table holds one byte a row, so a 16-pixel glyph cannot go in.
        if (!glyph || glyph->width != 8) continue;
        for (int row = 0; row < kGlyphHeight; ++row)
            tables.narrowRows[byte][row] = static_cast<uint8_t>(glyph->rows[row]);
        // Byte 0x41 is 65, so it sets bit 1 of entry 8.
        tables.narrowPresent[byte >> 3] |= static_cast<uint8_t>(1u << (byte & 7));
    }
}

// Numbers the distinct bitmaps in the order they are met and points each code's slot at its
// number. False when the numbers run out.
bool FillWide(const HexFont& font, Cp932Decoder& decoder, Tables& tables) {
    // Codes that share a bitmap (the IBM and NEC copies) share a glyph.
    std::map<WideRows, uint16_t> seen;
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int trail = 0x40; trail < 0x100; ++trail) {
            const int leadSlot = FontLeadSlot(static_cast<unsigned char>(lead));
            const int trailSlot = FontTrailSlot(static_cast<unsigned char>(trail));
            // The loops cover more than the valid codes; a negative slot marks a byte that cannot
            // stand in that place.
            if (leadSlot < 0 || trailSlot < 0) continue;
            const unsigned char code[2] = {static_cast<unsigned char>(lead),
                                           static_cast<unsigned char>(trail)};
            const HexGlyph* glyph = FindGlyph(font, decoder, code, 2);
            if (!glyph) continue;
            WideRows rows;
            // An 8-pixel glyph is shifted by four to sit in the middle of the wide cell: 0xFF
            // becomes 0x0FF0, with four blank columns on either side.
            for (int row = 0; row < kGlyphHeight; ++row)
                rows[row] = static_cast<uint16_t>(glyph->width == 8 ? glyph->rows[row] << 4
                                                                    : glyph->rows[row]);
            // The number offered is the one the next new bitmap would get. If the bitmap is known
            // already, emplace keeps the old entry and at->second is its earlier number.
            auto [at, added] = seen.emplace(rows, static_cast<uint16_t>(tables.wideRows.size()));
            if (added) {
                // kFontNoGlyph marks an empty slot, so no glyph may take it as its number.
                if (tables.wideRows.size() >= kFontNoGlyph) return false;
                tables.wideRows.push_back(rows);
            }
            // One row of trail slots for each lead slot.
            tables.wideIndex[leadSlot * kFontTrailCount + trailSlot] = at->second;
        }
    }
    return true;
}

bool Write(const std::string& path, const Tables& tables) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) return false;
    std::fprintf(out, "// Made by scripts/font_table.sh from GNU Unifont; not to be edited.\n");
    // The generated source needs this header for the constants in its array bounds.
    std::fprintf(out, "#include \"kit/draw/font_table.h\"\n\n");
    std::fprintf(out, "const uint8_t kFontNarrowRows[256][kGlyphHeight] = {\n");
    for (const auto& glyph : tables.narrowRows) {
        std::fprintf(out, "{");
        for (uint8_t row : glyph) std::fprintf(out, "0x%02X,", row);
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n\nconst uint8_t kFontNarrowPresent[32] = {");
    for (uint8_t bits : tables.narrowPresent) std::fprintf(out, "0x%02X,", bits);
    std::fprintf(out, "};\n\nconst uint16_t kFontWideIndex[kFontLeadCount * kFontTrailCount] = {");
    // Starts a new line after every sixteen entries.
    for (size_t i = 0; i < tables.wideIndex.size(); ++i)
        std::fprintf(out, "%s%u,", i % 16 ? "" : "\n", tables.wideIndex[i]);
    std::fprintf(out, "\n};\n\nconst uint16_t kFontWideRows[][kGlyphHeight] = {\n");
    for (const WideRows& glyph : tables.wideRows) {
        std::fprintf(out, "{");
        for (uint16_t row : glyph) std::fprintf(out, "0x%04X,", row);
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n\nconst int kFontWideGlyphCount = %zu;\n", tables.wideRows.size());
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT.cpp FONT.hex [FALLBACK.hex...]\n", argv[0]);
        return 2;
    }
    HexFont font;
    // The order of the arguments is the order of preference, since a later file only fills the
    // gaps of the earlier ones.
    for (int i = 2; i < argc; ++i) {
        std::string error;
        if (!LoadHexFont(argv[i], font, error)) {
            std::fprintf(stderr, "make_font_table: %s\n", error.c_str());
            return 1;
        }
    }
    Cp932Decoder decoder;
    if (!decoder.ok()) {
        std::fprintf(stderr, "make_font_table: the C library cannot convert CP932\n");
        return 1;
    }
    // The tables are filled and checked in full before the output is opened.
    Tables tables;
    FillNarrow(font, decoder, tables);
    if (!FillWide(font, decoder, tables)) {
        std::fprintf(stderr, "make_font_table: too many glyphs for the index\n");
        return 1;
    }
    // A font without 'A' means the wrong file or a broken converter.
    if (!(tables.narrowPresent['A' >> 3] & 1u << ('A' & 7)) || tables.wideRows.empty()) {
        std::fprintf(stderr, "make_font_table: the font has no Latin or Japanese glyphs\n");
        return 1;
    }
    // Written aside first so that a failed run leaves no table behind.
    const std::string output = argv[1];
    // Next to the output, so the rename stays within one directory.
    const std::string partial = output + ".part";
    // The rename is tried only once Write has succeeded; when either fails, the partial file is
    // removed.
    if (!Write(partial, tables) || std::rename(partial.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "make_font_table: %s cannot be written\n", output.c_str());
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
