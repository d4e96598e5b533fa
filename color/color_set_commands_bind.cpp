// color/color_set_commands_bind.cpp: the colour set commands bound to the
// dispatcher, and their dialogs (rename 115, Find Swatch 133, Customize 23).
#include "color/color_set_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "color/color_set_commands_tokens.h"
#include "color/color_set_file.h"
#include "color/color_set_palette.h"
#include "color/current_colors.h"
#include "fileio/color_quantizer.h"
#include "layers/operation_scope.h"
#include "layers/row_compositor.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_text.h"
#include "raster/float_grid.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

// Bound routine names lead to small adapters that turn a CommandCall into a call on the open
// colour set, with its bool result passed back as the routine's result. The geometry commands
// share one adapter and find their field and step in a table by routine name. The dialogs run
// their own modal loops with the menus disabled and dispose of the dialog before returning;
// Customize changes the set while it is still open, whereas Find and Rename act only after OK. The
// commands that make a set from pixels all go through one histogram reduction, and they replace
// the open set only when at least one colour came out.
constexpr int16_t kGridItemsIndex = 144;
constexpr int16_t kNamesItemsIndex = 145;
constexpr int16_t kReduceBits = 5;
constexpr int16_t kPictureColors = 256;
// Never written by the quantizer, whose entries are bytes x 256: marks the
// table entries it left alone for a picture with fewer colours.
constexpr uint16_t kUnwrittenEntry = 1;

// When the cursor resource cannot be had, the current cursor simply stays.
void show_wait_cursor()
{
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
}

// ---- Dialog helpers

void item_number(OktDialogRecord* dialog, int16_t item, int32_t value)
{
    uint8_t text[256];
    OktNumToString(value, text);
    OktSetDialogItemText(dialog_item_handle(dialog, item), text);
}

// Reads a dialog item as a whole number and accepts it only within minimum..maximum, both ends
// included. On failure `value` is left untouched, so the caller can ignore half-typed text.
bool item_number_in(OktDialogRecord* dialog, int16_t item, int32_t minimum, int32_t maximum, int32_t* value)
{
    uint8_t text[256];
    OktGetDialogItemText(dialog_item_handle(dialog, item), text);
    // The text is a counted string: byte 0 holds the length and the characters start at 1. An
    // empty item is refused here rather than being read as zero.
    if (text[0] == 0)
        return false;
    // Digits only, so a sign, a space or a decimal point refuses the whole text: "12" passes,
    // "-12" and "12.5" do not.
    for (int i = 1; i <= text[0]; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    int32_t v = 0;
    OktStringToNum(text, &v);
    if (v < minimum || v > maximum)
        return false;
    *value = v;
    return true;
}

void counted_from(const char* text, uint8_t* out)
{
    // A counted string keeps its length in one byte, so anything longer than 255 characters is
    // cut. The output buffer must have room for 256 bytes, and no terminating zero is written.
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text, n);
}

// ---- Rename (dialog 115)

enum : int16_t { kRenameNameItem = 3 };

// ---- Find Swatch (dialog 133)

enum : int16_t {
    kFindByNameItem = 3,
    kFindByColorItem = 4,
    kFindNameItem = 5,
    kFindSearchItem = 6,
    kFindResultItem = 7,
};

// Sets both buttons on each call, so exactly one of the two is on.
void set_radio(OktDialogRecord* dialog, bool by_name)
{
    OktSetControlValue(dialog_item_control(dialog, kFindByNameItem), by_name ? 1 : 0);
    OktSetControlValue(dialog_item_control(dialog, kFindByColorItem), by_name ? 0 : 1);
}

// Shows the search result and makes OK follow it: a negative index gives an empty name and a
// disabled OK button, an index from 0 up gives the swatch's name and an enabled one.
void show_found(OktDialogRecord* dialog, int32_t found)
{
    uint8_t name[256] = {};
    if (found >= 0)
        counted_from(color_set_entry_name(color_set(), found), name);
    OktSetDialogItemText(dialog_item_handle(dialog, kFindResultItem), name);
    // Highlight value 255 draws a control as disabled, 0 as normal.
    OktHiliteControl(dialog_item_control(dialog, kItemOk), found >= 0 ? 0 : 255);
}

