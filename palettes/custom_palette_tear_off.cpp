// "Tear Off Menu": the dialog that turns a menu item into a button of a new
// or an existing custom palette. While it runs, a pick in the menu bar or in
// a palette's menu control is taken as the choice instead of being run.
#include "palettes/custom_palettes.h"

#include "palettes/custom_palettes_internal.h"
#include "palettes/palette_obj.h"
#include "palettes/score_card_object.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_menus.h"
#include "platform/okt_windows.h"
#include "script/command_dispatch.h"
#include "script/dynamic_menu.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/popup_binding.h"
#include "toolkit/system_services.h"

#include <vector>

namespace {

constexpr int16_t kTearOffDialog = 526;
constexpr int16_t kDestinationMenu = 524;
constexpr int16_t kAddItem = 1;
constexpr int16_t kCancelItem = 2;
constexpr int16_t kChoiceTextItem = 5;
constexpr int16_t kDestinationItem = 7;
constexpr int16_t kFrameItem = 8;
constexpr int16_t kPluginFloaterMenu = 149;
// The destination menu's first card item: after "New Palette" and a separator.
constexpr int16_t kFirstCardItem = 3;
constexpr uint32_t kTearOffWaitTicks = 10;

void draw_tear_off_frame(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    int16_t type = 0;
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, &type, &handle, &box);
    draw_dialog_group_box(dialog, {box.top, box.left}, {box.bottom, box.right}, item, false);
}

// "New Palette", then the custom palettes by name.
OktMenuHandle destination_menu(const std::vector<score_card_object*>& cards)
{
    // Without palettes the menu is returned as loaded, with no separator. Otherwise the items
    // follow the order of the vector, which custom_palette_tear_off_menu relies on to turn an item
    // back into a card.
    OktMenuHandle menu = OktGetMenu(kDestinationMenu);
    if (menu == nullptr || cards.empty())
        return menu;
    static constexpr uint8_t kSeparator[] = "\x02(-";
    static constexpr uint8_t kPlaceholder[] = "\x01x";
    OktAppendMenu(menu, kSeparator);
    for (const score_card_object* card : cards) {
        OktAppendMenu(menu, kPlaceholder);
        OktSetMenuItemText(menu, OktCountMenuItems(menu), card->name);
    }
    return menu;
}

// Item 5 names the chosen command; Add works only while there is one.
void show_choice(OktDialogRecord* dialog)
{
    uint8_t text[256] = {0};
    // A choice packs the menu ID in the upper 16 bits and the item number in the lower 16, so
    // 0x00C80003 is item 3 of menu 200. Zero means nothing is chosen.
    if (captured_menu_choice != 0) {
        OktMenuHandle menu = OktGetMenuHandle(static_cast<int16_t>(captured_menu_choice >> 16));
        if (menu != nullptr)
            OktGetMenuItemText(menu, static_cast<int16_t>(captured_menu_choice & 0xFFFF), text);
    }
    OktSetDialogItemText(dialog_item_handle(dialog, kChoiceTextItem), text);
    if (auto* add = reinterpret_cast<OktControl*>(dialog_item_handle(dialog, kAddItem)))
        OktHiliteControl(add, captured_menu_choice != 0 ? kOktControlActive : kOktControlInactive);
}

void take_menu_bar_choice(const OktEventRecord& event)
{
    OktInitCursor();
    const int32_t choice = OktMenuSelect(event.where);
    // OktMenuSelect leaves the chosen menu's title highlighted; 0 clears it.
    OktHiliteMenu(0);
    const auto menu_id = static_cast<int16_t>(static_cast<uint32_t>(choice) >> 16);
    // Releasing the mouse outside an item gives menu ID 0. That, or a pick from the excluded menu,
    // drops an earlier choice as well, and show_choice then disables Add.
    captured_menu_choice = menu_id == 0 || menu_id == kPluginFloaterMenu ? 0 : static_cast<uint32_t>(choice);
}

