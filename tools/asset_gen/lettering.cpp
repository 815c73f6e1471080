/*
 * Builds letters from lines, arcs and rings added to a StrokeShape, and reports how wide each one
 * came out. AddWord walks the string and moves x on by each width AddLetter returns, which picks
 * SmallLetter or Capital and sets the box height to match. Widths are worked out from the same
 * proportions as the strokes, so a change to a letter's shape must be carried into its return
 * value or the next letter will be misplaced. WordWidth runs the same path on a throwaway shape.
 */
#include "tools/asset_gen/lettering.h"

#include "tools/asset_gen/det_math.h"

namespace {

// Edges of a letter box, with the pen's centre kept a half width inside.
struct Box {
    double left;
    double top;
    double bottom;
    // Half the pen's width, not the width of the letter.
    double w;
    double InLeft() const { return left + w; }
    double InTop() const { return top + w; }
    double InBottom() const { return bottom - w; }
};

double SmallLetter(StrokeShape& s, char c, const Box& x) {
    const double w = x.w;
    const double h = x.bottom - x.top;
    // Radius of the pen's path, not of the ink: with h = 100 and w = 10 it is 40, and the stroke's
    // outer edge reaches 50, just filling the box.
    const double bowl = h / 2.0 - w;
    const Vec2 middle{x.left + h / 2.0, x.top + h / 2.0};
    switch (c) {
        case 'e':
            s.Line({middle.x - bowl, middle.y}, {middle.x + bowl, middle.y});
            // The last two arguments are a start angle and a sweep, anticlockwise from the right.
            // This one leaves the bar's right end, goes over the top and stops at 315, which
            // leaves the opening of the e.
            s.Arc(middle, bowl, 0.0, 315.0);
            return h;
        case 'o': s.Ring(middle, bowl); return h;
        case 'a':
            s.Ring(middle, bowl);
            s.Line({middle.x + bowl, x.InTop()}, {middle.x + bowl, x.InBottom()});
            return h;
        case 'm': {
            const double arch = h * 0.25;
            const double stem = x.InLeft();
            const double archY = x.InTop() + arch;
            s.Line({stem, x.InTop()}, {stem, x.InBottom()});
            for (int k = 0; k < 2; ++k) {
                // The centres sit 1 and 3 radii from the stem, so the second arch springs from the
                // foot of the first.
                const double cx = stem + arch * (2 * k + 1);
                s.Arc({cx, archY}, arch, 0.0, 180.0);
                s.Line({cx + arch, archY}, {cx + arch, x.InBottom()});
            }
            // Two arches of two radii each, plus half a pen at either side: h = 100 and w = 10
            // give 120.
            return 4.0 * arch + 2.0 * w;
        }
        case 'r': {
            const double arch = h * 0.32;
            const double stem = x.InLeft();
            s.Line({stem, x.InTop()}, {stem, x.InBottom()});
            // Begins at 35 degrees and sweeps 145, ending at 180 on the stem. The width below
            // therefore uses the cosine of 35 for the free end.
            s.Arc({stem + arch, x.InTop() + arch}, arch, 35.0, 145.0);
            return arch * (1.0 + CosDeg(35.0)) + 2.0 * w;
        }
        default: return 0.0;
    }
}

double Capital(StrokeShape& s, char c, const Box& x) {
    const double w = x.w;
    const double h = x.bottom - x.top;
    switch (c) {
        case 'V': {
            const double width = h * 0.74;
            s.Line({x.InLeft(), x.InTop()}, {x.left + width / 2.0, x.InBottom()});
            s.Line({x.left + width / 2.0, x.InBottom()}, {x.left + width - w, x.InTop()});
            return width;
        }
        // The small l is here because it stands as tall as a capital.
        case 'l': s.Line({x.InLeft(), x.InTop()}, {x.InLeft(), x.InBottom()}); return 2.0 * w;
        case 'S': {
            // Two circles stacked in the pen's height, so four radii fill it exactly and the
            // circles touch halfway.
            const double r = (h - 2.0 * w) / 4.0;
            const double cx = x.left + w + r;
            s.Arc({cx, x.InTop() + r}, r, 25.0, 245.0);
            // Runs from 205 degrees round the bottom up to 90, the same point where the upper arc
            // ends at 270, so the two halves join.
            s.Arc({cx, x.InBottom() - r}, r, -155.0, 245.0);
            return 2.0 * r + 2.0 * w;
        }
        case 'T': {
            const double width = h * 0.7;
            s.Line({x.InLeft(), x.InTop()}, {x.left + width - w, x.InTop()});
            s.Line({x.left + width / 2.0, x.InTop()}, {x.left + width / 2.0, x.InBottom()});
            return width;
        }
        case 'A': {
            const double width = h * 0.78;
            const Vec2 apex{x.left + width / 2.0, x.InTop()};
            const Vec2 leftFoot{x.InLeft(), x.InBottom()};
            const Vec2 rightFoot{x.left + width - w, x.InBottom()};
            s.Line(apex, leftFoot);
            s.Line(apex, rightFoot);
            // Places the crossbar 64% of the way down both legs, with its ends on their centre
            // lines.
            const double t = 0.64;
            s.Line(apex + (leftFoot - apex) * t, apex + (rightFoot - apex) * t);
            return width;
        }
        case 'R': {
            const double width = h * 0.68;
            const double stem = x.InLeft();
            const double r = (h - 2.0 * w) * 0.27;
            // Leaves room for the bowl's radius and half the pen, so its right side lines up with
            // the leg's foot.
            const double bowlEnd = x.left + width - w - r;
            const double joinY = x.InTop() + 2.0 * r;
            s.Line({stem, x.InTop()}, {stem, x.InBottom()});
            s.Line({stem, x.InTop()}, {bowlEnd, x.InTop()});
            s.Arc({bowlEnd, x.InTop() + r}, r, -90.0, 180.0);
            s.Line({bowlEnd, joinY}, {stem, joinY});
            s.Line({bowlEnd - r * 0.3, joinY}, {x.left + width - w, x.InBottom()});
            return width;
        }
        case 'E': {
            const double width = h * 0.6;
            const double stem = x.InLeft();
            s.Line({stem, x.InTop()}, {stem, x.InBottom()});
            s.Line({stem, x.InTop()}, {x.left + width - w, x.InTop()});
            // The middle arm stops 0.6 w short of the other two.
            s.Line({stem, (x.InTop() + x.InBottom()) / 2.0},
                   {x.left + width - w * 1.6, (x.InTop() + x.InBottom()) / 2.0});
            s.Line({stem, x.InBottom()}, {x.left + width - w, x.InBottom()});
            return width;
        }
        case 'X': {
            const double width = h * 0.72;
            s.Line({x.InLeft(), x.InTop()}, {x.left + width - w, x.InBottom()});
            s.Line({x.InLeft(), x.InBottom()}, {x.left + width - w, x.InTop()});
            return width;
        }
        case 'I': {
            // The serifs' pen path is 0.2 h long, with half a pen added at each end.
            const double width = 2.0 * w + h * 0.2;
            const double cx = x.left + width / 2.0;
            s.Line({cx, x.InTop()}, {cx, x.InBottom()});
            s.Line({x.InLeft(), x.InTop()}, {x.left + width - w, x.InTop()});
            s.Line({x.InLeft(), x.InBottom()}, {x.left + width - w, x.InBottom()});
            return width;
        }
        default: return 0.0;
    }
}

// Must list the same letters as SmallLetter; one missing here would go to Capital, find no case
// there and draw nothing.
bool IsSmall(char c) { return c == 'e' || c == 'o' || c == 'a' || c == 'm' || c == 'r'; }

}  // namespace

double AddLetter(StrokeShape& shape, char letter, double x, double baseline,
                 const LetterSize& size) {
    const double w = shape.HalfWidth();
    if (IsSmall(letter)) {
        return SmallLetter(shape, letter, {x, baseline - size.xHeight, baseline, w});
    }
    return Capital(shape, letter, {x, baseline - size.cap, baseline, w});
}

double AddWord(StrokeShape& shape, const char* word, double x, double baseline,
               const LetterSize& size) {
    for (const char* c = word; *c; ++c) {
        x += AddLetter(shape, *c, x, baseline, size);
        // Only between letters, so the returned x is the last letter's right edge.
        if (c[1]) x += size.gap;
    }
    return x;
}

double WordWidth(const char* word, double halfWidth, const LetterSize& size) {
    StrokeShape scratch(halfWidth);
    // The baseline does not affect the width.
    return AddWord(scratch, word, 0.0, size.cap, size);
}
