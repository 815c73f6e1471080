// CP932 text in the compiled-in Unifont glyphs.
#include "platform/platform.h"

#include "kit/font_table.h"
#include "kit/kit_state.h"
#include "kit/text_encoding.h"

#include <algorithm>
#include <cstdint>

namespace {

// What a character without a glyph shows: a hollow box one pixel inside its
// cell, so that neighbouring boxes stay apart. Rows are 16 bits, left first.
struct StandIn {
    uint16_t rows[kGlyphHeight];
};

constexpr StandIn MakeStandIn(int width) {
    StandIn box{};
    const uint16_t sides = static_cast<uint16_t>(0x4000 | 0x8000 >> (width - 2));
    const uint16_t edge = static_cast<uint16_t>((0xFFFF << (16 - width + 2) & 0xFFFF) >> 1);
    for (int row = 1; row < kGlyphHeight - 1; ++row) box.rows[row] = sides;
    box.rows[1] = edge;
    box.rows[kGlyphHeight - 2] = edge;
    return box;
}

constexpr StandIn kNarrowStandIn = MakeStandIn(8);
constexpr StandIn kWideStandIn = MakeStandIn(16);

bool HasNarrowGlyph(unsigned char byte) {
    return (kFontNarrowPresent[byte >> 3] >> (byte & 7) & 1) != 0;
}

const uint16_t* WideGlyph(unsigned char lead, unsigned char trail) {
    const int trailSlot = FontTrailSlot(trail);
    if (trailSlot < 0) return kWideStandIn.rows;
    const uint16_t index = kFontWideIndex[FontLeadSlot(lead) * kFontTrailCount + trailSlot];
    return index == kFontNoGlyph ? kWideStandIn.rows : kFontWideRows[index];
}

// The rows of the target the text covers, already clipped.
struct RowSpan {
    int first;  // glyph row
    int end;
    int64_t top;
};

// Rows are 16 bits with the left column at bit 15; narrow ones are shifted up.
void DrawCell(Surface& target, const RowSpan& rows, int64_t left, int width,
              const uint16_t* wideRows, const uint8_t* narrowRows, uint32_t pixel) {
    const int firstColumn = static_cast<int>(std::max<int64_t>(0, -left));
    const int endColumn = static_cast<int>(std::min<int64_t>(width, target.width - left));
    if (firstColumn >= endColumn) return;
    const uint16_t visible =
        static_cast<uint16_t>((0xFFFFu >> firstColumn) & (0xFFFFu << (16 - endColumn)));
    for (int row = rows.first; row < rows.end; ++row) {
        const unsigned bits =
            (wideRows ? wideRows[row] : static_cast<unsigned>(narrowRows[row]) << 8) & visible;
        if (!bits) continue;
        uint32_t* out = target.Row(static_cast<int>(rows.top + row));
        // Only the set bits, lowest first: bit b is column 15 - b.
        for (unsigned rest = bits; rest; rest &= rest - 1)
            out[left + 15 - __builtin_ctz(rest)] = pixel;
    }
}

}  // namespace

int DrawTextAt(int x, int y, const char* text, int colour, int /*edgeColour*/) {
    Surface* target = KitDrawTarget();
    if (!target || !text) return -1;
    const uint32_t pixel = static_cast<uint32_t>(colour) & 0xFFFFFFu;
    const RowSpan rows{static_cast<int>(std::clamp<int64_t>(-int64_t{y}, 0, kGlyphHeight)),
                       static_cast<int>(std::clamp<int64_t>(int64_t{target->height} - y, 0,
                                                            kGlyphHeight)),
                       y};
    if (rows.first >= rows.end) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // Every byte is drawn as a character, control bytes included.
    for (int64_t pen = x; *bytes && pen < target->width;) {
        const unsigned char byte = *bytes++;
        if (IsCp932LeadByte(byte) && *bytes) {
            const uint16_t* glyph = WideGlyph(byte, *bytes++);
            if (pen + 16 > 0) DrawCell(*target, rows, pen, 16, glyph, nullptr, pixel);
            pen += 16;
        } else {
            // A lead byte with nothing after it lands here too, as a stand-in.
            if (pen + 8 > 0) {
                if (HasNarrowGlyph(byte))
                    DrawCell(*target, rows, pen, 8, nullptr, kFontNarrowRows[byte], pixel);
                else
                    DrawCell(*target, rows, pen, 8, kNarrowStandIn.rows, nullptr, pixel);
            }
            pen += 8;
        }
    }
    return 0;
}