// Runs the search dialog and, after OK, makes the found swatch both the current colour and the
// selection. Cancelling returns false and leaves the current colour as it was.
bool find_swatch()
{
    if (color_set().count <= 0)
        return false;
    OktDialogRecord* dialog = open_and_show_dialog(kColorSetFindDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    bool by_name = false;
    // -1 stands for nothing found. OK stays disabled until a search gives an index.
    int32_t found = -1;
    set_radio(dialog, by_name);
    show_found(dialog, found);
    (void)disable_menus_for_modal(true);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(nullptr, &item);
        if (item == kItemCancel)
            break;
        // Repeats the rule of the disabled button, so the loop can end as accepted only with an
        // index from 0 up.
        if (item == kItemOk && found >= 0) {
            accepted = true;
            break;
        }
        // Switching the mode changes only how the next search works; the result already shown
        // stays and can still be accepted.
        if (item == kFindByNameItem || item == kFindByColorItem) {
            by_name = item == kFindByNameItem;
            set_radio(dialog, by_name);
        } else if (item == kFindSearchItem) {
            // Cleared before each search, so a name that matches nothing also takes back the
            // earlier result and disables OK again.
            found = -1;
            if (by_name) {
                uint8_t text[256];
                OktGetDialogItemText(dialog_item_handle(dialog, kFindNameItem), text);
                int32_t index = -1;
                if (find_color_set_entry_containing(text, &index))
                    found = index;
            } else {
                // The colour search takes no input from the dialog: it looks for the swatch
                // nearest to the current colour, which need not be an exact match.
                found = nearest_color_set_index(*current_color_slot, nullptr);
            }
            show_found(dialog, found);
        }
    }
    (void)disable_menus_for_modal(false);
    OktDisposeDialog(dialog);
    // The entry is copied out by index after the dialog has gone. If that fails, the command stops
    // before it has touched the current colour or the selection.
    ColorSetEntry entry;
    if (!accepted || !color_set_entry(color_set(), found, &entry))
        return false;
    *current_color_slot = entry.rgb & 0x00FFFFFF;
    apply_current_color(kApplyByActiveSlot);
    select_color_set_entry(found);
    select_color_set_window_cell(found);
    redraw_color_set_list();
    return true;
}

// ---- Customize (dialog 23)

enum : int16_t {
    kCustomWidthSlider = 3,
    kCustomHeightSlider = 4,
    kCustomWidthNumber = 6,
    kCustomHeightNumber = 8,
};
// Limits of this dialog only, in pixels. The geometry commands allow 1..256, so a set can come in
// with squares smaller or larger than the sliders can show.
constexpr int32_t kCustomMin = 4;
constexpr int32_t kCustomMax = 64;

// Kept at file scope because the draw procedure and the change callback get no context that leads
// to both sliders. The sliders are also given the addresses of `values`, which must therefore stay
// valid until they are disposed of. The values are 16.16 fixed point.
struct CustomizeState {
    OktDialogRecord* dialog = nullptr;
    DialogSlider* sliders[2] = {};
    OktFixed values[2] = {};
};
CustomizeState g_customize;

void draw_customize_slider(OktDialogRecord*, int16_t item)
{
    // The dialog can ask for a draw before the slider of this item exists, or after it has been
    // disposed of; the pointer is null then and nothing is drawn.
    if (DialogSlider* slider = g_customize.sliders[item - kCustomWidthSlider])
        slider_draw(slider, nullptr, slider->position);
}

// Puts both slider values into the set at once, then brings the list, the script states, the
// scroll position and the number items into line. The set's size is written before the list is
// rebuilt so that the rebuild can use it.
void apply_customized()
{
    // Adding 0x8000, one half in 16.16, rounds to the nearest pixel: 12.5 is 0xC8000, which
    // becomes 0xD0000 and gives 13.
    const auto width = int16_t((g_customize.values[0] + 0x8000) >> 16);
    const auto height = int16_t((g_customize.values[1] + 0x8000) >> 16);
    ColorSet& set = color_set();
    set.width = width;
    set.height = height;
    rebuild_color_set_list();
    set_state_value(kStateColorSetSquareWidth, set.width, true);
    set_state_value(kStateColorSetSquareHeight, set.height, true);
    reset_color_set_scroll();
    redraw_color_set_list();
    set.changed = 1;
    if (g_customize.dialog != nullptr) {
        item_number(g_customize.dialog, kCustomWidthNumber, width);
        item_number(g_customize.dialog, kCustomHeightNumber, height);
    }
}

void customize_slider_changed(DialogSlider*)
{
    apply_customized();
}

