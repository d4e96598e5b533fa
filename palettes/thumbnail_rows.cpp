// palettes/thumbnail_rows.cpp: one source row of each kind of thumbnail, in
// canvas coordinates.
#include "palettes/thumbnail.h"

#include <algorithm>

#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "layers/row_compositor.h"
#include "raster/picture.h"
#include "raster/row_blenders.h"
#include "raster/text_services.h"
#include "raster/tile_rows.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_record.h"
#include "shapes/vector/shape_render.h"

namespace {

// Shape fill method bits 20-25, stroke method bits 26-31 of the flags.
constexpr uint32_t kFillMethodBits = 0x03F00000u;
constexpr uint32_t kStrokeMethodBits = 0xFC000000u;
constexpr uint16_t kFullOpacity = 0xFFFF;

// Reads a run of a plane; positions outside it read its fill.
void read_plane(TileGrid* plane, int32_t y, int32_t x, int32_t count, uint32_t* out)
{
    // The plain read is tried first, and the clipped one runs only when that reports failure.
    if (!tile_grid_get_row(plane, int16_t(y), int16_t(x), int16_t(count), out))
        tile_grid_get_row_clipped(plane, int16_t(y), int16_t(x), int16_t(count), out);
}

// A layer's colour run blended normally at full opacity over `out`.
void blend_layer_run(FloaterRecord* layer, int32_t layer_row, int32_t layer_column, int32_t count,
                     uint32_t* out)
{
    // The run is read into a borrowed row first, because `out` already holds the pixels to blend
    // over. Without a row, `out` stays as it was.
    uint32_t* row = compositor_borrow_row(0);
    if (row == nullptr)
        return;
    read_plane(&layer->color_plane, layer_row, layer_column, count, row);
    blend_row_normal_opaque(out, row, int16_t(count));
}

// Mask values of plane row y from column x as opaque grey; positions outside
// the plane are black.
void mask_row_as_grey(TileGrid* plane, int32_t y, int32_t x, int32_t count, uint32_t* out)
{
    // Pixels the plane does not cover keep this zero, which the last loop turns into opaque black.
    std::fill_n(out, count, 0u);
    if (plane != nullptr && plane->valid != 0) {
        const int32_t width = int32_t(plane->columns) * kTileSide * 4;
        const int32_t height = int32_t(plane->rows) * kTileSide;
        // Clips the run to the plane. With x = -10 and count = 50 on a wide enough plane, first is
        // 0 and end is 40, so 40 values are written from out + 10.
        const int32_t first = std::clamp(x, 0, width);
        const int32_t end = std::clamp(x + count, 0, width);
        if (y >= 0 && y < height && first < end)
            tile_grid_get_byte_row_to_lane(plane, int16_t(y), int16_t(first), int16_t(end - first),
                                           out + (first - x), 2, 0);
    }
    // Spreads the mask value in bits 16 to 23 over all three channels and sets the top byte: 0x80
    // becomes 0xFF808080.
    for (int32_t i = 0; i < count; ++i)
        out[i] = 0xFF000000u | ((out[i] >> 16) & 0xFF) * 0x010101u;
}

} // namespace

void CDocumentThumbnail::RenderRow(int16_t y, int16_t x, int16_t count, uint32_t* buffer)
{
    composite_row(static_cast<DocumentRecord*>(source), y, x, count, buffer, 0);
}

void CCanvasThumbnail::RenderRow(int16_t y, int16_t x, int16_t count, uint32_t* buffer)
{
    // The cast relies on new_layer_thumbnail choosing this kind only for records whose is_document
    // is set.
    read_plane(&static_cast<DocumentRecord*>(source)->color_plane, y, x, count, buffer);
}

// Clips the canvas run to the layer's half-open bounds and hands the rest on in both coordinate
// systems. With bounds 20 to 60, h = 15, x = 0 and count = 100, the content row gets layer column
// 5, 40 pixels and buffer index 20. Pixels outside the bounds are left untouched.
void CLayerThumbnailBase::RenderRow(int16_t y, int16_t x, int16_t count, uint32_t* buffer)
{
    const FloaterRecord* record = layer();
    const OktRect& bounds = record->bounds;
    if (y < bounds.top || y >= bounds.bottom)
        return;
    const int32_t first = std::max<int32_t>(x, bounds.left);
    const int32_t end = std::min<int32_t>(int32_t(x) + count, bounds.right);
    if (first >= end)
        return;
    RenderContentRow(y, x, count, int16_t(y - record->v), int16_t(first - record->h), int16_t(end - first),
                     int16_t(first - x), buffer);
}

