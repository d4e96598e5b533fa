// media/nozzle_grid.cpp: the reduced item levels of a nozzle picture.
#include "media/nozzle.h"

#include <algorithm>
#include <new>

#include "layers/floater_lifecycle.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"

namespace {

// One level of one item: the plane it lies in and its cell there.
struct GridCell {
    FloaterRecord* layer = nullptr;
    int32_t left = 0, top = 0, width = 0, height = 0;
};

// The weight of a pixel in a masked reduction: its opacity.
inline uint32_t grid_pixel_weight(uint32_t pixel, bool top_is_opacity)
{
    const uint32_t top = pixel >> 24;
    return top_is_opacity ? top : 255 - top;
}

// The four pixels averaged byte by byte, rounding down.
inline uint32_t grid_average4(const uint32_t p[4])
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += (p[k] >> shift) & 0xFF;
        // The sum is at most 4 * 255 = 1020, so a quarter of it fits the byte and cannot carry
        // into the next one.
        out |= (sum >> 2) << shift;
    }
    return out;
}

// The four pixels weighted by their opacity; the new opacity is the mean
// weight, stored in the sense it was read.
inline uint32_t grid_average4_masked(const uint32_t p[4], bool top_is_opacity)
{
    uint32_t w[4];
    uint32_t total = 0;
    for (int k = 0; k < 4; ++k)
        total += w[k] = grid_pixel_weight(p[k], top_is_opacity);
    uint32_t out = 0;
    // With a total of 0 all four pixels are fully transparent; the division is skipped and the
    // colour stays 0.
    if (total != 0)
        for (int shift = 0; shift < 24; shift += 8) {
            uint32_t sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += w[k] * ((p[k] >> shift) & 0xFF);
            // A transparent pixel adds nothing to the colour: weights 255, 0, 0, 0 and a first
            // byte of 200 give 51000 / 255 = 200, while the new weight is 255 / 4 = 63.
            out |= (sum / total) << shift;
        }
    const uint32_t weight = total / 4;
    return out | (top_is_opacity ? weight : 255 - weight) << 24;
}

} // namespace

NozzleGrid::NozzleGrid() = default;

NozzleGrid::~NozzleGrid()
{
    Release();
}

// Frees the level layer and the item origins, which the grid owns, but not the source picture. A
// level_count of 0 makes BuildItem, ReduceLevel and SampleAtScale return early until Build
// succeeds again.
void NozzleGrid::Release()
{
    if (level_layer != nullptr)
        (void)free_floater(level_layer);
    level_layer = nullptr;
    delete[] item_origins;
    item_origins = nullptr;
    level_count = 0;
}

// Lays out the levels and allocates their layer, but reduces no pixels: BuildAllItems or BuildItem
// must run before levels 1 and up can be sampled. The picture is only pointed to and must outlive
// its use here.
bool NozzleGrid::Build(FloaterRecord* picture, uint8_t masking_on, int32_t across, int32_t down)
{
    Release();
    source = picture;
    masking = masking_on;
    items_across = across;
    items_down = down;
    if (picture == nullptr || across < 1 || down < 1)
        return false;
    // Whole pixels only: a picture 103 wide with 4 items across has cells of 25, and its last 3
    // columns belong to no item.
    int32_t d = picture->width / across;
    int32_t c = picture->height / down;
    if (d < 1 || c < 1)
        return false;
    const int32_t d0 = d, c0 = c;
    int32_t stacked = 0; // the heights of levels 1 and up
    for (int32_t i = 0; i < kNozzleGridLevels; ++i) {
        // Reduced cells get one spare column and row beyond the halved size. ReduceLevel fills
        // them from the clamped edge, and the half pixel SampleAtScale adds stays inside the
        // item's own cell.
        level_cell_width[i] = i == 0 ? d : d + 1;
        level_cell_height[i] = i == 0 ? c : c + 1;
        level_size[i] = LevelSize{(d0 << 16) >> i, (c0 << 16) >> i};
        // Levels 1 and up are stacked downwards in one layer. Given enough levels, a 5 x 5 cell
        // halves to 3, 2 and 1, so those levels are 4, 3 and 2 rows high and start at 0, 4 and 7.
        level_y_offset[i] = stacked;
        if (i > 0)
            stacked += c + 1;
        ++level_count;
        if (d == 1 && c == 1)
            break;
        // Rounded up, so an odd last row or column still counts and neither side falls below 1.
        c = (c + 1) >> 1;
        d = (d + 1) >> 1;
    }
    if (level_count == 1)
        return true;
    const int64_t items = int64_t(across) * down;
    const int64_t layer_width = items * level_cell_width[1];
    // A level layer is a picture like any other: beyond the size limit it is refused.
    if (layer_width > kNozzleMaxSide || stacked > kNozzleMaxSide) {
        Release();
        return false;
    }
    item_origins = new (std::nothrow) uint32_t[size_t(items)];
    if (item_origins == nullptr) {
        Release();
        return false;
    }
    for (int64_t k = 0; k < items; ++k) {
        const auto h = uint32_t((k % across) * d0), v = uint32_t((k / across) * c0);
        // Left edge in the high half, top edge in the low half: with 4 items across and cells of
        // 25 x 30, item 6 lies at 50, 30.
        item_origins[k] = h << 16 | (v & 0xFFFF);
    }
    level_layer = layer_new_image(int16_t(stacked), int16_t(layer_width), 0xFFFFFFFFu);
    if (level_layer == nullptr) {
        Release();
        return false;
    }
    level_layer->wrap_on = picture->wrap_on;
    level_layer->wrap_kind = picture->wrap_kind;
    level_layer->wrap_offset = picture->wrap_offset;
    return true;
}

