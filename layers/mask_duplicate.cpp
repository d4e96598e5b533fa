// layers/mask_duplicate.cpp: Duplicate Mask (dialog 171) and Copy To Floater
// Mask: a channel's values copied into another channel or into the current
// floater's transparency, each value landing at its own place in the picture.
#include <algorithm>
#include <vector>

#include "layers/channel_list.h"
#include "layers/layers_list_internal.h"
#include "layers/mask_commands_internal.h"
#include "layers/mask_records.h"
#include "layers/mask_storage_internal.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/popup_binding.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kDuplicateDialog = 171;
constexpr int16_t kChannelMenu = 144;
constexpr int16_t kItemChannel = 4;
constexpr uint32_t kDialogWaitTicks = 10;

bool is_mask_kind(uint32_t kind)
{
    // Holds only while the mask kinds are numbered consecutively, with the document mask lowest
    // and the layer mask highest.
    return kind >= kChannelKindDocumentMask && kind <= kChannelKindLayerMask;
}

// The picture position of a channel's mask value (0, 0).
OktPoint mask_origin(const ChannelNode& node)
{
    // A floater mask starts at its floater's corner, so its value (0, 0) lies at the floater's v
    // and h in the picture.
    if (node.kind == kChannelKindFloaterMask && node.owner != nullptr)
        return OktPoint{node.owner->v, node.owner->h};
    // A layer mask's grid can reach beyond its floater, so its place comes from its own bounds and
    // not from the floater's corner.
    if (node.kind == kChannelKindLayerMask && node.mask != nullptr) {
        const OktRect bounds = static_cast<LayerMaskRecord*>(node.mask)->GetBounds();
        return OktPoint{bounds.top, bounds.left};
    }
    return OktPoint{};
}

// The picture area a source channel covers; empty when it lies wholly
// outside the picture.
OktRect source_area(const DocumentRecord& document, const ChannelNode& source)
{
    // Rectangles are given as top, left, bottom, right, hence height before width.
    const OktRect picture{0, 0, document.height, document.width};
    if (source.kind != kChannelKindFloaterMask && source.kind != kChannelKindLayerMask)
        return picture;
    // Clips the floater to the picture: bounds of top -10, left 20, bottom 50, right 130 in a
    // picture 100 high and 100 wide give 0, 20, 50, 100.
    OktRect area{};
    if (source.owner == nullptr || !OktSectRect(&source.owner->bounds, &picture, &area))
        return OktRect{};
    return area;
}

// The values of `area` (picture coordinates) copied from one channel into
// the other, within the destination's plane.
void copy_area(const ChannelNode& from, const ChannelNode& to, OktRect area, uint8_t* row)
{
    auto* source = static_cast<MaskRecord*>(from.mask);
    auto* destination = static_cast<MaskRecord*>(to.mask);
    const OktPoint in = mask_origin(from), out = mask_origin(to);
    const OktRect plane = mask_storage::plane_rect(destination->mask_pixels, out);
    // Clipping to the destination's plane keeps the writes below inside its grid. It can only
    // shrink the area, so a row never exceeds the picture's width, which is the size of the
    // caller's buffer.
    if (!OktSectRect(&area, &plane, &area))
        return;
    const auto count = int16_t(area.right - area.left);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        // Picture positions become each mask's own by subtracting its origin. With a source origin
        // of v 10 and a destination origin of v 0, picture row 30 is read from source row 20 and
        // written to destination row 30.
        mask_storage::read_row_clipped(&source->mask_pixels, y - in.v, area.left - in.h, count, row);
        tile_grid_put_byte_row(&destination->mask_pixels, int16_t(y - out.v), int16_t(area.left - out.h),
                               count, row);
    }
}

// The destination's step: a new mask (kind 33) or the destination's
// values (a pixel step). Null destination when none could be made.
ChannelNode* open_destination_step(DocumentRecord* document, bool is_new, ChannelNode* destination)
{
    if (is_new)
        return mask_commands::add_document_mask(document, kTokenCopyMask);
    // An existing channel keeps its node; the step has to save its old values before the copy
    // overwrites them.
    if (!undo_begin_canvas(document, 1, kTokenCopyMask, destination))
        return nullptr;
    if (!undo_save_canvas_area(document, nullptr, 1)) {
        // The step just begun has no saved pixels, so it is freed again and the caller sees a
        // failure with the destination untouched.
        undo_record_free(document->undo_list.next);
        return nullptr;
    }
    return destination;
}

} // namespace

