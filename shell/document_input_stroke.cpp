// shell/document_input_stroke.cpp: the checks a brush click passes before
// it paints, and the wet layers a variant needs.
#include "brush/dab_builder.h"
#include "brush/stroke_driver.h"
#include "brush/variant_record.h"
#include "platform/okt_events.h"
#include "raster/picture.h"
#include "script/enable_rule_services.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/document_input.h"
#include "shell/document_input_internal.h"
#include "shell/input_services.h"

namespace {

constexpr int16_t kBuildBrushAlert = 3;
constexpr int16_t kNoCloneSourceAlert = 30;
constexpr int16_t kWatercolourLayerAlert = 130;
constexpr int16_t kNoNozzleAlert = 136;
constexpr int16_t kWatercolourMaskAlert = 218;
constexpr int16_t kGroupLayerAlert = 219;
constexpr int16_t kHiddenChannelMessage = 301;
constexpr int16_t kLiquidInkMaskMessage = 625;
constexpr int16_t kLiquidInkLayerMessage = 627;
constexpr int16_t kWatercolourBrushMessage = 641;
constexpr int16_t kMaskMethodMessage = 643;

constexpr int kBuiltBrushState = 18;                     // controls that show the brush needs building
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

// Check 1: a stale dab is built on the user's word, and the click paints nothing.
int16_t check_dab()
{
    if (!brush_needs_rebuild())
        return 0;
    if (caution_alert(kBuildBrushAlert) == 1 && build_current_dab(true) == kDabBuildDone) {
        brush_build_if_stale();
        enable_state_objects(false, kBuiltBrushState, true);
    }
    return kBuildBrushAlert;
}

// Check 3: water-colour brushes paint on a water-colour layer, which is made
// when needed; other brushes do not paint on one.
int16_t check_watercolour(DocumentRecord* document, int16_t channel)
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

// Check 4: the same for liquid ink.
int16_t check_liquid_ink(DocumentRecord* document, int16_t channel)
{
    if (variant_is_liquid_ink()) {
        if (mask_channel(channel))
            return refuse_with_message(kLiquidInkMaskMessage);
        if (!current_floater_of_type(*document, kFloaterLiquidInk))
            liquid_ink_layer_create();
        return 0;
    }
    if (!current_floater_of_type(*document, kFloaterLiquidInk) || channel == 4)
        return 0;
    if (document->brush_creator_canvas) {
        leave_wet_layer_for_variant(document);
        return 0;
    }
    return refuse_with_message(kLiquidInkLayerMessage);
}

// Check 7: an image hose needs a nozzle; the user may make the front
// picture the nozzle, and the click paints nothing.
int16_t check_nozzle()
{
    if (current_variant.stroke_type != kImageHoseStroke || nozzle_loaded())
        return 0;
    if (caution_alert(kNoNozzleAlert) == 1)
        nozzle_define_from_front();
    return kNoNozzleAlert;
}

} // namespace

bool variant_is_watercolour()
{
    const int32_t dab = current_variant.dab_type;
    return (dab < 4 && between(current_variant.pen_type, 22, 24)) || between(dab, 18, 22);
}

bool variant_is_cloning()
{
    return brush_method_category() == kCloningMethodCategory || use_clone_color_on();
}

bool variant_is_liquid_ink()
{
    return between(current_variant.dab_type, 13, 17);
}

int16_t run_stroke_checks(DocumentRecord* document)
{
    if (const int16_t refused = check_dab(); refused != 0)
        return refused;
    if (variant_is_cloning() && g_clone_source == nullptr)
        return refuse_with_alert(kNoCloneSourceAlert);
    const int16_t channel = document_current_channel_kind(document);
    if (const int16_t refused = check_watercolour(document, channel); refused != 0)
        return refused;
    if (const int16_t refused = check_liquid_ink(document, channel); refused != 0)
        return refused;
    if (between(current_variant.pen_type, 35, 37) && mask_channel(channel))
        return refuse_with_message(kMaskMethodMessage);
    if (channel >= 0 && !channel_is_visible(document) && channel != 1 && channel != 4)
        return refuse_with_message(kHiddenChannelMessage);
    if (const int16_t refused = check_nozzle(); refused != 0)
        return refused;
    if (current_floater_of_type(*document, kFloaterGroup))
        return refuse_with_alert(kGroupLayerAlert);
    if (brush_target_unpaintable())
        return refuse_with_message(kInputUnpaintableMessage);
    return 0;
}

void leave_wet_layer_for_variant(DocumentRecord*)
{
    if (variant_is_liquid_ink())
        liquid_ink_layer_create();
    else if (variant_is_watercolour())
        watercolor_layer_create();
    else
        exit_layer_adjuster();
}
