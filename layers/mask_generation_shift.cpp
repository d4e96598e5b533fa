// layers/mask_generation_shift.cpp: rotating a whole plane with wrap-around
// (Shift Pattern), by dragging or by script.
//
// Moving every column by the same dy is moving whole rows, so the plain
// shift is one pass that carries each row, rotated by dx, to its new row
// along the cycles of the row permutation: each row is read and written once.
#include "layers/mask_generation_internal.h"

#include <memory>
#include <new>
#include <numeric>

#include "layers/floater_lifecycle.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"

namespace {

constexpr int16_t kEdgeBrickRows = 2;
constexpr int16_t kEdgeBrickColumns = 3;

int32_t modulo(int32_t value, int32_t n)
{
    const int32_t r = value % n;
    return r < 0 ? r + n : r;
}

// Brought into -n/2 .. n/2 by whole lengths.
int32_t centred(int32_t value, int32_t n)
{
    const int32_t half = n / 2;
    while (value > half)
        value -= n;
    while (value < -half)
        value += n;
    return value;
}

class PlaneShifter {
  public:
    PlaneShifter(TileGrid* grid, int32_t width, int32_t height) : grid_(grid), width_(width), height_(height)
    {
    }

    bool allocate()
    {
        const size_t longest = size_t(std::max(width_, height_));
        current_.reset(new (std::nothrow) uint32_t[longest]);
        next_.reset(new (std::nothrow) uint32_t[longest]);
        return current_ && next_;
    }

    // Columns [x, x + count) of every row y move to row y + k; a whole row
    // (count the width) is rotated by shift(y) on the way.
    template <class Shift> bool move_rows(int32_t x, int32_t count, int32_t k, Shift shift)
    {
        k = modulo(k, height_);
        const int32_t cycles = std::gcd(k, height_);
        bool ok = true;
        for (int32_t start = 0; start < cycles; ++start) {
            ok &= get(start, x, count, current_.get());
            int32_t y = start;
            for (;;) {
                const int32_t to = modulo(y + k, height_);
                if (to != start)
                    ok &= get(to, x, count, next_.get());
                ok &= put_rotated(to, x, count, current_.get(), count == width_ ? shift(y) : 0);
                if (to == start)
                    break;
                std::swap(current_, next_);
                y = to;
            }
        }
        return ok;
    }

  private:
    bool get(int32_t y, int32_t x, int32_t count, uint32_t* out)
    {
        return tile_grid_get_row(grid_, int16_t(y), int16_t(x), int16_t(count), out);
    }
    // The value at j goes to (j + s) mod count: two runs.
    bool put_rotated(int32_t y, int32_t x, int32_t count, const uint32_t* row, int32_t s)
    {
        s = modulo(s, count);
        const auto put = [&](int32_t at, const uint32_t* from, int32_t n) {
            return n <= 0 || tile_grid_put_row(grid_, int16_t(y), int16_t(x + at), int16_t(n), from);
        };
        // Both runs are written even when the first fails.
        const bool head = put(s, row, count - s);
        const bool tail = put(0, row + (count - s), s);
        return head && tail;
    }

    TileGrid* grid_;
    int32_t width_, height_;
    std::unique_ptr<uint32_t[]> current_, next_;
};

// dx - brick, with a wrap correction toward the line's length.
int32_t brick_less(int32_t value, int32_t brick, int32_t n)
{
    value -= brick;
    return value < -n ? value + n : value;
}
int32_t brick_more(int32_t value, int32_t brick, int32_t n)
{
    value += brick;
    return value >= n ? value - n : value;
}

} // namespace

bool shift_plane_wrapped(DocumentRecord* document, int16_t plane, int32_t dx, int32_t dy)
{
    if (document == nullptr || (plane != 0 && plane != 4))
        return false;
    TileGrid* grid = plane == 0 ? &document->color_plane : &document->third_plane;
    const int32_t width = document->width, height = document->height;
    if (!grid->valid || width <= 0 || height <= 0)
        return false;
    dx = centred(dx, width);
    dy = centred(dy, height);
    if (dx == 0 && dy == 0)
        return true;
    PlaneShifter shifter(grid, width, height);
    if (!shifter.allocate()) {
        (void)alert_message(kAlertOutOfMemory);
        return false;
    }
    const int16_t mode = document->wrap_on ? document->wrap_kind : 0;
    const int32_t brick = document->wrap_offset;
    const auto none = [](int32_t) { return 0; };
    if (mode == kEdgeBrickColumns) {
        // The columns that wrap around move by the brick offset as well.
        bool ok = true;
        if (dx > 0) {
            ok &= shifter.move_rows(0, width - dx, dy, none);
            ok &= shifter.move_rows(width - dx, dx, brick_less(dy, brick, height), none);
        } else if (dx < 0) {
            ok &= shifter.move_rows(0, -dx, brick_more(dy, brick, height), none);
            ok &= shifter.move_rows(-dx, width + dx, dy, none);
        } else {
            ok &= shifter.move_rows(0, width, dy, none);
        }
        if (dx != 0)
            ok &= shifter.move_rows(0, width, 0, [dx](int32_t) { return dx; });
        return ok;
    }
    if (mode == kEdgeBrickRows) {
        // The rows that wrap around move by the brick offset as well.
        const auto row_shift = [=](int32_t y) {
            if (dy > 0 && y >= height - dy)
                return brick_less(dx, brick, width);
            if (dy < 0 && y < -dy)
                return brick_more(dx, brick, width);
            return dx;
        };
        return shifter.move_rows(0, width, dy, row_shift);
    }
    return shifter.move_rows(0, width, dy, [dx](int32_t) { return dx; });
}
