// Kind 40: a layer mask applied to a layer's colour plane. The record holds
// the layer's colour plane and its layer mask from before the application;
// exchanging both takes the application back and puts it forward again. The
// planes are exchanged row by row, whole or not at all.
#include "raster/undo/undo_kinds_internal.h"

#include <algorithm>

#include "layers/floater_attribute_commands.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"

namespace {

// Exchanges the rows of two planes over the larger of their tile extents. The
// readers give the fill beyond a plane's extent; each plane is written only
// within its own, so planes of different extents exchange what they share.
class PlaneRowExchange {
  public:
    PlaneRowExchange(TileGrid& a, TileGrid& b, uint32_t* row_a, uint32_t* row_b, int16_t width)
        : a_(a), b_(b), row_a_(row_a), row_b_(row_b), width_(width)
    {
    }

    int16_t height() const { return int16_t(std::max(a_.rows, b_.rows) * kTileSide); }

    // Exchanges row y. False when either row cannot be read or written; both
    // rows are then written back as they were read.
    bool swap(int16_t y)
    {
        if (!tile_grid_get_row_clipped(&a_, y, 0, width_, row_a_) ||
            !tile_grid_get_row_clipped(&b_, y, 0, width_, row_b_))
            return false;
        if (put(a_, y, row_b_) && put(b_, y, row_a_))
            return true;
        (void)put(a_, y, row_a_);
        (void)put(b_, y, row_b_);
        return false;
    }

  private:
    static bool put(TileGrid& plane, int16_t y, const uint32_t* row)
    {
        if (y >= plane.rows * kTileSide)
            return true;
        return tile_grid_put_row(&plane, y, 0, int16_t(plane.columns * kTileSide), row);
    }

    TileGrid& a_;
    TileGrid& b_;
    uint32_t* row_a_;
    uint32_t* row_b_;
    int16_t width_;
};

// Exchanges every row of the two planes, or none: when a row fails, the rows
// already exchanged are exchanged back (the exchange is its own inverse).
bool swap_plane_rows(TileGrid& a, TileGrid& b)
{
    const int16_t width = int16_t(std::max(a.columns, b.columns) * kTileSide);
    auto* row_a = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(width) * 4));
    auto* row_b = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(width) * 4));
    bool swapped = row_a != nullptr && row_b != nullptr;
    if (swapped) {
        PlaneRowExchange rows(a, b, row_a, row_b, width);
        for (int16_t y = 0; y < rows.height(); ++y) {
            if (rows.swap(y))
                continue;
            while (y-- > 0)
                (void)rows.swap(y);
            swapped = false;
            break;
        }
    }
    OktDisposePtr(row_b);
    OktDisposePtr(row_a);
    return swapped;
}

} // namespace

UndoSwapResult undo_swap_layer_mask_applied(UndoRecord& record)
{
    FloaterRecord* layer = record.layer;
    if (layer == nullptr)
        return kUndoSwapDone;
    TileGrid& live = layer->color_plane;
    TileGrid& kept = record.layer_copy;
    // The pixels go first: a plane that cannot be exchanged whole leaves the
    // layer, its mask and the record as they were.
    if (live.valid && kept.valid && !swap_plane_rows(live, kept))
        return kUndoSwapFailed;
    std::swap(layer->layer_mask, record.saved_layer_mask);
    if (record.document != nullptr)
        picture_invalidate_rect(record.document, layer->bounds);
    if (g_front_document != nullptr)
        set_picture_changed(&g_front_document->changed, &kPictureChanged);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    return kUndoSwapDone;
}
