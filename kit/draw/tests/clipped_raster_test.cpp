// Drawing an operation clipped to a rectangle sets, inside it, exactly the
// pixels drawing the whole operation sets, and touches nothing outside it:
// what lets a frame be redrawn a rectangle at a time.
#include "kit/draw/picture.h"
#include "kit/draw/surface.h"
#include "kit/frame/frame_list.h"
#include "kit/handles.h"
#include "platform/platform.h"
#include "testing/png_fixtures.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// No two pixels share a colour: the multiplier is odd, so the low 24 bits of the product don't
// repeat before i reaches 2^24. A pixel written, or blended, from the wrong place therefore shows.
Surface Pattern() {
    Surface surface;
    surface.width = 640;
    surface.height = 480;
    surface.pixels.resize(640 * 480);
    for (size_t i = 0; i < surface.pixels.size(); ++i)
        surface.pixels[i] = static_cast<uint32_t>(i * 0x2545F491u) & 0xFFFFFFu;
    return surface;
}

// The text travels beside its operation, which holds only an offset and a length into it.
struct Case {
    FrameOp op;
    std::string text;
};

// Near the screen mostly, now and then anywhere.
int Coordinate(std::mt19937& random) {
    // One value in eight is an arbitrary 32-bit pattern, negative ones included; the rest lie from
    // -130 to 769, past both ends of either screen axis.
    return random() % 8 == 0 ? static_cast<int>(random()) : static_cast<int>(random() % 900) - 130;
}

// The argument structs are filled in braces, which evaluate left to right, so the generator's
// values always land in the same fields.
Case RandomCase(std::mt19937& random, const std::vector<int>& pictures) {
    Case c{};
    c.op.kind = static_cast<OpKind>(1 + random() % 3);
    switch (c.op.kind) {
        case OpKind::Image: {
            const int handle = pictures[random() % pictures.size()];
            // Exactly 1.0 and 0.0 come up half the time each, so about a quarter of the images are
            // unscaled and unturned, the ones prepared runs serve. Other scales go from 0.02 to 4.
            const double scale = random() % 2 ? 1.0 : (1 + random() % 200) / 50.0;
            const double angle = random() % 2 ? 0.0 : static_cast<double>(random() % 629) / 100;
            c.op.image = ImageArgs{Coordinate(random),
                                   Coordinate(random),
                                   scale,
                                   angle,
                                   handle,
                                   HandleGet<Picture>(handle)->serial,
                                   random() % 4 != 0,
                                   random() % 2 == 0};
            break;
        }
        case OpKind::Text: {
            // Zero to 29 bytes, none of them zero but many above 127.
            for (int n = static_cast<int>(random() % 30); n > 0; --n)
                c.text.push_back(static_cast<char>(1 + random() % 255));
            c.op.text = TextArgs{static_cast<int>(random() % 700) - 30,
                                 static_cast<int>(random() % 520) - 20,
                                 static_cast<uint32_t>(random()) & 0xFFFFFFu, 0,
                                 static_cast<uint32_t>(c.text.size())};
            break;
        }
        default:
            // Ends may lie far outside the screen, so the walk has to start at a late step. Even
            // thicknesses are lopsided: 6 puts 2 pixels before the thin line and 3 after it.
            c.op.line = LineArgs{Coordinate(random),
                                 Coordinate(random),
                                 Coordinate(random),
                                 Coordinate(random),
                                 static_cast<uint32_t>(random()) & 0xFFFFFFu,
                                 1 + static_cast<int>(random() % 6)};
            break;
    }
    return c;
}

TEST(ClippedRaster, InsideTheClipAsTheWholeOperationOutsideNothing) {
    ScopedKit kit;
    std::vector<int> pictures;
    for (bool alpha : {true, false}) {
        std::vector<uint32_t> pixels(23 * 17);
        // Every third pixel is black with alpha below 128: a hole where black is the key, a
        // darkening blend where alpha counts.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] =
                static_cast<uint32_t>(i * 0x9E3779B9u) & (i % 3 ? 0xFFFFFFFFu : 0x7F000000u);
        const std::string name = alpha ? "alpha.png" : "key.png";
        WritePng(name, TruecolourPng(23, 17, pixels, alpha));
        pictures.push_back(LoadImageFile(name.c_str(), 0));
        // RandomCase uses the looked-up picture unchecked, so a failed load has to stop the test
        // here.
        ASSERT_GT(pictures.back(), 0);
    }
    const Surface pattern = Pattern();
    // A fixed seed makes the case number in a failure message enough to find that case again.
    std::mt19937 random(7);
    const KitRect whole{0, 0, 640, 480};
    for (int n = 0; n < 300; ++n) {
        const Case c = RandomCase(random, pictures);
        const auto* text = reinterpret_cast<const unsigned char*>(c.text.data());
        // Blending reads what lies beneath, so each draw starts from a fresh copy of the pattern.
        Surface full = pattern;
        DrawOp(full, c.op, text, whole);
        for (int k = 0; k < 4; ++k) {
            const int left = static_cast<int>(random() % 640),
                      top = static_cast<int>(random() % 480);
            // Never empty and never past the surface: with left at 639 the remainder is 0 and
            // right becomes 640.
            const KitRect clip{left, top, left + 1 + static_cast<int>(random() % (640 - left)),
                               top + 1 + static_cast<int>(random() % (480 - top))};
            Surface part = pattern;
            DrawOp(part, c.op, text, clip);
            for (int y = 0; y < 480; ++y) {
                const bool rowInside = y >= clip.top && y < clip.bottom;
                const uint32_t* got = part.Row(y);
                const uint32_t* inside = full.Row(y);
                const uint32_t* outside = pattern.Row(y);
                // A row crossing the clip is compared in three spans: pattern, whole drawing,
                // pattern.
                const bool same =
                    rowInside
                        ? std::equal(got, got + clip.left, outside) &&
                              std::equal(got + clip.left, got + clip.right, inside + clip.left) &&
                              std::equal(got + clip.right, got + 640, outside + clip.right)
                        : std::equal(got, got + 640, outside);
                ASSERT_TRUE(same) << "case " << n << " kind " << static_cast<int>(c.op.kind)
                                  << " row " << y << " clip " << clip.left << "," << clip.top << " "
                                  << clip.right << "," << clip.bottom;
            }
        }
    }
}

}  // namespace
