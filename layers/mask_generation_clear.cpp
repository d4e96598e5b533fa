// layers/mask_generation_clear.cpp: Clear Mask and Invert Mask on the
// current channel.
#include "layers/mask_generation_internal.h"

#include <algorithm>
#include <memory>
#include <new>

#include "brush/stroke_driver_services.h"
#include "layers/channel_list.h"
#include "layers/floater_lifecycle.h"
#include "layers/mask_records.h"
#include "layers/operation_scope.h"
#include "layers/selection_marquee.h"
#include "layers/selection_state.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/selection_services.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

namespace {

// Clears or inverts one channel of the front document as a single undoable step. Clearing branches
// on the channel's kind: a mask is emptied over a rectangle, while the composite loses its
// selection instead. Inverting resolves the node to a mask plane and runs RowInverter over the
// area row by row; without a plane it flips the top byte of the target's pixels. In both, the undo
// step opens before the first change, and a cancel undoes the work and resets user_cancelled. Only
// a completed command closes its step, redraws and reaches finish.
constexpr int16_t kInvertProgressString = 393;

// Called once the undo step is closed. Early returns and cancelled runs skip it, so they neither
// record the command nor mark the picture changed.
void finish(DocumentRecord* document, int16_t token)
{
    const uint8_t changed = kPictureChanged;
    set_picture_changed(&document->changed, &changed);
    record_token(token);
    update_menus();
}

// The rectangle's fields run top, left, bottom, right, which is why height comes before width.
OktRect picture_of(const DocumentRecord* document)
{
    return OktRect{0, 0, document->height, document->width};
}

// Inverts the mask values (or a target's top bytes) of `area` a row at a time.
class RowInverter {
  public:
    // The nothrow form turns a failed allocation into a null pointer, and so into a false result
    // the caller can report. Width must be positive; invert_channel rejects empty areas first.
    bool allocate(int32_t width)
    {
        fresh_.reset(new (std::nothrow) uint32_t[size_t(width)]);
        old_.reset(new (std::nothrow) uint32_t[size_t(width)]);
        return fresh_ && old_;
    }

    // A mask's values over `area` (picture coordinates), inverted through
    // the selection when it is not rectangular.
    void mask_row(DocumentRecord* document, const MaskPlane& mask, int16_t y, const OktRect& area)
    {
        // The row and columns arrive in picture coordinates, while the grid is addressed from the
        // mask's own corner.
        const int32_t my = y - mask.top;
        // Clips the area to the mask's columns. With an area of 10 to 50 and a mask at left 20,
        // 100 wide, from is 20, to is 50, and 30 values are written from grid column 0.
        const int32_t from = std::max<int32_t>(area.left, mask.left);
        const int32_t to = std::min<int32_t>(area.right, mask.left + mask.width);
        if (my < 0 || my >= mask.height || from >= to)
            return;
        const int16_t count = int16_t(to - from);
        uint32_t* fresh = fresh_.get();
        uint32_t* old = old_.get();
        read_selection_with_mask(document, mask, y, int16_t(from), count, old);
        // A value of 0 becomes 255 and 200 becomes 55; the final AND keeps just the low byte.
        for (int16_t i = 0; i < count; ++i)
            fresh[i] = (old[i] ^ 0xFF) & 0xFF;
        // The blend needs the inverted and the untouched values together, which is why old is kept
        // in its own buffer instead of being inverted in place.
        if (selection_is_shaped(document))
            (void)layer_blend_row_with_canvas(document, y, int16_t(from), count, fresh, old, 0);
        (void)tile_grid_put_byte_row_from_lane(mask.grid, int16_t(my), int16_t(from - mask.left), count,
                                               fresh, 0, 0);
    }

    // The composite: the top byte of the target's own pixels.
    void top_row(FloaterRecord* target, int16_t y, const OktRect& area)
    {
        // The area is already clipped to the target here and is in the target's own coordinates,
        // so no further offset or clipping is done.
        const int16_t count = int16_t(area.right - area.left);
        uint32_t* fresh = fresh_.get();
        (void)tile_grid_get_row(&target->color_plane, y, area.left, count, fresh);
        // The XOR flips bits 24 to 31 and leaves the three lower bytes alone: 0x40123456 becomes
        // 0xBF123456.
        for (int16_t i = 0; i < count; ++i)
            fresh[i] ^= 0xFF000000u;
        (void)tile_grid_put_row_mask(&target->color_plane, y, area.left, count, fresh);
    }

  private:
    std::unique_ptr<uint32_t[]> fresh_, old_;
};

} // namespace

void clear_current_mask()
{
    DocumentRecord* document = front_document();
    if (document != nullptr)
        clear_channel(document->current_channel);
}

