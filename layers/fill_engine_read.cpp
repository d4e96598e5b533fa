// layers/fill_engine_read.cpp: reading target pixels for the tests, the
// tests themselves, and the row cache the flood fills read through.
#include "layers/fill_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "layers/channel_list.h"
#include "layers/color_cube.h"
#include "layers/fill_engine_internal.h"
#include "layers/mask_records.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"

namespace fill_engine_detail {

// Decides whether a target pixel passes the fill's current test, either one pixel at a time or
// through a small cache of converted rows. fill_test_pixel rejects a marked pixel, then fetches
// the value the mode looks at and hands it to passes; row_test_pixel does the same with a value
// from the cache. read_row repeats the conversions of fill_read_pixel, so a change to one needs
// the same change in the other. begin_row_reads takes its rectangle and modes from fill_state,
// which must be set before it, and end_row_reads releases the rows.
OktRect effective_limit()
{
    const FloaterRecord* target = fill_state.fill_target;
    OktRect limit = fill_state.fill_limit;
    if (target == nullptr)
        return OktRect{0, 0, 0, 0};
    limit.top = std::max<int16_t>(limit.top, 0);
    limit.left = std::max<int16_t>(limit.left, 0);
    limit.bottom = std::min(limit.bottom, target->height);
    limit.right = std::min(limit.right, target->width);
    return limit;
}

bool target_is_layer()
{
    return fill_state.fill_target != nullptr && fill_state.fill_target != fill_state.fill_document;
}

TileGrid* channel_plane(int16_t* dh, int16_t* dv)
{
    *dh = *dv = 0;
    const ChannelNode* channel = fill_state.channel;
    if (channel == nullptr || channel->mask == nullptr)
        return nullptr;
    if (channel->kind == kChannelKindLayerMask) {
        // Target position -> picture -> the layer mask's own rectangle.
        const auto* mask = static_cast<const LayerMaskRecord*>(channel->mask);
        const OktRect bounds = mask->GetBounds();
        const FloaterRecord* target = fill_state.fill_target;
        // With a layer at h = 100 and a mask whose bounds start at column 30, dh is 70: target
        // column 5 is picture column 105 and mask column 75. Other channel kinds keep the offset
        // 0, 0.
        const int16_t h = target_is_layer() ? target->h : int16_t(0);
        const int16_t v = target_is_layer() ? target->v : int16_t(0);
        *dh = int16_t(h - bounds.left);
        *dv = int16_t(v - bounds.top);
    }
    return mask_record_plane(channel->mask);
}

// Works in three steps: single bits up to a byte boundary, whole bytes, then the leftover bits.
// For first = 5 and last = 18 it sets bits 5 to 7, fills the byte of columns 8 to 15, then sets 16
// to 18. An empty run (last < first) would set no bits but could still widen the bounds.
void mark_run(int16_t first, int16_t last, int16_t y)
{
    uint8_t* row = fill_state.fill_mask + size_t(y) * size_t(fill_state.fill_mask_row_bytes);
    int32_t x = first;
    for (; x <= last && (x & 7) != 0; ++x)
        row[x >> 3] |= uint8_t(0x80u >> (x & 7));
    for (; x + 7 <= last; x += 8)
        row[x >> 3] = 0xFF;
    for (; x <= last; ++x)
        row[x >> 3] |= uint8_t(0x80u >> (x & 7));
    // The bounds are half-open, hence last + 1 and y + 1. They are only widened here, so their
    // starting value decides the result.
    OktRect& b = fill_state.fill_bounds;
    b.left = std::min(b.left, first);
    b.right = std::max(b.right, int16_t(last + 1));
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, int16_t(y + 1));
}

bool next_marked_run(int16_t y, int16_t x, int16_t right, int16_t* first, int16_t* last)
{
    const uint8_t* row = fill_state.fill_mask + size_t(y) * size_t(fill_state.fill_mask_row_bytes);
    int32_t i = x;
    while (i < right) {
        const uint8_t byte = row[i >> 3];
        // A zero byte can be skipped whole only from its first column; from the middle of a byte
        // the scan goes bit by bit to the next boundary.
        if (byte == 0 && (i & 7) == 0) {
            i += 8;
            continue;
        }
        if (byte & (0x80u >> (i & 7)))
            break;
        ++i;
    }
    // The skip by 8 can carry i past right, so the test is >= and not equality.
    if (i >= right)
        return false;
    int32_t j = i + 1;
    while (j < right) {
        const uint8_t byte = row[j >> 3];
        // The extra check against right keeps a full byte from carrying the run's end past the
        // caller's limit.
        if (byte == 0xFF && (j & 7) == 0 && j + 8 <= right) {
            j += 8;
            continue;
        }
        if (!(byte & (0x80u >> (j & 7))))
            break;
        ++j;
    }
    *first = int16_t(i);
    *last = int16_t(j - 1);
    return true;
}

} // namespace fill_engine_detail

