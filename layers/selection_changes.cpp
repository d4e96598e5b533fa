// The primitives that change the selection state as a whole.
#include "layers/floater_picking.h"
#include "layers/selection_commands.h"
#include "layers/selection_state.h"

#include "layers/floater_attribute_commands.h"
#include "layers/floater_tree.h"
#include "layers/layer_rows.h"
#include "layers/layer_services.h"
#include "plugins/host/floater_host_services.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "script/state_groups.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/toolbox.h"

namespace {

// OktPoint takes the vertical coordinate first, as OktRect does with top before left.
OktPoint rect_top_left(const OktRect& r)
{
    return OktPoint{r.top, r.left};
}

OktPoint rect_bottom_right(const OktRect& r)
{
    return OktPoint{r.bottom, r.right};
}

} // namespace

void publish_selection_rectangle(uint8_t redraw)
{
    const DocumentRecord* front = front_document();
    const int16_t kind = get_selection_kind();
    // Kind 1 shows the exact rectangle, kind 2 the bounds of the traced outline, and other kinds
    // an empty rectangle. `front` is dereferenced for kinds 1 and 2 only.
    const OktRect shown = kind == 1 ? front->selection_rect : kind == 2 ? front->marquee_bounds : OktRect{};
    info_show_rect_selection_tools(rect_top_left(shown), rect_bottom_right(shown), redraw != 0);
}

void update_dynamic_floaters_above(DocumentRecord* document, FloaterRecord* floater)
{
    if (document == nullptr)
        return;
    // The plug-in host takes the floater's own bounds (the canvas for the
    // document) when it is given no rectangle; the area is passed explicitly.
    const bool canvas = floater == nullptr || floater == document;
    // A null floater and the document's own record both mean the whole canvas, and the host is
    // then given null as the floater.
    const OktRect area = canvas ? OktRect{0, 0, document->height, document->width} : floater->bounds;
    update_plugin_floaters_in_rect(document, canvas ? nullptr : floater, area, 1, 1);
}

// Turns the selection off without storing anything for Reselect; remove_selection is the variant
// that does. With no selection it returns before the token is recorded.
void deselect(DocumentRecord* document)
{
    if (!doc_has_selection(document, nullptr))
        return;
    document->has_selection = 0;
    (void)set_marquee_visible(0);
    set_path_mask_visible(0);
    set_mask_mode(kMaskModeOff);
    update_menus();
    publish_selection_rectangle(0);
    record_token_aux(kDeselectToken, kDeselectAuxSelection);
}

void deselect_current_floater(DocumentRecord* document, uint8_t record)
{
    if (!doc_has_current_floater(document))
        return;
    OktRect bounds{};
    int16_t count = 0;
    FloaterRecord* first = nullptr;
    DocumentRecord* front = front_document();
    // The selected floaters' bounds are read before the current floater is cleared, so the repaint
    // covers the area they had while still selected. It goes to the front document, whereas the
    // later steps act on `document`.
    if (front != nullptr && get_selected_floaters(&bounds, &count, &first))
        picture_invalidate_rect(front, bounds);
    refresh_layers_and_channels_for(document);
    set_current_floater(document, nullptr);
    publish_selected_floaters_bounds(false);
    update_ui_for_current_floater(1);
    // Shares its token with deselect; only the aux value tells a dropped floater from a dropped
    // selection.
    if (record != 0)
        record_token_aux(kDeselectToken, kDeselectAuxFloater);
}

void ensure_selection_tool()
{
    // Both ends of the range count as selection tools, so one already chosen is kept and only a
    // tool outside the range is replaced by the rectangle tool.
    if (current_tool < kFirstSelectionTool || current_tool > kLastSelectionTool)
        set_tool(kRectSelectionTool);
}
