// The paint-procedure tables: one row per method for a picture, one for a
// mask channel, and the impasto depth chains.
#include "brush/paint_procs.h"

#include <array>

#include "brush/dabmethods_services.h"
#include "brush/row_deposit.h"
#include "brush/row_deposit_more.h"
#include "brush/span_compositors.h"
#include "brush/stroke_driver.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "layers/layer_services.h"
#include "materials/paper_grain.h"
#include "media/impasto_deposit.h"
#include "mosaic/clone_rows.h"
#include "mosaic/clone_stroke.h"
#include "raster/picture.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"

namespace {

// Both method tables have this many rows plus one, because index 0 holds an empty row. Raising it
// without adding rows would still compile, and the missing entries would be null chains, so a new
// method needs its row in both tables.
constexpr int16_t kLastMethod = 37;

// How a row's dab procedure is picked: a fixed one, or the grain methods'
// choice between the embossing procedure and the standard one.
enum class DabPick : uint8_t { Fixed, Directional };

// One chain: dab, span and row. A null span or row is left empty.
struct Chain {
    // With Directional, `dab` stays null and is not read; apply_chain supplies the procedure
    // instead.
    DabPick pick = DabPick::Fixed;
    DabProcedure dab = nullptr;
    SpanProcedure span = nullptr;
    RowRoutine row = nullptr;
};

// What else a method's row selects.
enum class Alternate : uint8_t {
    None,       // `chain` serves always
    CloneWell,  // `other` when a clone source feeds the colour well
    LayerErase, // `other` on a layer that does not preserve transparency
};
// An extra acts on top of the chosen chain, whereas an Alternate swaps the chain as a whole.
enum class Extra : uint8_t {
    None,
    CloneRowByType, // the clone-source row procedure follows the clone type
    ColorTable,     // the method colour table is rebuilt
    DropSecond,     // the drop depth procedure fills the depth dab slot
};

// `other` is read only when the condition named by `alternate` holds. The helpers below never give
// one row both an alternate and an extra.
struct MethodRow {
    Chain chain;
    Alternate alternate = Alternate::None;
    Chain other;
    Extra extra = Extra::None;
};

// The dab procedure is left open here because the tables are constants, while the grain option is
// known only when a chain is applied.
constexpr Chain directional(SpanProcedure span, RowRoutine row)
{
    return {DabPick::Directional, nullptr, span, row};
}
constexpr Chain fixed(DabProcedure dab, SpanProcedure span, RowRoutine row)
{
    return {DabPick::Fixed, dab, span, row};
}
constexpr MethodRow only(Chain chain, Extra extra = Extra::None)
{
    return {chain, Alternate::None, Chain{}, extra};
}
constexpr MethodRow either(Chain chain, Alternate alternate, Chain other)
{
    return {chain, alternate, other, Extra::None};
}

// The chains when the stroke paints a picture, by method (index 0 unused).
constexpr std::array<MethodRow, kLastMethod + 1> kPictureRows = {{
    {},
    /* 1 */
    either(fixed(dab_proc_standard, span_proc_plain, deposit_flat_overwrite), Alternate::CloneWell,
           fixed(dab_proc_standard, span_proc_color_well, deposit_flat_overwrite_source)),
    /* 2 */
    either(fixed(dab_proc_standard, span_proc_plain, deposit_opacity), Alternate::CloneWell,
           fixed(dab_proc_standard, span_proc_color_well, deposit_opacity_source)),
    /* 3 */ only(fixed(dab_proc_standard, span_proc_plain, deposit_subtractive)),
    /* 4 */ only(directional(span_proc_grain, deposit_grain_flat_opacity)),
    /* 5 */
    either(directional(span_proc_grain, deposit_grain_opacity), Alternate::CloneWell,
           fixed(dab_proc_standard, span_proc_grain_color_well, deposit_grain_opacity_source)),
    /* 6 */ only(directional(span_proc_grain, deposit_grain_pen_subtractive)),
    /* 7 */ only(directional(span_proc_grain, deposit_row_grain_threshold)),
    /* 8 */
    either(directional(span_proc_grain, deposit_row_grain_bandpass_opacity), Alternate::CloneWell,
           fixed(dab_proc_standard, span_proc_grain_color_well, deposit_row_grain_bandpass_clone)),
    /* 9 */ only(directional(span_proc_grain, deposit_row_grain_bandpass_subtractive)),
    /* 10 */ only(fixed(dab_proc_standard, span_proc_plain, deposit_row_bandpass_subtractive)),
    /* 11 */
    only(fixed(dab_proc_clone, span_proc_color_well, deposit_opacity_source), Extra::CloneRowByType),
    /* 12 */
    only(fixed(dab_proc_clone, span_proc_grain_color_well, deposit_grain_opacity_source),
         Extra::CloneRowByType),
    /* 13 */
    only(fixed(dab_proc_clone, span_proc_color_well, deposit_flat_overwrite_source), Extra::CloneRowByType),
    /* 14 */
    only(fixed(dab_proc_clone, span_proc_grain_color_well, deposit_row_grain_bandpass_clone),
         Extra::CloneRowByType),
    /* 15 */
    either(fixed(dab_proc_standard, span_proc_plain, deposit_row_eraser), Alternate::LayerErase,
           fixed(dab_proc_mask_plane, span_proc_mask_plane, compose_eraser)),
    /* 16 */
    only(fixed(dab_proc_standard, span_proc_plain, deposit_row_mask_colorize), Extra::ColorTable),
    /* 17 */ only(fixed(dab_proc_drop, nullptr, nullptr), Extra::DropSecond),
    /* 18 */ only(fixed(dab_proc_clone, span_proc_none, nullptr)),
    /* 19 */ only(fixed(dab_proc_standard, span_proc_plain, deposit_row_remove_density)),
    /* 20 */ only(fixed(dab_proc_standard, span_proc_plain, deposit_row_increase_density)),
    /* 21 */ only(directional(span_proc_grain, deposit_row_grain_threshold_subtractive)),
    /* 22 */ only(fixed(dab_proc_wet_layer, span_proc_wet_grain, deposit_row_grain_wet_subtractive)),
    /* 23 */ only(fixed(dab_proc_wet_layer, span_proc_wet_grain, deposit_row_wet_remove_density)),
    /* 24 */ only(fixed(dab_proc_wet_layer, span_proc_wet_grain, deposit_row_wet_diffuse_subtractive)),
    /* 25 */ only(fixed(dab_proc_drop, nullptr, nullptr), Extra::DropSecond),
    /* 26 */ only(fixed(dab_proc_drop, nullptr, nullptr), Extra::DropSecond),
    /* 27 */ only(fixed(dab_proc_drop, nullptr, nullptr), Extra::DropSecond),
    /* 28 */ only(fixed(dab_proc_mask_plane, span_proc_mask_plane, compose_opacity)),
    /* 29 */ only(fixed(dab_proc_mask_plane, span_proc_mask_plane, compose_flat)),
    /* 30 */ only(fixed(dab_proc_mask_plane, span_proc_grain_mask_plane, compose_grain_bandpass_opacity)),
    /* 31 */ only(fixed(dab_proc_mask_plane, span_proc_grain_mask_plane, compose_grain_threshold_overwrite)),
    /* 32 */ only(fixed(dab_proc_mask_plane, span_proc_grain_mask_plane, compose_grain_opacity)),
    /* 33 */ only(fixed(dab_proc_mask_plane, span_proc_mask_plane, compose_linoleum)),
    /* 34 */ only(directional(span_proc_grain, deposit_row_grain_colorize), Extra::ColorTable),
    /* 35 */ only(fixed(dab_proc_standard, span_proc_grain, deposit_row_grain_digital_wet_subtractive)),
    /* 36 */ only(fixed(dab_proc_standard, span_proc_grain, deposit_row_digital_wet_remove_density)),
    /* 37 */ only(fixed(dab_proc_standard, span_proc_grain, deposit_row_digital_wet_diffuse_subtractive)),
}};

// The dab procedure is fixed, so the directional grain option has no effect in a mask channel.
constexpr Chain mask_chain(RowRoutine row)
{
    return fixed(dab_proc_mask_plane, span_proc_mask_plane, row);
}
constexpr Chain mask_grain_chain(RowRoutine row)
{
    return fixed(dab_proc_mask_plane, span_proc_grain_mask_plane, row);
}
// The row slot gets deposit_row_none and not null, so the wet methods still have a full chain of
// dab, span and row in a mask channel.
constexpr Chain kWetInChannel = fixed(dab_proc_wet_layer, span_proc_wet_grain, deposit_row_none);
constexpr Chain kDigitalWetInChannel = fixed(dab_proc_standard, span_proc_grain, deposit_row_none);

// The chains while the stroke paints a mask channel, by method: the byte
// compositors; the wet methods paint nothing there.
constexpr std::array<Chain, kLastMethod + 1> kChannelRows = {{
    {},
    /* 1 */ mask_chain(compose_flat),
    /* 2 */ mask_chain(compose_opacity),
    /* 3 */ mask_chain(compose_subtractive),
    /* 4 */ mask_grain_chain(compose_grain_opacity),
    /* 5 */ mask_grain_chain(compose_grain_opacity),
    /* 6 */ mask_grain_chain(compose_grain_pen_subtractive),
    /* 7 */ mask_grain_chain(compose_grain_threshold_overwrite),
    /* 8 */ mask_grain_chain(compose_grain_bandpass_opacity),
    /* 9 */ mask_grain_chain(compose_grain_bandpass_subtractive),
    /* 10 */ mask_chain(compose_bandpass_subtractive),
    /* 11 */ mask_chain(compose_opacity),
    /* 12 */ mask_grain_chain(compose_grain_bandpass_opacity),
    /* 13 */ mask_chain(compose_flat),
    /* 14 */ mask_grain_chain(compose_grain_bandpass_opacity),
    /* 15 */ mask_chain(compose_eraser),
    /* 16 */ mask_chain(compose_opacity),
    /* 17 */ mask_chain(compose_opacity),
    /* 18 */ mask_chain(compose_opacity),
    /* 19 */ mask_chain(compose_opacity),
    /* 20 */ mask_chain(compose_opacity),
    /* 21 */ mask_grain_chain(compose_grain_threshold_subtractive),
    /* 22 */ kWetInChannel,
    /* 23 */ kWetInChannel,
    /* 24 */ kWetInChannel,
    /* 25 */ mask_chain(compose_opacity),
    /* 26 */ mask_chain(compose_opacity),
    /* 27 */ mask_chain(compose_opacity),
    /* 28 */ mask_chain(compose_opacity),
    /* 29 */ mask_chain(compose_flat),
    /* 30 */ mask_grain_chain(compose_grain_bandpass_opacity),
    /* 31 */ mask_grain_chain(compose_grain_threshold_overwrite),
    /* 32 */ mask_grain_chain(compose_grain_opacity),
    /* 33 */ mask_chain(compose_linoleum),
    /* 34 */ mask_chain(compose_opacity),
    /* 35 */ kDigitalWetInChannel,
    /* 36 */ kDigitalWetInChannel,
    /* 37 */ kDigitalWetInChannel,
}};

// The depth chain of an impasto depth method (z-drawing-type 1 to 5).
struct DepthRow {
    // There is no DabPick here: the depth dab procedure does not depend on the directional grain
    // option.
    DabProcedure dab;
    SpanProcedure span;
    RowRoutine row;
};
// Takes the place of rows 1 and 2 below while plowing is on; types 3 to 5 keep their own rows.
constexpr DepthRow kPlowDepth{dab_proc_depth, span_proc_color_well_depth, impasto_dab_depth_plow};
// Indexed directly by z-drawing-type. The size of 6 goes with the 1 to 5 test in paint_procs_for,
// so the two must change together.
constexpr std::array<DepthRow, 6> kDepthRows = {{
    {},
    /* 1 Pen */ {dab_proc_depth, span_proc_plain, impasto_dab_depth_uniform},
    /* 2 PenLimit */ {dab_proc_depth, span_proc_plain, impasto_dab_depth_erase},
    /* 3 PenGrain */ {dab_proc_depth, span_proc_grain, impasto_dab_depth_from_source_byte},
    /* 4 PenOriginalLum */ {dab_proc_clone_depth, span_proc_color_well_depth, impasto_dab_depth_from_pixel},
    /* 5 PenWeaving */ {dab_proc_clone_depth, span_proc_color_well_depth, impasto_dab_depth_from_color},
}};

// The clone-source row procedure of a clone type: 2 to 6 affine, 7 bilinear,
// 8 perspective; none for 0, 1 and other values.
RowRoutine clone_row_for_type(uint8_t clone_type)
{
    // Type 5 gives the affine procedure, while type 9 falls through to null and leaves the clone
    // slot empty.
    if (clone_type >= 2 && clone_type <= 6)
        return clone_row_affine;
    if (clone_type == 7)
        return clone_row_bilinear;
    if (clone_type == 8)
        return clone_row_perspective;
    return nullptr;
}

// Writes just the dab, span and row slots; the depth, impasto and clone slots keep what
// paint_procs_for puts there. A null span or row is copied as it is, as for the drop methods.
void apply_chain(const Chain& chain, bool directional_grain, PaintProcedureSlots& slots)
{
    // Method 4 gets the directional procedure with the option on and the standard one with it off.
    // Method 35 also uses the grain span, but its chain is Fixed, so the option does not touch it.
    slots.dab = chain.pick == DabPick::Directional
                    ? (directional_grain ? dab_proc_directional_grain : dab_proc_standard)
                    : chain.dab;
    slots.span = chain.span;
    slots.row = chain.row;
}

// Kind 0 and kinds outside 1 to 4 go to the picture tables.
bool paints_mask_channel(int32_t kind)
{
    return kind >= 1 && kind <= 4;
}

// Kept apart from paint_procs_for, which depends on its inputs alone and so cannot rebuild a
// global table.
bool is_color_table_method(int16_t method)
{
    return method == kMethodMaskColorize || method == kMethodGrainColorize;
}

} // namespace

