// raster/pixel_map_view.cpp: the life cycle of pixel-map views.
#include "raster/pixel_map_view.h"

#include <cstdlib>

#include "raster/engine_block.h"

namespace {

// The low 16 bits of b - a, sign-extended: sizes are 16-bit in the engine.
int16_t extent16(int32_t a, int32_t b)
{
    // Subtracting as unsigned avoids signed overflow for far-apart edges. 10 to 50 gives 40, while
    // a distance of 40000 wraps to -25536, which create_view turns into an empty view.
    return int16_t(uint16_t(uint32_t(b) - uint32_t(a)));
}

// The old base is overwritten, not freed, so a view that owns pixels must be released before it is
// created anew.
PixelMapView* create_view(PixelMapView* view, const IntRect& rect, int32_t bytes_per_pixel)
{
    view->valid = 0;
    view->base = nullptr;
    view->aux2 = 0;
    int32_t w = extent16(rect.left, rect.right);
    int32_t h = extent16(rect.top, rect.bottom);
    // Sides are at most 32767, so even at 4 bytes per pixel the product, 4294705156, stays below
    // 2^32. Negative sides are caught by the sign tests below.
    const size_t bytes = size_t(w) * size_t(h) * size_t(bytes_per_pixel);
    // A negative size (two negative sides would multiply to a plausible one)
    // or one beyond an engine block gets an empty view without pixels.
    if (w < 0 || h < 0 || bytes > kEngineBlockMaxSize)
        w = h = 0;
    else
        view->base = engine_alloc(bytes);
    // Rows are packed without padding, so rowPad comes out as 0.
    view->rowBytes = w * bytes_per_pixel;
    view->width = w;
    view->height = h;
    view->depth = view->stepDepth = 8 * bytes_per_pixel;
    view->bytesPerPixel = bytes_per_pixel;
    view->topDown = 1;
    view->aux = 0;
    // Must follow the assignments above, since it reads width, rowBytes, stepDepth and topDown.
    view->Recompute();
    view->valid = 1;
    view->ownsPixels = 1;
    return view;
}

} // namespace

// Drops the pointer without freeing it; owned pixels need Release first.
void PixelMapView::Clear()
{
    valid = 0;
    base = nullptr;
    aux2 = 0;
    ownsPixels = 0;
}

PixelMapView* PixelMapView::Create8(const IntRect& rect)
{
    return create_view(this, rect, 1);
}

PixelMapView* PixelMapView::Create32(const IntRect& rect)
{
    return create_view(this, rect, 4);
}

PixelMapView* PixelMapView::Create16(const IntRect& rect)
{
    return create_view(this, rect, 2);
}

PixelMapView* PixelMapView::Alias(const PixelMapView* source)
{
    // Cleared before source is tested, so source has to be a different view.
    valid = 0;
    if (source != nullptr && source->valid) {
        aux2 = source->aux2;
        aux = source->aux;
        depth = source->depth;
        stepDepth = source->stepDepth;
        width = source->width;
        rowBytes = source->rowBytes;
        bytesPerPixel = source->bytesPerPixel;
        base = source->base;
        height = std::abs(source->height);
        topDown = source->topDown != 0;
        Recompute();
        valid = 1;
    }
    ownsPixels = 0;
    return this;
}

void PixelMapView::SubView(const FixedPoint& offset, const IntRect& rect, PixelMapView* out) const
{
    out->valid = 0;
    IntRect r = rect;
    r.OffsetMinus(offset);
    // base must be the lowest-addressed row, which is the bottom one in a bottom-up view. With
    // height 100 and rows 20 to 30, that is 100 - 30 = 70 rows above this view's base.
    const int32_t first_row = topDown ? r.top : height - r.bottom;
    out->base =
        static_cast<char*>(base) + ptrdiff_t(bytesPerPixel) * r.left + ptrdiff_t(rowBytes) * first_row;
    // Compared at full width, before extent16 can wrap an inverted rectangle into a positive size.
    const bool inverted = r.left > r.right || r.top > r.bottom;
    out->width = inverted ? 0 : extent16(r.left, r.right);
    out->height = inverted ? 0 : std::abs(extent16(r.top, r.bottom));
    out->rowBytes = rowBytes;
    out->bytesPerPixel = bytesPerPixel;
    out->topDown = topDown != 0;
    out->depth = out->stepDepth = depth;
    out->aux = 0;
    out->Recompute();
    out->valid = 1;
    // The pixels still belong to this view's block, so `out` must not be used after that is freed.
    out->ownsPixels = 0;
}

void PixelMapView::Release()
{
    if (valid && ownsPixels && base != nullptr)
        engine_free(base);
    // A released view is not used again; marking it keeps a second Release harmless.
    valid = 0;
    ownsPixels = 0;
}

void PixelMapView::InitOver(void* new_base, int32_t row_bytes, int32_t new_width, int32_t new_height,
                            int32_t new_depth, int32_t bits, int32_t bytes_per_pixel, bool top_down,
                            bool owns)
{
    base = new_base;
    rowBytes = row_bytes;
    width = new_width;
    height = new_height < 0 ? -new_height : new_height;
    depth = new_depth;
    // 0 is allowed and makes rowStep 0, so one row of memory serves for every row.
    stepDepth = bits;
    bytesPerPixel = bytes_per_pixel;
    topDown = top_down ? 1 : 0;
    ownsPixels = owns ? 1 : 0;
    Recompute();
    valid = 1;
}

void PixelMapView::Recompute()
{
    rowUsed = width * bytesPerPixel;
    rowPad = rowBytes - rowUsed;
    rowStep = stepDepth == 0 ? 0 : topDown ? rowBytes : -rowBytes;
    // Leads from the end of one row's pixels to the start of the next. Width 10 at 4 bytes with
    // rowBytes 48 gives rowUsed 40 and rowPad 8; the advance is 8 top-down, -88 bottom-up and -40
    // without a step.
    rowAdvance = rowStep - rowUsed;
}
