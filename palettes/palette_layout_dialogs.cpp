// The dialogs of the palette layouts: the name of a new layout (519) and
// the choice of the layout to remove (518).
#include "palettes/palette_locations.h"

#include <cstring>

#include "palettes/palette_locations_internal.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_lists.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/menu_state.h"

namespace {

constexpr int16_t kOkItem = 1;
constexpr int16_t kNameItem = 3;
constexpr int16_t kPromptItem = 4;
// The same number as kPromptItem, but in dialog 518, where item 4 is the box that holds the list.
constexpr int16_t kLayoutListItem = 4;
constexpr int16_t kListCellHeight = 16;
constexpr int16_t kListScrollRoom = 15;
// Reported by layout_list_filter for a click the list has already handled; remove_palette_layout
// then goes round its loop again instead of closing.
constexpr int16_t kListClickItem = 20;
// Titles and prompts of dialog 519 by mode (0, 1) in string list 400.
constexpr int16_t kNameTitles[2] = {89, 91};
constexpr int16_t kNamePrompts[2] = {90, 92};

void set_item_string(OktDialogRecord* dialog, int16_t item, int16_t list, int16_t index)
{
    uint8_t text[256];
    OktGetIndString(text, list, index);
    OktSetDialogItemText(dialog_item_handle(dialog, item), text);
}

// A button's item handle is its control, hence the cast; an item without one is passed over.
void enable_button(OktDialogRecord* dialog, int16_t item, bool enabled)
{
    if (auto* control = reinterpret_cast<OktControl*>(dialog_item_handle(dialog, item)))
        OktHiliteControl(control, enabled ? kOktControlActive : kOktControlInactive);
}

// The one list of dialog 518 while it runs.
OktList* g_layout_list = nullptr;

// Installed as the item's draw procedure before g_layout_list is assigned, so it must cope with a
// null list. The frame takes the outermost pixels of the box, which the list's view leaves free.
void draw_layout_list(OktDialogRecord* dialog, int16_t item)
{
    OktRect box;
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktFrameRect(&box);
    if (g_layout_list != nullptr)
        OktLUpdate(nullptr, g_layout_list);
}

// Handles only mouse-downs inside the list's box. Returning true ends the OktModalDialog call with
// the item set here, which gives the caller the chance to update its button after each click.
bool layout_list_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (event->what != kOktMouseDown || g_layout_list == nullptr)
        return false;
    // The event carries a global position, while the item box and the list work in the dialog's
    // coordinates.
    const OktPoint local = OktGlobalToLocalIn(OktGetDialogPort(dialog), event->where);
    OktRect box;
    OktGetDialogItem(dialog, kLayoutListItem, nullptr, nullptr, &box);
    if (!OktPtInRect(local, &box))
        return false;
    (void)OktLClick(local, event->modifiers, g_layout_list);
    *item = kListClickItem;
    return true;
}

// Searches from the first cell onward and returns the row found, or -1 with no list or no
// selection. Rows stand in the order of the layouts vector, so the result indexes it directly.
int16_t selected_row()
{
    OktCell cell{0, 0};
    return g_layout_list != nullptr && OktLGetSelect(true, &cell, g_layout_list) ? cell.v : int16_t(-1);
}

OktList* make_layout_list(OktDialogRecord* dialog, const std::vector<PaletteLayoutInfo>& layouts)
{
    OktRect box;
    OktGetDialogItem(dialog, kLayoutListItem, nullptr, nullptr, &box);
    OktRect view = box;
    OktInsetRect(&view, 1, 1);
    // Leaves room for the scroll bar beside the view: a box from 0 to 200 across gives a view from
    // 1 to 184.
    view.right = int16_t(view.right - kListScrollRoom);
    const OktRect bounds{0, 0, 0, 1};
    // Has to come before OktLNew, as it applies to the next list made. One selection at most means
    // that selected_row finds the only one.
    OktSetNextListFlags(kOktLOnlyOne);
    OktList* list =
        OktLNew(&view, &bounds, OktPoint{kListCellHeight, 0}, 0, dialog, false, false, false, true);
    if (list == nullptr)
        return nullptr;
    for (size_t i = 0; i < layouts.size(); ++i) {
        // The cell takes the name's characters without the length byte, which is passed as the
        // count.
        const int16_t at = OktLAddRow(1, int16_t(i), list);
        OktLSetCell(layouts[i].name + 1, layouts[i].name[0], OktCell{at, 0}, list);
    }
    OktLSetDrawingMode(true, list);
    OktSetDialogItem(dialog, kLayoutListItem, kOktUserItem | kOktItemDisable, &draw_layout_list, &box);
    return list;
}

} // namespace

