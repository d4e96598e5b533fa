// mosaic/clone_rows.cpp: rows of the clone source through the clone mapping.
#include "mosaic/clone_rows.h"

#include <algorithm>
#include <array>

#include "brush/stroke_state.h"
#include "layers/row_compositor.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_rows_internal.h"
#include "mosaic/clone_source.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/front_document.h"
#include "toolkit/block_fill.h"
#include "toolkit/circular_list.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// Source pixels a composited chunk may read at once; a chunk whose taps
// spread wider is halved.
constexpr int32_t kCompositedBlockPixels = 65536;

// The clamped tap rectangle of the inside positions: left, top, right, bottom
// (inclusive); false when no position is inside.
bool tap_bounds(const CloneSourceReader& reader, const int32_t* u, const int32_t* v, int count, int32_t b[4])
{
    b[0] = b[1] = INT32_MAX;
    b[2] = b[3] = INT32_MIN;
    for (int i = 0; i < count; ++i) {
        const int32_t px = u[i] >> 16, py = v[i] >> 16;
        if (px < 0 || px >= reader.width || py < 0 || py >= reader.height)
            continue;
        const int32_t x0 = (u[i] - 0x8000) >> 16, y0 = (v[i] - 0x8000) >> 16;
        b[0] = std::min(b[0], std::max(x0, 0));
        b[1] = std::min(b[1], std::max(y0, 0));
        b[2] = std::max(b[2], std::min(x0 + 1, reader.width - 1));
        b[3] = std::max(b[3], std::min(y0 + 1, reader.height - 1));
    }
    return b[0] <= b[2];
}

// Composited sources have no tiles to read from: the chunk's taps are
// composited into a block first (halving chunks that spread too wide).
void sample_composited(const CloneSourceReader& reader, const int32_t* u, const int32_t* v, int count,
                       uint32_t* out, const uint32_t* outside)
{
    static std::array<uint32_t, kCompositedBlockPixels> block;
    int32_t b[4];
    if (!tap_bounds(reader, u, v, count, b)) {
        clone_fill_outside(out, count, outside);
        return;
    }
    const int32_t width = b[2] - b[0] + 1, height = b[3] - b[1] + 1;
    if (int64_t(width) * height > kCompositedBlockPixels && count > 1) {
        const int half = count / 2;
        sample_composited(reader, u, v, half, out, outside);
        sample_composited(reader, u + half, v + half, count - half, out + half, outside);
        return;
    }
    for (int32_t row = 0; row < height; ++row)
        reader.run(b[1] + row, b[0], width, block.data() + row * width);
    ClonePackedTaps taps{block.data(), b[0], b[1], width};
    clone_sample_positions(taps, reader.width, reader.height, u, v, count, out, outside);
}

// The transformed classes: the row walked a chunk at a time into a block of
// positions, then sampled.
void read_transformed_run(const CloneSourceReader& reader, const CloneMapping& mapping, int32_t y, int32_t x,
                          int32_t count, uint32_t* out, const uint32_t* outside)
{
    constexpr int kBlock = kCloneSampleBlock;
    alignas(32) int32_t u[kBlock], v[kBlock];
    CloneTileTaps tiles(&reader.source->color_plane);
    for (int32_t done = 0; done < count; done += kBlock) {
        const int n = int(std::min<int32_t>(kBlock, count - done));
        for (int at = 0; at < n; at += kCloneWalkChunk)
            clone_walk_positions(mapping, x + done + at, y, std::min(kCloneWalkChunk, n - at), u + at,
                                 v + at);
        if (reader.composited)
            sample_composited(reader, u, v, n, out + done, outside);
        else
            clone_sample_positions(tiles, reader.width, reader.height, u, v, n, out + done, outside);
    }
}

// A source with pixels to read: a size on both axes and a plane. Any other
// reads as wholly outside, so no wrap ever divides by a size of 0.
bool source_has_pixels(const DocumentRecord* source)
{
    return source->width > 0 && source->height > 0 && source->color_plane.valid;
}

CloneSourceReader source_reader(DocumentRecord* source, bool composited)
{
    CloneSourceReader reader;
    reader.source = source;
    reader.width = source->width;
    reader.height = source->height;
    reader.composited = composited && source->is_document != 0;
    return reader;
}

void read_mapped(int16_t y, int16_t x, int16_t count, uint32_t* buffer, const uint32_t* outside,
                 bool composited)
{
    DocumentRecord* source = g_clone_source;
    if (count <= 0 || buffer == nullptr || source == nullptr)
        return;
    if (!source_has_pixels(source)) {
        clone_fill_outside(buffer, count, outside);
        return;
    }
    const CloneSourceReader reader = source_reader(source, composited);
    const CloneMapping& mapping = clone_mapping();
    if (reader.composited)
        (void)composite_reset_row_cache();
    if (mapping.kind == CloneMapKind::identity || mapping.kind == CloneMapKind::offset)
        clone_read_offset_run(reader, y, x, count, buffer, outside);
    else
        read_transformed_run(reader, mapping, y, x, count, buffer, outside);
    if (reader.composited)
        composite_end();
}

// A document source shows its layers composited.
bool source_shows_layers(const DocumentRecord* source)
{
    return source != nullptr && source->is_document != 0 && !list_is_empty(&source->floaters);
}

