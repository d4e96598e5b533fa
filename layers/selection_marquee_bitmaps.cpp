// The marquee's outline bitmap and its drawing in stripes over the window.
#include "layers/selection_marquee_bitmaps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "layers/selection_marquee.h"
#include "platform/okt_colors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"
#include "shell/progress.h"

// Turns the traced segments into a one-bit picture of the outline and paints it on the window in
// moving stripes. render_marquee_bitmaps sizes the outline bitmap and a low band bitmap, then
// draws the segments into the first; draw_marquee_bands masks the outline with stripes, one band
// at a time, and copies each band to the window. Both bitmaps are kept between redraws and shared
// by all documents, so a render for the current clip must have succeeded before drawing.
const uint32_t kMarqueeDrawPattern[8] = {0xF0F0F0F0, 0xE1E1E1E1, 0xC3C3C3C3, 0x87878787,
                                         0x0F0F0F0F, 0x1E1E1E1E, 0x3C3C3C3C, 0x78787878};
// Each row is the XOR of the same row of the draw pattern and the next one, wrapping at the end:
// 0xF0 ^ 0xE1 = 0x11, and 0x78 ^ 0xF0 = 0x88. XORing it onto drawn stripes therefore moves them by
// one phase, so the two tables must change together.
const uint32_t kMarqueeStepPattern[8] = {0x11111111, 0x22222222, 0x44444444, 0x88888888,
                                         0x11111111, 0x22222222, 0x44444444, 0x88888888};

