/*
 * Paints the twelve discs of the sheet, row by row from the top left, onto one transparent canvas
 * and saves it with alpha.
 */
#include "tools/asset_gen/disc.h"
#include "tools/asset_gen/pictures.h"

namespace {

// Four by three tiles of 40 pixels make a 160x120 sheet, the size and tile grid CheckBallSheet
// expects.
constexpr int kTile = 40;
constexpr int kAcross = 4;
constexpr int kDown = 3;

}  // namespace

bool MakeBallSheet(const std::string& path) {
    // Tile 3 is the first player's piece and tile 1 the second's; 0 and 2
    // line the title menu; the rest are spares in the same family.
    const DiscLook looks[kAcross * kDown] = {
        {RgbBytes(226, 34, 48), RgbBytes(255, 214, 90), Emblem::kStar},
        {RgbBytes(255, 204, 36), RgbBytes(255, 204, 36), Emblem::kNone},
        {RgbBytes(255, 204, 36), RgbBytes(236, 60, 40), Emblem::kStar},
        {RgbBytes(226, 34, 48), RgbBytes(226, 34, 48), Emblem::kNone},
        {RgbBytes(56, 186, 92), RgbBytes(220, 255, 200), Emblem::kDot},
        {RgbBytes(50, 110, 232), RgbBytes(190, 225, 255), Emblem::kRing},
        {RgbBytes(150, 70, 212), RgbBytes(240, 200, 255), Emblem::kDiamond},
        {RgbBytes(255, 130, 30), RgbBytes(255, 236, 180), Emblem::kHeart},
        {RgbBytes(40, 200, 220), RgbBytes(255, 255, 255), Emblem::kStar},
        {RgbBytes(255, 110, 180), RgbBytes(255, 230, 240), Emblem::kHeart},
        {RgbBytes(200, 206, 218), RgbBytes(120, 130, 160), Emblem::kRing},
        {RgbBytes(70, 76, 100), RgbBytes(255, 210, 90), Emblem::kStar},
    };
    Canvas sheet(kTile * kAcross, kTile * kDown);
    for (int i = 0; i < kAcross * kDown; ++i) {
        // The tile's centre: i = 6 is column 2, row 1, so (100, 60).
        const double x = kTile * (i % kAcross) + kTile / 2.0;
        const double y = kTile * (i / kAcross) + kTile / 2.0;
        // Radius 19 leaves a one-pixel margin, so neighbouring discs stay apart.
        PaintDisc(sheet, {x, y}, kTile / 2.0 - 1.0, looks[i]);
    }
    // Alpha is kept so that the tile corners stay see-through.
    return sheet.Save(path, true);
}
