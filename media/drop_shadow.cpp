// The drop shadow's settings, its elliptical kernel and the blur.
#include "media/drop_shadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/progress.h"

namespace {

// Blurs the top byte of a layer's pixels with an elliptical averaging kernel, leaving their colour
// bits alone. drop_shadow_kernel_rows turns radius, angle and thinness into one horizontal span
// per row, and drop_shadow_kernel sums these into an area and bounds. drop_shadow_render clips the
// rectangle and hands both to ShadowBlur, which must allocate before it runs. The result goes back
// into the same layer, so a ring of source rows keeps the unblurred pixels that later rows still
// need.
constexpr uint32_t kShadowClear = 0xFF000000u;
// Rows between two progress reports.
constexpr int32_t kShadowProgressRows = 8;

} // namespace

// One shared instance, built on the first call; changes made through the reference are seen by
// later callers.
DropShadowSettings& drop_shadow_settings()
{
    static DropShadowSettings settings;
    return settings;
}

// Solves the rotated ellipse for x at each whole y: the span's middle is y * e and its half width
// is the root of h. For radius 2, angle 0 and thinness 1, row 0 spans -2 to 2, rows -1 and 1 span
// -2 to 1, and rows -2 and 2 hold only column 0, which makes 15 pixels. A radius that is negative,
// not finite or above the maximum gives no rows.
std::vector<DropShadowKernelRow> drop_shadow_kernel_rows(float radius, float angle, float thinness)
{
    std::vector<DropShadowKernelRow> rows;
    const double r = radius;
    if (!std::isfinite(r) || r < 0.0 || r > kDropShadowRadiusMax)
        return rows;
    const double s = std::sin(double(angle));
    const double c = std::cos(double(angle));
    const double t2 = double(thinness) * double(thinness);
    // A thinness of 0 makes this infinite or not a number, which the test below turns into an
    // empty kernel.
    const double q = s * s / t2 + c * c;
    // No ellipse without a positive, finite q: nothing is blurred.
    if (!std::isfinite(q) || !(q > 0.0))
        return rows;
    const double e = -(s * c / t2 - s * c) / q;
    const auto extent = int32_t(std::floor(r));
    rows.reserve(size_t(2 * extent + 1));
    for (int32_t y = -extent; y <= extent; ++y) {
        const double h = r * r / q - double(y) * double(y) / (t2 * q * q);
        DropShadowKernelRow row;
        row.y = y;
        // A negative h means that the ellipse does not reach this row; the row is still added,
        // with its default span.
        if (h >= 0.0 && std::isfinite(e)) {
            const double root = std::sqrt(h);
            row.left = int32_t(std::floor(y * e - root));
            row.right = int32_t(std::floor(y * e + root));
        }
        rows.push_back(row);
    }
    return rows;
}

// Returns the number of pixels in the kernel, which the blur divides by, and their inclusive
// bounds. An empty kernel gives area 0 and a zero rectangle.
int32_t drop_shadow_kernel(float radius, float angle, float thinness, OktRect* bounds)
{
    OktRect result{};
    int32_t area = 0;
    bool any = false;
    for (const DropShadowKernelRow& row : drop_shadow_kernel_rows(radius, angle, thinness)) {
        if (row.right < row.left)
            continue;
        area += row.right - row.left + 1;
        // The first row that has pixels sets the bounds, so the zero rectangle never takes part in
        // the minima and maxima.
        if (!any) {
            result = OktRect{int16_t(row.y), int16_t(row.left), int16_t(row.y), int16_t(row.right)};
            any = true;
            continue;
        }
        result.top = std::min<int16_t>(result.top, int16_t(row.y));
        result.bottom = std::max<int16_t>(result.bottom, int16_t(row.y));
        result.left = std::min<int16_t>(result.left, int16_t(row.left));
        result.right = std::max<int16_t>(result.right, int16_t(row.right));
    }
    if (bounds != nullptr)
        *bounds = result;
    return area;
}

// Only the row is clamped: rows above or below the layer repeat its edge row, while columns
// outside it read as kShadowClear.
void layer_get_row_clamped(FloaterRecord* layer, int32_t row, int32_t x, int32_t count, uint32_t* out)
{
    if (out == nullptr || count <= 0)
        return;
    std::fill(out, out + count, kShadowClear);
    if (layer == nullptr || layer->height <= 0 || layer->width <= 0)
        return;
    const int32_t y = std::clamp<int32_t>(row, 0, layer->height - 1);
    const int32_t first = std::max<int32_t>(x, 0);
    const int32_t last = std::min<int32_t>(x + count, layer->width);
    if (last <= first)
        return;
    (void)tile_grid_get_row(&layer->color_plane, int16_t(y), int16_t(first), int16_t(last - first),
                            out + (first - x));
}

namespace {

// The blur's buffers: one source row per kernel row in a ring, each as
// wide as the rectangle plus the kernel's reach on both sides.
class ShadowBlur {
  public:
    // `rect` has exclusive maxima and must already lie inside the source; `bounds` is inclusive
    // and, like `area`, must come from the same kernel as `rows`.
    ShadowBlur(FloaterRecord* source, OktRect rect, std::vector<DropShadowKernelRow> rows, OktRect bounds,
               int32_t area)
        : source_(source), rect_(rect), rows_(std::move(rows)), bounds_(bounds), area_(area)
    {
    }