namespace {

OutlineBitmap g_outline_bitmap;
OutlineBitmap g_band_bitmap;

// "Computing Selection Marquee" as a counted string.
constexpr uint8_t kRasterizeTitle[] = "\x1B"
                                      "Computing Selection Marquee";
constexpr int32_t kRasterizeProgressEvery = 256;

int16_t bitmap_width(const OutlineBitmap& bitmap)
{
    return int16_t(bitmap.bounds.right - bitmap.bounds.left);
}
int16_t bitmap_height(const OutlineBitmap& bitmap)
{
    return int16_t(bitmap.bounds.bottom - bitmap.bounds.top);
}

void release_bitmap(OutlineBitmap* bitmap)
{
    OktDisposePtr(bitmap->base);
    *bitmap = OutlineBitmap{};
}

// Allocates rows for `bounds`; false (the bitmap left empty) when memory runs out.
bool allocate_bitmap(OutlineBitmap* bitmap, const OktRect& bounds)
{
    release_bitmap(bitmap);
    const int16_t row_bytes = outline_row_bytes(int16_t(bounds.right - bounds.left));
    const int32_t size = int32_t(bounds.bottom - bounds.top) * row_bytes;
    // An empty rectangle still asks for one byte, so that a null answer means memory ran out.
    bitmap->base = reinterpret_cast<uint8_t*>(OktNewPtr(std::max<int32_t>(size, 1)));
    if (bitmap->base == nullptr)
        return false;
    bitmap->row_bytes = row_bytes;
    bitmap->bounds = bounds;
    return true;
}

// The bit of a pixel relative to the bitmap's top-left.
uint8_t* bitmap_byte(const OutlineBitmap& bitmap, int32_t x, int32_t y)
{
    return bitmap.base + y * bitmap.row_bytes + (x >> 3);
}
// The leftmost pixel is the highest bit: x = 10 is byte 1, mask 0x20. Nothing is checked here, so
// callers must keep x and y inside the bitmap.
void set_bitmap_bit(const OutlineBitmap& bitmap, int32_t x, int32_t y)
{
    *bitmap_byte(bitmap, x, y) |= uint8_t(0x80 >> (x & 7));
}

// Sets bits a..b (inclusive, already clipped) of row y.
void set_bitmap_run(const OutlineBitmap& bitmap, int32_t a, int32_t b, int32_t y)
{
    uint8_t* first = bitmap_byte(bitmap, a, y);
    uint8_t* last = bitmap_byte(bitmap, b, y);
    // For a = 3, b = 12 the first byte takes 0x1F (bits 3 to 7) and the last 0xF8 (bits 8 to 12).
    const uint8_t head = uint8_t(0xFF >> (a & 7));
    const uint8_t tail = uint8_t(0xFF << (7 - (b & 7)));
    // Within one byte both masks must hold: a = 2, b = 5 gives 0x3F & 0xFC = 0x3C. Falling through
    // would also make the length of the fill below negative.
    if (first == last) {
        *first |= uint8_t(head & tail);
        return;
    }
    *first |= head;
    std::memset(first + 1, 0xFF, size_t(last - first - 1));
    *last |= tail;
}

// A line stepped one pixel at a time along its longer axis from the end with
// the smaller coordinate, the other coordinate carried in 16.16 from the
// pixel's centre. `clipped` tests each pixel against the bitmap.
void rasterize_line(const OutlineBitmap& bitmap, OktPoint a, OktPoint b, bool clipped)
{
    const int32_t width = bitmap_width(bitmap), height = bitmap_height(bitmap);
    const bool x_major = std::abs(b.h - a.h) >= std::abs(b.v - a.v);
    if ((x_major ? b.h < a.h : b.v < a.v))
        std::swap(a, b);
    // The two ends differ here, because rasterize_segment handles level and upright segments
    // itself, so the division below is never by 0.
    const int32_t long_start = x_major ? a.h : a.v, long_end = x_major ? b.h : b.v;
    const int32_t short_start = x_major ? a.v : a.h, short_end = x_major ? b.v : b.h;
    // OktFixRatio (difference along the short axis, along the long one),
    // without its 16-bit limit on the differences.
    const int32_t slope = int32_t((int64_t(short_end - short_start) << 16) / (long_end - long_start));
    // The added half pixel makes the shift round to the nearest row or column. From (0, 0) to (4,
    // 2) the slope is 0x8000 and y runs 0, 1, 1, 2, 2.
    int32_t carried = short_start * 0x10000 + 0x8000;
    for (int32_t along = long_start; along <= long_end; ++along, carried += slope) {
        const int32_t across = carried >> 16;
        const int32_t x = x_major ? along : across, y = x_major ? across : along;
        if (!clipped || (x >= 0 && x < width && y >= 0 && y < height))
            set_bitmap_bit(bitmap, x, y);
    }
}

// One segment in bitmap coordinates.
void rasterize_segment(const OutlineBitmap& bitmap, OktPoint a, OktPoint b)
{
    const int32_t width = bitmap_width(bitmap), height = bitmap_height(bitmap);
    const int32_t left = std::min(a.h, b.h), right = std::max(a.h, b.h);
    const int32_t top = std::min(a.v, b.v), bottom = std::max(a.v, b.v);
    if (a.v == b.v) {
        if (a.v >= 0 && a.v < height && right >= 0 && left < width)
            set_bitmap_run(bitmap, std::max(left, 0), std::min(right, width - 1), a.v);
        return;
    }
    if (a.h == b.h) {
        if (a.h >= 0 && a.h < width)
            for (int32_t y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y)
                set_bitmap_bit(bitmap, a.h, y);
        return;
    }
    if (right < 0 || left >= width || bottom < 0 || top >= height)
        return;
    const bool inside = left >= 0 && right < width && top >= 0 && bottom < height;
    if (inside && right - left <= 2 && bottom - top <= 2) {
        set_bitmap_bit(bitmap, a.h, a.v);
        set_bitmap_bit(bitmap, b.h, b.v);
        return;
    }
    // The test of each pixel is paid for only when the segment's box crosses the bitmap's edge.
    rasterize_line(bitmap, a, b, !inside);
}

// A one-bit map record over a bitmap's rows, for the bit copies.
OktPixMap bitmap_map(const OutlineBitmap& bitmap)
{
    // The map borrows the bitmap's rows, so it is good only until they are released or allocated
    // anew.
    OktPixMap map;
    map.baseAddr = bitmap.base;
    map.rowBytes = bitmap.row_bytes;
    map.bounds = bitmap.bounds;
    map.pixelType = kOktIndexedPixels;
    map.pixelSize = 1;
    map.cmpCount = 1;
    map.cmpSize = 1;
    return map;
}

} // namespace

const OutlineBitmap& marquee_outline_bitmap()
{
    return g_outline_bitmap;
}

const OutlineBitmap& marquee_band_bitmap()
{
    return g_band_bitmap;
}

void free_marquee_bitmaps()
{
    release_bitmap(&g_outline_bitmap);
    release_bitmap(&g_band_bitmap);
    mark_marquee_erased();
}

