// shell/grid_presets.cpp: named presets of the perspective grid, kept as
// 'PGPS' resources of the preferences file, and the pop-up (state 390) that
// lists them.
#include "shell/grid.h"

#include <algorithm>
#include <cstring>

#include "palettes/popup_object.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_memory.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_files.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/settings_resources.h"
#include "toolkit/be_io.h"

namespace {

// Saves, loads and deletes named copies of the global perspective_grid, and keeps the pop-up's
// menu in step with the preferences file. Adding asks for a name, looks for a preset that already
// has it, writes the new resource, and only then removes the old one and rebuilds the menu.
// Loading decodes a resource into the global, then tells the palettes and repaints the document if
// the grid is shown. Resource lookups search only the current file, so they run while a
// PrefsFileCurrent object is in scope.
constexpr int16_t kPresetNameOkItem = 1;
constexpr int16_t kPresetNameCancelItem = 2;
constexpr int16_t kPresetNameFieldItem = 3;
constexpr int16_t kPresetDefaultNameMessage = 6;
constexpr int16_t kPresetKeepOldAnswer = 2;

popup_object* presets_popup()
{
    // The cast is unchecked and relies on this state being bound to a popup_object. Null stays
    // null, and callers test for it.
    return static_cast<popup_object*>(find_bound_popup(kStateGridPresetsPopup));
}

// Broadcasts the perspective grid's settings to its palette objects.
void publish_perspective_grid()
{
    set_state_flag(kStateShowHorizontalGrid, perspective_grid.show_horizontal, false);
    set_state_flag(kStateShowVerticalGrid, perspective_grid.show_vertical, false);
    // Converts to 16.16 fixed point: a spacing of 20 becomes 1310720. The product of any 16-bit
    // spacing fits in 32 bits.
    perspective_spacing_fixed = int32_t(perspective_grid.spacing) * 65536;
    set_state_fixed(kStatePerspectiveSpacing, perspective_spacing_fixed, false);
    redraw_state_objects(kStateGridVerticalColor, false);
    redraw_state_objects(kStateGridHorizontalColor, false);
}

// Dialog 539: the preset's name, at most 31 characters. False on Cancel.
bool ask_preset_name(uint8_t* name)
{
    OktDialogRecord* dialog = OktGetNewDialog(kGridPresetNameDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    // Pascal string: the first byte is the length, and up to 255 characters follow.
    uint8_t text[256];
    OktGetIndString(text, kGeneralMessagesList, kPresetDefaultNameMessage);
    OktSetDialogItemText(dialog_item_handle(dialog, kPresetNameFieldItem), text);
    // The range 0 to 32767 selects the whole default name, so that typing replaces it.
    OktSelectDialogItemText(dialog, kPresetNameFieldItem, 0, 32767);
    disable_menus_for_modal(true);
    bool chosen = false;
    for (;;) {
        // Reread before each event so that the OK button follows the field and is inactive while
        // the name is empty.
        OktGetDialogItemText(dialog_item_handle(dialog, kPresetNameFieldItem), text);
        if (OktControl* ok = dialog_item_control(dialog, kPresetNameOkItem))
            OktHiliteControl(ok, text[0] == 0 ? kOktControlInactive : kOktControlActive);
        int16_t item = 0;
        OktModalDialog(&standard_dialog_filter, &item);
        if (item == kPresetNameOkItem) {
            OktGetDialogItemText(dialog_item_handle(dialog, kPresetNameFieldItem), text);
            // Tested again because the text may have changed since the top of the loop, inside the
            // modal call.
            if (text[0] == 0)
                continue;
            // Cuts the length byte first and copies afterwards: a name of 40 characters is stored
            // as 31, and 32 bytes are copied with the length byte.
            text[0] = uint8_t(std::min<int>(text[0], kGridPresetNameMax));
            std::memcpy(name, text, size_t(text[0]) + 1);
            chosen = true;
            break;
        }
        // An item of zero or less ends the dialog like Cancel; otherwise the loop could go round
        // without end.
        if (item == kPresetNameCancelItem || item <= 0)
            break;
    }
    disable_menus_for_modal(false);
    OktDisposeDialog(dialog);
    return chosen;
}

// The named preset of the preferences file, or null (not loaded when `load` is false).
OktHandle find_preset(const uint8_t* name, bool load)
{
    // The load switch is global to the resource calls, so it is turned back on at once. With
    // loading off, the handle may have no data behind it, but it still identifies the resource for
    // OktGetResInfo or OktRemoveResource.
    OktSetResLoad(load);
    OktHandle handle = OktGet1NamedResource(kGridPresetType, name);
    OktSetResLoad(true);
    return handle;
}

void preset_file_changed()
{
    OktUpdateResFile(prefs_file_refnum);
    (void)flush_volume(0);
}

} // namespace

// Nine 4-byte values, 36 bytes, in the order that perspective_grid_from_preset reads them. Shorts
// are widened and flags reduced to 0 or 1.
void perspective_grid_to_preset(const PerspectiveGrid& grid, uint8_t (&out)[kGridPresetSize])
{
    BeWriter w(std::span<uint8_t>(out, sizeof out));
    w.i32(grid.point_a.h);
    w.i32(grid.point_a.v);
    w.i32(grid.point_b.h);
    w.i32(grid.point_b.v);
    w.i32(grid.show_horizontal != 0 ? 1 : 0);
    w.i32(grid.show_vertical != 0 ? 1 : 0);
    w.i32(grid.spacing);
    w.u32(grid.horizontal_color);
    w.u32(grid.vertical_color);
}

bool perspective_grid_from_preset(std::span<const uint8_t> bytes, PerspectiveGrid* grid)
{
    if (grid == nullptr || bytes.size() != kGridPresetSize)
        return false;
    BeReader r(bytes);
    PerspectiveGrid read = *grid;
    // Coordinates and spacing are stored in 32 bits but kept in 16, so only the low half survives.
    // What perspective_grid_to_preset wrote comes back unchanged, negative values included.
    read.point_a.h = int16_t(r.i32());
    read.point_a.v = int16_t(r.i32());
    read.point_b.h = int16_t(r.i32());
    read.point_b.v = int16_t(r.i32());
    read.show_horizontal = r.i32() != 0 ? 1 : 0;
    read.show_vertical = r.i32() != 0 ? 1 : 0;
    read.spacing = int16_t(r.i32());
    read.horizontal_color = r.u32();
    read.vertical_color = r.u32();
    // The grid is replaced only after every value has been read; a failed read leaves it alone.
    if (!r.ok())
        return false;
    *grid = read;
    return true;
}

// When no preset has this name, perspective_grid keeps its values, and the publishing and
// repainting below still happen.
void load_perspective_grid_preset(const uint8_t* name)
{
    if (name == nullptr)
        return;
    {
        PrefsFileCurrent prefs_file;
        if (OktHandle handle = find_preset(name, true)) {
            if (*handle != nullptr) {
                // A negative size would turn into a huge size_t, so it is raised to 0, which the
                // decoder then refuses.
                const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(*handle),
                                                     size_t(std::max<int32_t>(OktGetHandleSize(handle), 0)));
                // A preset of any other size is not one of ours: it is ignored.
                (void)perspective_grid_from_preset(bytes, &perspective_grid);
            }
            OktReleaseResource(handle);
        }
    }
    publish_perspective_grid();
    DocumentRecord* document = front_document();
    if (grid_shown != 0 && document != nullptr)
        picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
}

