// brush/stroke_driver_end.cpp: the end of a stroke: the engine's end, the
// recording's end, the last refresh, the selection warning and the cloning
// selection, the recorded stroke, and the undo step's close.
#include "brush/stroke_driver.h"

#include <algorithm>

#include "brush/brush_state.h"
#include "brush/brush_tool.h"
#include "brush/brushstate_services.h"
#include "brush/method_categories.h"
#include "brush/recorded_stroke.h"
#include "brush/stroke_driver_internal.h"
#include "brush/stroke_driver_services.h"
#include "brush/stroke_tokens.h"
#include "brush/variant_record.h"
#include "layers/marquee_services.h"
#include "layers/selection_marquee.h"
#include "layers/selection_state.h"
#include "mosaic/clone_stroke.h"
#include "platform/okt_geometry.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/paths/path_record.h"
#include "shapes/vector/selection_display.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"
#include "shell/main_event_loop.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"
#include "toolkit/int_rect.h"

namespace {

// Finishes a stroke in a fixed order: stroke_end ends the engine's part, then the recording, draws
// what is still pending, updates the selection for a cloning brush and closes the undo step. The
// helpers work on the shared stroke state, document and target layer, so those stay set until the
// last call clears them. A Multi stroke takes its own branch, where its collected points are
// replayed, while other strokes refresh what is left and may raise the selection warning. Without
// an active stroke nothing happens.
constexpr int16_t kSelectionWarningAlert = 29;
constexpr int16_t kLostSnapshotsMessage = 249;
constexpr int16_t kCloningCategory = 5;
constexpr int16_t kFirstMaskMethod = kMethodFrisket; // the mask methods 28 to 33 warn of nothing
constexpr int16_t kLastMaskMethod = kMethodLinoleum;
constexpr int16_t kSelectionWarningMargin = 10;
constexpr uint32_t kWhite = 0x00FFFFFF;

// The selection's bounds: the rectangle of a rectangular one, else the
// traced outline's.
OktRect selection_bounds(const DocumentRecord& document)
{
    return document.rect_selection ? document.selection_rect : document.marquee_bounds;
}

// True when a gap wider than the margin separates the rectangles on at least one side. With
// bounds.right at 100, a change starting at 110 still counts as near and one starting at 111 is
// beyond.
bool beyond_selection(const OktRect& changed, const OktRect& bounds)
{
    const int16_t m = kSelectionWarningMargin;
    return changed.top > bounds.bottom + m || changed.bottom < bounds.top - m ||
           changed.left > bounds.right + m || changed.right < bounds.left - m;
}

// Caution alert 29 when painting is limited to inside the selection and the
// stroke cannot have reached it.
void warn_of_selection()
{
    const FloaterRecord* target = stroke_target_layer;
    const StrokeState& state = stroke_state;
    const int16_t method = current_variant.pen_type;
    const bool limited =
        target->draw_limit_on && !target->draw_limit_outside && !selection_whole_layer(target);
    if (!limited || script_playing() || (general_prefs().flags & kPrefsFlagSelectionWarning) == 0 ||
        (method >= kFirstMaskMethod && method <= kLastMaskMethod))
        return;
    const bool selected = doc_has_selection(target, nullptr);
    // While changed_first is set, changed_area holds no area yet and must not be compared, so a
    // stroke that changed nothing is not reported as a miss. A limit without any selection warns
    // regardless of the area.
    const bool missed = selected && !state.changed_first &&
                        beyond_selection(state.changed_area, selection_bounds(*stroke_document));
    if (!selected || missed)
        caution_alert(kSelectionWarningAlert);
}

// Cuts the rectangle to the layer in place. One wholly outside comes out inverted, which reads as
// empty: left 120 and right 150 in a layer 100 wide become 120 and 100.
void clip_selection_rect(FloaterRecord* target)
{
    OktRect& rect = target->selection_rect;
    rect.top = std::max<int16_t>(rect.top, 0);
    rect.left = std::max<int16_t>(rect.left, 0);
    rect.bottom = std::min(rect.bottom, target->height);
    rect.right = std::min(rect.right, target->width);
}

// A cloning brush that copies the source's selection: what the stroke
// refreshed becomes part of the selection.
void copy_source_selection()
{
    if (!stroke_copies_source_selection())
        return;
    const BrushVariant& variant = current_variant;
    DocumentRecord* document = stroke_document;
    FloaterRecord* target = stroke_target_layer;
    const StrokeState& state = stroke_state;
    // White paint with clone_sample 0 adds nothing. Neither does a stroke that refreshed nothing,
    // because refreshed_area is unset while refreshed_first holds.
    const bool adds = !(primary_color == kWhite && variant.clone_sample == 0) && !state.refreshed_first;
    if (target == document) {
        if (!list_is_empty(&document->paths))
            clear_paths(document);
        if (adds)
            update_selection_marquee(&state.refreshed_area);
        selection_outline_visible(document, false);
    } else {
        picture_invalidate_rect(document, document->selection_rect);
        target->selection_rect = OktRect{0, 0, target->height, target->width};
        set_selection_whole_layer(target, true);
        if (list_is_empty(&target->paths)) {
            target->selection_rect = state.refreshed_area;
        } else {
            free_path_list(&target->paths);
            if (adds)
                OktUnionRect(&target->selection_rect, &state.refreshed_area, &target->selection_rect);
        }
        selection_outline_visible(target, true);
    }
    // The refreshed area can reach past the target's edges, so the result is cut back whichever
    // branch ran.
    clip_selection_rect(target);
}

void invalidate_marker_bounds()
{
    DocumentRecord* document = stroke_document;
    if (stroke_driver.marker_first || document == nullptr || document->window == nullptr || script_playing())
        return;
    // Works on a copy, so the stored bounds stay as they were. The extra row and column bring the
    // marker's last pixels into the rectangle, whose bottom and right edges are exclusive.
    OktRect marker = stroke_state.marker_bounds;
    ++marker.bottom;
    ++marker.right;
    // OktInvalRect takes no window and acts on the current port, so the document's port must be
    // current until it returns.
    const WindowPortScope scope(document->window);
    OktInvalRect(&marker);
}

void end_engine_stroke()
{
    StrokeState& state = stroke_state;
    // A plug-in's end procedure replaces the engine's end entirely.
    if (state.plugin_end != nullptr) {
        state.plugin_end(&state.dab_context);
        return;
    }
    CBrush* engine = stroke_engine();
    // A collect-only or refused start never began placing dabs, so there is no engine stroke to
    // end.
    if (engine == nullptr || !stroke_driver.placing)
        return;
    IntRect touched;
    engine->EndStroke(&touched);
    CBrush::FlushTouchedRect(touched);
}

void close_stroke_undo()
{
    if (undo_failure_count() > 0)
        alert_message(kLostSnapshotsMessage);
    undo_close_step();
    stroke_undo_snapshot = 0;
    update_menus();
    picture_change_pending = 1;
    picture_change_by_stroke = 1;
}

} // namespace

