// raster/layer_stack_brush_source.cpp: the colour a stroke takes up from its
// source layer (see layer_stack_sampling.h).
#include "raster/layer_stack_sampling.h"

#include "brush/stroke_state.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "raster/blend_tables.h"
#include "raster/layer_stack_internal.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"

#include <initializer_list>

namespace {

// What the stroke state asks of one sample of layer L.
struct SourceRules {
    FloaterRecord* layer = nullptr;
    int16_t plane = kPlaneColor;
    bool is_target = false;  // L is the layer the stroke paints into
    bool over_white = false; // L's transparency is shown over white
    bool pick_up = false;    // transparent pixels show the colour under L
    void* selection_mask = nullptr;
    bool mask_selection = false; // taps read the selection's mask instead
};

SourceRules source_rules_for(FloaterRecord* layer, int16_t plane)
{
    SourceRules rules;
    rules.layer = layer;
    rules.plane = plane;
    rules.is_target = layer == stroke_target_layer;
    rules.over_white = rules.is_target && stroke_sample_over_white != 0;
    rules.pick_up = stroke_pick_up_underlying != 0 && stroke_document != nullptr;
    rules.mask_selection =
        stroke_selection != nullptr && stroke_selection->kind >= 2 && stroke_selection->kind <= 4;
    rules.selection_mask = rules.mask_selection ? stroke_selection->mask : nullptr;
    return rules;
}

// The pixel's colour as it shows over white: its top byte t is how
// transparent it is. Top byte 0.
uint32_t shown_over_white(uint32_t pixel)
{
    const uint32_t t = pixel >> 24;
    if (t == 0)
        return pixel;
    const uint32_t k = (255 - t) * 257;
    uint32_t result = 0;
    for (const int shift : {16, 8, 0}) {
        const uint32_t v = (pixel >> shift) & 0xFF;
        result |= (255 - (((255 - v) * k + 0x8000) >> 16)) << shift;
    }
    return result;
}

// A pixel of L that is not opaque blended over the document's composite
// under L at the document position: the colour a brush picks up there.
uint32_t picked_up(FloaterRecord* layer, uint32_t pixel, int16_t dx, int16_t dy)
{
    if ((pixel >> 24) == 0)
        return pixel;
    uint32_t under = composite_pixel_wrapped(stroke_document, layer, dx, dy);
    blend_pixel(layer, &under, pixel);
    return under;
}

// One tap of an average: the pixel of L's plane, picked up or shown over white.
uint32_t source_tap(const SourceRules& rules, int16_t x, int16_t y, int16_t dx, int16_t dy)
{
    const uint32_t pixel = layer_get_pixel(rules.layer, rules.plane, x, y);
    if (rules.pick_up)
        return picked_up(rules.layer, pixel, dx, dy);
    return rules.over_white ? shown_over_white(pixel) : pixel;
}

uint8_t mask_value_at(const SourceRules& rules, int16_t x, int16_t y)
{
    return uint8_t(
        read_mask_value_wrapped(rules.layer, static_cast<MaskRecord*>(rules.selection_mask), x, y) >> 24);
}

constexpr uint32_t grey_of(uint32_t value)
{
    return value | value << 8 | value << 16;
}

uint32_t source_single(const SourceRules& rules, int16_t x, int16_t y, int16_t dx, int16_t dy)
{
    if (rules.mask_selection)
        return grey_of(mask_value_at(rules, x, y));
    if (rules.plane != kPlaneColor || !rules.is_target)
        return layer_get_pixel(rules.layer, rules.plane, x, y);
    return source_tap(rules, x, y, dx, dy);
}

// Sums of forward-table values over the taps that count.
struct TapSums {
    int32_t channel[3] = {}; // red, green, blue; a mask's value in the first
    int32_t count = 0;

    void add_colour(uint32_t pixel)
    {
        channel[0] += blend_forward(pixel >> 16);
        channel[1] += blend_forward(pixel >> 8);
        channel[2] += blend_forward(pixel);
        ++count;
    }
    void add_mask(uint8_t value)
    {
        channel[0] += blend_forward(value);
        ++count;
    }
    // back[(sum + (n + 1) / 2) / n] of one channel.
    uint32_t mean(int i) const { return blend_back((channel[i] + (count + 1) / 2) / count); }
    uint32_t colour() const { return mean(0) << 16 | mean(1) << 8 | mean(2); }
};

// Whether a tap at document position (dx, dy) lies inside the selection that
// limits painting: the canvas's selection byte there differs from the
// outside value.
bool tap_inside_selection(DocumentRecord* document, int16_t dx, int16_t dy)
{
    const uint32_t outside = document->draw_limit_outside ? 0xFF : 0;
    // The canvas at the tap; when L is the document itself this is the tap's
    // own pixel, the document's origin being (0, 0).
    const uint32_t canvas = layer_get_color_pixel(document, dx, dy);
    return canvas >> 24 != outside;
}

uint32_t source_averaged(const SourceRules& rules, int16_t x, int16_t y, int16_t dx, int16_t dy,
                         int32_t footprint)
{
    const int16_t k = int16_t(((footprint / 2) + 0x8000) >> 16);
    struct Tap {
        int16_t x, y, dx, dy;
    };
    const Tap taps[5] = {
        {int16_t(x - k), y, int16_t(dx - k), dy},
        {int16_t(x + k), y, int16_t(dx + k), dy},
        {x, int16_t(y - k), dx, int16_t(dy - k)},
        {x, int16_t(y + k), dx, int16_t(dy + k)},
        {x, y, dx, dy}, // the centre comes last: it counts when no other tap did
    };
    DocumentRecord* document = stroke_document;
    const bool limited = rules.is_target && document != nullptr && document->draw_limit_on != 0;
    TapSums sums;
    for (int i = 0; i < 5; ++i) {
        const Tap& tap = taps[i];
        const bool last_chance = i == 4 && sums.count == 0;
        if (limited && !last_chance && !tap_inside_selection(document, tap.dx, tap.dy))
            continue;
        if (rules.mask_selection)
            sums.add_mask(mask_value_at(rules, tap.x, tap.y));
        else
            sums.add_colour(source_tap(rules, tap.x, tap.y, tap.dx, tap.dy));
    }
    return rules.mask_selection ? grey_of(sums.mean(0)) : sums.colour();
}

} // namespace

uint32_t brush_sample_source(FloaterRecord* layer, int16_t plane, int16_t x, int16_t y, int32_t footprint)
{
    const SourceRules rules = source_rules_for(layer, plane);
    const int16_t dx = int16_t(x + layer->h);
    const int16_t dy = int16_t(y + layer->v);
    if (footprint < 0x18000)
        return source_single(rules, x, y, dx, dy);
    return source_averaged(rules, x, y, dx, dy, footprint);
}
