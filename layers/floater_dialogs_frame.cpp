// layers/floater_dialogs_frame.cpp: what dialogs 128, 542 and 543 share:
// the name, position and link fields, the loop's common items, and the one
// undoable change every OK ends in.
#include "layers/floater_dialogs_internal.h"

#include <algorithm>
#include <cstring>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_dialogs.h"
#include "layers/floater_lifecycle.h"
#include "layers/selection_state.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_memory.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"

namespace {

// Runs the common half of a floater dialog as one object whose lifetime is the dialog's. open()
// must succeed first; it keeps the fields' starting values in initial_ and copies them to chosen_.
// The caller then loops, passing what next_item() returns to handle(), until that answers Accept
// or Cancel. Accept means chosen_ has been read from the fields in full, so commit() belongs after
// it and works with the differences between chosen_ and initial_. The destructor closes the dialog
// on every way out.
constexpr int16_t kNameTooLongMessage = 335;
constexpr int16_t kOutOfRangeMessage = 13;

// Copies at most max characters of a length-prefixed string, so `to` needs max + 1 bytes. With max
// 31 a source of 40 characters arrives as length byte 31 and its first 31 characters; no
// terminating zero is written.
void copy_counted(const uint8_t* from, uint8_t* to, int max)
{
    const int length = std::min<int>(from[0], max);
    to[0] = uint8_t(length);
    std::memcpy(to + 1, from + 1, size_t(length));
}

void set_number(OktDialogRecord* dialog, int16_t item, int32_t value)
{
    uint8_t text[32];
    OktNumToString(value, text);
    OktSetDialogItemText(dialog_item_handle(dialog, item), text);
}

void dim_ok_while_name_empty(OktDialogRecord* dialog)
{
    uint8_t text[256];
    OktGetDialogItemText(dialog_item_handle(dialog, kFloaterDialogName), text);
    if (OktControl* ok = dialog_item_control(dialog, kFloaterDialogOk))
        OktHiliteControl(ok, text[0] == 0 ? kOktControlInactive : kOktControlActive);
}

// A position field as a number of 16 bits whose offset from the floater's
// place also fits 16 bits; false (message shown) otherwise.
bool read_position(OktDialogRecord* dialog, int16_t item, int16_t origin, int16_t* value)
{
    if (!dialog_item_get_short(dialog_item_handle(dialog, item), value, INT16_MIN, INT16_MAX))
        return false;
    // Computed in 32 bits because the difference of two 16-bit values can need 17: from origin
    // -20000 a typed 20000 gives 40000, which is refused.
    const int32_t offset = int32_t(*value) - origin;
    if (offset >= INT16_MIN && offset <= INT16_MAX)
        return true;
    (void)alert_message(kOutOfRangeMessage);
    OktSelectDialogItemText(dialog, item, 0, 32767);
    return false;
}

} // namespace

int16_t floater_dialog_method(const FloaterRecord* floater)
{
    return floater_is_image_like(floater) ? floater->composite_method : int16_t(0);
}

FloaterDialogFrame::FloaterDialogFrame(int16_t dialog_id, FloaterRecord* floater, int16_t first_label)
    : dialog_id_(dialog_id), floater_(floater), first_label_(first_label)
{
}

FloaterDialogFrame::~FloaterDialogFrame()
{
    // open() turns the menus off only once the dialog exists, so without a dialog there is nothing
    // to undo here.
    if (dialog_ == nullptr)
        return;
    keyboard_script_restore(saved_script_);
    disable_menus_for_modal(false);
    OktDisposeDialog(dialog_);
}

bool FloaterDialogFrame::open()
{
    // Must come before the bounds are read below, since top and left are the base the offsets are
    // counted from.
    layer_update_bounds(floater_, 0);
    dialog_ = open_dialog(dialog_id_, nullptr, kOktDialogInFront);
    if (dialog_ == nullptr)
        return false;
    copy_counted(floater_->name, initial_.name, kFloaterNameChars);
    initial_.top = floater_->bounds.top;
    initial_.left = floater_->bounds.left;
    if (floater_->link_text != nullptr)
        copy_counted(floater_->link_text, initial_.link, kFloaterLinkChars);
    chosen_ = initial_;
    OktSetDialogItemText(dialog_item_handle(dialog_, kFloaterDialogName), initial_.name);
    set_number(dialog_, kFloaterDialogTop, initial_.top);
    set_number(dialog_, kFloaterDialogLeft, initial_.left);
    OktSetDialogItemText(dialog_item_handle(dialog_, kFloaterDialogLink), initial_.link);
    OktSelectDialogItemText(dialog_, kFloaterDialogName, 0, 32767);
    OktInitCursor();
    OktShowWindow(dialog_);
    draw_default_button_ring(dialog_);
    disable_menus_for_modal(true);
    return true;
}

