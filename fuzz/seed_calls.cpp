/*
 * Turns hand-picked drawing calls into the byte inputs that the fuzz targets decode, so that
 * fuzzing starts from meaningful calls. Each function walks a table or a generator, packs one case
 * with a ByteWriter and hands it to the shared SeedWriter under the target's name and a numbered
 * seed name. The fields must be written in the same order and width as the target takes them, or
 * every later field shifts. CallSeeds runs them all.
 */
#include "fuzz/seeds.h"
#include "testing/byte_stream.h"

#include <cmath>
#include <limits>

namespace {

// The game's own texts, in CP932.
const char* const kTexts[] = {
    "->",
    "Velmora",
    ("\x81\xaa\x81\xab:\x91\x80\x8d\xec, Enter:\x8c\x88\x92\xe8 "
     "\x82\xc6\x82\xc8\x82\xc1\x82\xc6\x82\xe9\x82\xe6"),
    "SPACE\x83\x4c\x81\x5b:\x8b\xca\x82\xf0\x97\x8e\x82\xc6\x82\xb7",
    "Esc\x82\xc5\x8f\x49\x97\xb9",
    "\xb1\xb2\xb3 half-width \xdf",  // half-width katakana
    "\x81",                          // a lead byte with nothing after it
    "\x81\x7f\xfc\xfc\xef\x40",      // pairs no font has
    "\x01\x09\x0a\x0d\x1b\x7f",
};

void TextSeeds(SeedWriter& seeds) {
    const int places[][2] = {{340, 450}, {200, 300}, {-7, -15}, {636, 472}, {0, 0}};
    int n = 0;
    for (const char* text : kTexts) {
        // The five places are used in turn, so the sixth text is back at the first place.
        const auto& at = places[n % 5];
        ByteWriter w;
        w.Coordinate(at[0]).Coordinate(at[1]).Put<int32_t>(-1).Append(std::string(text));
        seeds.Write("text_draw", "text" + std::to_string(n++), w.bytes());
    }
}

void ImageSeeds(SeedWriter& seeds) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Call {
        int picture, x, y;
        double scale, angle;
        int transparent, mirror;
    };
    // Pictures 0 to 6 index the image target's seven shapes, so no raw handle follows the picture
    // byte. The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int.
    const Call calls[] = {
        {5, 140, 200, 1.0, 0.0, 1, 0},      {0, 320, 240, 1.0, 0.0, 0, 0},
        {1, 0, 0, 2.0, 0.0, 1, 1},          {2, 639, 479, 1.5, M_PI / 4, 1, 0},
        {3, 320, 240, 1.0, M_PI / 2, 0, 1}, {4, -300, 240, 0.5, -M_PI, 1, 0},
        {5, 320, 240, 1e300, 0.3, 1, 0},    {5, 320, 240, 1e-300, 0.0, 1, 0},
        {6, 320, 240, inf, 0.0, 1, 0},      {6, 320, 240, 1.0, nan, 1, 0},
        {0, 320, 240, -2.0, 1e18, 0, 0},    {5, 2147483647, -2147483647 - 1, 3.0, 1.0, 1, 1},
    };
    int n = 0;
    for (const Call& c : calls) {
        ByteWriter w;
        w.Put<uint8_t>(static_cast<uint8_t>(c.picture)).Coordinate(c.x).Coordinate(c.y);
        // The zero byte leaves both "plain" bits clear, which makes the target read scale and
        // angle as full doubles. With a bit set it would take one byte instead, and infinity or
        // NaN could not be expressed.
        w.Put<uint8_t>(0).Put(c.scale).Put(c.angle);
        w.Put(static_cast<uint8_t>(c.transparent)).Put(static_cast<uint8_t>(c.mirror));
        seeds.Write("image_draw", "call" + std::to_string(n++), w.bytes());
    }
}

void LineSeeds(SeedWriter& seeds) {
    struct Call {
        int x1, y1, x2, y2, thickness;
    };
    // clang-format off
    const Call calls[] = {
        {117, 140, 117, 450, 1},   {117, 450, 432, 450, 1},       {0, 0, 639, 479, 3},
        {639, 0, 0, 479, 7},       {-1000, 5, 2000, 470, 1},       {320, -5, 321, 900, 20},
        {-2147483647 - 1, 0, 2147483647, 479, 2}, {5, 5, 5, 5, 1}, {0, 100, 640, 101, 0},
    };
    // clang-format on
    int n = 0;
    for (const Call& c : calls) {
        ByteWriter w;
        w.Coordinate(c.x1).Coordinate(c.y1).Coordinate(c.x2).Coordinate(c.y2).Put<int32_t>(-1);
        // Undoes the target's thin % 48 - 2: thickness 20 is stored as 22 and read back as 20.
        // This works for -2 to 45.
        w.Put(static_cast<uint8_t>(c.thickness + 2));
        // Every other seed also clears a rectangle reaching past the screen.
        w.Put<uint8_t>(n & 1);
        if (n & 1) w.Coordinate(-10).Coordinate(100).Coordinate(700).Coordinate(120);
        seeds.Write("line_draw", "call" + std::to_string(n++), w.bytes());
    }
}

}  // namespace

// Frames for the kept-list target: any bytes make frames, so a few spreads
// of bytes start it off, the zero one being a frame of clears.
void FrameSeeds(SeedWriter& seeds) {
    for (unsigned seed = 0; seed < 4; ++seed) {
        Bytes bytes(512);
        uint32_t state = seed * 0x9E3779B9u + 1;
        // The generator wraps at 32 bits and has fixed starting states, so each run writes the
        // same seeds. The top byte is taken because the low bits of such a generator repeat after
        // short periods.
        for (unsigned char& b : bytes) {
            state = state * 1664525u + 1013904223u;
            b = seed == 0 ? 0 : static_cast<unsigned char>(state >> 24);
        }
        seeds.Write("retained_frame", "frames" + std::to_string(seed), bytes);
    }
}

void CallSeeds(SeedWriter& seeds) {
    TextSeeds(seeds);
    ImageSeeds(seeds);
    LineSeeds(seeds);
    FrameSeeds(seeds);
}