void add_perspective_grid_preset()
{
    uint8_t name[256] = {};
    if (!ask_preset_name(name))
        return;
    int16_t old_id = 0;
    bool replacing = false;
    {
        // This first lookup needs only the id, so the data is not loaded. The block ends before
        // the alert, and old_id is what survives it, not the handle.
        PrefsFileCurrent prefs_file;
        if (OktHandle old = find_preset(name, false)) {
            OktResType type = 0;
            uint8_t old_name[256];
            OktGetResInfo(old, &old_id, &type, old_name);
            replacing = true;
        }
    }
    if (replacing && caution_alert(kGridPresetReplaceAlert) == kPresetKeepOldAnswer)
        return;
    PrefsFileCurrent prefs_file;
    OktHandle handle = OktNewHandleClear(int32_t(kGridPresetSize));
    if (handle == nullptr)
        return;
    uint8_t bytes[kGridPresetSize];
    perspective_grid_to_preset(perspective_grid, bytes);
    std::memcpy(*handle, bytes, sizeof bytes);
    // The old preset is still in the file, so the new id differs from old_id and the removal below
    // cannot hit the new preset.
    const int16_t id = OktUnique1ID(kGridPresetType);
    // The new preset is written before the old one goes, so that a failed
    // write keeps the preset the user had.
    OktAddResource(handle, kGridPresetType, id, name);
    // A handle that was not added still belongs to this function, so it is disposed of directly.
    if (OktResError() != 0) {
        OktDisposeHandle(handle);
        return;
    }
    OktWriteResource(handle);
    // Read straight after the write, before another resource call can replace the error.
    const bool written = OktResError() == 0;
    // Once added, the handle belongs to the resource file; detaching makes it an ordinary handle
    // that may be disposed of.
    OktDetachResource(handle);
    OktDisposeHandle(handle);
    if (!written)
        return;
    if (replacing) {
        OktSetResLoad(false);
        // Found by id, because at this moment two presets carry the same name.
        OktHandle stale = OktGet1Resource(kGridPresetType, old_id);
        OktSetResLoad(true);
        if (stale != nullptr)
            OktRemoveResource(stale);
    }
    preset_file_changed();
    rebuild_grid_presets_menu();
}

