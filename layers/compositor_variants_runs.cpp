// layers/compositor_variants_runs.cpp: the layers below a floater, and
// columns, through the row compositor's floater loop.
#include "layers/compositor_variants.h"

#include "layers/row_compositor.h"
#include "layers/row_compositor_internal.h"

namespace {

using compositor::CompositeForm;
using compositor::PixelRun;
using compositor::RunAxis;

// The layers below `stop` are what plug-ins and clone strokes see of the
// picture under a floater: no layer mask or rendered copy of any of them.
CompositeForm below(const FloaterRecord* stop)
{
    return CompositeForm{stop, false, 0};
}

} // namespace

void composite_row_below(DocumentRecord* document, const FloaterRecord* stop, int16_t y, int16_t x,
                         int16_t count, uint32_t* destination)
{
    compositor::composite_long_run(document, below(stop), PixelRun{y, x, count, RunAxis::kRow}, destination);
}

void composite_column(DocumentRecord* document, int16_t y, int16_t x, int16_t count, uint32_t* destination,
                      uint8_t marked_only)
{
    compositor::composite_long_run(document, CompositeForm{nullptr, false, marked_only},
                                   PixelRun{y, x, count, RunAxis::kColumn}, destination);
}

void composite_column_below(DocumentRecord* document, const FloaterRecord* stop, int16_t y, int16_t x,
                            int16_t count, uint32_t* destination)
{
    compositor::composite_long_run(document, below(stop), PixelRun{y, x, count, RunAxis::kColumn},
                                   destination);
}

void composite_depth_column(DocumentRecord* document, const FloaterRecord* stop, int16_t y, int16_t x,
                            int16_t count, uint32_t* out)
{
    if (count <= 0 || count > kCompositeRunMax || !init_compositor_buffers())
        return;
    compositor::composite_depth_run(document, stop, PixelRun{y, x, count, RunAxis::kColumn}, out, nullptr);
}
