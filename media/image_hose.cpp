// media/image_hose.cpp: one image-hose dab: the item the ranks choose, its
// place, and its rows composited into the target.
#include "media/image_hose.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "brush/layer_gain_step.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "effects/rotated_placement.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "media/nozzle.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/pixel_colour.h"
#include "raster/row_blenders.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "shell/front_document.h"

namespace {

// Everything a row of one dab needs, gathered once per dab.
struct HoseRowContext {
    // May be null: the places that use it test it first.
    DocumentRecord* document = nullptr;
    FloaterRecord* target = nullptr;
    MaskRecord* mask = nullptr; // painting into this mask channel, or null
    bool on_canvas = false;
    bool grain = false;   // the grain applies
    bool opacity = false; // the opacity applies
    // 1 ignores the selection, 3 weights by its inverse, and 2 weights by the selection itself.
    int32_t mask_mode = 1;
    bool gains_opacity = false; // a layer whose transparency is not preserved
    uint32_t paper = 0;
    // Share of the item's own colour against the paper, where 0xFFFF leaves the item as it is.
    uint32_t grain_frac = 0xFFFF;
    uint32_t opacity_frac = 0xFFFF;
    // The opacity scaled so that full is 257: 255 x 257 = 65535, which halves to the 15-bit weight
    // 32767.
    uint32_t opacity_257 = 257;
};

// The stroke's document goes before the front one, so dabs and their undo tiles stay with the
// document being painted.
DocumentRecord* hose_document()
{
    return stroke_document != nullptr ? stroke_document : front_document();
}

MaskRecord* hose_mask_channel(DocumentRecord* document)
{
    if (document == nullptr)
        return nullptr;
    const ChannelNode* channel = get_current_channel(document);
    // The kind test must come before the cast below, since channel->mask is taken as a MaskRecord
    // for this range of kinds only.
    if (channel == nullptr || channel->kind < kChannelKindDocumentMask ||
        channel->kind > kChannelKindLayerMask)
        return nullptr;
    return static_cast<MaskRecord*>(channel->mask);
}

HoseRowContext hose_row_context(FloaterRecord* target)
{
    HoseRowContext k;
    k.document = hose_document();
    k.target = target;
    k.mask = hose_mask_channel(k.document);
    // The document is itself a floater record, so painting on the canvas shows as the two pointers
    // being equal. The flag covers a target that is a document other than this one.
    k.on_canvas = target == static_cast<FloaterRecord*>(k.document) || target->is_document;
    const DabPaintRecord& paint = dab_paint_record;
    k.grain_frac = paint.grain16;
    k.opacity_frac = paint.opacity16;
    k.opacity_257 = paint.opacity257;
    // An animator switches the step on even when this dab's fraction is full. Without one, a full
    // fraction skips the arithmetic.
    k.grain = current_variant.grain_animator != kExpressionNone || paint.grain16 < 0xFFFF;
    k.opacity = current_variant.opacity_animator != kExpressionNone || paint.opacity16 < 0xFFFF;
    k.mask_mode = paint.mask_mode;
    k.gains_opacity = !k.on_canvas && paint.layer_transparency != 0;
    k.paper = paint.paper_color;
    return k;
}

// The weights add up to 100 and the 50 rounds: pure red gives (7650 + 50) / 100 = 77, white stays
// 255.
inline uint32_t hose_grey(uint32_t pixel)
{
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return (30 * r + 59 * g + 11 * b + 50) / 100;
}

// One item row into the mask channel at (x, y): grey values only.
void hose_mask_row(const HoseRowContext& k, uint32_t* item, uint32_t* lane, int32_t x, int32_t y, int32_t n)
{
    const int32_t paper_grey = int32_t(hose_grey(k.paper));
    for (int32_t i = 0; i < n; ++i) {
        int32_t g = int32_t(hose_grey(item[i]));
        if (k.grain)
            g = paper_grey + (((g - paper_grey) * int32_t(k.grain_frac >> 1) + 0x4000) >> 15);
        // The grey replaces the colour bits while the top byte, the item's transparency, stays for
        // the weight below.
        item[i] = (item[i] & 0xFF000000u) | uint32_t(g);
    }
    // The mask values arrive in the top byte of each lane pixel.
    mask_read_row_to_lane(k.mask, int16_t(y), int16_t(x), int16_t(n), lane, 3);
    for (int32_t i = 0; i < n; ++i) {
        // The top byte is 0 for an opaque item pixel, so the weight is its complement.
        uint32_t w = 255 - (item[i] >> 24);
        const int32_t grey = int32_t(item[i] & 0xFF);
        const int32_t m = int32_t(lane[i] >> 24);
        int32_t out = m;
        if (k.opacity)
            w = (w * k.opacity_frac) >> 16;
        // A shortcut with the result of the formula below: there a weight of 255 becomes 32767,
        // and the rounding half makes up the missing unit.
        if (!k.opacity && w == 255)
            out = grey;
        else
            out = m + (((grey - m) * int32_t((w * 257) >> 1) + 0x4000) >> 15);
        // Only the top byte changes, the same byte the write below takes back to the mask.
        lane[i] = (lane[i] & 0x00FFFFFFu) | uint32_t(out) << 24;
    }
    mask_write_row_from_lane(k.mask, int16_t(y), int16_t(x), int16_t(n), lane, 3);
}

// The 15-bit weight of an item pixel by the mask mode; m the selection byte.
inline uint32_t hose_layer_weight(const HoseRowContext& k, uint32_t item_top, uint32_t m)
{
    // Without a selection, t = 255 at full opacity gives 32767. With m = 128 it gives (255 x 128 x
    // 257 + 256) >> 9 = 16384, about half.
    const uint32_t t = 255 - item_top;
    if (k.mask_mode == 1)
        return (t * k.opacity_257) >> 1;
    if (k.mask_mode == 3)
        m = 255 - m;
    return (t * m * k.opacity_257 + 0x100) >> 9;
}

// Moves each colour channel of x towards p by w / 32768, rounded. From 200 to 100 with w = 16384
// the step is -50, giving 150. The difference is signed, so the shift has to work on int32_t.
inline uint32_t hose_move_colour(uint32_t x, uint32_t p, uint32_t w)
{
    return layer_step::map_channels(x, [p, w](uint32_t c, int i) {
        const int32_t target = int32_t((p >> (8 * i)) & 0xFF);
        return uint32_t(int32_t(c) + ((int32_t(w) * (target - int32_t(c)) + 0x4000) >> 15));
    });
}

// The canvas (or a layer keeping its transparency without a selection):
// the normal row blenders by the selection byte.
void hose_blend_with_row_blender(const HoseRowContext& k, uint32_t* dst, const uint32_t* item, int32_t n)
{
    RowBlender blend;
    if (!k.opacity)
        blend = k.mask_mode == 2   ? blend_row_normal_opaque_by_dst
                : k.mask_mode == 3 ? blend_row_normal_opaque_by_dst_inv
                                   : blend_row_normal_opaque;
    else
        blend = k.mask_mode == 2   ? blend_row_normal_by_dst
                : k.mask_mode == 3 ? blend_row_normal_by_dst_inv
                                   : blend_row_normal;
    // The row blenders take their opacity from this global, so it is saved here and put back after
    // the call, leaving other users of the blenders unaffected.
    const uint16_t saved = g_row_blender_opacity;
    g_row_blender_opacity = k.opacity ? uint16_t(k.opacity_frac) : uint16_t(0xFFFF);
    blend(dst, item, int16_t(n));
    g_row_blender_opacity = saved;
}

// One prepared item row into the colour plane of the target at (x, y),
// already clipped; `item`, `dst` and `selection` hold n pixels.
void hose_color_row(const HoseRowContext& k, uint32_t* item, uint32_t* dst, uint32_t* selection, int32_t x,
                    int32_t y, int32_t n)
{
    if (k.grain)
        for (int32_t i = 0; i < n; ++i)
            item[i] = (item[i] & 0xFF000000u) | mix_colors_dithered(k.paper, item[i], k.grain_frac);
    TileGrid* plane = &k.target->color_plane;
    (void)tile_grid_get_row(plane, int16_t(y), int16_t(x), int16_t(n), dst);
    // The plain row blenders serve the canvas, and also a layer that keeps its transparency when
    // no selection applies. The remaining cases need a weight worked out for each pixel.
    const bool layer_rule = k.gains_opacity || (!k.on_canvas && k.mask_mode != 1);
    if (!layer_rule) {
        hose_blend_with_row_blender(k, dst, item, n);
    } else {
        // The selection lies in the top byte of the document's colour plane, so layer coordinates
        // are shifted by the layer's origin. The clipped read is used because a layer can reach
        // beyond the canvas.
        if (k.mask_mode != 1 && k.document != nullptr)
            (void)tile_grid_get_row_clipped(&k.document->color_plane, int16_t(y + k.target->v),
                                            int16_t(x + k.target->h), int16_t(n), selection);
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t m = k.mask_mode != 1 ? selection[i] >> 24 : 255;
            const uint32_t w = hose_layer_weight(k, item[i] >> 24, m);
            const uint32_t paint = item[i];
            // Opacity grows by an 8-bit weight (32767 >> 7 = 255), while the colour moves by the
            // full 15-bit one.
            if (k.gains_opacity)
                (void)layer_step::gain_opacity(dst[i], w >> 7, [paint, w](uint32_t colour) {
                    return hose_move_colour(colour, paint, w);
                });
            else
                dst[i] = (dst[i] & 0xFF000000u) | hose_move_colour(dst[i] & 0x00FFFFFF, paint, w);
        }
    }
    (void)tile_grid_put_row(plane, int16_t(y), int16_t(x), int16_t(n), dst);
}

