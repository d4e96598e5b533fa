// layers/floater_parent_drop.cpp: dropping an image floater into the image
// floater that holds it (a selection floated from a floater goes back into
// it), changing the parent's transparency where the floater covered it.
#include <algorithm>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_creation.h"
#include "layers/floater_drops.h"
#include "layers/floater_drops_internal.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "media/impasto_settings.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "shell/menu_state.h"

namespace {

using floater_drops::DropRows;

constexpr int16_t kLogMixMethod = 1;

// F's bounds narrowed to the parent's planes for the drop, put back on
// every way out.
class NarrowedBounds {
  public:
    // The constructor saves the bounds before replacing them and the destructor writes them back,
    // so the floater must outlive this object.
    NarrowedBounds(FloaterRecord* floater, const OktRect& narrowed)
        : floater_(floater), saved_(floater->bounds)
    {
        floater->bounds = narrowed;
    }
    ~NarrowedBounds() { floater_->bounds = saved_; }
    NarrowedBounds(const NarrowedBounds&) = delete;
    NarrowedBounds& operator=(const NarrowedBounds&) = delete;

  private:
    FloaterRecord* floater_;
    OktRect saved_;
};

// F's bounds (document coordinates) clamped to the parent's planes.
OktRect clamped_to_parent(const FloaterRecord& floater, const FloaterRecord& parent)
{
    // A floater spanning 90 to 150 over a parent at 100 with width 40 is cut to 100 to 140. When
    // the two do not meet, an edge pair comes out reversed, so callers must test before using a
    // width.
    OktRect rect = floater.bounds;
    rect.top = std::max<int16_t>(rect.top, parent.v);
    rect.left = std::max<int16_t>(rect.left, parent.h);
    rect.bottom = std::min<int16_t>(rect.bottom, int16_t(parent.v + parent.height));
    rect.right = std::min<int16_t>(rect.right, int16_t(parent.h + parent.width));
    return rect;
}

bool has_depth(const FloaterRecord& record)
{
    return record.third_plane.valid != 0;
}

// With drop_with_mask on: the canvas under the row takes the floater's
// opaque area into its mask.
void add_row_to_canvas_mask(DocumentRecord* document, int16_t y, int16_t left, int16_t count,
                            const uint32_t* floater_row, uint32_t* canvas_row)
{
    // The floater may reach past the canvas, so the row is cut to the canvas width and rows above
    // or below it are skipped.
    const int16_t from = std::max<int16_t>(left, 0);
    const int16_t to = std::min<int16_t>(int16_t(left + count), document->width);
    if (y < 0 || y >= document->height || to <= from)
        return;
    const int16_t n = int16_t(to - from);
    // The row is read, changed and written back; if it cannot be read, nothing is written.
    if (!tile_grid_get_row(&document->color_plane, y, from, n, canvas_row))
        return;
    // `canvas_row` begins at `from` but `floater_row` at `left`. With `left` at -5, the first five
    // floater pixels are passed over.
    floater_drops::add_to_canvas_mask(canvas_row, floater_row + (from - left), n);
    (void)tile_grid_put_row(&document->color_plane, y, from, n, canvas_row);
}

// Mixes F's rows into P's over `rect` (document coordinates).
void mix_rows(DocumentRecord* document, FloaterRecord* floater, FloaterRecord* parent, const OktRect& rect,
              const DropRows& rows)
{
    const int16_t count = int16_t(rect.right - rect.left);
    // Depth is mixed only when the document, the floater and the parent each have a valid plane
    // for it.
    const bool depth = has_depth(*document) && has_depth(*floater) && has_depth(*parent);
    const bool log_mix = floater->composite_method == kLogMixMethod;
    // Planes are addressed from their own origin. With the rectangle's left at 120, a floater at
    // 100 and a parent at 40, `fx` is 20 and `px` is 80.
    const int16_t fx = int16_t(rect.left - floater->h), px = int16_t(rect.left - parent->h);
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        uint32_t* source = rows.row(0);
        uint32_t* dest = rows.row(1);
        const int16_t fy = int16_t(y - floater->v), py = int16_t(y - parent->v);
        (void)tile_grid_get_row_clipped(&floater->color_plane, fy, fx, count, source);
        (void)tile_grid_get_row_clipped(&parent->color_plane, py, px, count, dest);
        mix_parent_drop_row(source, dest, count, floater->opacity, log_mix);
        (void)tile_grid_put_row(&parent->color_plane, py, px, count, dest);
        // Row 2 is scratch space for the canvas here and is filled afresh with the floater's depth
        // below, so this step has to be over before the depth step begins.
        if (drop_with_mask != 0)
            add_row_to_canvas_mask(document, y, rect.left, count, source, rows.row(2));
        if (depth) {
            uint32_t* depths = rows.row(2);
            uint32_t* out = rows.row(3);
            (void)tile_grid_get_row_clipped(&floater->third_plane, fy, fx, count, depths);
            (void)tile_grid_get_row_clipped(&parent->third_plane, py, px, count, out);
            // The floater's color row goes in along with both depth rows, so `source` must still
            // hold this line.
            floater_drops::combine_depth_row(out, depths, source, count);
            (void)tile_grid_put_row(&parent->third_plane, py, px, count, out);
        }
    }
}

