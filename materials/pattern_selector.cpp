// materials/pattern_selector.cpp: the pattern selector, its palette
// procedures, Add Image To Library and Check Out Pattern, and the command
// routines.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "materials/library_floater.h"
#include "materials/library_item_store.h"
#include "materials/pattern_capture.h"
#include "materials/pattern_library.h"
#include "materials/pattern_library_internal.h"
#include "mosaic/clone_rows.h"
#include "mosaic/clone_source.h"
#include "palettes/palette_obj.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/pixel_map_view.h"
#include "raster/pixmap.h"
#include "raster/tile_rows.h"
#include "script/command_dispatch.h"
#include "script/palette_commands.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_files.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/new_document_settings.h"
#include <cmath>
#include <string>

namespace {

// Keeps one drop-down of the current pattern library's items and carries a choice in it through to
// the current pattern, the palette preview and the clone source. The selector is made on first use
// by pattern_selector() and shared by the palette procedures and the commands. After a library
// change refresh_pattern_selector rebuilds its cells and finds the earlier choice again by record
// address, since cell indexes can shift. Add Image writes the front picture into the library and
// then refreshes the cells; Check Out goes the other way and opens a library item, resampled to
// the pattern scale, as a document. The last routine ties these actions to the names that scripts
// and menus call.
CPatternSelector* g_pattern_selector = nullptr;

constexpr int16_t kAddImageNameItem = 3;
constexpr int16_t kAddImagePromptItem = 4;
// Compared with a name's length byte, so it counts the characters without that byte: 31 is
// accepted, 32 is refused.
constexpr uint8_t kPatternNameLimit = 31;
constexpr int16_t kAlertLibraryNameTooLongItem = 335;

// Runs dialog 126 for the name; false when cancelled.
bool ask_pattern_item_name(const DocumentRecord* picture, uint8_t* name)
{
    // A dialog that cannot be opened gives the same answer as Cancel, so the caller stores
    // nothing.
    OktDialogRecord* dialog = open_and_show_dialog(kAddImageDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    uint8_t text[256];
    file_name_to_display(picture->file_name, text);
    OktSetDialogItemText(dialog_item_handle(dialog, kAddImageNameItem), text);
    // The picture's file name is offered as the default and selected whole, so typing replaces it.
    OktSelectDialogItemText(dialog, kAddImageNameItem, 0, 32767);
    OktGetIndString(text, 1, kStringAddImagePrompt);
    if (text[0] != 0)
        OktSetDialogItemText(dialog_item_handle(dialog, kAddImagePromptItem), text);
    // The menus stay disabled until the loop ends. Every way out of the loop is a break, so the
    // matching call after it is reached on accept and on cancel alike.
    disable_menus_for_modal(true);
    bool accepted = false;
    for (;;) {
        // Read again on each pass because the button state depends on it: 255 dims OK while the
        // name is empty, 0 makes it active. An edit in the name field comes back here through the
        // continue below.
        OktGetDialogItemText(dialog_item_handle(dialog, kAddImageNameItem), name);
        if (OktControl* ok = dialog_item_control(dialog, kItemOk))
            OktHiliteControl(ok, name[0] == 0 ? 255 : 0);
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kAddImageNameItem)
            continue;
        // Whatever is neither the name field nor OK ends the dialog as a cancel.
        if (item != kItemOk)
            break;
        // The text read at the top of the loop is older than the event just handled, so the field
        // is read once more before it is judged.
        OktGetDialogItemText(dialog_item_handle(dialog, kAddImageNameItem), name);
        if (name[0] == 0)
            continue;
        if (name[0] > kPatternNameLimit) {
            (void)alert_message(kAlertLibraryNameTooLongItem);
            // The dialog stays open with the rejected name selected, ready to be shortened or
            // typed over.
            OktSelectDialogItemText(dialog, kAddImageNameItem, 0, 32767);
            continue;
        }
        accepted = true;
        break;
    }
    OktDisposeDialog(dialog);
    disable_menus_for_modal(false);
    // After a cancel the name buffer can still hold the text last read, so callers must go by this
    // result and not by the buffer.
    return accepted;
}

// Builds a Pascal string in out, which needs room for 256 bytes. An entry reading "Rows: ^0" with
// the value 64 gives "Rows: 64". Only the first "^0" is replaced, and an entry with text but no
// "^0" comes out unchanged, without the number.
void format_pattern_size_text(int16_t index, int32_t value, uint8_t* out)
{
    uint8_t format[256];
    OktGetIndString(format, 1, index);
    char pattern[256];
    OktPascalToC(format, pattern);
    char number[16];
    std::snprintf(number, sizeof number, "%d", value);
    OktParamText(nullptr, nullptr, nullptr, nullptr);
    // The list entry holds "^0" where the number goes; without an entry, the number alone.
    std::string text = pattern;
    const size_t at = text.find("^0");
    if (at != std::string::npos)
        text.replace(at, 2, number);
    else if (text.empty())
        text = number;
    // The length has to fit in one byte, so longer text is cut at 255 characters.
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text.data(), n);
}

} // namespace

