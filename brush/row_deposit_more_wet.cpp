// brush/row_deposit_more_wet.cpp: the row routines of the water-colour
// methods (22 to 24), which change pigment words and the water row, and of
// the digital-wet methods (35 to 37), which paint through wet-paint cells.
#include <algorithm>

#include "brush/row_deposit_laws_internal.h"
#include "brush/row_deposit_more.h"
#include "brush/row_deposit_more_internal.h"
#include "brush/row_deposit_more_wet_internal.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "media/digital_wet.h"

namespace {

using deposit_laws::Forms;
using row_deposit_more::back_at;

constexpr uint32_t kPigmentMax = 1023;

// The 10-bit channel of a pigment word that belongs to colour byte `ch`
// (0 blue, 1 green, 2 red).
inline int32_t pigment_channel(uint32_t word, int ch)
{
    return int32_t((word >> (10 * ch)) & kPigmentMax);
}

// What the water-colour and density-removal routines share per call: the
// mode, the mask value of a pixel (always from the mask row) and the rule
// that a pixel outside the mask stays.
struct MaskedRow {
    bool masked;
    uint32_t invert;
    // The turned mask value of pixel i; 0 (mode 2 on a mask byte of 0, mode 3
    // on 255) means the pixel stays.
    uint32_t value(const DepositRow& row, int32_t i) const
    {
        return masked ? (row.mask_row[i] >> 24) ^ invert : 255;
    }
};

// False when the mode or the count paints nothing.
bool open_row(const DepositRow& row, MaskedRow& mask)
{
    const uint32_t mode = row.mode & kDepositRowMaskModeBits;
    if (mode < 1 || mode > 3 || row.count <= 0)
        return false;
    mask = {mode != 1, mode == 3 ? 255u : 0u};
    return true;
}

// Methods 22 and 24: the pigment moves toward (22) or adds (24) the paint's
// densities by the grain-weighted strength h, each channel kept in 0..1023.
// A weight above 256 can carry a channel past its paint and below 0, which
// is clamped to 0.
template <bool Diffuse> int32_t wet_pigment_row(DepositRow* row, DabPaintRecord* paint)
{
    MaskedRow mask;
    if (!open_row(*row, mask))
        return 0;
    const Forms f = deposit_laws::forms_of(*paint);
    int32_t paint_density[3];
    for (int ch = 0; ch < 3; ++ch)
        paint_density[ch] = f.forward[(f.colour >> (8 * ch)) & 0xFF];
    // The water: the coverage (times the mask) times the variant's opacity and
    // wetness, in that order, in single precision.
    const float opacity = current_variant.opacity;
    const float wetness = current_variant.wetness;
    const float water_unit = mask.masked ? 0.000015379f : 0.003921569f;
    auto* pigment = static_cast<uint32_t*>(row->destination);
    auto* wet = static_cast<float*>(row->float_row);
    for (int32_t i = 0; i < row->count; ++i) {
        const uint32_t c = row->coverage[i];
        const uint32_t m = mask.value(*row, i);
        if (c == 0 || m == 0)
            continue;
        const int32_t g = int32_t(row->grain[i]) - 128;
        const uint32_t factor = uint32_t((int32_t(f.grain257) * g + 0x10000) >> 8) & 0xFFFF;
        const int32_t h = int32_t(mask.masked ? ((((m * factor * f.opacity257) >> 16) * c * 257) >> 16)
                                              : (f.opacity257 * factor * c) >> 16);
        uint32_t word = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const int32_t q = pigment_channel(pigment[i], ch);
            const int32_t moved =
                Diffuse ? q + ((paint_density[ch] * h) >> 8) : q + ((h * (paint_density[ch] - q)) >> 8);
            word |= uint32_t(std::clamp<int32_t>(moved, 0, kPigmentMax)) << (10 * ch);
        }
        pigment[i] = word;
        if (wet != nullptr)
            wet[i] += float(mask.masked ? m * c : c) * opacity * wetness * water_unit;
    }
    return row->count;
}

