// "Custom Palette Organizer": the list of the custom palettes, to rename,
// remove, import and export them.
#include "palettes/custom_palettes.h"

#include "palettes/custom_palettes_internal.h"
#include "palettes/palette_content_port.h"
#include "palettes/palette_locations.h"
#include "palettes/score_card_object.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_files.h"
#include "platform/okt_geometry.h"
#include "platform/okt_lists.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "toolkit/file_dialogs.h"
#include "toolkit/system_services.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int16_t kOrganizerDialog = 159;
constexpr int16_t kDoneItem = 1;
constexpr int16_t kListItem = 4;
constexpr int16_t kRenameItem = 5;
constexpr int16_t kRemoveItem = 6;
constexpr int16_t kImportItem = 7;
constexpr int16_t kExportItem = 8;
constexpr int16_t kRowHeight = 16;
constexpr int16_t kScrollBarWidth = 15;
constexpr int16_t kPromptsList = 50;
constexpr int16_t kImportPrompt = 4;
constexpr int16_t kExportPrompt = 3;
constexpr int16_t kMessagesList = 1;
constexpr int16_t kExportName = 6;
constexpr uint32_t kPaletteFileType = OktFourCC("PALF");
// The selection is collected into room for this many palettes.
constexpr size_t kSelectionRoom = 256;
constexpr uint32_t kOrganizerWaitTicks = 10;
// The palette-name dialog's first form, and a card name's length.
constexpr int16_t kRenameMode = 0;
constexpr uint8_t kCardNameMax = 31;

// The draw routine of the list item receives just the dialog and item number, so it finds the list
// here. Non-null only while the organizer's list exists.
OktList* g_organizer_list = nullptr;

struct Organizer {
    OktDialogRecord* dialog = nullptr;
    OktList* list = nullptr;
    // A row number is an index into this vector, so the vector and the list's rows have to be
    // refilled together, as fill_organizer_list does.
    std::vector<score_card_object*> cards; // the rows, in number order
};

OktRect item_rect(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    int16_t type = 0;
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, &type, &handle, &box);
    return box;
}

void enable_item(OktDialogRecord* dialog, int16_t item, bool on)
{
    int16_t type = 0;
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, &type, &handle, nullptr);
    // The handle is a control only for button items; the list item is a user item and must not be
    // passed here.
    if (auto* control = reinterpret_cast<OktControl*>(handle))
        OktHiliteControl(control, on ? kOktControlActive : kOktControlInactive);
}

void draw_organizer_list(OktDialogRecord* dialog, int16_t item)
{
    if (g_organizer_list == nullptr)
        return;
    const OktRect box = item_rect(dialog, item);
    OktFrameRect(&box);
    OktLUpdate(nullptr, g_organizer_list);
}

// Rebuilds the rows from the current palettes. The old selection goes with the old rows, so the
// buttons need update_buttons afterwards.
void fill_organizer_list(Organizer& organizer)
{
    // A count of 0 removes all the rows; without this the new ones would be added to the old.
    OktLDelRow(0, 0, organizer.list);
    organizer.cards = existing_custom_palettes();
    OktLAddRow(static_cast<int16_t>(organizer.cards.size()), 0, organizer.list);
    for (size_t row = 0; row < organizer.cards.size(); ++row) {
        const uint8_t* name = organizer.cards[row]->name;
        // Names are counted strings: byte 0 is the length and the characters start at byte 1.
        OktLSetCell(name + 1, name[0], OktCell{static_cast<int16_t>(row), 0}, organizer.list);
    }
    OktLUpdate(nullptr, organizer.list);
}

// The selected palettes in number order; at most kSelectionRoom.
std::vector<score_card_object*> organizer_selection(const Organizer& organizer)
{
    std::vector<score_card_object*> selected;
    OktCell cell{0, 0};
    // OktLGetSelect searches forward from the cell and stores the row it finds there. With rows 1
    // and 3 selected, the search from 0 finds 1, the one from 2 finds 3, and the one from 4 ends
    // the loop.
    while (selected.size() < kSelectionRoom && OktLGetSelect(true, &cell, organizer.list)) {
        if (static_cast<size_t>(cell.v) < organizer.cards.size())
            selected.push_back(organizer.cards[static_cast<size_t>(cell.v)]);
        // Without this step the next search would find the same row again.
        ++cell.v;
    }
    return selected;
}

