/*
 * Combines floater depths into depth rows through g_depth_method, which starts at a do-nothing
 * function so that it can be called before select_depth_method has chosen one, and lights the
 * surface as flat.
 */
#include "raster/wet_media_services.h"

#include "raster/picture.h"

#include <algorithm>

namespace {

constexpr uint32_t kDepthValueBits = 0x00FFFFFF;

void depth_method_none(uint32_t*, const uint32_t*, const uint32_t*, int32_t, int16_t) {}

} // namespace

DepthMethodProc g_depth_method = &depth_method_none;

void ImpastoSettings::DepthRowToSlopes(const uint32_t*, const uint32_t*, uint32_t* out, uint32_t,
                                       int16_t count) const
{
    std::fill_n(out, std::max<int16_t>(count, 0), 0u);
}

void ImpastoSettings::ShadeRow(const uint32_t* colours, const uint32_t*, uint32_t* out, int16_t count) const
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = colours[i] & kDepthValueBits;
}

void depth_method_add_row(uint32_t* out, const uint32_t* depths, const uint32_t*, int32_t, int16_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        // The sum is taken in 64 bits so that it can pass either limit before the clamp: 0x080000
        // with depth 0x8100 gives 0x080100, while 0 with depth 0 gives -0x8000 and is stored as 0.
        const int64_t sum = int64_t(out[i] & kDepthValueBits) + int64_t(int32_t(depths[i])) - 0x8000;
        out[i] = (out[i] & ~kDepthValueBits) | uint32_t(std::clamp<int64_t>(sum, 0, kDepthValueBits));
    }
}

// Only the adding method is built; the others add nothing yet.
void select_depth_method(const FloaterRecord* layer)
{
    g_depth_method = layer != nullptr && layer->depth_method == kDepthMethodAdd ? &depth_method_add_row
                                                                                : &depth_method_none;
}

void impasto_redraw_if_shown() {}
