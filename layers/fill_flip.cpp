// layers/fill_flip.cpp: the Fill command: where the fill goes (the current
// image floater or the canvas, its selection or the whole of it), the
// dialog that chooses the source and opacity, and the area fill itself.
#include "layers/fill_flip.h"

#include "brush/brushtool_services.h"
#include "color/current_colors.h"
#include "layers/area_fills.h"
#include "layers/fill_engine.h"
#include "layers/fill_flip_internal.h"
#include "layers/floater_lifecycle.h"
#include "layers/operation_scope.h"
#include "layers/selection_state.h"
#include "materials/gradation.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/state_binding.h"
#include "script/token_payload.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/menu_state.h"
#include "toolkit/user_abort.h"

double fill_opacity = 1.0;

namespace {

constexpr int16_t kFillCommandUndoLabel = 48;
constexpr int32_t kOpacityFillLength = kScriptTokenHeaderSize + 14;
constexpr int kStateFillSwatch = 128;

// The preserve-transparency option as the command found it, put back on
// every way out (a fill may force it on for its own duration).
class KeepPreserveTransparency {
  public:
    KeepPreserveTransparency() : saved_(general_prefs().preserve_transparency) {}
    ~KeepPreserveTransparency() { general_prefs().preserve_transparency = saved_; }
    KeepPreserveTransparency(const KeepPreserveTransparency&) = delete;
    KeepPreserveTransparency& operator=(const KeepPreserveTransparency&) = delete;

  private:
    uint8_t saved_;
};

// Where the fill goes: the target and the area in its coordinates; false
// when there is nothing to fill.
bool fill_target(DocumentRecord* document, FloaterRecord** target, OktRect* area)
{
    uint8_t rect_only = 0, on_floater = 0, on_mask = 0, whole_layer = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, &on_mask, &whole_layer, 0);
    if (!on_floater) {
        *target = document;
        *area = document->selection_rect;
        return true;
    }
    FloaterRecord* floater = document->current_floater;
    if (floater == nullptr || floater->type == kFloaterGroup)
        return false;
    if (floater->type != kFloaterImage || floater->transform_kind != kTransformNone) {
        if (!confirm_commit_layer(floater))
            return false;
        general_prefs().preserve_transparency = 1;
        floater = document->current_floater;
        if (floater == nullptr || floater->type != kFloaterImage)
            return false;
    }
    *target = floater;
    *area = floater->operation_rect;
    if (whole_layer && !on_mask) {
        OktRect picture{0, 0, document->height, document->width};
        OktOffsetRect(&picture, int16_t(-floater->h), int16_t(-floater->v));
        const OktRect layer{0, 0, floater->height, floater->width};
        (void)OktSectRect(&picture, &layer, area);
    }
    return true;
}

} // namespace

void fill_command(int16_t source, uint8_t record)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    const KeepPreserveTransparency kept;
    const int16_t start_source = fill_source;
    FloaterRecord* target = nullptr;
    OktRect area{};
    if (!fill_target(document, &target, &area))
        return;
    if (source == kFillAskWithDialog && record && !fill_flip_detail::run_fill_dialog(target, area))
        return;
    if (perform_fill(target, area, 0)) {
        if (record)
            record_fill();
        // A layer's whole area may reach past its painted bounds (the
        // selection rectangle here): the view redraws all that was filled.
        OktRect filled = area;
        if (target != document)
            OktOffsetRect(&filled, target->h, target->v);
        OktRect redraw{};
        OktUnionRect(&document->selection_rect, &filled, &redraw);
        picture_invalidate_rect(document, redraw);
        (void)set_picture_changed(&document->changed, &kPictureChanged);
        update_menus();
    } else {
        // No row buffer, no undo step or no weave to lay.
        alert_fill_source_failed(fill_source);
    }
    if (fill_source != start_source) {
        set_state_value(kStateFillSource, fill_source, true);
        redraw_state_objects(kStateFillSwatch, true);
    }
}

bool perform_fill(FloaterRecord* target, OktRect area, uint8_t preview)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || target == nullptr)
        return false;
    fill_state.fill_color = primary_slot.rgb;
    uint8_t rect_only = 0, on_floater = 0, on_mask = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, &on_mask, nullptr, 1);
    const bool gradation = fill_source == kFillSourceGradation;
    bool filled = false;
    if (!rect_only && !on_mask) {
        if (gradation)
            (void)begin_gradation_fill();
        filled = fill_through_selection(target, area, 0, fill_opacity, preview, kFillCommandUndoLabel);
    } else {
        if (gradation)
            setup_gradation_geometry();
        filled = on_mask ? fill_mask_with_source(target, area, fill_opacity, preview, kFillCommandUndoLabel,
                                                 !rect_only)
                         : fill_rect_with_source(target, area, fill_opacity, preview, kFillCommandUndoLabel);
    }
    if (!preview) {
        undo_close_step();
        if (target != document)
            update_dynamic_floaters_above(document, target);
    }
    if (!filled)
        user_cancelled = 0;
    return filled;
}

void record_fill()
{
    ScriptTokenSink sink(nullptr);
    (void)(sink.header(kTokenOpacityFill3, 0, kOpacityFillLength) && sink.word(fill_source) &&
           sink.put(&fill_opacity, sizeof fill_opacity, kItemDouble));
}
