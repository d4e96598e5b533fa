// shell/function_keys_page.cpp: the function keys page of the preferences
// (dialog 501) and the list of every assignment (dialog 199). While the page
// is open the menu bar stays usable: a pick there, in a palette's menu or by
// a menu key is recorded as the page's capture instead of being run, and
// Assign gives the captured command to the key shown.
#include "shell/function_keys.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "palettes/palette_obj.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_lists.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "script/dynamic_menu.h"
#include "script/menu_services.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/modal_page_events.h"
#include "shell/popup_binding.h"
#include "shell/preferences_dialog.h"
#include "toolkit/system_services.h"

namespace {

// Dialog 501.
constexpr int16_t kKeysOkItem = 1;
constexpr int16_t kKeysCancelItem = 2;
constexpr int16_t kKeysKeyPopupItem = 3;
constexpr int16_t kKeysKeyTextItem = 4;
constexpr int16_t kKeysChoiceTextItem = 6;
constexpr int16_t kKeysShiftItem = 9;
constexpr int16_t kKeysListItem = 11;
constexpr int16_t kKeysFrameItems[] = {12, 15};
constexpr int16_t kKeysPagePopupItem = 13;
constexpr int16_t kKeysAssignItem = 14;
// Dialog 199.
constexpr int16_t kListOkItem = 1;
constexpr int16_t kListRowsItem = 2;
constexpr int16_t kListCellHeight = 16;
constexpr int16_t kListScrollRoom = 15;
constexpr uint8_t kListFlags = 130; // one cell at a time, empty cells not selected

// Menus greyed while the page waits for a pick: the first menu and the
// Window menu whole; the command items of the Window menu and its palette
// submenus; the clone-source menu and the shell's image menus.
constexpr int16_t kWholeMenusOff[] = {1, 185, 192};
constexpr int16_t kCommandItemMenusOff[] = {185, 200, 201};
// Dynamic menu slots from this one on are the palettes' own menus.
constexpr int kFirstPaletteMenuSlot = 60;
// A menu-bar pick from this menu clears the capture, just as picking nothing does.
constexpr int16_t kPluginFloaterMenu = 149;
constexpr uint32_t kPageWaitTicks = 10;

// A menu item greyed by the page, to be enabled again when it closes.
struct GreyedItem {
    OktMenuHandle menu;
    int16_t item;
};

// State of one visit to the page. The two pop-ups write through pointers into key and page, so the
// object must stay at one address for as long as they are bound.
struct KeysPage {
    OktDialogRecord* dialog = nullptr;
    FunctionKeyPageRecord* record = nullptr;
    PopupBinding keys;
    PopupBinding pages;
    OktMenuHandle key_menu = nullptr;
    // The key pop-up's variable, 1-based. It is separate from record->current_key so that a choice
    // outside the accepted keys never reaches the record.
    int16_t key = 1;
    int16_t page = kFunctionKeyPage;
    std::vector<GreyedItem> greyed;
};

// An item already disabled is skipped and not recorded, so restore_menus enables only what was
// greyed here, and asking twice for one item adds no duplicate. Item 0 stands for the whole menu.
void grey_item(KeysPage& page, OktMenuHandle menu, int16_t item)
{
    if (menu == nullptr || !OktIsMenuItemEnabled(menu, item))
        return;
    OktDisableMenuItem(menu, item);
    page.greyed.push_back({menu, item});
}

// Every dynamic menu on, then off what a key must not run.
void set_capture_menus(KeysPage& page)
{
    // This has to come first: grey_item records only items it finds enabled, and enabling the
    // menus afterwards would undo the greying.
    enable_dynamic_menus(true);
    for (int16_t id : kWholeMenusOff)
        grey_item(page, OktGetMenuHandle(id), 0);
    // Only items that carry a command are greyed in these menus; those with an empty command can
    // still be picked.
    for (int16_t id : kCommandItemMenusOff) {
        const DynamicMenu* slot = find_dynamic_menu(id);
        if (slot == nullptr || slot->items.empty())
            continue;
        // items is indexed by menu item number, from 1 to count inclusive, so it needs at least
        // count + 1 entries. A count of 3 reads entries 1, 2 and 3.
        for (int16_t item = 1; item <= slot->count; ++item)
            if (slot->items[size_t(item)]->command[0] != 0)
                grey_item(page, slot->menu, item);
    }
    for (int index = kFirstPaletteMenuSlot; index < kDynamicMenuSlotCount; ++index)
        if (const DynamicMenu* slot = dynamic_menu_at(index); slot != nullptr && slot->menu != nullptr)
            grey_item(page, slot->menu, 0);
    menu_bar_dirty = true;
    OktDrawMenuBar();
}

void restore_menus(KeysPage& page)
{
    // Undone newest first, so the menus step back through the states they went through. Clearing
    // the list makes a second call do nothing.
    for (auto it = page.greyed.rbegin(); it != page.greyed.rend(); ++it)
        OktEnableMenuItem(it->menu, it->item);
    page.greyed.clear();
}

void set_button_on(OktDialogRecord* dialog, int16_t item, bool on)
{
    if (OktControl* control = dialog_item_control(dialog, item))
        OktHiliteControl(control, on ? kOktControlActive : kOktControlInactive);
}

bool shift_checked(const KeysPage& page)
{
    // A missing check box counts as unchecked.
    const OktControl* box = dialog_item_control(page.dialog, kKeysShiftItem);
    return box != nullptr && OktGetControlValue(box) != 0;
}

// Item 4: the text of the key shown, alone or with Shift.
void show_key_text(KeysPage& page)
{
    // current_key is a 1-based index that is not tested here: key 1 reads keys[0].
    // function_key_page and handle_keys_item keep it in range.
    const FunctionKeyEntry& entry = page.record->table.keys[page.record->current_key - 1];
    const uint8_t* text = shift_checked(page) ? entry.shift_text : entry.plain_text;
    // Nothing assigned shows as the item comes from its resource: one blank.
    static constexpr uint8_t kBlank[] = {1, ' '};
    OktSetDialogItemText(dialog_item_handle(page.dialog, kKeysKeyTextItem), text[0] != 0 ? text : kBlank);
}

// Item 6 names the captured pick; Assign works only while there is one.
void show_capture(KeysPage& page)
{
    // A counted string of one blank, which stays when nothing is captured or the captured menu is
    // not found.
    uint8_t text[256] = {1, ' '};
    if (menu_capture.menu_id != 0 && menu_capture.item != 0)
        if (OktMenuHandle menu = OktGetMenuHandle(menu_capture.menu_id)) {
            OktGetMenuItemText(menu, menu_capture.item, text);
            if (text[0] == 0) {
                text[0] = 1;
                text[1] = ' ';
            }
        }
    OktSetDialogItemText(dialog_item_handle(page.dialog, kKeysChoiceTextItem), text);
    // This depends on the capture alone and not on its text, so Assign can be active while the
    // choice shows as a blank.
    const bool captured = menu_capture.menu_id != 0 && menu_capture.item != 0;
    set_button_on(page.dialog, kKeysAssignItem, captured);
    if (captured)
        draw_default_button_ring(page.dialog);
}

void take_menu_bar_pick(const OktEventRecord& event)
{
    OktInitCursor();
    // The high word is the menu and the low word the item: 0x00B90003 is menu 185, item 3. A menu
    // of 0 means nothing was chosen, and that also clears an earlier capture.
    const int32_t choice = OktMenuSelect(event.where);
    OktHiliteMenu(0);
    const auto menu_id = int16_t(uint32_t(choice) >> 16);
    if (menu_id == 0 || menu_id == kPluginFloaterMenu)
        capture_menu_choice(0, 0);
    else
        capture_menu_choice(menu_id, int16_t(choice & 0xFFFF));
}

// A palette's menu control records its pick where the tear-off dialog
// looks; the page takes it from there.
void take_palette_pick()
{
    if (captured_menu_choice == 0)
        return;
    // Packed like a menu-bar result: 0x00C80002 gives menu 200, item 2. The zero stored afterwards
    // keeps the same pick from being taken again at the next event.
    capture_menu_choice(int16_t(captured_menu_choice >> 16), int16_t(captured_menu_choice & 0xFFFF));
    captured_menu_choice = 0;
}

// The result of an item hit, or 0 to go on.
int16_t handle_keys_item(KeysPage& page, int16_t item)
{
    switch (item) {
    case kKeysOkItem:
        return kPreferencesConfirmed;
    case kKeysCancelItem:
        return kPreferencesCancelled;
    case kKeysKeyPopupItem:
        // The click puts the new choice into page.key through the binding made in
        // function_key_page. A key out of range or unlisted leaves the record and the text shown
        // as they were.
        if (popup_item_click(&page.keys) && page.key >= 1 && page.key <= kFunctionKeyCount &&
            page.key != kFunctionKeyUnlisted) {
            page.record->current_key = page.key;
            show_key_text(page);
        }
        return 0;
    case kKeysShiftItem:
        // The box does not toggle itself, so its value is flipped here. The text is then shown
        // again, because the box decides which of the key's two texts it is.
        if (OktControl* box = dialog_item_control(page.dialog, kKeysShiftItem))
            OktSetControlValue(box, int16_t(OktGetControlValue(box) != 0 ? 0 : 1));
        show_key_text(page);
        return 0;
    case kKeysListItem:
        // The assignments as the page has them, this visit's included.
        show_function_key_list(page.record->table);
        return 0;
    case kKeysAssignItem:
        if (assign_captured_choice(page.record, shift_checked(page)))
            show_key_text(page);
        return 0;
    case kKeysPagePopupItem:
        // Choosing another page ends this one with that page's number as the result, since any
        // nonzero value stops run_keys_page.
        return popup_item_click(&page.pages) ? page.page : 0;
    default:
        return 0;
    }
}

// Events take three routes: menu-bar clicks are tracked here, events that are not the page's own
// go to the general dispatch, and the rest are turned into item hits.
int16_t run_keys_page(KeysPage& page)
{
    OktDialogRecord* dialog = page.dialog;
    for (;;) {
        // Set again on every pass, because handling the previous event may have left another
        // window's port current.
        OktSetPort(OktGetDialogPort(dialog));
        OktEventRecord event;
        if (!OktWaitNextEvent(kOktEveryEvent, &event, kPageWaitTicks, nullptr)) {
            // An idle hook that says stop (tests) cancels.
            if (!OktWaitForInput(1))
                return kPreferencesCancelled;
            continue;
        }
        // Copied before the event is handled, so that a pick made somewhere inside the dispatch
        // shows up as a difference afterwards.
        const MenuCapture before = menu_capture;
        OktWindowRecord* window = nullptr;
        const int16_t part = event.what == kOktMouseDown ? OktFindWindow(event.where, &window) : int16_t(0);
        // Tested before the general dispatch, so that a click in the menu bar is captured here and
        // not passed on.
        if (part == kOktInMenuBar) {
            take_menu_bar_pick(event);
            show_capture(page);
            continue;
        }
        if (!is_modal_page_event(event)) {
            // Palettes, other windows, menu keys: a pick among them is captured.
            (void)modal_event_dispatch(&event, dialog, nullptr, nullptr);
            take_palette_pick();
            // This branch also runs for events that pick nothing, so the text and the button are
            // set again only when the capture has changed.
            if (before.menu_id != menu_capture.menu_id || before.item != menu_capture.item)
                show_capture(page);
            continue;
        }
        if (const int16_t result = handle_keys_item(page, modal_dialog_item_hit(dialog, &event)))
            return result;
    }
}

void set_frame_items(OktDialogRecord* dialog, std::span<const int16_t> items)
{
    // A disabled user item reports no clicks, so these items do nothing but draw their frames.
    for (int16_t item : items)
        OktSetDialogItem(dialog, item, int16_t(kOktUserItem | kOktItemDisable), &etched_frame_item_proc,
                         nullptr);
}

// ---- The list of assignments

OktList* g_assignment_list = nullptr;

// The item procedure is given only the dialog and the item, so the list comes from
// g_assignment_list. While that is null, just the frame is drawn.
void draw_assignment_list(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktInsetRect(&box, -1, -1);
    OktFrameRect(&box);
    if (g_assignment_list != nullptr)
        OktLUpdate(nullptr, g_assignment_list);
}

OktList* make_assignment_list(OktDialogRecord* dialog, const FunctionKeyTable& table)
{
    OktRect box{};
    OktGetDialogItem(dialog, kListRowsItem, nullptr, nullptr, &box);
    OktRect view = box;
    // The List Manager puts the scroll bar outside the view, along its right edge. An item box
    // ending at 300 gives a view ending at 285.
    view.right = int16_t(view.right - kListScrollRoom);
    // No rows and one column; the rows are added one by one below.
    const OktRect bounds{0, 0, 0, 1};
    OktSetNextListFlags(kListFlags);
    // The first false keeps drawing off while the rows go in, and the last argument asks for a
    // vertical scroll bar.
    OktList* list =
        OktLNew(&view, &bounds, OktPoint{kListCellHeight, 0}, 0, dialog, false, false, false, true);
    if (list == nullptr)
        return nullptr;
    const std::vector<std::string> rows = function_key_list_rows(table);
    for (size_t i = 0; i < rows.size(); ++i) {
        // The row number returned by the call is the one filled. Text beyond 255 bytes is cut, so
        // a row of 300 bytes keeps its first 255.
        const int16_t at = OktLAddRow(1, int16_t(i), list);
        OktLSetCell(rows[i].data(), int16_t(std::min<size_t>(rows[i].size(), 255)), OktCell{at, 0}, list);
    }
    OktLSetDrawingMode(true, list);
    OktSetDialogItem(dialog, kListRowsItem, kOktUserItem, &draw_assignment_list, &box);
    return list;
}

void run_assignment_list(OktDialogRecord* dialog, OktList* list)
{
    for (;;) {
        OktSetPort(OktGetDialogPort(dialog));
        OktEventRecord event;
        if (!OktWaitNextEvent(kOktEveryEvent, &event, kPageWaitTicks, nullptr)) {
            if (!OktWaitForInput(1))
                return;
            continue;
        }
        if (!is_modal_page_event(event)) {
            (void)modal_event_dispatch(&event, dialog, nullptr, nullptr);
            continue;
        }
        // Handed to the list so that its selection and scroll bar follow the window's state; the
        // dialog's item handling does not see the event.
        if (event.what == kOktActivateEvt) {
            OktLActivate((event.modifiers & kOktActiveFlag) != 0, list);
            continue;
        }
        if (event.what == kOktMouseDown) {
            OktRect box{};
            OktGetDialogItem(dialog, kListRowsItem, nullptr, nullptr, &box);
            // The event's position is global, while the item box and the list use the dialog's
            // local coordinates.
            const OktPoint local = OktGlobalToLocalIn(OktGetDialogPort(dialog), event.where);
            // The test uses the whole item box and not the narrower view, so clicks on the scroll
            // bar reach the list as well.
            if (OktPtInRect(local, &box)) {
                (void)OktLClick(local, event.modifiers, list);
                continue;
            }
        }
        if (modal_dialog_item_hit(dialog, &event) == kListOkItem)
            return;
    }
}

} // namespace

