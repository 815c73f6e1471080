// Tiny PNG files made by the tests themselves, in any colour type the
// decoder meets, plus hand-built headers that no encoder would write.
#ifndef VELMORA_TESTING_PNG_FIXTURES_H
#define VELMORA_TESTING_PNG_FIXTURES_H

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Turns a picture described by plain fields into PNG bytes through libpng, or builds the bytes
// chunk by chunk when the header is to claim what the data does not hold. A TestPng is filled in
// by hand or from 0xAARRGGBB pixels and goes through EncodePng, which lends its rows to the libpng
// calls; WritePng then stores the result. The hand-built route needs only zlib, for the checksums
// and the packed data. Failures to encode or write are reported as test failures, not returned.
struct TestPng {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;  // packed samples, top row first, as stored
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;  // tRNS of a palette picture
    bool keyed = false;                 // tRNS of a grey or RGB picture
    png_color_16 key{};
};

namespace png_fixture_detail {

// The io pointer is the vector given to png_set_write_fn, so the pieces libpng emits line up at
// its end in order.
inline void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector has nothing to flush, but a null callback would make libpng use its own, which takes
// the io pointer for a FILE.
inline void Flush(png_structp) {}

// Everything with a destructor lives in the caller, outside the setjmp.
inline bool Encode(const TestPng& fixture, png_bytep* rowPointers,
                   std::vector<unsigned char>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One check covers both creations, as info stays null without png, and the destroy call
    // accepts null for either.
    if (!info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // libpng reports an error by jumping back here, so this stands before the calls that can fail.
    // Bytes already appended stay in `out`.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, Append, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(fixture.width),
                 static_cast<png_uint_32>(fixture.height), fixture.bitDepth, fixture.colorType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty())
        png_set_PLTE(png, info, fixture.palette.data(), static_cast<int>(fixture.palette.size()));
    if (!fixture.paletteAlpha.empty())
        png_set_tRNS(png, info, fixture.paletteAlpha.data(),
                     static_cast<int>(fixture.paletteAlpha.size()), nullptr);
    // The transparency is set before png_write_info, which writes the chunks that come ahead of
    // the picture data.
    if (fixture.keyed) png_set_tRNS(png, info, nullptr, 0, &fixture.key);
    png_write_info(png, info);
    // This call makes all the Adam7 passes itself, so whole rows are given once, interlaced or
    // not.
    png_write_image(png, rowPointers);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

inline void AppendBigEndian(std::vector<unsigned char>* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<unsigned char>(value >> shift));
}

// The length counts the data alone, while the CRC covers type and data: IHDR states 13 but is
// summed over 17 bytes.
inline void AppendChunk(std::vector<unsigned char>* out, const char* type,
                        const std::vector<unsigned char>& data) {
    AppendBigEndian(out, static_cast<uint32_t>(data.size()));
    // Kept as an offset, since the inserts below may move the vector's storage.
    const size_t typeAt = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    const uLong crc = crc32(0, out->data() + typeAt, static_cast<uInt>(4 + data.size()));
    AppendBigEndian(out, static_cast<uint32_t>(crc));
}

}  // namespace png_fixture_detail

// The row length comes from the data: 12 bytes at height 2 make rows of 6, two RGB pixels each.
// Height must not be 0, and `rows` must hold every row in full, because libpng reads as many bytes
// as width, colour type and depth call for without knowing the vector's size.
inline std::vector<unsigned char> EncodePng(const TestPng& fixture) {
    const size_t stride = fixture.rows.size() / static_cast<size_t>(fixture.height);
    std::vector<png_bytep> rowPointers(static_cast<size_t>(fixture.height));
    for (size_t y = 0; y < rowPointers.size(); ++y)
        rowPointers[y] = const_cast<png_bytep>(fixture.rows.data() + y * stride);
    std::vector<unsigned char> out;
    if (!png_fixture_detail::Encode(fixture, rowPointers.data(), &out))
        ADD_FAILURE() << "the test PNG could not be encoded";
    return out;
}

// pixels: 0xAARRGGBB; withAlpha false writes RGB and drops the top byte.
inline TestPng TruecolourPng(int width, int height, const std::vector<uint32_t>& pixels,
                             bool withAlpha) {
    TestPng fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.colorType = withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
    // Samples go out in PNG's order, red, green, blue, then alpha: 0x80FF4020 becomes FF 40 20 80.
    for (uint32_t p : pixels) {
        fixture.rows.push_back(static_cast<uint8_t>(p >> 16));
        fixture.rows.push_back(static_cast<uint8_t>(p >> 8));
        fixture.rows.push_back(static_cast<uint8_t>(p));
        if (withAlpha) fixture.rows.push_back(static_cast<uint8_t>(p >> 24));
    }
    return fixture;
}

// A PNG whose IHDR claims the given sides, followed by a token IDAT: only a
// decoder that believes the header would go on to allocate.
inline std::vector<unsigned char> PngDeclaring(uint32_t width, uint32_t height) {
    using namespace png_fixture_detail;
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    AppendBigEndian(&header, width);
    AppendBigEndian(&header, height);
    // Bit depth, colour type, then compression, filter and interlace methods; with the two sides
    // they make the 13 bytes of an IHDR.
    header.insert(header.end(), {8, PNG_COLOR_TYPE_RGB, 0, 0, 0});
    AppendChunk(&out, "IHDR", header);
    const unsigned char zero[4] = {};
    std::vector<unsigned char> packed(64);
    // Goes in as the room available and comes back as the length used, to which the buffer is then
    // cut.
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress(packed.data(), &packedSize, zero, sizeof zero);
    packed.resize(packedSize);
    AppendChunk(&out, "IDAT", packed);
    AppendChunk(&out, "IEND", {});
    return out;
}

// A failed ASSERT only leaves this function, so the caller runs on. The close is checked too, as
// buffered bytes may fail to reach the disk only then.
inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    }
    ASSERT_EQ(std::fclose(file), 0);
}

inline void WritePng(const std::string& path, const TestPng& fixture) {
    WriteBytes(path, EncodePng(fixture));
}

#endif