// The node decides what is cleared and need not be the current channel, but a layer mask is
// measured by the document's current floater.
void clear_channel(ChannelNode* node)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || node == nullptr)
        return;
    const OktRect picture = picture_of(document);
    switch (node->kind) {
    case kChannelKindDocumentMask:
    case kChannelKindFloaterMask:
        if (!undo_begin_canvas_area_ex(document, &picture, 1, kTokenClearTheMask))
            return;
        clear_channel_rect(node, picture);
        break;
    case kChannelKindLayerMask: {
        const FloaterRecord* floater = document->current_floater;
        if (floater == nullptr)
            return;
        // A layer mask is saved and cleared in the floater's own coordinates, from 0, 0, not in
        // the picture's.
        const OktRect own{0, 0, floater->height, floater->width};
        if (!undo_begin_canvas_area_ex(document, &own, 1, kTokenClearTheMask))
            return;
        clear_channel_rect(node, own);
        break;
    }
    case kChannelKindComposite:
    case kChannelKindUnused:
        // The undo step must be open before the marquee and the selection flags below are reset,
        // or there would be no earlier state to return to.
        if (!undo_begin_canvas_with_paths(document, &picture, kTokenClearTheMask))
            return;
        clear_marquee();
        update_selection_marquee(&picture);
        document->marquee_traced = 0;
        document->has_selection = 0;
        selection_outline_visible(document, false);
        deselect(document);
        break;
    }
    // A cancel is noticed only after the clearing. It is undone as a whole, and the flag is reset
    // so that the next command does not start out cancelled.
    if (user_cancelled != 0) {
        (void)undo_perform(1);
        user_cancelled = 0;
        return;
    }
    picture_invalidate_rect(document, picture);
    undo_close_step();
    finish(document, kTokenClearTheMask);
    set_mask_mode(kMaskModeOff);
}

void invert_current_mask()
{
    DocumentRecord* document = front_document();
    if (document != nullptr)
        invert_channel(document->current_channel);
}

// A node that channel_mask_plane rejects, null included, takes the top-byte path instead of ending
// the command.
void invert_channel(ChannelNode* node)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    uint8_t rect_only = 0, on_floater = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 0);
    MaskPlane mask;
    const bool is_mask = channel_mask_plane(document, node, &mask);
    FloaterRecord* floater = document->current_floater;
    const bool layer_mask = is_mask && mask.kind == kChannelKindLayerMask && on_floater && floater != nullptr;
    // The document can itself stand as a FloaterRecord, so one pointer serves for both the picture
    // and a floater.
    FloaterRecord* target = on_floater && floater != nullptr ? floater : document;
    // A layer mask is inverted whole; anything else over the selection's rectangle.
    OktRect area = layer_mask ? OktRect{int16_t(mask.top), int16_t(mask.left),
                                        int16_t(mask.top + mask.height), int16_t(mask.left + mask.width)}
                              : document->selection_rect;
    // Only the top-byte path clips here, since mask_row clips each row to the mask itself. No
    // overlap ends the command before an undo step exists.
    if (!is_mask) {
        OktRect inside{};
        const OktRect own{0, 0, target->height, target->width};
        if (!OktSectRect(&area, &own, &inside))
            return;
        area = inside;
    }
    // Past this test the width is positive for the row buffers and the height is nonzero for the
    // progress division.
    if (area.bottom <= area.top || area.right <= area.left)
        return;
    RowInverter inverter;
    // Allocated before the undo step opens, so running out of memory leaves nothing to undo or
    // close.
    if (!inverter.allocate(area.right - area.left)) {
        (void)alert_message(kAlertOutOfMemory);
        return;
    }
    // The layer mask's rectangle in the floater's coordinates.
    const OktRect own_mask = layer_mask
                                 ? OktRect{int16_t(mask.top - floater->v), int16_t(mask.left - floater->h),
                                           int16_t(mask.top + mask.height - floater->v),
                                           int16_t(mask.left + mask.width - floater->h)}
                                 : OktRect{};
    // The two calls take different coordinates. With a layer mask at top 120 on a floater at v
    // 100, the saved rectangle starts at row 20.
    const bool opened = layer_mask ? undo_begin_layer_area_ex(document, &own_mask, 1, kTokenInvertTheMask)
                                   : undo_begin_canvas_area_ex(document, &area, 1, kTokenInvertTheMask);
    if (!opened)
        return;
    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kInvertProgressString);
    progress_begin(title);
    bool finished = true;
    for (int16_t y = area.top; y < area.bottom && finished; ++y) {
        if (is_mask)
            inverter.mask_row(document, mask, y, area);
        else
            inverter.top_row(target, y, area);
        // Progress is a share of 0xFFFF: row 50 of 200 gives 16383 and the last row 65535. For up
        // to 32767 rows the product still fits in 32 bits. A true result from progress_update
        // stops the loop after the current row.
        finished =
            !progress_update(uint16_t(int32_t(y - area.top + 1) * 0xFFFF / (area.bottom - area.top)), 1);
    }
    progress_end();
    if (!finished) {
        (void)undo_perform(1);
        user_cancelled = 0;
        return;
    }
    undo_close_step();
    if (layer_mask) {
        // The outline is reset to the floater's full extent before the floaters above are updated.
        floater->marquee_bounds = OktRect{0, 0, floater->height, floater->width};
        floater->marquee_traced = 1;
        update_dynamic_floaters_above(document, floater);
    } else {
        OktRect shown = area;
        if (target != document)
            OktOffsetRect(&shown, target->h, target->v);
        picture_invalidate_rect(document, shown);
    }
    finish(document, kTokenInvertTheMask);
}
