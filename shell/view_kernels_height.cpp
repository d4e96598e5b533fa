// shell/view_kernels_height.cpp: the height draw modes 11 and 12 (impasto
// depths into a height band) and the impasto lighting of mode 13.
#include <algorithm>

#include "media/impasto_settings.h"
#include "raster/float_helpers.h"
#include "shell/view_kernels_internal.h"

namespace {

using view_kernels::BandRun;

// Every depth method is called at 7.5 in 16.16.
constexpr int32_t kViewDepthScale = 0x78000;
constexpr uint32_t kHeightBits = 0x00FFFFFF;
// No pair of 24-bit height differences can equal this, so the first pixel of
// a run is always shaded.
constexpr int32_t kNoPreviousDifference = int32_t(0xF0000000);

// One pixel's lighting from its height differences and colour.
uint32_t light_pixel(const ImpastoLight& light, int32_t dx, int32_t dy, uint32_t colour)
{
    const float gx = float(dx) * light.gain;
    const float gy = float(dy) * light.gain;
    const double scale = rsqrt_correction(double(gx) * gx + double(gy) * gy + 1.0, 0.5f, 3.0f);
    const auto nx = int16_t(gx * scale * 4096.0);
    const auto ny = int16_t(gy * scale * 4096.0);
    const int16_t colour12[3] = {int16_t(((colour >> 16) & 0xFF) * 16), int16_t(((colour >> 8) & 0xFF) * 16),
                                 int16_t((colour & 0xFF) * 16)};
    return light.lighting->ShadePixel(nx, ny, light.surface, colour12, &light.reflection);
}

} // namespace

float impasto_gain(int16_t amount, float depth_factor)
{
    return float(amount) * depth_factor * 0.01f;
}

namespace view_kernels {

void draw_height_rows(const ViewRows& rows)
{
    const auto* heights = static_cast<const uint32_t*>(rows.source);
    const ViewSteps& s = rows.steps;
    const bool add = rows.mode == ViewDrawMode::kHeightAdd;
    const uint32_t* colours = add ? nullptr : rows.colour_source;
    walk_view_rows(rows, [&](const BandRun& run, const ClippedSpan& span) {
        gather_span_words(heights, rows.source_stride, span, s.du_dx, s.dv_dx, rows.scratch);
        const auto count = int16_t(span.count);
        if (add) {
            depth_method_add_row(run.pixels, rows.scratch, nullptr, 0, count);
            return;
        }
        if (colours)
            gather_span_words(colours, rows.source_stride, span, s.du_dx, s.dv_dx, rows.scratch2);
        g_depth_method(run.pixels, rows.scratch, colours ? rows.scratch2 : nullptr, kViewDepthScale, count);
    });
}

// The source is a height band with one row and one column more than the
// area it lights: the source rectangle leaves them out, so every pixel has
// its left and upper neighbour.
void draw_impasto_light_rows(const ViewRows& rows)
{
    const ImpastoLight* light = rows.light;
    if (!light || !light->lighting || !light->lighting->lightMap)
        return; // no lights prepared: the colours stay unlit
    // Never light the band's first row or column: they have no neighbours.
    ViewRows inner = rows;
    inner.source_rect.top = std::max<int16_t>(inner.source_rect.top, 1);
    inner.source_rect.left = std::max<int16_t>(inner.source_rect.left, 1);
    const auto* heights = static_cast<const uint32_t*>(rows.source);
    const int32_t stride = rows.source_stride;
    walk_view_rows(inner, [&](const BandRun& run, const ClippedSpan& span) {
        int32_t last_dx = kNoPreviousDifference, last_dy = kNoPreviousDifference;
        uint32_t last_colour = 0, last_lit = 0;
        visit_span(span, rows.steps.du_dx, rows.steps.dv_dx, [&](int32_t i, int32_t row, int32_t column) {
            const uint32_t* at = heights + row * stride + column;
            const auto h = int32_t(at[0] & kHeightBits);
            const int32_t dx = int32_t(at[-1] & kHeightBits) - h;
            const int32_t dy = h - int32_t(at[-stride] & kHeightBits);
            const uint32_t colour = run.pixels[i];
            if (dx != last_dx || dy != last_dy || colour != last_colour) {
                last_dx = dx;
                last_dy = dy;
                last_colour = colour;
                last_lit = light_pixel(*light, dx, dy, colour);
            }
            run.pixels[i] = last_lit;
        });
    });
}

} // namespace view_kernels
