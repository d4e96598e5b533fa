// brush/brush_state.cpp: the paint colours and the engines' context colour.
#include "brush/brush_state.h"

#include "brush/engine_table.h"
#include "brush/variant_record.h"
#include "color/current_colors.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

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
    return brush_engine_context != nullptr ? brush_engine_context->engine_color : 0;
}

void set_engine_color()
{
    ensure_brush_engine_context().engine_color = primary_slot.rgb;
    brush_engine_prepare();
}

namespace {

// The 16-bit forms of a 16.16 amount: each a x factor, rounded.
struct DabAmountForms {
    uint16_t x16447, x516, x258, fraction, x257;
};

uint16_t scaled_dab_amount(int32_t amount, int32_t factor)
{
    return uint16_t((int64_t(amount) * factor + 0x8000) >> 16);
}

DabAmountForms dab_amount_forms(int32_t amount)
{
    return {scaled_dab_amount(amount, 16447), scaled_dab_amount(amount, 516), scaled_dab_amount(amount, 258),
            amount < 0x10000 ? uint16_t(amount) : uint16_t(0xFFFF), scaled_dab_amount(amount, 257)};
}

bool dab_paints_like_static(const BrushVariant& v)
{
    return (v.dab_type >= kDabCircular && v.dab_type <= kLastStaticDabType) ||
           (v.dab_type == kDabRendered && v.brush_source == kBrushSourcePatternOpacity);
}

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

bool method_is_subtractive()
{
    const BrushVariant& v = current_variant;
    return v.stroke_type != kStrokeImageHose && dab_paints_like_static(v) &&
           method_builds_density(v.pen_type);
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
DabWorkBuffers g_work_buffers;

template <class T> std::unique_ptr<T[]> alloc_work_block(int64_t count)
{
    if (count <= 0 || uint64_t(count) > SIZE_MAX / sizeof(T))
        return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[std::size_t(count)]);
}

} // namespace

const DabWorkBuffers& dab_work_buffers = g_work_buffers;

void alloc_dab_work_buffers(int32_t largest_width, int32_t largest_height, OktRect bounds)
{
    g_owned_buffers = OwnedWorkBuffers{};
    const int64_t w = std::max(largest_width, 0);
    const int64_t h = std::max(largest_height, 0);
    const int64_t bw = std::max(int32_t(bounds.right) - bounds.left, 0);
    const int64_t bh = std::max(int32_t(bounds.bottom) - bounds.top, 0);
    OwnedWorkBuffers& o = g_owned_buffers;
    o.plane_a = alloc_work_block<uint32_t>(w * h);
    o.plane_b = alloc_work_block<uint32_t>(w * h);
    o.row_table = alloc_work_block<uint8_t>(16 * h + 8);
    o.row_bytes = alloc_work_block<uint8_t>(h);
    for (auto& plane : o.bounds_planes)
        plane = alloc_work_block<uint32_t>(bw * bh);
    o.bordered_mask = alloc_work_block<uint8_t>((w + 2) * (h + 2));
    o.mask = alloc_work_block<uint8_t>(w * h);

    DabWorkBuffers& b = g_work_buffers;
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
