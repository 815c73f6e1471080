#include "kit/frame/frame_record.h"
#include "kit/kit_state.h"
#include "kit/text_encoding.h"
#include "platform/platform.h"
#include "testing/hex_bytes.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// The glyphs these tests draw, cut from the same Unifont release as the
// table by scripts/font_table.sh and read here on their own.
constexpr const char* kFontFiles[] = {VELMORA_SOURCE_DIR "/kit/frame/tests/unifont_sample.hex"};

constexpr uint32_t kBackground = 0x00102030;
constexpr int kColour = static_cast<int>(0xFF00FF80u);
constexpr uint32_t kInk = 0x0000FF80;

struct Glyph {
    int width = 0;
    std::vector<uint32_t> rows;  // the left column is bit width-1
};

// "XXXX:" and 32 or 64 hex digits, sixteen rows of equal length.
void AddHexLine(const std::string& line, std::map<uint32_t, Glyph>& glyphs) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    std::string hex = line.substr(colon + 1);
    while (!hex.empty() && !std::isxdigit(static_cast<unsigned char>(hex.back()))) hex.pop_back();
    const size_t perRow = hex.size() / 16;
    Glyph glyph;
    glyph.width = static_cast<int>(perRow * 4);
    for (size_t row = 0; row < 16; ++row)
        glyph.rows.push_back(
            static_cast<uint32_t>(std::stoul(hex.substr(row * perRow, perRow), nullptr, 16)));
    const auto codePoint = static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    glyphs.emplace(codePoint, glyph);  // the first file wins
}

const std::map<uint32_t, Glyph>& Unifont() {
    static const std::map<uint32_t, Glyph> font = [] {
        std::map<uint32_t, Glyph> glyphs;
        for (const char* path : kFontFiles) {
            std::ifstream in(path);
            EXPECT_TRUE(in.good()) << path;
            std::string line;
            while (std::getline(in, line)) AddHexLine(line, glyphs);
        }
        return glyphs;
    }();
    return font;
}

// One character cell of drawn text: a Unifont code point, or the stand-in.
constexpr uint32_t kStandIn = 0xFFFFFFFF;
struct Cell {
    int width;
    uint32_t codePoint;
};

class Frame {
public:
    Frame() : pixels_(static_cast<size_t>(kScreenWidth) * kScreenHeight, kBackground) {}
    void Put(int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight)
            pixels_[static_cast<size_t>(y) * kScreenWidth + x] = kInk;
    }
    const std::vector<uint32_t>& pixels() const { return pixels_; }

private:
    std::vector<uint32_t> pixels_;
};

// Glyphs as Unifont draws them, an 8-wide one centred in a 16-wide cell; the
// stand-in is a hollow box one pixel inside its cell.
Frame ExpectedText(int64_t x, int64_t y, const std::vector<Cell>& cells) {
    Frame frame;
    for (const Cell& cell : cells) {
        if (cell.codePoint == kStandIn) {
            for (int64_t c = 1; c < cell.width - 1; ++c) {
                frame.Put(x + c, y + 1);
                frame.Put(x + c, y + 14);
            }
            for (int64_t r = 1; r < 15; ++r) {
                frame.Put(x + 1, y + r);
                frame.Put(x + cell.width - 2, y + r);
            }
        } else {
            const auto found = Unifont().find(cell.codePoint);
            if (found == Unifont().end() || found->second.width > cell.width) {
                ADD_FAILURE() << "no glyph of width " << cell.width << " for U+" << std::hex
                              << cell.codePoint;
            } else {
                const Glyph& glyph = found->second;
                const int64_t left = x + (cell.width - glyph.width) / 2;
                for (int r = 0; r < 16; ++r)
                    for (int c = 0; c < glyph.width; ++c)
                        if (glyph.rows[r] >> (glyph.width - 1 - c) & 1) frame.Put(left + c, y + r);
            }
        }
        x += cell.width;
    }
    return frame;
}

