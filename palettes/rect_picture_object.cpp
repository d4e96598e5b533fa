/*
 * Shows a picture button that sends a named command and mirrors that command's state. Building it
 * from a cursor fetches the picture, registers the object for its command and binds it to the
 * state of the same name. Bound state changes arrive through the setters, which store a value and
 * redraw. A click passes through the custom-palette handling first, then the press tracking, and
 * the command goes out last.
 */
#include "palettes/rect_picture_object.h"

#include <cstdio>

#include "palettes/custom_palette_services.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_picture.h"
#include "platform/okt_events.h"
#include "platform/okt_theme.h"
#include "script/command_binding.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/alpha_blit.h"

rect_picture_object::rect_picture_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    picture_id = cursor.s16();
    cursor.counted(text, kButtonNameField);
    cursor.counted(command_name, kButtonNameField);
    picture.reset(fetch_palette_picture(kPalettePictureType, picture_id, owner));
    // A clickable button also tracks the pointer, since Draw picks a different face state while
    // this is the hot object.
    if ((flags & kObjClickable) != 0)
        flags |= kObjHotTracking;
    command_binding_by_name(kBindCommand, nullptr, 0, this, command_name, nullptr);
    BindState(true);
}

rect_picture_object::rect_picture_object(const PaletteLayerSource& source) : palette_obj(source)
{
    picture.reset(layer_picture(source, true));
    compiled_picture.take(picture.get());
}

rect_picture_object::~rect_picture_object()
{
    // The registration made in the cursor constructor holds this object's address, so it must go
    // before the object does. It is looked up by command_name, which therefore has to be unchanged
    // since registration.
    command_binding_by_name(kUnbindCommand, nullptr, 0, this, command_name, nullptr);
}

void rect_picture_object::WritePayload(PaletteWriteCursor& out) const
{
    out.s16(compiled_picture.id_for_writing(picture_id, name));
    out.counted(text, kButtonNameField);
    out.counted(command_name, kButtonNameField);
}

bool rect_picture_object::Draw(PixelMapHandle, const OktRect& clip, int16_t pass)
{
    if (pass != kPassWindow || !rects_meet(draw_rect, clip) || picture.get() == nullptr)
        return false;
    set_button_port(*this);
    const int16_t state =
        face_theme_state(disabled != 0, (flags & kObjHighlighted) != 0, on != 0, hot_object() == this);
    // A button that is not clickable gets no tool-bar face, just its picture. The face is drawn
    // first because the picture lies on top of it.
    if ((flags & kObjClickable) != 0)
        OktDrawThemePart(kOktThemeToolBarClass, kOktThemeToolBarButtonPart, state, &bounds);
    AlphaBlit(button_port(*this), picture.get(), &bounds, &clip, disabled != 0);
    return true;
}

bool rect_picture_object::TrackClick(const OktEventRecord& event)
{
    const CustomClick custom = custom_button_click(*this, event);
    if (custom == CustomClick::kHandled)
        return true;
    // Disabled stops a plain click here, but a shift click that did not become a drag carries on
    // to the tracking and the command even when disabled.
    if (disabled != 0 && custom != CustomClick::kShiftNotDragged)
        return false;
    palette_object_send_command();
    const auto highlight = [this](bool down) {
        if (down)
            flags |= kObjHighlighted;
        else
            flags &= ~uint32_t{kObjHighlighted};
    };
    // A press that tracking turns down sends no command, yet the click still counts as taken.
    if (!track_button_press(*this, bounds, highlight))
        return true;
    // The face is put back up and redrawn before the dispatch, so the button does not look pressed
    // while the command runs.
    highlight(false);
    Redraw(true);
    dispatch_named_command(command_name, this, 0, event.modifiers);
    return true;
}

void rect_picture_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, command_name, this);
}

void rect_picture_object::SetEnabled(bool enabled, bool mode)
{
    store_and_redraw(*this, disabled, enabled ? 0 : 1, mode);
}

void rect_picture_object::SetOnOff(bool value, bool mode)
{
    store_and_redraw(*this, on, value ? 1 : 0, mode);
}

void rect_picture_object::SetPicture(int16_t id, bool mode)
{
    // Asking for the current id does nothing, so a second -1 in a row raises no second message.
    if (id == picture_id)
        return;
    picture_id = id;
    if (id == -1) {
        char message[64];
        std::snprintf(message, sizeof message, "rect_picture_object: rcid not valid, id = %d", id);
        alert_text(message);
        picture.reset();
    } else {
        picture.reset(fetch_palette_picture(kPalettePictureType, id, owner));
    }
    Redraw(mode);
}

const OktCursor* rect_picture_object::GetCursor(const OktEventRecord& event)
{
    if ((event.modifiers & kOktShiftKey) != 0)
        return palette_move_cursor();
    return palette_obj::GetCursor(event);
}
