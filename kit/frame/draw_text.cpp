// DrawTextAt: checked, cut to the characters that show and recorded with
// its bytes; kit/draw/text_raster.cpp draws it.
#include "platform/platform.h"

#include "kit/frame/frame_record.h"
#include "kit/kit_state.h"

#include <cstdint>
#include <cstring>

int DrawTextAt(int x, int y, const char* text, int colour, int /*edgeColour*/) {
    Surface* target = KitDrawTarget();
    if (!target || !text) return -1;
    FrameOp op{};
    op.kind = OpKind::Text;
    const unsigned char* first = nullptr;
    if (!TextBounds(x, y, reinterpret_cast<const unsigned char*>(text), std::strlen(text),
                    target->width, target->height, &op.text, &first, &op.bounds))
        return 0;
    op.text.pixel = static_cast<uint32_t>(colour) & 0xFFFFFFu;
    FrameRecord(op, first);
    return 0;
}