// ---- The selector

CDropDownListControl::CellInfo* CPatternSelector::CPatCellInfo::Clone() const
{
    // The picture is duplicated before the cell is made, so a failed copy has nothing else to
    // undo. A cell that has no picture is still cloned, with a null picture; only a failed copy or
    // allocation gives null.
    PixelMapHandle copy = picture != nullptr ? pixmap_clone(picture) : nullptr;
    if (picture != nullptr && copy == nullptr)
        return nullptr;
    auto* cell = new (std::nothrow) CPatCellInfo();
    if (cell == nullptr) {
        OktDisposeHandle(copy);
        return nullptr;
    }
    cell->picture = copy;
    // Copies the length byte and the characters: a name of 5 characters takes 6 bytes.
    std::memcpy(cell->name, name, size_t(name[0]) + 1);
    cell->address = address;
    return cell;
}

// Fills the cells during construction, so the first call of pattern_selector() already reads the
// library. The process-wide pointer is still null at that time.
CPatternSelector::CPatternSelector()
    : CDropDownListControl(OktRect{}, nullptr, app_popup_menu(kPatternSelectorMenu))
{
    set_selector_id(kSelectorPattern);
    set_view_item_offset(kPatternSelectorItemOffset);
    LoadGeometry();
    UpdateCells();
}

// set_pattern looks the index up through the process-wide selector, not through this object, so
// the choice takes effect only once pattern_selector() has stored its pointer.
void CPatternSelector::SyncSelection()
{
    set_pattern(current_cell());
    redraw_state_objects(kStateCurrentPattern, true);
}

// Throws the old cells away and makes new ones in library order. It keeps the current index, not
// the current item; refresh_pattern_selector is what restores the item.
void CPatternSelector::UpdateCells()
{
    DeleteCells();
    PortfolioFile* library = current_pattern_library();
    if (library == nullptr || library->header.item_count < 1) {
        set_cell_count(0);
        set_current_cell(0);
        return;
    }
    for_each_top_level_item(library, [&](const LibraryFloaterRecord& head, const RecordAddress& address) {
        // An item that yields no thumbnail is passed over, so a cell index need not equal the
        // item's position in the library. Use the cell's address to reach the item.
        PixelMapHandle picture = library_thumbnail_cell(library, head.thumbnail);
        if (picture == nullptr)
            return true;
        auto* cell = new (std::nothrow) CPatCellInfo();
        if (cell == nullptr) {
            OktDisposeHandle(picture);
            return false;
        }
        // The cell takes over the picture here; until this point a failure has to dispose of it
        // separately.
        cell->picture = picture;
        library_item_name(head, cell->name);
        cell->address = address;
        return AddCell(cell);
    });
    // A shorter list can leave the index past the end: index 7 with 5 cells left goes back to 0.
    if (current_cell() >= cell_count())
        set_current_cell(0);
}