void update_buttons(const Organizer& organizer)
{
    const size_t selected = organizer_selection(organizer).size();
    // Renaming needs exactly one palette, while removing and exporting take one or more.
    enable_item(organizer.dialog, kRenameItem, selected == 1);
    enable_item(organizer.dialog, kRemoveItem, selected >= 1);
    enable_item(organizer.dialog, kExportItem, selected >= 1);
}

bool file_path(const OktFileSpec& file, char* path, size_t size)
{
    return OktGetFullPath(file.volume, file.parID, file.name, path, size) == 0;
}

void import_palettes(Organizer& organizer)
{
    uint8_t prompt[256];
    OktGetIndString(prompt, kPromptsList, kImportPrompt);
    OktFileSpec file{};
    uint32_t type = 0;
    char path[1024];
    if (!get_file_dialog(&file, &type, prompt, 1, &kPaletteFileType, nullptr, nullptr, nullptr, nullptr) ||
        !file_path(file, path, sizeof path))
        return;
    // A path that is not null makes load_custom_palettes create the palettes with windows. It also
    // rebuilds the menu, so only the organizer's own list is left to refill here.
    load_custom_palettes(path);
    fill_organizer_list(organizer);
}

void export_palettes(const Organizer& organizer)
{
    // Exported cards are written with the number -1 instead of their own, unlike those in the
    // saved palettes file.
    std::vector<score_card_object*> selected = organizer_selection(organizer);
    if (selected.empty())
        return;
    uint8_t prompt[256];
    uint8_t name[256];
    OktGetIndString(prompt, kPromptsList, kExportPrompt);
    OktGetIndString(name, kMessagesList, kExportName);
    OktFileSpec file{};
    uint32_t type = 0;
    char path[1024];
    if (!put_file_dialog(&file, &type, prompt, name, nullptr, nullptr, kPaletteFileType, nullptr, nullptr) ||
        !file_path(file, path, sizeof path))
        return;
    export_custom_palettes(path, selected.data(), static_cast<int>(selected.size()));
}

void remove_selected(Organizer& organizer)
{
    std::vector<score_card_object*> selected = organizer_selection(organizer);
    remove_custom_palettes(selected.data(), static_cast<int>(selected.size()));
    // The rows still refer to the removed cards, so they are replaced before update_buttons or
    // another command looks up a selection.
    fill_organizer_list(organizer);
}

// The one selected palette takes the name the palette-name dialog is given;
// a card's name holds 31 characters, so a longer one is cut there.
void rename_selected(Organizer& organizer)
{
    const std::vector<score_card_object*> selected = organizer_selection(organizer);
    if (selected.size() != 1)
        return;
    score_card_object* card = selected.front();
    uint8_t name[256] = {0};
    // The extra byte takes the length along with the characters. The buffer has room for a full
    // 255-character name, since the dialog may return more than a card can hold.
    std::memcpy(name, card->name, size_t(card->name[0]) + 1);
    if (!palette_name_dialog(name, kRenameMode))
        return;
    // A name of 40 characters is stored as its first 31, with the length byte set to 31 to match.
    const uint8_t length = std::min<uint8_t>(name[0], kCardNameMax);
    card->name[0] = length;
    std::memcpy(card->name + 1, name + 1, length);
    // The name is shown in the list, the palettes menu and the card's window, so each of the three
    // is refreshed.
    fill_organizer_list(organizer);
    rebuild_custom_palette_menu();
    // The card's title strip shows the name.
    if (OktWindowRecord* window = card->OwnerWindow())
        palette_invalidate_rect(window, card->bounds);
}

