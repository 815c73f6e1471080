/*
 * Builds the picture seeds: a tiny PNG for each listed colour type and depth, plus two pictures
 * read from a given folder. TinyPng makes the samples and row pointers, EncodeInto has libpng
 * write them, and Collect gathers the output in memory. Every PNG is stored bare for the decoder
 * target, and again behind a short argument header for the file target, once as a whole picture
 * and once as a sheet. The one exception is the second folder picture, stored only as a sheet.
 */
#include "fuzz/seeds.h"
#include "testing/byte_stream.h"

#include <png.h>

#include <algorithm>
#include <iterator>

namespace fs = std::filesystem;

namespace {

struct PngKind {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
    bool transparency;  // a tRNS chunk
};

// Names become seed names, so each must be unique. The pairs of type and depth must be ones PNG
// allows, as libpng refuses others and the kind then yields no file.
constexpr PngKind kPngKinds[] = {
    {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
    {"grey2", PNG_COLOR_TYPE_GRAY, 2, false, false},
    {"grey4-trns", PNG_COLOR_TYPE_GRAY, 4, false, true},
    {"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false},
    {"grey16-trns", PNG_COLOR_TYPE_GRAY, 16, false, true},
    {"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
    {"greyalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false},
    {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
    {"rgb8-trns", PNG_COLOR_TYPE_RGB, 8, false, true},
    {"rgb16-interlaced", PNG_COLOR_TYPE_RGB, 16, true, false},
    {"rgba8", PNG_COLOR_TYPE_RGBA, 8, false, false},
    {"rgba16", PNG_COLOR_TYPE_RGBA, 16, false, false},
    {"palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
    {"palette2-trns", PNG_COLOR_TYPE_PALETTE, 2, false, true},
    {"palette4", PNG_COLOR_TYPE_PALETTE, 4, true, false},
    {"palette8-trns", PNG_COLOR_TYPE_PALETTE, 8, false, true},
};

// libpng calls this repeatedly with pieces of the file. Its io pointer is the Bytes given to
// png_set_write_fn, so pieces are appended in order.
void Collect(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but a null callback would make libpng use its default one, which
// treats the io pointer as a FILE.
void NoFlush(png_structp) {}

int Channels(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGBA: return 4;
        // Grey and palette pixels are both a single sample.
        default: return 1;
    }
}

// Owned by the caller so that a longjmp out of libpng destroys nothing.
bool EncodeInto(const PngKind& kind, int width, int height, std::vector<png_bytep>& rows,
                Bytes* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error after this point jumps back here with a nonzero result, so this branch cleans
    // up for every failure. png and info are not changed after setjmp, which keeps their values
    // defined here. What was already written stays in out, and TinyPng clears it.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, Collect, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 kind.bitDepth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{0, 0, 0}, {200, 40, 10}, {10, 200, 40}, {255, 255, 255}};
    png_byte paletteAlpha[2] = {0, 128};
    png_color_16 key{};
    key.gray = 1;
    key.red = 1;
    // A palette may not have more entries than the depth can index: one bit gives 2, while two,
    // four and eight bits all give 4.
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, std::min(4, 1 << kind.bitDepth));
    if (kind.transparency) {
        if (kind.colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS(png, info, paletteAlpha, 2, nullptr);
        else
            png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // Takes whole rows even for interlaced kinds, since libpng makes the Adam7 passes itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

Bytes TinyPng(const PngKind& kind, int width, int height) {
    const size_t bits = static_cast<size_t>(width) * Channels(kind.colorType) * kind.bitDepth;
    // Rows are rounded up to whole bytes: three one-bit pixels take 1 byte with five bits of
    // padding, three 16-bit RGBA pixels take 24.
    const size_t stride = (bits + 7) / 8;
    std::vector<png_byte> samples(stride * static_cast<size_t>(height));
    for (size_t i = 0; i < samples.size(); ++i) {
        // Palette indices stay inside the four colours.
        const auto value = static_cast<png_byte>(i * 37 + 11);
        samples[i] =
            kind.colorType == PNG_COLOR_TYPE_PALETTE && kind.bitDepth == 8 ? value % 4 : value;
    }
    // A byte holds two four-bit indices here, and the mask keeps the low two bits of each, so 0x0B
    // becomes 0x03. One-bit and two-bit indices cannot leave the palette.
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE && kind.bitDepth == 4)
        for (png_byte& b : samples) b &= 0x33;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // The rows point into samples, which must stay alive and unresized until the encoding is done.
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = samples.data() + y * stride;
    Bytes out;
    if (!EncodeInto(kind, width, height, rows, &out)) out.clear();
    return out;
}

Bytes ReadFile(const fs::path& path) {
    // A file that cannot be opened gives empty bytes.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whole or sheet, count byte, across, down, tile width, tile height (each
// one less than the value meant), then the file.
Bytes PictureFileInput(bool sheet, int count, int across, int down, int tileWidth, int tileHeight,
                       const Bytes& file) {
    ByteWriter w;
    w.Put<uint8_t>(sheet ? 1 : 0);
    // The target adds the one back after a remainder: 40 is stored as 39 and read as 39 % 40 + 1.
    // So counts must stay within 64, across and down within 8, and tile sides within 40. A whole
    // picture needs these bytes too, as the target reads them before choosing.
    for (int v : {count, across, down, tileWidth, tileHeight}) w.Put(static_cast<uint8_t>(v - 1));
    return w.Append(file).bytes();
}

}  // namespace

void PictureSeeds(SeedWriter& seeds, const fs::path& sozai) {
    for (const PngKind& kind : kPngKinds) {
        const Bytes png = TinyPng(kind, 3, 2);
        if (png.empty()) seeds.Fail(std::string(kind.name) + " cannot be encoded");
        seeds.Write("png_decode", std::string(kind.name) + ".png", png);
        seeds.Write("picture_file", std::string(kind.name) + "-whole",
                    PictureFileInput(false, 1, 1, 1, 1, 1, png));
        // The 3 x 2 picture is cut exactly into six tiles of one pixel.
        seeds.Write("picture_file", std::string(kind.name) + "-sheet",
                    PictureFileInput(true, 6, 3, 2, 1, 1, png));
    }
    const Bytes marker = ReadFile(sozai / "sita.png");
    const Bytes discs = ReadFile(sozai / "ball.png");
    seeds.Write("png_decode", "sita.png", marker);
    seeds.Write("picture_file", "sita-whole", PictureFileInput(false, 1, 1, 1, 1, 1, marker));
    // The game's own call: 12 tiles, 4 across, 3 down, 40 x 40.
    seeds.Write("picture_file", "ball-sheet", PictureFileInput(true, 12, 4, 3, 40, 40, discs));
}
