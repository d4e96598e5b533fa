// color/color_set_palette_window.cpp: the floating colour set window (117),
// a dialog-style window whose one user item holds a list of swatch cells
// drawn by list definition 1008.
#include "color/color_set_palette.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "color/color_set_commands.h"
#include "color/color_set_file.h"
#include "palettes/palette_locations.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_lists.h"
#include "platform/okt_pen.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_screen.h"
#include "platform/okt_windows.h"
#include "script/command_binding.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/dialog_support.h"
#include "shell/label_drawing.h"
#include "shell/window_object.h"
#include "toolkit/system_services.h"

namespace {

// Keeps the swatch list and its dialog in one shared record, g_window. fill_list throws the list
// away and makes a new one from the open set, storing each swatch's index in its cell; drawing,
// clicks and hit tests read that index back. A click goes from window_click to
// color_set_window_item_hit, which selects, applies or stores the swatch and then redraws the
// palette control. The dialog has to exist before a list can, so routines that use either one test
// for it first.
constexpr int16_t kListItem = 1;
constexpr int16_t kScrollBarWidth = 16;
constexpr int16_t kScreenInset = 8;
constexpr int16_t kNameMinTextHeight = 7;
constexpr int16_t kNameMinWidth = 5;
constexpr int16_t kWindowLabelKind = 1;
constexpr int16_t kWindowMaxRows = 8;

// The dialog is kept once made, while fill_list replaces the list and can leave it null. The
// columns value is the one the present list was built with, so index-to-cell arithmetic must use
// it and not a newly computed count.
struct ColorSetWindow {
    DialogWindowObject* object = nullptr;
    OktDialogRecord* dialog = nullptr;
    OktList* list = nullptr;
    int32_t columns = 1;
    int32_t rows = 0;
    std::vector<uint32_t> offscreen; // width x height pixels for swatches with variability
};
ColorSetWindow g_window;

// At least 1, because the column count and the hit test divide by it.
int32_t cell_width(const ColorSet& set)
{
    return std::max<int32_t>(1, int32_t(set.spacing) + set.width);
}

// The text height counts even when it is too small for draw_color_set_cell to draw a name. Spacing
// 1, text height 14 and swatch height 20 make a cell 35 high.
int32_t cell_height(const ColorSet& set)
{
    return std::max<int32_t>(1, int32_t(set.spacing) + set.text_height + set.height);
}

bool has_variability(const ColorSetEntry& e)
{
    return e.hue_variability != 0 || e.saturation_variability != 0 || e.value_variability != 0;
}

// Asks for a new jittered colour for every pixel, so the square shows the spread of the
// variability as grain, and a redraw gives a different pattern.
void draw_jittered(int32_t index, const OktRect& square)
{
    const int32_t w = square.right - square.left, h = square.bottom - square.top;
    if (w <= 0 || h <= 0)
        return;
    g_window.offscreen.assign(size_t(w) * size_t(h), 0);
    for (uint32_t& pixel : g_window.offscreen)
        pixel = jittered_swatch_color(index);
    OktPixMap map;
    map.baseAddr = g_window.offscreen.data();
    map.rowBytes = int16_t(int16_t(w * 4) | kOktPixMapFlag);
    map.bounds = OktRect{0, 0, int16_t(h), int16_t(w)};
    OktPort* port = nullptr;
    OktGetPort(&port);
    OktCopyBits(&map, OktGetPortPixMap(port), &map.bounds, &square, kOktDitherCopy, nullptr);
}

// The list definition: one swatch cell.
void swatch_cell_proc(int16_t message, bool selected, const OktRect* rect, OktCell, const uint8_t* data,
                      int16_t length, OktList*)
{
    // The other list messages need no work, since a cell holds only an index. A highlight message
    // repaints the whole cell, because the selection frame is part of the drawing.
    if ((message != kOktListDrawMsg && message != kOktListHiliteMsg) || rect == nullptr)
        return;
    reset_port_colors();
    OktEraseRect(rect);
    // Stays -1 for a cell without data, such as those after the last swatch in the bottom row.
    int16_t index = -1;
    if (data != nullptr && length == int16_t(sizeof index))
        std::memcpy(&index, data, sizeof index);
    draw_color_set_cell(index, *rect, selected);
}

void draw_list_item(OktDialogRecord*, int16_t)
{
    if (g_window.list != nullptr)
        OktLUpdate(nullptr, g_window.list);
}

OktRect list_view_for(const ColorSet& set, int32_t columns, int32_t rows)
{
    // An empty set still gets one row of height, and rows beyond the eighth are reached by
    // scrolling: 12 rows of 35 show 8 x 35 = 280 pixels. The limit of 2000 is applied before
    // narrowing to 16 bits.
    const int32_t shown_rows = std::clamp<int32_t>(rows, 1, kWindowMaxRows);
    return OktRect{0, 0, int16_t(std::min<int32_t>(shown_rows * cell_height(set), 2000)),
                   int16_t(std::min<int32_t>(columns * cell_width(set), 2000))};
}

// Cell size, bounds and cell data are set only here, so a change to the swatch count or the
// geometry needs another run. A changed colour or name needs just a redraw, as cells look up their
// entry when drawn.
void fill_list()
{
    const ColorSet& set = color_set();
    ColorSetEntries entries;
    const int32_t count = current_color_set(&entries) ? entries.count : 0;
    g_window.columns = color_set_window_columns();
    // Rounds up: 10 swatches in 4 columns give (10 + 3) / 4 = 3 rows, the last with two empty
    // cells.
    g_window.rows = (count + g_window.columns - 1) / g_window.columns;
    if (g_window.list != nullptr) {
        OktLDispose(g_window.list);
        // Cleared at once, so that the early returns below leave no pointer to the disposed list.
        g_window.list = nullptr;
    }
    if (g_window.dialog == nullptr)
        return;
    const OktRect view = list_view_for(set, g_window.columns, g_window.rows);
    OktSizeWindow(g_window.dialog, int16_t(view.right + kScrollBarWidth), view.bottom, false);
    const OktRect bounds{0, 0, int16_t(g_window.rows), int16_t(g_window.columns)};
    OktSetNextListFlags(kOktLOnlyOne | kOktLNoNilHilite);
    g_window.list = OktLNew(&view, &bounds, OktPoint{int16_t(cell_height(set)), int16_t(cell_width(set))},
                            kColorSetListDefId, g_window.dialog, false, false, false, true);
    if (g_window.list == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const auto index = int16_t(i);
        OktLSetCell(&index, int16_t(sizeof index),
                    OktCell{int16_t(i / g_window.columns), int16_t(i % g_window.columns)}, g_window.list);
    }
    OktSetDialogItem(g_window.dialog, kListItem, kOktUserItem, &draw_list_item, &view);
    // Drawing stays off while the cells are filled, so they are not painted one by one; the caller
    // redraws afterwards.
    OktLSetDrawingMode(true, g_window.list);
}

// A click in the window (point local): the list takes it itself, whichever
// floating window is in front, so that the first click on a swatch counts.
void window_click(WindowObject* object, OktEventRecord* event)
{
    if (g_window.list == nullptr || event == nullptr)
        return;
    OktRect area = g_window.list->rView;
    // rView leaves out the scroll bar, so without this widening clicks on the bar would not reach
    // the list.
    area.right = int16_t(area.right + kScrollBarWidth);
    if (OktPtInRect(event->where, &area))
        color_set_window_item_hit(object, kListItem, event);
}

int32_t cell_index(OktCell cell)
{
    if (g_window.list == nullptr || cell.v < 0 || cell.h < 0)
        return -1;
    int16_t index = -1;
    // Goes in as the size of the buffer and comes back as the size of the cell's data; anything
    // but two bytes means no swatch.
    int16_t length = int16_t(sizeof index);
    OktLGetCell(&index, &length, cell, g_window.list);
    return length == int16_t(sizeof index) ? index : -1;
}

} // namespace

