// shell/key_commands_brush.cpp: opacity by digit, brush size by [ and ],
// and nudging layers, shape points and paths with the arrow keys.
#include <algorithm>
#include <cmath>

#include "brush/brush_param_table.h"
#include "brush/brush_params.h"
#include "brush/size_params.h"
#include "brush/variant_record.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/selection_state.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_input.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/state_binding.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/document_window.h"
#include "shell/general_prefs.h"
#include "shell/key_commands_internal.h"
#include "shell/toolbox.h"
#include "toolkit/fixed_point.h"

namespace {

// The brush opacity parameter (its slider publishes state 64).
constexpr int kOpacityParam = 2;
// The layer opacity state and the tool that shows it.
constexpr int kLayerOpacityState = 185;
constexpr double kSmallestBrushSize = 1.0, kLargestBrushSize = 750.0;
constexpr int16_t kNudgeUndoLabel = 32;

// A digit's opacity in 16.16: a tenth per step, 0 meaning full.
int32_t digit_opacity(uint8_t digit)
{
    return digit == 0 ? kFixedOne : int32_t(digit) * kFixedOne / 10;
}

// 16.16 to whole pixels, halves away from zero.
int16_t round_fixed(OktFixed value)
{
    return int16_t(std::lround(double(value) / kFixedOne));
}

struct FloaterNudge {
    int16_t dh, dv;
};

// Moves the floater as every move does (a group with its members, never past
// 16 bits); the open step notes only a move that was made.
struct FloaterNudgeStep {
    FloaterNudge nudge;
    bool noting;
};

void move_floater(FloaterRecord* floater, void* context)
{
    const auto* step = static_cast<const FloaterNudgeStep*>(context);
    if (offset_floater(floater, step->nudge.dh, step->nudge.dv) && step->noting)
        (void)undo_note_object_order(floater, step->nudge.dh, step->nudge.dv);
}

void nudge_floaters(DocumentRecord* document, OktFixed dx, OktFixed dy, bool repeat)
{
    // A held key moves on within the step its first press opened.
    const bool step_open = !repeat && undo_begin_objects(kNudgeUndoLabel) != nullptr;
    FloaterNudgeStep step{{round_fixed(dx), round_fixed(dy)}, step_open};
    for_each_selected_floater(move_floater, &step);
    if (step_open)
        undo_close_step();
    publish_selected_floaters_bounds(false);
    invalidate_document_windows();
    document->changed = 1;
}

} // namespace

double brush_size_step()
{
    const double step = general_prefs().brush_size_step;
    return std::isfinite(step) && step > 0.0 ? step : 1.0;
}

void opacity_key(uint8_t digit)
{
    const int32_t opacity = digit_opacity(digit);
    if (current_tool == kToolBrush) {
        const BrushParamRow* row = brush_param_row(kOpacityParam);
        if (row == nullptr)
            return;
        brush_param_set(*row, opacity);
        brush_param_record(*row);
    } else if (current_tool == kLayerTool) {
        set_state_fixed(kLayerOpacityState, opacity, true);
        run_key_routine("apply_opacity_to_selected_floaters", "Layer opacity", opacity);
    }
}

void brush_size_key(int direction)
{
    const double size = std::clamp(double(current_variant.radius) + direction * brush_size_step(),
                                   kSmallestBrushSize, kLargestBrushSize);
    set_brush_size(int32_t(std::lround(size * 65536.0)));
    record_brush_size();
}

void nudge_key(DocumentRecord* document, uint8_t character, const OktEventRecord& event)
{
    const bool on_floater = document->current_floater != nullptr;
    OktFixed step = on_floater ? picture_reduction_factor(*document) : picture_inverse_zoom(*document);
    if ((event.modifiers & kOktShiftKey) != 0)
        step *= 10;
    if (character == kOktCharLeft || character == kOktCharUp)
        step = -step;
    const bool horizontal = character == kOktCharLeft || character == kOktCharRight;
    const OktFixed dx = horizontal ? step : 0, dy = horizontal ? 0 : step;
    if (shape_point_selection_active(event.modifiers) && current_tool != kLayerAdjusterTool) {
        (void)drag_selected_shape_points(FixedPoint{dx, dy});
    } else if (on_floater) {
        nudge_floaters(document, dx, dy, event.what == kOktAutoKey);
    } else if (doc_has_selected_path(document)) {
        run_key_routine("nudge_path_selection", "Moving paths", horizontal ? dx : dy, document);
    }
}
