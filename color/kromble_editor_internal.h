// color/kromble_editor_internal.h: the parts of the Kromble editor that its
// files share and that tests reach without the dialog: the palette tables,
// the formula line's geometry, drops, hints and the load list's order.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "color/kromble_code.h"

// One palette entry: the token's code, value and name (entry of string
// list 13).
struct KromblePaletteEntry {
    int16_t code = 0;
    int16_t value = 0;
    int16_t name_entry = 0;
};
// The tokens palette list `list` (0..4) offers, top to bottom; empty for
// another list.
std::span<const KromblePaletteEntry> kromble_palette_entries(int32_t list);
// Builds palette list `list` into `out` (an empty list): each token named by
// its string of list 13 and remembering its list. A token that cannot be
// allocated is left out.
void kromble_build_palette(int32_t list, CircularList* out);

// The first visible row of a list of `count` rows showing `visible`: moved up
// so that the list ends at the bottom when rows above are hidden, never
// below 0.
int32_t kromble_fit_first_row(int32_t first, int32_t visible, int32_t count);
// The rows a list of `height` pixels shows.
int32_t kromble_visible_rows(int32_t height);

// The token at `index` of `list` (0 first), or null.
KrombleToken* kromble_token_at(CircularList* list, int32_t index);
const KrombleToken* kromble_token_at(const CircularList* list, int32_t index);
// The index of `token` in `list`, or -1.
int32_t kromble_index_of(const CircularList* list, const KrombleToken* token);

// Formula line geometry: each token's start x, from `left` + 4, each as wide
// as `widths` says.
std::vector<int16_t> kromble_token_starts(std::span<const int16_t> widths, int16_t left);
// The gap a drop at `h` goes into: before the first token whose start + half
// its width + 1 lies right of h, else after the last (widths.size()).
int32_t kromble_drop_gap(std::span<const int16_t> starts, std::span<const int16_t> widths, int16_t h);
// The token whose box holds `h`, or -1.
int32_t kromble_token_under(std::span<const int16_t> starts, std::span<const int16_t> widths, int16_t h);

// Inserts a copy of `token` into the formula before the token at `gap` (at
// the end past the last) and makes it the only selected token. False, the
// formula unchanged, when memory runs out.
bool kromble_insert_copy(CircularList* formula, const KrombleToken& token, int32_t gap);
// Drops formula token `index` into `gap`: moves it there, or with `copy`
// inserts a copy (then the only selected token). A move onto its own place
// (gap index or index + 1) changes nothing. True when the formula changed.
bool kromble_drop_formula_token(CircularList* formula, int32_t index, int32_t gap, bool copy);
// Takes out every selected token of the formula; true when one was.
bool kromble_delete_selected(CircularList* formula);
// Clears every token's selected flag.
void kromble_deselect_all(CircularList* list);

// The first hint the formula earns: an entry of string list 12 and the x it
// is drawn at; entry 0 when none. `codes` and `widths` are the tokens', the
// formula line starting at `left`.
struct KrombleHint {
    int16_t entry = 0;
    int16_t x = 0;
};
KrombleHint kromble_formula_hint(std::span<const int16_t> codes, std::span<const int16_t> widths,
                                 int16_t left);

// The load list's order: counted names compared byte by byte as signed
// bytes, a name that is a prefix of another first.
bool kromble_name_less(const uint8_t* a, const uint8_t* b);

// The help dialog's steps: previous goes no lower than 1, next no higher than
// 103.
int32_t kromble_help_previous(int32_t entry);
int32_t kromble_help_next(int32_t entry);

// Redraws the editor's formula line; nothing while the editor is closed.
void kromble_editor_redraw_formula();
// Moves every token of `from` to the end of `to` (initialising either head
// that was never linked); `from` is left empty.
void kromble_move_tokens(CircularList* from, CircularList* to);

// Stored formulas, in the current resource file.
// Stores `formula` as 'QWCM' `name`: the new resource is added and written
// before one of the same name is removed, so a failure keeps the old one.
bool kromble_put_formula(const CircularList* formula, const uint8_t* name);
// The names of the stored formulas, sorted as kromble_name_less says.
std::vector<std::array<uint8_t, 256>> kromble_stored_formula_names();
// Replaces the current formula by the stored one named `name` (deselected),
// the current one going into the history first. False, changing nothing,
// when there is none of that name or it is damaged.
bool kromble_load_named_formula(const uint8_t* name);