// Turns a dialog item into a user item drawn by draw_customize_slider and builds a slider in its
// box. The range is passed in the same 16.16 scale as `value`: 4 becomes 0x40000 and 64 becomes
// 0x400000.
DialogSlider* make_customize_slider(OktDialogRecord* dialog, int16_t item, OktFixed* value)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktSetDialogItem(dialog, item, kOktUserItem, &draw_customize_slider, &box);
    return slider_new(box, kCustomMin << 16, kCustomMax << 16, value, dialog, customize_slider_changed,
                      nullptr, format_pixels_value, 0x10000, false);
}

// Edits the square size with the set itself as the preview: each accepted change goes straight
// into the set and its list, and Cancel puts the starting size back. A locked set is refused
// before the dialog opens.
bool customize_color_set()
{
    if (color_set().locked != 0) {
        (void)alert_message(kAlertColorSetLocked);
        return false;
    }
    OktDialogRecord* dialog = open_and_show_dialog(kColorSetCustomizeDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    ColorSet& set = color_set();
    // Taken from the set before clamping, so that Cancel brings back a size outside 4..64 exactly
    // as it was.
    const int16_t started_width = set.width, started_height = set.height;
    g_customize.dialog = dialog;
    // Only the dialog's values are clamped here. A set 1 pixel wide shows 4 but keeps its 1 until
    // a change is made; both sizes are written together, so changing the height alone also makes
    // the width 4.
    g_customize.values[0] = std::clamp<int32_t>(set.width, kCustomMin, kCustomMax) << 16;
    g_customize.values[1] = std::clamp<int32_t>(set.height, kCustomMin, kCustomMax) << 16;
    g_customize.sliders[0] = make_customize_slider(dialog, kCustomWidthSlider, &g_customize.values[0]);
    g_customize.sliders[1] = make_customize_slider(dialog, kCustomHeightSlider, &g_customize.values[1]);
    item_number(dialog, kCustomWidthNumber, g_customize.values[0] >> 16);
    item_number(dialog, kCustomHeightNumber, g_customize.values[1] >> 16);
    (void)disable_menus_for_modal(true);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(nullptr, &item);
        if (item == kItemOk) {
            accepted = true;
            break;
        }
        if (item == kItemCancel)
            break;
        if (item == kCustomWidthSlider || item == kCustomHeightSlider) {
            if (DialogSlider* slider = g_customize.sliders[item - kCustomWidthSlider])
                slider_track_item_press(slider);
            continue;
        }
        if (item == kCustomWidthNumber || item == kCustomHeightNumber) {
            const int which = item == kCustomWidthNumber ? 0 : 1;
            int32_t typed = 0;
            // Text outside 4..64 is ignored without a message, so typing "12" does nothing at "1"
            // and takes effect at "12". A number equal to the present value is skipped, which
            // saves rebuilding the list.
            if (item_number_in(dialog, item, kCustomMin, kCustomMax, &typed) &&
                typed != (g_customize.values[which] >> 16)) {
                // The slider and the stored value are both set, since the size below is computed
                // from g_customize.values. This branch does not write the number items itself,
                // unlike apply_customized.
                slider_set_value(g_customize.sliders[which], typed << 16);
                g_customize.values[which] = typed << 16;
                const auto width = int16_t((g_customize.values[0] + 0x8000) >> 16);
                const auto height = int16_t((g_customize.values[1] + 0x8000) >> 16);
                set.width = width;
                set.height = height;
                rebuild_color_set_list();
                set_state_value(kStateColorSetSquareWidth, width, true);
                set_state_value(kStateColorSetSquareHeight, height, true);
                redraw_color_set_list();
                set.changed = 1;
            }
        }
    }
    (void)disable_menus_for_modal(false);
    // The sliders go before the dialog they were made for. Taking each pointer by reference lets
    // the loop clear it in g_customize, where the draw procedure tests it.
    for (DialogSlider*& slider : g_customize.sliders) {
        slider_dispose(slider);
        slider = nullptr;
    }
    g_customize.dialog = nullptr;
    OktDisposeDialog(dialog);
    // The size was changed live, so Cancel has to write the old one back and refresh the list and
    // both script states from it.
    if (!accepted) {
        set.width = started_width;
        set.height = started_height;
        rebuild_color_set_list();
        set_state_value(kStateColorSetSquareWidth, set.width, true);
        set_state_value(kStateColorSetSquareHeight, set.height, true);
        redraw_color_set_list();
    }
    return accepted;
}

// ---- Sets from the picture