bool stroke_copies_source_selection()
{
    return current_brush_method() == kCloningCategory &&
           (current_variant.clone_flags & kCloneCopySourceSelection) != 0;
}

void stroke_end()
{
    if (!stroke_driver.active)
        return;
    StrokeState& state = stroke_state;
    const bool multi = current_variant.stroke_type == kStrokeMulti;
    end_engine_stroke();
    record_stroke_end();
    // Both flags are down before the Multi replay below runs. The local copy still decides
    // afterwards what becomes of the recorded points.
    const bool keep_points = state.keep_points;
    state.keep_points = false;
    state.collect_only = false;
    if ((general_prefs().flags & kPrefsFlagCloningHooks) != 0)
        clone_stroke_end();

    if (multi) {
        const std::vector<StrokePoint>& collected = stroke_driver.collected;
        // The span borrows the vector's storage, so the collected points may be cleared only after
        // the replay has returned.
        if (!collected.empty())
            replay_multi_points(StrokePointSpan{collected.data(), int32_t(collected.size())}, 0, 0, true);
        invalidate_marker_bounds();
    } else {
        // The refresh goes before the warning because drawing a water-colour layer can still
        // enlarge changed_area, which the warning judges.
        stroke_update_display();
        warn_of_selection();
    }
    // Needs the last refresh behind it: refreshed_area takes in an area only once that area has
    // been drawn.
    copy_source_selection();

    update_menus();
    if (keep_points) {
        if (multi) {
            recorded_stroke.clear();
            stroke_driver.collected.clear();
        } else {
            center_recorded_stroke();
            record_next_stroke_pending = 0;
        }
    }
    close_stroke_undo();
    // Lowered only after the work above, so that a repeated call returns at the top.
    stroke_driver.active = false;
    clear_stroke_target();
}
