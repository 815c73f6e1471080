/*
 * Checks the PNG decoder on bytes built in memory, then LoadImageFile on files in a working
 * folder. The decoder tests run tables of cases: fixtures of different colour types with the
 * pixels they must give, and broken or oversized inputs with the start of the reason they must
 * give. Small helpers build a fixture or damage a copy of a good PNG. The file tests need a
 * started kit, except the last, and read the log only after the loads they check.
 */
#include "kit/files/image_decode.h"

#include "platform/platform.h"
#include "testing/png_fixtures.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Rows hold the packed samples as PNG stores them, leftmost pixel in the highest bits: 0xA0 at 1
// bit is 1, 0, 1, so white, black, white.
TestPng Samples(int width, int height, int colorType, int bitDepth, std::vector<uint8_t> rows) {
    TestPng fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.colorType = colorType;
    fixture.bitDepth = bitDepth;
    fixture.rows = std::move(rows);
    return fixture;
}

// A single row of palette indices; at 4 bits the byte 0x01 is index 0, then index 1. The alpha
// list may be shorter than the palette, and entries beyond it are opaque: {128} for two colours
// gives 0x80 and 0xFF.
TestPng Paletted(int bitDepth, std::vector<png_color> palette, std::vector<uint8_t> alpha,
                 int width, std::vector<uint8_t> row) {
    TestPng fixture = Samples(width, 1, PNG_COLOR_TYPE_PALETTE, bitDepth, std::move(row));
    fixture.palette = std::move(palette);
    fixture.paletteAlpha = std::move(alpha);
    return fixture;
}

// The key names one colour that tRNS makes transparent. The png_color_16 fields are index, red,
// green, blue, grey, so a grey key goes last and an RGB key in the middle three.
TestPng Keyed(TestPng fixture, png_color_16 key) {
    fixture.keyed = true;
    fixture.key = key;
    return fixture;
}

TestPng Interlaced(TestPng fixture) {
    fixture.interlaced = true;
    return fixture;
}

struct DecodeCase {
    const char* name;
    // Its width and height serve as the expected sides too.
    TestPng png;
    std::vector<uint32_t> pixels;  // expected, 0xAARRGGBB
    bool hasAlpha;
};

TEST(DecodePng, EveryColourTypeBecomesArgbWithTheRightAlphaRule) {
    const std::vector<uint32_t> nine = {0x010203, 0x102030, 0x203040, 0x304050, 0x405060,
                                        0x506070, 0x607080, 0x708090, 0x8090A0};
    std::vector<uint32_t> nineOpaque;
    // The fixture is RGB, so the decoder must supply the 0xFF alpha itself.
    for (uint32_t p : nine) nineOpaque.push_back(p | 0xFF000000u);

    // clang-format off
    const DecodeCase cases[] = {
        {"rgb", TruecolourPng(2, 1, {0x000000, 0x123456}, false), {0xFF000000, 0xFF123456},
         false},
        {"rgba keeps alpha, black included",
         TruecolourPng(3, 1, {0x80FF0000, 0x00123456, 0xFF000000}, true),
         {0x80FF0000, 0x00123456, 0xFF000000}, true},
        {"grey", Samples(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 200}), {0xFF000000, 0xFFC8C8C8},
         false},
        {"grey 1-bit", Samples(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}),
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}, false},
        {"grey 16-bit", Samples(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x7F, 0x7F}), {0xFF7F7F7F},
         false},
        {"grey+alpha loses its alpha", Samples(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0, 255, 200, 0}),
         {0xFF000000, 0xFFC8C8C8}, false},
        {"grey tRNS is ignored",
         Keyed(Samples(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 200}), png_color_16{0, 0, 0, 0, 200}),
         {0xFF000000, 0xFFC8C8C8}, false},
        {"palette 4-bit", Paletted(4, {{0, 0, 0}, {10, 20, 30}}, {}, 2, {0x01}),
         {0xFF000000, 0xFF0A141E}, false},
        {"palette tRNS", Paletted(8, {{200, 100, 0}, {0, 0, 0}}, {128}, 2, {0, 1}),
         {0x80C86400, 0xFF000000}, true},
        {"rgb tRNS",
         Keyed(TruecolourPng(2, 1, {0x123456, 0x000000}, false),
               png_color_16{0, 0x12, 0x34, 0x56, 0}),
         {0x00123456, 0xFF000000}, true},
        {"rgba 16-bit",
         Samples(1, 1, PNG_COLOR_TYPE_RGBA, 16, {0xAB, 0xAB, 0x01, 0x01, 0xFF, 0xFF, 0x80, 0x80}),
         {0x80AB01FF}, true},
        {"interlaced", Interlaced(TruecolourPng(3, 3, nine, false)), nineOpaque, false},
    };
    // clang-format on
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = EncodePng(c.png);
        Picture picture;
        std::string reason;
        // A refusal ends the whole test here, leaving later cases unrun; the trace names the case
        // that failed.
        ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), &picture, &reason)) << reason;
        EXPECT_EQ(picture.image.width, c.png.width);
        EXPECT_EQ(picture.image.height, c.png.height);
        EXPECT_EQ(picture.image.pixels, c.pixels);
        EXPECT_EQ(picture.hasAlpha, c.hasAlpha);
    }
}

// The product wraps at 32 bits and the shift leaves a 24-bit colour, 0x9E3779 for i = 1. Such
// varied pixels compress badly, which keeps IDAT long enough to be cut or changed inside its data.
std::vector<unsigned char> Varied16x16() {
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 256; ++i) pixels.push_back(i * 0x9E3779B9u >> 8);
    return EncodePng(TruecolourPng(16, 16, pixels, false));
}