void CLayerThumbnail::RenderContentRow(int16_t, int16_t, int16_t, int16_t layer_row, int16_t layer_column,
                                       int16_t clipped, int16_t index, uint32_t* buffer)
{
    blend_layer_run(layer(), layer_row, layer_column, clipped, buffer + index);
}

void CShapeThumbnail::RenderContentRow(int16_t y, int16_t x, int16_t count, int16_t, int16_t, int16_t clipped,
                                       int16_t index, uint32_t* buffer)
{
    auto* shape = static_cast<ShapeRecord*>(layer());
    // The same run twice: `part` in canvas coordinates, `relative` as columns of the one-row
    // buffer.
    const OktRect part{y, int16_t(x + index), int16_t(y + 1), int16_t(x + index + clipped)};
    const OktRect relative{0, index, 1, int16_t(index + clipped)};
    struct Side {
        FloaterRecord* rendered;
        uint32_t on_flag;
        uint32_t method_bits;
        uint16_t* opacity;
        int16_t which;
    };
    // Fill comes before stroke, so the stroke lies over it.
    for (const Side& side :
         {Side{shape->cached_fill_layer, kFloaterFillOn, kFillMethodBits, &shape->fill_opacity, 0},
          Side{shape->cached_stroke_layer, kFloaterStrokeOn, kStrokeMethodBits, &shape->stroke_opacity, 1}}) {
        if (side.rendered != nullptr) {
            // A cached rendering has its own origin, so the canvas position is made relative to
            // its v and h. The on flag is consulted only when there is no cached layer.
            blend_layer_run(side.rendered, part.top - side.rendered->v, part.left - side.rendered->h, clipped,
                            buffer + index);
        } else if ((shape->flags & side.on_flag) != 0) {
            // Drawn as the shape looks on its own: normal method, full opacity.
            const uint32_t flags = shape->flags;
            // The shape's own record is altered for the one call, so flags and opacity are saved
            // here and must be put back straight after it. Leaving in between would change how the
            // shape itself looks.
            const uint16_t opacity = *side.opacity;
            shape->flags &= ~side.method_bits;
            *side.opacity = kFullOpacity;
            composite_shape_row(shape, part, 1, buffer, 1, count, relative, side.which, 0, 0);
            shape->flags = flags;
            *side.opacity = opacity;
        }
    }
}

void CTextThumbnail::RenderContentRow(int16_t y, int16_t x, int16_t count, int16_t, int16_t, int16_t clipped,
                                      int16_t index, uint32_t* buffer)
{
    auto* text = static_cast<TextFloaterRecord*>(layer());
    if (text->text == nullptr)
        return;
    const OktRect relative{0, index, 1, int16_t(index + clipped)};
    // An identity matrix with a shift that brings canvas point (x, y) to the buffer's origin. With
    // x = 40 and y = 12, canvas point (45, 12) lands in column 5 of row 0; `relative` then
    // confines drawing to the clipped run.
    const float placement[6] = {1.0f, 0.0f, 0.0f, 1.0f, float(-x), float(-y)};
    composite_text_row(text->text, placement, buffer, 1, count, &relative);
}

void CUserMaskThumbnail::RenderRow(int16_t y, int16_t x, int16_t count, uint32_t* buffer)
{
    // A user mask's plane is read at canvas coordinates directly, with no origin to subtract.
    mask_row_as_grey(mask_record_plane(source), y, x, count, buffer);
}

void CLayerMaskThumbnail::RenderRow(int16_t y, int16_t x, int16_t count, uint32_t* buffer)
{
    auto* mask = static_cast<LayerMaskRecord*>(source);
    const OktRect bounds = mask->GetBounds();
    // The layer mask's pixels start at its bounds' top left corner. With top 10 and left 30,
    // canvas row 12 from x = 0 reads plane row 2 from column -30, so the first 30 pixels come out
    // black.
    mask_row_as_grey(&mask->mask_pixels, y - bounds.top, x - bounds.left, count, buffer);
}
