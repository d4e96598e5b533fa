// layers/mask_generation_passes.cpp: reading and writing the lines of the
// box passes, and the passes over an area.
#include "layers/mask_generation_internal.h"

#include <algorithm>
#include <memory>
#include <new>

#include "layers/floater_lifecycle.h"
#include "platform/okt_resources.h"
#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/system_services.h"
#include "toolkit/user_abort.h"

namespace {

// The remainder takes the sign of p, so a negative one is raised by n: position -3 in a length of
// 10 gives 7. n must not be zero, which read_plane_line checks first.
int32_t wrap_position(int32_t p, int32_t n)
{
    const int32_t q = p % n;
    return q < 0 ? q + n : q;
}

int32_t clamp_position(int32_t p, int32_t n)
{
    return std::clamp<int32_t>(p, 0, n - 1);
}

// `count` elements of plane row `y` from column `x`, all inside the plane.
bool get_run(const BoxPlane& plane, int32_t y, int32_t x, int32_t count, uint32_t* out)
{
    return tile_grid_get_row(plane.grid, int16_t(y), int16_t(x), int16_t(count), out);
}

bool put_run(const BoxPlane& plane, int32_t y, int32_t x, int32_t count, uint32_t* in)
{
    return layer_put_color_row(plane.layer, int16_t(y), int16_t(x), int16_t(count), in, nullptr);
}

// Positions [start, start + n) of row `y` (inside the plane), wrapped or
// repeating the edge pixels beyond the plane's width.
bool get_padded_run(const BoxPlane& plane, int32_t y, int32_t start, int32_t n, uint32_t* out)
{
    // A failed read does not stop the loop; the rest of the run is still filled and the failure
    // shows only in the result.
    bool ok = true;
    const int32_t end = start + n;
    // Each turn handles one unbroken stretch. For width 10, start -3 and n 16, wrapping reads
    // columns 7 to 9, 0 to 9 and 0 to 2. Without wrapping, column 0 is repeated three times, the
    // row is read, and column 9 is repeated three times.
    for (int32_t p = start; p < end;) {
        int32_t q = 0, count = 0;
        if (plane.wraps) {
            q = wrap_position(p, plane.width);
            count = std::min(end - p, plane.width - q);
        } else if (p < 0 || p >= plane.width) {
            // The stretch left of the plane ends at column 0, or earlier when the whole request
            // ends before it.
            const int32_t stop = p < 0 ? std::min(end, 0) : end;
            uint32_t edge = 0;
            ok &= get_run(plane, y, clamp_position(p, plane.width), 1, &edge);
            std::fill(out + (p - start), out + (stop - start), edge);
            p = stop;
            continue;
        } else {
            q = p;
            count = std::min(end, plane.width) - p;
        }
        ok &= get_run(plane, y, q, count, out + (p - start));
        p += count;
    }
    return ok;
}

} // namespace

BoxPlane colour_box_plane(FloaterRecord* layer, uint8_t wraps)
{
    BoxPlane plane;
    plane.layer = layer;
    plane.grid = &layer->color_plane;
    plane.width = layer->width;
    plane.height = layer->height;
    plane.wraps = wraps;
    return plane;
}

bool read_plane_line(const BoxPlane& plane, int32_t index, int32_t start, int32_t n, bool column,
                     int32_t lines, uint32_t* out)
{
    if (plane.width <= 0 || plane.height <= 0 || n <= 0)
        return false;
    if (!column)
        return get_padded_run(plane, clamp_position(index, plane.height), start, n, out);
    // A band of columns, read a row at a time: the band's columns inside
    // the plane, the columns beyond it repeating the nearest.
    const int32_t first = std::clamp<int32_t>(index, 0, plane.width - 1);
    // Inclusive, unlike the end used in write_plane_line. Row p of the band starts at out + p *
    // lines, the layout write_plane_line expects back.
    const int32_t last = std::clamp<int32_t>(index + lines - 1, 0, plane.width - 1);
    bool ok = true;
    for (int32_t p = 0; p < n; ++p) {
        const int32_t y =
            plane.wraps ? wrap_position(start + p, plane.height) : clamp_position(start + p, plane.height);
        uint32_t* row = out + size_t(p) * size_t(lines);
        uint32_t* inside = row + (first - index);
        ok &= get_run(plane, y, first, last - first + 1, inside);
        std::fill(row, inside, inside[0]);
        // For a band of 8 from column 6 in a plane 10 wide, last is 9, so elements 4 to 7 repeat
        // element 3.
        std::fill(row + (last - index + 1), row + lines, row[last - index]);
    }
    return ok;
}

bool write_plane_line(const BoxPlane& plane, int32_t index, int32_t start, int32_t n, bool column,
                      int32_t lines, uint32_t* in)
{
    if (!column) {
        // Only the part inside the plane is written, and the buffer is entered from - start
        // elements in to stay aligned. A line wholly outside counts as success.
        const int32_t from = std::max(start, 0), to = std::min(start + n, plane.width);
        if (index < 0 || index >= plane.height || from >= to)
            return true;
        return put_run(plane, index, from, to - from, in + (from - start));
    }
    const int32_t first = std::max(index, 0), last = std::min(index + lines, plane.width);
    if (first >= last)
        return true;
    bool ok = true;
    for (int32_t p = std::max(start, 0); p < std::min(start + n, plane.height); ++p)
        ok &=
            put_run(plane, p, first, last - first, in + size_t(p - start) * size_t(lines) + (first - index));
    return ok;
}

