// layers/fill_engine_apply.cpp: laying the fill source into the marked
// pixels: at full strength, weighted by the distance from the seed colour,
// and scaled by the old mask byte.
#include "layers/fill_engine.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "layers/channel_list.h"
#include "layers/fill_engine_internal.h"
#include "layers/fill_source.h"
#include "layers/mask_records.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "shell/general_prefs.h"
#include "toolkit/user_abort.h"

using namespace fill_engine_detail;

namespace {

struct FreePixels {
    void operator()(uint32_t* p) const { std::free(p); }
};

// What every apply holds while it runs: the rows of fill_bounds cut to the
// target, a buffer of two target-wide rows, and the prepared source.
class ApplyPass {
  public:
    // False, with nothing allocated and no undo step, when the buffer or the
    // source cannot be had or nothing lies inside the target.
    bool begin()
    {
        FloaterRecord* target = fill_state.fill_target;
        if (target == nullptr || fill_state.fill_mask == nullptr || fill_state.fill_document == nullptr)
            return false;
        bounds_ = fill_state.fill_bounds;
        bounds_.top = std::max<int16_t>(bounds_.top, 0);
        bounds_.left = std::max<int16_t>(bounds_.left, 0);
        bounds_.bottom = std::min(bounds_.bottom, target->height);
        bounds_.right = std::min(bounds_.right, target->width);
        width_ = size_t(target->width);
        buffer_.reset(static_cast<uint32_t*>(std::malloc(2 * width_ * sizeof(uint32_t))));
        if (buffer_ == nullptr)
            return false;
        source_ = fill_source;
        if (!begin_fill_source(source_, bounds_, FillSourcePlace{})) {
            buffer_.reset();
            return false;
        }
        begun_ = true;
        user_cancelled = 0;
        return true;
    }
    ~ApplyPass()
    {
        if (begun_)
            end_fill_source(source_);
    }
    ApplyPass() = default;
    ApplyPass(const ApplyPass&) = delete;
    ApplyPass& operator=(const ApplyPass&) = delete;

    const OktRect& bounds() const { return bounds_; }
    bool empty() const { return bounds_.top >= bounds_.bottom || bounds_.left >= bounds_.right; }
    uint32_t* source_row() { return buffer_.get(); }
    uint32_t* old_row() { return buffer_.get() + width_; }
    // The source's pixels of the run into source_row().
    void render(int16_t first, int16_t y, int16_t count)
    {
        render_fill_source_row(source_, first, y, count, source_row(), FillSourcePlace{});
    }
    // The run's stored pixels into old_row() and its source into source_row();
    // null when a tile of the run cannot be had (the run is then left alone,
    // so that no stale buffer reaches the picture).
    uint32_t* read_old_and_source(TileGrid* grid, int16_t first, int16_t y, int16_t count)
    {
        if (!tile_grid_get_row(grid, y, first, count, old_row()))
            return nullptr;
        render(first, y, count);
        return old_row();
    }
    // Calls each(first, last, y) for every run of marked bits.
    template <class Each> void for_each_run(Each each) const
    {
        for (int16_t y = bounds_.top; y < bounds_.bottom; ++y) {
            int16_t first = 0, last = 0;
            for (int16_t x = bounds_.left; next_marked_run(y, x, bounds_.right, &first, &last);
                 x = int16_t(last + 1))
                each(first, last, y);
        }
    }
    // Calls each(first, y, count, old, source) for every run of marked bits
    // whose stored pixels could be read: `old` holds them, `source` the
    // source's pixels of the run.
    template <class Each> void for_each_read_run(TileGrid* grid, Each each)
    {
        for_each_run([&](int16_t first, int16_t last, int16_t y) {
            const auto count = int16_t(last - first + 1);
            uint32_t* old = read_old_and_source(grid, first, y, count);
            if (old != nullptr)
                each(first, y, count, old, static_cast<const uint32_t*>(source_row()));
        });
    }

