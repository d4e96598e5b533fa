// raster/wrapped_fetch.cpp: see wrapped_fetch.h.
#include "raster/wrapped_fetch.h"

#include <algorithm>
#include <cstring>

#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace {

// The plane a run is read from: the colour plane, or the channel's 8-bit plane.
struct WrappedSource {
    TileGrid* grid;
    bool byte_plane;

    // Reads the inside run [x, x + n) of row y into out; false when a tile could not be had.
    bool read(int32_t y, int32_t x, int32_t n, uint32_t* out) const
    {
        if (byte_plane)
            return tile_grid_get_byte_row_to_lane(grid, int16_t(y), int16_t(x), int16_t(n), out, 0, 0);
        return tile_grid_get_row(grid, int16_t(y), int16_t(x), int16_t(n), out);
    }
};

int32_t wrapped_fetch_index(int32_t value, int32_t period)
{
    const int32_t r = value % period;
    return r < 0 ? r + period : r;
}

// A copy of an edge word outside the picture: marked fully transparent.
constexpr uint32_t kWrappedOutsideTop = 0xFF000000u;

} // namespace

bool fetch_row_wrapped(FloaterRecord* picture, void* channel, int32_t row, int32_t first, int32_t count,
                       uint32_t* out)
{
    if (count <= 0)
        return true;
    // Words not read (missing plane, tiles that cannot be had) are defined as 0.
    std::memset(out, 0, size_t(count) * sizeof(uint32_t));
    if (picture == nullptr || picture->width <= 0 || picture->height <= 0)
        return false;
    const WrappedSource source{channel ? mask_record_plane(channel) : &picture->color_plane,
                               channel != nullptr};
    if (source.grid == nullptr || !source.grid->valid)
        return false;

    const int32_t width = picture->width;
    const int32_t height = picture->height;
    bool ok = true;
    if (picture->wrap_on) {
        // Whole periods in both directions: one read per stretch between the edges.
        const int32_t y = wrapped_fetch_index(row, height);
        for (int32_t done = 0; done < count;) {
            const int32_t x = wrapped_fetch_index(first + done, width);
            const int32_t n = std::min(count - done, width - x);
            ok = source.read(y, x, n, out + done) && ok;
            done += n;
        }
        return ok;
    }

    const int32_t y = std::clamp(row, 0, height - 1);
    const int32_t n_left = std::clamp(-first, 0, count);
    const int32_t n_right = std::clamp(first + count - width, 0, count - n_left);
    const int32_t inside = count - n_left - n_right;
    if (inside == 0) {
        // The run lies wholly beside the picture: it repeats the nearest edge word.
        uint32_t edge = 0;
        ok = source.read(y, first < 0 ? 0 : width - 1, 1, &edge);
        std::fill_n(out, count, edge | kWrappedOutsideTop);
        return ok;
    }
    ok = source.read(y, first + n_left, inside, out + n_left);
    std::fill_n(out, n_left, out[n_left] | kWrappedOutsideTop);
    std::fill_n(out + n_left + inside, n_right, out[n_left + inside - 1] | kWrappedOutsideTop);
    return ok;
}