int32_t color_set_window_columns()
{
    const ColorSet& set = color_set();
    const OktRect screen = OktScreenBounds();
    // A screen 1024 wide leaves 1024 - 16 - 16 = 992. With cells 31 wide that is 32 columns, cut
    // to 16 if the set has 16. The inner max keeps the clamp's upper bound from falling below its
    // lower one.
    const int32_t usable = (screen.right - screen.left) - 2 * kScreenInset - kScrollBarWidth;
    return std::clamp<int32_t>(usable / cell_width(set), 1, std::max<int32_t>(1, set.cols));
}

void draw_color_set_cell(int32_t index, const OktRect& cell, bool selected)
{
    const ColorSet& set = color_set();
    ColorSetEntry entry;
    if (!color_set_entry(set, index, &entry))
        return;
    // The square takes the cell's top left corner and the name goes directly below it, so the
    // spacing is left blank at the right and bottom.
    const OktRect square{cell.top, cell.left, int16_t(cell.top + set.height), int16_t(cell.left + set.width)};
    if (has_variability(entry)) {
        draw_jittered(index, square);
    } else {
        set_fore_color_rgb(entry.rgb & 0x00FFFFFF);
        OktPaintRect(&square);
    }
    if (selected) {
        // Flipping the top bit of each channel makes the frame stand out from its swatch: FF0000
        // gets a frame of 7F8080.
        set_fore_color_rgb((entry.rgb ^ 0x808080) & 0x00FFFFFF);
        OktPenSize(2, 2);
        OktFrameRect(&square);
        OktPenSize(1, 1);
    }
    if (set.text_height >= kNameMinTextHeight && set.width >= kNameMinWidth) {
        const char* name = color_set_entry_name(set, index);
        uint8_t counted[256];
        // One count byte and at most 255 characters exactly fill the buffer.
        const size_t n = std::min<size_t>(std::strlen(name), 255);
        counted[0] = uint8_t(n);
        std::memcpy(counted + 1, name, n);
        const OktRect line{square.bottom, square.left, int16_t(square.bottom + set.text_height),
                           square.right};
        (void)draw_label_text_color(counted, line, kWindowLabelKind, kLabelAlignCenter, 0x000000);
    }
    reset_port_colors();
}

