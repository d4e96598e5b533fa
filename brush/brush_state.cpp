// brush/brush_state.cpp: the paint colours and the engines' context colour,
// the dab's factor forms, the method predicates and caution flags, the dab
// area and the dab work buffers.
#include "brush/brush_state.h"

#include "brush/dab_methods.h"
#include "brush/engine_table.h"
#include "brush/variant_record.h"
#include "color/current_colors.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <numbers>

void set_paint_color(uint32_t rgb)
{
    primary_color = rgb;
}

void set_secondary_paint_color(uint32_t rgb)
{
    secondary_color = rgb;
}

uint32_t engine_context_color()
{
    // A result of 0 can mean either that no context exists yet or that the stored colour is black.
    return brush_engine_context != nullptr ? brush_engine_context->engine_color : 0;
}

void set_engine_color()
{
    const int16_t method = current_variant.pen_type;
    // Only these two methods have their colour table rebuilt on a colour change; it is done before
    // the engine is prepared below.
    if (method == kMethodMaskColorize || method == kMethodGrainColorize)
        build_method_color_table();
    // The colour comes from primary_slot and not from primary_color, which may hold the printable
    // equivalent. It must be stored before brush_engine_prepare runs, or the engine would be
    // prepared with the previous colour.
    ensure_brush_engine_context().engine_color = primary_slot.rgb;
    brush_engine_prepare();
}

namespace {

// The 16-bit forms of a 16.16 amount: each a x factor, rounded.
struct DabAmountForms {
    uint16_t x16447, x516, x258, fraction, x257;
};

// The product is taken in 64 bits because an amount of 2.0 times 16447 already exceeds a signed
// 32-bit integer. Adding 0x8000 rounds halves up: 0.5 (0x8000) x 257 is 128.5 and gives 129. The
// cast keeps the low 16 bits, so a result must stay below 65536.
uint16_t scaled_dab_amount(int32_t amount, int32_t factor)
{
    return uint16_t((int64_t(amount) * factor + 0x8000) >> 16);
}

DabAmountForms dab_amount_forms(int32_t amount)
{
    // The values are matched to the fields by position, so this order must follow the struct. The
    // fraction needs its own case because 1.0 is 0x10000, which would wrap to 0 in 16 bits; it
    // becomes 0xFFFF instead.
    return {scaled_dab_amount(amount, 16447), scaled_dab_amount(amount, 516), scaled_dab_amount(amount, 258),
            amount < 0x10000 ? uint16_t(amount) : uint16_t(0xFFFF), scaled_dab_amount(amount, 257)};
}

bool dab_paints_like_static(const BrushVariant& v)
{
    return (v.dab_type >= kDabCircular && v.dab_type <= kLastStaticDabType) ||
           (v.dab_type == kDabRendered && v.brush_source == kBrushSourcePatternOpacity);
}

// Shared by method_is_subtractive and the caution flags. The range tests rely on the numbering of
// the methods: a new method numbered inside one of the ranges counts as density-building without
// any change here.
bool method_builds_density(int16_t method)
{
    return method == kMethodSubtractive || method == kMethodGrainPenSubtractive ||
           method == kMethodGrainBandpassSubtractive || method == kMethodBandpassSubtractive ||
           (method >= kMethodRemoveDensity && method <= kMethodWetDiffuseSubtractive) ||
           (method >= kMethodGrainDigitalWetSubtractive && method <= kMethodDigitalWetDiffuseSubtractive);
}

} // namespace

void set_dab_grain(int32_t grain)
{
    const DabAmountForms f = dab_amount_forms(grain);
    DabPaintRecord& r = dab_paint_record;
    r.grain = grain;
    r.grain16447 = f.x16447;
    r.grain516 = f.x516;
    r.grain258 = f.x258;
    r.grain16 = f.fraction;
    r.grain257 = f.x257;
}

// Keeps the six opacity fields in step in the same way. At 1.0 each multiplied form equals its
// factor, while opacity16 is 0xFFFF.
void set_dab_opacity(int32_t opacity)
{
    const DabAmountForms f = dab_amount_forms(opacity);
    DabPaintRecord& r = dab_paint_record;
    r.opacity = opacity;
    r.opacity16447 = f.x16447;
    r.opacity516 = f.x516;
    r.opacity258 = f.x258;
    r.opacity16 = f.fraction;
    r.opacity257 = f.x257;
}

// This can differ from method_caution_subtractive: a Rendered dab with the PatternOpacity source
// and a density method is subtractive here, yet update_method_caution_flags clears the flag for
// it.
bool method_is_subtractive()
{
    const BrushVariant& v = current_variant;
    return v.stroke_type != kStrokeImageHose && dab_paints_like_static(v) &&
           method_builds_density(v.pen_type);
}

bool current_method_uses_grain()
{
    return current_variant.UsesGrain();
}

// Both flags hold what the last update_method_caution_flags call found; a change to
// current_variant does not reach them until the next call.
bool method_caution_subtractive = false;
bool method_caution_cover = false;

namespace {

// The methods that lay colour over what is there.
bool method_covers(int16_t method)
{
    switch (method) {
    case kMethodOpacity:
    case kMethodGrainFlatOpacity:
    case 5:
    case kMethodGrainThresholdOverwrite:
    case kMethodGrainBandpassOpacity:
    case kMethodCloneOpacity:
    case kMethodGrainCloneOpacity:
    case kMethodGrainCloneBandpassOpacity:
        return true;
    default:
        return false;
    }
}

} // namespace

