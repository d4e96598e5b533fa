// layers/row_compositor.cpp: the row buffers and composite_row, the floater
// loop every composited picture goes through.
#include "layers/row_compositor.h"

#include <algorithm>

#include "layers/floater_tree.h"
#include "layers/mask_records.h"
#include "layers/row_compositor_internal.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/row_blenders.h"
#include "raster/text_services.h"
#include "raster/tile_rows.h"
#include "shapes/shapes_services.h"

// Builds runs of composited pixels in a caller's buffer: the canvas first, which overwrites the
// buffer, then the floaters in the order of the tree walk, then the impasto lighting. Whole rows
// go through composite_long_run, which makes sure the shared buffers exist and cuts the run into
// pieces. Image floaters all pass through the one row A, so its contents last until the next such
// blend. CompositeForm carries where to stop, whether layer masks apply and whether vector
// floaters need a mark.
CompositorBuffers g_compositor_buffers;

namespace {

using compositor::CompositeForm;
using compositor::FloaterRun;
using compositor::PixelRun;

// Rows being composited now (more than one when a row is made inside another).
int32_t g_rows_in_progress = 0;

// A count rather than a flag, so that the end of an inner row does not clear the state of the
// outer one. A copy would count down a second time, hence no copying.
struct RowInProgress {
    RowInProgress() { ++g_rows_in_progress; }
    ~RowInProgress() { --g_rows_in_progress; }
    RowInProgress(const RowInProgress&) = delete;
    RowInProgress& operator=(const RowInProgress&) = delete;
};

// Row A, then rows B, C and D, each holding the left neighbour of a depth run.
constexpr int32_t kBlockPixels = kCompositeRunMax + 3 * kCompositeDepthRowPixels;

// Shape and text floaters are left to the vector printer unless marked.
bool vector_floater_skipped(const FloaterRecord& floater, uint8_t marked_only)
{
    return marked_only != 0 && (floater.flags & kFloaterMarked) == 0;
}

// The pixels are copied to row A, masked there and then blended, so the mask does not change the
// floater's own plane.
void blend_image_floater(FloaterRecord* floater, const CompositeForm& form, const FloaterRun& part,
                         const PixelRun& run, uint32_t* destination)
{
    uint32_t* pixels = g_compositor_buffers.row_a();
    compositor::read_floater_run(&floater->color_plane, run.axis, part, pixels);
    // Layer masks are laid over rows only: no form that goes down columns applies them.
    LayerMaskRecord* mask = form.layer_masks ? applied_layer_mask(floater) : nullptr;
    if (mask != nullptr && run.axis == compositor::RunAxis::kRow)
        compositor::apply_layer_mask(*mask, run.y, part.start + floater->h, part.length, pixels,
                                     g_compositor_buffers.mask_row);
    // g_row_blender is shared by all floaters, so it must be selected again before each blend.
    select_row_blender(floater);
    g_row_blender(destination + part.offset, pixels, int16_t(part.length));
}

void composite_floater(FloaterRecord* floater, const CompositeForm& form, const PixelRun& run,
                       uint32_t* destination)
{
    if ((floater->flags & kFloaterHidden) != 0)
        return;
    // The hidden flag was read from the floater in the tree; from here on its rendered copy may
    // stand in, and clipping and type are taken from the one returned.
    if (form.layer_masks)
        floater = compositor::floater_to_draw(floater);
    FloaterRun part;
    if (!compositor::clip_floater_run(*floater, run, &part))
        return;
    if (compositor::draws_own_pixels(floater->type)) {
        blend_image_floater(floater, form, part, run, destination);
    } else if (floater->type == kFloaterShape) {
        if (!vector_floater_skipped(*floater, form.marked_only))
            compositor::composite_shape_run(static_cast<ShapeRecord*>(floater), run, destination, 0);
    } else if (floater->type == kFloaterText) {
        if (!vector_floater_skipped(*floater, form.marked_only))
            compositor::composite_text_run(static_cast<TextFloaterRecord*>(floater), run, destination);
    }
}

void composite_floaters(DocumentRecord* document, const CompositeForm& form, const PixelRun& run,
                        uint32_t* destination)
{
    if (list_is_empty(&document->floaters))
        return;
    // A run may be composited while its caller walks the tree.
    const NestedFloaterWalk nested;
    floater_walk_begin(&document->floaters, 0);
    while (FloaterRecord* floater = floater_walk_next()) {
        // The stop floater itself is left out, which gives the picture beneath it; a null stop
        // lets the walk run to its end. It is compared with the floater in the tree, not with a
        // copy drawn in its place.
        if (floater == form.stop)
            break;
        composite_floater(floater, form, run, destination);
    }
}

// The canvas run, the floaters of the form over it, the impasto lighting.
void composite_run(DocumentRecord* document, const CompositeForm& form, const PixelRun& run,
                   uint32_t* destination)
{
    const RowInProgress busy;
    compositor::read_plane_run(&document->color_plane, run, destination);
    composite_floaters(document, form, run, destination);
    if (compositor::impasto_lit(document))
        compositor::light_impasto_run(document, form.stop, run, destination);
}

} // namespace

