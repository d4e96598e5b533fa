// brush/method_categories.h: the paint method of the current variant as the
// two popups show it, a method category and a submethod inside it.
//
// Categories 0 to 7 each have a list of paint methods (category 4 shares
// category 1's); the submethod is the position in the list. Category 8 holds
// the plug-in methods, 100 + submethod. The mask methods have no category of
// their own and are shown as category-1 methods. A method in no list (0,
// 38 to 99, negative) has no category: it is refused and the popups keep
// what they showed. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_menus.h"

struct ScriptToken;
struct Session;
struct ScriptContext;
enum ScriptOp : int16_t;

constexpr int16_t kMethodCategoryCount = 9; // 0..8
constexpr int16_t kPluginMethodCategory = 8;
constexpr int16_t kPluginMethodBase = 100;
constexpr int16_t kMethodCategoryCloning = 5; // whose methods clone
constexpr int16_t kCategoryMenuId = 191;      // the category popup's menu
constexpr int16_t kSubmethodMenuBase = 2150;  // + category: the submethod popup's menu

// The current category (state 53 "Brush Method", 0..8) and submethod (state 75).
extern int16_t brush_method_category;
extern int16_t brush_submethod;

// Where a method number lies in the popups.
struct MethodPlace {
    int16_t category = 0;
    int16_t submethod = 0;
    friend constexpr bool operator==(const MethodPlace&, const MethodPlace&) = default;
};
// The category and submethod of a method; false for a method in no list.
bool method_place(int16_t method, MethodPlace* place);
// The method a category and submethod stand for (category 4 reads category
// 1's list, category 8 gives 100 + submethod); -1 for a category outside
// 0..8 or a submethod outside its list.
int16_t method_at(MethodPlace place);

// Sets category and submethod from a method number (states 53 and 75);
// false, changing nothing, for a method in no list.
bool set_method_from_variant(int16_t method);
// The same for the current variant's pen-type, then update_method_popups.
void sync_method_from_variant();
// Store one value and set its state.
void set_brush_method_category(int16_t category);
void set_brush_submethod(int16_t submethod);
// The category, for the Parts that read it (paint procedures, cloning, strokes).
int16_t current_brush_method();

// Command 328 "Set Brush Method" after the category popup set the category:
// submethod 0 for plug-ins, else 1; the submethod popup rebound to its menu.
void apply_brush_method_category();
// Rebinds the submethod popup to the category's menu, enables the two
// popups by the dab and stroke type, sets their values and updates the
// controls. Nothing without a popup bound to state 75.
void update_method_popups();
// Command 341 "Set Brush Submethod": writes the variant's pen-type from
// category and submethod (nothing for a pair that names no method), selects
// the paint procedures, records the method and enables the dependent controls.
void update_method_controls();
// Records the current method: extended 3 with the method, or "plugin_method"
// with the bound plug-in brush's name (extended 3 with 2 when none is bound).
void record_variant_method();

// The dialog popup fill procedures: the menu and the one-based item value.
struct MethodPopupFill {
    int16_t menu_id = 0;
    int16_t value = 0;
};
MethodPopupFill method_category_popup_fill(); // menu 191, category + 1
MethodPopupFill submethod_popup_fill();       // menu 2150 + category, submethod + 1

// Binds commands 328 and 341 to their routines (start-up).
void bind_method_category_commands();

// Script handlers: "method" (extended 3 of token 6) and "plugin_method" (token 287).
uint8_t script_method(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                      int16_t keyword_flag);
uint8_t script_plugin_method(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);
// The name a "plugin_method" token carries, with one leading '"' removed
// (when longer than one character) and a trailing '"' turned into a blank
// and cut off; never shorter than empty. In place, counted.
void trim_plugin_method_name(uint8_t* name);
