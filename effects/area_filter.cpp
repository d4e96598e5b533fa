// effects/area_filter.cpp: the box passes of the area filter, the line
// reads and writes through the tile grids, and the runs over a picture
// plane or a mask channel.
//
// The running sum is sequential along a line, so a vertical pass takes a
// band of columns side by side: one contiguous read per row, and the inner
// loop runs across the band.
#include "effects/area_filter.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "layers/floater_lifecycle.h"
#include "layers/mask_generation_internal.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

namespace {

// Blurs the top byte of a plane's 32-bit pixels with repeated box averages, leaving the lower 24
// bits as they are. The two entry points describe a picture plane or a mask as a FilterPlane, and
// filter_plane turns the radius into widths, then runs one or two pairs of passes, horizontal
// before vertical. FilterRun reads lines into one buffer, averages them into a second and writes
// them back to the same plane, so a later pass works on the result of the earlier one. Reads
// repeat the edge pixels outside the plane, while writes are clipped to it.
constexpr int16_t kFilterProgressString = 101;
// The columns a vertical pass filters at once.
constexpr int32_t kBandLines = int32_t(kFilterBandLines);
// Line buffers hold this many pixels beyond the longest line.
constexpr size_t kLineSlack = 16;

// The clamping in the readers needs a width and height of at least 1, as the range 0 to size - 1
// would otherwise be inverted.
bool usable(const FilterPlane& plane)
{
    return plane.grid != nullptr && plane.width > 0 && plane.height > 0;
}

// Mask bytes are placed in lane 3, the top byte that the box filter averages, so masks and
// pictures share the same passes. Coordinates are narrowed to 16 bits, so callers must bring them
// inside the plane first.
bool get_run(const FilterPlane& plane, int32_t y, int32_t x, int32_t count, uint32_t* out)
{
    if (plane.mask)
        return tile_grid_get_byte_row_to_lane(plane.grid, int16_t(y), int16_t(x), int16_t(count), out, 3, 0);
    return tile_grid_get_row(plane.grid, int16_t(y), int16_t(x), int16_t(count), out);
}

// The counterpart of get_run: for a mask, only lane 3 goes back to the grid. The run must already
// be clipped to the plane.
bool put_run(const FilterPlane& plane, int32_t y, int32_t x, int32_t count, const uint32_t* in)
{
    if (plane.mask)
        return tile_grid_put_byte_row_from_lane(plane.grid, int16_t(y), int16_t(x), int16_t(count), in, 3, 0);
    return tile_grid_put_row(plane.grid, int16_t(y), int16_t(x), int16_t(count), in);
}

// Where a run of `count` positions from `start` meets 0 .. size - 1: the
// positions read, first .. last (one edge position when the run lies wholly
// outside), and the offset in the run where the first of them goes.
struct ClampedRun {
    int32_t first, last, offset;
    constexpr int32_t count() const { return last - first + 1; }
};
// With start -3, count 10 and size 5, positions 0 to 4 are read and placed at offset 3; the caller
// fills the three places before and the two after. With start 8, count 4 and size 5, the run lies
// outside, so only position 4 is read, at offset 0. Both count and size must be at least 1.
ClampedRun clamped_run(int32_t start, int32_t count, int32_t size)
{
    const int32_t first = std::clamp(start, 0, size - 1);
    const int32_t last = std::clamp(start + count - 1, 0, size - 1);
    return {first, last, std::clamp(first - start, 0, count - 1)};
}

// A rectangle that may reach past 16 bits while the passes grow it.
struct Area {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    constexpr int32_t height() const { return bottom - top; }
    constexpr int32_t width() const { return right - left; }
    constexpr Area grown(int32_t by) const { return {top - by, left - by, bottom + by, right + by}; }
    constexpr Area clipped(int32_t h, int32_t w) const
    {
        // An area wholly outside the plane comes back inverted, with a negative height or width.
        // Loops over it then do nothing, but code that counts must limit it to 0.
        return {std::max(top, 0), std::max(left, 0), std::min(bottom, h), std::min(right, w)};
    }
    constexpr bool empty() const { return bottom <= top || right <= left; }
};

// After kNoMemory nothing has been written; after kCancelled the plane may hold some finished
// lines or whole passes.
enum class FilterResult : uint8_t { kDone, kNoMemory, kCancelled };

// The buffers, table and progress of one run of passes.
class FilterRun {
  public:
    // The total is kept at 1 or more because advance divides by it.
    FilterRun(const FilterPlane& plane, int64_t total_lines)
        : plane_(plane), total_(std::max<int64_t>(total_lines, 1))
    {
    }