bool build_color_set_window()
{
    // Registered before fill_list creates a list that names this definition.
    set_list_definition_proc(kColorSetListDefId, swatch_cell_proc);
    if (g_window.dialog == nullptr) {
        g_window.dialog = OktGetNewDialog(kColorSetWindowId, nullptr, kOktDialogInFront);
        if (g_window.dialog == nullptr)
            return false;
        auto* object = new DialogWindowObject;
        window_object_init(object, kWindowKindColourSet);
        object->click = window_click;
        object->attach(object, g_window.dialog);
        object->shown = 0;
        g_window.object = object;
        OktRect saved{};
        bool shown = false;
        // Only the saved position is used; fill_list sets the size from the set.
        if (get_saved_palette_state(&saved, &shown) && saved.right > saved.left)
            OktMoveWindow(g_window.dialog, saved.left, saved.top, false);
        fill_list();
        // g_window.dialog is already set here, so show_color_set_window does not call back into
        // this function.
        if (shown)
            show_color_set_window(true);
        return true;
    }
    fill_list();
    return true;
}

void rebuild_color_set_list()
{
    if (g_window.dialog == nullptr)
        return;
    fill_list();
    redraw_color_set_window();
}

void redraw_color_set_window()
{
    if (g_window.list != nullptr && g_window.dialog != nullptr && g_window.dialog->visible)
        OktLUpdate(nullptr, g_window.list);
}