// The destination rectangle clipped to the target, and the cell moved alike.
bool hose_clip(const FloaterRecord* target, OktRect* rect, OktRect* cell)
{
    const int32_t top = std::max<int32_t>(rect->top, 0), left = std::max<int32_t>(rect->left, 0);
    const int32_t bottom = std::min<int32_t>(rect->bottom, target->height);
    const int32_t right = std::min<int32_t>(rect->right, target->width);
    // Nothing visible: rect and cell are left as they were.
    if (top >= bottom || left >= right)
        return false;
    // The cell loses the same rows and columns as the rectangle, so item pixels keep their place.
    // A rectangle starting at -3 with a cell top of 40 is cut to 0 and 43.
    cell->top = int16_t(cell->top + (top - rect->top));
    cell->left = int16_t(cell->left + (left - rect->left));
    cell->bottom = int16_t(cell->top + (bottom - top));
    cell->right = int16_t(cell->left + (right - left));
    *rect = OktRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    return true;
}

// The index a rank's value gives.
int32_t hose_rank_index(int k, int32_t value, bool advance)
{
    const int16_t count = hose_nozzle.counts[k];
    if (value == kHoseRankSequential) {
        int16_t& counter = hose_nozzle.counters[k];
        // A counter outside the current count starts again at 0, so the index fits the rank.
        if (counter < 0 || counter >= count)
            counter = 0;
        const int32_t index = counter;
        // With a count of 3 the sequence is 0, 1, 2, 0. Without advance the same index comes back
        // next time.
        if (advance)
            counter = int16_t(counter + 1 >= count ? 0 : counter + 1);
        return index;
    }
    // 64 bits: any rank value, however far outside 0 to 1.0, gives an index
    // the cell check can refuse instead of an overflow.
    return int32_t(std::clamp<int64_t>((int64_t(count) * value) >> 16, INT32_MIN, INT32_MAX));
}

} // namespace