void FillScreen(uint32_t value) {
    std::vector<uint32_t>& pixels = FrameForWriting().pixels;
    std::fill(pixels.begin(), pixels.end(), value);
}

// Returns how many pixels the text inks, to show the case is not empty.
int ExpectText(int x, int y, const char* text, const std::vector<Cell>& cells,
               const std::string& what) {
    FillScreen(kBackground);
    EXPECT_EQ(DrawTextAt(x, y, text, kColour, 0), 0) << what;
    const Frame expected = ExpectedText(x, y, cells);
    const std::vector<uint32_t>& actual = FrameForReading().pixels;
    int wrong = 0, inked = 0;
    std::string first;
    for (size_t i = 0; i < actual.size(); ++i) {
        inked += expected.pixels()[i] == kInk;
        if (actual[i] == expected.pixels()[i]) continue;
        if (wrong++ == 0)
            first = "(" + std::to_string(i % kScreenWidth) + ", " +
                    std::to_string(i / kScreenWidth) + ")";
    }
    EXPECT_EQ(wrong, 0) << what << ": first wrong pixel at " << first;
    return inked;
}

TEST(DrawTextAt, FailsWithoutAStartedKitOrAText) {
    EXPECT_EQ(DrawTextAt(0, 0, "A", -1, 0), -1);
    ScopedKit kit;
    EXPECT_EQ(DrawTextAt(0, 0, nullptr, -1, 0), -1);
    EXPECT_EQ(DrawTextAt(0, 0, "", -1, 0), 0);
    EXPECT_EQ(LitPixelCount(), 0);
}

// Unifont's 'A' and 'B', known by heart, so the bit order is not taken on trust.
TEST(DrawTextAt, DrawsUnifontsLetterA) {
    ScopedKit kit;
    ASSERT_EQ(DrawTextAt(0, 0,
                         "A\x82\xa0"
                         "B",
                         static_cast<int>(0xAB123456u), 0),
              0);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(PixelAt(x, 9), x >= 1 && x <= 6 ? 0x123456u : 0u) << x;       // A's bar: 7E
        EXPECT_EQ(PixelAt(x, 4), x == 3 || x == 4 ? 0x123456u : 0u) << x;       // A's top: 18
        EXPECT_EQ(PixelAt(24 + x, 4), x >= 1 && x <= 5 ? 0x123456u : 0u) << x;  // B's top: 7C
    }
    EXPECT_EQ(FrameForReading().Row(9)[1], 0x00123456u);
}

TEST(DrawTextAt, DecodesCp932) {
    ScopedKit kit;
    struct Case {
        const char* text;
        std::vector<Cell> cells;
    };
    // clang-format off
    const Case cases[] = {
        {"A", {{8, 'A'}}},
        {"A\x82\xa0" "B", {{8, 'A'}, {16, 0x3042}, {8, 'B'}}},
        {"A B", {{8, 'A'}, {8, ' '}, {8, 'B'}}},
        {"\\~", {{8, 0x5C}, {8, 0x7E}}},
        {"\xb1\xdf\xa1", {{8, 0xFF71}, {8, 0xFF9F}, {8, 0xFF61}}},  // one-byte kana
        {"\x81\x60\x83\x8b", {{16, 0xFF5E}, {16, 0x30EB}}},
        {"\x8f\x63\x9f\xfc\xe0\x40\xea\xa4",
         {{16, 0x7E26}, {16, 0x6ECC}, {16, 0x6F3E}, {16, 0x7199}}},
        {"\x81\x8b\x83\x9f", {{16, 0x00B0}, {16, 0x0391}}},  // 8-wide glyphs in 16-wide cells
        {"\x87\x40\xfa\x40\xee\xef", {{16, 0x2460}, {16, 0x2170}, {16, 0x2170}}},
        {"\x82\x20" "A", {{16, kStandIn}, {8, 'A'}}},  // no such trail byte
        {"\x82\x7f\x82\xfd\x9f\x3f", {{16, kStandIn}, {16, kStandIn}, {16, kStandIn}}},
        {"\xf0\x40\xf9\xfc", {{16, kStandIn}, {16, kStandIn}}},  // user-defined: no glyph
        {"\x80\xa0\xfd\xfe\xff", {{8, kStandIn}, {8, kStandIn}, {8, kStandIn}, {8, kStandIn},
                                  {8, kStandIn}}},
        {"A\nB\t\x1b\x7f\x01", {{8, 'A'}, {8, kStandIn}, {8, 'B'}, {8, kStandIn}, {8, kStandIn},
                                {8, kStandIn}, {8, kStandIn}}},  // no byte is a command
        {"A\x82", {{8, 'A'}, {8, kStandIn}}},  // a lead byte without its trail
        {"\xfc", {{8, kStandIn}}},
    };
    // clang-format on
    int at = 0;
    for (const Case& c : cases) {
        const int x = 3 + 37 * at % 400, y = 5 + 29 * at++;
        EXPECT_GT(ExpectText(x, y, c.text, c.cells, Hex(c.text)), 0) << Hex(c.text);
    }
}