using namespace fill_engine_detail;

namespace {
uint32_t convert_layer_pixel(uint32_t p);
}

uint32_t fill_engine_detail::convert_target_pixel(uint32_t pixel)
{
    return target_is_layer() ? convert_layer_pixel(pixel) : pixel;
}

// Blends the colour bytes with white by the top byte, where 0 is opaque and 255 fully transparent,
// and keeps the top byte itself, so the transparency table can still be indexed with it
// afterwards.
uint32_t pixel_over_white(uint32_t pixel)
{
    const uint32_t t = pixel >> 24;
    if (t == 0)
        return pixel;
    // 257 * 255 is 65535, so f runs from nearly 65536 down to exactly 0. For t = 128 and c = 0, f
    // is 32639, the scaled difference from white rounds to 127, and the result is 128; t = 255
    // gives 255 for every colour.
    const uint32_t f = 65535 - 257 * t;
    uint32_t out = pixel & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (pixel >> shift) & 0xFF;
        out |= (255 - (((255 - c) * f + 32768) >> 16)) << shift;
    }
    return out;
}

namespace {

uint32_t convert_layer_pixel(uint32_t p)
{
    if (fill_state.over_white_mode)
        p = pixel_over_white(p);
    // The table replaces the whole value and depends on the top byte alone, so with both modes on
    // the blended colour is dropped.
    if (fill_state.transparency_table_mode)
        p = transparency_table[p >> 24];
    return p;
}

uint32_t read_channel_value(int16_t x, int16_t y)
{
    int16_t dh = 0, dv = 0;
    // Without a plane the value is 0, which the tests then judge like any other value.
    if (channel_plane(&dh, &dv) == nullptr)
        return 0;
    return read_mask_value_wrapped(fill_state.fill_document,
                                   static_cast<MaskRecord*>(fill_state.channel->mask), x + dh, y + dv);
}

bool channel_test_active()
{
    return fill_state.channel_target != 0 && fill_state.channel != nullptr;
}

// The test of a read value (mode 3 reads the target's own top byte).
bool passes(uint32_t p)
{
    // The cases must agree with with_value_test, which picks the same tests as function objects
    // for the row scanners.
    const bool channel = channel_test_active();
    switch (fill_state.test_mode) {
    case kFillTestExact:
        // A channel compares all 32 bits; without one the top byte is masked off, so pixels of
        // equal colour match whatever their transparency.
        return channel ? p == (fill_state.seed_color | fill_state.seed_mask_byte)
                       : (p & 0xFFFFFF) == fill_state.seed_color;
    case kFillTestColorCube:
        return !channel && wand_color_in_cube(p);
    case kFillTestMaskThreshold:
        return int32_t(p >> 24) > fill_state.mask_threshold;
    case kFillTestDistance:
        return channel ? mask_byte_distance(p, fill_state.seed_mask_byte) <= fill_state.fill_threshold
                       : mean_rgb_distance(p, fill_state.seed_color) <= fill_state.fill_threshold;
    default:
        return false;
    }
}

// The value a test of the current mode looks at.
uint32_t test_value(int16_t x, int16_t y)
{
    if (fill_state.test_mode == kFillTestMaskThreshold)
        // Raw: the transparency table would turn every top byte into 0.
        return layer_get_color_pixel(fill_state.fill_target, x, y);
    return fill_read_pixel(x, y);
}

} // namespace

uint32_t fill_read_pixel(int16_t x, int16_t y)
{
    // The channel takes precedence over the target's colours, and its values skip the layer
    // conversions.
    if (channel_test_active())
        return read_channel_value(x, y);
    const uint32_t p = layer_get_color_pixel(fill_state.fill_target, x, y);
    return target_is_layer() ? convert_layer_pixel(p) : p;
}

// The division truncates: differences of 10, 0 and 1 give 11 / 3 = 3, which still passes a
// threshold of 3.
int32_t mean_rgb_distance(uint32_t a, uint32_t b)
{
    const int32_t dr = std::abs(int32_t((a >> 16) & 0xFF) - int32_t((b >> 16) & 0xFF));
    const int32_t dg = std::abs(int32_t((a >> 8) & 0xFF) - int32_t((b >> 8) & 0xFF));
    const int32_t db = std::abs(int32_t(a & 0xFF) - int32_t(b & 0xFF));
    return (dr + dg + db) / 3;
}

int32_t mask_byte_distance(uint32_t a, uint32_t b)
{
    return std::abs(int32_t(a >> 24) - int32_t(b >> 24));
}

uint8_t fill_pixel_grey(uint32_t pixel)
{
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    // The weights add up to 100 and the 50 rounds to nearest: pure red gives (7650 + 50) / 100 =
    // 77, and white stays at 255, so the result fits a byte.
    return uint8_t((59 * g + 30 * r + 11 * b + 50) / 100);
}