void select_color_set_window_cell(int32_t index)
{
    if (g_window.list == nullptr || index < 0)
        return;
    // Clears every selected cell first, stepping past each one until the list has no further cell.
    OktCell cell{0, 0};
    while (OktLGetSelect(true, &cell, g_window.list)) {
        OktLSetSelect(false, cell, g_window.list);
        if (!OktLNextCell(true, true, &cell, g_window.list))
            break;
    }
    // The same row-by-row order as fill_list: index 10 in 4 columns is row 2, column 2.
    const OktCell chosen{int16_t(index / g_window.columns), int16_t(index % g_window.columns)};
    OktLSetSelect(true, chosen, g_window.list);
    OktLAutoScroll(g_window.list);
}

bool color_set_window_visible()
{
    return g_window.dialog != nullptr && g_window.dialog->visible;
}

// Keeps the dialog, the object's shown flag and the command's check mark in step, so visibility
// should change through here. If the window cannot be built, the check mark is left alone.
void show_color_set_window(bool shown)
{
    if (g_window.dialog == nullptr && !build_color_set_window())
        return;
    if (shown) {
        OktShowWindow(g_window.dialog);
        OktSelectWindow(g_window.dialog);
        window_object_move_to_front(g_window.object);
        g_window.object->shown = 1;
        redraw_color_set_window();
    } else {
        OktHideWindow(g_window.dialog);
        g_window.object->shown = 0;
    }
    set_command_item_state(kColorSetPaletteCommandIndex, shown ? 1 : 0);
}

int16_t color_set_palette_visible_rule()
{
    if (g_window.dialog == nullptr)
        return 2;
    return g_window.dialog->visible ? 1 : 0;
}

bool color_set_locked()
{
    return color_set().locked != 0;
}

bool color_set_grid_shown()
{
    return color_set_palette_state().grid_shown;
}

bool color_set_names_shown()
{
    return color_set_palette_state().names_shown;
}

void color_set_window_close(WindowObject*)
{
    show_color_set_window(false);
}

int32_t color_set_window_swatch_at(OktPoint point)
{
    if (g_window.list == nullptr)
        return -1;
    const OktRect& view = g_window.list->rView;
    if (point.h < view.left || point.v < view.top || point.h >= view.right || point.v >= view.bottom)
        return -1;
    const ColorSet& set = color_set();
    // visible.top and visible.left add the scroll position: with row 3 at the top and cells 35
    // high, a point 80 below the view's top is in row 3 + 2 = 5.
    const OktCell cell{int16_t(g_window.list->visible.top + (point.v - view.top) / cell_height(set)),
                       int16_t(g_window.list->visible.left + (point.h - view.left) / cell_width(set))};
    return cell_index(cell);
}

void color_set_window_item_hit(WindowObject*, int16_t item, OktEventRecord* event)
{
    if (item != kListItem || g_window.list == nullptr || event == nullptr)
        return;
    // Tested before OktLClick, so a refused click does not move the list's selection.
    if (net_recording_state().other_site_holds_floor) {
        (void)alert_message(kAlertColorSetFloorHeld);
        return;
    }
    const bool twice = OktLClick(event->where, event->modifiers, g_window.list);
    const int32_t index = cell_index(OktLLastClick(g_window.list));
    if (index < 0)
        return;
    color_set_palette_state().selected = index;
    if ((event->modifiers & kColorSetWindowStoreModifier) != 0) {
        // In a locked set a store click still selects the swatch but changes nothing in it. Either
        // way it returns before the rename dialog.
        if (color_set().locked == 0)
            color_set_swatch_clicked(index, true);
        redraw_color_set_list();
        return;
    }
    color_set_swatch_clicked(index, false);
    redraw_color_set_list();
    // The swatch's colour has already been applied by the time a double click opens the rename
    // dialog.
    if (twice)
        (void)rename_color_set_entry_dialog(index);
}
