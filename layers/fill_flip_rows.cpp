// layers/fill_flip_rows.cpp: mirroring a rectangle of the canvas (colours
// only: the selection's mask bytes stay where they are) and of the current
// mask channel, a row at a time under a cancellable progress window.
#include "layers/fill_flip.h"

#include <algorithm>

#include "layers/channel_list.h"
#include "layers/fill_flip_internal.h"
#include "layers/floater_lifecycle.h"
#include "layers/mask_records.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/row_buffer.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/vector_switch.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

namespace {

constexpr uint32_t kTopByte = 0xFF000000u;
constexpr int16_t kHorizontalTitle = 48;
constexpr int16_t kVerticalTitle = 49;

uint32_t colour_over(uint32_t from, uint32_t keep)
{
    return (from & ~kTopByte) | (keep & kTopByte);
}

// The progress window of one flip; a cancel request undoes the flip's step.
class FlipProgress {
  public:
    explicit FlipProgress(bool horizontal)
    {
        uint8_t title[256];
        OktGetIndString(title, kGeneralMessagesList, horizontal ? kHorizontalTitle : kVerticalTitle);
        progress_begin(title);
    }
    ~FlipProgress() { progress_end(); }
    FlipProgress(const FlipProgress&) = delete;
    FlipProgress& operator=(const FlipProgress&) = delete;

    // False when the user asked to stop.
    bool advance(int32_t done, int32_t total) const
    {
        return !progress_update(uint16_t(std::min<int32_t>((done << 16) / std::max(total, 1), 0xFFFF)), 1);
    }
};

// Rows a vertical flip moves per band from each end.
constexpr int32_t kBandRows = 16;

// A mirror of one plane over a rectangle: rows reversed in place, or rows
// top + i and bottom - 1 - i exchanged while the upper is above the lower
// (an odd middle row stays). The exchange works on bands of rows from each
// end, each band read and written from its top down, so that the tile store
// is always walked forward. `Plane` reads and writes one row of `count`
// elements.
template <class Plane>
bool mirror_plane(Plane& plane, const OktRect& rect, bool horizontal, const FlipProgress& progress)
{
    const int16_t count = int16_t(rect.right - rect.left);
    const int32_t height = rect.bottom - rect.top;
    typename Plane::Buffer rows((horizontal ? 1 : 2 * kBandRows) * int32_t(count));
    if (!rows) {
        (void)alert_message(kAlertOutOfMemory);
        return false;
    }
    auto* first = rows.get();
    if (horizontal) {
        for (int16_t y = rect.top; y < rect.bottom; ++y) {
            if (plane.read(y, rect.left, count, first)) {
                plane.reverse(first, count);
                (void)plane.write(y, rect.left, count, first);
            }
            if (!progress.advance(y - rect.top, height))
                return false;
        }
        return true;
    }
    const auto row = [&](int32_t index) { return first + index * count; };
    for (int32_t top = rect.top, bottom = rect.bottom; bottom - top >= 2;) {
        const int32_t n = std::min<int32_t>(kBandRows, (bottom - top) / 2);
        bool read = true;
        for (int32_t k = 0; k < n; ++k) {
            read = plane.read(int16_t(top + k), rect.left, count, row(k)) && read;
            read = plane.read(int16_t(bottom - n + k), rect.left, count, row(n + k)) && read;
        }
        if (read) {
            for (int32_t k = 0; k < n; ++k)
                plane.exchange(row(k), row(2 * n - 1 - k), count);
            for (int32_t k = 0; k < n; ++k)
                (void)plane.write(int16_t(top + k), rect.left, count, row(k));
            for (int32_t k = 0; k < n; ++k)
                (void)plane.write(int16_t(bottom - n + k), rect.left, count, row(n + k));
        }
        top += n;
        bottom -= n;
        if (!progress.advance(top - rect.top + rect.bottom - bottom, height))
            return false;
    }
    return true;
}

// A 32-bit plane: the colour plane keeps its mask bytes in place, the depth
// plane moves whole values.
struct PixelPlane {
    using Buffer = RowBuffer<uint32_t>;
    TileGrid* grid;
    bool keep_mask;

