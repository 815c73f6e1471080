#include "testing/frame_differential.h"

#include "kit/backends/headless.h"
#include "kit/files/png_write.h"
#include "kit/frame/frame_list.h"
#include "kit/frame/frame_record.h"
#include "kit/frame/frame_switches.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "testing/byte_stream.h"
#include "testing/lcg.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

namespace {

enum class Call : uint8_t { ClearRect, WholeClear, Image, Text, Line };

struct ScriptOp {
    Call call;
    int a, b, c, d;  // coordinates: a rectangle, a place, two end points
    double scale, angle;
    int handle;
    bool transparent, mirror;
    int colour;
    int thickness;
    std::string text;
};

// A frame: its operations, and what happens around them.
struct ScriptFrame {
    std::vector<ScriptOp> ops;
    bool startsCleared;
    // Before operation `at` the back buffer is read (lists only), a pixel
    // is written by hand, or the whole target is cleared (all ways).
    size_t readAt;
    size_t pokeAt;
    size_t clearAt;
    int pokeX, pokeY;
    int repeats;  // presented this many times more, drawn anew each time
};

// Long frames lie about the cap on kept operations, on either side of it.
constexpr size_t kLongFrameFirst = kMaxFrameOps - 8;
constexpr size_t kLongFrameSpread = 16;

constexpr size_t kNever = ~size_t{0};
constexpr double kPi = 3.14159265358979323846;

// Texts mix the game's own with bytes of every kind, lead bytes included.
const char* const kTexts[] = {"->", "win 1P", "\x81\xaa\x81\xab:\x91\x80\x8d\xec",
                              "\x82\xa2\x82\xb8\x82\xea\x82\xa9", "\x81"};

std::string RandomText(ByteReader& in) {
    const auto pick = in.Take<uint8_t>();
    if (pick < 5 * 32) return kTexts[pick / 32];
    std::string text(in.Take<uint8_t>() % 40, ' ');
    for (char& c : text) {
        const auto byte = in.Take<uint8_t>();
        c = static_cast<char>(byte == 0 ? 0x81 : byte);
    }
    return text;
}

ScriptOp RandomOp(ByteReader& in, const std::vector<int>& pictures) {
    ScriptOp op{};
    const auto kind = in.Take<uint8_t>();
    op.call = kind < 24    ? Call::WholeClear
              : kind < 56  ? Call::ClearRect
              : kind < 128 ? Call::Image
              : kind < 192 ? Call::Text
                           : Call::Line;
    op.a = in.Coordinate();
    op.b = in.Coordinate();
    switch (op.call) {
        case Call::WholeClear: break;
        case Call::ClearRect:
            op.c = in.Coordinate();
            op.d = in.Coordinate();
            break;
        case Call::Image: {
            const auto which = in.Take<uint8_t>();
            op.handle = which < 240 && !pictures.empty() ? pictures[which % pictures.size()]
                                                         : in.Take<int32_t>();
            const auto plain = in.Take<uint8_t>();
            // Any double now and then; mostly what callers pass.
            const int scaleKind = plain & 3, angleKind = plain >> 2 & 3;
            op.scale = scaleKind == 3   ? in.Take<double>()
                       : scaleKind == 2 ? in.Take<uint8_t>() / 64.0
                                        : 1.0;
            op.angle = angleKind == 3   ? in.Take<double>()
                       : angleKind == 2 ? in.Take<int8_t>() * (kPi / 16)
                                        : 0.0;
            op.transparent = (plain & 0x30) != 0x30;
            op.mirror = (plain & 0x40) != 0;
            break;
        }
        case Call::Text:
            op.colour = in.Take<int32_t>();
            op.text = RandomText(in);
            break;
        case Call::Line:
            op.c = in.Coordinate();
            op.d = in.Coordinate();
            op.colour = in.Take<int32_t>();
            op.thickness = in.Take<int8_t>() % 7;
            break;
    }
    return op;
}

// A small change: the operation moves a pixel, or becomes another.
void Nudge(ScriptOp& op, ByteReader& in, const std::vector<int>& pictures) {
    const auto how = in.Take<uint8_t>();
    if (how & 1) {
        op = RandomOp(in, pictures);
        return;
    }
    (how & 2 ? op.a : op.b) += how & 4 ? 1 : -1;
}

// Thousands of cheap operations: short lines, small clears, a few texts. A
// frame that is long already keeps its operations and goes to the other
// side of the cap; a short one is made anew.
void LongFrame(ByteReader& in, std::vector<ScriptOp>& ops) {
    const auto pick = in.Take<uint8_t>();
    Lcg random(in.Take<uint32_t>());
    size_t count = kLongFrameFirst + pick % kLongFrameSpread;
    if (ops.size() < kLongFrameFirst) {
        ops.clear();
    } else {
        const size_t under = kMaxFrameOps - kLongFrameFirst + 1;
        count = ops.size() > kMaxFrameOps ? kLongFrameFirst + pick % under
                                          : kMaxFrameOps + 1 + pick % (kLongFrameSpread - under);
    }
    if (ops.size() > count) ops.resize(count);
    while (ops.size() < count) {
        ScriptOp op{};
        const uint32_t kind = random.Next(16);
        op.a = static_cast<int>(random.Next(660)) - 10;
        op.b = static_cast<int>(random.Next(500)) - 10;
        op.c = op.a + static_cast<int>(random.Next(24));
        op.d = op.b + static_cast<int>(random.Next(kind == 0 ? 12 : 2));
        op.colour = static_cast<int>(random.Next(0x1000000) | 0x010101u);
        op.thickness = 1;
        op.call = kind == 0 ? Call::ClearRect : kind == 1 ? Call::Text : Call::Line;
        if (op.call == Call::Text) op.text = kTexts[random.Next(2)];
        ops.push_back(op);
    }
}

// Where in a frame of `size` operations something happens, or never.
size_t Position(ByteReader& in, bool happens, size_t size) {
    return happens ? in.Take<uint16_t>() % (size + 1) : kNever;
}

ScriptFrame NextFrame(ByteReader& in, const ScriptFrame& last, const std::vector<int>& pictures) {
    ScriptFrame frame = last;
    const auto mode = in.Take<uint8_t>();
    const auto flags = in.Take<uint8_t>();
    std::vector<ScriptOp>& ops = frame.ops;
    switch (mode % 7) {
        case 0: {  // a new frame
            ops.clear();
            const size_t count = in.Take<uint8_t>() % 32;
            for (size_t i = 0; i < count; ++i) ops.push_back(RandomOp(in, pictures));
            break;
        }
        case 1: break;  // the same as the last
        case 2:         // one operation differs
            if (!ops.empty()) Nudge(ops[in.Take<uint8_t>() % ops.size()], in, pictures);
            break;
        case 3:  // many differ; in a long frame, some of its first and last
            for (size_t k = 0; k < std::min<size_t>(ops.size(), 32); ++k) {
                const size_t i = k < 16 ? k : ops.size() - 32 + k;
                if (in.Take<uint8_t>() & 1) Nudge(ops[i], in, pictures);
            }
            break;
        case 4:  // only the order differs
            if (ops.size() >= 2) {
                const size_t i = in.Take<uint8_t>() % ops.size(),
                             j = in.Take<uint8_t>() % ops.size();
                std::swap(ops[i], ops[j]);
            }
            break;
        case 5:  // one more or one fewer
            if (in.Take<uint8_t>() & 1 || ops.empty())
                ops.insert(ops.begin() + in.Take<uint8_t>() % (ops.size() + 1),
                           RandomOp(in, pictures));
            else
                ops.erase(ops.begin() + in.Take<uint8_t>() % ops.size());
            break;
        case 6:  // thousands, now and then
            if (ops.size() >= kLongFrameFirst || in.Take<uint8_t>() < 40) LongFrame(in, ops);
            break;
    }
    frame.startsCleared = (flags & 7) != 0;
    frame.readAt = Position(in, (flags & 0x18) == 0x18, ops.size());
    frame.pokeAt = Position(in, (flags & 0x60) == 0x60, ops.size());
    frame.clearAt = Position(in, (flags & 0x0C) == 0x0C, ops.size());
    frame.pokeX = in.Take<uint16_t>() % 640;
    frame.pokeY = in.Take<uint16_t>() % 480;
    frame.repeats = flags & 0x80 ? 1 + in.Take<uint8_t>() % 4 : 0;
    return frame;
}

int Run(const ScriptOp& op) {
    switch (op.call) {
        case Call::WholeClear: return ClearTarget(nullptr);
        case Call::ClearRect: {
            const KitRect rect{op.a, op.b, op.c, op.d};
            return ClearTarget(&rect);
        }
        case Call::Image:
            return DrawImageRotated(op.a, op.b, op.scale, op.angle, op.handle, op.transparent,
                                    op.mirror);
        case Call::Text: return DrawTextAt(op.a, op.b, op.text.c_str(), op.colour, 0);
        case Call::Line: return DrawLineSegment(op.a, op.b, op.c, op.d, op.colour, op.thickness);
    }
    return 0;
}

std::string Describe(const std::vector<uint32_t>& kept, const std::vector<uint32_t>& direct,
                     size_t frame) {
    for (size_t i = 0; i < kept.size() && i < direct.size(); ++i) {
        if (kept[i] == direct[i]) continue;
        std::ostringstream out;
        out << "after present " << frame << ", pixel (" << i % 640 << ", " << i / 640 << ") is "
            << std::hex << kept[i] << " where drawing at once gives " << direct[i];
        return out.str();
    }
    return "after present " + std::to_string(frame) + ", the frames differ in size";
}

struct Outcome {
    std::vector<int> results;
    // Kept for the reference run only; the others are compared as they go.
    std::vector<std::vector<uint32_t>> presented;
    size_t count = 0;           // presents
    std::string windowDiffers;  // the first present after which it did
    std::string framesDiffer;   // from the reference's
    int heldTicks = 0;
    int resends = 0;  // whole frames sent while held or inactive
};

// The keys change every few ticks, so that a held run wakes; now and then
// the window loses its picture or is inactive for a while.
constexpr int kTicksPerKeyChange = 8;

std::vector<HeadlessTick> Ticks(size_t presents) {
    std::vector<HeadlessTick> ticks(presents * (kTicksPerKeyChange + 2) + 16);
    for (size_t i = 0; i < ticks.size(); ++i) {
        ticks[i].keys[kKeySpace] = i / kTicksPerKeyChange % 2;
        ticks[i].exposed = i % 13 == 5;
        ticks[i].inactive = i % 97 >= 60 && i % 97 < 63;
    }
    return ticks;
}

std::string WindowDiffers(const std::vector<uint32_t>& window, const std::vector<uint32_t>& screen,
                          size_t present) {
    if (window == screen) return "";
    for (size_t i = 0; i < window.size(); ++i) {
        if (window[i] == screen[i]) continue;
        std::ostringstream out;
        out << "after present " << present << ", the window rebuilt from what was sent has "
            << std::hex << window[i] << " at (" << std::dec << i % 640 << ", " << i / 640
            << ") where the screen has " << std::hex << screen[i];
        return out.str();
    }
    return "";
}

// How the frames are run: through the kit's lists or drawn at once, and
// with the kit free to hold them or not.
struct Way {
    bool retained;
    bool hold;
};

// The frames' storage stays from run to run: fuzzing runs this thousands
// of times.
void RunAll(const std::vector<ScriptFrame>& frames, Way way, const Outcome* reference,
            Outcome& outcome) {
    size_t presents = 1;
    for (const ScriptFrame& frame : frames) presents += 1 + static_cast<size_t>(frame.repeats);
    static std::vector<uint32_t> window;
    window.assign(640 * 480, 0u);
    outcome.resends = 0;
    HeadlessConfig config;
    config.ticks = Ticks(presents);
    int sends = 0;
    // The picture an exposure takes away is gone until sent again.
    int lastTick = -1;
    const auto loseExposed = [&](int upTo) {
        for (int t = lastTick + 1; t <= upTo; ++t)
            if (config.ticks[static_cast<size_t>(t)].exposed)
                std::fill(window.begin(), window.end(), 0x00BADBADu);
        lastTick = std::max(lastTick, upTo);
    };
    config.onPresent = [&](int, const uint32_t* pixels) {
        loseExposed(HeadlessCurrentTick());
        for (const KitRect& r : HeadlessLastSent()) {
            const int left = std::max(r.left, 0), right = std::min(r.right, 640);
            for (int y = std::max(r.top, 0); y < std::min(r.bottom, 480) && left < right; ++y) {
                const size_t at = static_cast<size_t>(y) * 640 + left;
                std::copy(pixels + at, pixels + at + (right - left), window.begin() + at);
            }
        }
        ++sends;
    };
    // While the game is held the window must show the screen all along.
    config.onHeld = [&](int tick) {
        loseExposed(tick);
        if (!outcome.windowDiffers.empty()) return;
        const uint32_t* screen = FrameOnScreen();
        if (!std::equal(window.begin(), window.end(), screen))
            outcome.windowDiffers =
                "in held tick " + std::to_string(tick) + ", the window does not show the screen";
    };
    outcome.results.clear();
    outcome.count = 0;
    outcome.windowDiffers.clear();
    outcome.framesDiffer.clear();
    HeadlessConfigure(config);
    FrameSetRetained(way.retained);
    FrameHoldSetEnabled(way.hold);
    // All ways start from one black frame on screen.
    Surface& start = FrameForWriting();
    std::fill(start.pixels.begin(), start.pixels.end(), 0u);
    PresentFrame();
    for (const ScriptFrame& frame : frames) {
        for (int repeat = 0; repeat <= frame.repeats; ++repeat) {
            // As the game's loop: the window's events and a key, then the drawing.
            outcome.results.push_back(PumpMessages());
            outcome.results.push_back(IsKeyDown(kKeySpace) >= 0);
            if (frame.startsCleared) outcome.results.push_back(ClearTarget(nullptr));
            for (size_t i = 0; i <= frame.ops.size(); ++i) {
                if (i == frame.readAt && way.retained) FrameForReading();
                if (i == frame.pokeAt)
                    FrameForWriting().Row(frame.pokeY)[frame.pokeX] = 0x00A5C3E1u;
                if (i == frame.clearAt) outcome.results.push_back(ClearTarget(nullptr));
                if (i < frame.ops.size()) outcome.results.push_back(Run(frame.ops[i]));
            }
            outcome.results.push_back(PresentFrame());
            const std::vector<uint32_t>& shown = FrameForReading().pixels;
            if (!reference) {
                if (outcome.presented.size() == outcome.count) outcome.presented.emplace_back();
                outcome.presented[outcome.count].assign(shown.begin(), shown.end());
            } else if (outcome.framesDiffer.empty() &&
                       (outcome.count >= reference->count ||
                        shown != reference->presented[outcome.count])) {
                outcome.framesDiffer =
                    outcome.count >= reference->count
                        ? "more presents"
                        : Describe(shown, reference->presented[outcome.count], outcome.count + 1);
            }
            ++outcome.count;
            if (outcome.windowDiffers.empty())
                outcome.windowDiffers = WindowDiffers(window, shown, outcome.count);
        }
    }
    outcome.heldTicks = static_cast<int>(HeadlessHeldTicks().size());
    outcome.resends = sends - static_cast<int>(presents);
    FrameSetRetained(true);
    FrameHoldSetEnabled(false);
}

}  // namespace

