// brush/engine_helpers_color.cpp: the colours a bristle or a spray draws
// from: the gradation, the clone source, colour variability, the canvas
// under the brush and the paint well's resaturation and bleed.
#include "brush/engine_helpers.h"

#include "brush/engine_helpers_internal.h"
#include "brush/engtable_services.h"
#include "brush/variant_record.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "materials/gradation.h"
#include "mosaic/clone_mapping.h"
#include "plugins/host/brush_services.h"
#include "raster/layer_stack_sampling.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/raster_sampling.h"

#include <algorithm>

namespace {

// The clone source with the flag that says it is read through its composite.
struct CloneSource {
    FloaterRecord* picture = nullptr;
    bool composited = false;
};

// The two offsets the query also returns are dropped here, so callers pass positions already
// expressed in the source's own pixels.
CloneSource current_clone_source()
{
    CloneSource source;
    int32_t offset_v = 0, offset_h = 0;
    uint8_t composited = 0;
    klwGetCloneSource(&source.picture, &offset_v, &offset_h, &composited);
    // The flag is kept only for a picture that is a document, because callers cast the picture to
    // DocumentRecord whenever it is set.
    source.composited = composited != 0 && source.picture != nullptr && source.picture->is_document;
    return source;
}

// The clone source bilinearly at a 16.16 position; 0 without a source.
uint32_t clone_source_bilinear(const CloneSource& source, int32_t x, int32_t y)
{
    if (source.picture == nullptr)
        return 0;
    if (source.composited)
        return composite_sample_bilinear(static_cast<DocumentRecord*>(source.picture), x, y);
    return layer_sample_bilinear_mmx(source.picture, x, y);
}

// A sample held over white through its transparency byte; top byte 0.
uint32_t sample_over_white(uint32_t pixel)
{
    // The top byte is a transparency: 0 means opaque and the channels pass through unchanged,
    // otherwise each channel is recomputed over white with opacity 255 - t.
    const auto t = int32_t(pixel >> 24);
    if (t == 0)
        return pixel & 0x00FFFFFF;
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        result |= uint32_t(byte_over_white(int32_t((pixel >> shift) & 0xFF), 255 - t)) << shift;
    return result;
}

} // namespace

uint32_t sample_gradation_color(float t)
{
    if (!build_gradation_ramp())
        return 0;
    const uint32_t* ramp = gradation_ramp();
    if (ramp == nullptr)
        return 0;
    // The ramp index is the 16.16 value shifted right by 4, so 0.5 (0x8000) reads entry 2048 and
    // 1.0 reads entry 4096. Values below 0 take the first entry and values above 1.0 the end
    // entry, which keeps the index inside the ramp.
    const int32_t i = brush_fixed(t);
    if (i < 0)
        return ramp[0];
    return ramp[i <= 0x10000 ? i >> 4 : kGradationRampEnd];
}

uint32_t sample_source_layer(float v, float u)
{
    const CloneSource source = current_clone_source();
    if (source.picture == nullptr)
        return 0;
    return clone_source_bilinear(source, brush_fixed(float(source.picture->width) * u),
                                 brush_fixed(float(source.picture->height) * v));
}

uint32_t sample_source_layer_scaled(float v, float u, float)
{
    // An item pyramid belongs to an image-hose nozzle, which no source can
    // carry yet: every source is sampled at its own scale.
    return sample_source_layer(v, u);
}

uint32_t vary_paint_color(uint32_t color)
{
    // The procedure is asked whether it is active before anything else, and Compute rewrites the
    // colour in place. One that works on HLS gets a converted copy, which is turned back to RGB
    // afterwards.
    const ColorProcedure procedure = stroke_state.variability_procedure;
    if (procedure == nullptr || procedure(kColorProcIsActive, &color, nullptr) == 0)
        return color;
    if (procedure(kColorProcWorksOnHls, &color, nullptr) == 0) {
        procedure(kColorProcCompute, &color, nullptr);
        return color;
    }
    uint32_t hls = rgb_to_hls(color);
    procedure(kColorProcCompute, &hls, nullptr);
    return hls_to_rgb(hls);
}

