/*
 * Turns PNG bytes held in memory into 0xAARRGGBB pixels by way of libpng. DecodePng checks the
 * signature and the stated sides, creates the libpng structs and hands them to RunLibpng, which
 * reads the header, takes the memory and lets libpng write the rows straight into the surface.
 * BytesToPixels then reorders those bytes in place. The callbacks and the steps share one
 * Decoding, and after a failure FailureReason picks the message from its flags.
 */
#include "kit/files/image_decode.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr size_t kSignatureBytes = 8;
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{8} << 20;

// Everything the libpng callbacks and the setjmp frame share. It belongs to
// the caller of that frame, so a longjmp never leaves it indeterminate.
struct Decoding {
    const unsigned char* data = nullptr;
    size_t size = 0;
    // Stays at or below size: ReadBytes alone moves it, and only after checking what is left.
    size_t position = 0;
    bool ranOut = false;
    bool tooLarge = false;
    bool outOfMemory = false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool hasAlpha = false;
    char message[160] = {};
    // Borrowed from the caller of DecodePng; the rows below point into its pixels.
    Surface* image = nullptr;
    std::vector<png_bytep>* rows = nullptr;
};

// Subtracting from size, rather than adding length to position, keeps the check from overflowing.
// png_error does not return, so the copy runs only when enough bytes are left.
void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* decoding = static_cast<Decoding*>(png_get_io_ptr(png));
    if (length > decoding->size - decoding->position) {
        decoding->ranOut = true;
        png_error(png, "truncated");
    }
    std::memcpy(out, decoding->data + decoding->position, length);
    decoding->position += length;
}

// libpng requires that this handler does not return, hence the jump. The text is copied first, cut
// to fit, because libpng may have built it in a frame the jump discards.
void OnError(png_structp png, png_const_charp message) {
    auto* decoding = static_cast<Decoding*>(png_get_error_ptr(png));
    std::snprintf(decoding->message, sizeof decoding->message, "%s", message);
    png_longjmp(png, 1);
}

// With no handler given, libpng would print its warnings to stderr.
void OnWarning(png_structp, png_const_charp) {}

