// brush/dab_type_controls.h: the change operations of the dab type, the
// stroke type, the brush source and the brush tip, and the rules by which
// they enable the palette controls of the other brush parameters.
//
// The dab type and the stroke type decide which brush parameters mean
// anything; each change here stores the new value in current_variant,
// broadcasts it, enables exactly the controls that apply (through the state
// broadcasts of script/state_binding.h), adjusts the pop-up menus of the
// brush controls when they are installed, and records the parameter. The
// script handlers and the dispatcher rows of these parameters live with the
// brush parameter table; they call the operations below.
//
// Values outside a parameter's range (a dab type outside 0 to 22, an unknown
// stroke type, brush source or tip) are refused: the operation changes,
// broadcasts and records nothing. User-interface thread only.
#pragma once
#include <cstdint>

// The state the dab type control is bound to ("Dab Type").
constexpr int kStateDabType = 145;

// ---- Groups of dab types the enabling rules test.
enum class DabGroup : uint8_t {
    Engine,           // 4 and up: drawn by a dab engine
    LiquidInkBristle, // 13 to 16
    LiquidInk,        // 13 to 17
    WaterColor,       // 18 to 22
    Bristle,          // 4 to 7, 13 to 16, 18 to 21
    Spray,            // 7 to 11, 17, 22
    Feature,          // 4 and up except 9 to 12
    Knife,            // 6, 15, 20
};
bool dab_type_in_group(DabGroup group, int32_t dab_type);
// Water-colour bristle dabs: 18 to 21.
bool is_watercolor_bristle_dab(int32_t dab_type);

// True for the stroke types a variant may hold: 0 to 3, and 10 to 110 for
// plug-in strokes.
bool stroke_type_is_valid(int32_t stroke_type);

// Parameter 57, command 368 "Set Dab Type" and the execute operation of
// "dab_type". Stores T, enables the controls that apply to it, adjusts the
// brush source for the line airbrush (0 or 1) and the projected airbrush (not
// 5), restricts the impasto draw-to, selects the dab engine, then runs the
// build step: when it succeeds, records parameter 57 with T; when it fails,
// changes back to the old dab type once (the nested change does not revert
// again) and nothing is recorded for either type.
void change_dab_type(int32_t dab_type);
// How deep change_dab_type is nested right now (0 outside it).
int16_t dab_type_change_depth();

// Parameter 58, command 460 "Set Stroke Type" and the execute operation of
// "stroke_type": stores S, runs the build step, records parameter 58 with S
// and enables the controls that apply to S.
void change_stroke_type(int16_t stroke_type);
// The execute operations of "multiple_bristles" (17: stroke type 1 when the
// flag is not 0, else 0) and "new_brush_model" (37: stroke type 2, else 0;
// broadcasts the stroke type first). Neither records: the first handler
// records its own token, the second records nothing.
void set_multiple_bristles(int16_t flag);
void set_new_brush_model(int16_t flag);

// Parameter 107, command 340 "Set Brush Source" and the execute operation of
// "brush_source": stores B (0 to 5), broadcasts it, records parameter 107.
void change_brush_source(int16_t source);

// Command 342 "Set Brush Tip" with the pop-up's item index (0 to 5): stores
// the tip code index + 1, redraws the dab preview and runs the build step. It
// records nothing (the tip reaches recordings through the variant difference).
void set_brush_tip(int16_t index);
// The execute operation of "brush_tip" (parameter 32) with the tip code 1 to
// 6: stores it and broadcasts code - 1.
void set_brush_tip_code(int32_t code);

// Keeps the impasto draw-to valid for the dab type: while the impasto
// draw-to menu (300) is installed, liquid-ink and water-colour dabs (13 to
// 22), and wet static dabs, may only draw colour: its "depth" and "both"
// items are disabled and the draw-to is set to colour. Otherwise both items
// are enabled.
void restrict_impasto_draw_to();
