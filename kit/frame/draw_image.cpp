// DrawImageRotated (and through it every picture the game draws): checked,
// bounded and recorded; kit/draw/image_raster.cpp draws it.
#include "platform/platform.h"

#include "kit/draw/picture.h"
#include "kit/frame/frame_record.h"
#include "kit/handles.h"
#include "kit/kit_state.h"

int DrawImageRotated(int x, int y, double scale, double angle, int handle, int transparent,
                     int mirror) {
    Surface* target = KitDrawTarget();
    if (!target) return -1;
    const Picture* picture = HandleGet<Picture>(handle);
    if (!picture) return -1;
    FrameOp op{};
    op.kind = OpKind::Image;
    op.image =
        ImageArgs{x, y, scale, angle, handle, picture->serial, transparent != 0, mirror != 0};
    if (ImageBounds(*picture, op.image, target->width, target->height, &op.bounds))
        FrameRecord(op, nullptr);
    return 0;
}
