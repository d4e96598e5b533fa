/*
 * Shows a picture as a push button inside a palette and sends a command when a press is completed.
 * The object is built from a stored payload or from a layer, and WritePayload stores the fields in
 * the order they are read. Two bytes, disabled and pressed, carry its state: tracking works on the
 * pressed byte, SetEnabled changes the other, and Draw turns both into a weaker picture or shaded
 * edges.
 */
#include "palettes/mini_btn_object.h"

#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_picture.h"
#include "palettes/widget_shading_services.h"
#include "script/state_binding.h"

namespace {

constexpr uint16_t kMiniHalfStrength = 0x8000;
constexpr int16_t kMiniPressedBand = 6;

} // namespace

mini_btn_object::mini_btn_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    picture_id = cursor.s16();
    disabled = cursor.u8();
    pressed = cursor.u8();
    binding_word = cursor.s16();
    cursor.counted(label_text, kButtonNameField);
    cursor.counted(command_name, kButtonNameField);
    cursor.counted(state_name, kButtonNameField);
    picture.reset(fetch_palette_picture(kPalettePictureType, picture_id, owner));
    // This has to follow the reads, because BindState looks at both the binding word and the state
    // name.
    BindState(true);
}

mini_btn_object::mini_btn_object(const PaletteLayerSource& source) : palette_obj(source)
{
    picture.reset(layer_picture(source, false));
    compiled_picture.take(picture.get());
}

void mini_btn_object::WritePayload(PaletteWriteCursor& out) const
{
    out.s16(compiled_picture.id_for_writing(picture_id, name));
    out.u8(disabled);
    out.u8(pressed);
    out.s16(binding_word);
    out.counted(label_text, kButtonNameField);
    out.counted(command_name, kButtonNameField);
    out.counted(state_name, kButtonNameField);
}

bool mini_btn_object::Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass)
{
    if (pass != kPassOffscreen || !rects_meet(draw_rect, clip))
        return false;
    if (picture.get() == nullptr)
        return false;
    OktRect shown{};
    if (!OktSectRect(&bounds, &clip, &shown))
        return true;
    OktRect frame{};
    pixmap_get_bounds(picture.get(), &frame);
    // The picture stands at the bounds' top-left corner; what of it lies
    // under the clip is copied.
    OktRect placed = {bounds.top, bounds.left, static_cast<int16_t>(bounds.top + frame.bottom - frame.top),
                      static_cast<int16_t>(bounds.left + frame.right - frame.left)};
    // Neither the clip nor the bounds may ask for more than the picture has, so the area is also
    // cut to the picture's own size.
    if (OktSectRect(&shown, &placed, &shown)) {
        OktRect from = shown;
        // Source coordinates count from the picture's corner: with the bounds at 20 and the clip
        // starting at 25, copying starts at column 5.
        OktOffsetRect(&from, static_cast<int16_t>(-bounds.left), static_cast<int16_t>(-bounds.top));
        const OktRect to = in_offscreen(shown, clip);
        if (disabled != 0)
            pixmap_blend_rect(picture.get(), &from, offscreen, &to, kMiniHalfStrength);
        else
            pixmap_copy_rect(picture.get(), &from, offscreen, &to);
    }
    // The shading follows the copy, which would otherwise cover it. It gets the full bounds and
    // the clip separately, so the band follows the button's real edges.
    if (pressed != 0)
        shade_inner_edges(in_offscreen(bounds, clip), kMiniPressedBand, kMiniHalfStrength, offscreen,
                          in_offscreen(clip, clip), false);
    return true;
}

bool mini_btn_object::TrackClick(const OktEventRecord& event)
{
    if (disabled != 0)
        return false;
    set_button_port(*this);
    palette_object_send_command();
    // The command goes out only when tracking reports true; the click counts as handled either
    // way.
    if (track_pressed_byte(*this, pressed))
        send_and_release(*this, pressed, command_name, event.modifiers);
    return true;
}

void mini_btn_object::BindState(bool bind)
{
    // The same test guards binding and unbinding, so a button that was never bound is not unbound
    // either.
    if (binding_word == kBindsToState)
        bind_state_object_by_name(bind, state_name, this);
}

void mini_btn_object::SetEnabled(bool enabled, bool mode)
{
    // The stored byte has the opposite sense of the argument: enabled stores 0.
    store_and_redraw(*this, disabled, enabled ? 0 : 1, mode);
}