    bool allocate(size_t longest, uint32_t width)
    {
        // Room for a full band of the longest line, since a vertical pass stores all its columns
        // interleaved in one buffer. A horizontal pass uses just the first line's worth.
        const size_t elements = (longest + kLineSlack) * size_t(kBandLines);
        const size_t bytes = 2 * elements * sizeof(uint32_t) + size_t(width) * 256;
        // The size must fit the 32-bit argument of the cache call. The table's 256 entries per
        // unit of width are counted along with the two line buffers.
        if (bytes > size_t(INT32_MAX) || !tile_cache_make_room(int32_t(bytes)))
            return false;
        in_.reset(new (std::nothrow) uint32_t[elements]);
        out_.reset(new (std::nothrow) uint32_t[elements]);
        return in_ && out_ && box_average_table(width, &table_);
    }

    // The horizontal pass over the rows of `area`, each line reaching `g`
    // beyond its sides. False when cancelled.
    bool rows(const Area& area, int32_t g)
    {
        const int32_t count = area.width() + 2 * g;
        // Only the top and bottom of the clipped area are used. Lines keep their full length past
        // the left and right sides, where the reader supplies repeated edge pixels.
        const Area rows = area.clipped(plane_.height, plane_.width);
        for (int32_t y = rows.top; y < rows.bottom; ++y) {
            (void)filter_read_row(plane_, y, area.left - g, count, in_.get());
            box_filter_top_byte(in_.get(), out_.get(), size_t(count), table_);
            (void)filter_write_row(plane_, y, area.left - g, count, out_.get());
            if (!advance(1))
                return false;
        }
        return true;
    }

    // The vertical pass over the columns of `area` grown by `g` on each
    // side, each line reaching `g` above and below it.
    bool columns(const Area& area, int32_t g)
    {
        const Area reach = area.grown(g);
        const int32_t count = reach.height();
        const Area columns = reach.clipped(plane_.height, plane_.width);
        // Bands can be filtered in place one after another because a band writes only its own
        // columns, leaving the next band's input unchanged.
        for (int32_t x = columns.left; x < columns.right; x += kBandLines) {
            // The last band may be narrower; its line count is then also the stride of the buffer,
            // so reading, filtering and writing must be given the same number.
            const int32_t lines = std::min(kBandLines, columns.right - x);
            (void)filter_read_column(plane_, x, lines, reach.top, count, in_.get());
            box_filter_top_byte(in_.get(), out_.get(), size_t(count), table_, size_t(lines));
            (void)filter_write_column(plane_, x, lines, reach.top, count, out_.get());
            if (!advance(lines))
                return false;
        }
        return true;
    }

  private:
    bool advance(int32_t lines)
    {
        // Computed before the new lines are added, so the bar starts at 0; with 50 of 200 lines
        // done it is 16384. The limit keeps the value within 16 bits.
        const uint16_t fraction = uint16_t(std::min<int64_t>(done_ * 65536 / total_, 0xFFFF));
        done_ += lines;
        return !progress_update(fraction, 1);
    }

    // Held by reference, so the plane must outlive the run.
    const FilterPlane& plane_;
    int64_t total_;
    int64_t done_ = 0;
    std::unique_ptr<uint32_t[]> in_, out_;
    BoxAverageTable table_;
};

// Lines a horizontal pass over `area` and a vertical pass over it grown by
// `g` filter inside the plane.
int64_t pass_lines(const Area& area, int32_t g, const FilterPlane& plane)
{
    const Area rows = area.clipped(plane.height, plane.width);
    const Area columns = area.grown(g).clipped(plane.height, plane.width);
    // Mirrors the loops of rows and columns, so the progress total matches the lines they report.
    // The limits at 0 and the comparison factors drop areas that miss the plane.
    return std::max(rows.height(), 0) * int64_t(rows.width() > 0) +
           std::max(columns.width(), 0) * int64_t(columns.height() > 0);
}

OktRect to_rect(const Area& area)
{
    // Narrows without a check, so the area must be clipped to a plane of 16-bit size beforehand.
    return OktRect{int16_t(area.top), int16_t(area.left), int16_t(area.bottom), int16_t(area.right)};
}

FilterResult filter_plane(const FilterPlane& plane, OktRect* rect, OktFixed radius)
{
    const AreaFilterWidths w = area_filter_widths(radius);
    const Area r{rect->top, rect->left, rect->bottom, rect->right};
    // A radius of 10 gives widths 10, 7 and 7, so the areas grow by 10, 17 and 24 pixels on a
    // side. The last one is as long as the longest line of any pass, which is why it sets the
    // buffer size.
    const Area r1 = r.grown(w.d), r2 = r1.grown(w.e), r3 = r2.grown(w.f);
    // Width 1 averages each byte with itself alone.
    if (w.width() == 1 || r.empty()) {
        *rect = area_filter_reach(*rect, 0, plane.height, plane.width);
        return FilterResult::kDone;
    }
    int64_t total = pass_lines(r1, w.e, plane);
    if (w.f > 0)
        total += pass_lines(r2, w.f, plane);
    FilterRun run(plane, total);
    if (!run.allocate(size_t(std::max(r3.width(), r3.height())), uint32_t(w.width()))) {
        // Comes before progress_begin, so this return has no progress display to close, and the
        // caller's rectangle is still unchanged.
        alert_message(kAlertOutOfMemory);
        return FilterResult::kNoMemory;
    }
    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kFilterProgressString);
    progress_begin(title);
    // The order matters, since each pass reads what the one before it wrote. A cancelled pass
    // stops the chain, and lines already written are not restored.
    const bool finished = run.rows(r1, w.e) && run.columns(r1, w.e) &&
                          (w.f == 0 || (run.rows(r2, w.f) && run.columns(r2, w.f)));
    // Runs after a cancel as well. The rectangle is then widened in either case, as pixels out to
    // the full reach may have changed.
    progress_end();
    *rect = area_filter_reach(*rect, radius, plane.height, plane.width);
    return finished ? FilterResult::kDone : FilterResult::kCancelled;
}

} // namespace

