// color/color_set_commands.cpp: editing, sorting, laying out and making
// colour sets.
#include "color/color_set_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "brush/brush_state.h"
#include "brush/variant_record.h"
#include "color/color_set_file.h"
#include "color/color_set_palette.h"
#include "fileio/sort_elements.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_sound.h"
#include "raster/pixel_colour.h"
#include "script/recording.h"
#include "script/script_token.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "toolkit/counted_string.h"

namespace {

constexpr int32_t kMaxSquare = kColorSetMaxSquare;
constexpr int32_t kMaxRowsCols = kColorSetMaxRowsCols;

// Playback of a recording skips the save question in new_color_set and the lock test in
// add_color_to_color_set, so neither stops a script to ask the user.
bool playing_back()
{
    return recording_state().playback_running != 0;
}

// Locked sets refuse edits; the caller's state is set back by the caller.
bool refused_while_locked()
{
    // A true result means the alert has been shown, so callers must return before they change any
    // field of the set.
    if (color_set().locked == 0)
        return false;
    (void)alert_message(kAlertColorSetLocked);
    return true;
}

void mark_changed()
{
    color_set().changed = 1;
}

// After a change of the layout: the list rebuilt, the scroll back at the
// top, the control redrawn, the set changed.
void relayout(int16_t state, int16_t value)
{
    // The list is rebuilt from the set's own fields, so the caller stores the new size in the set
    // first; `value` only goes to the control's state.
    rebuild_color_set_list();
    set_state_value(state, value, true);
    reset_color_set_scroll();
    redraw_color_set_list();
    mark_changed();
}

// Keys are compared from k[0] onward; a later key counts only when the earlier ones are equal.
struct SortKeys {
    int32_t k[3];
};

SortKeys keys_of(int16_t type, const ColorSetEntry& e)
{
    const uint32_t c = e.rgb;
    // The weights add up to 100 and the sum is not divided, so luma runs from 0 to 25500: pure red
    // gives 30 * 255 = 7650. Only the order matters, and skipping the division keeps close colours
    // apart.
    const int32_t luma =
        30 * int32_t((c >> 16) & 0xFF) + 59 * int32_t((c >> 8) & 0xFF) + 11 * int32_t(c & 0xFF);
    // The top byte is cleared before conversion; the shifts below read hue, saturation and
    // lightness from the top byte downward.
    const uint32_t hls = rgb_to_hls(c & 0x00FFFFFF);
    const int32_t hue = int32_t((hls >> 24) & 0xFF);
    const int32_t saturation = int32_t((hls >> 16) & 0xFF);
    const int32_t lightness = int32_t((hls >> 8) & 0xFF);
    switch (type) {
    case kColorSetSortHLS:
        // Luma, not lightness, is the second key here; lightness only separates colours of equal
        // hue and luma.
        return {{hue, luma, lightness}};
    case kColorSetSortLHS:
        return {{luma, hue, saturation}};
    case kColorSetSortSHL:
        return {{saturation, hue, luma}};
    default:
        // The saved index is the sole key, which lets a set sorted by colour go back to its saved
        // order.
        return {{e.saved_index, 0, 0}};
    }
}

// The predicate receives just two elements, so the sort type reaches it through this variable,
// which sort_color_set fills right before sorting.
int16_t g_sort_type = kColorSetSortSaved;

// Copies both elements out of the raw storage, which avoids relying on its alignment, then leaves
// the decision to color_set_sorts_before.
bool sort_predicate(const void* a, const void* b)
{
    ColorSetEntry x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return color_set_sorts_before(g_sort_type, x, y);
}

} // namespace

// ---- Sorting

bool color_set_sorts_before(int16_t type, const ColorSetEntry& a, const ColorSetEntry& b)
{
    // Entries with equal keys sort before each other in neither direction, the strict ordering a
    // sort predicate needs. For kColorSetSortHLS, hue 10 with luma 7000 comes before hue 10 with
    // luma 9000, and both come before hue 11.
    const SortKeys ka = keys_of(type, a);
    const SortKeys kb = keys_of(type, b);
    return std::lexicographical_compare(ka.k, ka.k + 3, kb.k, kb.k + 3);
}