// A range test, so the wet methods must keep consecutive numbers. The digital wet methods 35 to 37
// fall outside it and leave the flag at 0.
bool paint_method_is_wet(int16_t method)
{
    return method >= kMethodGrainWetSubtractive && method <= kMethodWetDiffuseSubtractive;
}

// Settles the mask channel first, then the depth chain, then the picture chain, and lastly the
// extra, which may overwrite a depth slot.
PaintProcedureSlots paint_procs_for(const PaintProcInputs& in)
{
    PaintProcedureSlots slots;
    const bool known = in.method >= 1 && in.method <= kLastMethod;
    // Returning here keeps depth and clone procedures out of mask painting: method 12 in a mask
    // channel gets compose_grain_bandpass_opacity and an empty clone slot, whatever the clone
    // type.
    if (paints_mask_channel(in.channel_kind)) {
        if (known)
            apply_chain(kChannelRows[size_t(in.method)], false, slots);
        return slots;
    }
    // Comes before the test for a known method, so a plug-in method such as 100 with type 1 still
    // gets its depth chain while dab, span and row stay null. Type 0 leaves the depth slots empty.
    if (in.z_drawing_type >= 1 && in.z_drawing_type <= 5) {
        // With plowing on, type 2 takes the plow chain, but type 3 keeps its grain depth chain.
        const bool plow_chain = in.plow && in.z_drawing_type <= 2;
        const DepthRow& depth = plow_chain ? kPlowDepth : kDepthRows[size_t(in.z_drawing_type)];
        slots.depth_dab = depth.dab;
        slots.depth_span = depth.span;
        slots.impasto = depth.row;
    }
    // Guards the table index below: a negative method cast to size_t would land far outside the
    // array.
    if (!known)
        return slots;
    const MethodRow& row = kPictureRows[size_t(in.method)];
    // Method 15 takes the mask-plane eraser only on a layer with preserve transparency off; on the
    // canvas, or with the option on, it keeps deposit_row_eraser. Method 5 with a clone source
    // moves to a Fixed chain, so directional grain no longer matters there.
    const bool take_other =
        (row.alternate == Alternate::CloneWell && in.clone_source) ||
        (row.alternate == Alternate::LayerErase && !in.canvas && !in.preserve_transparency);
    apply_chain(take_other ? row.other : row.chain, in.directional_grain, slots);
    // Must follow the depth chain. Method 17 with depth type 1 first gets dab_proc_depth, which is
    // then replaced by dab_proc_drop_depth, while the depth span and impasto row of type 1 remain.
    // With type 0 the drop depth procedure is the only depth slot filled.
    if (row.extra == Extra::CloneRowByType)
        slots.clone_type = clone_row_for_type(in.clone_type);
    else if (row.extra == Extra::DropSecond)
        slots.depth_dab = dab_proc_drop_depth;
    return slots;
}

