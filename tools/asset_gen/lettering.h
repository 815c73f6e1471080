// A rounded, bold letter set drawn with pen strokes: just the letters the
// game's words need (Velmora, START, EXIT).
#ifndef VELMORA_ASSET_GEN_LETTERING_H
#define VELMORA_ASSET_GEN_LETTERING_H

#include "tools/asset_gen/stroke_shape.h"

struct LetterSize {
    double cap;      // height of capitals and of l
    double xHeight;  // height of the other small letters
    double gap;      // space between letters, edge to edge
};

// Adds one letter with its left edge at x, sitting on baseline; returns its
// width without the gap. Unknown letters add nothing.
double AddLetter(StrokeShape& shape, char letter, double x, double baseline,
                 const LetterSize& size);

// Adds a word starting at x; returns the x after its last letter.
double AddWord(StrokeShape& shape, const char* word, double x, double baseline,
               const LetterSize& size);

// Width of a word as AddWord would draw it.
double WordWidth(const char* word, double halfWidth, const LetterSize& size);

#endif
