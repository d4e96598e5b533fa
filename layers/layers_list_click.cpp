// layers/layers_list_click.cpp: a click in the Layers palette's list: the
// context menu, the eye, lock and expand boxes, selection, the double click
// that opens a floater's attributes and the row drag that reorders.
#include "layers/floater_attribute_commands.h"
#include "layers/layers_list.h"

#include "layers/floater_attribute_commands.h"
#include "layers/floater_dialogs.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_rows.h"
#include "layers/layer_services.h"
#include "layers/layers_list_internal.h"
#include "layers/selection_state.h"
#include "palettes/context_menu.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "script/state_binding.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_attributes.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

// Tested against the modifiers that Click receives. With Shift down, a click toggles one row in
// the selection; without it, the clicked row replaces the selection.
constexpr uint16_t kShiftKey = 0x0200;
// The states of the controls that need a current floater.
constexpr int kFloaterOnlyStates[] = {284, 279, 175, 176, 185};

// Tells Click which box took the click. None means that no box did, and only then may the click
// select, open attributes or start a drag.
enum class BoxHit : uint8_t { None, Eye, Lock, Expand };

// Sets or clears the flag on every member under the container.
void set_flag_on_members(FloaterRecord* container, uint32_t flag, bool on)
{
    // The callback captures nothing, so the flag and the direction reach it through the context
    // pointer.
    struct Change {
        uint32_t flag;
        bool on;
    } change{flag, on};
    for_each_floater(
        container,
        [](FloaterRecord* member, void* context) {
            const auto* c = static_cast<const Change*>(context);
            member->flags = c->on ? member->flags | c->flag : member->flags & ~c->flag;
        },
        &change);
}

void toggle_eye(DocumentRecord* document, FloaterRecord* floater)
{
    // The new state, not the present one: a clear flag means the row is shown now and is about to
    // be hidden.
    const bool hidden = (floater->flags & kFloaterHidden) == 0;
    // The canvas row has no members to carry the flag to, so its own bit is flipped and the whole
    // window redrawn. That is why invalidate_after_eye returns early for it.
    if (floater->is_document) {
        floater->flags ^= kFloaterHidden;
        invalidate_document_window(document);
    } else {
        set_row_hidden(document, floater, hidden);
    }
    set_picture_changed(&document->changed, &kPictureChanged);
}

void toggle_lock(FloaterRecord* floater)
{
    // The group flips first and its members then take the resulting state. Flipping each member
    // instead would leave a mixed group mixed: here one locked and one unlocked member both end up
    // like the group.
    floater->flags ^= kFloaterLocked;
    if (floater->type == kFloaterGroup)
        set_flag_on_members(floater, kFloaterLocked, (floater->flags & kFloaterLocked) != 0);
}

// Tests the boxes in a fixed order, applies the first one hit and reports it. The canvas row stops
// after the eye box, so a click on the lock drawn there counts as None.
BoxHit click_box(DocumentRecord* document, FloaterRecord* floater, const LayerRowBoxes& boxes, OktPoint point)
{
    if (OktPtInRect(point, &boxes.eye)) {
        toggle_eye(document, floater);
        return BoxHit::Eye;
    }
    if (floater->is_document)
        return BoxHit::None;
    if (OktPtInRect(point, &boxes.lock)) {
        toggle_lock(floater);
        return BoxHit::Lock;
    }
    // A group's thumbnail area serves as its expand box; on other types the same spot is part of
    // the row body. Bounds are recomputed only when the group closes.
    if (floater->type == kFloaterGroup && OktPtInRect(point, &boxes.thumbnail)) {
        floater->expanded = floater->expanded ? 0 : 1;
        if (floater->expanded == 0)
            compute_group_bounds(floater);
        return BoxHit::Expand;
    }
    return BoxHit::None;
}

// True only when the selection is exactly this floater. Click uses it to leave such a row alone
// instead of deselecting and reselecting it.
bool only_selected(FloaterRecord* floater)
{
    OktRect bounds{};
    int16_t count = 0;
    FloaterRecord* first = nullptr;
    return get_selected_floaters(&bounds, &count, &first) && count == 1 && first == floater;
}