// The name is both proposal and result, a counted string in a buffer that must also have room for
// the default text. Cancelling returns false and leaves it alone, except that an empty name has by
// then become the untitled one.
bool palette_name_dialog(uint8_t* name, int16_t mode)
{
    OktDialogRecord* dialog = OktGetNewDialog(kLayoutNameDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    uint8_t text[256];
    OktGetIndString(text, kLayoutTitlesList, kNameTitles[mode == 0 ? 0 : 1]);
    OktSetWTitle(dialog, text);
    set_item_string(dialog, kPromptItem, kLayoutTitlesList, kNamePrompts[mode == 0 ? 0 : 1]);
    if (name[0] == 0)
        OktGetIndString(name, kLayoutMessagesList, kUntitledLayoutItem);
    OktSetDialogItemText(dialog_item_handle(dialog, kNameItem), name);
    OktSelectDialogItemText(dialog, kNameItem, 0, 32767);
    disable_menus_for_modal(true);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(nullptr, &item);
        if (item == kPromptItem) {
            OktSelectDialogItemText(dialog, kNameItem, 0, 32767);
            continue;
        }
        if (item == kNameItem) // typing in the name
            continue;
        if (item != kOkItem)
            break;
        OktGetDialogItemText(dialog_item_handle(dialog, kNameItem), text);
        // A name over the limit is not cut: the untitled name replaces it, selected, and the
        // dialog stays up for another try.
        if (text[0] > kLayoutNameLimit) {
            (void)alert_message(kLayoutNameTooLongMessage);
            set_item_string(dialog, kNameItem, kLayoutMessagesList, kUntitledLayoutItem);
            OktSelectDialogItemText(dialog, kNameItem, 0, 32767);
            continue;
        }
        std::memcpy(name, text, size_t(text[0]) + 1);
        accepted = true;
        break;
    }
    disable_menus_for_modal(false);
    OktDisposeDialog(dialog);
    return accepted;
}

void remove_palette_layout()
{
    // Without layouts the dialog still comes up, its list empty and its
    // Remove button off, so that the choice visibly answers.
    const std::vector<PaletteLayoutInfo> layouts = saved_palette_layouts();
    OktDialogRecord* dialog = OktGetNewDialog(kRemoveLayoutDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return;
    g_layout_list = make_layout_list(dialog, layouts);
    if (g_layout_list == nullptr) {
        OktDisposeDialog(dialog);
        return;
    }
    disable_menus_for_modal(true);
    int16_t removed = -1;
    for (;;) {
        // Set anew on every pass, since a click in the list may have made or cleared the
        // selection.
        enable_button(dialog, kOkItem, selected_row() >= 0);
        int16_t item = 0;
        OktModalDialog(layout_list_filter, &item);
        if (item == kListClickItem)
            continue;
        // OK without a selected row matches neither exit and just loops; another item, such as
        // Cancel, leaves with removed still -1.
        if (item == kOkItem && selected_row() >= 0) {
            removed = layouts[size_t(selected_row())].id;
            break;
        }
        if (item != kOkItem)
            break;
    }
    disable_menus_for_modal(false);
    // The list goes before the dialog it was made in, and the pointer is cleared so that the draw
    // procedure and the filter find no stale list.
    OktLDispose(g_layout_list);
    g_layout_list = nullptr;
    OktDisposeDialog(dialog);
    if (removed < 0)
        return;
    remove_layout_resources(removed);
    rebuild_palette_layout_menu();
}
