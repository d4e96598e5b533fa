// script/script_list_edit.cpp: editing one recorded parameter in place, in
// the dialog of its kind.
#include "script/script_list_edit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_sound.h"
#include "platform/okt_text.h"
#include "script/script_list.h"
#include "script/script_list_internal.h"
#include "script/script_list_values.h"
#include "script/session.h"
#include "shell/dialog_controls.h"
#include "shell/menu_state.h"
#include "toolkit/be_io.h"

namespace {

// Items of dialogs 310 to 314: OK, Cancel, then the value (the check box,
// the edit text, or the first of the three colour fields), then the label.
constexpr int16_t kOkItem = 1;
constexpr int16_t kCancelItem = 2;
constexpr int16_t kValueItem = 3;
constexpr int16_t kLabelItem = 4;
constexpr int16_t kColorFirstItem = 3; // 3, 4, 5: bits 16-23, 8-15, 0-7
constexpr int16_t kColorLabelItem = 6;

void set_item_text(OktDialogRecord* dialog, int16_t item, const char* text)
{
    uint8_t counted[256];
    OktCToPascal(text, counted);
    OktSetDialogItemText(dialog_item_handle(dialog, item), counted);
}

// `text` needs room for 256 bytes, the longest counted string and its closing zero.
void item_text(OktDialogRecord* dialog, int16_t item, char* text)
{
    uint8_t counted[256];
    OktGetDialogItemText(dialog_item_handle(dialog, item), counted);
    OktPascalToC(counted, text);
}

// Runs the dialog until OK gives a value `accept` takes (true) or the user
// cancels (false). A value it refuses beeps and keeps the dialog open.
template <class Accept> bool run_until_accepted(OktDialogRecord* dialog, bool check_box, Accept accept)
{
    // Each way out of the loop leads to the code after it, so the menus are always enabled again.
    disable_menus_for_modal(true);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(nullptr, &item);
        if (item == kOkItem) {
            // `accept` runs while the dialog still exists, because it reads the items. The dialog
            // is disposed of before this function returns, so callers must not touch it
            // afterwards.
            if (accept(dialog)) {
                accepted = true;
                break;
            }
            OktSysBeep(1);
        } else if (item == kCancelItem || item <= 0) {
            // An item of 0 or less also counts as cancelling, so the loop cannot run on without a
            // usable item.
            break;
        } else if (item == kValueItem && check_box) {
            // The box does not change by itself on a click; its value is flipped here.
            if (auto* box = reinterpret_cast<OktControl*>(dialog_item_handle(dialog, kValueItem)))
                OktSetControlValue(box, OktGetControlValue(box) ? 0 : 1);
        }
    }
    disable_menus_for_modal(false);
    OktDisposeDialog(dialog);
    return accepted;
}

OktDialogRecord* open_dialog(int16_t id, const ParamDescriptor& d)
{
    char minimum[64] = {}, maximum[64] = {};
    param_bound_texts(d, minimum, maximum, sizeof minimum);
    uint8_t lo[64], hi[64];
    OktCToPascal(minimum, lo);
    OktCToPascal(maximum, hi);
    // The bounds are set before the dialog is created, so that its texts can show them.
    OktParamText(lo, hi, nullptr, nullptr);
    return OktGetNewDialog(id, nullptr, kOktDialogInFront);
}

// The dialog of `d`'s kind over the stored value; true with the new value
// in `stored` (kind 16: the new counted string, its pad included).
bool edit_in_dialog(const ParamDescriptor& d, uint8_t* stored)
{
    const int16_t id = param_editor_dialog(d);
    // A kind without an editor and a dialog that cannot be created both end here, with `stored`
    // unchanged.
    OktDialogRecord* dialog = id != kEditNone ? open_dialog(id, d) : nullptr;
    if (dialog == nullptr)
        return false;
    char label[64];
    OktPascalToC(d.label, label);
    switch (id) {
    case kEditCheckDialog: {
        auto* box = reinterpret_cast<OktControl*>(dialog_item_handle(dialog, kValueItem));
        if (box != nullptr) {
            OktSetControlTitle(box, d.label);
            OktSetControlValue(box, param_flag(d, stored) ? 1 : 0);
        }
        // Any state of the box is acceptable, so OK always ends this dialog; cancelling leaves the
        // stored flag alone.
        return run_until_accepted(dialog, true, [&](OktDialogRecord*) {
            param_store_flag(d, box != nullptr && OktGetControlValue(box) != 0, stored);
            return true;
        });
    }
    case kEditColorDialog: {
        const uint32_t v = load_be32(stored);
        for (int i = 0; i < 3; ++i) {
            char text[8];
            // The shift takes the colour from the high byte down: 0x00FF8000 is shown as 255, 128
            // and 0.
            std::snprintf(text, sizeof text, "%u", unsigned(v >> (16 - 8 * i) & 0xFF));
            set_item_text(dialog, int16_t(kColorFirstItem + i), text);
        }
        set_item_text(dialog, kColorLabelItem, label);
        OktSelectDialogItemText(dialog, kColorFirstItem, 0, 32767);
        return run_until_accepted(dialog, false, [&](OktDialogRecord* shown) {
            char texts[3][256];
            for (int i = 0; i < 3; ++i)
                item_text(shown, int16_t(kColorFirstItem + i), texts[i]);
            const char* const fields[3] = {texts[0], texts[1], texts[2]};
            // Fields that do not parse make OK beep, and the user can correct them.
            return param_parse_color(fields, stored);
        });
    }
    case kEditTextDialog: {
        char text[256];
        // The count byte comes from the script and may exceed what the row holds. With 10 stored
        // bytes and a count of 200, only 9 characters are shown.
        const int length = std::min<int>(stored[0], d.size - 1);
        std::snprintf(text, sizeof text, "%.*s", length, reinterpret_cast<const char*>(stored + 1));
        set_item_text(dialog, kValueItem, text);
        set_item_text(dialog, kLabelItem, label);
        OktSelectDialogItemText(dialog, kValueItem, 0, 32767);
        return run_until_accepted(dialog, false, [&](OktDialogRecord* shown) {
            uint8_t counted[256];
            OktGetDialogItemText(dialog_item_handle(shown, kValueItem), counted);
            // The whole padded size is cleared before the copy, so a pad byte behind the text is
            // zero and not left over from the old value. That padded size is what is later written
            // to the script.
            std::memset(stored, 0, size_t(counted_text_size(counted[0])));
            std::memcpy(stored, counted, size_t(counted[0]) + 1);
            return true;
        });
    }
    default: {
        char text[64];
        param_edit_text(d, stored, text, sizeof text);
        set_item_text(dialog, kValueItem, text);
        set_item_text(dialog, kLabelItem, label);
        OktSelectDialogItemText(dialog, kValueItem, 0, 32767);
        // The typed text is checked by the parser for the row's kind; a refusal keeps the dialog
        // open.
        return run_until_accepted(dialog, false, [&](OktDialogRecord* shown) {
            char typed[256];
            item_text(shown, kValueItem, typed);
            return param_parse_edit(d, typed, stored);
        });
    }
    }
}

