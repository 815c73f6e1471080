#include "testing/frame_differential.h"

#include "fuzz/byte_stream.h"
#include "kit/frame_list.h"
#include "kit/frame_record.h"
#include "kit/png_write.h"
#include "platform/platform.h"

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
    // Before operation `at` the back buffer is read (lists only), or a pixel
    // is written by hand (both ways).
    size_t readAt;
    size_t pokeAt;
    int pokeX, pokeY;
};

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

ScriptFrame NextFrame(ByteReader& in, const ScriptFrame& last, const std::vector<int>& pictures) {
    ScriptFrame frame = last;
    const auto mode = in.Take<uint8_t>();
    const auto flags = in.Take<uint8_t>();
    std::vector<ScriptOp>& ops = frame.ops;
    switch (mode % 6) {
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
        case 3:  // many differ
            for (size_t i = 0; i < ops.size(); ++i)
                if (in.Take<uint8_t>() & 1) Nudge(ops[i], in, pictures);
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
    }
    frame.startsCleared = (flags & 7) != 0;
    frame.readAt = (flags & 0x18) == 0x18 ? in.Take<uint8_t>() % (ops.size() + 1) : kNever;
    frame.pokeAt = (flags & 0x60) == 0x60 ? in.Take<uint8_t>() % (ops.size() + 1) : kNever;
    frame.pokeX = in.Take<uint16_t>() % 640;
    frame.pokeY = in.Take<uint16_t>() % 480;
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

struct Outcome {
    std::vector<int> results;
    std::vector<std::vector<uint32_t>> presented;
};

// The frames' storage stays from run to run: fuzzing runs this thousands
// of times.
void RunAll(const std::vector<ScriptFrame>& frames, bool retained, Outcome& outcome) {
    FrameSetRetained(retained);
    // Both ways start from one black frame on screen.
    Surface& start = FrameForWriting();
    std::fill(start.pixels.begin(), start.pixels.end(), 0u);
    PresentFrame();
    outcome.results.clear();
    outcome.presented.resize(frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        const ScriptFrame& frame = frames[f];
        if (frame.startsCleared) outcome.results.push_back(ClearTarget(nullptr));
        for (size_t i = 0; i <= frame.ops.size(); ++i) {
            if (i == frame.readAt && retained) FrameForReading();
            if (i == frame.pokeAt) FrameForWriting().Row(frame.pokeY)[frame.pokeX] = 0x00A5C3E1u;
            if (i < frame.ops.size()) outcome.results.push_back(Run(frame.ops[i]));
        }
        outcome.results.push_back(PresentFrame());
        const std::vector<uint32_t>& shown = FrameForReading().pixels;
        outcome.presented[f].assign(shown.begin(), shown.end());
    }
    FrameSetRetained(true);
}

std::string Describe(const std::vector<uint32_t>& kept, const std::vector<uint32_t>& direct,
                     size_t frame) {
    for (size_t i = 0; i < kept.size() && i < direct.size(); ++i) {
        if (kept[i] == direct[i]) continue;
        std::ostringstream out;
        out << "after present " << frame << ", pixel (" << i % 640 << ", " << i / 640 << ") is "
            << std::hex << kept[i] << " through the lists and " << direct[i] << " drawn at once";
        return out.str();
    }
    return "after present " + std::to_string(frame) + ", the frames differ in size";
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
                                      const std::vector<int>& pictures) {
    ByteReader in(bytes, size);
    std::vector<ScriptFrame> frames;
    const size_t count = 1 + in.Take<uint8_t>() % 8;
    ScriptFrame last{};
    last.readAt = last.pokeAt = kNever;
    for (size_t i = 0; i < count; ++i) {
        last = NextFrame(in, last, pictures);
        frames.push_back(last);
    }
    static Outcome kept, direct;
    RunAll(frames, true, kept);
    RunAll(frames, false, direct);
    for (size_t i = 0; i < frames.size(); ++i)
        if (kept.presented[i] != direct.presented[i])
            return Describe(kept.presented[i], direct.presented[i], i + 1);
    if (kept.results != direct.results) return "the calls returned different results";
    return "";
}