int16_t FloaterDialogFrame::next_item()
{
    dim_ok_while_name_empty(dialog_);
    // Preset to 0, which handle() takes as Cancel, so a modal call that reports no item ends the
    // loop.
    int16_t item = 0;
    OktModalDialog(standard_dialog_filter, &item);
    return item;
}

FloaterDialogStep FloaterDialogFrame::handle(int16_t item)
{
    if (item == kFloaterDialogTop || item == kFloaterDialogLeft) {
        // Switched once and remembered, so that moving between the two number fields does not save
        // the already switched script over the user's own.
        if (!script_switched_)
            script_switched_ = keyboard_script_to_roman(saved_script_);
        return FloaterDialogStep::Continue;
    }
    if (item == kFloaterDialogName || item == kFloaterDialogLink) {
        if (script_switched_)
            keyboard_script_restore(saved_script_);
        script_switched_ = false;
        return FloaterDialogStep::Continue;
    }
    if (item >= first_label_ && item < first_label_ + 4) {
        // A label selects its own field: with first_label_ 9, item 10 gives 3 + 10 - 9 = 4, the
        // top field.
        OktSelectDialogItemText(dialog_, int16_t(kFloaterDialogName + item - first_label_), 0, 32767);
        return FloaterDialogStep::Continue;
    }
    if (item != kFloaterDialogOk)
        return item == kFloaterDialogCancel || item <= 0 ? FloaterDialogStep::Cancel
                                                         : FloaterDialogStep::Continue;
    uint8_t name[256];
    OktGetDialogItemText(dialog_item_handle(dialog_, kFloaterDialogName), name);
    if (name[0] > kFloaterNameChars) {
        (void)alert_message(kNameTooLongMessage);
        return FloaterDialogStep::Continue;
    }
    // A bad left value can leave chosen_.top already written; the next OK reads both again before
    // it can answer Accept.
    if (!read_position(dialog_, kFloaterDialogTop, initial_.top, &chosen_.top) ||
        !read_position(dialog_, kFloaterDialogLeft, initial_.left, &chosen_.left))
        return FloaterDialogStep::Continue;
    copy_counted(name, chosen_.name, kFloaterNameChars);
    uint8_t link[256];
    OktGetDialogItemText(dialog_item_handle(dialog_, kFloaterDialogLink), link);
    copy_counted(link, chosen_.link, kFloaterLinkChars);
    return FloaterDialogStep::Accept;
}

void FloaterDialogFrame::commit(int16_t method)
{
    // The narrowing loses nothing, as read_position() has held both differences to 16 bits: top
    // 100 changed to 130 gives 30. Mind the argument orders below: the undo and apply calls take
    // left before top, the record call top before left.
    const auto top_offset = int16_t(chosen_.top - initial_.top);
    const auto left_offset = int16_t(chosen_.left - initial_.left);
    // One step keeps the floater's name, link text, masking bytes and the move.
    (void)undo_begin_floater_attributes(floater_, left_offset, top_offset, kTokenFloatingNameAndOptions);
    apply_floater_attributes(floater_, chosen_.name, left_offset, top_offset, method);
    // An empty link on a floater without link text needs no buffer; on a floater that has one it
    // is still copied, which sets the length to 0.
    if (chosen_.link[0] != 0 || floater_->link_text != nullptr) {
        ensure_floater_link_text(floater_);
        if (floater_->link_text != nullptr)
            copy_counted(chosen_.link, floater_->link_text, kFloaterLinkChars);
    }
    record_floater_attributes(chosen_.name, top_offset, left_offset, method);
}