void NozzleGrid::BuildAllItems(const OktRect* clip)
{
    const int64_t items = int64_t(items_across) * items_down;
    for (int64_t k = 0; k < items; ++k)
        BuildItem(clip, int32_t(k));
}

void NozzleGrid::BuildItem(const OktRect* clip, int32_t item)
{
    if (level_count < 2 || item_origins == nullptr || item < 0 || item >= items_across * items_down)
        return;
    if (clip != nullptr) {
        const int32_t left = int32_t(item_origins[item] >> 16), top = int32_t(item_origins[item] & 0xFFFF);
        // An item touching the clip is rebuilt whole; cells that only share an edge with it are
        // skipped.
        if (left >= clip->right || left + level_cell_width[0] <= clip->left || top >= clip->bottom ||
            top + level_cell_height[0] <= clip->top)
            return;
    }
    // Upwards in order, because each level is reduced from the one before it.
    for (int32_t level = 1; level < level_count; ++level)
        ReduceLevel(item, level);
}

void NozzleGrid::ReduceLevel(int32_t item, int32_t level)
{
    if (level < 1 || level >= level_count || level_layer == nullptr || item < 0 ||
        item >= items_across * items_down)
        return;
    const auto cell_of = [&](int32_t l) {
        if (l == 0)
            return GridCell{source, int32_t(item_origins[item] >> 16), int32_t(item_origins[item] & 0xFFFF),
                            level_cell_width[0], level_cell_height[0]};
        return GridCell{level_layer, item * level_cell_width[l], level_y_offset[l], level_cell_width[l],
                        level_cell_height[l]};
    };
    const GridCell from = cell_of(level - 1), to = cell_of(level);
    // The masking attribute makes the top byte an opacity instead of a transparency.
    const bool top_is_opacity = source->mask_inverted != 0;
    std::vector<uint32_t> upper(size_t(from.width)), lower(size_t(from.width)), out(size_t(to.width));
    for (int32_t y = 0; y < to.height; ++y) {
        // The 2 x 2 block at twice the position, kept inside the item's cell.
        const int32_t y0 = std::min(2 * y, from.height - 1), y1 = std::min(2 * y + 1, from.height - 1);
        (void)tile_grid_get_row_clipped(&from.layer->color_plane, int16_t(from.top + y0), int16_t(from.left),
                                        int16_t(from.width), upper.data());
        (void)tile_grid_get_row_clipped(&from.layer->color_plane, int16_t(from.top + y1), int16_t(from.left),
                                        int16_t(from.width), lower.data());
        for (int32_t x = 0; x < to.width; ++x) {
            // At an edge the last column is repeated: from a cell 3 wide, column 1 reads columns 2
            // and 2.
            const int32_t x0 = std::min(2 * x, from.width - 1), x1 = std::min(2 * x + 1, from.width - 1);
            const uint32_t p[4] = {upper[size_t(x0)], upper[size_t(x1)], lower[size_t(x0)],
                                   lower[size_t(x1)]};
            out[size_t(x)] = masking != 0 ? grid_average4_masked(p, top_is_opacity) : grid_average4(p);
        }
        (void)tile_grid_put_row(&to.layer->color_plane, int16_t(to.top + y), int16_t(to.left),
                                int16_t(to.width), out.data());
    }
}

// x and y are 16.16 positions in the item's full-size cell, and selector is a 16.16 level. The
// answer is all ones when there is nothing to sample.
uint32_t NozzleGrid::SampleAtScale(int32_t x, int32_t y, int32_t selector, int32_t item) const
{
    if (source == nullptr || level_count < 1 || item < 0 || item >= items_across * items_down)
        return 0xFFFFFFFFu;
    // Rounded to the nearest level and held to those built: 0x18000, which is 1.5, picks level 2
    // if there is one.
    const int32_t level = std::clamp((selector + 0x8000) >> 16, 0, level_count - 1);
    // The point is kept inside the item's cell.
    x = std::clamp(x, 0, (level_cell_width[0] << 16) - 1);
    y = std::clamp(y, 0, (level_cell_height[0] << 16) - 1);
    if (level == 0 || item_origins == nullptr || level_layer == nullptr) {
        // A grid of 1 x 1 cells has no origins table, so the cell's corner is worked out from the
        // item number.
        const int32_t h = item_origins != nullptr ? int32_t(item_origins[item] >> 16)
                                                  : (item % items_across) * level_cell_width[0];
        const int32_t v = item_origins != nullptr ? int32_t(item_origins[item] & 0xFFFF)
                                                  : (item / items_across) * level_cell_height[0];
        return layer_sample_bilinear_mmx(source, x + 0x8000 + h * 65536, y + 0x8000 + v * 65536);
    }
    // Scales the point down and moves it to the item's cell: at level 1, x = 3.0 becomes 1.5 +
    // 0.5, and item 2 with cells 4 wide adds 8, giving 10.0.
    return layer_sample_bilinear_mmx(level_layer,
                                     (x >> level) + 0x8000 + item * level_cell_width[level] * 65536,
                                     (y >> level) + 0x8000 + level_y_offset[level] * 65536);
}