int32_t hose_select_item(int32_t r1, int32_t r2, int32_t r3, bool advance)
{
    // -1 is an item hose_item_cell refuses, so an unloaded nozzle needs no separate error value.
    if (!nozzle_loaded())
        return -1;
    const int32_t values[3] = {r1, r2, r3};
    int64_t index[3] = {0, 0, 0};
    // Ranks the nozzle does not have keep index 0, and their counters do not move.
    for (int k = 0; k < hose_nozzle.ranks && k < 3; ++k)
        index[k] = hose_rank_index(k, values[k], advance);
    // The first rank runs fastest. With counts 4 and 3, indexes 1 and 2 give 1 + 4 x 2 = 9, and a
    // third index of 1 gives 1 + 4 x (2 + 3 x 1) = 21.
    const int64_t a = hose_nozzle.counts[0], b = hose_nozzle.counts[1];
    int64_t item = index[0];
    if (hose_nozzle.ranks == 2)
        item = index[0] + a * index[1];
    else if (hose_nozzle.ranks >= 3)
        item = index[0] + a * (index[1] + b * index[2]);
    return int32_t(std::clamp<int64_t>(item, INT32_MIN, INT32_MAX));
}

bool hose_item_cell(int32_t item, OktRect* cell, bool alert)
{
    const DocumentRecord* picture = hose_nozzle.picture;
    const int32_t columns = hose_nozzle.columns;
    // The column test also guards the division below.
    bool inside = picture != nullptr && columns > 0 && item >= 0;
    int64_t top = 0, left = 0;
    if (inside) {
        // Items fill the picture row by row. With 5 columns and cells 30 wide and 20 high, item 7
        // is in row 1, column 2: top 20, left 60.
        top = int64_t(item / columns) * hose_nozzle.cell_height;
        left = int64_t(item % columns) * hose_nozzle.cell_width;
        inside = top + hose_nozzle.cell_height <= picture->height &&
                 left + hose_nozzle.cell_width <= picture->width;
    }
    if (!inside) {
        // A missing picture fails without an alert, and callers that only probe can turn the alert
        // off.
        if (alert && picture != nullptr)
            (void)alert_message(kAlertNozzleItemOutside);
        return false;
    }
    *cell = OktRect{int16_t(top), int16_t(left), int16_t(top + hose_nozzle.cell_height),
                    int16_t(left + hose_nozzle.cell_width)};
    return true;
}