// Runs the dialog: true with a choice made and Add pressed.
bool run_tear_off_dialog(OktDialogRecord* dialog)
{
    show_choice(dialog);
    for (;;) {
        OktEventRecord event;
        if (!OktWaitNextEvent(kOktEveryEvent, &event, kTearOffWaitTicks, nullptr)) {
            OktInitCursor();
            continue;
        }
        OktWindowRecord* window = nullptr;
        // Only a mouse press is looked up; other events keep part 0 and so skip the menu bar
        // branch.
        const int16_t part = event.what == kOktMouseDown ? OktFindWindow(event.where, &window) : int16_t(0);
        // Tested before the dialog gets the event, so that the pick is recorded as a choice.
        if (part == kOktInMenuBar) {
            take_menu_bar_choice(event);
            show_choice(dialog);
            continue;
        }
        if (!OktIsDialogEvent(&event)) {
            // A palette's own menu controls make their choice here.
            modal_event_dispatch(&event, dialog, nullptr, nullptr);
            // The click may have changed captured_menu_choice during the dispatch, so the text and
            // the Add button are brought up to date.
            if (part == kOktInContent)
                show_choice(dialog);
            continue;
        }
        OktDialogRecord* hit = nullptr;
        int16_t item = 0;
        // Return presses the default item and Escape the cancel item.
        if (!standard_dialog_filter(dialog, &event, &item) &&
            (!OktDialogSelect(&event, &hit, &item) || hit != dialog))
            continue;
        if (item == kCancelItem)
            return false;
        // Return can deliver the Add item through the filter even while the button is inactive, so
        // the choice is checked again here.
        if (item == kAddItem && captured_menu_choice != 0)
            return true;
        if (item == kDestinationItem)
            popup_item_click(dialog_find_popup(dialog, kDestinationItem));
    }
}

} // namespace

// Turns capture on, runs the dialog, then releases the dialog and menu and ends capture before
// acting on the result. Both exits after the mode is set must clear it, or later menu picks would
// still be captured.
void custom_palette_tear_off_menu()
{
    menu_capture_mode = true;
    captured_menu_choice = 0;
    // The same vector fills the menu and resolves the destination afterwards, so it must not be
    // fetched again in between.
    const std::vector<score_card_object*> cards = existing_custom_palettes();
    OktMenuHandle menu = destination_menu(cards);
    OktDialogRecord* dialog =
        menu != nullptr ? open_dialog(kTearOffDialog, nullptr, kOktDialogInFront) : nullptr;
    if (dialog == nullptr) {
        // The menu may have loaded although the dialog did not open, and it is then released here.
        if (menu != nullptr)
            OktDisposeMenu(menu);
        menu_capture_mode = false;
        return;
    }
    // A popup's menu has to be in the menu list while it is in use; kOktHierMenu puts it there
    // without a title in the menu bar.
    OktInsertMenu(menu, kOktHierMenu);
    {
        OktRect box{};
        int16_t type = 0;
        OktHandle handle = nullptr;
        // Read first so that the item keeps its type and box when the draw routine is installed.
        OktGetDialogItem(dialog, kFrameItem, &type, &handle, &box);
        OktSetDialogItem(dialog, kFrameItem, type, draw_tear_off_frame, &box);
    }
    // Starts at "New Palette". The popup is bound to the address of this variable, so both it and
    // the binding have to outlive the dialog.
    int16_t destination = 1;
    PopupBinding binding;
    dialog_popup_bind(&binding, OktCurResFile(), dialog, kTearOffDialog, kDestinationItem, -1, -1, menu,
                      &destination, nullptr, true, false);
    // Commands unavailable now can be chosen too.
    enable_dynamic_menus(true);
    OktInitCursor();
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    const bool add = run_tear_off_dialog(dialog);
    // The dialog goes first because its popup still refers to the menu.
    OktDisposeDialog(dialog);
    OktDisposeMenu(menu);
    menu_capture_mode = false;
    update_menus();
    // Copied before the shared value is cleared. The clearing happens on Cancel too, so no choice
    // is left for the next run.
    const uint32_t choice = captured_menu_choice;
    captured_menu_choice = 0;
    if (!add)
        return;
    DynamicMenu* source = find_dynamic_menu(static_cast<int16_t>(choice >> 16));
    // Item 3 gives index 0 and item 4 index 1. "New Palette", item 1, gives -2, which fails the
    // range test and leaves the card null, meaning that no existing palette was picked.
    const int card_index = destination - kFirstCardItem;
    score_card_object* card = card_index >= 0 && static_cast<size_t>(card_index) < cards.size()
                                  ? cards[static_cast<size_t>(card_index)]
                                  : nullptr;
    add_menu_item_to_custom_palette(source, static_cast<int16_t>(choice & 0xFFFF), card);
}

void bind_custom_palette_commands()
{
    // Each routine is bound under a text name and reports true once its dialog has closed, whether
    // or not anything was changed.
    bind_command_routine("custom_palette_tear_off_menu", [](const CommandCall&) {
        custom_palette_tear_off_menu();
        return true;
    });
    bind_command_routine("custom_palette_organizer", [](const CommandCall&) {
        custom_palette_organizer();
        return true;
    });
}