  private:
    OktRect bounds_{};
    size_t width_ = 0;
    std::unique_ptr<uint32_t, FreePixels> buffer_;
    int16_t source_ = kFillSourceColor;
    bool begun_ = false;
};

void open_pixel_step(const OktRect& bounds, bool channel_mask)
{
    DocumentRecord* document = fill_state.fill_document;
    if (target_is_layer())
        (void)undo_begin_layer_area(document, &bounds, kFillUndoLabel);
    else if (channel_mask)
        (void)undo_begin_canvas_area_ex(document, &bounds, 1, kFillUndoLabel);
    else
        (void)undo_begin_canvas_area(document, &bounds, kFillUndoLabel);
}

// The extent of the channel's plane in its own positions.
OktRect channel_extent()
{
    const ChannelNode* channel = fill_state.channel;
    if (channel->kind == kChannelKindLayerMask) {
        const OktRect b = static_cast<const LayerMaskRecord*>(channel->mask)->GetBounds();
        return OktRect{0, 0, int16_t(b.bottom - b.top), int16_t(b.right - b.left)};
    }
    const FloaterRecord* owner = channel->owner != nullptr ? channel->owner : fill_state.fill_document;
    return OktRect{0, 0, owner->height, owner->width};
}

// The run's grey values into the channel's plane (positions moved into the
// plane and cut to it).
void write_channel_run(uint32_t* row, int16_t first, int16_t y, int16_t count)
{
    int16_t dh = 0, dv = 0;
    TileGrid* plane = channel_plane(&dh, &dv);
    if (plane == nullptr)
        return;
    for (int16_t i = 0; i < count; ++i)
        row[i] = (row[i] & 0xFFFFFFu) | uint32_t(fill_pixel_grey(row[i])) << 24;
    const OktRect extent = channel_extent();
    const int32_t py = y + dv;
    int32_t px = first + dh, skip = 0, n = count;
    if (py < extent.top || py >= extent.bottom)
        return;
    if (px < extent.left) {
        skip = extent.left - px;
        px = extent.left;
    }
    n = std::min<int32_t>(n - skip, extent.right - px);
    if (n > 0)
        (void)tile_grid_put_byte_row_from_lane(plane, int16_t(py), int16_t(px), int16_t(n), row + skip, 3, 0);
}

// Whether all eight neighbours of (x, y) are marked; `above`, `row` and
// `below` are the mask rows of y - 1, y and y + 1 (null outside the target).
bool all_neighbours_marked(const uint8_t* above, const uint8_t* row, const uint8_t* below, int32_t x,
                           int32_t width)
{
    if (above == nullptr || below == nullptr || x <= 0 || x + 1 >= width)
        return false;
    const auto bit = [](const uint8_t* r, int32_t c) { return (r[c >> 3] & (0x80u >> (c & 7))) != 0; };
    return bit(above, x - 1) && bit(above, x) && bit(above, x + 1) && bit(row, x - 1) && bit(row, x + 1) &&
           bit(below, x - 1) && bit(below, x) && bit(below, x + 1);
}

// mean_rgb_distance, inlined into the soft fill's pixel loop.
inline int32_t rgb_distance(uint32_t a, uint32_t b)
{
    const auto channel = [](uint32_t p, uint32_t q, int shift) {
        const int32_t d = int32_t((p >> shift) & 0xFF) - int32_t((q >> shift) & 0xFF);
        return d < 0 ? -d : d;
    };
    return (channel(a, b, 16) + channel(a, b, 8) + channel(a, b, 0)) / 3;
}

// (w x s + (256 - w) x o) >> 8 per colour channel, top byte 0. Red and blue
// share one multiply: each lane's sum stays below 65536, so none carries.
uint32_t blend_channels(uint32_t s, uint32_t o, int32_t w)
{
    const auto ws = uint32_t(w), wo = uint32_t(256 - w);
    const uint32_t rb = (((s & 0xFF00FFu) * ws + (o & 0xFF00FFu) * wo) >> 8) & 0xFF00FFu;
    const uint32_t g = (((s & 0xFF00u) * ws + (o & 0xFF00u) * wo) >> 8) & 0xFF00u;
    return rb | g;
}

// The strength 0..256 of the fill at distance d from the seed colour.
int32_t soft_fill_weight(int32_t d, bool edge)
{
    const int32_t tolerance = std::clamp<int32_t>(fill_state.tolerance, 0, 255);
    const int32_t feather = fill_state.feather;
    if (!edge && d <= fill_state.fill_threshold) {
        if (d <= tolerance)
            return 256;
        return feather > 0 ? 256 + ((tolerance - d) * 256) / feather : 0;
    }
    return std::min(256, 256 + ((tolerance - d) * 256) / (256 - tolerance));
}

} // namespace