bool render_marquee_bitmaps(const OktRect& clip)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    const int16_t width = int16_t(clip.right - clip.left), height = int16_t(clip.bottom - clip.top);
    // A clip of the same size that only moved keeps its memory; the new bounds still matter, as
    // segments are placed relative to them.
    if (g_outline_bitmap.base != nullptr && bitmap_width(g_outline_bitmap) == width &&
        bitmap_height(g_outline_bitmap) == height)
        g_outline_bitmap.bounds = clip;
    else if (!allocate_bitmap(&g_outline_bitmap, clip))
        return false;
    // As wide as the outline bitmap, so rows of both have the same number of bytes, which the
    // bytewise AND in draw_marquee_bands relies on.
    const OktRect band_bounds{0, 0, kMarqueeBandRows, width};
    if ((g_band_bitmap.base == nullptr || !(g_band_bitmap.bounds == band_bounds)) &&
        !allocate_bitmap(&g_band_bitmap, band_bounds))
        return false;
    // Reused rows still hold the last outline, and drawing only adds bits.
    std::memset(g_outline_bitmap.base, 0, size_t(height) * size_t(g_outline_bitmap.row_bytes));
    if (document->marquee_pools != nullptr)
        rasterize_marquee_segments(*document, &document->marquee_pools->marquee_outline, g_outline_bitmap);
    // Set only at the end: a failed allocation leaves the flag as it was, so the next redraw tries
    // again.
    marquee_bitmap_current = 1;
    return true;
}

void rasterize_marquee_segments(const DocumentRecord& document, const CircularList* list,
                                const OutlineBitmap& bitmap)
{
    const int32_t total = list_count(list);
    progress_begin(kRasterizeTitle);
    int32_t done = 0;
    for (const CircularList* node = list->next; node != list; node = node->next) {
        const MarqueeSegment* segment = static_cast<const MarqueeSegment*>(node);
        OktPoint a = picture_fixed_to_window_point(document, FixedPoint{segment->x0, segment->y0});
        OktPoint b = picture_fixed_to_window_point(document, FixedPoint{segment->x1, segment->y1});
        OktPoint relative_a{int16_t(a.v - bitmap.bounds.top), int16_t(a.h - bitmap.bounds.left)};
        OktPoint relative_b{int16_t(b.v - bitmap.bounds.top), int16_t(b.h - bitmap.bounds.left)};
        rasterize_segment(bitmap, relative_a, relative_b);
        // The product is taken in 64 bits, as it would pass a signed 32-bit value above 32,768
        // segments. The answer is dropped, so this pass runs to the end of the list.
        if (++done % kRasterizeProgressEvery == 0)
            (void)progress_update(uint16_t(int64_t(done) * 0xFFFF / total), 0);
    }
    progress_end();
}

void draw_marquee_bands(const OutlineBitmap& band, const OutlineBitmap& outline, const OktPixMap* window_map,
                        const OktRect& clip, int16_t step)
{
    constexpr OktRGBColor kBlack{0, 0, 0};
    constexpr OktRGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
    OktRGBForeColor(&kBlack);
    OktRGBBackColor(&kWhite);
    const uint32_t* table = step == 0 ? kMarqueeDrawPattern : kMarqueeStepPattern;
    const OktPixMap outline_map = bitmap_map(outline);
    const OktPixMap band_map = bitmap_map(band);
    for (int32_t band_top = clip.top; band_top < clip.bottom; band_top += kMarqueeBandRows) {
        const OktRect band_rect{int16_t(band_top), clip.left, int16_t(band_top + kMarqueeBandRows),
                                clip.right};
        OktRect area;
        if (!OktSectRect(&band_rect, &clip, &area))
            continue;
        const int16_t rows = int16_t(area.bottom - area.top);
        for (int16_t i = 0; i < rows; ++i) {
            // Rows are counted in the window, not in the band, so the stripes run on from band to
            // band. The double remainder below keeps the index in 0 to 7 for a negative sum: -3
            // becomes 5.
            const int32_t y = area.top + i;
            // Every byte of a pattern row is the same, so the rows are ANDed bytewise.
            const uint8_t pattern = uint8_t(table[((y + marquee_phase) % 8 + 8) % 8]);
            const uint8_t* from = outline.base + (y - outline.bounds.top) * outline.row_bytes;
            uint8_t* to = band.base + i * band.row_bytes;
            for (int16_t k = 0; k < outline.row_bytes; ++k)
                to[k] = uint8_t(from[k] & pattern);
        }
        // The strip is refilled from its row 0 for each band, so the source rectangle starts
        // there, with the same size as `area`.
        const OktRect band_local{0, int16_t(area.left - clip.left), rows, int16_t(area.right - clip.left)};
        // A full repaint first clears the outline's pixels, so the XOR that follows gives the
        // stripes whatever the window held. A step skips this and flips just the pixels whose
        // stripe changes.
        if (step == 0)
            OktCopyBits(&outline_map, window_map, &area, &area, kOktSrcBic, nullptr);
        OktCopyBits(&band_map, window_map, &band_local, &area, kOktSrcXor, nullptr);
    }
}