namespace {

// The line buffers and the progress of one run of passes.
class PassRunner {
  public:
    // A total of at least 1 keeps the division in advance valid when nothing lies inside the
    // picture.
    PassRunner(const BoxPlane& plane, int32_t total_lines) : plane_(plane), total_(std::max(total_lines, 1))
    {
    }

    bool allocate(int32_t longest)
    {
        // Sized for the longest line times a full band, so the same two buffers serve single rows
        // and column bands. The byte count must fit the 32-bit argument of tile_cache_make_room,
        // which is asked before the memory is taken.
        const size_t elements = size_t(longest) * size_t(kBoxBandLines);
        const size_t bytes = 2 * elements * sizeof(uint32_t);
        if (bytes > size_t(INT32_MAX) || !tile_cache_make_room(int32_t(bytes)))
            return false;
        in_.reset(new (std::nothrow) uint32_t[elements]);
        out_.reset(new (std::nothrow) uint32_t[elements]);
        return in_ && out_;
    }

    // Filters the rows and then the band of columns of `area` in the picture
    // with half-width `a`. False when cancelled.
    bool pass(const BoxArea& area, int32_t a)
    {
        // The window is the element itself with a neighbours on each side, so a half-width of 2
        // gives 5.
        const int32_t width = 2 * a + 1;
        for (int32_t y = std::max(area.top, 0); y < std::min(area.bottom, plane_.height); ++y) {
            // Each line is read with a extra elements at both ends and written without them. With
            // left 10, width 20 and a = 2, 24 elements are read from column 8, and the output from
            // element 2 on goes back to column 10.
            const int32_t n = area.width() + 2 * a;
            (void)read_plane_line(plane_, y, area.left - a, n, false, 1, in_.get());
            box_filter_lines(in_.get(), out_.get(), n, 1, width);
            (void)write_plane_line(plane_, y, area.left, area.width(), false, 1, out_.get() + a);
            if (!advance(1))
                return false;
        }
        // The columns come second because they must read what the rows have written. Working in
        // place is sound, as a row or band is read whole before it is written and no other row or
        // band of the same direction reads it.
        const int32_t right = std::min(area.right, plane_.width);
        for (int32_t x = std::max(area.left, 0); x < right; x += kBoxBandLines) {
            const int32_t lines = std::min(kBoxBandLines, right - x);
            const int32_t n = area.height() + 2 * a;
            (void)read_plane_line(plane_, x, area.top - a, n, true, lines, in_.get());
            box_filter_lines(in_.get(), out_.get(), n, lines, width);
            (void)write_plane_line(plane_, x, area.top, area.height(), true, lines,
                                   out_.get() + size_t(a) * lines);
            if (!advance(lines))
                return false;
        }
        return true;
    }

  private:
    bool advance(int32_t lines)
    {
        done_ += lines;
        // The product is taken in 64 bits because it can pass 32. After 50 of 200 lines the
        // fraction is 16383.
        const uint16_t fraction = uint16_t(std::min<int64_t>(int64_t(done_) * 0xFFFF / total_, 0xFFFF));
        // progress_update answers true for a cancel, so the result is turned round to mean carry
        // on.
        return !progress_update(fraction, 1);
    }

    // Held by reference, so the plane must outlive the runner.
    const BoxPlane& plane_;
    int32_t total_;
    int32_t done_ = 0;
    std::unique_ptr<uint32_t[]> in_, out_;
};

BoxArea clip_to_plane(const BoxArea& area, const BoxPlane& plane)
{
    return {std::max(area.top, 0), std::max(area.left, 0), std::min(area.bottom, plane.height),
            std::min(area.right, plane.width)};
}

int32_t lines_in(const BoxArea& area)
{
    // Clipping an area that lies outside the plane can leave a negative height or width, which
    // must not lower the total.
    return std::max(area.height(), 0) + std::max(area.width(), 0);
}

} // namespace

BoxResult run_box_passes(const BoxPlane& plane, const OktRect& rect, OktFixed radius, int16_t title,
                         OktRect* written)
{
    *written = OktRect{};
    const BoxArea start{rect.top, rect.left, rect.bottom, rect.right};
    const BoxPasses passes = box_passes_for(radius, start.height(), start.width());
    const BoxArea first = start.grown(passes.radius);
    const BoxArea second = first.grown(passes.half_width);
    const BoxArea last = passes.count == 2 ? second : first;
    // Nothing to filter: this succeeds with an empty written rectangle, and no progress is shown.
    if (passes.half_width == 0 || start.empty())
        return BoxResult::kDone;
    int32_t total = lines_in(clip_to_plane(first, plane));
    if (passes.count == 2)
        total += lines_in(clip_to_plane(second, plane));
    PassRunner runner(plane, total);
    // The last area is the largest, so its longer side plus the padding at both ends covers the
    // lines of either pass.
    if (!runner.allocate(std::max(last.width(), last.height()) + 2 * passes.half_width)) {
        alert_message(kAlertOutOfMemory);
        return BoxResult::kNoMemory;
    }
    uint8_t text[256];
    OktGetIndString(text, kGeneralMessagesList, title);
    progress_begin(text);
    bool finished = runner.pass(first, passes.half_width);
    if (finished && passes.count == 2)
        finished = runner.pass(second, passes.half_width);
    progress_end();
    // A cancel leaves the lines filtered so far in the plane and written empty; putting them back
    // is left to the caller.
    if (!finished)
        return BoxResult::kCancelled;
    // Clipped before narrowing, since the grown area may lie beyond 16 bits.
    const BoxArea shown = clip_to_plane(last, plane);
    *written = OktRect{int16_t(shown.top), int16_t(shown.left), int16_t(shown.bottom), int16_t(shown.right)};
    return BoxResult::kDone;
}
