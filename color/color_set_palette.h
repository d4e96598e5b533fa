// color/color_set_palette.h: the two views of the open colour set (the
// floating colour set window with its list of swatch cells, and the
// "Color Set List" control of the compiled palettes) and the lookups other
// subsystems make in the set.
//
// The set itself (ColorSet, its block of entries and names) and its file
// live in color/color_set_file.h. A click on a swatch makes its colour the
// current colour and loads its variability into the current variant; a
// modified click stores the current colour into it. User-interface thread
// only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/counted_string.h"

struct ColorSetEntry;
struct FloaterRecord;
struct OktEventRecord;
struct WindowObject;
class palette_obj;

// ---- Ids

constexpr int16_t kColorSetWindowId = 117;   // the floating window
constexpr int16_t kColorSetListDefId = 1008; // its list definition
constexpr int16_t kColorSetPaletteCommandIndex = 65;

// The modifier bits of the two store clicks: Option in the window, Command
// in the palette control.
constexpr uint16_t kColorSetWindowStoreModifier = 0x0800;
constexpr uint16_t kColorSetListStoreModifier = 0x0100;

// Grid mode of the palette control below this text height; list mode rows
// are this high, with a square this wide at the left.
constexpr int16_t kColorSetListModeTextHeight = 6;
constexpr int16_t kColorSetListRowHeight = 16;
constexpr int16_t kColorSetListSquare = 32;

// ---- Palette state

struct ColorSetPaletteState {
    int32_t selected = -1; // selected swatch of the palette control, -1 none
    int32_t scroll = 0;    // first visible row of the palette control
    int32_t last_click_index = -1;
    uint32_t last_click_ticks = 0;
    OktPoint last_click_point{};
    int16_t saved_text_height = 14; // what the names toggle restores
    int16_t saved_spacing = 1;      // what the grid toggle restores
    bool grid_shown = true;
    bool names_shown = false;
};
ColorSetPaletteState& color_set_palette_state();

// ---- Lookups in the open set

// The swatch colour with its three variability amounts applied once (a
// random draw per amount that is above 0). 0 for an index the set lacks.
uint32_t jittered_swatch_color(int32_t index);
// The nearest swatch by squared RGB distance (the first on ties): its
// colour and name (a counted string), `exact` when the distance is 0.
// False without a set or with an empty one.
bool nearest_color_set_entry(uint32_t rgb, bool* exact, uint32_t* color, CountedString& name);
// The same, index only; -1 without a set.
int32_t nearest_color_set_index(uint32_t rgb, bool* exact);
// The first swatch whose colour equals the low 24 bits of `rgb`.
bool find_color_set_entry(uint32_t rgb, int32_t* entry);
// The first swatch whose name equals the counted string `name`, byte for byte.
bool find_color_set_entry_by_name(const uint8_t* name, int32_t* entry);
// The swatch whose name contains `text` (a counted string) and is the
// shortest such name (the first on ties): Find Swatch by name.
bool find_color_set_entry_containing(const uint8_t* text, int32_t* entry);

// What the brush engine's colour-set variability and the palettes' colour
// swatches read: the entries of the open set.
struct ColorSetEntries {
    int32_t count = 0;
    const ColorSetEntry* entries = nullptr;
};
// The open set; false when there is none or it has no entries.
bool current_color_set(ColorSetEntries* set);

// A variant's colour-variability amount (a fraction) as a 16.16 value,
// rounded; 0 for NaN.
int32_t variability_to_fixed(float amount);

// ---- Editing the set

// Appends a swatch: its name (a counted string, may be null for none), its
// colour and replacement; with_variability takes the current variant's
// three colour-variability amounts x 65536, rounded, otherwise 0. False
// (alert 11, the set unchanged) when the block cannot grow.
bool append_color_set_entry(const uint8_t* name, uint32_t rgb, uint32_t replacement, bool with_variability);
// After an append: widens a one-row set, lengthens a one-column set, or adds
// rows until every swatch has a cell; sends states 110 and 105.
void grow_color_set_grid();
// Every pixel of `rect` whose colour is a swatch's takes that swatch's
// replacement colour in its low 24 bits, keeping its top byte.
void replace_colors_by_replacement(FloaterRecord* layer, const OktRect& rect);

// ---- The "Color Set List" control (state 102)

// Where the control's swatches lie for a control of `bounds`.
struct ColorSetListGeometry {
    bool list_mode = false; // one named swatch per row
    int32_t cell_width = 0;
    int32_t cell_height = 0;
    int32_t columns = 0;      // at least 1
    int32_t visible_rows = 0; // whole rows that fit
    int32_t maximum = 0;      // the scroll bar's maximum: count / columns
};
ColorSetListGeometry color_set_list_geometry(const OktRect& bounds);
// The swatch under `point` (local to the control's window): -1 when the
// point is outside the grid or past the count.
int32_t color_set_list_swatch_at(const OktRect& bounds, OktPoint point);
// Selects it and scrolls it into view.
void select_color_set_entry(int32_t index);
// The palette control's procedures.
bool color_set_list_draw(palette_obj* object, const OktRect& update);
bool color_set_list_click(palette_obj* object, const OktEventRecord& event);
bool color_set_list_scroll_click(palette_obj* bar, const OktEventRecord& event);
void color_set_list_scroll_values(palette_obj* bar, int16_t* minimum, int16_t* total, int16_t* value,
                                  int16_t* visible);
// The page step of the scroll bar: max(2, min(visible rows - 1, maximum / 2)).
int32_t color_set_list_page_rows(int32_t visible_rows, int32_t maximum);
// A swatch click as the control and the window take it: `store` puts the
// current colour and variability into the swatch and records the store;
// otherwise the swatch's colour becomes the current colour.
void color_set_swatch_clicked(int32_t index, bool store);
// Redraws every shown state 102 control.
void redraw_color_set_list();

// ---- The colour set window (117)

// Columns the window shows for the current screen: min(cols, (usable
// width - 16) / (spacing + width)), at least 1.
int32_t color_set_window_columns();
// Builds the window once (hidden) from its resource; later calls rebuild.
bool build_color_set_window();
// Rebuilds the window's list (keeping the window) and redraws it.
void rebuild_color_set_list();
// Enables the geometry controls (states 105, 106, 107, 110, 111, 112 and
// 113) only while the set is unlocked.
void update_color_set_lock_enabling();
// Puts the palette control's first visible row back to 0.
void reset_color_set_scroll();
bool color_set_window_visible();
void show_color_set_window(bool shown);
// The window object's callbacks: the close box hides it and unchecks
// command index 65; a click selects, applies or stores a swatch.
void color_set_window_close(WindowObject* object);
void color_set_window_item_hit(WindowObject* object, int16_t item, OktEventRecord* event);
// Selects the cell of swatch `index` in the window's list and scrolls it
// into view; nothing without the window.
void select_color_set_window_cell(int32_t index);
// Redraws the window's list.
void redraw_color_set_window();
// The window's cell at a point local to the list, -1 for none.
int32_t color_set_window_swatch_at(OktPoint point);
// A cell of the window list drawn into the current port at `cell`.
void draw_color_set_cell(int32_t index, const OktRect& cell, bool selected);
// What the command enable rules read: 1 visible, 0 hidden, 2 when the
// window does not exist; the lock; the grid and names flags.
int16_t color_set_palette_visible_rule();
bool color_set_locked();
bool color_set_grid_shown();
bool color_set_names_shown();
// The number of entries of the open set (0 without one).
int16_t color_set_count();
// The states the window and palettes show, sent after a change.
void send_color_set_states();