AreaFilterWidths area_filter_widths(OktFixed radius)
{
    AreaFilterWidths w;
    // Drops the fraction of the 16.16 radius, so 1.9 counts as 1, and treats a negative radius as
    // 0.
    w.d = std::max<int32_t>(radius >> 16, 0);
    // Integer arithmetic rounds down: 3 gives 213 / 100 = 2 for both e and f. Up to 2, e equals d
    // and f is 0, which leaves out the second pair of passes.
    w.e = w.d <= 2 ? w.d : w.d * 71 / 100;
    w.f = w.d <= 2 ? 0 : w.e;
    return w;
}

OktRect area_filter_reach(const OktRect& rect, OktFixed radius, int32_t height, int32_t width)
{
    const AreaFilterWidths w = area_filter_widths(radius);
    const Area r{rect.top, rect.left, rect.bottom, rect.right};
    return to_rect(r.grown(w.d + w.e + w.f).clipped(height, width));
}

bool box_average_table(uint32_t width, BoxAverageTable* table)
{
    assert(width >= 1);
    const size_t w = width;
    // The index is a window's sum and the entry its average rounded down, which spares a division
    // per pixel. With width 3, entries 30 to 32 hold 10, and the largest sum, 765, finds 255.
    table->entries.reset(new (std::nothrow) uint8_t[256 * w]);
    // A failed allocation leaves width 0, which box_filter_top_byte treats as a plain copy.
    table->width = table->entries ? width : 0;
    if (!table->entries)
        return false;
    uint8_t* entries = table->entries.get();
    for (size_t v = 0; v < 255; ++v)
        std::memset(entries + v * w, int(v), w);
    std::memset(entries + 255 * w, 255, w);
    return true;
}

void box_filter_top_byte(const uint32_t* __restrict source, uint32_t* __restrict destination, size_t count,
                         const BoxAverageTable& table, size_t lines)
{
    assert(lines >= 1 && lines <= size_t(kBandLines));
    // Copying everything first settles the pixels the window cannot be centred on: the first and
    // last h positions, and whole lines shorter than the window. The buffers must not overlap.
    std::memcpy(destination, source, sizeof(uint32_t) * count * lines);
    // The sliding below takes a window of 2h + 1 positions, so the table's width must be odd.
    const size_t width = table.width, h = width / 2;
    if (width < 2 || count < width)
        return;
    const uint8_t* __restrict entries = table.entries.get();
    // One sum per line, first filled from positions 0 to width - 1, the window centred on h.
    uint32_t sums[kBandLines] = {};
    for (size_t j = 0; j < width; ++j)
        for (size_t l = 0; l < lines; ++l)
            sums[l] += source[j * lines + l] >> 24;
    for (size_t i = h;; ++i) {
        const uint32_t* centre = source + i * lines;
        uint32_t* out = destination + i * lines;
        for (size_t l = 0; l < lines; ++l)
            out[l] = (centre[l] & 0x00FFFFFFu) | uint32_t(entries[sums[l]]) << 24;
        // Stops before reading past the end: with count 10 and width 3, centres run from 1 to 8,
        // and 0 and 9 keep their copied values.
        if (i + h + 1 >= count)
            return;
        const uint32_t* enter = source + (i + h + 1) * lines;
        const uint32_t* leave = source + (i - h) * lines;
        // The difference may wrap below zero in unsigned arithmetic, but adding it still gives the
        // right sum.
        for (size_t l = 0; l < lines; ++l)
            sums[l] += (enter[l] >> 24) - (leave[l] >> 24);
    }
}

