// palettes/rect_flat_color_object.cpp: the flat colour rectangle.
#include "palettes/rect_flat_color_object.h"

#include <algorithm>
#include <cstring>

#include "palettes/palette_area_internal.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "toolkit/system_services.h"

namespace {

// Paints just the overlap of rect and clip, so callers may pass parts that are empty or outside
// the clip.
void paint_flat(const OktRect& rect, const OktRect& clip, uint32_t color)
{
    OktRect meet{};
    if (!OktSectRect(&rect, &clip, &meet))
        return;
    set_fore_color_rgb(color);
    OktPaintRect(&meet);
}

} // namespace

rect_flat_color_object::rect_flat_color_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    color = cursor.u32();
    lit_color = cursor.u32();
    split = cursor.s16();
    cursor.counted(text_1, sizeof text_1);
    cursor.counted(text_2, sizeof text_2);
}

// Takes the colour from the first pixel of the layer's picture. Without a picture, or with one too
// small to hold a pixel, color stays 0, which is black.
rect_flat_color_object::rect_flat_color_object(const PaletteLayerSource& source) : palette_obj(source)
{
    PixelMapHandle pixels = layer_picture(source, false);
    if (pixels == nullptr)
        return;
    // The size check must come first, as the copy reads four bytes right after the header.
    if (OktGetHandleSize(pixels) >= int32_t(sizeof(PixelMapHeader) + 4)) {
        std::memcpy(&color, reinterpret_cast<const uint8_t*>(*pixels) + sizeof(PixelMapHeader), 4);
        // Drops the top byte to keep the 0x00RRGGBB form: 0x80FF8000 becomes 0x00FF8000.
        color &= 0x00FFFFFF;
    }
    // The picture was needed only for its colour and is freed here, also when it was too small.
    OktDisposeHandle(pixels);
}

void rect_flat_color_object::WritePayload(PaletteWriteCursor& out) const
{
    out.u32(color);
    out.u32(lit_color);
    out.s16(split);
    out.counted(text_1, sizeof text_1);
    out.counted(text_2, sizeof text_2);
}

bool rect_flat_color_object::Draw(PixelMapHandle /*offscreen*/, const OktRect& clip, int16_t pass)
{
    OktRect meet{};
    OktWindowRecord* window = OwnerWindow();
    if (pass != kPassWindow || window == nullptr || !OktSectRect(&draw_rect, &clip, &meet))
        return false;
    OktSetPort(window);
    if (!(flags & kObjHighlighted)) {
        paint_flat(bounds, clip, color);
    } else if (split == kLightAll) {
        paint_flat(bounds, clip, lit_color);
    } else {
        // The clamp keeps both parts inside bounds. With edges 10 and 50, a split of 30 lights 10
        // to 30, a split of 5 lights nothing and one of 70 lights everything. kLightAll has to be
        // tested earlier, because -1 would clamp to the left edge here and light nothing.
        const int16_t at = std::clamp(split, bounds.left, bounds.right);
        paint_flat(OktRect{bounds.top, bounds.left, bounds.bottom, at}, clip, lit_color);
        paint_flat(OktRect{bounds.top, at, bounds.bottom, bounds.right}, clip, color);
    }
    return true;
}
