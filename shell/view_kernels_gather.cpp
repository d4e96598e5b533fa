// shell/view_kernels_gather.cpp: reading a clipped span's nearest source
// words, and scaling a floater span's transparency by its layer mask: the
// portable forms and the choice of form.
#include <cstring>

#include "raster/vector_switch.h"
#include "shell/view_kernels_internal.h"

namespace view_kernels {

void gather_span_words_portable(const uint32_t* source, int32_t stride, const ClippedSpan& span, int32_t du,
                                int32_t dv, uint32_t* out)
{
    visit_span(span, du, dv,
               [=](int32_t i, int32_t row, int32_t column) { out[i] = source[row * stride + column]; });
}

void gather_span_words(const uint32_t* source, int32_t stride, const ClippedSpan& span, int32_t du,
                       int32_t dv, uint32_t* out)
{
    if (span.kind == SpanKind::kRowConstant && du == 0x10000) {
        std::memcpy(out, source + (span.v >> 16) * stride + (span.u >> 16), size_t(span.count) * 4);
        return;
    }
    if (span.kind == SpanKind::kColumnConstant && (dv == 0x10000 || dv == -0x10000)) {
        // A quarter turn at 100% reads a source column a row at a time: plain
        // strided loads are faster than the gather there.
        const ptrdiff_t step = dv > 0 ? stride : -ptrdiff_t(stride);
        const uint32_t* at = source + (span.v >> 16) * stride + (span.u >> 16);
        for (int32_t i = 0; i < span.count; ++i, at += step)
            out[i] = *at;
        return;
    }
    if (kernels_use_avx2())
        gather_span_words_avx2(source, stride, span, du, dv, out);
    else
        gather_span_words_portable(source, stride, span, du, dv, out);
}

namespace {

uint32_t masked_pixel(uint32_t pixel, uint32_t m)
{
    const uint32_t t = pixel >> 24; // 255 stays 255
    return (pixel & 0xFFFFFF) | (255 - ((m * (255 - t)) >> 8)) << 24;
}

} // namespace

void apply_layer_mask_portable(uint32_t* pixels, const uint8_t* mask, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        pixels[i] = masked_pixel(pixels[i], mask[i]);
}

void apply_layer_mask(uint32_t* pixels, const uint8_t* mask, int32_t count)
{
    if (kernels_use_avx2())
        apply_layer_mask_avx2(pixels, mask, count);
    else
        apply_layer_mask_portable(pixels, mask, count);
}

void apply_span_layer_mask_portable(uint32_t* pixels, const uint8_t* mask_rows, const ClippedSpan& span,
                                    int32_t du, int32_t dv)
{
    visit_span(span, du, dv, [=](int32_t i, int32_t row, int32_t column) {
        pixels[i] = masked_pixel(pixels[i], mask_rows[row * kLayerMaskRowBytes + column]);
    });
}

void apply_span_layer_mask(uint32_t* pixels, const uint8_t* mask_rows, const ClippedSpan& span, int32_t du,
                           int32_t dv)
{
    if (span.kind == SpanKind::kRowConstant && du == 0x10000) {
        // Unit steps along a row: the mask bytes are a run.
        apply_layer_mask(pixels, mask_rows + (span.v >> 16) * kLayerMaskRowBytes + (span.u >> 16),
                         span.count);
        return;
    }
    if (kernels_use_avx2())
        apply_span_layer_mask_avx2(pixels, mask_rows, span, du, dv);
    else
        apply_span_layer_mask_portable(pixels, mask_rows, span, du, dv);
}

} // namespace view_kernels