bool filter_read_row(const FilterPlane& plane, int32_t y, int32_t x, int32_t count, uint32_t* buffer)
{
    if (!usable(plane) || count <= 0)
        return false;
    // A row above or below the plane reads the nearest edge row, just as positions to the left and
    // right repeat the edge pixel.
    const ClampedRun run = clamped_run(x, count, plane.width);
    uint32_t* inside = buffer + run.offset;
    const bool ok = get_run(plane, std::clamp(y, 0, plane.height - 1), run.first, run.count(), inside);
    // The fills come after the read because they copy its first and last pixels outwards.
    std::fill(buffer, inside, inside[0]);
    std::fill(inside + run.count(), buffer + count, inside[run.count() - 1]);
    return ok;
}

bool filter_read_column(const FilterPlane& plane, int32_t x, int32_t lines, int32_t y, int32_t count,
                        uint32_t* buffer)
{
    if (!usable(plane) || count <= 0 || lines <= 0)
        return false;
    const ClampedRun run = clamped_run(y, count, plane.height);
    const size_t stride = size_t(lines);
    bool ok = true;
    // Pixel l of position p lies at p * lines + l, the layout box_filter_top_byte expects. Only
    // rows inside the plane are read from the tiles; those beyond are copied from the first and
    // last row below.
    for (int32_t p = 0; p < run.count(); ++p)
        ok &= filter_read_row(plane, run.first + p, x, lines, buffer + size_t(run.offset + p) * stride);
    const uint32_t* first = buffer + size_t(run.offset) * stride;
    const uint32_t* last = buffer + size_t(run.offset + run.count() - 1) * stride;
    for (int32_t p = 0; p < run.offset; ++p)
        std::copy(first, first + stride, buffer + size_t(p) * stride);
    for (int32_t p = run.offset + run.count(); p < count; ++p)
        std::copy(last, last + stride, buffer + size_t(p) * stride);
    return ok;
}

bool filter_write_row(const FilterPlane& plane, int32_t y, int32_t x, int32_t count, const uint32_t* buffer)
{
    // Unlike a read, a write drops what lies outside the plane, so the repeated edge pixels never
    // overwrite real ones. Having nothing to write counts as success.
    const int32_t from = std::max(x, 0), to = std::min(x + count, plane.width);
    if (!usable(plane) || y < 0 || y >= plane.height || from >= to)
        return true;
    return put_run(plane, y, from, to - from, buffer + (from - x));
}

bool filter_write_column(const FilterPlane& plane, int32_t x, int32_t lines, int32_t y, int32_t count,
                         const uint32_t* buffer)
{
    const int32_t from = std::max(x, 0), to = std::min(x + lines, plane.width);
    if (!usable(plane) || from >= to)
        return true;
    bool ok = true;
    // The buffer offset makes up for the clipped part: with y = -3 and x = -2, plane row 0 comes
    // from buffer row 3, starting at its third pixel.
    for (int32_t p = std::max(y, 0); p < std::min(y + count, plane.height); ++p)
        ok &= put_run(plane, p, from, to - from, buffer + size_t(p - y) * size_t(lines) + size_t(from - x));
    return ok;
}

bool area_filter_into_selection(OktRect* rect, OktFixed radius, FloaterRecord* picture, int16_t plane_flag,
                                uint8_t update_bounds)
{
    if (picture == nullptr)
        return false;
    const FilterPlane plane{plane_flag == 1 ? &picture->second_plane : &picture->color_plane, false,
                            picture->width, picture->height};
    if (plane.grid->valid == 0)
        return false;
    const FilterResult result = filter_plane(plane, rect, radius);
    // A cancelled run may already have changed pixels, so the bounds are updated then too; only a
    // run that failed for memory skips this.
    if (result != FilterResult::kNoMemory && update_bounds)
        layer_update_bounds(picture, 0);
    // False after a cancel does not mean an unchanged picture; the rectangle then covers what may
    // have been touched.
    return result == FilterResult::kDone;
}

bool area_filter_mask(DocumentRecord* document, OktRect* rect, OktFixed radius)
{
    MaskPlane mask;
    if (!current_mask_plane(document, &mask))
        return false;
    // The mask's values from its own top-left; the rectangle is the picture's.
    const FilterPlane plane{mask.grid, true, mask.width, mask.height};
    // Works on a copy, so the caller's rectangle is untouched when memory runs out. With the
    // mask's left edge at 20, a picture column 30 becomes mask column 10.
    OktRect own = *rect;
    OktOffsetRect(&own, int16_t(-mask.left), int16_t(-mask.top));
    const FilterResult result = filter_plane(plane, &own, radius);
    if (result == FilterResult::kNoMemory)
        return false;
    // Moves the widened rectangle back to picture coordinates; it has been clipped to the mask,
    // not to the picture.
    OktOffsetRect(&own, int16_t(mask.left), int16_t(mask.top));
    *rect = own;
    return result == FilterResult::kDone;
}