// Fills `colors` with the reduced colours of the rows `row_of` gives.
template <class RowSource> std::vector<uint32_t> reduced_colors(const OktRect& rect, RowSource row_of)
{
    // Stays empty on an empty rectangle, on a failed allocation and when no table could be built.
    // Callers treat an empty result as failure and leave the open set alone.
    std::vector<uint32_t> colors;
    const int32_t width = rect.right - rect.left;
    if (width <= 0 || rect.bottom <= rect.top)
        return colors;
    std::vector<uint32_t> row(size_t(width), 0);
    // Past this point the histogram is held and must be freed; the later code has no early return,
    // so the single histogram_free below is reached in every case.
    if (!histogram_alloc(kReduceBits)) {
        (void)alert_message(kAlertColorSetNoMemory);
        return colors;
    }
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        // A row that cannot be read ends the scan, but the colours counted so far are still
        // reduced and returned.
        if (!row_of(int16_t(y), row.data()))
            break;
        histogram_add_pixels(row.data(), width, kReduceBits);
    }
    OktColorTableHandle table = OktNewColorTable(kPictureColors);
    if (table != nullptr) {
        // Marking must come before build_color_table. Table entries hold a byte times 256, so
        // their low byte is 0 and a red of 1 can only be the mark.
        for (int i = 0; i < kPictureColors; ++i)
            (*table)->ctTable[i].rgb.red = kUnwrittenEntry;
        if (build_color_table(table, 0, kPictureColors, kReduceBits)) {
            for (int i = 0; i < kPictureColors; ++i) {
                const OktRGBColor& c = (*table)->ctTable[i].rgb;
                if (c.red == kUnwrittenEntry)
                    continue;
                // Takes the high byte of each 16-bit component and packs them as 0x00RRGGBB: red
                // 0xFF00, green 0x8000 and blue 0 give 0x00FF8000.
                colors.push_back(uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 |
                                 uint32_t(c.blue >> 8));
            }
        }
        OktDisposeHandle(reinterpret_cast<OktHandle>(table));
    } else {
        (void)alert_message(kAlertColorSetNoMemory);
    }
    histogram_free();
    return colors;
}

// Counts the colours of the composited picture, with all rows read between
// composite_reset_row_cache and composite_end. The rectangle must already lie within the document.
// At most 256 colours come back, the limit new_color_set_from_colors expects.
bool set_from_composite(DocumentRecord* document, const OktRect& rect)
{
    show_wait_cursor();
    (void)composite_reset_row_cache();
    const std::vector<uint32_t> colors = reduced_colors(rect, [&](int16_t y, uint32_t* row) {
        composite_row(document, y, rect.left, int16_t(rect.right - rect.left), row, 0);
        return true;
    });
    composite_end();
    OktInitCursor();
    if (colors.empty())
        return false;
    return new_color_set_from_colors(colors.data(), int32_t(colors.size()));
}

bool new_swatch_set_from_image()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    // The rectangle's fields run top, left, bottom, right, hence height before width.
    return set_from_composite(document, OktRect{0, 0, document->height, document->width});
}

bool new_swatch_set_from_selection()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    uint8_t rect_only = 0, on_floater = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 1);
    // Read only after compute_operation_area. A rectangle is all that is used, so every pixel in
    // it counts, whatever the shape of the selection.
    OktRect rect = document->operation_rect;
    // Clips to the picture: in a document 40 wide, -10..50 becomes 0..40. A rectangle wholly
    // outside ends up with no width or height, and reduced_colors then returns no colours.
    rect.left = std::max<int16_t>(rect.left, 0);
    rect.top = std::max<int16_t>(rect.top, 0);
    rect.right = std::min<int16_t>(rect.right, document->width);
    rect.bottom = std::min<int16_t>(rect.bottom, document->height);
    return set_from_composite(document, rect);
}

// Reads the current layer's own pixels instead of the composite, so other layers do not affect the
// colours.
bool new_swatch_set_from_layer()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    // With no current floater the document record itself serves as the layer. It is exempt from
    // the type test below, while a floater must be of type kFloaterImage.
    FloaterRecord* layer = document->current_floater != nullptr ? document->current_floater : document;
    if (layer != document && layer->type != kFloaterImage)
        return false;
    TileGrid* grid = &layer->color_plane;
    const OktRect rect{0, 0, layer->height, layer->width};
    show_wait_cursor();
    const std::vector<uint32_t> colors = reduced_colors(rect, [&](int16_t y, uint32_t* row) {
        return grid != nullptr && tile_grid_get_row(grid, y, 0, int16_t(rect.right), row);
    });
    OktInitCursor();
    if (colors.empty())
        return false;
    return new_color_set_from_colors(colors.data(), int32_t(colors.size()));
}