// The density-removal factor of methods 23 and 36: 0xFFFF less the strength.
uint32_t removal_factor(const Forms& f, uint32_t c, uint32_t m, bool masked)
{
    // 65535 x 255 x 257 = 4,294,836,225: unsigned.
    return masked ? ~((f.opacity16 * m * c) >> 16) & 0xFFFF : 0xFFFF - ((f.opacity16 * c * 257) >> 16);
}

uint32_t scale_pigment(uint32_t word, uint32_t factor)
{
    uint32_t out = 0;
    for (int ch = 0; ch < 3; ++ch)
        out |= ((factor * uint32_t(pigment_channel(word, ch))) >> 16) << (10 * ch);
    return out;
}

template <row_deposit_more::WetMethod M> int32_t digital_wet(DepositRow* row, DabPaintRecord* paint)
{
    // Without its cells the target has nowhere to keep the wet paint.
    auto* cells = static_cast<DigitalWet*>(row->float_row);
    if (cells == nullptr)
        return 0;
    return row_deposit_more::digital_wet_row<M>(*row, *paint, *cells, row_deposit_more::target_is_canvas());
}

} // namespace

int32_t deposit_row_grain_wet_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    return wet_pigment_row<false>(row, paint);
}

int32_t deposit_row_wet_diffuse_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    return wet_pigment_row<true>(row, paint);
}

int32_t deposit_row_wet_remove_density(DepositRow* row, DabPaintRecord* paint)
{
    MaskedRow mask;
    if (!open_row(*row, mask))
        return 0;
    const Forms f = deposit_laws::forms_of(*paint);
    auto* pigment = static_cast<uint32_t*>(row->destination);
    auto* second = static_cast<uint32_t*>(row->float_row);
    for (int32_t i = 0; i < row->count; ++i) {
        const uint32_t c = row->coverage[i];
        const uint32_t m = mask.value(*row, i);
        if (c == 0 || m == 0)
            continue;
        const uint32_t factor = removal_factor(f, c, m, mask.masked);
        pigment[i] = scale_pigment(pigment[i], factor);
        if (second != nullptr)
            second[i] = scale_pigment(second[i], factor);
    }
    return row->count;
}

int32_t deposit_row_digital_wet_remove_density(DepositRow* row, DabPaintRecord* paint)
{
    MaskedRow mask;
    if (!open_row(*row, mask))
        return 0;
    const Forms f = deposit_laws::forms_of(*paint);
    const int32_t limit = row_deposit_more::back_limit(f.forward);
    // Pixels with nothing to remove: white on the canvas, clear on a layer.
    const uint32_t untouched = row_deposit_more::target_is_canvas() ? 0x00FFFFFF : 0;
    auto* dst = static_cast<uint32_t*>(row->destination);
    auto* cells = static_cast<DigitalWet*>(row->float_row);
    for (int32_t i = 0; i < row->count; ++i) {
        const uint32_t c = row->coverage[i];
        if (c == 0 || (dst[i] & 0x00FFFFFF) == untouched)
            continue;
        const uint32_t factor = removal_factor(f, c, mask.masked ? mask.value(*row, i) : 255, mask.masked);
        uint32_t out = dst[i] & 0xFF000000;
        for (int ch = 0; ch < 3; ++ch) {
            const int64_t density = f.forward[(dst[i] >> (8 * ch)) & 0xFF];
            out |= back_at(f.back, (density * factor + 0x8000) >> 16, limit) << (8 * ch);
        }
        dst[i] = out;
        if (cells != nullptr)
            cells->MarkWet(row->x + i, row->y);
    }
    return row->count;
}

int32_t deposit_row_grain_digital_wet_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    return digital_wet<row_deposit_more::WetMethod::GrainSubtractive>(row, paint);
}

int32_t deposit_row_digital_wet_diffuse_subtractive(DepositRow* row, DabPaintRecord* paint)
{
    return digital_wet<row_deposit_more::WetMethod::DiffuseSubtractive>(row, paint);
}
