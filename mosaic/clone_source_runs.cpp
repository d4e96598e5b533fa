// mosaic/clone_source_runs.cpp: the runs of the offset classes: straight
// copies of the source at the mapped position, clipped to the source or,
// for a pattern source, wrapped around it.
#include <algorithm>
#include <cstring>

#include "layers/row_compositor.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_rows_internal.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace {

int32_t wrap_into(int32_t value, int32_t size)
{
    const int32_t r = value % size;
    return r < 0 ? r + size : r;
}

int32_t floor_div(int32_t value, int32_t size)
{
    return value >= 0 ? value / size : -((-value + size - 1) / size);
}

// Modes 1 and 2 along one source row: the rest of the tile row from
// `column`, then whole widths from column 0, copied from the first one read.
void read_wrapped_along_row(const CloneSourceReader& reader, int32_t row, int32_t column, int32_t count,
                            uint32_t* out)
{
    const int32_t first = std::min(count, reader.width - column);
    reader.run(row, column, first, out);
    const uint32_t* whole = nullptr;
    for (int32_t done = first; done < count;) {
        const int32_t piece = std::min(count - done, reader.width);
        if (whole != nullptr)
            std::memcpy(out + done, whole, sizeof(uint32_t) * size_t(piece));
        else
            reader.run(row, 0, piece, out + done);
        if (whole == nullptr && piece == reader.width)
            whole = out + done;
        done += piece;
    }
}

// The pattern-wrapped source: every position reads a source pixel.
void read_wrapped(const CloneSourceReader& reader, int32_t y, int32_t x, int32_t count, uint32_t* out)
{
    const int32_t width = reader.width, height = reader.height;
    const int32_t shift = reader.source->wrap_offset;
    switch (reader.source->wrap_kind) {
    case 1:
        read_wrapped_along_row(reader, wrap_into(y, height), wrap_into(x, width), count, out);
        return;
    case 2: {
        const int32_t tile_row = floor_div(y, height);
        read_wrapped_along_row(reader, y - tile_row * height, wrap_into(x - tile_row * shift, width), count,
                               out);
        return;
    }
    case 3: {
        const int32_t tile_column = floor_div(x, width);
        int32_t column = x - tile_column * width;
        int32_t row = wrap_into(y - tile_column * shift, height);
        for (int32_t done = 0; done < count;) {
            const int32_t piece = std::min(count - done, width - column);
            reader.run(row, column, piece, out + done);
            done += piece;
            row = wrap_into(row - shift, height);
            column = 0;
        }
        return;
    }
    default:
        return; // no other wrap reads anything
    }
}

} // namespace

void CloneSourceReader::run(int32_t y, int32_t x, int32_t count, uint32_t* out) const
{
    if (composited)
        composite_row(source, int16_t(y), int16_t(x), int16_t(count), out, 0);
    else
        (void)tile_grid_get_row(&source->color_plane, int16_t(y), int16_t(x), int16_t(count), out);
}

void clone_fill_outside(uint32_t* out, int32_t count, const uint32_t* outside)
{
    if (outside != nullptr && count > 0)
        std::fill(out, out + count, *outside);
}

// The offset classes: a straight copy of the run at the mapped position.
void clone_read_offset_run(const CloneSourceReader& reader, int32_t y, int32_t x, int32_t count,
                           uint32_t* out, const uint32_t* outside)
{
    int32_t sx = 0, sy = 0;
    map_clone_point_args(x, y, &sx, &sy);
    clone_read_source_run(reader, sy, sx, count, out, outside);
}

void clone_read_source_run(const CloneSourceReader& reader, int32_t sy, int32_t sx, int32_t count,
                           uint32_t* out, const uint32_t* outside)
{
    if (reader.width <= 0 || reader.height <= 0) {
        clone_fill_outside(out, count, outside);
        return;
    }
    if (reader.source->wrap_on != 0) {
        read_wrapped(reader, sy, sx, count, out);
        return;
    }
    if (sy < 0 || sy >= reader.height || sx + count <= 0 || sx >= reader.width) {
        clone_fill_outside(out, count, outside);
        return;
    }
    const int32_t before = std::max(0, -sx);
    const int32_t inside = std::min(count, reader.width - sx) - before;
    clone_fill_outside(out, before, outside);
    reader.run(sy, sx + before, inside, out + before);
    clone_fill_outside(out + before + inside, count - before - inside, outside);
}
