// palettes/context_menu_tools.cpp: the menus of the painting, selection,
// shape, crop, layer adjuster and perspective grid tools.
#include <algorithm>
#include <cmath>

#include "brush/brush_selectors.h"
#include "brush/size_params.h"
#include "brush/variant_files.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "layers/crop_tool.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_groups.h"
#include "layers/floater_picking.h"
#include "layers/floater_transform.h"
#include "layers/selection_state.h"
#include "palettes/context_menu.h"
#include "palettes/context_menu_internal.h"
#include "palettes/context_menu_services.h"
#include "raster/picture.h"
#include "shapes/vector/pen_tool.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/grid.h"
#include "shell/input_services.h"
#include "shell/render_services.h"

namespace {

// brush_menu_size applies the upper limit only when growing and the lower one only when shrinking.
constexpr float kLargestBrushSize = 750.0f;
constexpr float kSmallestBrushSize = 1.0f;
constexpr int16_t kRestoreVariantAlert = 529;
// The fixed part of the brush menu must be exactly seven items long: BuildMenu checks the variant
// at its item count plus the variant number, while Execute takes item 8 as the first variant.
constexpr int16_t kFirstVariantItem = 8;

FloaterRecord* current_floater_of_front()
{
    DocumentRecord* document = front_document();
    // Null covers both a missing front document and a document without a current floater, so
    // callers need one test only.
    return document != nullptr && doc_has_current_floater(document) ? document->current_floater : nullptr;
}

bool shape_is_current()
{
    const FloaterRecord* floater = current_floater_of_front();
    if (floater == nullptr)
        return false;
    // A group counts as a shape only when it contains nothing but shapes; a mixed group leaves the
    // shape items disabled.
    return floater->type == kFloaterShape ||
           (floater->type == kFloaterGroup && group_contains_only_shapes(floater));
}

bool selection_can_be_made()
{
    // Passing true only asks the question: it makes no selection and shows no message, so it can
    // be called while a menu is being prepared.
    return convert_to_selection(true);
}

void make_selection_item()
{
    // The condition that enabled the item is tested again at the time of the pick, so nothing runs
    // if it has ceased to hold.
    if (selection_can_be_made())
        run_menu_command("Make Selection");
}

void to_floaters_item()
{
    if (shape_is_current())
        run_menu_command("Convert To Floater");
}

// The dispatcher's command asks for the current shapes' attributes, or the
// defaults without them, and recomputes the menus.
void shape_attributes_item()
{
    run_menu_command("Set Shape Attributes");
}

bool perspective_grid_shown()
{
    // The grid can be on without being in perspective mode; both values must be non-zero for the
    // item to offer hiding it.
    return grid_shown != 0 && grid_perspective_mode != 0;
}

void set_perspective_item_text(OktMenuHandle menu)
{
    set_menu_item_text_from_list(menu, 1, kContextMenuTitlesList,
                                 perspective_grid_shown() ? kHidePerspectiveGridText
                                                          : kShowPerspectiveGridText);
}

bool pending_transform(const FloaterRecord* floater)
{
    return floater_has_pending_transform(floater);
}

} // namespace

float brush_menu_size(float radius, float step, bool larger)
{
    // A step that is NaN, infinite, zero or negative is replaced by 1, so the result is a number
    // and each pick moves the size in the direction asked for.
    if (!std::isfinite(step) || !(step > 0.0f))
        step = 1.0f;
    // With a step of 5, a radius of 748 grows to 750 rather than 753, and a radius of 3 shrinks to
    // 1 rather than -2.
    return larger ? std::min(radius + step, kLargestBrushSize) : std::max(radius - step, kSmallestBrushSize);
}

// ---- Crop and the paint bucket

void CCropContextMenu::Execute(const OktEventRecord* event, int16_t item)
{
    if (item == 1)
        crop_menu_crop(event);
    else if (item == 2)
        crop_menu_clear(event);
}

void CBucketContextMenu::Execute(const OktEventRecord*, int16_t item)
{
    // Items 1 to 3 become choices 0 to 2; any other item is ignored.
    if (item >= 1 && item <= 3)
        run_menu_choice_command("Set Fill With", int16_t(item - 1));
}

// ---- The brush

OktMenuHandle CBrushContextMenu::BuildMenu(const OktEventRecord*)
{
    menu_ = OktGetMenu(kBrushContextMenuId);
    if (menu_ == nullptr)
        return nullptr;
    // The count is taken before the variants are filled in, because it marks where they begin and
    // is needed again to find the one to check.
    const int16_t fixed_items = OktCountMenuItems(menu_);
    fill_variant_menu(menu_, fixed_items);
    // Variant numbers start at 1, so variant 3 is the third item after the fixed ones. A number of
    // zero or less leaves no item checked.
    if (const int16_t selected = selected_variant_number(); selected > 0)
        OktCheckMenuItem(menu_, int16_t(fixed_items + selected), true);
    return menu_;
}

void CBrushContextMenu::Execute(const OktEventRecord*, int16_t item)
{
    switch (item) {
    case 1:
    case 2: {
        const float size =
            brush_menu_size(current_variant.radius, general_prefs().brush_size_step, item == 1);
        // The size is converted to 16.16 fixed point. Adding 0.5 before truncating rounds a
        // positive size to the nearest step of 1/65536; a size of 2.5 gives 163840.
        set_brush_size(int32_t(std::trunc(double(size) * 65536.0 + 0.5)));
        // This call is given no size, so it has to come after set_brush_size.
        record_brush_size();
        return;
    }
    case 4:
        run_menu_command("Save Variant");
        return;
    case 5:
        // Only answer 1 from the alert goes on to restore the variant; any other answer leaves it
        // alone.
        if (caution_alert(kRestoreVariantAlert) == 1)
            run_menu_command("Restore Default Variant");
        return;
    case 6:
        restore_variant_defaults(kRestoreAllModifier);
        return;
    default:
        // Items 3 and 7 also arrive here and do nothing, as they lie below the first variant item.
        if (item >= kFirstVariantItem) {
            // The two calls count differently: selecting takes an index from 0, loading a number
            // from 1. Item 10 selects index 2 and loads variant 3.
            select_variant_index(int16_t(item - kFirstVariantItem));
            load_variant_at_index(int16_t(item - kFirstVariantItem + 1));
        }
        return;
    }
}

