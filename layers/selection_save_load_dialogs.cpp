// layers/selection_save_load_dialogs.cpp: Load Selection (dialog 157: a
// channel, or the current floater's transparency, and the op) and Save
// Selection (dialog 525: a new named mask or an existing channel, and the op).
#include "layers/selection_save_load.h"

#include <cstring>

#include "brush/brush_library.h"
#include "layers/channel_list.h"
#include "layers/selection_save_load_internal.h"
#include "layers/selection_state.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/popup_binding.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kItemChannelLabel = 3;
constexpr int16_t kItemChannel = 4;
constexpr int16_t kItemFirstOp = 5; // items 5 to 8: ops 0 to 3
constexpr int16_t kItemNameLabel = 10;
constexpr int16_t kItemName = 11;
// The longest name dialog 525 accepts.
constexpr uint8_t kMaxDialogNameChars = 31;
// Menu 144: item 1 a new mask, 2 the separator, 3 on the channels.
constexpr int16_t kFirstChannelItemAfterNew = 3;

// The range is half-open: with four ops it accepts items 5 to 8, so item - kItemFirstOp is a valid
// SelectionCombineOp (item 7 gives 2, Subtract).
bool op_item(int16_t item)
{
    return item >= kItemFirstOp && item < kItemFirstOp + int16_t(kSelectionCombineOpCount);
}

void show_op(OktDialogRecord* dialog, SelectionCombineOp op)
{
    // Sets all four buttons on each call, so exactly the button of `op` ends up on and the earlier
    // choice needs no tracking. An item without a control is skipped.
    for (int16_t i = 0; i < int16_t(kSelectionCombineOpCount); ++i)
        if (OktControl* radio = dialog_item_control(dialog, int16_t(kItemFirstOp + i)))
            OktSetControlValue(radio, i == int16_t(op) ? 1 : 0);
}

// Changes only whether the buttons answer, not which one is on; show_destination sets the op
// itself when it greys them.
void set_ops_active(OktDialogRecord* dialog, bool active)
{
    for (int16_t i = 0; i < int16_t(kSelectionCombineOpCount); ++i)
        if (OktControl* radio = dialog_item_control(dialog, int16_t(kItemFirstOp + i)))
            OktHiliteControl(radio, active ? kOktControlActive : kOktControlInactive);
}

// Appends an item whose text is taken as it is (no menu metacharacters).
void append_item(OktMenuHandle menu, const uint8_t* text)
{
    // A counted string: length byte 1, then the single character x. It only has to create the
    // item; the real text goes in through the call that does not interpret it.
    static constexpr uint8_t kPlaceholder[] = "\x01x";
    OktAppendMenu(menu, kPlaceholder);
    // The item just appended is the last, so the item count is also its number.
    OktSetMenuItemText(menu, OktCountMenuItems(menu), text);
}

// One item per channel after the composite, named in the system set.
void append_channel_items(OktMenuHandle menu)
{
    // Channels go in by rising index from 1 until the lookup gives no node. The dialog code relies
    // on this order to turn a menu item back into a channel index.
    for (int16_t n = 1;; ++n) {
        const ChannelNode* node = get_channel_by_index(n, false).node;
        if (node == nullptr)
            return;
        uint8_t name[kChannelNameChars + 1];
        // The conversion to the system set works in place, so it runs on a copy; the channel keeps
        // its name in the stored set.
        std::memcpy(name, node->name, sizeof name);
        OktMacToWinText(name);
        append_item(menu, name);
    }
}

bool offers_floater(const FloaterRecord* floater)
{
    return floater != nullptr && floater_is_image_like(floater);
}

// The shared frame of both dialogs: the channel pop-up at item 4 with its
// label at item 3, the op radio buttons, the menus disabled while it runs.
class SaveLoadDialog {
  public:
    // Takes over `menu`, which the destructor disposes of even when the dialog could not be
    // opened. After construction the caller must test dialog() for null before any other use.
    SaveLoadDialog(int16_t id, OktMenuHandle menu) : menu_(menu)
    {
        dialog_ = open_dialog(id, nullptr, kOktDialogInFront);
        if (dialog_ == nullptr)
            return;
        // The binding receives the addresses of popup_ and choice_, so the object must stay where
        // it is until popup_binding_dispose has run.
        dialog_popup_bind(&popup_, OktCurResFile(), dialog_, id, kItemChannel, kItemChannelLabel, -1, menu_,
                          &choice_, nullptr, true, false);
        show_op(dialog_, op_);
        disable_menus_for_modal(true);
    }
    ~SaveLoadDialog()
    {
        // Undoes only what the constructor did: without a dialog there is no binding, and the
        // menus were not disabled.
        if (dialog_ != nullptr) {
            popup_binding_dispose(&popup_);
            dialog_dispose_popups(dialog_);
            OktDisposeDialog(dialog_);
            disable_menus_for_modal(false);
        }
        // Comes last because the pop-up binding was made with this menu and must be gone first.
        OktDisposeMenu(menu_);
    }
    // A copy would dispose of the same dialog and menu a second time.
    SaveLoadDialog(const SaveLoadDialog&) = delete;
    SaveLoadDialog& operator=(const SaveLoadDialog&) = delete;