// The command carries the library and pattern names instead of the cell index, which can change
// when the cells are rebuilt. Null means either a cell without a name or a failed allocation.
Zemra::Lumarti::Commands::CCustomPalCommand* CPatternSelector::MakeCommand(int16_t cell)
{
    const uint8_t* name = GetCellName(cell);
    if (name == nullptr)
        return nullptr;
    return new (std::nothrow) Zemra::Lumarti::Commands::CCmdSetPattern(pattern_library_name(), name, name);
}

// The index is checked against both the reported count and the stored cells before the cast.
// Outside them the result is kNoRecordAddress, which callers recognise by its negative block.
RecordAddress CPatternSelector::CellAddress(int16_t index) const
{
    if (index < 0 || index >= cell_count() || size_t(index) >= cells().size())
        return kNoRecordAddress;
    return static_cast<const CPatCellInfo*>(cells()[size_t(index)])->address;
}

// Takes the first cell whose address matches. With no match the selection stays as it was and the
// result is false.
bool CPatternSelector::SelectCellByAddress(RecordAddress address)
{
    for (int16_t i = 0; i < cell_count(); ++i)
        if (CellAddress(i) == address)
            return SetCurrentIndex(i);
    return false;
}

// A failed allocation leaves the pointer null, so the caller gets null and the next call tries
// again.
CPatternSelector* pattern_selector()
{
    if (g_pattern_selector == nullptr)
        g_pattern_selector = new (std::nothrow) CPatternSelector();
    return g_pattern_selector;
}

// Clearing the pointer lets a later pattern_selector() build a new object and makes the index and
// address lookups answer as if none existed.
void delete_pattern_selector()
{
    delete g_pattern_selector;
    g_pattern_selector = nullptr;
}

void refresh_pattern_selector()
{
    CPatternSelector* selector = pattern_selector();
    if (selector == nullptr)
        return;
    // Must be taken before UpdateCells, which deletes the cells that hold the addresses.
    const RecordAddress remembered = selector->CellAddress(selector->current_cell());
    selector->UpdateCells();
    // If the item moved from cell 4 to cell 3, the address finds it at 3. If it is gone, the index
    // UpdateCells left stands, and the pattern in that cell becomes current below.
    if (remembered.block >= 0)
        (void)selector->SelectCellByAddress(remembered);
    if (selector->cell_count() > 0)
        selector->SyncSelection();
}

// Turns a cell index into a record address and selects the pattern there. An index without a cell,
// or a missing selector, changes nothing.
void set_pattern(int16_t index)
{
    const RecordAddress address = pattern_cell_address(index);
    if (address.block < 0)
        return;
    select_pattern_at_address(address);
}

// Reads the pointer directly, so asking for an address never creates the selector.
// select_pattern_cell_by_address does create it, because it needs the cells to search.
RecordAddress pattern_cell_address(int16_t index)
{
    CPatternSelector* selector = g_pattern_selector;
    return selector != nullptr ? selector->CellAddress(index) : kNoRecordAddress;
}

bool select_pattern_cell_by_address(RecordAddress address)
{
    CPatternSelector* selector = pattern_selector();
    return selector != nullptr && selector->SelectCellByAddress(address);
}

// 0 means the first cell and also stands for no selector, so the result alone does not show that a
// pattern is chosen.
int16_t pattern_selector_index()
{
    return g_pattern_selector != nullptr ? g_pattern_selector->current_cell() : 0;
}

// ---- Palette procedures

DialogSlider* bind_pattern_scale_slider(DialogSlider* slider)
{
    // Static because the slider keeps a pointer to it after the return. Each bind reloads it from
    // the current scale; 0x10000 is 1.0 in 16.16 fixed point.
    static OktFixed value = 0x10000;
    value = pattern_scale();
    if (slider != nullptr)
        slider->variable = &value;
    return slider;
}