// ---- Routines

struct GeometryRow {
    // Both the name bound to the dispatcher and the key looked up when the command runs, so a new
    // geometry command needs only a new table row. Names must be unique, as the first match wins.
    const char* routine;
    ColorSetField field;
    ColorSetStep step;
};
constexpr GeometryRow kGeometryRows[] = {
    {"increment_color_square_width_by_one", ColorSetField::kWidth, ColorSetStep::kIncrement},
    {"increment_color_square_height_by_one", ColorSetField::kHeight, ColorSetStep::kIncrement},
    {"double_color_square_width", ColorSetField::kWidth, ColorSetStep::kDouble},
    {"double_color_square_height", ColorSetField::kHeight, ColorSetStep::kDouble},
    {"decrement_color_square_width_by_one", ColorSetField::kWidth, ColorSetStep::kDecrement},
    {"decrement_color_square_height_by_one", ColorSetField::kHeight, ColorSetStep::kDecrement},
    {"halve_color_square_width", ColorSetField::kWidth, ColorSetStep::kHalve},
    {"halve_color_square_height", ColorSetField::kHeight, ColorSetStep::kHalve},
    {"increment_color_set_cols_by_one", ColorSetField::kCols, ColorSetStep::kIncrement},
    {"increment_color_set_rows_by_one", ColorSetField::kRows, ColorSetStep::kIncrement},
    {"double_color_set_cols", ColorSetField::kCols, ColorSetStep::kDouble},
    {"double_color_set_rows", ColorSetField::kRows, ColorSetStep::kDouble},
    {"decrement_color_set_cols_by_one", ColorSetField::kCols, ColorSetStep::kDecrement},
    {"decrement_color_set_rows_by_one", ColorSetField::kRows, ColorSetStep::kDecrement},
    {"halve_color_set_cols", ColorSetField::kCols, ColorSetStep::kHalve},
    {"halve_color_set_rows", ColorSetField::kRows, ColorSetStep::kHalve},
};

const GeometryRow* geometry_row_of(const char* routine)
{
    for (const GeometryRow& row : kGeometryRows)
        if (std::strcmp(row.routine, routine) == 0)
            return &row;
    return nullptr;
}

// One handler serves all the table's names and tells them apart by call.routine. The limits and
// the lock are dealt with in change_color_set_geometry.
bool geometry_routine(const CommandCall& call)
{
    if (const GeometryRow* row = geometry_row_of(call.routine))
        return change_color_set_geometry(row->field, row->step);
    return false;
}

bool square_size_routine(const CommandCall& call)
{
    int width = 0, height = 0;
    // The row must supply two numbers separated by a comma, such as "16, 16". With "16" alone
    // sscanf reports 1 and the command fails without changing the set.
    if (call.row.arguments == nullptr || std::sscanf(call.row.arguments, "%d, %d", &width, &height) != 2)
        return false;
    set_color_set_square_size(int16_t(width), int16_t(height));
    return true;
}

bool sort_routine(const CommandCall& call)
{
    // The fixed rows say their type; the pop-up's row hands its choice.
    int type = int(call.value);
    // A number in the row's arguments wins over the call's value. Text that does not begin with a
    // number leaves `type` at that value.
    if (call.row.arguments != nullptr && call.row.arguments[0] != 0)
        (void)std::sscanf(call.row.arguments, "%d", &type);
    return sort_color_set(int16_t(type));
}

bool text_toggle_routine(const CommandCall& call)
{
    return toggle_display_color_set_text(call.value != 0);
}

bool grid_toggle_routine(const CommandCall& call)
{
    return toggle_display_color_set_grid(call.value != 0);
}

// Takes no value from the call, unlike text_toggle_routine: the palette's own flag is flipped and
// then passed on to the toggle and the command item.
bool display_name_routine(const CommandCall&)
{
    ColorSetPaletteState& palette = color_set_palette_state();
    palette.names_shown = !palette.names_shown;
    (void)toggle_display_color_set_text(palette.names_shown);
    set_command_item_state(kNamesItemsIndex, palette.names_shown ? 1 : 0);
    return true;
}

