// CP932 text in the compiled-in Unifont glyphs.
#include "kit/draw/font_table.h"
#include "kit/draw/raster.h"
#include "kit/draw/surface.h"
#include "kit/text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// What a character without a glyph shows: a hollow box one pixel inside its
// cell, so that neighbouring boxes stay apart. Rows are 16 bits, left first.
struct StandIn {
    uint16_t rows[kGlyphHeight];
};

// Builds the box by shifting bits, with column c held at bit 15 - c. For width 8 the sides are
// 0x4000 | 0x0200, columns 1 and 6, and the edge is 0x7E00, columns 1 to 6; for width 16 they are
// 0x4002 and 0x7FFE. The first and last rows stay zero from the initializer.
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

// One presence bit per byte value, lowest bit first: 0x41 is bit 1 of entry 8.
bool HasNarrowGlyph(unsigned char byte) {
    return (kFontNarrowPresent[byte >> 3] >> (byte & 7) & 1) != 0;
}

// Expects a lead byte that CharacterBytes has accepted, since only the trail slot is checked here.
// A bad trail and a pair without a glyph both give the wide box, so the result is never null.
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

// Turns the clip into glyph rows: with y = -5 and clipTop = 0 drawing starts at glyph row 5. Text
// wholly above or below the clip gives first >= end, which callers must test. The 64-bit y keeps
// the subtractions from overflowing.
RowSpan RowsIn(int64_t y, int clipTop, int clipBottom) {
    return RowSpan{static_cast<int>(std::clamp<int64_t>(clipTop - y, 0, kGlyphHeight)),
                   static_cast<int>(std::clamp<int64_t>(clipBottom - y, 0, kGlyphHeight)), y};
}

// Rows are 16 bits with the left column at bit 15; narrow ones are shifted up.
void DrawCell(Surface& target, const KitRect& clip, const RowSpan& rows, int64_t left, int width,
              const uint16_t* wideRows, const uint8_t* narrowRows, uint32_t pixel) {
    // Columns within the cell that the clip leaves; left may be negative when the cell hangs over
    // the left side.
    const int firstColumn = static_cast<int>(std::clamp<int64_t>(clip.left - left, 0, 16));
    const int endColumn = static_cast<int>(std::clamp<int64_t>(clip.right - left, 0, width));
    if (firstColumn >= endColumn) return;
    // Columns 3 to 7 of a narrow cell give 0x1FFF & 0xFF00 = 0x1F00. The early return above keeps
    // endColumn at 1 or more, so the shift stays below 16.
    const uint16_t visible =
        static_cast<uint16_t>((0xFFFFu >> firstColumn) & (0xFFFFu << (16 - endColumn)));
    for (int row = rows.first; row < rows.end; ++row) {
        const unsigned bits =
            (wideRows ? wideRows[row] : static_cast<unsigned>(narrowRows[row]) << 8) & visible;
        if (!bits) continue;
        // The column mask and the row range are the only bounds on the writes below, so clip must
        // lie inside the target.
        uint32_t* out = target.Row(static_cast<int>(rows.top + row));
        // Only the set bits, lowest first: bit b is column 15 - b.
        for (unsigned rest = bits; rest; rest &= rest - 1)
            out[left + 15 - __builtin_ctz(rest)] = pixel;
    }
}

// Every byte is a character, control bytes included; a lead byte with
// nothing after it stands for itself, as a stand-in.
int CharacterBytes(const unsigned char* at, const unsigned char* end) {
    return IsCp932LeadByte(*at) && at + 1 < end ? 2 : 1;
}

int CellWidth(int bytes) { return bytes == 2 ? 16 : 8; }

}  // namespace

// Reads args.length bytes from `bytes` and does not look at args.offset, so the pointer must
// already stand at the first character, on a character boundary.
void RasterText(Surface& target, const KitRect& clip, const TextArgs& args,
                const unsigned char* bytes) {
    const RowSpan rows = RowsIn(args.y, clip.top, clip.bottom);
    if (rows.first >= rows.end) return;
    const unsigned char* end = bytes + args.length;
    for (int64_t pen = args.x; bytes < end && pen < clip.right;) {
        const int size = CharacterBytes(bytes, end);
        const int width = CellWidth(size);
        // A cell that ends at or before the clip's left side is not drawn, but its bytes and width
        // still count, so later characters keep their place.
        if (pen + width > clip.left) {
            if (size == 2)
                DrawCell(target, clip, rows, pen, 16, WideGlyph(bytes[0], bytes[1]), nullptr,
                         args.pixel);
            else if (HasNarrowGlyph(bytes[0]))
                DrawCell(target, clip, rows, pen, 8, nullptr, kFontNarrowRows[bytes[0]],
                         args.pixel);
            else
                DrawCell(target, clip, rows, pen, 8, kNarrowStandIn.rows, nullptr, args.pixel);
        }
        bytes += size;
        pen += width;
    }
}

// Trims a string to the characters that show on a width by height surface and gives the rectangle
// they touch. Returns false, with the outputs untouched, when nothing would show. args->pixel is
// not set here.
bool TextBounds(int x, int y, const unsigned char* bytes, size_t length, int width, int height,
                TextArgs* args, const unsigned char** first, KitRect* bounds) {
    const RowSpan rows = RowsIn(y, 0, height);
    if (rows.first >= rows.end) return false;
    const unsigned char* end = bytes + length;
    int64_t pen = x;
    // Drops whole cells off the left side. Eight-pixel cells from x = -20 lose two, leaving pen at
    // -4 with half a cell showing. The walk starts at the first byte because a trail byte can look
    // like a lead byte.
    while (bytes < end) {
        const int size = CharacterBytes(bytes, end);
        if (pen + CellWidth(size) > 0) break;
        bytes += size;
        pen += CellWidth(size);
    }
    const unsigned char* start = bytes;
    const int64_t startPen = pen;
    while (bytes < end && pen < width) {
        const int size = CharacterBytes(bytes, end);
        bytes += size;
        pen += CellWidth(size);
    }
    // Reached with an empty string, with text that ends left of the surface, or with a pen already
    // at or past width.
    if (bytes == start) return false;
    args->x = static_cast<int>(startPen);
    args->y = y;
    args->offset = 0;
    // The length counts from *first and ends after a whole character, so RasterText splits the
    // bytes the same way.
    args->length = static_cast<uint32_t>(bytes - start);
    *first = start;
    *bounds = KitRect{static_cast<int>(std::max<int64_t>(startPen, 0)),
                      static_cast<int>(std::max<int64_t>(y, 0)),
                      static_cast<int>(std::min<int64_t>(pen, width)),
                      static_cast<int>(std::min<int64_t>(int64_t{y} + kGlyphHeight, height))};
    return true;
}