// Copies the current channel into a new document mask, or into `destination` when is_new is false.
// The checks and the row allocation come before the undo step opens, so none of those early
// returns leaves a step behind.
void duplicate_channel(bool is_new, ChannelNode* destination)
{
    DocumentRecord* document = front_document();
    ChannelNode* source = get_current_channel(document);
    if (source == nullptr || source->kind == kChannelKindComposite || (!is_new && destination == source) ||
        (!is_new && (destination == nullptr || !is_mask_kind(destination->kind))))
        return;
    const OktRect area = source_area(*document, *source);
    if (OktEmptyRect(&area))
        return;
    std::vector<uint8_t> row;
    try {
        // One row of the picture's width is enough, because source_area never reaches past the
        // picture.
        row.resize(size_t(document->width));
    } catch (const std::bad_alloc&) {
        alert_message(kAlertMaskMemory);
        return;
    }
    ChannelNode* target = open_destination_step(document, is_new, destination);
    if (target == nullptr)
        return;
    auto* to = static_cast<MaskRecord*>(target->mask);
    // These sources may cover only part of the picture, so the destination is filled first and the
    // places outside the source do not keep old values. A document mask covers the whole picture
    // and needs no fill.
    if (source->kind == kChannelKindFloaterMask || source->kind == kChannelKindLayerMask) {
        const OktPoint out = mask_origin(*target);
        OktRect whole{0, 0, document->height, document->width};
        // Moves the picture's rectangle into the destination's coordinates: for an origin of v 10,
        // h 20 and a picture 100 high and 200 wide, it becomes top -10, left -20, bottom 90, right
        // 180.
        OktOffsetRect(&whole, int16_t(-out.h), int16_t(-out.v));
        fill_mask_rect_full(to, whole);
    }
    copy_area(*source, *target, area, row.data());
    const auto* from = static_cast<const MaskRecord*>(source->mask);
    // The display settings go along with the values, so the copy is shown like its source.
    to->viewMasked = from->viewMasked;
    to->mask_visible = from->mask_visible;
    to->mask_opacity = from->mask_opacity;
    to->mask_color = from->mask_color;
    record_copy_mask(source, is_new, target);
    // Closes the step from open_destination_step, after the last change to the target's values.
    undo_close_step();
    invalidate_document_window(document);
    mask_commands::finish_mask_change(document);
}

// Asks for the destination in a popup, then hands the choice to duplicate_channel. The menu and
// the dialog are torn down before the copy starts, whichever button was hit.
void duplicate_mask_dialog()
{
    DocumentRecord* document = front_document();
    ChannelNode* current = get_current_channel(document);
    if (current == nullptr || current->kind == kChannelKindComposite)
        return;
    OktMenuHandle menu = OktGetMenu(kChannelMenu);
    if (menu == nullptr)
        return;
    (void)append_channel_menu_items(menu);
    // Counting after the append makes the loop convert the added channel names as well as the
    // menu's own items.
    for (int16_t item = OktCountMenuItems(menu); item >= 1; --item) {
        CountedString text;
        OktGetMenuItemText(menu, item, text);
        OktMacToWinText(text);
        OktSetMenuItemText(menu, item, text);
    }
    OktDialogRecord* dialog = open_dialog(kDuplicateDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr) {
        OktDisposeMenu(menu);
        return;
    }
    // Item 1, a new mask, is the choice when the user leaves the popup alone. The binding gets
    // this variable's address, so it must outlive the popup.
    int16_t chosen = 1;
    OktInsertMenu(menu, kOktHierMenu);
    PopupBinding binding;
    dialog_popup_bind(&binding, OktCurResFile(), dialog, kDuplicateDialog, kItemChannel, 3, -1, menu, &chosen,
                      nullptr, true, false);
    disable_menus_for_modal(true);
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    int16_t hit = 0;
    while (hit != kItemOk && hit != kItemCancel) {
        OktEventRecord event;
        if (!OktWaitNextEvent(kOktEveryEvent, &event, kDialogWaitTicks, nullptr))
            continue;
        // Events that do not belong to the dialog still have to be dispatched, but they cannot
        // produce an item hit.
        if (!OktIsDialogEvent(&event)) {
            modal_event_dispatch(&event, dialog, nullptr, nullptr);
            continue;
        }
        hit = modal_dialog_item_hit(dialog, &event);
        if (hit == kItemChannel)
            popup_item_click(dialog_find_popup(dialog, kItemChannel));
    }
    // The popups go first, while the dialog and the menu they are bound to still exist; the menu
    // leaves the menu list before it is disposed of.
    dialog_dispose_popups(dialog);
    OktDeleteMenu(kChannelMenu);
    OktDisposeMenu(menu);
    OktDisposeDialog(dialog);
    disable_menus_for_modal(false);
    if (hit != kItemOk)
        return;
    // Item 1 makes a new mask, item 2 does nothing, and from item 3 on the channel index is the
    // item less 2, so item 5 means channel 3.
    if (chosen == 1)
        duplicate_channel(true, nullptr);
    else if (chosen >= 3)
        duplicate_channel(false, get_channel_by_index(int16_t(chosen - 2), false).node);
}