std::vector<int> LoadDifferentialPictures(const std::string& dir) {
    struct Shape {
        int width, height;
        bool alpha;
    };
    // A blended disc-sized one, a keyed one with holes, odd and even sides,
    // lines longer than the screen, one pixel.
    const Shape shapes[] = {{40, 40, true}, {41, 40, false}, {3, 5, true},   {700, 1, false},
                            {1, 1, true},   {17, 9, false},  {50, 50, true}, {50, 50, false}};
    std::vector<int> handles;
    for (const Shape& shape : shapes) {
        std::vector<uint32_t> pixels(static_cast<size_t>(shape.width) * shape.height);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t rgb = static_cast<uint32_t>(i * 0x9E3779B9u) & 0xFFFFFFu;
            // Alpha of every kind: holes, blends and opaque stretches.
            const uint32_t alpha = i % 5 == 0 ? 0 : i % 5 == 1 ? 0xFF : (i * 37) & 0xFF;
            pixels[i] = shape.alpha ? alpha << 24 | rgb : (i % 4 == 0 ? 0 : rgb | 0x010101u);
        }
        const std::string path = dir + "/differential" + std::to_string(handles.size()) + ".png";
        if (!WritePngFile(path.c_str(), shape.width, shape.height, pixels.data(), shape.alpha))
            return {};
        const int handle = LoadImageFile(path.c_str(), 0);
        if (handle < 0) return {};
        handles.push_back(handle);
    }
    // Tiles, cut from a sheet as the game's discs are, some cut short at
    // the sheet's edge; from the last two pictures, with alpha and without.
    for (size_t sheet = handles.size() - 2; sheet < 8; ++sheet) {
        int tiles[4];
        const std::string path = dir + "/differential" + std::to_string(sheet) + ".png";
        if (LoadTileSheet(path.c_str(), 4, 2, 2, 30, 30, tiles, 0) != 0) return {};
        handles.insert(handles.end(), tiles, tiles + 4);
    }
    return handles;
}