    bool allocate()
    {
        width_ = rect_.right - rect_.left;
        // Holds the kernel's reach on both sides plus one entry. A width of 10 and bounds of -2 to
        // 2 give 15 entries, with the rectangle's column 0 at entry 2.
        padded_ = width_ + (bounds_.right - bounds_.left) + 1;
        ring_rows_ = bounds_.bottom - bounds_.top + 1;
        const size_t bytes = size_t(padded_) * size_t(ring_rows_) * 4u + size_t(width_) * 4u;
        (void)tile_cache_make_room(int32_t(std::min<size_t>(bytes, 0x7FFFFFFF)));
        try {
            ring_.assign(size_t(padded_) * size_t(ring_rows_), 0u);
            out_.assign(size_t(width_), 0u);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // Returns false when a row cannot be written or progress_update asks to stop; the rows written
    // before that stay blurred.
    bool run()
    {
        const int32_t height = rect_.bottom - rect_.top;
        // Loads all the kernel rows of the first line but the lowest, which the main loop reads
        // itself.
        for (int32_t y = rect_.top + bounds_.top; y < rect_.top + bounds_.bottom; ++y)
            read_row(y);
        for (int32_t y = rect_.top; y < rect_.bottom; ++y) {
            // This overwrites the ring slot of the row that has just left the kernel. It reads
            // ahead of the writes below, so the ring only ever takes in unblurred rows.
            read_row(y + bounds_.bottom);
            blur_row(y);
            if (!tile_grid_put_row(&source_->color_plane, int16_t(y), rect_.left, int16_t(width_),
                                   out_.data()))
                return false;
            const int32_t done = y - rect_.top + 1;
            if (done % kShadowProgressRows == 0 || done == height) {
                // The 64-bit product keeps tall rectangles from overflowing, and the last row
                // always reports 0xFFFF. A height of 20 reports after rows 8, 16 and 20.
                if (progress_update(uint16_t(int64_t(done) * 0xFFFF / height), 1))
                    return false;
            }
        }
        return true;
    }

  private:
    uint32_t* ring_row(int32_t y)
    {
        // The second modulo brings rows above the layer into range: with 5 ring rows, y = -1 gives
        // -1, then 4.
        const int32_t slot = ((y % ring_rows_) + ring_rows_) % ring_rows_;
        return ring_.data() + size_t(slot) * size_t(padded_);
    }

    void read_row(int32_t y)
    {
        layer_get_row_clamped(source_, y, rect_.left + bounds_.left, padded_, ring_row(y));
    }

    // The top byte of each pixel of row y from its kernel sum; the colour
    // bits are those of the source pixel itself.
    void blur_row(int32_t y)
    {
        int64_t total = 0;
        for (size_t k = 0; k < rows_.size(); ++k) {
            const DropShadowKernelRow& row = rows_[k];
            int64_t sum = 0; // the span's own sum, kept in the total as it moves
            if (row.right >= row.left) {
                // Moves the pointer so that index 0 is the rectangle's first column; bounds_.left
                // is zero or negative, so spans may index to its left.
                const uint32_t* src = ring_row(y + row.y) - bounds_.left;
                for (int32_t dx = row.left; dx <= row.right; ++dx)
                    sum += src[dx] >> 24;
            }
            total += sum;
        }
        const uint32_t* centre = ring_row(y) - bounds_.left;
        const int64_t half = area_ / 2;
        for (int32_t x = 0;; ++x) {
            // Adding half the area rounds to nearest. With area 15 and eight pixels at 255, (2040
            // + 7) / 15 gives 136.
            const auto alpha = uint32_t((total + half) / area_);
            out_[size_t(x)] = (std::min<uint32_t>(alpha, 255u) << 24) | (centre[x] & 0x00FFFFFFu);
            if (x + 1 == width_)
                break;
            // Each span moves one pixel right: the byte leaving it goes, the
            // one entering comes.
            for (size_t k = 0; k < rows_.size(); ++k) {
                const DropShadowKernelRow& row = rows_[k];
                if (row.right < row.left)
                    continue;
                const uint32_t* src = ring_row(y + row.y) - bounds_.left + x;
                // `src` still points at x, so the entering byte is one past the span's right end.
                // Each step costs two reads per kernel row instead of a sum over the whole area.
                const int64_t change = int64_t(src[row.right + 1] >> 24) - int64_t(src[row.left] >> 24);
                total += change;
            }
        }
    }

    FloaterRecord* source_;
    OktRect rect_;
    std::vector<DropShadowKernelRow> rows_;
    OktRect bounds_;
    int32_t area_;
    int32_t width_ = 0, padded_ = 0, ring_rows_ = 0;
    std::vector<uint32_t> ring_, out_;
};

} // namespace

// True also covers the cases with nothing to do, an empty rectangle or an empty kernel. False
// means no source, no memory or a blur that stopped early.
bool drop_shadow_render(FloaterRecord* source, OktRect rect, float radius, float angle, float thinness)
{
    if (source == nullptr)
        return false;
    rect.top = std::max<int16_t>(rect.top, 0);
    rect.left = std::max<int16_t>(rect.left, 0);
    rect.bottom = std::min<int16_t>(rect.bottom, source->height);
    rect.right = std::min<int16_t>(rect.right, source->width);
    OktRect bounds{};
    const int32_t area = drop_shadow_kernel(radius, angle, thinness, &bounds);
    // An empty kernel has nothing to average: the layer stays as it is.
    if (area <= 0 || rect.bottom <= rect.top || rect.right <= rect.left)
        return true;
    ShadowBlur blur(source, rect, drop_shadow_kernel_rows(radius, angle, thinness), bounds, area);
    // Comes before progress_begin, so a memory failure shows its alert without ever opening the
    // progress display.
    if (!blur.allocate()) {
        alert_message(kAlertDropShadowMemory);
        return false;
    }
    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kStringDropShadowProgress);
    progress_begin(title);
    const bool done = blur.run();
    // Runs whether or not the blur finished, so each progress_begin is matched.
    progress_end();
    return done;
}