// The sides are compared first, so the 64-bit product cannot overflow. 16384 x 1024 is exactly
// 16777216 pixels and passes; 5000 x 5000 is 25000000 and does not.
bool SidesAllowed(uint64_t width, uint64_t height) {
    return width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

uint32_t BigEndian32(const unsigned char* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
           uint32_t{bytes[3]};
}

// The sides as the IHDR states them, read before libpng so that a huge
// picture is reported as such rather than by libpng's limit message.
bool DeclaredSides(const unsigned char* data, size_t size, uint32_t* width, uint32_t* height) {
    // Signature 8, chunk length 4 and type 4 put the width at byte 16 and the height at 20, so 24
    // bytes are needed. On false the caller goes on to libpng, which finds the fault itself.
    if (size < kSignatureBytes + 16 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    *width = BigEndian32(data + 16);
    *height = BigEndian32(data + 20);
    return true;
}

// Asks libpng for 8-bit R, G, B, A bytes whatever the file holds.
void RequestRgba(png_structp png, png_infop info, Decoding* decoding) {
    const int colorType = png_get_color_type(png, info);
    const bool grey = (colorType & PNG_COLOR_MASK_COLOR) == 0;
    const bool transparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // A palette type carries the colour bit too, so a palette with tRNS counts as having alpha.
    decoding->hasAlpha = !grey && ((colorType & PNG_COLOR_MASK_ALPHA) || transparencyChunk);

    if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (grey) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
        if (colorType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    }
    if (decoding->hasAlpha && transparencyChunk) png_set_tRNS_to_alpha(png);
    // Opaque colour and grey pictures have three channels by now; the filler makes R, G, B into R,
    // G, B, 0xFF.
    if (!decoding->hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Must come before png_read_update_info, so that png_read_image merges the passes of an
    // interlaced file into whole rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // MakeRoom takes four bytes a pixel; a wider layout would make libpng write past the rows.
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4)
        png_error(png, "unexpected pixel layout after conversion");
}

bool ReadHeader(png_structp png, png_infop info, Decoding* decoding) {
    png_set_read_fn(png, decoding, ReadBytes);
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    decoding->width = png_get_image_width(png, info);
    decoding->height = png_get_image_height(png, info);
    if (!SidesAllowed(decoding->width, decoding->height)) {
        decoding->tooLarge = true;
        return false;
    }
    RequestRgba(png, info, decoding);
    return true;
}

// No libpng call happens here, so an allocation failure cannot meet a longjmp.
bool MakeRoom(Decoding* decoding) {
    Surface& image = *decoding->image;
    try {
        image.width = static_cast<int>(decoding->width);
        image.height = static_cast<int>(decoding->height);
        image.pixels.resize(static_cast<size_t>(decoding->width) * decoding->height);
        decoding->rows->resize(decoding->height);
    } catch (const std::bad_alloc&) {
        decoding->outOfMemory = true;
        return false;
    }
    // Row addresses are taken only after the pixels have their final size, since a resize may move
    // them.
    for (int y = 0; y < image.height; ++y)
        (*decoding->rows)[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(image.Row(y));
    return true;
}

void ReadPixels(png_structp png, png_infop info, Decoding* decoding) {
    png_read_image(png, decoding->rows->data());
    // Reads on to IEND, so a file that stops after its pixels still fails.
    png_read_end(png, info);
}

// The one frame holding a setjmp. Nothing in it, or in the frames libpng
// jumps out of, needs destroying.
bool RunLibpng(png_structp png, png_infop info, Decoding* decoding) {
    // Gives 0 when first called; an error in a later libpng call lands here again with 1.
    if (setjmp(png_jmpbuf(png))) return false;
    if (!ReadHeader(png, info, decoding) || !MakeRoom(decoding)) return false;
    ReadPixels(png, info, decoding);
    return true;
}

// libpng wrote R, G, B, A bytes into each pixel's storage.
void BytesToPixels(Surface* image) {
    for (uint32_t& pixel : image->pixels) {
        unsigned char bytes[4];
        // Copying in memory order works on either endianness: bytes 12 34 56 FF become 0xFF123456.
        std::memcpy(bytes, &pixel, sizeof bytes);
        pixel = uint32_t{bytes[3]} << 24 | uint32_t{bytes[0]} << 16 | uint32_t{bytes[1]} << 8 |
                uint32_t{bytes[2]};
    }
}

std::string TooLarge(uint64_t width, uint64_t height) {
    return "too large (" + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; at most " + std::to_string(kMaxPictureSide) + " a side and " +
           std::to_string(kMaxPicturePixels) + " in all)";
}

// ranOut is tested before the message because ReadBytes also raises an error, which would
// otherwise be reported as damage.
std::string FailureReason(const Decoding& decoding) {
    if (decoding.tooLarge) return TooLarge(decoding.width, decoding.height);
    if (decoding.outOfMemory) return "out of memory";
    if (decoding.ranOut) return "truncated";
    return std::string("damaged PNG: ") + decoding.message;
}

}  // namespace

bool DecodePng(const unsigned char* data, size_t size, Picture* picture, std::string* reason) {
    picture->image = Surface();
    picture->hasAlpha = false;
    if (!data || size < kSignatureBytes || png_sig_cmp(data, 0, kSignatureBytes) != 0) {
        *reason = size == 0 ? "empty" : "not a PNG";
        return false;
    }
    uint32_t width = 0, height = 0;
    if (DeclaredSides(data, size, &width, &height) && !SidesAllowed(width, height)) {
        *reason = TooLarge(width, height);
        return false;
    }

    std::vector<png_bytep> rows;
    Decoding decoding;
    decoding.data = data;
    decoding.size = size;
    decoding.image = &picture->image;
    decoding.rows = &rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoding, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool created = info != nullptr;
    const bool ok = created && RunLibpng(png, info, &decoding);
    png_destroy_read_struct(&png, &info, nullptr);

    if (!ok) {
        *reason = created ? FailureReason(decoding) : "out of memory";
        // The failure may have come after MakeRoom, with some rows already filled.
        picture->image = Surface();
        return false;
    }
    BytesToPixels(&picture->image);
    picture->hasAlpha = decoding.hasAlpha;
    return true;
}
