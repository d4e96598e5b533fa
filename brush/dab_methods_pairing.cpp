// Which dab and span procedures each paint method uses.
#include "brush/dab_methods.h"

namespace {

// These shared pairs give the method table, the channel table and the numbered built-ins one
// definition of each combination, so a change to a pair here reaches every function that returns
// or installs it.
constexpr DabProcedurePair kStandardPlain{dab_proc_standard, span_proc_plain};
constexpr DabProcedurePair kStandardGrain{dab_proc_standard, span_proc_grain};
constexpr DabProcedurePair kCloneWell{dab_proc_clone, span_proc_color_well};
constexpr DabProcedurePair kCloneGrainWell{dab_proc_clone, span_proc_grain_color_well};
constexpr DabProcedurePair kWetLayer{dab_proc_wet_layer, span_proc_wet_grain};
constexpr DabProcedurePair kMaskPlane{dab_proc_mask_plane, span_proc_mask_plane};
constexpr DabProcedurePair kGrainMaskPlane{dab_proc_mask_plane, span_proc_grain_mask_plane};

// Must name the same methods as the drop case of dab_procedures_for_method, or a drop method would
// get ordinary depth procedures.
bool is_drop_method(int16_t method)
{
    return method == 17 || (method >= 25 && method <= 27);
}

// The grain methods' dab procedure: the embossing one while directional
// paper grain is on.
DabProcedure grain_dab(const DabMethodContext& context)
{
    return context.directional_grain ? dab_proc_directional_grain : dab_proc_standard;
}

} // namespace

DabProcedurePair dab_procedures_for_method(int16_t method, const DabMethodContext& context)
{
    switch (method) {
    case 1:
    case 2:
        // The colour well changes only the span; the dab procedure stays the standard one.
        return context.color_well ? DabProcedurePair{dab_proc_standard, span_proc_color_well}
                                  : kStandardPlain;
    case 3:
    case 10:
    case 16:
    case 19:
    case 20:
        return kStandardPlain;
    case 4:
    case 6:
    case 7:
    case 9:
    case 21:
    case 34:
        return {grain_dab(context), span_proc_grain};
    case 5:
    case 8:
        // The colour well wins over directional grain: with both on, the dab procedure is the
        // standard one and grain_dab is not asked.
        return context.color_well ? DabProcedurePair{dab_proc_standard, span_proc_grain_color_well}
                                  : DabProcedurePair{grain_dab(context), span_proc_grain};
    case 11:
    case 13:
        return kCloneWell;
    case 12:
    case 14:
        return kCloneGrainWell;
    case 15:
        return context.eraser_on_layer ? kMaskPlane : kStandardPlain;
    case 17:
    case 25:
    case 26:
    case 27:
        // The span is null here, while method 18 below gets span_proc_none, which can be called
        // and does nothing.
        return {dab_proc_drop, nullptr};
    case 18:
        return {dab_proc_clone, span_proc_none};
    case 22:
    case 23:
    case 24:
        return kWetLayer;
    case 28:
    case 29:
    case 33:
        return kMaskPlane;
    case 30:
    case 31:
    case 32:
        return kGrainMaskPlane;
    case 35:
    case 36:
    case 37:
        return kStandardGrain;
    default:
        return {};
    }
}

DabProcedurePair dab_procedures_for_channel(int16_t method)
{
    if (method >= 22 && method <= 24)
        return kWetLayer;
    if (method >= 35 && method <= 37)
        return kStandardGrain;
    const bool grain = (method >= 4 && method <= 9) || method == 12 || method == 14 || method == 21 ||
                       (method >= 30 && method <= 32);
    // No method gets an empty pair here: whatever the tests above do not name, drop methods
    // included, gets the plain mask plane.
    return grain ? kGrainMaskPlane : kMaskPlane;
}

DabProcedurePair depth_procedures_for(int16_t method, int16_t z_drawing_type, bool clone_layer)
{
    // Tested first, so a drop method ignores z_drawing_type and clone_layer.
    if (is_drop_method(method))
        return {dab_proc_drop_depth, nullptr};
    switch (z_drawing_type) {
    case 1:
    case 2:
        return {dab_proc_depth, clone_layer ? span_proc_color_well_depth : span_proc_plain};
    case 3:
        return {dab_proc_depth, span_proc_grain};
    case 4:
    case 5:
        return {dab_proc_clone_depth, span_proc_color_well_depth};
    default:
        return {};
    }
}

bool install_builtin_dab_procedures(int16_t number)
{
    // The order is the numbering: number 3 reads kBuiltins[2], kCloneWell. Inserting a pair
    // renumbers those after it, and the bound of 7 must follow the array's length.
    static constexpr DabProcedurePair kBuiltins[] = {
        kStandardPlain, kStandardGrain, kCloneWell, kCloneGrainWell, kWetLayer, kMaskPlane, kGrainMaskPlane};
    if (number < 1 || number > 7)
        return false;
    const DabProcedurePair& pair = kBuiltins[number - 1];
    // Only dab and span are replaced; the row, clone and impasto routines in paint_procs stay as
    // they were.
    paint_procs.dab = pair.dab;
    paint_procs.span = pair.span;
    return true;
}
