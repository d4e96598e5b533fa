// brush/stroke_tokens_checks.cpp: the refusals a stroke passes before it
// paints, shared by a brush click in a document window and a played
// stroke_start token. The two differ where a user is there to ask: a click
// asks and paints nothing, a played script builds, skips or stops.
#include "brush/stroke_tokens.h"

#include "brush/build_state.h"
#include "brush/dab_builder.h"
#include "brush/variant_record.h"
#include "layers/channel_list.h"
#include "media/nozzle.h"
#include "mosaic/clone_source.h"
#include "raster/picture.h"
#include "script/enable_rule_services.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/document_input.h"
#include "shell/input_services.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kBuildBrushAlert = 3;
constexpr int16_t kNoCloneSourceAlert = 30;
constexpr int16_t kPlaybackNoCloneSourceAlert = 110;
constexpr int16_t kWatercolourLayerAlert = 130;
constexpr int16_t kNoNozzleAlert = 136;
constexpr int16_t kWatercolourMaskAlert = 218;
constexpr int16_t kGroupLayerAlert = 219;
constexpr int16_t kHiddenChannelMessage = 301;
constexpr int16_t kLiquidInkMaskMessage = 625;
constexpr int16_t kLiquidInkLayerMessage = 627;
constexpr int16_t kWatercolourBrushMessage = 641;
constexpr int16_t kMaskMethodMessage = 643;

constexpr int16_t kAnswerFirst = 1;
constexpr int16_t kAnswerCancel = 2;
constexpr uint32_t kVariantDryFlag = kDabFlagPenPicture; // the variant cannot paint on a water-colour layer
constexpr int16_t kCloningMethodCategory = 5;
constexpr int16_t kImageHoseStroke = 3;