// Returns confirmed, cancelled or the number of another page. The record is changed while the page
// runs, so the caller must go by the result to decide whether to keep it.
int16_t function_key_page(FunctionKeyPageRecord* record)
{
    if (record == nullptr)
        return kPreferencesCancelled;
    OktDialogRecord* dialog = open_dialog(kFunctionKeyDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return kPreferencesCancelled;
    // Corrected before anything uses it as an index; a key of 0 would otherwise read keys[-1] in
    // show_key_text.
    if (record->current_key < 1 || record->current_key > kFunctionKeyCount ||
        record->current_key == kFunctionKeyUnlisted)
        record->current_key = 1;
    KeysPage page;
    page.dialog = dialog;
    page.record = record;
    page.key = record->current_key;
    move_dialog_to_remembered_position(dialog);
    window_clear_ref_con(dialog);
    set_frame_items(dialog, kKeysFrameItems);
    if (OktControl* box = dialog_item_control(dialog, kKeysShiftItem))
        OktSetControlValue(box, 0);
    // Both places a pick can wait in are emptied, so that one left from earlier cannot be assigned
    // on this visit.
    capture_menu_choice(0, 0);
    captured_menu_choice = 0;
    page.key_menu = OktGetMenu(kFunctionKeyMenu);
    if (page.key_menu != nullptr)
        OktDisableMenuItem(page.key_menu, kFunctionKeyUnlisted);
    dialog_popup_bind(&page.keys, OktCurResFile(), dialog, kFunctionKeyDialog, kKeysKeyPopupItem, -1, -1,
                      page.key_menu, &page.key, nullptr, true, true);
    // Bound to page.page, which starts as this page's own number and is the value handle_keys_item
    // returns after a choice.
    dialog_popup_bind(&page.pages, OktCurResFile(), dialog, kFunctionKeyDialog, kKeysPagePopupItem, -1,
                      kPreferencesPagesMenu, nullptr, &page.page, nullptr, true, true);
    show_key_text(page);
    OktInitCursor();
    OktShowWindow(dialog);
    OktSetPort(OktGetDialogPort(dialog));
    draw_default_button_ring(dialog);
    // The capture was just cleared, so this shows a blank and makes Assign inactive.
    show_capture(page);
    // From here on picks are captured. Everything below runs to the single return at the end,
    // which is what guarantees that both flags are cleared and the menus restored.
    function_key_page_open = 1;
    menu_capture_mode = true;
    set_capture_menus(page);
    const int16_t result = run_keys_page(page);
    // The pop-ups go while their dialog still exists, and the position is read before the dialog
    // is disposed of. The key menu goes last, when no pop-up uses it.
    dialog_dispose_popups(dialog);
    remember_dialog_position(dialog, kFunctionKeyDialog);
    OktDisposeDialog(dialog);
    if (page.key_menu != nullptr)
        OktDisposeMenu(page.key_menu);
    function_key_page_open = 0;
    menu_capture_mode = false;
    captured_menu_choice = 0;
    // Restored before update_menus; in the other order this could enable an item that update_menus
    // had just greyed.
    restore_menus(page);
    update_menus();
    return result;
}

void function_key_list()
{
    show_function_key_list(function_key_table());
}

void show_function_key_list(const FunctionKeyTable& table)
{
    OktDialogRecord* dialog = open_dialog(kFunctionKeyListDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return;
    // Kept and put back at the end, so that a list already on screen gets its own pointer again.
    OktList* const outer = g_assignment_list;
    g_assignment_list = make_assignment_list(dialog, table);
    // If the list could not be made, the dialog is disposed of without ever being shown.
    if (g_assignment_list != nullptr) {
        OktShowWindow(dialog);
        draw_default_button_ring(dialog);
        run_assignment_list(dialog, g_assignment_list);
        OktLDispose(g_assignment_list);
    }
    g_assignment_list = outer;
    OktDisposeDialog(dialog);
}
