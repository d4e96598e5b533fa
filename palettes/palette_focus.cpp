// The keyboard focus of the palette text fields: at most one edit text or
// slider value box has the keys; committing it sends its command once.
#include "palettes/palette_obj.h"

#include "palettes/palette_content_port.h"
#include "palettes/palette_edit_focus.h"
#include "palettes/palette_window_callbacks.h"
#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "platform/okt_textedit.h"
#include "script/command_dispatch.h"
#include "toolkit/system_services.h"

namespace {

// Not owned: a deleted object gives up the focus (forget_palette_object).
palette_obj* g_focused = nullptr;
// The keyboard script the focus switched away from, to restore on commit.
int16_t g_saved_script = 0;
bool g_script_saved = false;
// Set while a commit sends its command: a command that commits again (the
// menus do, before they run) must not send the same field twice.
bool g_committing = false;

bool holds_keys(const palette_obj* object)
{
    return object != nullptr && (object->type == kEditTextObject || object->type == kSliderObject);
}

void deactivate(palette_edit_focus& field)
{
    if (OktEditRecord* record = field.FocusEditRecord())
        OktTEDeactivate(record);
}

void send(palette_obj* object, palette_edit_focus& field)
{
    dispatch_named_command(field.FocusCommandName(), object, 0, 0);
}

} // namespace

void forget_palette_object(const palette_obj* object)
{
    if (hot_object() == object)
        set_hot_object(nullptr);
    if (g_focused != object)
        return;
    g_focused = nullptr;
    // A commit under way puts the script back itself.
    if (g_script_saved && !g_committing) {
        keyboard_script_restore(g_saved_script);
        g_script_saved = false;
    }
}

palette_edit_focus* palette_edit_focus_of(palette_obj* object)
{
    return dynamic_cast<palette_edit_focus*>(object);
}

void set_focused_edit_text(palette_obj* object)
{
    g_focused = object;
    if (!holds_keys(object) || g_script_saved)
        return;
    g_script_saved = keyboard_script_to_roman(g_saved_script);
}

palette_obj* get_focused_edit_text()
{
    return g_focused;
}

void palette_object_send_command()
{
    palette_obj* object = g_focused;
    if (object == nullptr || g_committing)
        return;
    g_committing = true;
    // The command may delete the field (its palette rebuilt); its destructor
    // then drops the focus, and nothing of it is touched after the send.
    if (palette_edit_focus* field = palette_edit_focus_of(object)) {
        if (object->type == kSliderObject) {
            send(object, *field);
            if (g_focused == object) {
                deactivate(*field);
                palette_invalidate_rect(object->OwnerWindow(), object->draw_rect);
            }
        } else {
            deactivate(*field);
            send(object, *field);
            if (g_focused == object)
                palette_invalidate_rect(object->OwnerWindow(), object->bounds);
        }
    }
    g_committing = false;
    if (g_script_saved) {
        keyboard_script_restore(g_saved_script);
        g_script_saved = false;
    }
    g_focused = nullptr;
}

bool palette_focused_field_key(const OktEventRecord& event)
{
    if (g_focused == nullptr)
        return false;
    const auto character = uint8_t(event.message & 0xFF);
    if (character == kOktCharReturn || character == kOktCharEnter) {
        palette_object_send_command();
        return true;
    }
    if (character == kOktCharFunctionKey)
        return false;
    return g_focused->HandleKey(event);
}

void palette_text_caret_idle()
{
    if (palette_edit_focus* field = palette_edit_focus_of(g_focused))
        if (OktEditRecord* record = field->FocusEditRecord())
            OktTEIdle(record);
}
