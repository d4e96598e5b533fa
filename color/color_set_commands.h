// color/color_set_commands.h: the commands that make, edit, sort, search and
// lay out the open colour set, posterize the picture to its colours, and
// their script tokens. Every editing command except the square-size presets
// and the script's store refuses to act while the set is locked (alert 287).
// User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/counted_string.h"

struct ColorSetEntry;

// ---- Tokens

constexpr int16_t kNewColorSetToken = 118;
constexpr int16_t kAddColorToken = 119;
constexpr int16_t kOpenColorSetToken = 122;
constexpr int16_t kPosterizeUsingColorSetToken = 126;
constexpr int16_t kColorSetSquareStoreToken = 133;

// ---- Alerts, strings and dialogs

constexpr int16_t kAlertColorSetNoMemory = 11;
constexpr int16_t kAlertColorSetDelete = 183;
constexpr int16_t kAlertColorSetLocked = 287;
constexpr int16_t kAlertColorSetEmpty = 457;
constexpr int16_t kAlertColorSetFloorHeld = 521;
constexpr int16_t kColorSetCustomizeDialog = 23;
constexpr int16_t kColorSetRenameDialog = 115;
constexpr int16_t kColorSetFindDialog = 133;
constexpr int16_t kUntitledColorSetString = 6; // of string list 1
constexpr int16_t kPosterizeProgressString = 272;

// ---- Sorting

// The sort types are color/color_set_file.h's kColorSetSort*. Whether entry `a` sorts before entry `b` under
// sort type `type`.
bool color_set_sorts_before(int16_t type, const ColorSetEntry& a, const ColorSetEntry& b);
// Sorts the open set's entries in place; false (alert 287, state 111 set
// back) while the set is locked.
bool sort_color_set(int16_t type);

// ---- Geometry

// The fields the geometry commands change.
enum class ColorSetField : int16_t { kWidth, kHeight, kCols, kRows };
enum class ColorSetStep : int16_t { kIncrement, kDouble, kDecrement, kHalve };
// The rule of one geometry command: the new value of a field at `value`.
// Width and height stay in 1..256 (doubling the height does nothing above
// 255), cols and rows in 1..1024; an increment at the top does nothing.
int32_t color_set_geometry_step(ColorSetField field, ColorSetStep step, int32_t value);
// Applies it to the open set: locked -> alert 287, false.
bool change_color_set_geometry(ColorSetField field, ColorSetStep step);
// The square-size presets (allowed while locked).
void set_color_set_square_size(int16_t width, int16_t height);
// The text and grid toggles; `on` restores the saved value, off saves it and
// sets 0. Locked: the state is set back, alert 287.
bool toggle_display_color_set_text(bool on);
bool toggle_display_color_set_grid(bool on);
void toggle_color_set_lock();

// ---- Making and filling sets

// A new empty set: one zeroed entry, count 0, 1 x 1 squares of 32 x 32, no
// names, spacing 1, named string 6 of list 1, changed; asks to save first
// unless a script plays back. Records token 118. False when the user
// cancelled or the block could not be had (alert 11).
bool new_color_set(bool ask);
// Adds the current colour (the Add Current Color command, the T key and
// token 119); a colour already in the set only beeps.
bool add_current_color_to_color_set();
// Stores the primary colour and the current variability amounts into swatch
// `index`, marks the set changed and records token 133; an index past the
// count does nothing.
bool color_set_square_store(int32_t index);
// Records token 133 for swatch `index`.
void record_color_set_square_store(int16_t index);
// Adds `rgb` as the Add Current Color command does; `record` records token 119.
bool add_color_to_color_set(uint32_t rgb, bool record);
// Removes the selected swatch after caution alert 183.
bool delete_color_from_color_set();
// Renames swatch `index` to the counted string `name` (appended to the
// block); false with alert 11 when the block cannot grow.
bool rename_color_set_entry(int32_t index, const uint8_t* name);
// The rename dialog (115) for swatch `index`: OK renames, Cancel keeps.
// Locked: alert 287.
bool rename_color_set_entry_dialog(int32_t index);
// The rows and columns of a set made from a picture with `n` colours:
// n < 33 gives 1 x max(n, 1), else ceiling(n / 32) x 32.
void color_set_picture_grid(int32_t n, int16_t* rows, int16_t* cols);
// A new set from the colours of a list (already reduced to at most 256):
// squares of 8 x 8, every colour not yet in it appended.
bool new_color_set_from_colors(const uint32_t* colors, int32_t n);

// ---- Posterize

// The nearest swatch colour of `rgb` through a 4-entry cache of one run.
struct PosterizeCache {
    struct Slot {
        uint32_t source = 0;
        uint32_t result = 0;
        uint32_t uses = 0;
    };
    Slot slots[4]{};
    int32_t used = 0;
};
// The index of the swatch of `colors` (n > 0) nearest `rgb` by squared RGB
// distance, the first on ties.
int32_t nearest_swatch(const uint32_t* colors, int32_t n, uint32_t rgb);
// The colour `rgb` posterizes to (low 24 bits) through `cache`; the set's
// colours are `colors` (n > 0).
uint32_t posterize_lookup(PosterizeCache& cache, const uint32_t* colors, int32_t n, uint32_t rgb);
// Posterizes one row of pixel words in place, keeping each top byte.
void posterize_row(PosterizeCache& cache, const uint32_t* colors, int32_t n, uint32_t* row, int32_t width);
// The command over the current operation area: one undo step, a
// cancellable progress, token 126 unless cancelled. False when nothing ran.
bool posterize_using_color_set();

// ---- Binding

// Binds the colour set commands under their routine names (the script
// tokens are registered with the other handlers at start-up).
void bind_color_set_commands();