// Picks the dialog by floater type and drops its result, so cancelling looks the same as
// confirming to the caller. Text floaters and the canvas row open nothing.
void open_attributes(FloaterRecord* floater)
{
    if (floater->is_document)
        return;
    switch (floater->type) {
    case kFloaterWaterColor:
        (void)watercolor_layer_attributes_dialog(floater);
        return;
    case kFloaterLiquidInk:
        (void)liquid_ink_options_dialog(floater);
        return;
    case kFloaterShape:
        (void)shape_attributes_dialog(0);
        return;
    case kFloaterPlugin:
        report_not_available("Plug-in layer options");
        return;
    case kFloaterText:
        return;
    default:
        (void)floater_attributes_dialog(floater);
        return;
    }
}

// Changes this row alone and leaves the other rows selected. The current floater is not touched
// here; follow_selection settles it afterwards. Click keeps the canvas row away from this
// function.
void toggle_row_selection(DocumentRecord* document, FloaterRecord* floater, int16_t row)
{
    floater->selected = floater->selected ? 0 : 1;
    if (floater->selected)
        show_shape_tree_points(floater);
    else
        hide_shape_tree_points(floater);
    draw_layer_row(nullptr, floater, row);
    update_dynamic_floaters_above(document, floater);
}

void select_only(DocumentRecord* document, FloaterRecord* floater, int16_t row)
{
    // Everything is deselected before the new row is marked. In the other order the clicked
    // floater would lose its own selection again.
    deselect_current_floater(document, 0);
    // Rows selected beside the current floater are deselected too.
    (void)deselect_all_floaters_of(document);
    if (floater->is_document) {
        set_current_floater(document, nullptr);
    } else {
        floater->selected = 1;
        show_shape_tree_points(floater);
    }
    draw_layer_row(nullptr, floater, row);
}

// Click calls this before anything changes, because the old bounds can't be recovered once the
// selection has moved and they are needed to repaint the area left behind.
bool selected_bounds(OktRect* bounds)
{
    int16_t count = 0;
    FloaterRecord* first = nullptr;
    return get_selected_floaters(bounds, &count, &first);
}

// Step 5 of a click: the current floater follows the selection. False when
// nothing is selected (the click ends there).
bool follow_selection(DocumentRecord* document, const OktRect* before)
{
    OktRect after{};
    int16_t count = 0;
    FloaterRecord* first = nullptr;
    // With nothing left selected, the current floater is cleared and the channel list, interface
    // and menus are refreshed here, since Click returns on false without reaching finish_click.
    if (!get_selected_floaters(&after, &count, &first)) {
        for (int state : kFloaterOnlyStates)
            enable_state_objects(false, state, true);
        set_current_floater(document, nullptr);
        record_item_selection_path(1);
        rebuild_channel_list();
        update_ui_for_current_floater(1);
        update_menus();
        if (before != nullptr)
            invalidate_window_area(document, *before);
        return false;
    }
    set_current_floater(document, first);
    // The document's masking settings follow the first selected floater, but only when it is
    // image-like; otherwise they keep their last values.
    if (floater_is_image_like(first)) {
        document->current_masking_transparency = first->mask_in_use;
        document->current_masking_inverted = first->mask_inverted;
    }
    record_item_selection_path(1);
    update_dynamic_floaters_above(document, first);
    // One invalidation covers the old and the new selection. If the old bounds run from 10 to 50
    // and the new from 40 to 90, the area redrawn runs from 10 to 90.
    if (before != nullptr)
        OktUnionRect(before, &after, &after);
    invalidate_window_area(document, after);
    return true;
}

void invalidate_after_eye(DocumentRecord* document, FloaterRecord* floater)
{
    if (floater->is_document)
        return;
    FloaterRecord* container = container_of_floater(floater);
    // A floater nested in an image floater is redrawn through its container's bounds. A document
    // or a group as container doesn't count, and the floater's own bounds are used.
    FloaterRecord* shown = container != nullptr && !container->is_document && container->type == kFloaterImage
                               ? container
                               : floater;
    OktRect area{};
    get_floater_visual_bounds(document, shown, &area);
    invalidate_window_area(document, area);
}

void finish_click()
{
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    update_menus();
}

} // namespace

// Takes the state to reach rather than toggling, so repeating a call with the same value changes
// no flags. Groups and image floaters that hold others pass the state on to them.
void set_row_hidden(DocumentRecord* document, FloaterRecord* floater, bool hidden)
{
    floater->flags = hidden ? floater->flags | kFloaterHidden : floater->flags & ~kFloaterHidden;
    const bool container = (floater->type == kFloaterGroup || floater->type == kFloaterImage) &&
                           !list_is_empty(&floater->floaters);
    if (!container)
        return;
    // All members get the flag before the first update runs, so no update sees a half-changed
    // group.
    set_flag_on_members(floater, kFloaterHidden, hidden);
    for_each_floater_in(
        floater,
        [](FloaterRecord* member, void* context) {
            update_dynamic_floaters_above(static_cast<DocumentRecord*>(context), member);
        },
        document);
}

