// brush/brush_library_dialog.cpp: "Open Brush Library", the dialog that lists
// the libraries of the brushes folder (541).
#include "brush/brush_library.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "brush/brush_library_internal.h"
#include "brush/brush_selectors.h"
#include "brush/variant_selection.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_lists.h"
#include "platform/okt_quickdraw.h"
#include "shell/alerts.h"
#include "shell/menu_state.h"
#include "toolkit/qz_file.h"

namespace {

// Runs a modal dialog that lists the folders of the brushes folder and opens the one picked. The
// draw procedure, the event filter and the selection reader reach the list through one shared
// pointer, set before the modal loop and cleared once the list is disposed. The filter turns
// clicks and keys into item numbers for the loop: a list click goes round again, import refills
// the list, and Open or a double click leaves with a name. The library is opened only after the
// dialog is gone.
constexpr int16_t kLibraryDialog = 541;
constexpr int16_t kOkItem = 1;
constexpr int16_t kListItem = 3;
constexpr int16_t kImportItem = 4;
// Reported by the filter for a double click in the list; the loop treats it like Open.
constexpr int16_t kDoubleClickItem = 20;
constexpr int16_t kCellHeight = 16;
constexpr int16_t kScrollRoom = 15;
constexpr uint32_t kReturnKey = 13;
constexpr uint32_t kEnterKey = 3;

// The one list of the dialog while it runs.
OktList* g_library_list = nullptr;

// The names of the brushes folder's folders, cut to 23 characters, in
// ascending order of their bytes taken as signed (a prefix first).
std::vector<std::string> library_names()
{
    std::vector<std::string> names;
    TQZString1023 folder;
    if (!brushes_folder_path(folder))
        return names;
    (void)for_each_folder_entry(folder, [&](IQZFile* entry) {
        if (entry->IsFolder()) {
            TQZString255 name;
            entry->GetName(name);
            names.emplace_back(name.Text(), std::min<uint32_t>(name.ByteLength(), kItemNameMaxChars));
        }
        return true;
    });
    // With signed bytes 0xE9 counts as -23 and sorts ahead of 'A' at 65; std::string's own
    // comparison is unsigned and would put it after.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return int8_t(x) < int8_t(y); });
    });
    return names;
}

void draw_library_list(OktDialogRecord* dialog, int16_t item)
{
    OktRect box;
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktInsetRect(&box, -1, -1);
    OktFrameRect(&box);
    if (g_library_list)
        OktLUpdate(nullptr, g_library_list);
}

// True means the event is dealt with and `item` is set; false leaves it to the dialog manager.
bool library_list_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (!g_library_list)
        return false;
    switch (event->what) {
    case kOktActivateEvt:
        OktLActivate(true, g_library_list);
        return false;
    case kOktKeyDown: {
        const uint32_t key = event->message & 0xFF;
        if (key != kReturnKey && key != kEnterKey)
            return false;
        *item = kOkItem;
        return true;
    }
    case kOktMouseDown: {
        // The click arrives in global coordinates, while the item's box is in the dialog's own.
        const OktPoint local = OktGlobalToLocalIn(OktGetDialogPort(dialog), event->where);
        OktRect box;
        OktGetDialogItem(dialog, kListItem, nullptr, nullptr, &box);
        if (!OktPtInRect(local, &box))
            return false;
        *item = OktLClick(local, event->modifiers, g_library_list) ? kDoubleClickItem : kListItem;
        return true;
    }
    default:
        return false;
    }
}

// The chosen library's name (counted), or false when no cell is selected.
bool selected_library(uint8_t* name)
{
    OktCell cell{0, 0};
    if (!g_library_list || !OktLGetSelect(true, &cell, g_library_list))
        return false;
    // Passed in as the room after the length byte, and read back as the number of bytes in the
    // cell.
    int16_t length = kLibraryNameMaxChars;
    OktLGetCell(name + 1, &length, cell, g_library_list);
    name[0] = uint8_t(std::clamp<int16_t>(length, 0, kLibraryNameMaxChars));
    return name[0] > 0;
}