// One CP932 character's code point, by the system's converter rather than
// the kit's.
bool CodePointOf(std::string one, uint32_t* codePoint) {
#ifdef _WIN32
    wchar_t out[2];
    const int made = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, one.data(),
                                         static_cast<int>(one.size()), out, 2);
    *codePoint = made == 1 ? out[0] : 0;  // the game's texts keep to the BMP
    return made == 1;
#else
    iconv_t converter = iconv_open("UTF-32LE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    unsigned char out[4] = {};
    char* in = one.data();
    size_t inLeft = one.size(), outLeft = sizeof out;
    char* outAt = reinterpret_cast<char*>(out);
    const bool converted =
        iconv(converter, &in, &inLeft, &outAt, &outLeft) != static_cast<size_t>(-1) &&
        inLeft == 0 && outLeft == 0;
    iconv_close(converter);
    *codePoint = out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
    return converted;
#endif
}

// Cells for a text whose every character must have a glyph.
std::vector<Cell> GlyphCells(const std::string& text) {
    std::vector<Cell> cells;
    for (size_t i = 0; i < text.size();) {
        const size_t length = IsCp932LeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        uint32_t codePoint = 0;
        EXPECT_TRUE(CodePointOf(text.substr(i, length), &codePoint))
            << "not CP932 at byte " << i << " of " << Hex(text);
        cells.push_back({static_cast<int>(8 * length), codePoint});
        i += length;
    }
    return cells;
}

TEST(DrawTextAt, GameTextsHaveEveryGlyph) {
    ScopedKit kit;
    // clang-format off
    const char* texts[] = {
        "\x81\xaa\x81\xab:\x91\x80\x8d\xec, Enter:\x8c\x88\x92\xe8 "
        "\x82\xc6\x82\xc8\x82\xc1\x82\xc6\x82\xe9\x82\xe6",  // ↑↓:操作, Enter:決定 となっとるよ
        "SPACE\x83\x4c\x81\x5b:\x8b\xca\x82\xf0\x97\x8e\x82\xc6\x82\xb7",  // SPACEキー:玉を落とす
        "\x81\xa9\x81\xa8:\x97\x8e\x82\xc6\x82\xb7\x8f\xea\x8f\x8a\x91\x49\x91\xf0",  // ←→:落とす場所選択
        "\x81\x60\x83\x8b\x81\x5b\x83\x8b\x81\x60",                       // ～ルール～
        "\x8f\x63\x81\x45\x89\xa1\x81\x45\x82\xc8\x82\xc8\x82\xdf\x82\xcc",  // 縦・横・ななめの
        "\x82\xa2\x82\xb8\x82\xea\x82\xa9\x82\xf0"
        "4\x82\xc2\x95\xc0\x82\xd7\x82\xbd\x82\xe7",  // いずれかを4つ並べたら
        "\x8f\x9f\x82\xbf",                          // 勝ち
        "Esc\x82\xc5\x8f\x49\x97\xb9",               // Escで終了
        "win 1P", "win 2P", "->",
    };
    // clang-format on
    for (const char* text : texts) {
        const std::vector<Cell> cells = GlyphCells(text);
        EXPECT_GT(ExpectText(20, 200, text, cells, Hex(text)), 0) << Hex(text);
    }
}