// The command row a parameter row belongs to: the nearest token row at or
// above it.
const ParamDescriptor* owning_command(const std::vector<ParamDescriptor>& rows, size_t index)
{
    // The test lowers `i` before the body uses it, so the search starts at `index` itself and ends
    // after row 0 without the unsigned counter wrapping.
    for (size_t i = index + 1; i-- > 0;)
        if (is_token_row(rows[i]))
            return &rows[i];
    return nullptr;
}

} // namespace

bool write_resized_text(Session* session, int32_t command, const ParamDescriptor& d, const uint8_t* counted)
{
    ScriptToken header;
    // The header is read before anything moves, since its length must change along with the text.
    if (!session_header_at(session, command, &header))
        return false;
    const int32_t size = counted_text_size(counted[0]);
    const int32_t change = size - d.size;
    // The new length is checked before any byte moves, so a refusal leaves the script as it was.
    // The sum is taken in 64 bits so that it cannot overflow.
    if (header.length + int64_t(change) < kScriptTokenHeaderSize ||
        header.length + int64_t(change) >= kScriptTokenLengthLimit)
        return false;
    // Bytes are added or removed at the end of the parameter. Growing from 6 to 10 bytes at
    // position 100 inserts 4 at 106; shrinking from 10 to 6 deletes the 4 bytes at 106.
    const int32_t tail = d.position + d.size;
    const bool moved = change > 0   ? script_session_insert_bytes(session, tail, change)
                       : change < 0 ? script_session_delete_bytes(session, tail + change, -change)
                                    : true;
    if (!moved)
        return false;
    if (change != 0) {
        // The stored length follows only after the move has succeeded. It must match the bytes
        // present, because the next command is found from it.
        header.length += change;
        uint8_t stored[kScriptTokenHeaderSize];
        store_script_token(header, stored);
        if (!session_write_at(session, command, stored, sizeof stored))
            return false;
    }
    // The text comes last, when its room has its final size.
    return session_write_at(session, d.position, counted, size);
}

bool edit_parameter_row(const std::vector<ParamDescriptor>& rows, size_t index, ParamEditor editor)
{
    if (index >= rows.size())
        return false;
    const ParamDescriptor& d = rows[index];
    const int32_t width = param_value_width(d);
    // Needed because a text of a new size also changes the length in its command's header.
    const ParamDescriptor* command = owning_command(rows, index);
    uint8_t stored[258] = {};
    // Only parameter rows under a command can be edited. The value must be 1 to 256 bytes wide,
    // which the buffer holds, and lie within the row's own bytes.
    if (is_token_row(d) || command == nullptr || width <= 0 || width > 256 || width > d.size)
        return false;
    Session* session = open_shown_script_for_writing();
    if (session == nullptr)
        return false;
    bool written = false;
    // The editor sees the value only if it was read in full. If it answers false, nothing is
    // written, but the session is still closed below.
    if (session_read_at(session, d.position, stored, width) && editor(d, stored)) {
        // Only the counted string can change its size; every other kind is written back over the
        // same bytes.
        written = d.kind == kDescribeBytes ? write_resized_text(session, command->position, d, stored)
                                           : session_write_at(session, d.position, stored, width);
    }
    close_script_session(session);
    return written;
}

// Has the shape of a `ParamEditor`, so it can be handed to `edit_parameter_row`, which reads the
// value before it and stores the result after it.
bool edit_parameter_in_dialog(const ParamDescriptor& d, uint8_t* stored)
{
    return edit_in_dialog(d, stored);
}