OktRect hose_dab_rect(FixedPoint position)
{
    const int32_t ch = hose_nozzle.cell_height, cw = hose_nozzle.cell_width;
    // Rounds to the nearest pixel, in 64 bits so that the added half cannot overflow.
    const auto cx = int32_t((int64_t(position.x) + 0x8000) >> 16);
    const auto cy = int32_t((int64_t(position.y) + 0x8000) >> 16);
    int32_t top = cy - ch / 2, left = cx - cw / 2;
    if (hose_nozzle.use_brush_grid != 0 && ch > 0 && cw > 0) {
        // Adding the half cell back gives the centre again, so the dab goes to the grid cell that
        // holds it. With cells 20 high, a centre on row 47 gives a top of 40.
        top = ((top + ch / 2) / ch) * ch;
        left = ((left + cw / 2) / cw) * cw;
    }
    // Far positions are held at the 16-bit limits instead of wrapping round to the other side.
    const auto side = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); };
    return OktRect{side(top), side(left), side(int64_t(top) + ch), side(int64_t(left) + cw)};
}

namespace {

// A turned or scaled item, placed by the rotated placement about the
// cell's centre (half the cell plus half a pixel).
bool hose_paint_turned_dab(FloaterRecord* target, FixedPoint position, const OktRect& cell, int32_t item,
                           uint16_t angle, int32_t scale, OktRect* touched)
{
    // The centre in 16.16: a cell starting at 60 and 30 wide gives 75.5.
    const int32_t cx = (cell.left + hose_nozzle.cell_width / 2) * 65536 + 0x8000;
    const int32_t cy = (cell.top + hose_nozzle.cell_height / 2) * 65536 + 0x8000;
    OktRect rect;
    rotated_placement.Prepare(&rect, cell, position.x, position.y, cx, cy, scale, angle);
    // hose_clip alters the cell it is given, so it works on a copy. Render below gets the whole
    // cell and the unclipped position.
    OktRect clipped_cell = cell;
    if (!hose_clip(target, &rect, &clipped_cell))
        return false;
    const HoseRowContext k = hose_row_context(target);
    if (k.mask != nullptr)
        undo_save_rect_tiles(&k.mask->mask_pixels, rect, false, true);
    else
        undo_save_rect_tiles(&target->color_plane, rect, false, false);
    rotated_placement.Render(target, hose_nozzle.picture, cell, position.x, position.y, cx, cy, scale, angle,
                             true, item);
    *touched = rect;
    if (k.document != nullptr)
        (void)set_picture_changed(&k.document->changed, &kPictureChanged);
    return true;
}

} // namespace