// The floater leaves the tree into the record; its parent becomes current.
void take_out(DocumentRecord* document, FloaterRecord* floater, FloaterRecord* parent, UndoRecord* record)
{
    // The position is noted while the floater is still linked; after the unlink its place in the
    // list is lost.
    const bool noted = floater_drops::note_position(record, floater);
    list_unlink(floater);
    // Ownership is settled here: with the position noted the undo record keeps the floater,
    // otherwise it is released, as nothing else would hold it.
    if (noted)
        floater_drops::keep_removed(record, floater);
    else
        release_floater(floater);
    // The current floater must not stay pointing at one that has left the tree, so the parent
    // takes over before the lists and palettes are refreshed.
    set_current_floater(document, parent);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
}

} // namespace

bool drop_floater_into_parent_layer(DocumentRecord* document, FloaterRecord* floater, uint8_t keep)
{
    if (document == nullptr)
        return false;
    // Null stands for the document's current floater.
    if (floater == nullptr)
        floater = document->current_floater;
    if (floater == nullptr || floater->type != kFloaterImage)
        return false;
    FloaterRecord* parent = find_floater_parent(document, floater);
    // A floater lying directly in the document has the document as its parent and is not handled
    // here; the parent must be an image layer.
    if (parent == nullptr || parent == document || parent->type != kFloaterImage)
        return false;
    update_dynamic_floaters_above(document, floater);

    // The step is opened before any pixel changes, so a failure here leaves both layers as they
    // were.
    if (!undo_begin_layer(document, parent, 0, kUndoLabelDrop, nullptr)) {
        alert_message(kAlertUndoNotOpened);
        return false;
    }
    UndoRecord* record = floater_drops::newest_record(document);
    // With `keep` at 0 the floater will leave the tree, and the record is marked for that kind of
    // step before the mixing starts.
    if (keep == 0) {
        record->neighbour = floater;
        record->kind = UNDO_PIXELS_LAYERS_DROPPED;
    }
    floater_drops::keep_selection(record, document);

    // Held apart from the floater because it is needed again for the redraw, when the floater's
    // bounds have been put back and the floater may be gone.
    const OktRect rect = clamped_to_parent(*floater, *parent);
    {
        const NarrowedBounds narrowed(floater, rect);
        OktRect in_parent = rect;
        // The undo area is saved in the parent's own coordinates, while `rect` itself stays in
        // document coordinates.
        OktOffsetRect(&in_parent, int16_t(-parent->h), int16_t(-parent->v));
        (void)undo_save_area(document, parent, in_parent, 0);
        // At least 1, so that the row buffers are asked for with a valid width even if the floater
        // lies beside the parent; the mixing is then skipped.
        const int32_t width = std::max<int32_t>(rect.right - rect.left, 1);
        const DropRows rows(4, width);
        if (!rows.ok()) {
            (void)undo_perform(1);
            // Leaving from inside this block also puts the floater's bounds back.
            return false;
        }
        select_depth_method(floater);
        if (rect.right > rect.left)
            mix_rows(document, floater, parent, rect, rows);
    }
    // Done after the block has ended, so the undo record receives the floater with its full bounds
    // and not the narrowed ones.
    if (keep == 0)
        take_out(document, floater, parent, record);
    // Closed only now because take_out still writes the removed floater into the record.
    undo_close_step();
    layer_update_bounds(parent, 0);
    picture_invalidate_rect(document, rect);
    floater_drops::retrace_selection(document, nullptr);
    update_menus();
    // The parent is passed because the floater is no longer in the tree and may have been
    // released.
    if (keep == 0)
        update_dynamic_floaters_above(document, parent);
    return true;
}
