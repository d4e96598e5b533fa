// "Copy Variant": dialog 151 picks another category of the library, and the
// current variant's files are copied into it.
#include "brush/variant_files.h"

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/variant_files_internal.h"
#include "brush/variant_selection.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_menus.h"
#include "platform/okt_sound.h"
#include "platform/okt_windows.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/popup_binding.h"
#include "toolkit/counted_string.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_string.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kCopyVariantDialog = 151;
constexpr int16_t kCategoryMenu = 159;
constexpr int16_t kCopyItemOk = 1;
constexpr int16_t kCopyItemCancel = 2;
constexpr int16_t kCopyItemCategory = 4;
constexpr uint32_t kCopyWaitTicks = 10;

// One item per category cell, in the drop-down's order; the current
// category cannot be its own target.
OktMenuHandle category_menu(CDropDownListControl& categories, int16_t* preselected)
{
    // Returns null when the menu cannot be loaded; otherwise the caller owns the menu and has to
    // dispose of it.
    OktMenuHandle menu = OktGetMenu(kCategoryMenu);
    if (menu == nullptr)
        return nullptr;
    static constexpr uint8_t kPlaceholder[] = "\x01x";
    *preselected = 1;
    for (int16_t cell = 0; cell < categories.cell_count(); ++cell) {
        const uint8_t* name = categories.GetCellName(cell);
        // Cells without a name get no item, so item numbers can fall behind cell numbers. That is
        // why the number is taken from the menu's count after each append.
        if (name == nullptr)
            continue;
        OktAppendMenu(menu, kPlaceholder);
        const int16_t item = OktCountMenuItems(menu);
        OktSetMenuItemText(menu, item, name);
        if (pstr_equal(name, current_category_name)) {
            OktDisableMenuItem(menu, item);
            // The preselected item must not be the disabled one. Only item 1 can clash with the
            // default of 1: if the current category comes first, item 2 is preselected; if it
            // comes third, item 1 stays.
            if (item == 1)
                *preselected = 2;
        }
    }
    return menu;
}

// Runs the dialog: true with OK pressed.
bool run_copy_dialog(OktDialogRecord* dialog)
{
    // Only OK and Cancel leave the loop. A wait that ends without an event just starts the next
    // one.
    for (;;) {
        OktEventRecord event;
        if (!OktWaitNextEvent(kOktEveryEvent, &event, kCopyWaitTicks, nullptr))
            continue;
        if (!OktIsDialogEvent(&event)) {
            OktWindowRecord* window = nullptr;
            // A click in the content of another window only beeps, which keeps the dialog modal;
            // other events that are not the dialog's go to the shared modal dispatcher.
            if (event.what == kOktMouseDown && OktFindWindow(event.where, &window) == kOktInContent &&
                window != dialog) {
                OktSysBeep(1);
                continue;
            }
            modal_event_dispatch(&event, dialog, nullptr, nullptr);
            continue;
        }
        const int16_t item = modal_dialog_item_hit(dialog, &event);
        if (item == kCopyItemOk)
            return true;
        if (item == kCopyItemCancel)
            return false;
        // A click on the popup lets the user pick a category and the loop goes on; the choice is
        // read after the dialog ends.
        if (item == kCopyItemCategory)
            popup_item_click(dialog_find_popup(dialog, kCopyItemCategory));
    }
}

// Copies `from` over `to` when `from` exists (the copy replaces the old
// file only once complete), else removes `to`. False when a copy failed.
bool copy_or_clear(const TQZString& from, const TQZString& to)
{
    // Clearing matters for the optional files: without it, a changed copy or dab image left in the
    // target category would attach itself to the newly copied variant.
    if (!library_file_exists(from)) {
        delete_library_file(to);
        return true;
    }
    QZRef<IQZFile> source, target;
    new_file_object(source.Address());
    new_file_object(target.Address());
    // The chain stops at the first failure, so CopyTo runs only when both file objects exist and
    // both paths were accepted.
    return source.Get() != nullptr && target.Get() != nullptr &&
           source->SetFullPath(from, false) == kQZNoError && target->SetFullPath(to, false) == kQZNoError &&
           source->CopyTo(target.Get()) == kQZNoError;
}

} // namespace