void delete_perspective_grid_preset()
{
    popup_object* popup = presets_popup();
    if (popup == nullptr || popup->Menu() == nullptr)
        return;
    uint8_t name[256] = {};
    popup->GetText(name);
    // The pop-up's current text names the preset to delete; with no text there is nothing to do.
    if (name[0] == 0)
        return;
    {
        PrefsFileCurrent prefs_file;
        OktHandle handle = find_preset(name, false);
        if (handle == nullptr)
            return;
        OktRemoveResource(handle);
        preset_file_changed();
    }
    rebuild_grid_presets_menu();
    popup->SetIndexValue(-1, true);
}

void rebuild_grid_presets_menu()
{
    popup_object* popup = presets_popup();
    if (popup == nullptr)
        return;
    OktMenuHandle menu = popup->Menu();
    if (menu == nullptr)
        return;
    // Goes from the last item down, since deleting item 1 of 3 would renumber the other two.
    for (int16_t n = OktCountMenuItems(menu); n > 0; --n)
        OktDeleteMenuItem(menu, n);
    {
        PrefsFileCurrent prefs_file;
        // Only names are needed, so no data is loaded. The loop has no early return, which
        // guarantees that loading is turned on again after it.
        OktSetResLoad(false);
        const int16_t count = OktCount1Resources(kGridPresetType);
        for (int16_t index = 1; index <= count; ++index) {
            OktHandle handle = OktGet1IndResource(kGridPresetType, index);
            if (handle == nullptr)
                continue;
            int16_t id = 0;
            OktResType type = 0;
            uint8_t name[256] = {};
            OktGetResInfo(handle, &id, &type, name);
            // A placeholder first, so that the menu's own text rules do
            // not read the name.
            const uint8_t placeholder[] = {1, ' '};
            OktAppendMenu(menu, placeholder);
            // The item just appended is the last one, so the count is also its number.
            OktSetMenuItemText(menu, OktCountMenuItems(menu), name);
        }
        OktSetResLoad(true);
    }
    // The old index could now point at a different name, so the selection is reset.
    popup->SetIndexValue(-1, true);
}
