#include "plugins/host/brush_services.h"

#include "brush/brush_state.h"
#include "brush/stroke_state.h"
#include "mosaic/clone_source.h"
#include "plugins/host/brush_services_internal.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/input_services.h"

namespace {

// The colour-plane pixel of `picture` under the 16.16 point, or `fallback`
// outside it; top byte 0.
uint32_t color_under(FloaterRecord* picture, FixedPoint point, uint32_t fallback)
{
    const int32_t x = point.x >> 16;
    const int32_t y = point.y >> 16;
    if (picture == nullptr || x < 0 || y < 0 || x >= picture->width || y >= picture->height)
        return fallback & 0x00FFFFFF;
    uint32_t pixel = fallback;
    if (klwGetRow(picture, kKlwPlaneColor, int16_t(y), int16_t(x), 1, &pixel) != kKlwNoError)
        pixel = fallback;
    return pixel & 0x00FFFFFF;
}

} // namespace

int32_t klwAdvanceStroke(OktPoint, int16_t)
{
    // The clone point pairs belong to the cloning core; without it there is
    // nothing to advance.
    assert_stroke_thread();
    return kKlwNoError;
}

int32_t klwJitterClonePoint(OktPoint)
{
    assert_stroke_thread();
    return kKlwNoError;
}

int32_t klwGetCloneSource(FloaterRecord** picture, int32_t* offset_v, int32_t* offset_h, uint8_t* composited)
{
    assert_stroke_thread();
    if (picture == nullptr || offset_v == nullptr || offset_h == nullptr || composited == nullptr)
        return kKlwParamError;
    *picture = g_clone_source;
    *offset_v = 0;
    *offset_h = 0;
    *composited = 0;
    return kKlwNoError;
}

bool klwSampleCloneColor(FixedPoint point)
{
    assert_stroke_thread();
    if (g_clone_source == nullptr)
        return false;
    set_paint_color(color_under(g_clone_source, point, primary_color));
    return true;
}

bool clone_dab_fits_buffer(const OktRect& source)
{
    int16_t height = 0, width = 0, row_length = 0;
    uint32_t* buffer = nullptr;
    uint8_t* scratch = nullptr;
    klwGetDabBuffer(&buffer, &height, &width, &scratch, &row_length);
    const int32_t source_height = int32_t(source.bottom) - source.top;
    const int32_t source_width = int32_t(source.right) - source.left;
    if (buffer == nullptr)
        return false; // no dab built: the clone procedure has nothing to fill
    if (source_height <= height && source_width <= width)
        return true;
    alert_message(kAlertCloneDabTooLarge);
    return false;
}

int32_t klwMixColorAtPoint(FixedPoint, int32_t, uint32_t, int32_t, const DabContext*)
{
    // The colour well belongs to the well and mixer code, which the program
    // does not have yet.
    assert_stroke_thread();
    return kKlwNotImplemented;
}

uint32_t klwUpdateBleedColor(uint32_t pickup_color, const DabContext*)
{
    assert_stroke_thread();
    return pickup_color;
}

uint32_t klwGetSourceColor(FixedPoint point, uint32_t color, uint8_t cloning)
{
    assert_stroke_thread();
    if (cloning)
        return color_under(g_clone_source, point, color);
    return color_under(stroke_target_layer, point, color);
}
