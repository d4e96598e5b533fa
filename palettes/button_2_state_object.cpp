/*
 * Runs a toggle button from payload or layer, through drawing and clicks, back to payload. The on
 * byte picks the picture and answers the on/off query, with two mirror bytes kept beside it. A
 * click updates these bytes first and sends the named command last; SetOnOff updates them but
 * dispatches no command itself.
 */
#include "palettes/button_2_state_object.h"

#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_picture.h"
#include "platform/okt_theme.h"
#include "script/state_binding.h"
#include "shell/alpha_blit.h"

// The read order is the payload layout and must match WritePayload: 12 bytes of picture ids, 6
// single bytes, 4 bytes of words and three 64-byte names make 214.
button_2_state_object::button_2_state_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    for (int16_t& id : picture_ids)
        id = cursor.s16();
    on = cursor.u8();
    off_mirror = cursor.u8();
    on_mirror = cursor.u8();
    disabled = cursor.u8();
    pressed = cursor.u8();
    reserved_17 = cursor.u8();
    for (int16_t& w : words)
        w = cursor.s16();
    cursor.counted(label_text, kButtonNameField);
    cursor.counted(command_name, kButtonNameField);
    cursor.counted(state_name, kButtonNameField);
    for (int i = 0; i < kPictureCount; ++i)
        pictures[i].reset(fetch_palette_picture(kPalettePictureType, picture_ids[i], owner));
    // Binding has to follow the reads above, because it goes by state_name.
    BindState(true);
}

button_2_state_object::button_2_state_object(const PaletteLayerSource& source) : palette_obj(source)
{
    std::fill(std::begin(picture_ids), std::end(picture_ids), int16_t(-1));
    words[0] = 1;
    words[1] = 0;
    // The layer is the face when off, the picture the button draws at rest.
    pictures[kPictureOff].reset(layer_picture(source, false));
    compiled_picture.take(pictures[kPictureOff].get());
}

void button_2_state_object::WritePayload(PaletteWriteCursor& out) const
{
    // Only the picture C slot goes through compiled_picture; the other five ids are written as
    // held.
    for (int i = 0; i < kPictureCount; ++i)
        out.s16(i == kPictureOff ? compiled_picture.id_for_writing(picture_ids[i], name) : picture_ids[i]);
    out.u8(on);
    out.u8(off_mirror);
    out.u8(on_mirror);
    out.u8(disabled);
    out.u8(pressed);
    out.u8(reserved_17);
    for (int16_t w : words)
        out.s16(w);
    out.counted(label_text, kButtonNameField);
    out.counted(command_name, kButtonNameField);
    out.counted(state_name, kButtonNameField);
}

bool button_2_state_object::Draw(PixelMapHandle, const OktRect& clip, int16_t pass)
{
    if (pass != kPassWindow || !rects_meet(draw_rect, clip))
        return false;
    set_button_port(*this);
    // The themed face tells only pressed (3) from rest (1); on and off differ by picture alone,
    // and a null picture leaves the bare face.
    OktDrawThemePart(kOktThemeButtonClass, kOktThemePushButtonPart, pressed != 0 ? 3 : 1, &bounds);
    const PixelMapHandle face = pictures[on != 0 ? kPictureOn : kPictureOff].get();
    if (face != nullptr)
        AlphaBlit(button_port(*this), face, &bounds, &clip, false);
    return false;
}

bool button_2_state_object::TrackClick(const OktEventRecord& event)
{
    if (disabled != 0)
        return true;
    palette_object_send_command();
    set_button_port(*this);
    // Without picture F the mirrors show the press of a button that is off.
    const bool mirrors_follow = pictures[kPictureF].get() == nullptr;
    // The press starts marked, so a button that is off gets off_mirror 0 at once. Leaving the
    // bounds puts 1 back, so a release outside needs no cleanup below.
    const bool inside = track_button_press(*this, bounds, [this, mirrors_follow](bool down) {
        pressed = down ? 1 : 0;
        if (mirrors_follow && on == 0)
            off_mirror = down ? 0 : 1;
    });
    if (!inside)
        return true;
    const uint8_t old = on;
    on = old != 0 ? 0 : 1;
    if (mirrors_follow) {
        off_mirror = old;
        on_mirror = on;
    }
    pressed = 0;
    Redraw(true);
    // Sent after the new state is stored and drawn, so a handler that asks GetOnOffValue gets the
    // toggled value.
    dispatch_named_command(command_name, this, 0, event.modifiers);
    return true;
}

void button_2_state_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

void button_2_state_object::SetEnabled(bool enabled, bool mode)
{
    store_and_redraw(*this, disabled, enabled ? 0 : 1, mode);
}

void button_2_state_object::SetOnOff(bool value, bool mode)
{
    // Unlike a click, this sets both mirrors even when picture F exists, and it redraws even when
    // the value is unchanged.
    on = value ? 1 : 0;
    off_mirror = value ? 0 : 1;
    on_mirror = value ? 1 : 0;
    Redraw(mode);
}
