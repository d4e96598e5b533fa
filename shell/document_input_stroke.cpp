// shell/document_input_stroke.cpp: the checks a brush click passes before
// it paints, and the wet layers a variant needs. The checks themselves are
// the brush engine's, shared with played strokes.
#include "brush/stroke_driver.h"
#include "brush/stroke_tokens.h"
#include "layers/floater_picking.h"
#include "media/liquid_ink_layer.h"
#include "media/watercolor_layer.h"
#include "shell/alerts.h"
#include "shell/document_input.h"
#include "shell/document_input_internal.h"
#include "shell/input_services.h"

int16_t run_stroke_checks(DocumentRecord* document)
{
    const StrokeCheckResult checks = check_stroke_start(document, StrokeCheckCaller::Click);
    if (checks.refusal != 0)
        return checks.refusal;
    if (brush_target_unpaintable()) {
        alert_message(kInputUnpaintableMessage);
        return kInputUnpaintableMessage;
    }
    return 0;
}

void leave_wet_layer_for_variant(DocumentRecord* document)
{
    if (variant_is_liquid_ink())
        (void)liquid_ink_layer_create(0);
    else if (variant_is_watercolour())
        watercolor_layer_create(1);
    else
        exit_layer_adjuster(document, true);
}