// Writes the current channel's values into the top byte of the current floater's pixels, matched
// by picture position. The colours stay as they are, and the whole change is one undo step.
void copy_to_floater_mask()
{
    DocumentRecord* document = front_document();
    ChannelNode* channel = get_current_channel(document);
    if (channel == nullptr || !is_mask_kind(channel->kind) || document->current_floater == nullptr)
        return;
    FloaterRecord* floater = document->current_floater;
    if (floater->type != kFloaterImage && floater->type != kFloaterWaterColor)
        return;
    const OktRect bounds = floater->bounds;
    // Widened to 32 bits before subtracting, so extreme coordinates cannot overflow. A negative
    // width gives empty buffers, and the row loop then does not run.
    const int32_t width = int32_t(bounds.right) - bounds.left;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> values;
    try {
        pixels.resize(size_t(std::max(width, 0)));
        values.resize(size_t(std::max(width, 0)));
    } catch (const std::bad_alloc&) {
        alert_message(kAlertMaskMemory);
        return;
    }
    OktRect local = bounds;
    // The undo step takes floater coordinates: with bounds.top 40 and a floater v of 40, the local
    // top is 0.
    OktOffsetRect(&local, int16_t(-floater->h), int16_t(-floater->v));
    if (!undo_begin_layer_area_ex(document, &local, 0, kTokenCopyMaskToFloater))
        return;
    // The copied values are the floater's transparency, which it shows only
    // with its mask in use: a floater whose mask is off has it turned on in
    // the same step, or the copy would change nothing to be seen.
    if (floater->mask_in_use == 0 && undo_keep_mask_view(floater)) {
        // The document's current_masking fields mirror the floater's two flags, so both pairs
        // change together.
        floater->mask_in_use = 1;
        floater->mask_inverted = 0;
        document->current_masking_transparency = 1;
        document->current_masking_inverted = 0;
    }
    auto* mask = static_cast<MaskRecord*>(channel->mask);
    const OktPoint origin = mask_origin(*channel);
    for (int32_t y = bounds.top; y < bounds.bottom && width > 0; ++y) {
        const auto ly = int16_t(y - floater->v), lx = int16_t(bounds.left - floater->h);
        // A row that cannot be read is skipped and keeps its old transparency.
        if (!tile_grid_get_row_clipped(&floater->color_plane, ly, lx, int16_t(width), pixels.data()))
            continue;
        // Positions outside the mask read its plane's fill.
        mask_storage::read_row_clipped(&mask->mask_pixels, y - origin.v, bounds.left - origin.h, width,
                                       values.data());
        for (int32_t i = 0; i < width; ++i)
            pixels[size_t(i)] = (pixels[size_t(i)] & 0x00FFFFFFu) | (uint32_t(values[size_t(i)]) << 24);
        tile_grid_put_row(&floater->color_plane, ly, lx, int16_t(width), pixels.data());
    }
    // Closed after the last row, so the mask flags and the pixels are undone together.
    undo_close_step();
    record_token(kTokenCopyMaskToFloater);
    picture_invalidate_rect(document, document->selection_rect);
    set_picture_changed(&document->changed, &kPictureChanged);
}