bool sort_color_set(int16_t type)
{
    ColorSet& set = color_set();
    if (set.locked != 0) {
        // The control may already show the refused choice, so it is put back to the type the set
        // still has.
        set_state_value(kStateColorSetSortType, set.sort_type, true);
        (void)alert_message(kAlertColorSetLocked);
        return false;
    }
    // This range test relies on the sort constants being consecutive, with kColorSetSortSaved
    // lowest and kColorSetSortSHL highest.
    if (type < kColorSetSortSaved || type > kColorSetSortSHL)
        return false;
    set.sort_type = type;
    set_state_value(kStateColorSetSortType, type, true);
    ColorSetEntries entries;
    // Without a current set there is nothing to reorder, but the chosen type stays stored and the
    // call still succeeds.
    if (current_color_set(&entries)) {
        g_sort_type = type;
        sort_elements(*set.entries, entries.count, int32_t(kColorSetEntryBytes), sort_predicate);
    }
    rebuild_color_set_list();
    redraw_color_set_list();
    mark_changed();
    return true;
}

// ---- Geometry

int32_t color_set_geometry_step(ColorSetField field, ColorSetStep step, int32_t value)
{
    const bool square = field == ColorSetField::kWidth || field == ColorSetField::kHeight;
    const int32_t top = square ? kMaxSquare : kMaxRowsCols;
    switch (step) {
    case ColorSetStep::kIncrement:
        // A value already above the limit is left as it is, whereas doubling would bring it down
        // to the limit.
        return value >= top ? value : value + 1;
    case ColorSetStep::kDouble:
        // Heights above 255 do not double: a height of 300 stays 300, while a width of 300 goes to
        // 600 or the limit, whichever is smaller.
        if (field == ColorSetField::kHeight && value > 255)
            return value;
        return std::min(value * 2, top);
    case ColorSetStep::kDecrement:
        return std::max(value - 1, 1);
    case ColorSetStep::kHalve:
        // Integer division rounds down, so 5 becomes 2; 1 would become 0 and is held at 1, keeping
        // squares and grid from vanishing.
        return std::max(value / 2, 1);
    }
    return value;
}

bool change_color_set_geometry(ColorSetField field, ColorSetStep step)
{
    if (refused_while_locked())
        return false;
    ColorSet& set = color_set();
    // The switch pairs the set's field with the state of its control, so the step, the store and
    // the refresh below are written once for all four fields.
    int16_t* target = nullptr;
    int16_t state = 0;
    switch (field) {
    case ColorSetField::kWidth:
        target = &set.width;
        state = kStateColorSetSquareWidth;
        break;
    case ColorSetField::kHeight:
        target = &set.height;
        state = kStateColorSetSquareHeight;
        break;
    case ColorSetField::kCols:
        target = &set.cols;
        state = kStateColorSetColumns;
        break;
    case ColorSetField::kRows:
        target = &set.rows;
        state = kStateColorSetRows;
        break;
    }
    const int32_t next = color_set_geometry_step(field, step, *target);
    // At a limit nothing moves: the call succeeds without resetting the scroll or marking the set
    // changed.
    if (next == *target)
        return true;
    *target = int16_t(next);
    relayout(state, *target);
    return true;
}

void set_color_set_square_size(int16_t width, int16_t height)
{
    ColorSet& set = color_set();
    set.width = int16_t(std::clamp<int32_t>(width, 1, kMaxSquare));
    set.height = int16_t(std::clamp<int32_t>(height, 1, kMaxSquare));
    // relayout publishes a single state, so the height is published here and the width goes
    // through relayout.
    set_state_value(kStateColorSetSquareHeight, set.height, true);
    relayout(kStateColorSetSquareWidth, set.width);
}