std::string CompareRetainedWithDirect(const uint8_t* bytes, size_t size,
                                      const std::vector<int>& pictures, DifferentialTally* tally) {
    ByteReader in(bytes, size);
    std::vector<ScriptFrame> frames;
    const size_t count = 1 + in.Take<uint8_t>() % 8;
    ScriptFrame last{};
    last.readAt = last.pokeAt = last.clearAt = kNever;
    for (size_t i = 0; i < count; ++i) {
        last = NextFrame(in, last, pictures);
        frames.push_back(last);
    }
    // Drawn at once and never held is the reference.
    const Way ways[] = {{false, false}, {true, false}, {true, true}, {false, true}};
    const char* const names[] = {"drawn at once", "through the lists", "through the lists, held",
                                 "drawn at once, held"};
    static Outcome outcomes[4];
    for (size_t w = 0; w < 4; ++w)
        RunAll(frames, ways[w], w == 0 ? nullptr : &outcomes[0], outcomes[w]);
    const Outcome& direct = outcomes[0];
    for (size_t w = 0; w < 4; ++w) {
        const Outcome& run = outcomes[w];
        const std::string way = names[w];
        if (!run.windowDiffers.empty()) return way + ": " + run.windowDiffers;
        if (tally) {
            tally->heldTicks += run.heldTicks;
            tally->resends += run.resends;
        }
        if (w == 0) continue;
        if (!run.framesDiffer.empty()) return way + ": " + run.framesDiffer;
        if (run.count != direct.count) return way + ": fewer presents";
        if (run.results != direct.results) return way + ": the calls returned different results";
    }
    if (tally) {
        const auto over = [](const ScriptFrame& f) { return f.ops.size() > kMaxFrameOps; };
        for (size_t i = 0; i < frames.size(); ++i) {
            tally->longFrames += frames[i].ops.size() >= kLongFrameFirst;
            tally->capCrossings += i > 0 && frames[i].ops.size() >= kLongFrameFirst &&
                                   frames[i - 1].ops.size() >= kLongFrameFirst &&
                                   over(frames[i]) != over(frames[i - 1]);
        }
    }
    return "";
}