// Two pages of memory, the second one unreadable.
class GuardedPages {
public:
    GuardedPages() {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        void* area = VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD before = 0;
        if (area && VirtualProtect(static_cast<char*>(area) + page_, page_, PAGE_NOACCESS, &before))
            area_ = static_cast<char*>(area);
#else
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* area =
            mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (area != MAP_FAILED && mprotect(static_cast<char*>(area) + page_, page_, PROT_NONE) == 0)
            area_ = static_cast<char*>(area);
#endif
    }
    ~GuardedPages() {
        if (!area_) return;
#ifdef _WIN32
        VirtualFree(area_, 0, MEM_RELEASE);
#else
        munmap(area_, 2 * page_);
#endif
    }
    GuardedPages(const GuardedPages&) = delete;
    GuardedPages& operator=(const GuardedPages&) = delete;
    // The first unreadable byte; nullptr when the pages could not be made.
    char* guard() const { return area_ ? area_ + page_ : nullptr; }

private:
    char* area_ = nullptr;
    size_t page_ = 0;
};

// The text sits at the very end of readable memory: a read past its end
// faults.
TEST(DrawTextAt, LeadByteBeforeTheEndReadsNoFurther) {
    ScopedKit kit;
    const GuardedPages pages;
    char* const guard = pages.guard();
    ASSERT_NE(guard, nullptr);
    struct Case {
        const char* text;
        std::vector<Cell> cells;
    };
    const Case cases[] = {
        {"A\x82", {{8, 'A'}, {8, kStandIn}}},
        {"\xe0", {{8, kStandIn}}},
        {"\x82\xa0\x9f", {{16, 0x3042}, {8, kStandIn}}},
    };
    for (const Case& c : cases) {
        const size_t size = std::strlen(c.text) + 1;
        char* text = guard - size;
        std::memcpy(text, c.text, size);
        ExpectText(600, 400, text, c.cells, Hex(c.text));
    }
}

TEST(DrawTextAt, ClipsToTheScreenAnywhere) {
    ScopedKit kit;
    // The last glyph inks its bottom row and its middle columns.
    const char* text = "A\x82\xa0\n\x8f\x63\x84\xa0";
    const std::vector<Cell> cells = {
        {8, 'A'}, {16, 0x3042}, {8, kStandIn}, {16, 0x7E26}, {16, 0x2502}};
    struct Case {
        int x, y;
        bool shows;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, true},          {-4, 10, true},       {-20, 10, true},     {-56, 10, true},
        {-57, 10, false},      {630, 100, true},     {636, 464, true},    {638, 470, true},
        {640, 100, false},     {100, -9, true},      {100, -15, true},    {100, -16, false},
        {100, 479, true},      {100, 480, false},    {-30, -12, true},    {620, 476, true},
        {INT_MIN, 0, false},   {INT_MAX, 0, false},  {0, INT_MIN, false}, {0, INT_MAX, false},
        {INT_MAX, INT_MAX, false}, {INT_MIN, INT_MIN, false}, {INT_MAX - 7, 0, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::string what = "at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
        EXPECT_EQ(ExpectText(c.x, c.y, text, cells, what) > 0, c.shows) << what;
    }

    // A long text from far off the left edge comes into view.
    const std::string many(100, 'A');
    const std::vector<Cell> manyCells(100, Cell{8, 'A'});
    EXPECT_GT(ExpectText(-796, 50, many.c_str(), manyCells, "100 As from -796"), 0);
    EXPECT_EQ(ExpectText(INT_MIN, 50, many.c_str(), manyCells, "100 As from INT_MIN"), 0);
}

}  // namespace
