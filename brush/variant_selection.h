// brush/variant_selection.h: choosing the current variant, by position in
// the current category, by name, or by a category change; loading it from
// the pre-built brush file or from its files; applying it; recording the
// choice into scripts; and the script commands "variant", "variant_body"
// and "restore_current_variant".
//
// The current library, category and variant names are the brush library's
// (brush/brush_library.h); the drop-downs that show them are the selectors'
// (brush/brush_selectors.h). User-interface thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "palettes/drop_down_list.h"
#include "platform/okt_menus.h"

struct BrushVariant;
struct ScriptToken;
struct Session;
struct ScriptContext;
enum ScriptOp : int16_t;

// ---- Selecting

// Selects a variant by library, category and variant name (counted). A
// library other than the current one is opened first (message 198 and false
// when it cannot be; the previous one is reopened). A missing category or
// variant (messages 199 and 344 when `report`) is not fatal: the selection
// goes on with what the drop-downs show, and the answer is false.
bool select_variant_by_name(const uint8_t* library, const uint8_t* category, const uint8_t* variant,
                            bool report);
// Loads the variant of the variant drop-down's cell `index` (one-based):
// nothing outside 1..cell count; message 566 for a variant whose plug-in
// brush is not installed (the current variant stays).
void load_variant_at_index(int16_t index);
// What the variant drop-down runs when a cell (zero-based) is applied: the
// cell is shown, loaded, and the variant label and states 357, 358 redrawn.
void select_variant_index(int16_t cell);
// After the category drop-down changed: saves the variant being left, fills
// the variant drop-down and loads the category's remembered variant.
void load_current_category();
// What the category drop-down runs when a cell is applied; an empty name does nothing.
void select_brush_category(const uint8_t* name);
// The same, then the variant of that name (cell 0 when the name is empty).
void select_category_and_variant(const uint8_t* category, const uint8_t* variant);
// Reloads the variant the variant drop-down shows from its files
// ("restore_current_variant").
void load_selected_variant();
// Makes the current variant's colours, captured dab, clone state and
// plug-in data current and builds its dab; `rebuild` refreshes every brush
// control and shows progress. Message 566 (nothing applied) when its
// plug-in brush is not installed.
void apply_current_variant(bool rebuild);
// True when the variant needs a plug-in brush (method 100 or more, or
// stroke type 10 or more) that is not installed.
bool variant_lacks_plugin(const BrushVariant& variant);

// Refreshes both drop-downs and state 40 "Brush Draw Style" (after the
// palettes are loaded).
void sync_brush_controls();

// Appends one item per variant of the current category after `first_item`
// (disabled when its file cannot be read or its plug-in brush is missing)
// and installs the menu among the pop-up menus.
void fill_variant_menu(OktMenuHandle menu, int16_t first_item);

// The change bits of the art-material selectors; selecting a variant sets 0x80.
extern uint32_t material_change_flags;
constexpr uint32_t kMaterialChangeVariant = 0x80;

// ---- Recording

// Records a "variant" token for the current library, category and variant
// into every recording session, then one parameter token for every field in
// which the current variant differs from its definition file.
void record_variant_changes();
// The same into one session (a recording that starts).
void session_put_variant_changes(Session* session);

// ---- The category cell cache of the variant drop-down
//
// At most 6 categories; storing a seventh first destroys the one whose name
// (a byte string) sorts first. Emptied when the library changes or a
// variant file is added or removed.

using CategoryCells = std::vector<std::unique_ptr<CDropDownListControl::CellInfo>>;
// Stores clones of the cells under the category (counted), replacing what it held.
void cache_category_cells(const uint8_t* category,
                          std::span<const CDropDownListControl::CellInfo* const> cells);
// Clones of the cells stored under the category into `cells`; false (cells
// untouched) when none are.
bool lookup_category_cells(const uint8_t* category, CategoryCells* cells);
// Destroys every cached cell.
void clear_variant_icon_cache();

// ---- Library and variant names of old scripts

// A library name (counted, in place) equal to the old name of a pair of
// string list 3 becomes its new name.
void map_library_name_from_old(uint8_t* name);
// A name equal to the new name of a pair becomes the old name with the old
// library file's extension.
void map_library_name_to_old(uint8_t* name);
// An old category and variant pair of string list 16 becomes its new pair
// (in place, counted, 256-byte buffers); false when the pair is not in the
// table. Each replacement applies once: `used` (start at 0) keeps which
// did, so replacements that name each other cannot loop.
bool replace_old_variant_name(uint8_t* category, uint8_t* variant, uint32_t* used);

// Writes an old-format variant record (`data`, stored form) as the
// definition file of (category, variant) in the library, unless it exists.
// False when it could not be converted or written.
bool store_variant_body(const uint8_t* library, const uint8_t* category, const uint8_t* variant,
                        std::span<const uint8_t> data);

// ---- Script commands

uint8_t script_variant(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                       int16_t keyword_flag);
uint8_t script_variant_body(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t keyword_flag);
uint8_t script_restore_current_variant(ScriptOp op, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t keyword_flag);
