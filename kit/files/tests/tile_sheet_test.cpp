/*
 * Checks LoadTileSheet from the outside: sheets are written as PNG files, cut into tiles, and the
 * tiles drawn so that the screen shows which pixels each one holds. Sheet colours encode their own
 * position, which lets a drawn pixel be traced back to its place in the sheet. The failure tests
 * fill the handle array with a marker first, and so can tell entries left alone from entries
 * written and then reset to -1.
 */
#include "kit/frame/frame_record.h"
#include "kit/kit_state.h"
#include "platform/platform.h"
#include "testing/png_fixtures.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kSentinel = 0x7777;
// Neither black nor a colour used for the special pixels, so a transparent pixel and a drawn black
// one look different on it.
constexpr uint32_t kBackground = 0x406080;

// Each pixel tells where it came from: x in red, y in green.
uint32_t SheetColour(int x, int y) {
    // The constant blue keeps even (0, 0) from being black, which a sheet without alpha treats as
    // transparent.
    return static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x80);
}

std::vector<uint32_t> SheetPixels(int width, int height, uint32_t alpha) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(alpha << 24 | SheetColour(x, y));
    return pixels;
}

void WriteSheet(int width, int height) {
    WritePng("sheet.png", TruecolourPng(width, height, SheetPixels(width, height, 0xFF), false));
}

struct SheetCase {
    int width, height;
    // Expected sizes after trimming: tile i has the width of column i % 4 and the height of row i
    // / 4.
    int columnWidths[4];
    int rowHeights[3];
};

// The game's own call: twelve 40 x 40 tiles, four across and three down.
TEST(LoadTileSheet, CutsTilesFromTheTopLeftAndTrimsThoseOverTheEdge) {
    ScopedKit kit;
    // The second sheet is larger than the grid, and its surplus is ignored. In the others the edge
    // trims the last tiles: 139 - 120 leaves 19 columns and 100 - 80 leaves 20 rows.
    const SheetCase cases[] = {
        {160, 120, {40, 40, 40, 40}, {40, 40, 40}},
        {200, 150, {40, 40, 40, 40}, {40, 40, 40}},
        {121, 81, {40, 40, 40, 1}, {40, 40, 1}},
        {139, 100, {40, 40, 40, 19}, {40, 40, 20}},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        WriteSheet(c.width, c.height);
        int handles[12];
        std::fill(std::begin(handles), std::end(handles), kSentinel);
        ASSERT_EQ(LoadTileSheet("sheet.png", 12, 4, 3, 40, 40, handles, 0), 0);
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(testing::Message() << "tile " << i);
            const int width = c.columnWidths[i % 4];
            const int height = c.rowHeights[i / 4];
            // The picture is drawn centred on (320, 240), with odd sizes rounded down: a 19 wide
            // tile starts at 320 - 9 = 311.
            const int left = 320 - width / 2;
            const int top = 240 - height / 2;
            // Without clearing, pixels of the tile before would be counted below.
            ClearTarget(nullptr);
            ASSERT_EQ(DrawImageRotated(320, 240, 1.0, 0.0, handles[i], 1, 0), 0);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(PixelAt(left + x, top + y),
                              SheetColour(40 * (i % 4) + x, 40 * (i / 4) + y))
                        << x << ", " << y;
            // The loop has matched the tile's own area, so an equal count shows that nothing was
            // drawn outside it.
            EXPECT_EQ(LitPixelCount(), width * height);
        }
        // Sorting brings equal handles side by side, where adjacent_find sees them.
        std::sort(std::begin(handles), std::end(handles));
        EXPECT_EQ(std::adjacent_find(std::begin(handles), std::end(handles)), std::end(handles))
            << "two tiles share a handle";
    }
}

struct AlphaCase {
    const char* name;
    bool withAlpha;
    uint32_t first, second;  // the tile's first two pixels
    uint32_t drawnFirst, drawnSecond;
};

// With alpha, only the alpha decides: white with alpha 0 vanishes and opaque black is drawn.
// Without it, black is the transparent colour.
TEST(LoadTileSheet, TilesKeepTheSheetsTransparencyRule) {
    ScopedKit kit;
    const AlphaCase cases[] = {
        {"rgba", true, 0x00FFFFFF, 0xFF000000, kBackground, 0x000000},
        {"rgb", false, 0x000000, 0x123456, kBackground, 0x123456},
    };
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels = SheetPixels(160, 120, 0xFF);
        // The top-left of tile 5 is (40, 40).
        pixels[40 * 160 + 40] = c.first;
        // Tile 5 is column 1, row 1 of the grid, so this is its second pixel.
        pixels[40 * 160 + 41] = c.second;
        WritePng("sheet.png", TruecolourPng(160, 120, pixels, c.withAlpha));
        int handles[12];
        ASSERT_EQ(LoadTileSheet("sheet.png", 12, 4, 3, 40, 40, handles, 0), 0);
        std::vector<uint32_t>& screen = FrameForWriting().pixels;
        std::fill(screen.begin(), screen.end(), kBackground);
        // A 40 x 40 tile centred on (120, 120) has its top-left at (100, 100); x = 102 there is
        // sheet column 42.
        ASSERT_EQ(DrawImageRotated(120, 120, 1.0, 0.0, handles[5], 1, 0), 0);
        EXPECT_EQ(PixelAt(100, 100), c.drawnFirst);
        EXPECT_EQ(PixelAt(101, 100), c.drawnSecond);
        EXPECT_EQ(PixelAt(102, 100), SheetColour(42, 40));
    }
}