// Tries the sources in a fixed order: a valid mixer pick wins, then the clone source, then the
// selection's mask or the target layer. Only the last group is mixed with the incoming colour by
// the variant's resaturation; mixer and clone colours are returned as read.
uint32_t CBrush::PickUpColor(FixedPoint point, uint32_t color, bool clone, bool map, float pen_x,
                             float pen_y) const
{
    if (mixer_pick_valid()) {
        // The pick is relative to the pen position, and the added half turns truncation into
        // rounding: a point at 10.75 with the pen at 8 gives 3.25, so column 3.
        const float dx = float(point.x) * (1.0f / 65536.0f) - pen_x + 0.5f;
        const float dy = float(point.y) * (1.0f / 65536.0f) - pen_y + 0.5f;
        return mixer_color_at(int32_t(dx), int32_t(dy));
    }
    const bool on_layer = target_layer != nullptr && target_layer != document;
    if (clone) {
        // Masking the low 16 bits floors to a whole pixel, also below zero: -0.5 becomes -1. The
        // layer's origin is then added to reach document coordinates, which has to happen before
        // the clone mapping.
        FixedPoint at{point.x & int32_t(0xFFFF0000u), point.y & int32_t(0xFFFF0000u)};
        if (on_layer) {
            at.x += int32_t(target_layer->h) << 16;
            at.y += int32_t(target_layer->v) << 16;
        }
        if (map)
            sample_clone_source(at, &at);
        const CloneSource source = current_clone_source();
        if (source.picture == nullptr)
            return color;
        const int16_t x = int16_t(at.x >> 16);
        const int16_t y = int16_t(at.y >> 16);
        return source.composited ? composite_pixel(static_cast<DocumentRecord*>(source.picture), x, y)
                                 : layer_get_color_pixel(source.picture, x, y);
    }
    // A resaturation of 1 keeps the incoming colour entirely, so the canvas is not read at all.
    const float resat = current_variant.resat;
    if (resat == 1.0f)
        return color;
    uint32_t sample = 0;
    if (selection != nullptr && selection->kind >= 2 && selection->kind <= 4) {
        // The mask value sits in the top byte and is copied into all three channels as a grey:
        // 0x80 becomes 0x808080.
        const uint32_t value = read_mask_value_wrapped(document, static_cast<MaskRecord*>(selection->mask),
                                                       point.x >> 16, point.y >> 16) >>
                               24;
        sample = value * 0x010101u;
    } else if (target_layer != nullptr) {
        sample = layer_sample_color_bicubic(target_layer, point.x, point.y);
        // A sample with top byte 0 is opaque and hides what lies below, so the composite is
        // fetched only for partly transparent ones. It is read in document coordinates, hence the
        // layer origin added to x and y.
        if (stroke_pick_up_underlying && (sample >> 24) != 0 && document != nullptr) {
            int16_t x = int16_t(point.x >> 16), y = int16_t(point.y >> 16);
            if (on_layer) {
                x = int16_t(x + target_layer->h);
                y = int16_t(y + target_layer->v);
            }
            uint32_t under = composite_pixel_wrapped(document, target_layer, x, y);
            blend_pixel(target_layer, &under, sample);
            sample = under;
        } else if (stroke_floater_transparency) {
            sample = sample_over_white(sample);
        }
    }
    if (resat == 0.0f)
        return sample;
    return mix_colors_dithered_float(sample, color, resat);
}

uint32_t resaturate_color(uint32_t source, uint32_t previous, float resaturation, const StrokeCursor* cursor)
{
    if (resaturation == 1.0f)
        return source;
    // The product is the share of `source`: an expression of 0.5 with resaturation 0.4 moves
    // `previous` one fifth of the way. A resaturation of exactly 1 has already returned, so the
    // expression cannot weaken it.
    const float amount =
        std::clamp(brush_expression(BrushExpression::Resaturation, cursor) * resaturation, 0.0f, 1.0f);
    return mix_colors_dithered_float(previous, source, amount);
}

uint32_t bleed_color(uint32_t color, uint32_t picked, const StrokeCursor* cursor)
{
    const float bleed = current_variant.bleed;
    if (bleed == 0.0f)
        return color;
    // Either factor being 0 returns the colour untouched, without going through the dithered mix;
    // 0.5 times 0.5 moves it a quarter of the way to `picked`.
    const float amount = brush_expression(BrushExpression::Bleed, cursor) * bleed;
    if (amount == 0.0f)
        return color;
    return mix_colors_dithered_float(color, picked, amount);
}