void click_list(Organizer& organizer, const OktEventRecord& event)
{
    // The event carries a screen position, while the list's view is in the dialog's coordinates.
    const OktPoint local = OktGlobalToLocalIn(organizer.dialog, event.where);
    OktLClick(local, event.modifiers, organizer.list);
    update_buttons(organizer);
}

// Handles events until Done is chosen. Events that are not the dialog's go to
// modal_event_dispatch, and the rest pass through the standard filter first and OktDialogSelect
// second to yield an item number.
void run_organizer(Organizer& organizer)
{
    for (;;) {
        OktEventRecord event;
        if (!OktWaitNextEvent(kOktEveryEvent, &event, kOrganizerWaitTicks, nullptr)) {
            // OktLNew is called with drawing off, and a wait that ends without an event turns it
            // on.
            OktLSetDrawingMode(true, organizer.list);
            continue;
        }
        if (!OktIsDialogEvent(&event)) {
            modal_event_dispatch(&event, organizer.dialog, nullptr, nullptr);
            continue;
        }
        // The event is not used up here: the list follows the activation, then the dialog handles
        // the same event below.
        if (event.what == kOktActivateEvt)
            OktLActivate((event.modifiers & kOktActiveFlag) != 0, organizer.list);
        OktDialogRecord* hit = nullptr;
        int16_t item = 0;
        // Return presses the default item and Escape the cancel item.
        if (!standard_dialog_filter(organizer.dialog, &event, &item) &&
            (!OktDialogSelect(&event, &hit, &item) || hit != organizer.dialog))
            continue;
        switch (item) {
        case kDoneItem:
            return;
        case kListItem:
            click_list(organizer, event);
            break;
        case kRenameItem:
            rename_selected(organizer);
            break;
        case kRemoveItem:
            remove_selected(organizer);
            break;
        case kImportItem:
            import_palettes(organizer);
            break;
        case kExportItem:
            export_palettes(organizer);
            break;
        default:
            break;
        }
        // Import, remove and rename rebuild the rows and so lose the selection, which changes the
        // buttons that apply.
        update_buttons(organizer);
    }
}

} // namespace

void custom_palette_organizer()
{
    Organizer organizer;
    organizer.dialog = open_dialog(kOrganizerDialog, nullptr, kOktDialogInFront);
    if (organizer.dialog == nullptr)
        return;
    OktRect view = item_rect(organizer.dialog, kListItem);
    OktInsetRect(&view, 1, 1);
    // The list puts its scroll bar outside the view, so the view leaves room for it inside the
    // item's frame. An item 200 wide gives 198 after the inset and a view 183 wide.
    view.right = static_cast<int16_t>(view.right - kScrollBarWidth);
    // One column and no rows yet; fill_organizer_list adds the rows.
    const OktRect data{0, 0, 0, 1};
    OktSetNextListFlags(kOktLNoNilHilite);
    organizer.list =
        OktLNew(&view, &data, OktPoint{kRowHeight, 0}, 0, organizer.dialog, false, false, false, true);
    if (organizer.list == nullptr) {
        OktDisposeDialog(organizer.dialog);
        return;
    }
    organizer.list->listFlags = kOktLDoVAutoscroll;
    // Set before the draw routine is installed, which draws nothing while this is null.
    g_organizer_list = organizer.list;
    const OktRect box = item_rect(organizer.dialog, kListItem);
    OktSetDialogItem(organizer.dialog, kListItem, kOktUserItem, draw_organizer_list, &box);
    fill_organizer_list(organizer);
    update_buttons(organizer);
    OktInitCursor();
    OktShowWindow(organizer.dialog);
    disable_menus_for_modal(true);
    draw_default_button_ring(organizer.dialog);
    run_organizer(organizer);
    // Cleared before the list is disposed, so a late redraw cannot reach a list that is gone. The
    // list goes before the dialog it draws in.
    g_organizer_list = nullptr;
    OktLDispose(organizer.list);
    OktDisposeDialog(organizer.dialog);
    disable_menus_for_modal(false);
    // Brings the menu in line with whatever was renamed, removed or imported during the session.
    rebuild_custom_palette_menu();
}