bool apply_fill_hard()
{
    ApplyPass pass;
    if (!pass.begin())
        return false;
    const bool channel = fill_state.channel_target != 0 && fill_state.channel != nullptr;
    open_pixel_step(pass.bounds(), channel);
    fill_state.fill_color &= 0xFFFFFFu;
    TileGrid* grid = &fill_state.fill_target->color_plane;
    pass.for_each_run([&](int16_t first, int16_t last, int16_t y) {
        const auto count = int16_t(last - first + 1);
        uint32_t* row = pass.source_row();
        pass.render(first, y, count);
        if (channel) {
            write_channel_run(row, first, y, count);
        } else if (fill_state.transparency_table_mode) {
            for (int16_t i = 0; i < count; ++i)
                row[i] &= 0xFFFFFFu;
            (void)tile_grid_put_row(grid, y, first, count, row);
        } else {
            (void)tile_grid_put_row_color(grid, y, first, count, row);
        }
    });
    return true;
}

bool apply_fill_soft()
{
    if (fill_state.anti_alias)
        fill_mask_dilate();
    ApplyPass pass;
    if (!pass.begin())
        return false;
    open_pixel_step(pass.bounds(), false);
    const OktRect b = pass.bounds();
    const bool table = fill_state.transparency_table_mode != 0;
    const bool anti_alias = fill_state.anti_alias != 0;
    // The weights by distance, worked once: inside (not an edge) and on an edge.
    int32_t inner_weight[256], edge_weight[256];
    for (int32_t d = 0; d < 256; ++d) {
        inner_weight[d] = soft_fill_weight(d, false);
        edge_weight[d] = soft_fill_weight(d, true);
    }
    const FloaterRecord* target = fill_state.fill_target;
    const size_t row_bytes = size_t(fill_state.fill_mask_row_bytes);
    const bool layer = target_is_layer();
    TileGrid* grid = &fill_state.fill_target->color_plane;
    pass.for_each_read_run(
        grid, [&](int16_t first, int16_t y, int16_t count, uint32_t* old, const uint32_t* source) {
            const uint8_t* row = fill_state.fill_mask + size_t(y) * row_bytes;
            const uint8_t* above = y > 0 ? row - row_bytes : nullptr;
            const uint8_t* below = y + 1 < target->height ? row + row_bytes : nullptr;
            const bool edge_row = y == b.top || y == b.bottom - 1;
            for (int16_t i = 0; i < count; ++i) {
                const auto x = int16_t(first + i);
                const uint32_t seen = layer ? convert_target_pixel(old[i]) : old[i];
                const int32_t d = rgb_distance(seen, fill_state.seed_color);
                const bool edge = anti_alias && (edge_row || x == b.left || x == b.right - 1 ||
                                                 !all_neighbours_marked(above, row, below, x, target->width));
                const int32_t w = edge ? edge_weight[d] : inner_weight[d];
                if (w <= 0)
                    continue;
                // Opaque where the source is laid whole, as the hard fill lays it.
                const uint32_t s = table ? source[i] & 0xFFFFFFu : source[i];
                if (table)
                    old[i] = w == 256 ? s : mix_colors_dithered(old[i], s, (old[i] >> 24) * 257);
                else
                    old[i] = blend_channels(s, old[i], w);
            }
            if (table)
                (void)tile_grid_put_row(grid, y, first, count, old);
            else
                (void)tile_grid_put_row_color(grid, y, first, count, old);
        });
    return true;
}

bool apply_fill_threshold()
{
    ApplyPass pass;
    if (!pass.begin())
        return false;
    open_pixel_step(pass.bounds(), false);
    fill_state.fill_color &= 0xFFFFFFu;
    const bool colour_only = get_preserve_transparency() != 0 || !target_is_layer();
    TileGrid* grid = &fill_state.fill_target->color_plane;
    pass.for_each_read_run(
        grid, [&](int16_t first, int16_t y, int16_t count, uint32_t* old, const uint32_t* source) {
            for (int16_t i = 0; i < count; ++i) {
                const uint32_t m = old[i] >> 24, s = source[i];
                if (m == 255) {
                    old[i] = s & 0xFFFFFFu;
                    continue;
                }
                uint32_t out = 0;
                for (int shift = 0; shift <= 16; shift += 8)
                    out |= ((((s >> shift) & 0xFF) * m * 257) >> 16) << shift;
                old[i] = out;
            }
            if (colour_only)
                (void)tile_grid_put_row_color(grid, y, first, count, old);
            else
                (void)tile_grid_put_row(grid, y, first, count, old);
        });
    return true;
}