// Returns false only when there is no document or the point is outside the list. Every other path
// returns true, including a click on blank space or one that leaves nothing selected.
bool CFloThumbList::Click(OktWindowRecord* window, const OktRect& rect, OktPoint point, uint32_t ticks,
                          uint16_t modifiers)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || !OktPtInRect(point, &rect))
        return false;
    // Drops the right and bottom pixel lines, as rows_rect does for drawing, so that the boxes
    // tested here lie where DrawRow puts them.
    const OktRect list{rect.top, rect.left, int16_t(rect.bottom - 1), int16_t(rect.right - 1)};
    const int16_t h = RowHeight();
    const int16_t first = FirstVisibleRow();
    // With a row height of 26, first row 3 and a click 60 pixels below the top, 60 / 26 gives 2
    // and the row is 5.
    const int16_t row = int16_t(first + (point.v - list.top) / h);
    const int16_t rows = count_layer_rows(document);
    const bool shift = (modifiers & kShiftKey) != 0;
    // The count is also the index of the last row, hence the test with > and not >=. Blank space
    // below clears the selection, unless Shift is held or nothing is selected.
    if (row > rows) {
        OktRect before{};
        if (!shift && selected_bounds(&before)) {
            deselect_current_floater(document, 1);
            draw_layer_row(this, document, rows);
            invalidate_window_area(document, before);
            finish_click();
        }
        return true;
    }
    FloaterRecord* floater = floater_at_row(row);
    // The size of height less 6 and the depth of 1 for the canvas row must match what DrawRow
    // passes, or clicks would miss the boxes on screen.
    const LayerRowBoxes boxes = layer_row_boxes(layer_row_rect(list, row, first, h), int16_t(h - 6),
                                                floater->is_document ? int16_t(1) : floater->depth);
    if (is_context_click(modifiers)) {
        // The context menu ends the click before any box or selection changes. The mask menu needs
        // a selected floater with a layer mask and the pointer on the mask thumbnail.
        std::unique_ptr<ListPaletteMenuHolder> holder = new_layers_list_context_menu(floater);
        const bool on_mask =
            floater->selected && floater->layer_mask != nullptr && OktPtInRect(point, &boxes.mask_thumbnail);
        show_list_palette_context_menu_at(holder.get(), window, point, ticks, modifiers,
                                          on_mask ? kLayerMaskMenuKind : kLayerListMenuKind);
        return true;
    }
    OktRect before{};
    const bool had_selection = selected_bounds(&before);
    const BoxHit hit = click_box(document, floater, boxes, point);
    if (shift) {
        // Shift on a box works the box only, and the canvas row can't join a multiple selection.
        if (!floater->is_document && hit == BoxHit::None)
            toggle_row_selection(document, floater, row);
    } else {
        if (hit == BoxHit::None && !only_selected(floater))
            select_only(document, floater, row);
        // Asked on every click without Shift, box clicks included. Moved into the condition below,
        // it would be skipped whenever a box was hit.
        const bool twice = IsDoubleClick(point, row, ticks);
        if (hit == BoxHit::None && twice) {
            // The canvas row and an open group are not dragged; a closed group is.
            open_attributes(floater);
        } else if (hit == BoxHit::None && !floater->is_document &&
                   !(floater->type == kFloaterGroup && floater->expanded)) {
            drag_layer_row(this, window, list, floater, row);
        }
    }
    // An eye click leaves the current floater as it is and only repaints the area whose visibility
    // changed.
    if (hit != BoxHit::Eye) {
        if (!follow_selection(document, had_selection ? &before : nullptr))
            return true;
    } else {
        invalidate_after_eye(document, floater);
    }
    if (hit != BoxHit::None) {
        if (!floater->is_document)
            record_row_list_attributes(floater);
        // Opening or closing a group changes which rows exist, so the rows are refreshed. Groups
        // skip the update below; for the eye box, set_row_hidden has already updated their
        // members.
        if (hit == BoxHit::Expand)
            refresh_floater_list_rows();
        else if (floater->type != kFloaterGroup && !floater->is_document)
            update_dynamic_floaters_above(document, floater);
        redraw_state_objects(kLayersListState, true);
    }
    finish_click();
    return true;
}
