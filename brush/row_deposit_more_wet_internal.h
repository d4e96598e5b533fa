// brush/row_deposit_more_wet_internal.h: the digital-wet row routines over
// any store of wet-paint cells, so that their arithmetic can be run on cells
// of a test's own as well as on a layer's DigitalWet.
//
// `Cells` answers GetAmount, IsWet, GetCell (x, y) and takes SetColor,
// SetAmount and MarkWet (x, y, ...), as DigitalWet does.
#pragma once
#include <cstdint>

#include "brush/row_deposit_laws_internal.h"
#include "brush/row_deposit_more_internal.h"
#include "brush/stroke_state.h"

namespace row_deposit_more {

enum class WetMethod : uint8_t { GrainSubtractive, DiffuseSubtractive }; // 35, 37

// The new amount of a cell: the coverage replaces an odd amount when it is
// odd and smaller, and an even one when it is odd or larger.
inline uint32_t wet_amount(uint32_t a, uint32_t c)
{
    const bool replace = (a & 1) != 0 ? ((c & 1) != 0 && c < a) : ((c & 1) != 0 || c > a);
    return replace ? c : a;
}

// Lays one row of method 35 or 37 through `cells`. `canvas`: the target is
// the document itself (the destination's top byte survives); on a layer a
// fully transparent pixel is taken as opaque white and written opaque.
template <WetMethod M, class Cells>
int32_t digital_wet_row(const DepositRow& row, const DabPaintRecord& paint, Cells& cells, bool canvas)
{
    const uint32_t mode = row.mode & kDepositRowMaskModeBits;
    if (mode < 1 || mode > 3 || row.count <= 0)
        return 0;
    const deposit_laws::Forms f = deposit_laws::forms_of(paint);
    const int32_t limit = back_limit(f.forward);
    const bool masked = mode != 1;
    const uint32_t invert = mode == 3 ? 255 : 0;
    auto* dst = static_cast<uint32_t*>(row.destination);
    // (opacity257 x opacity_frac) >> 16 at most 257: the products below stay small.
    const int32_t strength = int32_t((f.opacity257 * f.opacity16) >> 16);
    for (int32_t i = 0; i < row.count; ++i) {
        const uint32_t c = row.coverage[i];
        if (c == 0)
            continue;
        uint32_t m = 0;
        if (masked) {
            m = (row.mask_row[i] >> 24) ^ invert;
            if (m == 0)
                continue;
        }
        const int32_t x = row.x + i, y = row.y;
        uint32_t pixel = dst[i];
        const bool fresh = !canvas && (pixel >> 24) == 255;
        if (fresh)
            pixel = 0x00FFFFFF;
        const uint32_t amount = wet_amount(cells.GetAmount(x, y), c);
        if (!cells.IsWet(x, y))
            cells.SetColor(x, y, pixel & 0x00FFFFFF);
        // The grain factor less its midpoint: -128 .. 127.
        const int32_t grain = int32_t(deposit_laws::grain_factor(row.grain[i], f.grain_amount)) - 128;
        uint32_t out = 0;
        if constexpr (M == WetMethod::GrainSubtractive) {
            int32_t weight;
            if (masked)
                weight = int32_t(m) * (((strength * grain) >> 8) + 256) >> 8;
            else
                weight = ((strength * grain + 0x10000) >> 8) & 0xFFFF;
            const uint32_t stored = cells.GetCell(x, y);
            for (int ch = 0; ch < 3; ++ch) {
                const int32_t base = f.forward[(stored >> (8 * ch)) & 0xFF];
                const int32_t now = f.forward[(pixel >> (8 * ch)) & 0xFF];
                const int32_t paint_density = f.forward[(f.colour >> (8 * ch)) & 0xFF];
                const int32_t delta = now > base ? now - base : 0;
                const int32_t mixed =
                    delta + ((int32_t(f.opacity16 >> 1) * (paint_density - delta) + 0x4000) >> 15);
                out |= back_at(f.back, base + ((int64_t(weight) * mixed) >> 8), limit) << (8 * ch);
            }
        } else {
            const int32_t factor = ((int32_t(f.opacity257) * grain + 0x10000) >> 8) & 0xFFFF;
            const uint32_t h =
                masked ? (m * uint32_t(factor) * f.opacity257) >> 16 : (f.opacity16 * uint32_t(factor)) >> 16;
            for (int ch = 0; ch < 3; ++ch) {
                const int32_t now = f.forward[(pixel >> (8 * ch)) & 0xFF];
                const int32_t paint_density = f.forward[(f.colour >> (8 * ch)) & 0xFF];
                out |= back_at(f.back, now + ((int64_t(paint_density) * h) >> 8), limit) << (8 * ch);
            }
        }
        dst[i] = out | (fresh ? 0 : pixel & 0xFF000000);
        cells.SetAmount(x, y, uint8_t(amount));
        cells.MarkWet(x, y);
    }
    return row.count;
}

} // namespace row_deposit_more