int32_t clone_row(DepositRow* row, DabPaintRecord* paint)
{
    if (row->source == nullptr || row->count <= 0)
        return 0;
    int32_t x = row->x, y = row->y;
    if (stroke_target_layer != nullptr && stroke_target_layer != stroke_document) {
        x += stroke_target_layer->h;
        y += stroke_target_layer->v;
    }
    // The span hands the colour well's row as the row's source; this fills it.
    auto* well = const_cast<uint32_t*>(row->source);
    read_mapped(int16_t(y), int16_t(x), row->count, well, &paint->paper_color,
                source_shows_layers(g_clone_source));
    return 0;
}

// Rows of a rectangle that lie inside the grid's tiles, and their columns.
bool rect_in_grid(const TileGrid* grid, const OktRect& rect, OktRect* inside)
{
    if (grid == nullptr || !grid->valid)
        return false;
    inside->top = std::max<int16_t>(rect.top, 0);
    inside->left = std::max<int16_t>(rect.left, 0);
    inside->bottom = int16_t(std::min<int32_t>(rect.bottom, grid->rows * kTileSide));
    inside->right = int16_t(std::min<int32_t>(rect.right, grid->columns * kTileSide));
    return inside->top < inside->bottom && inside->left < inside->right;
}

// The offset classes (0 and 1) read through the point mapping with the
// reader's outside value. The mapped classes lay the front document's paper
// (white without one) first, then their reader leaves it where the source
// has no pixels; a class beyond them stops after the paper.
void read_plain_row(int16_t y, int16_t x, int16_t count, uint32_t* buffer, uint32_t outside)
{
    if (g_clone_source == nullptr || count <= 0 || buffer == nullptr)
        return;
    if (clone_transform_class < kCloneClassTwoPoint) {
        read_mapped(y, x, count, buffer, &outside, false);
        return;
    }
    const DocumentRecord* front = front_document();
    fill_longs(buffer, count, front != nullptr ? front->paper_color : kWhite);
    switch (clone_transform_class) {
    case kCloneClassTwoPoint:
    case kCloneClassThreePoint:
        read_clone_source_rect({x, y, count, buffer});
        return;
    case kCloneClassFourPoint:
        if (clone_type_code() == kCloneTypePerspective)
            read_clone_source_row_bilinear(x, y, count, buffer);
        else
            read_clone_source_row_perspective(x, y, count, buffer);
        return;
    default:
        return;
    }
}

} // namespace

void read_clone_source_mapped(int16_t y, int16_t x, int16_t count, uint32_t* buffer, uint32_t outside,
                              bool composited)
{
    read_mapped(y, x, count, buffer, &outside, composited);
}

void read_clone_source_row(int16_t y, int16_t x, int16_t count, uint32_t* buffer)
{
    const DocumentRecord* source = g_clone_source;
    if (source == nullptr)
        return;
    read_plain_row(y, x, count, buffer, source->is_document != 0 ? source->paper_color : kWhite);
}

void read_clone_source_row_clear(int16_t y, int16_t x, int16_t count, uint32_t* buffer)
{
    read_plain_row(y, x, count, buffer, 0);
}

void read_clone_source_composited_row(int16_t y, int16_t x, int16_t count, uint32_t* buffer)
{
    DocumentRecord* source = g_clone_source;
    if (source == nullptr || count <= 0 || buffer == nullptr || !source_has_pixels(source))
        return;
    const CloneSourceReader reader = source_reader(source, true);
    if (reader.composited)
        (void)composite_reset_row_cache();
    clone_read_source_run(reader, y, x, count, buffer, nullptr);
    if (reader.composited)
        composite_end();
}

void read_clone_source_rect(const CloneRowRun& run)
{
    read_mapped(run.y, run.x, run.count, run.buffer, nullptr, false);
}

void read_clone_source_row_bilinear(int16_t x, int16_t y, int16_t count, uint32_t* buffer)
{
    read_mapped(y, x, count, buffer, nullptr, false);
}

void read_clone_source_row_perspective(int16_t x, int16_t y, int16_t count, uint32_t* buffer)
{
    read_mapped(y, x, count, buffer, nullptr, false);
}

void clone_source_row_a(TileGrid* grid, const OktRect& rect, uint32_t* buffer)
{
    const int16_t width = int16_t(rect.right - rect.left);
    if (grid == nullptr || !grid->valid || width <= 0)
        return;
    for (int16_t y = rect.top; y < rect.bottom; ++y)
        (void)tile_grid_get_row_clipped(grid, y, rect.left, width, buffer + (y - rect.top) * width);
}

void clone_source_row_b(TileGrid* grid, const OktRect& rect, const uint32_t* buffer)
{
    OktRect inside;
    if (!rect_in_grid(grid, rect, &inside))
        return;
    const int32_t width = rect.right - rect.left;
    for (int16_t y = inside.top; y < inside.bottom; ++y)
        (void)tile_grid_put_row(grid, y, inside.left, int16_t(inside.right - inside.left),
                                buffer + (y - rect.top) * width + (inside.left - rect.left));
}

int32_t clone_row_affine(DepositRow* row, DabPaintRecord* paint)
{
    return clone_row(row, paint);
}

int32_t clone_row_bilinear(DepositRow* row, DabPaintRecord* paint)
{
    return clone_row(row, paint);
}

int32_t clone_row_perspective(DepositRow* row, DabPaintRecord* paint)
{
    return clone_row(row, paint);
}
