// palettes/masked_24_bit_object.cpp: the masked picture.
#include "palettes/masked_24_bit_object.h"

#include "palettes/palette_area_internal.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_drawing.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_picture.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "script/palette_callbacks.h"
#include "script/state_binding.h"

namespace {

// Composites `picture`, standing at `at`, over the part of the off-screen
// picture under the clip: by each pixel's transparency, or scaled by
// `opacity` when it is not full.
bool composite_at(PixelMapHandle picture, const OktRect& at, PixelMapHandle offscreen, const OktRect& clip,
                  uint32_t opacity)
{
    // False means only that the picture is missing. A picture that has no part under the clip
    // still counts as drawn.
    if (picture == nullptr)
        return false;
    OktRect source{};
    OktRect destination{};
    if (!area_under_clip(at, clip, &source, &destination))
        return true;
    // Full weight is 0x10000, which does not fit the 16-bit opacity: the cast below would turn it
    // into 0. It therefore has to take the other call.
    if (opacity >= 0x10000)
        pixmap_composite_rect(picture, &source, offscreen, &destination);
    else
        pixmap_composite_rect_opacity(picture, &source, offscreen, &destination, uint16_t(opacity));
    return true;
}

} // namespace

masked_24_bit_object::masked_24_bit_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    // The reads must keep the order of WritePayload. The fixed fields take 18 bytes and the four
    // names 64 each, which makes the 274 of kPayloadSize.
    picture_a = cursor.s16();
    picture_b = cursor.s16();
    overlay_rect = cursor.rect();
    picture_c = cursor.s16();
    kept_word = cursor.s16();
    draw_proc_flag = cursor.u8();
    disabled = cursor.u8();
    cursor.counted(text, sizeof text);
    cursor.counted(click_name, sizeof click_name);
    cursor.counted(state_name, sizeof state_name);
    cursor.counted(value_name, sizeof value_name);
    map_a = fetch_palette_picture(kAreaPictureType, picture_a, owner);
    map_b = fetch_palette_picture(kAreaPictureType, picture_b, owner);
    map_c = fetch_palette_picture(kAreaPictureType, picture_c, owner);
    // Binding goes by state_name, so it has to wait until the names have been read.
    BindState(true);
}

masked_24_bit_object::masked_24_bit_object(const PaletteLayerSource& source) : palette_obj(source)
{
    map_a = layer_picture(source, false);
    compiled_picture.take(map_a);
}

masked_24_bit_object::~masked_24_bit_object()
{
    OktDisposeHandle(map_a);
    OktDisposeHandle(map_b);
    OktDisposeHandle(map_c);
}

void masked_24_bit_object::WritePayload(PaletteWriteCursor& out) const
{
    out.s16(compiled_picture.id_for_writing(picture_a, name));
    out.s16(picture_b);
    out.rect(overlay_rect);
    out.s16(picture_c);
    out.s16(kept_word);
    out.u8(draw_proc_flag);
    out.u8(disabled);
    out.counted(text, sizeof text);
    out.counted(click_name, sizeof click_name);
    out.counted(state_name, sizeof state_name);
    out.counted(value_name, sizeof value_name);
}

bool masked_24_bit_object::Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass)
{
    // draw_rect is the quick test for the whole object, so the overlay too is drawn only when
    // draw_rect meets the clip.
    if (pass != kPassOffscreen || !palette_rects_meet(draw_rect, clip))
        return false;
    if (palette_rects_meet(bounds, clip)) {
        // Without picture A nothing more is drawn, but only when the clip meets the bounds. A clip
        // that touches the aux rect alone never gets to this test.
        if (map_a == nullptr)
            return false;
        // The pattern and the draw procedure work on picture A itself, so both must come before it
        // is composited.
        if (flags & kObjPatternUnder)
            draw_palette_pattern(map_a, bounds.top, bounds.left);
        if (draw_proc_flag)
            if (MaskedPictureProc draw = masked_24_bit_draw_proc(click_name))
                draw(this);
        // A disabled object draws pictures A and B at half weight, 0x8000 of 0x10000. The overlay
        // keeps its own opacity in either state.
        composite_at(map_a, bounds, offscreen, clip, disabled ? kDisabledOpacity : 0x10000);
    }
    if ((flags & kObjSecondPicture) && palette_rects_meet(aux_rect, clip))
        if (!composite_at(map_b, aux_rect, offscreen, clip, disabled ? kDisabledOpacity : 0x10000))
            return false;
    // The overlay goes last so that it lies over both other pictures.
    if (map_c != nullptr)
        composite_at(map_c, overlay_rect, offscreen, clip, kOverlayOpacity);
    return true;
}

bool masked_24_bit_object::TrackClick(const OktEventRecord& event)
{
    if (disabled)
        return false;
    // This comes before the procedure is looked up, so it also happens for a click name that has
    // no procedure. The result is then false.
    palette_object_send_command();
    const PaletteClickProc click = masked_24_bit_click_proc(click_name);
    return click != nullptr && click(this, event);
}

void masked_24_bit_object::Redraw(bool mode)
{
    RedrawWith(masked_24_bit_value_proc(value_name), mode);
}

void masked_24_bit_object::RedrawWith(MaskedPictureProc value, bool mode)
{
    // The value procedure may move aux_rect, so the old place has to be saved before it runs;
    // otherwise the indicator's former position could not be redrawn.
    const OktRect old_aux = aux_rect;
    if (value != nullptr)
        value(this);
    // An object without an owner, or outside the current state, skips the redrawing but still has
    // its value procedure run and its draw_rect updated.
    if (owner != nullptr && InCurrentState()) {
        if (draw_proc_flag)
            redraw_owner_rect(*this, bounds, mode);
        if (value != nullptr) {
            redraw_owner_rect(*this, old_aux, mode);
            redraw_owner_rect(*this, aux_rect, mode);
        }
    }
    // The rectangle is built anew from the bounds, so it does not keep growing as the indicator
    // moves. Bounds spanning 10 to 50 across and an aux rect spanning 48 to 60 give 10 to 60.
    draw_rect = bounds;
    if (value != nullptr)
        OktUnionRect(&draw_rect, &aux_rect, &draw_rect);
}

void masked_24_bit_object::SetFixedValue(OktFixed /*value*/, bool mode)
{
    // The number is dropped: a value procedure receives only the object and has to find its value
    // itself.
    Redraw(mode);
}

void masked_24_bit_object::SetEnabled(bool enabled, bool mode)
{
    // The whole picture changes weight, not only what the procedures move.
    if (store_disabled(disabled, enabled))
        palette_obj::Redraw(mode);
}

void masked_24_bit_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

void masked_24_bit_object::MoveContentBy(int16_t dh, int16_t dv)
{
    // Only the overlay rectangle is shifted here; the bounds, aux_rect and draw_rect are left
    // alone.
    OktOffsetRect(&overlay_rect, dh, dv);
}

void masked_24_bit_object::Resize(int16_t dh, int16_t dv)
{
    // The picture is never stretched. The change in size becomes an offset chosen by the object's
    // flags, and the rectangles move by it.
    const OktPoint move = moving_anchor_offset(flags, dh, dv);
    MoveRectsBy(move.h, move.v);
}