bool fill_test_pixel(int16_t x, int16_t y)
{
    // The mark is looked up first, which saves the pixel read and keeps a pixel already taken from
    // passing again.
    if (fill_mask_marked(x, y))
        return false;
    return passes(test_value(x, y));
}

// ---- the row cache of the flood fills

namespace {

constexpr int kCachedRows = 4;

// Slots are refilled in turn. row_of names the row each slot holds, and last_slot is the one
// handed out last, tried first because neighbouring tests tend to ask for the same row.
struct RowCache {
    uint32_t* rows = nullptr; // kCachedRows rows of `width` values
    int16_t row_of[kCachedRows] = {};
    int next_slot = 0;
    int last_slot = 0;
    int16_t left = 0, width = 0;
    bool ready = false;
};

RowCache cache;

// Fills out with cache.width values starting at cache.left, in the form that passes expects for
// the current mode.
void read_row(uint32_t* out, int16_t y)
{
    const int16_t left = cache.left, width = cache.width;
    if (fill_state.test_mode != kFillTestMaskThreshold && channel_test_active()) {
        for (int16_t i = 0; i < width; ++i)
            out[i] = read_channel_value(int16_t(left + i), y);
        return;
    }
    // Any element the row read leaves unwritten counts as 0.
    std::memset(out, 0, size_t(width) * sizeof(uint32_t));
    if (!tile_grid_get_row(&fill_state.fill_target->color_plane, y, left, width, out)) {
        // A tile that cannot be had: read what it gives pixel by pixel.
        for (int16_t i = 0; i < width; ++i)
            out[i] = layer_get_color_pixel(fill_state.fill_target, int16_t(left + i), y);
    }
    // The threshold mode needs the raw top byte, and canvas pixels are tested as stored, so both
    // stop before the conversions.
    if (fill_state.test_mode == kFillTestMaskThreshold || !target_is_layer())
        return;
    if (fill_state.over_white_mode)
        for (int16_t i = 0; i < width; ++i)
            out[i] = pixel_over_white(out[i]);
    if (fill_state.transparency_table_mode)
        for (int16_t i = 0; i < width; ++i)
            out[i] = transparency_table[out[i] >> 24];
}

// Needs a ready cache. A miss overwrites the oldest filled slot, whose earlier pointer then shows
// another row's values.
const uint32_t* cached_row(int16_t y)
{
    if (cache.row_of[cache.last_slot] == y)
        return cache.rows + size_t(cache.last_slot) * size_t(cache.width);
    for (int s = 0; s < kCachedRows; ++s)
        if (cache.row_of[s] == y) {
            cache.last_slot = s;
            return cache.rows + size_t(s) * size_t(cache.width);
        }
    const int s = cache.next_slot;
    cache.next_slot = (s + 1) % kCachedRows;
    uint32_t* row = cache.rows + size_t(s) * size_t(cache.width);
    read_row(row, y);
    cache.row_of[s] = y;
    cache.last_slot = s;
    return row;
}

} // namespace

namespace fill_engine_detail {

void begin_row_reads()
{
    // Drops rows left by an earlier fill, so stale values are not reused and their memory is not
    // leaked.
    end_row_reads();
    const OktRect limit = effective_limit();
    if (limit.right <= limit.left || fill_state.fill_target == nullptr)
        return;
    cache.left = limit.left;
    cache.width = int16_t(limit.right - limit.left);
    cache.rows =
        static_cast<uint32_t*>(std::malloc(size_t(kCachedRows) * size_t(cache.width) * sizeof(uint32_t)));
    if (cache.rows == nullptr)
        return; // the tests read pixel by pixel instead
    // INT16_MIN marks an empty slot; a zero would make row 0 look already read.
    std::fill(std::begin(cache.row_of), std::end(cache.row_of), INT16_MIN);
    cache.next_slot = cache.last_slot = 0;
    // Set last, so each early return above leaves the cache not ready and the tests fall back to
    // single pixels.
    cache.ready = true;
}

void end_row_reads()
{
    std::free(cache.rows);
    // Resetting the whole record also clears the freed pointer, so a second call frees null, which
    // does nothing.
    cache = RowCache{};
}

bool row_reads_ready()
{
    return cache.ready;
}

const uint32_t* cached_row_values(int16_t y)
{
    return cached_row(y);
}

int16_t cached_row_left()
{
    return cache.left;
}

bool row_test_pixel(int16_t x, int16_t y)
{
    // Columns outside the cached span have no element in the row, so they take the single-pixel
    // path.
    if (!cache.ready || x < cache.left || x >= cache.left + cache.width)
        return fill_test_pixel(x, y);
    if (fill_mask_marked(x, y))
        return false;
    return passes(cached_row(y)[x - cache.left]);
}

bool ColorCubeTest::operator()(uint32_t p) const
{
    return wand_color_in_cube(p);
}

bool PixelScanner::test(int16_t x) const
{
    return fill_test_pixel(x, y);
}

} // namespace fill_engine_detail