bool show_grid_routine(const CommandCall&)
{
    ColorSetPaletteState& palette = color_set_palette_state();
    palette.grid_shown = !palette.grid_shown;
    (void)toggle_display_color_set_grid(palette.grid_shown);
    set_command_item_state(kGridItemsIndex, palette.grid_shown ? 1 : 0);
    return true;
}

bool lock_routine(const CommandCall&)
{
    toggle_color_set_lock();
    return true;
}

bool palette_routine(const CommandCall&)
{
    show_color_set_window(!color_set_window_visible());
    return true;
}

bool new_set_routine(const CommandCall&)
{
    return new_color_set(true);
}

bool open_set_routine(const CommandCall&)
{
    // The token is recorded only after the read has succeeded, because it carries the name of the
    // set that is now open.
    if (!read_color_set_file(nullptr, 0, 0))
        return false;
    record_pstring_token(kOpenColorSetToken, color_set().name);
    return true;
}

bool add_routine(const CommandCall&)
{
    return add_current_color_to_color_set();
}

bool delete_routine(const CommandCall&)
{
    return delete_color_from_color_set();
}

bool find_routine(const CommandCall&)
{
    return find_swatch();
}

bool customize_routine(const CommandCall&)
{
    return customize_color_set();
}

bool posterize_routine(const CommandCall&)
{
    return posterize_using_color_set();
}

// Wraps a maker without parameters as a command routine. Each maker yields its own function, so it
// can be bound directly without a handwritten adapter.
template <bool (*Make)()> bool make_routine(const CommandCall&)
{
    return Make();
}

} // namespace

bool rename_color_set_entry_dialog(int32_t index)
{
    // An index outside the set fails silently, before the lock is tested, so the lock alert
    // appears only for an existing swatch.
    if (index < 0 || index >= color_set().count)
        return false;
    if (color_set().locked != 0) {
        (void)alert_message(kAlertColorSetLocked);
        return false;
    }
    OktDialogRecord* dialog = open_and_show_dialog(kColorSetRenameDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    uint8_t name[256];
    counted_from(color_set_entry_name(color_set(), index), name);
    OktSetDialogItemText(dialog_item_handle(dialog, kRenameNameItem), name);
    // The range 0 to 32767 covers the whole name, so typing replaces it.
    OktSelectDialogItemText(dialog, kRenameNameItem, 0, 32767);
    (void)disable_menus_for_modal(true);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(nullptr, &item);
        if (item == kItemOk || item == kItemCancel) {
            accepted = item == kItemOk;
            break;
        }
    }
    // The text must be fetched while the dialog still exists. After Cancel, `name` is not used
    // again.
    if (accepted)
        OktGetDialogItemText(dialog_item_handle(dialog, kRenameNameItem), name);
    (void)disable_menus_for_modal(false);
    OktDisposeDialog(dialog);
    // The rename runs once the dialog is gone and the menus are back, so its out-of-memory alert
    // does not appear on top of this dialog. The result is false for Cancel as well as for a
    // failed rename.
    return accepted && rename_color_set_entry(index, name);
}

void bind_color_set_commands()
{
    // Binds the same names that geometry_row_of compares against, so every bound geometry name has
    // a row.
    for (const GeometryRow& row : kGeometryRows)
        bind_command_routine(row.routine, geometry_routine);
    bind_command_routine("set_color_set_square_size", square_size_routine);
    bind_command_routine("set_color_set_sort_type", sort_routine);
    bind_command_routine("toggle_display_color_set_text", text_toggle_routine);
    bind_command_routine("toggle_display_color_set_grid", grid_toggle_routine);
    bind_command_routine("color_set_display_name", display_name_routine);
    bind_command_routine("color_set_show_grid", show_grid_routine);
    bind_command_routine("toggle_color_set_lock", lock_routine);
    bind_command_routine("toggle_color_set_palette", palette_routine);
    bind_command_routine("new_color_set_from", new_set_routine);
    bind_command_routine("open_swatch_set", open_set_routine);
    bind_command_routine("add_current_color_to_color_set", add_routine);
    bind_command_routine("delete_color_from_color_set", delete_routine);
    bind_command_routine("find_swatch", find_routine);
    bind_command_routine("customize_color_set", customize_routine);
    bind_command_routine("posterize_using_color_set", posterize_routine);
    bind_command_routine("new_swatch_set_from_image", make_routine<new_swatch_set_from_image>);
    bind_command_routine("new_swatch_set_from_selection", make_routine<new_swatch_set_from_selection>);
    bind_command_routine("new_swatch_set_from_layer", make_routine<new_swatch_set_from_layer>);
}
