#include "mosaic/clone_reflection.h"

#include "brush/engine_helpers.h"
#include "mosaic/clone_source.h"
#include "raster/picture.h"

namespace {

// The source at 16.16 picture coordinates, through the engines' sampler of
// the clone source (which takes fractions of its width and height).
void sample_clone_reflection(const void* context, int32_t x16, int32_t y16, int16_t rgb12[3])
{
    const auto* source = static_cast<const DocumentRecord*>(context);
    const float u = float(x16) / (65536.0f * float(source->width));
    const float v = float(y16) / (65536.0f * float(source->height));
    const uint32_t color = sample_source_layer(v, u);
    for (int c = 0; c < 3; ++c)
        rgb12[c] = int16_t(((color >> (16 - 8 * c)) & 0xFF) * 16);
}

} // namespace

ReflectionSource clone_source_reflection()
{
    ReflectionSource reflection;
    const DocumentRecord* source = clone_source_document();
    if (source == nullptr || source->width <= 0 || source->height <= 0)
        return reflection;
    reflection.width = source->width;
    reflection.height = source->height;
    reflection.sample = sample_clone_reflection;
    reflection.context = source;
    return reflection;
}