void pattern_scale_slider_track(DialogSlider* slider)
{
    if (slider == nullptr || slider->variable == nullptr)
        return;
    // The scale is stored first because the reload that follows rebuilds the pattern at the stored
    // scale.
    set_pattern_scale(*slider->variable);
    reload_pattern_at_scale(true);
}

DialogSlider* bind_pattern_offset_slider(DialogSlider* slider)
{
    // Outlives the call for the same reason as the scale slider's variable, and is shared by every
    // slider bound here.
    static OktFixed value = 0;
    value = pattern_shift_fraction();
    if (slider != nullptr)
        slider->variable = &value;
    return slider;
}

void pattern_offset_slider_track(DialogSlider* slider)
{
    if (slider == nullptr || slider->variable == nullptr)
        return;
    set_pattern_offset_from_slider(*slider->variable);
    redraw_state_objects(kStatePatternPreview, true);
    // The state gets the fraction read back after the setter ran, not the raw slider value, so it
    // shows the offset actually in effect.
    set_state_fixed(kStatePatternOffset, pattern_shift_fraction(), true);
}

// Draws in the object's own bounds and ignores the rectangle passed in. The result is true even
// when nothing could be drawn.
bool draw_pattern_selector(palette_obj* object, const OktRect&)
{
    CPatternSelector* selector = pattern_selector();
    if (selector != nullptr && object != nullptr)
        selector->DrawBoxAt(object->OwnerWindow(), object->bounds, 0);
    return true;
}

bool click_pattern_selector(palette_obj* object, const OktEventRecord& event)
{
    CPatternSelector* selector = pattern_selector();
    OktWindowRecord* window = object != nullptr ? object->OwnerWindow() : nullptr;
    if (selector == nullptr || window == nullptr)
        return true;
    const OktRect& r = object->bounds;
    // The click is handled in screen coordinates, so both corners of the box are converted.
    // OktPoint takes the vertical value first, hence top before left.
    selector->ClickInBox(local_to_global(window, OktPoint{r.top, r.left}),
                         local_to_global(window, OktPoint{r.bottom, r.right}), event);
    return true;
}

// Fills rect with clone source pixels, shifted by the preview offset that track_pattern_preview
// changes. It writes only in the offscreen pass, with a source set, into a 32-bit top-down map
// that holds the whole rectangle; otherwise the map is left untouched.
void draw_pattern_preview(PixelMapHandle picture, const OktRect& rect, int16_t pass)
{
    if (pass != kPassOffscreen || picture == nullptr || clone_source_document() == nullptr)
        return;
    // Locked so that the base address in the view stays valid while rows are written through it.
    OktHLock(picture);
    PixelMapView view;
    pixmap_view(picture, &view);
    const int16_t width = int16_t(rect.right - rect.left);
    if (view.base != nullptr && view.depth == 32 && view.topDown && rect.top >= 0 && rect.left >= 0 &&
        rect.bottom <= view.height && rect.right <= view.width && width > 0) {
        // Converts bytes to pixels: a row of 400 bytes is 100 pixels apart from the next.
        const int32_t stride = view.rowBytes / 4;
        auto* pixels = static_cast<uint32_t*>(view.base);
        for (int16_t r = rect.top; r < rect.bottom; ++r) {
            uint32_t* row = pixels + int64_t(r) * stride + rect.left;
            // Source rows count from the top of the rectangle. With rect.top 10 and a row offset
            // of 5, map row 10 reads source row 5 and map row 12 reads row 7.
            read_clone_source_row(int16_t(r - rect.top + pattern_preview_offset[0]),
                                  pattern_preview_offset[1], width, row);
            // Clears the top byte of each pixel and keeps the low 24 bits.
            for (int16_t x = 0; x < width; ++x)
                row[x] &= 0x00FFFFFF;
        }
    }
    OktHUnlock(picture);
}

