// The drop procedures: each covered pixel takes the picture from a point
// dragged back along the stroke direction, by its coverage (and grain), then
// is tinted toward the paint colour by the opacity. All pixels are sampled
// from the picture as it was before the dab (a first pass into the work
// buffer), and written back in a second pass.
#include <algorithm>

#include "brush/brush_state.h"
#include "brush/dab_builder.h"
#include "brush/dab_methods.h"
#include "brush/dab_methods_internal.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "platform/okt_fixmath.h"
#include "plugins/host/brush_services.h"
#include "raster/pixel_colour.h"

namespace {

struct DropKind {
    bool grain = false;    // the weight includes the paper grain
    bool bilinear = false; // samples between pixels (else the nearest pixel)
};

DropKind drop_kind(int16_t method)
{
    return {method == kMethodGrainDrop || method == kMethodHardGrainDrop,
            method == kMethodDrop || method == kMethodGrainDrop};
}

// The drag per unit of weight, 16.16, along the stroke direction.
FixedPoint unit_drag(const DabPaintRecord& paint, bool grain)
{
    const bool masked = paint.mask_mode == 2 || paint.mask_mode == 3;
    const int32_t n = grain ? (masked ? 0xFD02 : 0xFE01) : (masked ? 0xFE01 : 0xFF00);
    const int32_t length = OktFixMul(paint.grain, current_dab_size);
    const int32_t cos16 = OktFracCos(stroke_state.direction) >> 14;
    const int32_t sin16 = OktFracSin(stroke_state.direction) >> 14;
    return {OktFixDiv(OktFixMul(length, cos16), n), OktFixDiv(OktFixMul(length, sin16), n)};
}

// The weight of a pixel with coverage c, paper grain g and mask byte m; 0
// skips the pixel.
uint32_t drop_weight(bool grain, int32_t mask_mode, uint32_t c, uint32_t g, uint32_t m)
{
    if (!grain) {
        switch (mask_mode) {
        case 2:
            return c * m;
        case 3:
            return m == 255 ? 0 : c * (255 - m);
        default:
            return c * 256;
        }
    }
    switch (mask_mode) {
    case 2:
        return (m * c * g) >> 8;
    case 3:
        return ((255 - m) * c * g) >> 8;
    default:
        return c * g;
    }
}

struct DropPass {
    const DabMask* mask = nullptr;
    FloaterRecord* picture = nullptr;
    DabPaintRecord* paint = nullptr;
    OktRect dab;  // the mask's rectangle
    OktRect rect; // clipped to the picture
    int16_t plane = kKlwPlaneColor;
    DropKind kind;
    FixedPoint drag;
    bool tint = false; // colour mix toward the paint colour (never on depth)
    uint32_t* buffer = nullptr;
    uint32_t* under = nullptr; // the canvas under a layer, one row
};

uint32_t drop_sample(const DropPass& pass, int32_t sx, int32_t sy)
{
    uint32_t pixel = 0;
    if (pass.kind.bilinear && pass.plane == kKlwPlaneColor)
        klwSamplePicture(pass.picture, 0, &pixel, sx, sy);
    else
        klwGetPixel(pass.picture, pass.plane, &pixel, int16_t((sx + 0x8000) >> 16),
                    int16_t((sy + 0x8000) >> 16));
    return pixel;
}

void drop_row(const DropPass& pass, int16_t y, uint32_t* row)
{
    const DabPaintRecord& paint = *pass.paint;
    const auto count = int16_t(pass.rect.right - pass.rect.left);
    klwGetRow(pass.picture, pass.plane, y, pass.rect.left, count, row);
    const uint32_t* mask_row = row;
    if (paint.separate_mask && pass.under != nullptr) {
        klwGetRow(pass.picture, kKlwPlaneUnder, y, pass.rect.left, count, pass.under);
        mask_row = pass.under;
    }
    const uint8_t* grain = pass.kind.grain ? klwGetPaperGrainAt(pass.rect.left, y, count) : nullptr;
    if (pass.kind.grain && grain == nullptr)
        return;
    const uint8_t* coverage = pass.mask->row(y - pass.dab.top) + (pass.rect.left - pass.dab.left);
    const uint32_t keep = paint.layer_transparency ? 0xFFFFFFFFu : 0x00FFFFFFu;
    const int32_t half = pass.kind.bilinear ? 0x8000 : 0;
    const uint16_t opacity = pass.kind.grain ? paint.opacity258 : paint.opacity257;
    for (int16_t i = 0; i < count; ++i) {
        const uint32_t c = coverage[i];
        if (c == 0)
            continue;
        const uint32_t w = drop_weight(pass.kind.grain, paint.mask_mode, c, grain != nullptr ? grain[i] : 0,
                                       mask_row[i] >> 24);
        if (w == 0)
            continue;
        const int32_t x = (pass.rect.left + i) << 16;
        const int32_t sx = x - OktFixMul(int32_t(w), pass.drag.x) + half;
        const int32_t sy = (int32_t(y) << 16) - OktFixMul(int32_t(w), pass.drag.y) + half;
        uint32_t sample = drop_sample(pass, sx, sy);
        if (pass.tint && opacity != 0) {
            const uint32_t weight =
                pass.kind.grain ? (uint32_t(opacity) * w) >> 8 : (uint32_t(opacity) * c) & 0xFFFF;
            sample = (sample & 0xFF000000u) | mix_colors_dithered(sample, paint.primary_color, weight);
        }
        row[i] = (sample & keep) | (row[i] & ~keep);
    }
}

void lay_drop(const DabMask* mask, OktPoint point, FloaterRecord* picture, DabPaintRecord* paint,
              int16_t plane)
{
    const DabWorkBuffers& buffers = dab_work_buffers;
    if (stroke_state.direction == kNoStrokeDirection || buffers.plane_a == nullptr)
        return;
    DropPass pass;
    if (!dab_preamble(mask, point, picture, 0, &pass.dab))
        return;
    int16_t height = 0, width = 0;
    klwGetPictureSize(picture, &height, &width);
    pass.rect = OktRect{std::max<int16_t>(pass.dab.top, 0), std::max<int16_t>(pass.dab.left, 0),
                        std::min(pass.dab.bottom, height), std::min(pass.dab.right, width)};
    if (pass.rect.bottom <= pass.rect.top || pass.rect.right <= pass.rect.left)
        return;
    pass.mask = mask;
    pass.picture = picture;
    pass.paint = paint;
    pass.plane = plane;
    pass.kind = drop_kind(current_variant.pen_type);
    pass.drag = unit_drag(*paint, pass.kind.grain);
    pass.tint = plane == kKlwPlaneColor;
    pass.buffer = buffers.plane_a;
    pass.under = buffers.plane_b;
    if (klwForEachTargetTile(&pass.rect, picture, plane) != kKlwNoError)
        return;
    const auto count = int16_t(pass.rect.right - pass.rect.left);
    for (int16_t y = pass.rect.top; y < pass.rect.bottom; ++y)
        drop_row(pass, y, pass.buffer + (y - pass.rect.top) * count);
    for (int16_t y = pass.rect.top; y < pass.rect.bottom; ++y)
        klwPutRow(picture, plane, y, pass.rect.left, count, pass.buffer + (y - pass.rect.top) * count);
}

} // namespace

void dab_proc_drop(const DabMask* mask, OktPoint point, const OktRect*, FloaterRecord* picture,
                   DabPaintRecord* paint)
{
    lay_drop(mask, point, picture, paint, kKlwPlaneColor);
}

void dab_proc_drop_depth(const DabMask* mask, OktPoint point, const OktRect*, FloaterRecord* picture,
                         DabPaintRecord* paint)
{
    lay_drop(mask, point, picture, paint, kKlwPlaneThird);
}