void copy_variant_dialog()
{
    CBrushSelector* categories = brush_selector();
    // The current category cannot be a target, so a single cell would leave nothing to choose.
    if (categories == nullptr || categories->cell_count() < 2)
        return;
    int16_t chosen = 1;
    OktMenuHandle menu = category_menu(*categories, &chosen);
    if (menu == nullptr)
        return;
    OktDialogRecord* dialog = open_dialog(kCopyVariantDialog, nullptr, kOktDialogInFront);
    // The menu was made before the dialog, so this exit has to dispose of it itself.
    if (dialog == nullptr) {
        OktDisposeMenu(menu);
        return;
    }
    OktInsertMenu(menu, kOktHierMenu);
    PopupBinding binding;
    // The popup is bound to `chosen` by address, so the variable has to live until the popups are
    // disposed of. It already holds the preselected item.
    dialog_popup_bind(&binding, OktCurResFile(), dialog, kCopyVariantDialog, kCopyItemCategory, -1, -1, menu,
                      &chosen, nullptr, true, false);
    disable_menus_for_modal(true);
    OktInitCursor();
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    const bool ok = run_copy_dialog(dialog);
    CountedString target;
    // An empty target stands for "no copy": it stays empty after Cancel, and the test at the end
    // then skips the copy.
    target[0] = 0;
    if (ok)
        OktGetMenuItemText(menu, chosen, target);
    // The chosen name has been copied out by now, because the menu goes away here. The popups are
    // released first, while their dialog and menu still exist, and the menu leaves the menu list
    // before it is disposed of.
    dialog_dispose_popups(dialog);
    OktDeleteMenu(kCategoryMenu);
    OktDisposeMenu(menu);
    OktDisposeDialog(dialog);
    disable_menus_for_modal(false);
    // Copying waits until the dialog is gone and the menus are enabled again, since it may put up
    // an alert of its own.
    if (target[0] != 0)
        copy_variant_to_category(target);
}

void copy_variant_to_category(const uint8_t* category)
{
    CountedString63 name;
    // Copying into the current category would make source and target the same files, so it is
    // refused here as well as in the menu.
    if (pstr_equal(category, current_category_name) || !current_cell_variant_name(name))
        return;
    TQZString1023 definition, changed, captured, target_definition, target_changed, target_captured;
    // All six paths are built before anything is written, so a name that gives no valid path ends
    // the command with both categories untouched.
    if (!variant_file_path(current_category_name, name, definition) ||
        !changed_variant_file_path(current_category_name, name, changed) ||
        !captured_dab_image_path(current_category_name, name, captured) ||
        !variant_file_path(category, name, target_definition) ||
        !changed_variant_file_path(category, name, target_changed) ||
        !captured_dab_image_path(category, name, target_captured))
        return;
    // Only an existing definition brings up the question; a changed copy or dab image alone in the
    // target is replaced or cleared without asking.
    if (library_file_exists(target_definition) &&
        ask_with_library_word(kReplaceVariantAlert, nullptr, nullptr) == kDeclineItem)
        return;
    // Each copy replaces its target only once complete; the first failure
    // ends the command.
    if (!copy_or_clear(definition, target_definition) || !copy_or_clear(changed, target_changed) ||
        !copy_or_clear(captured, target_captured))
        return;
    // Reached only after all three steps succeeded. The target's pre-built entry may describe the
    // definition just replaced, so it is dropped, and the icon cache is cleared before the
    // selectors are synced.
    drop_prebuilt_definition(category, name);
    clear_variant_icon_cache();
    sync_brush_selectors();
}