bool track_pattern_preview(palette_obj* object, const OktEventRecord& event)
{
    if (object == nullptr)
        return false;
    OktWindowRecord* window = object->OwnerWindow();
    if (window == nullptr)
        return false;
    OktSetPort(window);
    // The press is brought into window coordinates so that the first difference is measured from
    // where the drag began.
    OktPoint last = OktGlobalToLocalIn(window, event.where);
    int16_t kind = 0;
    do {
        OktPoint point{};
        wait_mouse_move_or_up(window, &point, &kind);
        const int16_t dv = int16_t(point.v - last.v), dh = int16_t(point.h - last.h);
        if (dv != 0 || dh != 0) {
            // Element 0 moves rows, element 1 columns. A move from (20, 30) to (23, 28), vertical
            // first, adds 3 and -2. last then advances, so each step adds only its own movement.
            // The step that reports mouse-up is applied too, before the loop ends.
            pattern_preview_offset[0] = int16_t(pattern_preview_offset[0] + dv);
            pattern_preview_offset[1] = int16_t(pattern_preview_offset[1] + dh);
            last = point;
            redraw_state_objects(kStatePatternPreview, true);
        }
    } while (kind != kTrackMouseUp);
    OktInitCursor();
    return true;
}

// Shows a count of 0 when no pattern is loaded, as the columns text does.
void pattern_rows_text(uint8_t* out)
{
    const DocumentRecord* pattern = current_pattern();
    format_pattern_size_text(kStringPatternRows, pattern != nullptr ? pattern->height : 0, out);
}

void pattern_columns_text(uint8_t* out)
{
    const DocumentRecord* pattern = current_pattern();
    format_pattern_size_text(kStringPatternColumns, pattern != nullptr ? pattern->width : 0, out);
}

// ---- Commands

void add_image_to_library()
{
    DocumentRecord* picture = front_document();
    PortfolioFile* library = current_pattern_library();
    // Needs a front picture with wrap_on set and a library that can be written; otherwise the
    // command ends silently, before asking for a name.
    if (picture == nullptr || picture->wrap_on == 0 || library == nullptr || library->read_only)
        return;
    uint8_t name[256] = {};
    if (!ask_pattern_item_name(picture, name))
        return;
    if (delete_library_item(library, name) && caution_alert(kAlertPatternReplace) == 2)
        return;
    RecordAddress address;
    if (!write_library_floater(library, picture, name, true, 0, 0, &address)) {
        (void)alert_message(kLibraryAlertNotStored);
        return;
    }
    // The cells are rebuilt first so that the new item has one when it is shown by name.
    refresh_pattern_selector();
    show_pattern_in_selector(name);
}