    bool read(int16_t y, int16_t x, int16_t count, uint32_t* row) const
    {
        return tile_grid_get_row(grid, y, x, count, row);
    }
    bool write(int16_t y, int16_t x, int16_t count, const uint32_t* row) const
    {
        return tile_grid_put_row(grid, y, x, count, row);
    }
    void reverse(uint32_t* row, int16_t count) const
    {
        if (keep_mask)
            fill_flip_detail::reverse_colours_keep_mask(row, count);
        else
            std::reverse(row, row + count);
    }
    void exchange(uint32_t* a, uint32_t* b, int16_t count) const
    {
        if (keep_mask)
            fill_flip_detail::exchange_colours_keep_mask(a, b, count);
        else
            std::swap_ranges(a, a + count, b);
    }
};

// An 8-bit mask plane.
struct BytePlane {
    using Buffer = RowBuffer<uint8_t>;
    TileGrid* grid;

    bool read(int16_t y, int16_t x, int16_t count, uint8_t* row) const
    {
        return tile_grid_get_byte_row(grid, y, x, count, row, 0);
    }
    bool write(int16_t y, int16_t x, int16_t count, const uint8_t* row) const
    {
        return tile_grid_put_byte_row(grid, y, x, count, row);
    }
    static void reverse(uint8_t* row, int16_t count) { std::reverse(row, row + count); }
    static void exchange(uint8_t* a, uint8_t* b, int16_t count) { std::swap_ranges(a, a + count, b); }
};

bool clip_to_picture(const DocumentRecord* document, OktRect* rect)
{
    const OktRect picture{0, 0, document->height, document->width};
    return OktSectRect(rect, &picture, rect);
}

// A cancelled flip takes its own step back, with nothing left to redo.
bool cancelled()
{
    (void)undo_perform(1);
    user_cancelled = 0;
    return false;
}

} // namespace

void fill_flip_detail::reverse_colours_keep_mask_scalar(uint32_t* row, int32_t count)
{
    for (int32_t left = 0, right = count - 1; left < right; ++left, --right) {
        const uint32_t a = row[left];
        row[left] = colour_over(row[right], a);
        row[right] = colour_over(a, row[right]);
    }
}

void fill_flip_detail::reverse_colours_keep_mask(uint32_t* row, int32_t count)
{
    if (cpu_has_avx2())
        reverse_colours_keep_mask_avx2(row, count);
    else
        reverse_colours_keep_mask_scalar(row, count);
}

void fill_flip_detail::exchange_colours_keep_mask_scalar(uint32_t* __restrict a, uint32_t* __restrict b,
                                                         int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t upper = a[i];
        a[i] = colour_over(b[i], upper);
        b[i] = colour_over(upper, b[i]);
    }
}

void fill_flip_detail::exchange_colours_keep_mask(uint32_t* __restrict a, uint32_t* __restrict b,
                                                  int32_t count)
{
    if (cpu_has_avx2())
        exchange_colours_keep_mask_avx2(a, b, count);
    else
        exchange_colours_keep_mask_scalar(a, b, count);
}

bool flip_canvas_area(DocumentRecord* document, OktRect rect, bool horizontal)
{
    if (document == nullptr || !clip_to_picture(document, &rect))
        return true;
    const FlipProgress progress(horizontal);
    PixelPlane colour{&document->color_plane, true};
    if (!mirror_plane(colour, rect, horizontal, progress))
        return user_cancelled ? cancelled() : false;
    if (document->third_plane.valid) {
        PixelPlane depth{&document->third_plane, false};
        if (!mirror_plane(depth, rect, horizontal, progress))
            return user_cancelled ? cancelled() : false;
    }
    return true;
}

bool flip_mask_channel(DocumentRecord* document, OktRect rect, bool horizontal)
{
    const ChannelNode* channel = document != nullptr ? get_current_channel(document) : nullptr;
    TileGrid* plane = channel != nullptr ? mask_record_plane(channel->mask) : nullptr;
    if (plane == nullptr || !clip_to_picture(document, &rect))
        return true;
    const FlipProgress progress(horizontal);
    BytePlane mask{plane};
    if (!mirror_plane(mask, rect, horizontal, progress))
        return user_cancelled ? cancelled() : false;
    return true;
}