    OktDialogRecord* dialog() const { return dialog_; }
    int16_t choice() const { return choice_; }
    SelectionCombineOp op() const { return op_; }
    // op_ and the buttons change together here, so op() matches what the user sees.
    void set_op(SelectionCombineOp op)
    {
        op_ = op;
        show_op(dialog_, op_);
    }

    // The next item hit; the pop-up and the radio buttons are handled here
    // (`popup_changed` says when the choice moved).
    int16_t next_item(bool& popup_changed)
    {
        // Cleared on each call, so a change reported for one item is not seen again with the next.
        popup_changed = false;
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kItemChannel)
            popup_changed = popup_item_click(&popup_);
        else if (op_item(item))
            set_op(SelectionCombineOp(item - kItemFirstOp));
        return item;
    }

  private:
    OktMenuHandle menu_;
    OktDialogRecord* dialog_ = nullptr;
    PopupBinding popup_;
    // Item 1 is the starting choice: the floater or first channel when loading, the new mask when
    // saving.
    int16_t choice_ = 1;
    SelectionCombineOp op_ = SelectionCombineOp::Replace;
};

// Hides or shows the label together with the field, as a name has a use only for a new mask.
void show_name_items(OktDialogRecord* dialog, bool new_mask)
{
    for (int16_t item : {kItemNameLabel, kItemName}) {
        if (new_mask)
            OktShowDialogItem(dialog, item);
        else
            OktHideDialogItem(dialog, item);
    }
}

// A new mask takes the selection as it is: no op to choose.
void show_destination(SaveLoadDialog& d)
{
    const bool new_mask = d.choice() == 1;
    set_ops_active(d.dialog(), !new_mask);
    // Drops an op picked earlier for an existing channel. If the user picks Add, then the new
    // mask, then a channel again, the buttons come back with Replace on.
    if (new_mask)
        d.set_op(SelectionCombineOp::Replace);
    show_name_items(d.dialog(), new_mask);
}

// The typed name in the stored set; false (alert 335) when it is too long.
bool read_name(OktDialogRecord* dialog, uint8_t* name)
{
    OktGetDialogItemText(dialog_item_handle(dialog, kItemName), name);
    // Byte 0 is the length: 31 passes, 32 is refused. The test comes before the conversion, so it
    // counts the characters as typed.
    if (name[0] > kMaxDialogNameChars) {
        (void)alert_message(kMaskNameLengthAlert);
        return false;
    }
    OktWinToMacText(name);
    return true;
}

} // namespace

namespace selection_save_load {

void floater_item_text(const FloaterRecord& floater, uint8_t* out)
{
    uint8_t pattern[256];
    OktGetIndString(pattern, kStringListLayers, kStringLoadFromLayer);
    uint8_t name[256] = {};
    // Copies the length byte and at most 31 characters. The length byte is then set again, since a
    // name of 40 would otherwise still claim 40 with only 31 copied.
    std::memcpy(name, floater.name, size_t(floater.name[0] < 31 ? floater.name[0] : 31) + 1);
    name[0] = floater.name[0] < 31 ? floater.name[0] : 31;
    convert_pstring_charset(name, 0);
    int length = 0;
    bool placed = false;
    for (int i = 1; i <= pattern[0]; ++i) {
        // The test i < pattern[0] keeps the look at pattern[i + 1] inside the counted string, so a
        // final "%" is copied as plain text.
        if (!placed && i < pattern[0] && pattern[i] == '%' && pattern[i + 1] == 's') {
            for (int j = 1; j <= name[0] && length < 255; ++j)
                out[++length] = name[j];
            // Only the first "%s" is replaced. The name goes straight to `out` and is not scanned,
            // so a "%s" inside it stays as text.
            placed = true;
            // Steps onto the "s"; the loop's own increment then passes it.
            ++i;
            continue;
        }
        if (length < 255)
            out[++length] = pattern[i];
    }
    // Both copies stop at 255, so the count fits its byte and `out` needs no more than 256. Five
    // characters before "%s" and a name of three give a count of 8.
    out[0] = uint8_t(length);
}

} // namespace selection_save_load