PaintProcInputs current_paint_proc_inputs()
{
    PaintProcInputs in;
    in.method = current_variant.pen_type;
    // Without a front document or a current channel the kind stays 0, which selects the picture
    // tables.
    if (DocumentRecord* document = front_document(); document != nullptr) {
        if (const ChannelNode* channel = get_current_channel(document); channel != nullptr)
            in.channel_kind = channel->kind;
    }
    in.z_drawing_type = current_variant.z_drawing_type;
    in.clone_type = current_variant.clone_type;
    in.clone_source = clone_from_source_active();
    in.directional_grain = directional_grain_option();
    // The stroke is on the canvas when its target layer is the painted document itself, compared
    // by address.
    in.canvas = painted_target_layer() == static_cast<FloaterRecord*>(painted_document());
    in.preserve_transparency = get_preserve_transparency() != 0;
    in.plow = impasto_plow_active();
    return in;
}

// The slots are a snapshot of the inputs, so a later change of variant, channel or option takes
// effect here only when this runs again.
void select_paint_procs()
{
    const PaintProcInputs in = current_paint_proc_inputs();
    // Set from the method alone, so a wet method is flagged even while a mask channel is painted.
    current_variant.wet = paint_method_is_wet(in.method) ? 1 : 0;
    paint_procs = paint_procs_for(in);
    // Skipped for a mask channel, where both colourize methods use compose_opacity in place of
    // their colourize rows.
    if (is_color_table_method(in.method) && !paints_mask_channel(in.channel_kind))
        build_method_color_table();
}