// A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum. The search finds the
// type, so the result steps back to the length, and result + 8 is the first data byte.
size_t ChunkAt(const std::vector<unsigned char>& bytes, const char* type) {
    const auto at = std::search(bytes.begin(), bytes.end(), type, type + 4);
    EXPECT_NE(at, bytes.end()) << type;
    return static_cast<size_t>(at - bytes.begin()) - 4;  // the length field
}

// Works on a copy, so the good bytes serve every case. The size must not exceed the length, or
// resize would append zeros instead of cutting.
std::vector<unsigned char> Cut(std::vector<unsigned char> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// Inverting one bit is certain to change the byte, whatever it held.
std::vector<unsigned char> Flipped(std::vector<unsigned char> bytes, size_t at) {
    bytes[at] ^= 0x40;
    return bytes;
}

struct RefusedCase {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* reason;  // how the reason starts
};

TEST(DecodePng, RefusesBrokenAndOversizedInputWithAReason) {
    const std::vector<unsigned char> good = Varied16x16();
    const size_t idat = ChunkAt(good, "IDAT");
    const size_t iend = ChunkAt(good, "IEND");
    const std::string text = "GIF89a this is not a picture at all";

    // IHDR data fills bytes 16 to 28 and its checksum 29 to 32, so a cut at 20 ends after the
    // width and byte 30 is in the checksum. The IDAT case changes a data byte instead, and the
    // stored checksum no longer fits. 16384 x 1025 is one row of 16384 pixels over the limit.
    const RefusedCase cases[] = {
        {"empty", {}, "empty"},
        {"other format", {text.begin(), text.end()}, "not a PNG"},
        {"signature only", Cut(good, 8), "truncated"},
        {"inside IHDR", Cut(good, 20), "truncated"},
        {"inside IDAT", Cut(good, idat + 8 + 10), "truncated"},
        {"without IEND", Cut(good, iend), "truncated"},
        {"IHDR checksum", Flipped(good, 30), "damaged PNG"},
        {"IDAT checksum", Flipped(good, idat + 8 + 5), "damaged PNG"},
        {"zero width", PngDeclaring(0, 4), "damaged PNG"},
        {"100000 x 100000", PngDeclaring(100000, 100000), "too large"},
        {"one side too long", PngDeclaring(kMaxPictureSide + 1, 1), "too large"},
        {"other side too long", PngDeclaring(1, kMaxPictureSide + 1), "too large"},
        {"too many pixels", PngDeclaring(5000, 5000), "too large"},
        {"one row too many", PngDeclaring(kMaxPictureSide, 1025), "too large"},
        // At the limit the header passes; the token IDAT then fails.
        {"largest allowed", PngDeclaring(kMaxPictureSide, 1024), "damaged PNG"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        std::string reason;
        EXPECT_FALSE(DecodePng(c.bytes.data(), c.bytes.size(), &picture, &reason));
        // Searching backwards from position 0 can match only there, so this tests how the reason
        // starts.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        // Holds also for a cut inside IDAT, where the pixel memory had already been taken.
        EXPECT_TRUE(picture.image.pixels.empty());
        EXPECT_EQ(picture.image.width, 0);
    }
}

std::string ReadLog(const std::string& dir) {
    std::ifstream file(dir + "/Log.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Moves on by one character after each hit, so overlapping matches count: "aa" occurs twice in
// "aaa".
int Occurrences(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// Loading the same path again must make a new picture, not hand back the first handle.
TEST(LoadImageFile, GivesADistinctHandlePerLoad) {
    ScopedKit kit;
    WritePng("a.png", TruecolourPng(2, 2, {1, 2, 3, 4}, false));
    const int first = LoadImageFile("a.png", 0);
    const int second = LoadImageFile("a.png", 0);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_NE(first, second);
}

struct FileCase {
    const char* path;
    std::vector<unsigned char> bytes;  // written unless the case makes a directory
    bool directory;
    const char* reason;
};

// The paths are all different and none contains another, so counting a path in the log counts the
// lines about that file.
TEST(LoadImageFile, FailsWithOneLogLineNamingPathAndReason) {
    ScopedKit kit;
    const std::vector<unsigned char> good = Varied16x16();
    const std::string text = "just some words";
    const FileCase cases[] = {
        {"zero.png", {}, false, "empty"},
        {"cut.png", Cut(good, good.size() / 2), false, "truncated"},
        {"words.png", {text.begin(), text.end()}, false, "not a PNG"},
        {"folder.png", {}, true, "not a file"},
        {"huge.png", PngDeclaring(100000, 100000), false, "too large"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.directory)
            ASSERT_TRUE(std::filesystem::create_directory(c.path));
        else
            WriteBytes(c.path, c.bytes);
        EXPECT_EQ(LoadImageFile(c.path, 0), -1);
    }
    // Kept out of the table because each case there first creates something at its path.
    EXPECT_EQ(LoadImageFile("absent.png", 0), -1);

    const std::string log = ReadLog(kit.dir());
    for (const FileCase& c : cases) {
        const std::string line = std::string(c.path) + ": " + c.reason;
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        // Exactly one mention means that a failure is neither logged twice nor followed by a
        // success line.
        EXPECT_EQ(Occurrences(log, c.path), 1) << log;
    }
    EXPECT_NE(log.find("absent.png: missing"), std::string::npos) << log;
}

// The file exists and is a good PNG, so the missing kit is what makes the load fail.
TEST(LoadImageFile, FailsBeforeTheKitStarts) {
    ScopedWorkDir dir;
    WritePng("a.png", TruecolourPng(1, 1, {0xFFFFFF}, false));
    EXPECT_EQ(LoadImageFile("a.png", 0), -1);
}

}  // namespace
