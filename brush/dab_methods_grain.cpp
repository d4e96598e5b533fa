// The directional-grain dab procedure: the paper grain around the dab is
// embossed along the stroke direction, as light falling across the paper, and
// the dab is laid through the method's row routine in the dab work buffers.
#include <algorithm>
#include <cmath>

#include "brush/brush_state.h"
#include "brush/dab_builder.h"
#include "brush/dab_methods.h"
#include "brush/dab_methods_internal.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "materials/paper_grain.h"
#include "plugins/host/brush_services.h"

namespace {

// The kernel last built and what it was built for (never matched at first).
GrainEmbossKernel g_emboss_kernel;
// Starting values for the two cache keys. dab_proc_directional_grain compares both with the
// stroke's direction and pressure, and a difference in either one rebuilds the kernel.
float g_emboss_angle = -1.0f;
int32_t g_emboss_strength = -1;

// Reads the grain of `rect` grown by one pixel on every side, row by row.
void read_grain_around(const OktRect& rect, uint8_t* out)
{
    // The emboss needs a neighbour on every side, so `out` must hold (width + 2) x (height + 2)
    // bytes of the rectangle. `out` advances by this same width, which the caller relies on as its
    // stride.
    const auto width = int16_t(rect.right - rect.left + 2);
    const bool random_lookup = (current_variant.behavior_flags & kBehaviorRandomGrainLookup) != 0;
    // The inclusive end gives the extra row below. The first row and column may be -1 when the dab
    // touches the picture's edge.
    for (int16_t y = int16_t(rect.top - 1); y <= rect.bottom; ++y, out += width) {
        if (!random_lookup) {
            get_paper_grain_row(y, int16_t(rect.left - 1), width, out);
            continue;
        }
        const uint8_t* grain = klwGetPaperGrainAt(int16_t(rect.left - 1), y, width);
        // A row without grain is filled with zeros, so the rows after it keep their places and the
        // emboss reads no stale bytes.
        if (grain != nullptr)
            std::copy_n(grain, width, out);
        else
            std::fill_n(out, width, uint8_t{0});
    }
}

} // namespace

// The outer cells are antisymmetric, so over flat grain they cancel and the centre alone counts.
// With angle 0 and strength 0x8000, s is 0.5 and `total` is 6: the left column weighs -1365, the
// right column 1365 and the centre 8192. `total` cannot reach zero, as sine and cosine are not
// zero together.
GrainEmbossKernel build_grain_emboss_kernel(double angle, int32_t strength)
{
    const double s = strength / 65536.0;
    double d[9];
    double total = 0.0;
    for (int i = 0; i < 9; ++i) {
        const int r = i / 3 - 1;
        const int c = i % 3 - 1;
        d[i] = std::sin(angle) * r + std::cos(angle) * c;
        total += std::fabs(d[i]);
    }
    GrainEmbossKernel kernel;
    for (int i = 0; i < 9; ++i) {
        const double k = i == 4 ? 1.0 - s : s * d[i] / total;
        kernel.weights[i] = int16_t(std::floor(k * 16384.0 + 0.5));
    }
    return kernel;
}

// Reads count + 2 bytes from each of three rows, so column x + 1 of the middle row lies under
// output x. Flat grain 100 with a centre weight of 8192 sums to 819200, which shifts down to 50
// and comes out as 178.
void emboss_grain_row(const GrainEmbossKernel& kernel, const uint8_t* above, int32_t count, int32_t stride,
                      uint8_t* out)
{
    const uint8_t* rows[3] = {above, above + stride, above + 2 * stride};
    for (int32_t x = 0; x < count; ++x) {
        int32_t sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += kernel.weights[i] * rows[i / 3][x + i % 3];
        // The sum can be negative or large, so it is clamped before narrowing to a byte, which
        // would otherwise wrap.
        out[x] = uint8_t(std::clamp(((sum + 2048) >> 14) + 128, 0, 255));
    }
}

void dab_proc_directional_grain(const DabMask* mask, OktPoint point, const OktRect*, FloaterRecord* picture,
                                DabPaintRecord* paint)
{
    const float angle = stroke_state.direction_float;
    const int32_t strength = stroke_state.current_pressure;
    if (angle != g_emboss_angle || strength != g_emboss_strength) {
        g_emboss_kernel = build_grain_emboss_kernel(angle, strength);
        g_emboss_angle = angle;
        g_emboss_strength = strength;
    }

    OktRect dab;
    klwMapDabRect(mask, point, &dab);
    int16_t height = 0, width = 0;
    if (klwGetPictureSize(picture, &height, &width) != kKlwNoError)
        return;
    // `dab` stays unclipped because the mask's rows and columns are counted from it, while `rect`
    // is the part inside the picture.
    const OktRect rect{std::max<int16_t>(dab.top, 0), std::max<int16_t>(dab.left, 0),
                       std::min(dab.bottom, height), std::min(dab.right, width)};
    const DabWorkBuffers& buffers = dab_work_buffers;
    if (rect.bottom <= rect.top || rect.right <= rect.left || buffers.plane_a == nullptr ||
        buffers.bordered_mask == nullptr || buffers.mask == nullptr || paint_procs.row == nullptr)
        return;
    if (current_variant.clone_jitter_amount > 0)
        klwJitterClonePoint(point);
    klwRefreshPictureName();
    // Must succeed before the first pixel is read; on failure the dab ends with the picture's rows
    // unwritten.
    if (klwForEachTargetTile(&rect, picture, kKlwPlaneColor) != kKlwNoError)
        return;

    const auto count = int16_t(rect.right - rect.left);
    const int16_t rows = int16_t(rect.bottom - rect.top);
    read_grain_around(rect, buffers.bordered_mask);
    // Bordered row r is the row above output row r, because the border added one row on top.
    for (int16_t r = 0; r < rows; ++r)
        emboss_grain_row(g_emboss_kernel, buffers.bordered_mask + r * (count + 2), count, count + 2,
                         buffers.mask + r * count);

    // Without a separate mask, the mask row is the destination row itself, so the row routine
    // reads the mask from the pixels it is changing.
    const bool fetch_mask = paint->separate_mask != 0 && buffers.plane_b != nullptr;
    for (int16_t r = 0; r < rows; ++r) {
        const auto y = int16_t(rect.top + r);
        uint32_t* pixels = buffers.plane_a + r * count;
        klwGetRow(picture, kKlwPlaneColor, y, rect.left, count, pixels);
        const uint32_t* mask_row = pixels;
        if (fetch_mask) {
            uint32_t* under = buffers.plane_b + r * count;
            klwGetRow(picture, kKlwPlaneUnder, y, rect.left, count, under);
            mask_row = under;
        }
        DepositRow deposit;
        deposit.mode = uint16_t((paint->mask_mode & kDepositRowMaskModeBits) | kDepositRowHasGrain);
        deposit.count = count;
        deposit.destination = pixels;
        // For a dab with left -5 clipped to 0, the coverage starts five columns into the mask row.
        deposit.coverage = mask->row(y - dab.top) + (rect.left - dab.left);
        deposit.grain = buffers.mask + r * count;
        deposit.mask_row = mask_row;
        deposit.x = rect.left;
        deposit.y = y;
        paint_procs.row(&deposit, paint);
    }
    // The row routine worked in the buffer only; the picture is written after the last row is
    // done.
    for (int16_t r = 0; r < rows; ++r)
        klwPutRow(picture, kKlwPlaneColor, int16_t(rect.top + r), rect.left, count,
                  buffers.plane_a + r * count);
}