void load_selection_dialog(DocumentRecord* document)
{
    if (document == nullptr)
        return;
    OktMenuHandle menu = OktGetMenu(kMenuLoadSelectionChannels);
    if (menu == nullptr)
        return;
    FloaterRecord* floater = document->current_floater;
    const bool floater_offered = offers_floater(floater);
    // The floater's item must go in before the channels: the choice is decoded below on the
    // footing that it is item 1 and moves each channel down by one.
    if (floater_offered) {
        uint8_t text[256];
        selection_save_load::floater_item_text(*floater, text);
        append_item(menu, text);
    }
    append_channel_items(menu);
    if (OktCountMenuItems(menu) == 0) {
        // No SaveLoadDialog owns the menu yet, so this path disposes of it itself.
        OktDisposeMenu(menu);
        return;
    }
    // From here `d` owns the menu, and each return below releases it together with the dialog.
    SaveLoadDialog d(kDialogLoadSelection, menu);
    if (d.dialog() == nullptr)
        return;
    OktShowWindow(d.dialog());
    draw_default_button_ring(d.dialog());
    int16_t item = 0;
    bool popup_changed = false;
    while (item != kItemOk && item != kItemCancel)
        item = d.next_item(popup_changed);
    if (item == kItemCancel)
        return;
    // With a floater offered, item 3 is channel index 2; without one, item 3 is channel index 3.
    const int16_t chosen = d.choice();
    if (floater_offered && chosen == 1)
        load_selection_from_layer(document, floater, d.op());
    else
        load_selection_from_channel(
            document, get_channel_by_index(int16_t(floater_offered ? chosen - 1 : chosen), false).node,
            d.op());
    // Reached after OK for either source; Cancel has returned above and leaves the field alone.
    document->changed = 1;
}

void save_selection_dialog(DocumentRecord* document)
{
    if (document == nullptr)
        return;
    OktMenuHandle menu = OktGetMenu(kMenuChannels);
    if (menu == nullptr)
        return;
    (void)append_channel_menu_items(menu);
    // Converts the channel names to the system set once the menu is filled; items 1 and 2 keep
    // their text. The text is set directly, so characters in a name are not taken as menu codes.
    for (int16_t item = kFirstChannelItemAfterNew; item <= OktCountMenuItems(menu); ++item) {
        uint8_t text[256];
        OktGetMenuItemText(menu, item, text);
        OktMacToWinText(text);
        OktSetMenuItemText(menu, item, text);
    }
    SaveLoadDialog d(kDialogSaveSelection, menu);
    if (d.dialog() == nullptr)
        return;
    // Runs before the window is shown, so the dialog appears already matching choice 1: name field
    // visible, ops inactive.
    show_destination(d);
    OktShowWindow(d.dialog());
    draw_default_button_ring(d.dialog());
    OktSelectDialogItemText(d.dialog(), kItemName, 0, 255);
    uint8_t name[256] = {};
    // Cancel leaves at once. OK leaves only when read_name accepts the text; after a refusal the
    // dialog stays open for another try.
    for (;;) {
        bool popup_changed = false;
        const int16_t item = d.next_item(popup_changed);
        if (item == kItemCancel)
            return;
        if (popup_changed)
            show_destination(d);
        if (item == kItemOk && read_name(d.dialog(), name))
            break;
    }
    const int16_t chosen = d.choice();
    if (chosen == 2)
        return; // the separator
    // Item 3 is the first channel, so 2 is subtracted: item 3 gives index 1, item 5 gives index 3.
    ChannelNode* node =
        chosen == 1 ? nullptr
                    : get_channel_by_index(int16_t(chosen - (kFirstChannelItemAfterNew - 1)), false).node;
    // A null node means "make a new mask" to save_selection_to_channel, so a channel that was not
    // found must stop here.
    if (chosen != 1 && node == nullptr)
        return;
    // An empty name is passed as null, which asks for a generated one; an existing channel gets no
    // name either.
    save_selection_to_channel(document, node, d.op(), chosen == 1 && name[0] != 0 ? name : nullptr);
}

void bind_selection_save_load_commands()
{
    // The front document is looked up when the command runs, not when it is bound. It may be null,
    // which the dialog routine checks.
    bind_command_routine("load_selection_dialog", [](const CommandCall&) {
        load_selection_dialog(front_document());
        return true;
    });
    bind_command_routine("save_selection_dialog", [](const CommandCall&) {
        save_selection_dialog(front_document());
        return true;
    });
}