void update_method_caution_flags()
{
    const BrushVariant& v = current_variant;
    const bool dynamic = v.dab_type > kLastStaticDabType;
    // Here a Rendered dab counts as static unless it draws with the
    // PatternOpacity source, the reverse of method_is_subtractive.
    const bool covers_as_dynamic =
        dynamic && (v.dab_type != kDabRendered || v.brush_source == kBrushSourcePatternOpacity);
    // The method is not consulted on this path, so even a density-building method leaves the
    // subtractive flag clear.
    if (v.stroke_type == kStrokeImageHose || covers_as_dynamic) {
        method_caution_subtractive = false;
        method_caution_cover = true;
        return;
    }
    // A method found in neither list leaves both flags false.
    method_caution_subtractive = method_builds_density(v.pen_type);
    method_caution_cover = method_covers(v.pen_type);
}

double dab_area()
{
    const BrushVariant& v = current_variant;
    double scale = 1.0;
    switch (v.profile) {
    case kProfileCusp:
        scale = 0.25;
        break;
    case kProfileCubic:
    case kProfileLinear:
        scale = 0.5;
        break;
    case kProfileRounded:
        scale = 0.75;
        break;
    default:
        break;
    }
    // The profile scales the radius, so the area changes by the square of the scale. A Cusp dab of
    // radius 10 and thinness 1 has r = 2.5 and an area of about 19.6, one sixteenth of the
    // unscaled 314.2.
    const double r = double(v.radius) * scale;
    return std::numbers::pi * r * r * double(v.thinness);
}

int16_t current_brush_profile()
{
    return int16_t(current_variant.profile);
}

namespace {

// The blocks behind dab_work_buffers; a failed allocation leaves its block null.
struct OwnedWorkBuffers {
    std::unique_ptr<uint32_t[]> plane_a, plane_b;
    std::unique_ptr<uint8_t[]> row_table, row_bytes;
    std::unique_ptr<uint32_t[]> bounds_planes[4];
    std::unique_ptr<uint8_t[]> bordered_mask, mask;
};

OwnedWorkBuffers g_owned_buffers;
// Holds plain pointers into g_owned_buffers, which alone frees the blocks. They stay valid until
// the next alloc_dab_work_buffers call.
DabWorkBuffers g_work_buffers;

template <class T> std::unique_ptr<T[]> alloc_work_block(int64_t count)
{
    // An empty size gives null just as a failed allocation does. The division keeps the byte count
    // from overflowing, and the block's contents start out uninitialized.
    if (count <= 0 || uint64_t(count) > SIZE_MAX / sizeof(T))
        return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[std::size_t(count)]);
}

} // namespace

const DabWorkBuffers& dab_work_buffers = g_work_buffers;

void alloc_dab_work_buffers(int32_t largest_width, int32_t largest_height, OktRect bounds)
{
    // Freeing first means the old and new blocks are not held at the same time. Until
    // g_work_buffers is refilled below, its pointers still name the freed blocks, so nothing may
    // read them in between.
    g_owned_buffers = OwnedWorkBuffers{};
    // Negative sizes become 0, and 64-bit sides keep the products below from overflowing 32 bits.
    const int64_t w = std::max(largest_width, 0);
    const int64_t h = std::max(largest_height, 0);
    const int64_t bw = std::max(int32_t(bounds.right) - bounds.left, 0);
    const int64_t bh = std::max(int32_t(bounds.bottom) - bounds.top, 0);
    OwnedWorkBuffers& o = g_owned_buffers;
    o.plane_a = alloc_work_block<uint32_t>(w * h);
    o.plane_b = alloc_work_block<uint32_t>(w * h);
    // For h = 20 this is 328 bytes. The constant 8 means that even an empty dab asks for a block
    // here.
    o.row_table = alloc_work_block<uint8_t>(16 * h + 8);
    o.row_bytes = alloc_work_block<uint8_t>(h);
    for (auto& plane : o.bounds_planes)
        plane = alloc_work_block<uint32_t>(bw * bh);
    // Leaves room for one extra cell on every side: a 10 x 10 mask takes 12 x 12 = 144 bytes.
    o.bordered_mask = alloc_work_block<uint8_t>((w + 2) * (h + 2));
    o.mask = alloc_work_block<uint8_t>(w * h);

    DabWorkBuffers& b = g_work_buffers;
    // The sizes are stored even when an allocation failed, so users must test a block's pointer
    // and not its dimensions.
    b.width = int32_t(w);
    b.height = int32_t(h);
    b.bounds_width = int32_t(bw);
    b.bounds_height = int32_t(bh);
    b.plane_a = o.plane_a.get();
    b.plane_b = o.plane_b.get();
    b.row_table = o.row_table.get();
    b.row_bytes = o.row_bytes.get();
    for (int i = 0; i < 4; ++i)
        b.bounds_planes[i] = o.bounds_planes[i].get();
    b.bordered_mask = o.bordered_mask.get();
    b.mask = o.mask.get();
}

bool brush_work_buffers_ready()
{
    const BrushVariant& v = current_variant;
    if (v.dab_type > kLastStaticDabType || v.stroke_type == kStrokeImageHose)
        return true;
    const DabProcedure dab = paint_procs.dab;
    // The installed procedure decides which planes matter, so paint_procs must already belong to
    // the current variant when this is called.
    const bool directional = dab == dab_proc_directional_grain;
    // Under any other method the clone procedure is not held back by a missing plane A.
    const bool buffered_clone = dab == dab_proc_clone && (v.pen_type == kMethodGrainCloneBandpassOpacity ||
                                                          v.pen_type == kMethodCloneDrop);
    if (g_work_buffers.plane_a == nullptr && (directional || buffered_clone))
        return false;
    // The directional-grain procedure reads the separate mask plane into plane B.
    return !(g_work_buffers.plane_b == nullptr && directional && dab_paint_record.separate_mask != 0);
}