bool toggle_display_color_set_text(bool on)
{
    ColorSet& set = color_set();
    ColorSetPaletteState& palette = color_set_palette_state();
    if (set.locked != 0) {
        // The check mark is put back to what the set really shows, since the refused click may
        // have flipped it.
        set_state_flag(kStateColorSetDisplayText, set.text_height != 0, true);
        (void)alert_message(kAlertColorSetLocked);
        return false;
    }
    if (on) {
        set.text_height = palette.saved_text_height;
    } else {
        // Only a nonzero height is remembered. With height 12, switching off saves 12 and stores
        // 0; switching off again keeps the 12, and switching on restores it.
        if (set.text_height != 0)
            palette.saved_text_height = set.text_height;
        set.text_height = 0;
    }
    rebuild_color_set_list();
    // The flag follows the resulting height rather than `on`: if the remembered height is 0,
    // switching on leaves the text hidden and the control says so.
    set_state_flag(kStateColorSetDisplayText, set.text_height != 0, true);
    reset_color_set_scroll();
    redraw_color_set_list();
    mark_changed();
    return true;
}

// Works like the text toggle, with the spacing between squares as the grid: zero spacing means no
// grid, and the last nonzero spacing is kept in the palette state.
bool toggle_display_color_set_grid(bool on)
{
    ColorSet& set = color_set();
    ColorSetPaletteState& palette = color_set_palette_state();
    if (set.locked != 0) {
        set_state_flag(kStateColorSetDisplayGrid, set.spacing != 0, true);
        (void)alert_message(kAlertColorSetLocked);
        return false;
    }
    if (on) {
        set.spacing = palette.saved_spacing;
    } else {
        // Guarding against zero keeps a repeated switch-off from overwriting the remembered
        // spacing.
        if (set.spacing != 0)
            palette.saved_spacing = set.spacing;
        set.spacing = 0;
    }
    rebuild_color_set_list();
    set_state_flag(kStateColorSetDisplayGrid, set.spacing != 0, true);
    reset_color_set_scroll();
    redraw_color_set_list();
    mark_changed();
    return true;
}

void toggle_color_set_lock()
{
    ColorSet& set = color_set();
    set.locked = set.locked != 0 ? 0 : 1;
    set_state_flag(kStateColorSetLock, set.locked, true);
    // Runs after the flag is stored, so that the enabling can follow the new lock value.
    update_color_set_lock_enabling();
}

// ---- Making and filling sets

bool new_color_set(bool ask)
{
    // The question comes before the set is emptied, so a refusal leaves the current set untouched.
    // Playback, or `ask` being false, goes straight on.
    if (ask && !playing_back() && !ask_save_color_set())
        return false;
    ColorSet& set = color_set();
    if (!color_set_make_empty(set)) {
        (void)alert_message(kAlertColorSetNoMemory);
        return false;
    }
    set.cols = 1;
    set.rows = 1;
    set.width = 32;
    set.height = 32;
    set.text_height = 0;
    set.spacing = 1;
    set.changed = 1;
    set.locked = 0;
    set.sort_type = kColorSetSortSaved;
    OktGetIndString(set.name, 1, kUntitledColorSetString);
    // The old selection was an index into the discarded entries, so it is dropped before the list
    // is rebuilt.
    color_set_palette_state().selected = -1;
    set_state_text(kStateColorSetName, set.name, true);
    set_state_value(kStateColorSetSquareHeight, set.height, true);
    set_state_value(kStateColorSetSquareWidth, set.width, true);
    set_state_value(kStateColorSetRows, set.rows, true);
    set_state_value(kStateColorSetColumns, set.cols, true);
    set_state_value(kStateColorSetSortType, set.sort_type, true);
    set_state_flag(kStateColorSetLock, set.locked, true);
    update_color_set_lock_enabling();
    reset_color_set_scroll();
    rebuild_color_set_list();
    redraw_color_set_list();
    record_token(kNewColorSetToken);
    return true;
}

// The common end of adding one colour by hand: the grid, the views, the new
// cell selected.
void finish_added_color()
{
    // The grid grows before the list is rebuilt, so that the list is laid out with room for the
    // new colour.
    grow_color_set_grid();
    mark_changed();
    rebuild_color_set_list();
    // The colour was appended, so its index is count - 1; the palette list and the colour set
    // window both select it.
    const int32_t last = color_set().count - 1;
    select_color_set_entry(last);
    select_color_set_window_cell(last);
    redraw_color_set_list();
}