// ---- Shapes

void CShapeContextMenu::Prepare(OktMenuHandle menu)
{
    // Item 3 is not touched, since shape attributes can be set without a current shape as well.
    enable_menu_item(menu, 2, shape_is_current());
    enable_menu_item(menu, 1, selection_can_be_made());
}

void CShapeContextMenu::Execute(const OktEventRecord*, int16_t item)
{
    if (item == 1)
        make_selection_item();
    else if (item == 2)
        to_floaters_item();
    else if (item == 3)
        shape_attributes_item();
}

void CShapeDesignContextMenu::Prepare(OktMenuHandle menu)
{
    enable_menu_items(menu, {1, 2, 4}, shape_is_current());
    enable_menu_item(menu, 3, selection_can_be_made());
}

void CShapeDesignContextMenu::Execute(const OktEventRecord*, int16_t item)
{
    switch (item) {
    case 1:
        // The end point of a path being drawn is tried first. Only when that call answers false
        // does the pick fall through to deleting the selected control points.
        if (!delete_path_end_point())
            delete_control_points(true);
        return;
    case 2:
        run_menu_command("Close Selection");
        return;
    case 3:
        make_selection_item();
        return;
    case 4:
        to_floaters_item();
        return;
    case 5:
        shape_attributes_item();
        return;
    default:
        return;
    }
}

// ---- Selections

int16_t CSelectionContextMenu::MenuId()
{
    // The id is chosen at the first call and then kept, zero meaning not chosen yet. A selection
    // made or dropped later does not switch it, so Execute reads item numbers by the same menu
    // that was chosen.
    if (menu_id_ == 0) {
        const DocumentRecord* document = front_document();
        menu_id_ = document != nullptr && doc_has_selection(document, nullptr) ? kSelectionActiveContextMenuId
                                                                               : kSelectionContextMenuId;
    }
    return menu_id_;
}

void CSelectionContextMenu::Execute(const OktEventRecord* event, int16_t item)
{
    // The same item number means different things in the two menus: item 1 selects all in this one
    // and deselects in the other.
    if (MenuId() == kSelectionContextMenuId) {
        run_item_command({{1, "Select All"}, {2, "Load Selection"}}, item);
        return;
    }
    if (item == 1) {
        if (DocumentRecord* document = front_document())
            deselect(document);
    } else if (item == 8 || item == 9) {
        selection_menu_hit(event, item == 8 ? 1 : 0);
    } else {
        run_item_command({{2, "Invert Select"},
                          {3, "Feather Select"},
                          {4, "Save Selection"},
                          {5, "Convert Selection to Shape"},
                          {6, "Fill"},
                          {7, "Stroke Selection"}},
                         item);
    }
}

// ---- The layer adjuster

OktMenuHandle CLayerAdjusterContextMenu::BuildMenu(const OktEventRecord* event)
{
    menu_ = OktGetMenu(kLayerAdjusterContextMenuId);
    if (menu_ == nullptr)
        return nullptr;
    // The number of fixed items is read before the call and tells it where the list of floaters
    // starts.
    list_floaters_under_point(event, menu_, OktCountMenuItems(menu_));
    // The two tests differ: rules_hold accepts any non-zero answer, while any_rule_is looks for
    // exactly 1. If rule 17 answers 2, it does not block the item.
    enable_menu_item(menu_, 1, rules_hold({3, 32}) && !any_rule_is({17, 46, 37, 38, 33, 39}, 1));
    enable_menu_items(menu_, {2, 3}, rules_hold({37}) && !any_rule_is({17, 33}, 1));
    return menu_;
}

void CLayerAdjusterContextMenu::Execute(const OktEventRecord*, int16_t item)
{
    DocumentRecord* document = front_document();
    if (item == 1 || item == 2) {
        run_item_command({{1, "Free Transform"}, {2, "Set Transform"}}, item);
    } else if (item == 3) {
        if (pending_transform(current_floater_of_front()))
            run_menu_command("Commit Transform");
    } else if (item == OktCountMenuItems(menu_)) {
        // The last item leaves the tool. It is tested before the floater range because its number
        // can also be above 4.
        if (document != nullptr)
            exit_layer_adjuster(document, true);
    } else if (item > 4) {
        // A counted string needs a length byte and up to 255 characters. The item's text is the
        // only link back to the floater, which is looked up by that name; if none is found,
        // nothing is selected.
        uint8_t name[256] = {};
        OktGetMenuItemText(menu_, item, name);
        if (FloaterRecord* floater = select_floater_by_name(name))
            select_floater(document, floater, 1, 0, 1);
    }
}

// ---- The perspective grid

OktMenuHandle CPerspectiveGridContextMenu::BuildMenu(const OktEventRecord*)
{
    menu_ = load_context_menu(kPerspectiveGridContextMenuId);
    if (menu_ != nullptr)
        set_perspective_item_text(menu_);
    return menu_;
}

void CPerspectiveGridContextMenu::Execute(const OktEventRecord*, int16_t item)
{
    if (item != 1)
        return;
    // The toggle has to run first, because the new text is worked out from the grid's state after
    // it.
    run_menu_command("Toggle Perspective Grid");
    set_perspective_item_text(menu_);
}