bool between(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// A channel of kinds 1 to 4 is current: the stroke would paint a mask.
bool mask_channel(int16_t kind)
{
    return between(kind, 1, 4);
}

bool current_floater_of_type(const DocumentRecord& document, int16_t type)
{
    return document.current_floater != nullptr && document.current_floater->type == type;
}

int16_t refuse_with_alert(int16_t alert_id)
{
    stop_alert(alert_id);
    return alert_id;
}

int16_t refuse_with_message(int16_t index)
{
    alert_message(index);
    return index;
}

// Builds the stale dab; the Build button goes off once it is built.
void build_stale_dab()
{
    if (build_current_dab(true) != kDabBuildDone)
        return;
    brush_build_if_stale();
    enable_state_objects(false, kStateBuiltBrush, true);
}

// A click builds a stale dab on the user's word and paints nothing; a
// played stroke is skipped when its dab could not be built.
int16_t check_dab(StrokeCheckCaller caller, StrokeCheckResult& result)
{
    if (!brush_needs_rebuild())
        return 0;
    if (caller == StrokeCheckCaller::Click) {
        if (caution_alert(kBuildBrushAlert) == kAnswerFirst)
            build_stale_dab();
        return kBuildBrushAlert;
    }
    build_stale_dab();
    result.skip = result.skip || brush_needs_rebuild();
    return 0;
}

// A cloning brush without a clone source: a click is refused; a played
// stroke is skipped, or the playback cancelled when the user says so.
int16_t check_clone_source(StrokeCheckCaller caller, StrokeCheckResult& result)
{
    if (!variant_is_cloning() || g_clone_source != nullptr)
        return 0;
    if (caller == StrokeCheckCaller::Click)
        return refuse_with_alert(kNoCloneSourceAlert);
    if (stop_alert(kPlaybackNoCloneSourceAlert) == kAnswerCancel) {
        user_cancelled = 1;
        return kPlaybackNoCloneSourceAlert;
    }
    result.skip = true;
    return 0;
}

// Another brush on a water-colour layer. A click on the brush creator's
// canvas leaves the layer, and a click allows a dry brush nowhere and the
// other brushes only with the canvas selection or a layer mask current.
int16_t check_other_brush_on_watercolour(DocumentRecord* document, int16_t channel, StrokeCheckCaller caller)
{
    if (caller == StrokeCheckCaller::Playback)
        return refuse_with_alert(kWatercolourLayerAlert);
    if (document->brush_creator_canvas) {
        leave_wet_layer_for_variant(document);
        return 0;
    }
    if ((current_variant.dab_flags & kVariantDryFlag) != 0)
        return refuse_with_message(kWatercolourBrushMessage);
    if (channel != 1 && channel != 4)
        return refuse_with_alert(kWatercolourLayerAlert);
    return 0;
}

// Water-colour brushes paint on a water-colour layer, which is made when
// needed; other brushes do not paint on one.
int16_t check_watercolour(DocumentRecord* document, int16_t channel, StrokeCheckCaller caller)
{
    if (variant_is_watercolour()) {
        if (mask_channel(channel))
            return refuse_with_alert(kWatercolourMaskAlert);
        if (!current_floater_of_type(*document, kFloaterWaterColor))
            watercolor_layer_create();
        return 0;
    }
    if (!current_floater_of_type(*document, kFloaterWaterColor))
        return 0;
    return check_other_brush_on_watercolour(document, channel, caller);
}

// The same for liquid ink. A click allows another brush with the layer
// mask current, and on the brush creator's canvas leaves the layer.
int16_t check_liquid_ink(DocumentRecord* document, int16_t channel, StrokeCheckCaller caller)
{
    if (variant_is_liquid_ink()) {
        if (mask_channel(channel))
            return refuse_with_message(kLiquidInkMaskMessage);
        if (!current_floater_of_type(*document, kFloaterLiquidInk))
            liquid_ink_layer_create();
        return 0;
    }
    if (!current_floater_of_type(*document, kFloaterLiquidInk))
        return 0;
    if (caller == StrokeCheckCaller::Click) {
        if (channel == 4)
            return 0;
        if (document->brush_creator_canvas) {
            leave_wet_layer_for_variant(document);
            return 0;
        }
    }
    return refuse_with_message(kLiquidInkLayerMessage);
}

// A hidden channel other than the canvas selection is not painted into; a
// click also paints a hidden layer mask.
int16_t check_hidden_channel(DocumentRecord* document, int16_t channel, StrokeCheckCaller caller)
{
    if (channel < 0 || channel == 1 || channel_is_visible(get_current_channel(document)))
        return 0;
    if (caller == StrokeCheckCaller::Click && channel == 4)
        return 0;
    return refuse_with_message(kHiddenChannelMessage);
}

bool image_hose_without_nozzle()
{
    return current_variant.stroke_type == kImageHoseStroke && !nozzle_loaded();
}

// An image hose needs a nozzle. A click paints nothing even when the user
// made one; a played stroke goes on with it.
int16_t check_nozzle(StrokeCheckCaller caller)
{
    if (!image_hose_without_nozzle())
        return 0;
    const bool made = image_hose_nozzle_ready();
    return made && caller == StrokeCheckCaller::Playback ? 0 : kNoNozzleAlert;
}

} // namespace

bool variant_is_watercolour()
{
    const int32_t dab = current_variant.dab_type;
    return (dab < 4 && between(current_variant.pen_type, 22, 24)) || between(dab, 18, 22);
}

bool variant_is_cloning()
{
    return current_method_category() == kCloningMethodCategory || use_clone_color_on();
}

bool variant_is_liquid_ink()
{
    return between(current_variant.dab_type, 13, 17);
}

bool image_hose_nozzle_ready()
{
    if (!image_hose_without_nozzle())
        return true;
    if (caution_alert(kNoNozzleAlert) != kAnswerFirst)
        return false;
    nozzle_define_from_front();
    return nozzle_loaded();
}

StrokeCheckResult check_stroke_start(DocumentRecord* document, StrokeCheckCaller caller)
{
    StrokeCheckResult result;
    const auto refused = [&result](int16_t refusal) {
        result.refusal = refusal;
        return refusal != 0;
    };
    if (refused(check_dab(caller, result)) || refused(check_clone_source(caller, result)))
        return result;
    const int16_t channel = document_current_channel_kind(document);
    if (refused(check_watercolour(document, channel, caller)) ||
        refused(check_liquid_ink(document, channel, caller)))
        return result;
    if (between(current_variant.pen_type, 35, 37) && mask_channel(channel)) {
        result.refusal = refuse_with_message(kMaskMethodMessage);
        return result;
    }
    if (refused(check_hidden_channel(document, channel, caller)) || refused(check_nozzle(caller)))
        return result;
    if (current_floater_of_type(*document, kFloaterGroup))
        result.refusal = refuse_with_alert(kGroupLayerAlert);
    return result;
}
