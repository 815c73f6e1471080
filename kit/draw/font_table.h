// The CP932 font, made from GNU Unifont by tools/font_gen when the kit is
// built; the tables live in the generated source.
#ifndef VELMORA_KIT_DRAW_FONT_TABLE_H
#define VELMORA_KIT_DRAW_FONT_TABLE_H

#include <cstdint>

constexpr int kGlyphHeight = 16;

// One-byte characters: 8 wide, bit 7 is the left column.
extern const uint8_t kFontNarrowRows[256][kGlyphHeight];
// Bit (byte & 7) of entry (byte >> 3) is set when the byte has a glyph.
extern const uint8_t kFontNarrowPresent[32];

// Two-byte characters: lead 0x81-0x9F, 0xE0-0xFC and trail 0x40-0x7E,
// 0x80-0xFC give a slot in kFontWideIndex, which names a glyph in
// kFontWideRows or holds kFontNoGlyph.
constexpr int kFontLeadCount = 31 + 29;
constexpr int kFontTrailCount = 63 + 125;
constexpr uint16_t kFontNoGlyph = 0xFFFF;
extern const uint16_t kFontWideIndex[kFontLeadCount * kFontTrailCount];
// 16 wide, bit 15 is the left column; an 8-wide glyph comes centred.
extern const uint16_t kFontWideRows[][kGlyphHeight];
extern const int kFontWideGlyphCount;

// -1 for a byte that cannot lead.
inline int FontLeadSlot(unsigned char lead) {
    if (lead >= 0x81 && lead <= 0x9F) return lead - 0x81;
    if (lead >= 0xE0 && lead <= 0xFC) return 31 + (lead - 0xE0);
    return -1;
}

// -1 for a byte that cannot trail.
inline int FontTrailSlot(unsigned char trail) {
    if (trail >= 0x40 && trail <= 0x7E) return trail - 0x40;
    if (trail >= 0x80 && trail <= 0xFC) return 63 + (trail - 0x80);
    return -1;
}

#endif