void fill_library_list(OktDialogRecord* dialog)
{
    // Drops the rows of an earlier fill, so that refilling after an import does not list libraries
    // twice.
    OktLDelRow(0, 0, g_library_list);
    const std::vector<std::string> names = library_names();
    for (size_t i = 0; i < names.size(); ++i) {
        const int16_t row = OktLAddRow(1, int16_t(i), g_library_list);
        OktLSetCell(names[i].data(), int16_t(names[i].size()), OktCell{row, 0}, g_library_list);
    }
    OktRect box;
    OktGetDialogItem(dialog, kListItem, nullptr, nullptr, &box);
    OktInvalRect(&box);
}

OktList* make_library_list(OktDialogRecord* dialog)
{
    OktRect box;
    OktGetDialogItem(dialog, kListItem, nullptr, nullptr, &box);
    OktRect view = box;
    view.right = int16_t(view.right - kScrollRoom);
    // No rows and one column to start with; fill_library_list adds the rows.
    const OktRect bounds{0, 0, 0, 1};
    // Has to come before OktLNew, since the flags apply to the next list made.
    OktSetNextListFlags(kOktLOnlyOne);
    OktList* list = OktLNew(&view, &bounds, OktPoint{kCellHeight, int16_t(view.right - view.left)}, 0, dialog,
                            true, false, false, true);
    if (!list)
        return nullptr;
    OktLSetDrawingMode(true, list);
    OktSetDialogItem(dialog, kListItem, kOktUserItem | kOktItemDisable, &draw_library_list, &box);
    return list;
}

// Open is on exactly while a row is chosen.
void enable_open(OktDialogRecord* dialog)
{
    uint8_t name[64];
    int16_t type = 0;
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, kOkItem, &type, &handle, nullptr);
    if (auto* control = reinterpret_cast<OktControl*>(handle))
        OktHiliteControl(control, selected_library(name) ? kOktControlActive : kOktControlInactive);
}

// After a library change the cached cells and both selectors are stale.
void refresh_after_library_change()
{
    clear_variant_icon_cache();
    sync_brush_selectors();
}

} // namespace

void select_brush_library_dialog()
{
    OktDialogRecord* dialog = OktGetNewDialog(kLibraryDialog, nullptr, kOktDialogInFront);
    if (!dialog)
        return;
    g_library_list = make_library_list(dialog);
    if (!g_library_list) {
        OktDisposeDialog(dialog);
        (void)alert_message(kMessageNoMemory);
        return;
    }
    fill_library_list(dialog);
    // Each way out of the loop below passes the matching call that turns the menus back on.
    disable_menus_for_modal(true);
    uint8_t chosen[64] = {};
    for (;;) {
        enable_open(dialog);
        int16_t item = 0;
        OktModalDialog(library_list_filter, &item);
        if (item == kListItem)
            continue;
        if (item == kImportItem) {
            // The new name is not asked for: the import only adds a row, and the user still has to
            // choose it.
            if (import_old_brush_library(nullptr)) {
                refresh_after_library_change();
                fill_library_list(dialog);
            }
            continue;
        }
        // Return and Enter report Open even while its button is inactive, so the selection is
        // tested again here.
        if ((item == kOkItem || item == kDoubleClickItem) && !selected_library(chosen))
            continue;
        // Leaving by another item is marked by an empty name, which is tested once the dialog is
        // closed.
        if (item != kOkItem && item != kDoubleClickItem)
            chosen[0] = 0;
        break;
    }
    disable_menus_for_modal(false);
    // The list was made in this dialog, so it goes first, while the dialog still exists.
    OktLDispose(g_library_list);
    g_library_list = nullptr;
    OktDisposeDialog(dialog);
    if (chosen[0] == 0)
        return;
    clear_variant_icon_cache();
    (void)open_brush_library(chosen);
    // Comes after the open so that the selectors follow the library now current; it runs even when
    // the open fails.
    sync_brush_selectors();
}