bool add_color_to_color_set(uint32_t rgb, bool record)
{
    // The lock holds back a colour added by hand but not one added by a playing script.
    if (color_set().locked != 0 && !playing_back()) {
        (void)alert_message(kAlertColorSetLocked);
        return false;
    }
    // Adding the first colour creates the entry storage when there is none yet.
    if (color_set().entries == nullptr && !color_set_make_empty(color_set())) {
        (void)alert_message(kAlertColorSetNoMemory);
        return false;
    }
    // A colour already in the set is answered with a beep and false; nothing is added, marked or
    // recorded.
    if (find_color_set_entry(rgb, nullptr)) {
        OktSysBeep(1);
        return false;
    }
    if (!append_color_set_entry(nullptr, rgb, 0xFFFFFFFF, true))
        return false;
    finish_added_color();
    if (record)
        record_token(kAddColorToken);
    return true;
}

bool add_current_color_to_color_set()
{
    return add_color_to_color_set(primary_color, true);
}

bool color_set_square_store(int32_t index)
{
    ColorSet& set = color_set();
    ColorSetEntry entry;
    // Works on a copy of the entry that is written back whole, so fields not assigned below, such
    // as the saved index, keep their values. A bad index ends the call here.
    if (!color_set_entry(set, index, &entry))
        return false;
    entry.rgb = primary_color & 0x00FFFFFF;
    // The square takes the current variant's jitter along with the colour, converted to the
    // entry's fixed-point form.
    entry.hue_variability = variability_to_fixed(current_variant.h_jitter);
    entry.saturation_variability = variability_to_fixed(current_variant.s_jitter);
    entry.value_variability = variability_to_fixed(current_variant.v_jitter);
    if (!color_set_put_entry(set, index, entry))
        return false;
    mark_changed();
    record_color_set_square_store(int16_t(index));
    redraw_color_set_list();
    redraw_color_set_window();
    return true;
}

bool delete_color_from_color_set()
{
    ColorSet& set = color_set();
    ColorSetPaletteState& palette = color_set_palette_state();
    const int32_t index = palette.selected;
    // Covers both no selection (-1) and an index past the end of the set.
    if (index < 0 || index >= set.count)
        return false;
    if (refused_while_locked())
        return false;
    // Answer 2 cancels the deletion; the lock is tested first so that a locked set does not raise
    // this question.
    if (caution_alert_message(kAlertColorSetDelete) == 2)
        return false;
    if (!color_set_remove_entry(set, index))
        return false;
    rebuild_color_set_list();
    // The entry before the deleted one is selected: removing 5 selects 4, and removing 0 stays at
    // 0.
    select_color_set_entry(std::max(0, index - 1));
    // With -1 stored, another delete stops at the index test until an entry is selected again.
    palette.selected = -1;
    redraw_color_set_list();
    mark_changed();
    return true;
}

bool rename_color_set_entry(int32_t index, const uint8_t* name)
{
    ColorSet& set = color_set();
    if (name == nullptr || index < 0 || index >= set.count)
        return false;
    // `name` is a counted string whose first byte is its length, at most 255, so 256 bytes hold
    // the longest name plus the closing 0. The bytes 3, R, e, d become "Red".
    char text[256];
    std::memcpy(text, name + 1, name[0]);
    text[name[0]] = 0;
    if (!color_set_rename_entry(set, index, text)) {
        (void)alert_message(kAlertColorSetNoMemory);
        return false;
    }
    mark_changed();
    redraw_color_set_list();
    redraw_color_set_window();
    return true;
}

void color_set_picture_grid(int32_t n, int16_t* rows, int16_t* cols)
{
    // Up to 32 colours share one row, and an empty set still gets a 1 by 1 grid. Beyond that, rows
    // round up at 32 columns: 33 colours give (33 + 31) / 32 = 2 rows, and 64 also give 2.
    if (n < 33) {
        *rows = 1;
        *cols = int16_t(std::max(n, 1));
        return;
    }
    *rows = int16_t((n + 31) / 32);
    *cols = 32;
}