namespace compositor {

bool draws_own_pixels(int16_t type)
{
    return type == kFloaterImage || type == kFloaterPlugin || type == kFloaterWaterColor ||
           type == kFloaterLiquidInk;
}

// Blends one floater over what destination already holds, without looking at its hidden flag or
// type. The shared buffers must already exist, because they are not set up here.
void composite_image_run(FloaterRecord* floater, const CompositeForm& form, const PixelRun& run,
                         uint32_t* destination)
{
    FloaterRun part;
    if (clip_floater_run(*floater, run, &part))
        blend_image_floater(floater, form, part, run, destination);
}

void composite_long_run(DocumentRecord* document, const CompositeForm& form, const PixelRun& run,
                        uint32_t* destination)
{
    if (run.count <= 0 || !init_compositor_buffers())
        return;
    for (int32_t done = 0; done < run.count; done += kCompositeRunMax) {
        // Each piece advances along the run's own axis: with a maximum of M, a run of M + 10
        // becomes M pixels at the start and 10 starting M further on.
        PixelRun piece = run;
        piece.count = std::min<int32_t>(run.count - done, kCompositeRunMax);
        (run.axis == RunAxis::kRow ? piece.x : piece.y) += done;
        composite_run(document, form, piece, destination + done);
    }
}

} // namespace compositor

bool init_compositor_buffers()
{
    CompositorBuffers& buffers = g_compositor_buffers;
    if (buffers.block != nullptr)
        return true;
    auto* block = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(sizeof(uint32_t)) * kBlockPixels));
    auto* mask_row = reinterpret_cast<uint8_t*>(OktNewPtr(kCompositeMaskRowBytes));
    // Either failure gives back both blocks and leaves the shared record unset, so a later call
    // tries again.
    if (block == nullptr || mask_row == nullptr) {
        OktDisposePtr(block);
        OktDisposePtr(mask_row);
        return false;
    }
    buffers.block = block;
    buffers.mask_row = mask_row;
    // Rows A and B are passed over: C becomes the current depth row and D the previous one.
    // Neither holds a depth run yet, hence the emptied cache.
    buffers.current_depth = block + kCompositeRunMax + kCompositeDepthRowPixels;
    buffers.previous_depth = buffers.current_depth + kCompositeDepthRowPixels;
    compositor::empty_depth_cache();
    return true;
}

// Gives null for an index outside 0 to 3 or when memory runs out. The row still belongs to the
// compositor and must not be freed, and row 0 is overwritten by the next image floater blended.
uint32_t* compositor_borrow_row(int16_t index)
{
    if (index < 0 || index > 3 || !init_compositor_buffers())
        return nullptr;
    // Rows 2 and 3 are the depth rows; the borrower may overwrite them, so the cached depths are
    // dropped first.
    if (index >= 2)
        compositor::empty_depth_cache();
    if (index == 0)
        return g_compositor_buffers.row_a();
    return g_compositor_buffers.row_b() + (index - 1) * kCompositeDepthRowPixels;
}

bool composite_reset_row_cache()
{
    compositor::empty_depth_cache();
    return true;
}

bool composite_reset_row_cache_cb(void*, int32_t, int32_t)
{
    return composite_reset_row_cache();
}

void composite_end() {}

void composite_row(DocumentRecord* document, int16_t y, int16_t x, int16_t count, uint32_t* destination,
                   uint8_t marked_only)
{
    compositor::composite_long_run(document, CompositeForm{nullptr, true, marked_only}, PixelRun{y, x, count},
                                   destination);
}

bool composite_row_in_progress()
{
    return g_rows_in_progress > 0;
}

void read_composited_rows(DocumentRecord* document, int16_t y, int16_t x, int16_t count,
                          uint32_t* destination)
{
    if (count <= 0)
        return;
    // With width 100, x -5 and count 20, first is 0 and end is 15: 5 outside pixels, 15 composited
    // ones and none after.
    const int32_t first = std::clamp<int32_t>(x, 0, document->width);
    const int32_t end = std::clamp<int32_t>(int32_t(x) + count, 0, document->width);
    // This test also guards the fills below: with width 100, x 120 and count 20 both ends clamp to
    // 100, and first - x would be -20.
    if (y < 0 || y >= document->height || first >= end) {
        std::fill_n(destination, count, kOutsidePicturePixel);
        return;
    }
    std::fill_n(destination, first - x, kOutsidePicturePixel);
    composite_row(document, y, int16_t(first), int16_t(end - first), destination + (first - x), 0);
    std::fill_n(destination + (end - x), x + count - end, kOutsidePicturePixel);
}