// Opens the current pattern as a document of its own. The picture belongs to this routine until a
// window takes it, so the early exits after loading release what they hold.
void check_out_pattern_command()
{
    PortfolioFile* library = current_pattern_library();
    if (library == nullptr || current_pattern_name()[0] == 0)
        return;
    RecordAddress address = current_pattern_address();
    // The remembered address is preferred; the search by name runs only when its block is
    // negative.
    if (address.block < 0 && !find_library_item_address(library, current_pattern_name(), &address))
        return;
    LoadedLibraryItem item = load_library_floater(library, address, true, 1, false, nullptr);
    // An item can load as a layer with no picture. There is nothing to open then, so the layer is
    // released and the command ends.
    if (item.picture == nullptr) {
        if (item.layer != nullptr)
            release_floater(item.layer);
        return;
    }
    DocumentRecord* picture = item.picture;
    picture->file_volume = pattern_library_volume();
    picture->file_parent = pattern_library_folder();
    // At 1.0 the loaded picture is used as it is; at other scales a resampled copy takes its
    // place.
    if (pattern_scale() != 0x10000) {
        const int32_t height = scaled_pattern_side(picture->height, pattern_scale());
        const int32_t width = scaled_pattern_side(picture->width, pattern_scale());
        DocumentRecord* scaled =
            picture_new(int16_t(height), int16_t(width), nullptr, nullptr, 0xFF000000u, 0);
        if (scaled == nullptr) {
            picture_release(picture);
            (void)alert_message(kLibraryAlertNoRecordMemory);
            return;
        }
        if (!resample_pattern_into(picture, scaled)) {
            picture_release(scaled);
            picture_release(picture);
            (void)alert_message(kLibraryAlertNoRecordMemory);
            return;
        }
        // The new picture starts without the source's name, location, wrap and compositing
        // settings, so they are copied one by one. A field added to the record that must survive
        // scaling has to be copied here as well.
        std::memcpy(scaled->name, picture->name, sizeof scaled->name);
        scaled->file_volume = picture->file_volume;
        scaled->file_parent = picture->file_parent;
        scaled->wrap_kind = picture->wrap_kind;
        // Lengths measured in pixels follow the scale and are rounded: an offset of 25 at 0x8000
        // is 12.5 and becomes 13.
        scaled->wrap_offset = int16_t(std::lround(double(picture->wrap_offset) * pattern_scale() / 65536.0));
        scaled->pattern_length3 =
            int16_t(std::lround(double(picture->pattern_length3) * pattern_scale() / 65536.0));
        scaled->pattern_length4 =
            int16_t(std::lround(double(picture->pattern_length4) * pattern_scale() / 65536.0));
        scaled->opacity = picture->opacity;
        scaled->composite_method = picture->composite_method;
        scaled->mask_in_use = picture->mask_in_use;
        scaled->mask_inverted = picture->mask_inverted;
        // Released only now, because the copies above still read from it.
        picture_release(picture);
        picture = scaled;
    }
    file_name_to_storage(picture->name, picture->file_name);
    apply_new_picture_defaults(picture);
    // Cleared after the defaults are applied, so that the setup does not count as an edit.
    picture->changed = 0;
    set_clone_source_command(picture);
    if (!open_document_window(picture)) {
        picture_release(picture);
        return;
    }
    // Recorded only once the window is open, so a check-out that failed leaves no token in the
    // script.
    record_token(kTokenCheckOutPattern);
    update_menus();
}

// Each wrapper returns true whatever its routine did, so a caller learns only that the command
// ran. Cell indexes and types are narrowed to 16 bits; scales and offsets keep their full width.
void bind_pattern_library_commands()
{
    bind_command_routine("open_pattern_library", [](const CommandCall&) {
        open_pattern_library();
        return true;
    });
    bind_command_routine("check_out_pattern_command", [](const CommandCall&) {
        check_out_pattern_command();
        return true;
    });
    bind_command_routine("set_pattern", [](const CommandCall& call) {
        set_pattern(int16_t(call.value));
        return true;
    });
    bind_command_routine("set_pattern_type", [](const CommandCall& call) {
        set_pattern_type(int16_t(call.value));
        return true;
    });
    bind_command_routine("set_pattern_offset_from_slider", [](const CommandCall& call) {
        set_pattern_offset_from_slider(call.value);
        return true;
    });
    bind_command_routine("set_pattern_offset", [](const CommandCall&) {
        set_pattern_offset();
        return true;
    });
    bind_command_routine("set_pattern_scale", [](const CommandCall& call) {
        set_pattern_scale(call.value);
        return true;
    });
    bind_command_routine("set_pattern_scale_from_slider", [](const CommandCall&) {
        set_pattern_scale_from_slider();
        return true;
    });
    // The clone-source menu's first item: the current pattern, which is the
    // selector's current one loaded when none is yet.
    bind_command_routine("set_clone_source_command", [](const CommandCall&) {
        if (current_pattern() == nullptr)
            if (CPatternSelector* selector = pattern_selector())
                set_pattern(selector->current_cell());
        // Tested again because loading can fail or the library can be empty; the clone source then
        // stays unchanged, but the menus are still updated.
        if (DocumentRecord* pattern = current_pattern())
            set_clone_source_command(pattern);
        update_menus();
        return true;
    });
    bind_command_routine("add_image_to_library", [](const CommandCall&) {
        add_image_to_library();
        return true;
    });
}