bool new_color_set_from_colors(const uint32_t* colors, int32_t n)
{
    // This empties the set and records the new-set token; the square size it sets is replaced
    // below.
    if (!new_color_set(true))
        return false;
    ColorSet& set = color_set();
    set.width = 8;
    set.height = 8;
    for (int32_t i = 0; i < n; ++i) {
        // Repeated colours are skipped, so the set may end up with fewer than n entries.
        if (find_color_set_entry(colors[i], nullptr))
            continue;
        // A failed append ends the filling but keeps the colours added so far, and the call still
        // succeeds.
        if (!append_color_set_entry(nullptr, colors[i], 0xFFFFFFFF, false))
            break;
    }
    // The grid is sized from the count really stored, not from n.
    color_set_picture_grid(set.count, &set.rows, &set.cols);
    set_state_value(kStateColorSetRows, set.rows, true);
    set_state_value(kStateColorSetColumns, set.cols, true);
    set_state_value(kStateColorSetSquareHeight, set.height, true);
    set_state_value(kStateColorSetSquareWidth, set.width, true);
    mark_changed();
    rebuild_color_set_list();
    select_color_set_entry(set.count - 1);
    select_color_set_window_cell(set.count - 1);
    redraw_color_set_list();
    return true;
}

// ---- Posterize

int32_t nearest_swatch(const uint32_t* colors, int32_t n, uint32_t rgb)
{
    // Compares squared RGB distances, which order the same way as true distances without a square
    // root. For 0x800000 between black and pure red, 128 * 128 = 16384 loses to 127 * 127 = 16129,
    // so red wins.
    const int32_t r = int32_t((rgb >> 16) & 0xFF), g = int32_t((rgb >> 8) & 0xFF), b = int32_t(rgb & 0xFF);
    int32_t best = 0;
    int32_t best_distance = INT32_MAX;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t dr = r - int32_t((colors[i] >> 16) & 0xFF);
        const int32_t dg = g - int32_t((colors[i] >> 8) & 0xFF);
        const int32_t db = b - int32_t(colors[i] & 0xFF);
        const int32_t d = dr * dr + dg * dg + db * db;
        // The strict comparison gives a tie to the lower index.
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

// Remembers up to four recent answers, so runs of equal pixels skip the search through the
// swatches. One cache must stay with one colour list, because stored results are not checked
// against `colors`; n must be at least 1, since colors[0] is read even for an empty list.
uint32_t posterize_lookup(PosterizeCache& cache, const uint32_t* colors, int32_t n, uint32_t rgb)
{
    // Dropping the top byte lets pixels that differ only there share a slot.
    rgb &= 0x00FFFFFF;
    // The search stops at `used`, so a slot not yet filled cannot match black by accident.
    for (int32_t i = 0; i < cache.used; ++i) {
        if (cache.slots[i].source == rgb) {
            ++cache.slots[i].uses;
            return cache.slots[i].result;
        }
    }
    const int32_t best = nearest_swatch(colors, n, rgb);
    const uint32_t result = colors[best] & 0x00FFFFFF;
    int32_t slot = cache.used;
    if (slot < 4) {
        ++cache.used;
    } else {
        // With all four slots taken, the least used is replaced, the lower index winning a tie:
        // uses of 5, 2, 2, 9 give up slot 1.
        slot = 0;
        for (int32_t i = 1; i < 4; ++i)
            if (cache.slots[i].uses < cache.slots[slot].uses)
                slot = i;
    }
    cache.slots[slot] = PosterizeCache::Slot{rgb, result, 1};
    return result;
}

void posterize_row(PosterizeCache& cache, const uint32_t* colors, int32_t n, uint32_t* row, int32_t width)
{
    // Each pixel keeps its own top byte; the lookup returns a colour with that byte clear, so the
    // two parts combine without overlap. Passing the same cache for successive rows carries the
    // answers over.
    for (int32_t x = 0; x < width; ++x)
        row[x] = (row[x] & 0xFF000000) | posterize_lookup(cache, colors, n, row[x]);
}
