// The layer adjuster's mouse-down: pick and select the floater under the
// click, copy the selected floaters with Option, then drag them, shown
// displaced by the view renderer while the mouse moves, and move them on
// release; or, over another document window, copy them there.
#include "layers/layer_adjuster.h"

#include <cstdlib>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_drops.h"
#include "layers/floater_moves_internal.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/floater_tree_internal.h"
#include "layers/layer_adjuster_internal.h"
#include "layers/layer_services.h"
#include "layers/selection_floating.h"
#include "layers/selection_state.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/state_groups.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/toolbox.h"
#include "shell/view_render.h"

LayerDragState g_layer_drag;

namespace {

constexpr int16_t kLayerAdjusterTool = 2;
constexpr int16_t kShapeTool = 25;
constexpr int16_t kDoubleClickSlop = 4;

bool shift_held(const OktEventRecord* event)
{
    return (event->modifiers & kOktShiftKey) != 0;
}

void refresh_palettes_and_menus()
{
    refresh_layer_palettes();
    update_menus();
}

// A second click on the same spot within the double-click time.
bool is_double_click(const OktEventRecord* event)
{
    const bool twice = event->when - g_layer_drag.last_click_time <= OktGetDblTime() &&
                       std::abs(event->where.h - g_layer_drag.last_click_point.h) <= kDoubleClickSlop &&
                       std::abs(event->where.v - g_layer_drag.last_click_point.v) <= kDoubleClickSlop;
    g_layer_drag.last_click_time = event->when;
    g_layer_drag.last_click_point = event->where;
    return twice;
}

// The floater the layers list shows for `floater`: the outermost collapsed
// group holding it, else itself.
FloaterRecord* list_item_of(DocumentRecord* document, FloaterRecord* floater)
{
    FloaterRecord* item = floater;
    for (FloaterRecord* child = floater;;) {
        FloaterRecord* parent = find_floater_parent(document, child);
        if (parent == nullptr || parent == document)
            return item;
        if (parent->type == kFloaterGroup && !parent->expanded)
            item = parent;
        child = parent;
    }
}

// An image floater held by an image floater (not the canvas).
bool nested_in_image(DocumentRecord* document, FloaterRecord* floater)
{
    FloaterRecord* parent = find_floater_parent(document, floater);
    return floater->type == kFloaterImage && parent != nullptr && parent != document &&
           parent->type == kFloaterImage;
}

void unite_bounds(FloaterRecord* floater, void* context)
{
    auto* area = static_cast<OktRect*>(context);
    OktRect bounds{};
    get_floater_bounds(floater, &bounds);
    if (OktEmptyRect(area))
        *area = bounds;
    else
        OktUnionRect(area, &bounds, area);
}

// The union of the selected floaters' bounds, in picture coordinates.
OktRect selected_bounds()
{
    OktRect area{};
    for_each_selected_floater(unite_bounds, &area);
    return area;
}

// Option: a copy of the selected floaters to drag, made once per click.
void copy_selected(DocumentRecord* document, FloaterRecord* item)
{
    invalidate_selection_window_rect();
    OktSetCursor(OktGetCursor(kOktWatchCursor));
    if (nested_in_image(document, item)) {
        (void)drop_floater_into_parent_layer(document, item, 1);
    } else if (duplicate_selected_floaters_step()) {
        record_floating_duplicate_selection();
    }
    refresh_floater_list_rows();
}

enum class SelectionClick { kOutside, kFloated, kFailed };

// A click in the selection floats it, and the click goes on as one on the
// new floater.
SelectionClick float_clicked_selection(DocumentRecord* document, const OktEventRecord* event, uint8_t copy)
{
    uint8_t is_rect = 0;
    if (!point_in_selection(document, event->where, &is_rect))
        return SelectionClick::kOutside;
    FloaterRecord* current = document->current_floater;
    FloaterRecord* source = current != nullptr && current->type == kFloaterImage ? current : document;
    deselect_current_floater(document, 0);
    if (!float_selection(document, source, is_rect, copy)) {
        rebuild_channel_list();
        refresh_layer_palettes();
        return SelectionClick::kFailed;
    }
    deselect(document);
    refresh_floater_list_rows();
    return SelectionClick::kFloated;
}

} // namespace

int16_t drag_floater_or_selection(OktEventRecord* event, uint8_t copy, uint8_t use_current,
                                  uint8_t layers_only)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr || event == nullptr)
        return 0;
    if (is_double_click(event)) {
        rebuild_channel_list();
        refresh_layer_palettes();
        if (document->current_floater != nullptr && document->current_floater->type == kFloaterShape)
            set_tool(kShapeTool);
        return 0;
    }
    const SelectionClick click =
        layers_only ? SelectionClick::kOutside : float_clicked_selection(document, event, copy);
    if (click == SelectionClick::kFailed)
        return 0;
    // A floated selection is the floater clicked; with Option it is the copy.
    const bool floated = click == SelectionClick::kFloated;
    bool copied = floated && copy != 0;
    uint8_t text_hit = 0;
    FloaterRecord* picked =
        use_current || floated ? document->current_floater : floater_under_point(event, document, &text_hit);
    if (picked == nullptr) {
        if (document->current_floater != nullptr && !shift_held(event))
            deselect_current_floater(document, 1);
        refresh_layer_palettes();
        rubber_band_select_floaters(event, shift_held(event));
        return 0;
    }
    FloaterRecord* item = list_item_of(document, picked);
    // A locked floater is never selected nor moved by the adjuster.
    if ((item->flags & kFloaterLocked) != 0)
        return 0;
    select_floater(document, item, current_tool == kLayerAdjusterTool, shift_held(event), 1);
    if (!item->selected) {
        update_dynamic_floaters_above(document, item);
        return 0;
    }
    if (copy && !copied) {
        copy_selected(document, item);
        copied = true;
    }
    const OktRect old_area = selected_bounds();
    if (use_current || !OktStillDown()) {
        picture_invalidate_rect(document, old_area);
        refresh_palettes_and_menus();
        return copied ? 1 : 0;
    }
    const OktPoint delta = track_floater_drag(document, event->where, old_area);
    return finish_floater_drag(document, delta, old_area, copied) || copied ? 1 : 0;
}
