// layers/selection_save_load_load.cpp: a mask channel, a floater's layer mask
// or a floater's transparency loaded as the selection, replacing or combining
// with it; a floater's own mask loaded into its transparency.
#include "layers/selection_save_load.h"

#include <memory>
#include <new>

#include "layers/channel_list.h"
#include "layers/marquee_services.h"
#include "layers/mask_records.h"
#include "layers/selection_commands.h"
#include "layers/selection_marquee.h"
#include "layers/selection_save_load_internal.h"
#include "layers/selection_state.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/vector/selection_display.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace selection_save_load {

OktRect picture_rect(const FloaterRecord& record)
{
    return OktRect{0, 0, record.height, record.width};
}

OktRect local_bounds(const FloaterRecord& floater)
{
    // Subtracts the floater's origin from its bounds: a left edge of 120 with h at 100 becomes 20.
    return OktRect{int16_t(floater.bounds.top - floater.v), int16_t(floater.bounds.left - floater.h),
                   int16_t(floater.bounds.bottom - floater.v), int16_t(floater.bounds.right - floater.h)};
}

bool TemporaryMask::make(const FloaterRecord& picture, uint8_t fill)
{
    // With 1 the stored byte is itself the logical value, so a fill of 255 means nothing selected.
    mask_.viewMasked = 1;
    // Each grid element holds four mask bytes, so the width is rounded up: 10 pixels need 3
    // elements. The multiplication repeats the fill in all four bytes, 0x80 becoming 0x80808080.
    made_ = tile_grid_init(&mask_.mask_pixels, &mask_, int16_t((picture.width + 3) / 4), picture.height,
                           fill * 0x01010101u, kElementPacked, 1, 0, 0);
    return made_;
}

TemporaryMask::~TemporaryMask()
{
    // Frees the grid only after a successful make, so an object that was never made, or whose make
    // failed, can be destroyed as well.
    if (made_)
        tile_grid_free(&mask_.mask_pixels);
}

void load_mask_into_selection(DocumentRecord* document, MaskRecord* mask, SelectionCombineOp op)
{
    const OktRect picture = picture_rect(*document);
    // The step has to be opened before the combine changes the canvas, so that it holds the
    // earlier selection. The load goes on even if no step opened; `opened` then keeps
    // undo_close_step from being called without one.
    const bool opened = undo_begin_canvas_with_paths(document, &picture, kTokenLoadSelection);
    (void)set_marquee_visible(0);
    document->rect_selection = 0;
    if (op == SelectionCombineOp::Replace)
        clear_marquee();
    else
        clear_paths(document);
    // A tile that cannot be had stops the combine; the step still holds the selection as it was.
    (void)combine_mask_into_plane(document, mask, picture, op);
    // These are reset after the mask bytes have changed and before the marquee is updated, so the
    // update works from the new selection.
    document->marquee_traced = 0;
    document->selection_from_paths = 0;
    update_selection_marquee(nullptr);
    document->has_selection = 1;
    set_mask_mode(2);
    // Row 0 of the channel list is the composite.
    select_channel(document, get_channel_by_row(document, 0));
    if (opened)
        undo_close_step();
}

} // namespace selection_save_load

namespace {

using selection_save_load::TemporaryMask;

// A picture-sized copy of a layer mask whose rectangle is not the picture's,
// so that its values meet the canvas pixels they lie over; the mask's fill
// stands where it does not reach.
bool copy_layer_mask_over_picture(const DocumentRecord& document, LayerMaskRecord* layer_mask,
                                  TemporaryMask& copy)
{
    // The whole copy starts as the fill, so only the part where mask and picture overlap has to be
    // written below.
    if (!copy.make(document, layer_mask->layer_mask_fill))
        return false;
    const OktRect bounds = layer_mask->GetBounds();
    const OktRect picture = selection_save_load::picture_rect(document);
    OktRect within{};
    // No overlap is still a success: the copy is then the fill throughout.
    if (!OktSectRect(&bounds, &picture, &within))
        return true;
    const int16_t count = int16_t(within.right - within.left);
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[size_t(count)]);
    if (row == nullptr)
        return false;
    // y and within.left are picture coordinates, which the copy shares; the layer mask is read in
    // its own. With bounds.top at 30, picture row 50 comes from mask row 20.
    for (int16_t y = within.top; y < within.bottom; ++y) {
        mask_read_row(layer_mask, int16_t(y - bounds.top), int16_t(within.left - bounds.left), count,
                      row.get());
        if (!tile_grid_put_byte_row(&copy.mask()->mask_pixels, y, within.left, count, row.get()))
            return false;
    }
    return true;
}