struct FailCase {
    const char* name;
    int sheetWidth, sheetHeight;
    int count, across, down, tileWidth, tileHeight;
    int made;  // tiles cut before the one that lies outside, then set to -1
};

TEST(LoadTileSheet, ATileOutsideThePictureFailsTheCallAndFreesTheOthers) {
    ScopedKit kit;
    // Tiles are cut in order until one starts outside. At 120 wide, tile 3 starts at x = 120,
    // after 3 were made; at 80 high, tile 8 starts at y = 80. INT_MAX across puts every tile in
    // one row, so tile 4 starts at x = 160. With INT_MAX wide tiles, tile 0 is trimmed to the
    // sheet and tile 1 starts far outside.
    const FailCase cases[] = {
        {"120 wide", 120, 120, 12, 4, 3, 40, 40, 3},
        {"80 high", 160, 80, 12, 4, 3, 40, 40, 8},
        {"one tile of a picture", 40, 40, 12, 4, 3, 40, 40, 1},
        {"grid larger than int", 160, 120, 12, INT_MAX, INT_MAX, 40, 40, 4},
        {"tiles as wide as int", 160, 120, 2, 2, 1, INT_MAX, 40, 1},
        {"tiles as high as int", 160, 120, 2, 1, 2, 40, INT_MAX, 1},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSheet(c.sheetWidth, c.sheetHeight);
        std::vector<int> handles(static_cast<size_t>(c.count), kSentinel);
        EXPECT_EQ(LoadTileSheet("sheet.png", c.count, c.across, c.down, c.tileWidth, c.tileHeight,
                                handles.data(), 0),
                  -1);
        // The failing tile and those after it keep the marker; only handles already made are
        // reset.
        const int written = static_cast<int>(
            std::count_if(handles.begin(), handles.end(), [](int h) { return h != kSentinel; }));
        EXPECT_EQ(written, c.made);
        for (int handle : handles) {
            if (handle != kSentinel) {
                EXPECT_EQ(handle, -1) << "the tiles made are given back";
            }
        }
        EXPECT_EQ(LitPixelCount(), 0);
    }
    // The kit's log collects all the cases; the line sought comes from the first.
    std::ifstream file(kit.dir() + "/Log.txt", std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find("sheet.png: tile 3 at (120, 0) lies outside the 120 x 120 picture"),
              std::string::npos)
        << log;
}

struct ArgumentCase {
    const char* name;
    int count, across, down, tileWidth, tileHeight;
    bool withHandles;
};

// The sheet exists and is good, so each refusal comes from the arguments; 13 tiles, for one, do
// not fit a 4 x 3 grid.
TEST(LoadTileSheet, RefusesBadRequestsWithoutTouchingTheHandles) {
    ScopedKit kit;
    WriteSheet(160, 120);
    // clang-format off
    const ArgumentCase cases[] = {
        {"no tiles", 0, 4, 3, 40, 40, true},      {"negative count", -1, 4, 3, 40, 40, true},
        {"none across", 12, 0, 3, 40, 40, true},  {"negative across", 12, -4, 3, 40, 40, true},
        {"none down", 12, 4, 0, 40, 40, true},    {"zero width", 12, 4, 3, 0, 40, true},
        {"negative width", 12, 4, 3, -40, 40, true}, {"zero height", 12, 4, 3, 40, 0, true},
        {"more than the grid", 13, 4, 3, 40, 40, true}, {"nowhere to put them", 12, 4, 3, 40, 40, false},
    };
    // clang-format on
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Larger than the largest count asked for, 13, so a wrongly accepted request would show as
        // changed entries, not as an overrun.
        int handles[16];
        std::fill(std::begin(handles), std::end(handles), kSentinel);
        EXPECT_EQ(LoadTileSheet("sheet.png", c.count, c.across, c.down, c.tileWidth, c.tileHeight,
                                c.withHandles ? handles : nullptr, 0),
                  -1);
        EXPECT_EQ(std::count(std::begin(handles), std::end(handles), kSentinel), 16);
    }
    int handles[12];
    std::fill(std::begin(handles), std::end(handles), kSentinel);
    // The request itself is valid here, so the call gets as far as the missing file, still before
    // a handle is written.
    EXPECT_EQ(LoadTileSheet("absent.png", 12, 4, 3, 40, 40, handles, 0), -1);
    EXPECT_EQ(std::count(std::begin(handles), std::end(handles), kSentinel), 12);
}

// Good file and good arguments, so only the kit not being started can refuse the call.
TEST(LoadTileSheet, FailsBeforeTheKitStarts) {
    ScopedWorkDir dir;
    WriteSheet(160, 120);
    int handles[12];
    std::fill(std::begin(handles), std::end(handles), kSentinel);
    EXPECT_EQ(LoadTileSheet("sheet.png", 12, 4, 3, 40, 40, handles, 0), -1);
    EXPECT_EQ(std::count(std::begin(handles), std::end(handles), kSentinel), 12);
}

}  // namespace