bool hose_paint_dab(FloaterRecord* target, FixedPoint position, int32_t r1, int32_t r2, int32_t r3,
                    uint16_t angle, int32_t scale, OktRect* touched, int16_t advance)
{
    if (target == nullptr || !nozzle_loaded())
        return false;
    // The item is chosen, and sequential counters advance, before the checks below, so a dab that
    // ends up outside the target still uses up its turn.
    const int32_t item = hose_select_item(r1, r2, r3, advance != 0);
    OktRect cell;
    if (!hose_item_cell(item, &cell, true))
        return false;
    // No turn and a scale of 1.0 (0x10000) allow the item rows to be copied pixel for pixel. Only
    // this straight path snaps to the brush grid.
    if (angle != 0 || scale != 0x10000)
        return hose_paint_turned_dab(target, position, cell, item, angle, scale, touched);
    OktRect rect = hose_dab_rect(position);
    if (!hose_clip(target, &rect, &cell))
        return false;
    const HoseRowContext k = hose_row_context(target);
    const int32_t n = rect.right - rect.left;
    // Must come before the data pointers are taken, since growing a buffer can move it.
    if (!nozzle_grow_row_buffers(n))
        return false;
    uint32_t* item_row = hose_nozzle.item_row.data();
    uint32_t* target_row = hose_nozzle.target_row.data();
    uint32_t* saved_row = hose_nozzle.saved_row.data();
    // Undo tiles are saved before the first row is written, from the plane that is about to
    // change: the mask's when a mask channel is current, else the target's colours.
    if (k.mask != nullptr)
        undo_save_rect_tiles(&k.mask->mask_pixels, rect, false, true);
    else
        undo_save_rect_tiles(&target->color_plane, rect, false, false);
    TileGrid* source = &hose_nozzle.picture->color_plane;
    for (int32_t row = 0; row < rect.bottom - rect.top; ++row) {
        (void)tile_grid_get_row(source, int16_t(cell.top + row), cell.left, int16_t(n), item_row);
        if (k.mask != nullptr)
            hose_mask_row(k, item_row, target_row, rect.left, rect.top + row, n);
        else
            hose_color_row(k, item_row, target_row, saved_row, rect.left, rect.top + row, n);
    }
    *touched = rect;
    // Marked only here, after the rows are written, so the earlier returns leave the document's
    // state alone.
    if (k.document != nullptr)
        (void)set_picture_changed(&k.document->changed, &kPictureChanged);
    return true;
}

// Composites one caller-supplied row by the same rules as a dab. It saves no undo tiles and does
// not mark the document changed, so a caller that needs either must do so itself.
void layer_blend_row_at(FloaterRecord* layer, const uint32_t* row, int32_t x, int32_t y, int32_t count,
                        bool grain)
{
    if (layer == nullptr || row == nullptr || count <= 0 || y < 0 || y >= layer->height)
        return;
    int32_t first = 0;
    // Pixels left of the layer are dropped from the front: x = -3 with 10 pixels leaves the last
    // 7, starting at 0.
    if (x < 0) {
        first = -x;
        x = 0;
    }
    const int32_t n = std::min<int32_t>(count - first, layer->width - x);
    if (n <= 0)
        return;
    HoseRowContext k = hose_row_context(layer);
    // The caller can switch the grain off but cannot force it on.
    k.grain = k.grain && grain;
    const auto size = size_t(n);
    // The row is copied because the row functions change the item pixels in place.
    std::vector<uint32_t> item(row + first, row + first + n), dst(size), selection(size);
    if (k.mask != nullptr)
        hose_mask_row(k, item.data(), dst.data(), x, y, n);
    else
        hose_color_row(k, item.data(), dst.data(), selection.data(), x, y, n);
}

void undo_save_rect_tiles(TileGrid* grid, const OktRect& rect, bool layer_is_new, bool eight_bit)
{
    if (grid == nullptr || rect.bottom <= rect.top || rect.right <= rect.left)
        return;
    const DocumentRecord* document = hose_document();
    const bool recording = stroke_undo_snapshot != 0 && (document == nullptr || document->undo_off == 0);
    // The tile call below is made in any case. Only the request to keep the old contents is
    // dropped, when nothing records or the layer is new.
    const uint8_t save = recording && !layer_is_new ? 1 : 0;
    // An eight-bit grid packs four values into the width of one colour pixel, so its tiles span
    // four times as many columns.
    const int32_t tile_width = eight_bit ? 4 * kTileSide : kTileSide;
    const int32_t c0 = std::max<int32_t>(rect.left, 0) / tile_width;
    // The right edge is exclusive: a rectangle ending exactly on a tile border does not touch the
    // next tile. The result is also held to the grid's last column.
    const int32_t c1 = std::min<int32_t>((rect.right - 1) / tile_width, grid->columns - 1);
    const int32_t r0 = std::max<int32_t>(rect.top, 0) / kTileSide;
    const int32_t r1 = std::min<int32_t>((rect.bottom - 1) / kTileSide, grid->rows - 1);
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c)
            undo_save_tile_before_write(grid, int16_t(c), int16_t(r), save, nullptr);
}