void load_layer_mask(DocumentRecord* document, LayerMaskRecord* layer_mask, SelectionCombineOp op)
{
    // The combine pairs equal coordinates and needs equal sizes, so a mask that covers exactly the
    // picture is used directly and any other goes through a picture-sized copy.
    if (layer_mask->GetBounds() == selection_save_load::picture_rect(*document)) {
        selection_save_load::load_mask_into_selection(document, layer_mask, op);
        return;
    }
    TemporaryMask copy;
    // The copy is complete before the selection or the undo history is touched, so a failure here
    // leaves both as they were.
    if (!copy_layer_mask_over_picture(*document, layer_mask, copy)) {
        (void)alert_message(kAlertMaskMemory);
        return;
    }
    selection_save_load::load_mask_into_selection(document, copy.mask(), op);
}

// A floater's own mask into its transparency. This load opens no undo step:
// it stands outside the history, as it always has.
void load_into_floater(DocumentRecord* document, FloaterRecord* floater, MaskRecord* mask,
                       SelectionCombineOp op)
{
    // Acts only on the document's current floater, and only on the image and water-colour types.
    if (floater == nullptr || floater != document->current_floater ||
        (floater->type != kFloaterImage && floater->type != kFloaterWaterColor))
        return;
    (void)combine_mask_into_plane(floater, mask, selection_save_load::local_bounds(*floater), op);
    // Redraws the whole picture, not just the floater's part.
    picture_invalidate_rect(document, selection_save_load::picture_rect(*document));
}

} // namespace

void load_selection_from_channel(DocumentRecord* document, ChannelNode* node, SelectionCombineOp op)
{
    // A node without a mask has nothing to load. The casts below depend on this test and on the
    // kind matching the mask's real type.
    if (document == nullptr || node == nullptr || node->mask == nullptr)
        return;
    switch (static_cast<ChannelKind>(node->kind)) {
    case kChannelKindDocumentMask:
        selection_save_load::load_mask_into_selection(document, static_cast<MaskRecord*>(node->mask), op);
        break;
    case kChannelKindLayerMask:
        load_layer_mask(document, static_cast<LayerMaskRecord*>(node->mask), op);
        break;
    case kChannelKindFloaterMask:
        load_into_floater(document, node->owner, static_cast<MaskRecord*>(node->mask), op);
        break;
    case kChannelKindComposite:
    case kChannelKindUnused:
        return;
    }
    // The switch has no default, so a kind above the layer mask's passes through it without
    // loading anything; it must not be recorded either.
    if (node->kind > kChannelKindLayerMask)
        return;
    record_load_selection(node, op);
}

void load_selection_from_layer(DocumentRecord* document, FloaterRecord* floater, SelectionCombineOp op)
{
    if (document == nullptr || floater == nullptr)
        return;
    const OktRect& b = floater->bounds;
    // Right and bottom edges are exclusive: in a picture 100 wide, a left edge of 99 still gives
    // one column and 100 gives none.
    if (b.left >= document->width || b.bottom < 1 || b.top >= document->height || b.right < 1)
        return;
    const OktRect picture = selection_save_load::picture_rect(*document);
    OktRect within{};
    if (!OktSectRect(&b, &picture, &within))
        return;
    const int16_t count = int16_t(within.right - within.left);
    // The row buffer and the mask are both obtained before anything changes, so running out of
    // memory costs only the alert.
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(count)]);
    TemporaryMask transparency;
    // Pixels outside the floater stay 255, unselected. Add and Subtract therefore leave the
    // selection there as it is (Add: s + 255 - 255 = s), while Replace and Intersect clear it.
    if (row == nullptr || !transparency.make(*document, 255)) {
        (void)alert_message(kAlertMaskMemory);
        return;
    }
    // y counts picture rows, as the temporary mask does; the floater's plane is read at y - v and
    // left - h.
    for (int16_t y = within.top; y < within.bottom; ++y) {
        // A row that cannot be read stays unselected.
        if (tile_grid_get_row(&floater->color_plane, int16_t(y - floater->v),
                              int16_t(within.left - floater->h), count, row.get()))
            mask_write_row_from_lane(transparency.mask(), y, within.left, count, row.get(), 3);
    }
    selection_save_load::load_mask_into_selection(document, transparency.mask(), op);
    // A floater is not a channel and has no kind and index to record, so this load has a token of
    // its own that carries just the op.
    record_load_selection_from_layer(op);
}

void load_selection_from_current_layer(DocumentRecord* document, FloaterRecord* floater)
{
    load_selection_from_layer(document, floater, SelectionCombineOp::Replace);
    update_menus();
}

void load_layer_mask_as_selection()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->current_floater == nullptr ||
        document->current_floater->layer_mask == nullptr)
        return;
    // Starts after the composite at row 0 and takes the first layer-mask node; the list ends at
    // the first row without a node.
    for (int16_t row = 1; ChannelNode* node = get_channel_by_row(document, row); ++row)
        if (node->kind == kChannelKindLayerMask) {
            // Goes through the channel route, so it also handles a mask whose rectangle differs
            // from the picture's and is recorded as token 271.
            load_selection_from_channel(document, node, SelectionCombineOp::Replace);
            return;
        }
}
