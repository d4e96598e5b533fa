/*
 * Keeps one button of a radio group selected and sends the group's command when the choice moves.
 * The group record is shared by its members: selected_member and selected_index hold the current
 * choice, while each button keeps its own selected byte, so a change must update both sides. A
 * button read from a payload finds its group by id; one built from a layer is given its group and
 * enrols itself. Clicks change the selection here, whereas SetIndexValue and a grouped SetEnabled
 * pass the work to the group functions.
 */
#include "palettes/radio_btn_object.h"

#include "palettes/button_internal.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_records.h"
#include "platform/okt_theme.h"
#include "script/state_binding.h"
#include "script/state_radio_groups.h"

namespace {

RadioGroupRecord* radio_group_holding(const TQueue* groups, int16_t id)
{
    RadioGroupRecord* found = nullptr;
    if (groups == nullptr)
        return nullptr;
    // The walk visits the whole list, so the test on found makes the first matching group win when
    // several hold the id.
    for_each_in_added_order<RadioGroupRecord>(*groups, [&](RadioGroupRecord* g) {
        if (found == nullptr && g->holds_id(id))
            found = g;
    });
    return found;
}

} // namespace

radio_btn_object::radio_btn_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    reserved_0 = cursor.u8();
    radio.selected = cursor.u8();
    radio.disabled = static_cast<int8_t>(cursor.u8());
    radio.pressed = cursor.u8();
    radio.index = cursor.s16();
    for (int16_t& w : words)
        w = cursor.s16();
    cursor.counted(label_text, kButtonNameField);
    cursor.counted(state_name, kButtonNameField);
    radio.group = radio_group_holding(cursor.groups, id);
    if (radio.group == nullptr)
        return;
    // Goes by id and not by the selected byte just read: the first member becomes the group's
    // selected_member.
    if (id == radio.group->first_member_id)
        radio.group->selected_member = this;
    BindState(true);
    flags |= kObjHotTracking;
}

radio_btn_object::radio_btn_object(const PaletteLayerSource& source) : palette_obj(source)
{
    radio.group = source.group;
    if (radio.group == nullptr)
        return;
    RadioGroupRecord& group = *radio.group;
    // A first id of -1 marks a group with no member yet, so the first button built sets the base
    // for the indexes. If that button has id 40, the one with id 42 gets index 2.
    if (group.first_member_id == -1) {
        group.first_member_id = id;
        group.group_flags |= kGroupRadioButtons;
    }
    ++group.member_count;
    radio.index = int16_t(id - group.first_member_id);
}

radio_btn_object::radio_btn_object(int16_t object_id, PaletteRecord* palette,
                                   PaletteStateRecord* palette_state, const OktRect* rect,
                                   const uint8_t* label)
    : palette_obj(object_id, kRadioBtnObject, kObjClickable, palette, palette_state, rect, label)
{
}

void radio_btn_object::WritePayload(PaletteWriteCursor& out) const
{
    out.u8(reserved_0);
    out.u8(radio.selected);
    out.u8(static_cast<uint8_t>(radio.disabled));
    out.u8(radio.pressed);
    out.s16(radio.index);
    for (int16_t w : words)
        out.s16(w);
    out.counted(label_text, kButtonNameField);
    out.counted(state_name, kButtonNameField);
}

bool radio_btn_object::Draw(PixelMapHandle, const OktRect& clip, int16_t pass)
{
    if (pass != kPassWindow || !rects_meet(draw_rect, clip))
        return false;
    draw_marked_button(*this, kOktThemeRadioPart, radio.selected != 0, radio.disabled != 0,
                       radio.pressed != 0);
    return false;
}

bool radio_btn_object::TrackClick(const OktEventRecord& event)
{
    if (radio.disabled != 0)
        return false;
    RadioGroupRecord* group = radio.group;
    // Taken before tracking and before selected_index is overwritten below, since it decides
    // whether a command is sent.
    const bool was_current = group != nullptr && group->selected_index == radio.index;
    palette_object_send_command();
    set_button_port(*this);
    if (!track_pressed_byte(*this, radio.pressed))
        return false;
    radio.selected = 1;
    radio.pressed = 0;
    Redraw(true);
    // Clicking the current button again, or one without a group, ends here: it shows as selected
    // but sends no command.
    if (was_current || group == nullptr)
        return true;
    palette_obj* previous = group->selected_member;
    // The previous member may be absent, this button, or an icon button; radio_member_of gives
    // null for no object, which also guards the Redraw call.
    if (radio_member* member = previous != this ? radio_member_of(previous) : nullptr) {
        member->selected = 0;
        previous->Redraw(true);
    }
    // The group is brought up to date before the dispatch, so a command that reads it finds the
    // new choice.
    group->selected_member = this;
    group->selected_index = radio.index;
    dispatch_named_command(group->command_name, this, 0, event.modifiers);
    return true;
}

void radio_btn_object::FitToContent()
{
    fit_button_to_label(*this, kMarkedFitExtra);
}

void radio_btn_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

void radio_btn_object::SetEnabled(bool enabled, bool mode)
{
    // With a group, the button's own disabled byte is left to radio_group_set_enabled.
    if (radio.group != nullptr) {
        radio_group_set_enabled(enabled, radio.group, mode);
        return;
    }
    radio.disabled = enabled ? 0 : 1;
    Redraw(mode);
}

void radio_btn_object::SetIndexValue(int16_t value, bool mode)
{
    palette_radio_select(radio.group, value, mode);
}
