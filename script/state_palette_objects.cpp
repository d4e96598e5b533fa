/*
 * Passes value and enable changes on a radio or icon button on to its radio group, so that a call
 * on one item can change others too.
 */
#include "script/state_palette_objects.h"

#include "script/state_binding.h"
#include "script/state_radio_groups.h"

palette_obj::~palette_obj()
{
    forget_state_object(this);
}

namespace {

void set_radio_item_value(radio_item_state& radio, int16_t value, bool draw_now)
{
    palette_radio_select(radio.group, value, draw_now);
}

void set_radio_item_enabled(palette_obj& item, radio_item_state& radio, bool enable, bool draw_now)
{
    if (radio.group != nullptr) {
        radio_group_set_enabled(enable, radio.group, draw_now);
        return;
    }
    // Without a group only this item changes, and it is redrawn even if the flag already had that
    // value.
    radio.disabled = !enable;
    item.Redraw(draw_now);
}

} // namespace

void radio_btn_object::SetValue(int16_t value, bool draw_now)
{
    set_radio_item_value(radio, value, draw_now);
}

void radio_btn_object::SetEnabled(bool enable, bool draw_now)
{
    set_radio_item_enabled(*this, radio, enable, draw_now);
}

void rect_rb_icon_object::SetValue(int16_t value, bool draw_now)
{
    set_radio_item_value(radio, value, draw_now);
}

void rect_rb_icon_object::SetEnabled(bool enable, bool draw_now)
{
    set_radio_item_enabled(*this, radio, enable, draw_now);
}

// Icons with a cross derive from the icon class, so the second cast finds them too; a null object
// gives null.
radio_item_state* radio_item_of(palette_obj* object)
{
    if (auto* button = dynamic_cast<radio_btn_object*>(object))
        return &button->radio;
    if (auto* icon = dynamic_cast<rect_rb_icon_object*>(object))
        return &icon->radio;
    return nullptr;
}
