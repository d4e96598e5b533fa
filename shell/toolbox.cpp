// shell/toolbox.cpp: making a tool current and the side effects of leaving
// one tool for another.
#include "shell/toolbox.h"
#include "layers/crop_tool.h"
#include "layers/floater_picking.h"
#include "layers/magic_wand.h"

#include "brush/brush_tool.h"
#include "brush/media_options.h"
#include "brush/stroke_driver.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/paint_bucket.h"
#include "layers/selection_commands.h"
#include "layers/selection_state.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "palettes/palette_states.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "script/state_binding.h"
#include "script/state_radio_groups.h"
#include "shapes/vector/shape_colors.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/document_window.h"
#include "shell/docwin_services.h"
#include "shell/filecmds_services.h"
#include "shell/front_document.h"
#include "shell/grid.h"
#include "shell/info_box.h"
#include "shell/input_services.h"
#include "shell/loop_services.h"
#include "shell/mask_mode.h"
#include "shell/menu_state.h"
#include "shell/toolbox_internal.h"
#include "shell/toolbox_services.h"

namespace {

constexpr int kStateCurrentTool = 137;
constexpr int kStateSelectionModeUpdate = 391;
constexpr int kStateCurrentCreatorTool = 396;
constexpr int16_t kIconObjectType = 2;
constexpr int16_t kPictureObjectType = 19;
// The extra shape-editing tool shows as its group's first button.
constexpr int16_t kShapeEditingExtraTool = 25;
constexpr int16_t kShapeEditingButton = 13;
constexpr int16_t kLayerAdjusterTool = 2;
constexpr int16_t kPathTool = 8;
constexpr int16_t kPerspectiveGridTool = 24;
constexpr int16_t kMaskDisplayPaths = 2;

// The panel's first radio group and its first object of `type`, in stored order.
RadioGroupRecord* panel_radio_group(const PaletteRecord& bar)
{
    if (bar.current_state_record == nullptr)
        return nullptr;
    return static_cast<RadioGroupRecord*>(bar.current_state_record->groups.last());
}

palette_obj* first_panel_object(const PaletteRecord& bar, int16_t type)
{
    const TQueue* objects = bar.current_objects();
    // A panel without an object queue skips the loop and gives null, the same answer as a panel
    // with no object of the type.
    for (TQueue* node = objects == nullptr ? nullptr : objects->last(); node != nullptr;
         node = node->newer(objects)) {
        auto* object = static_cast<palette_obj*>(node);
        if (object->type == type)
            return object;
    }
    return nullptr;
}

// The panel's radio item for the tool; an icon strip also shows its choice
// on the panel's picture and publishes the selection mode.
void select_panel_item(const PaletteRecord& bar, const ToolPanel& panel)
{
    RadioGroupRecord* group = panel_radio_group(bar);
    if (group == nullptr)
        return;
    palette_radio_select(group, panel.radio_item, false);
    // Read after the selection above, so the member and index are those of the new choice. Groups
    // that are not icon strips stop here and publish nothing.
    if (group->selected_member == nullptr || group->selected_member->type != kIconObjectType)
        return;
    if (palette_obj* picture = first_panel_object(bar, kPictureObjectType))
        picture->SetPicture(group->selected_index, panel.picture_mode);
    set_state_value(kStateSelectionModeUpdate, get_selection_mode(), false);
}

// The hooks of the tools that have them, as the tool becomes current.
void run_tool_hook(int16_t tool)
{
    // set_tool calls this before switch_tool, so current_tool still holds the old tool. It also
    // runs when the tool is already current: choosing tool 7 again drops the selection again.
    switch (tool) {
    case 6:
        wand_clear_color_selection();
        wand_tool_selected();
        return;
    case 7:
        if (DocumentRecord* document = front_document()) {
            deselect(document);
            document->rect_selection = 0;
        }
        publish_crop_ratio_states();
        return;
    case 13:
        build_font_menu();
        text_tool_deselected();
        text_tool_selected();
        return;
    case 20:
        bucket_tool_selected();
        return;
    case kPerspectiveGridTool:
        publish_perspective_grid_states();
        redraw_perspective_grid();
        return;
    default:
        return;
    }
}

void invalidate_front_window()
{
    OktWindowRecord* window = front_document_window();
    if (window == nullptr)
        return;
    // OktInvalRect works on the current port, so the window is made current for the call and the
    // caller's port is put back afterwards.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(window);
    OktInvalRect(&window->portRect);
    OktSetPort(saved);
}

// The caller makes sure document is not null. Entering turns on the marquee, marks the document as
// having a selection and switches the mask mode to paths; leaving only hides the path mask and
// goes back to the normal tool group.
void leave_or_enter_path_tool(DocumentRecord* document, bool entering)
{
    if (!entering) {
        set_path_mask_visible(0);
        select_normal_tool_group();
        return;
    }
    select_path_tool_group();
    (void)set_marquee_visible(1);
    document->has_selection = 1;
    set_mask_mode_and_redraw(kMaskDisplayPaths);
    set_path_mask_visible(1);
    publish_selection_rectangle(0);
}

bool current_layer_is_text(const DocumentRecord* document)
{
    return document != nullptr && document->current_floater != nullptr &&
           document->current_floater->type == kFloaterText;
}

void publish_current_tool(int16_t tool)
{
    // Tool 25 has no button of its own here, so button 13 is published, and this comes before the
    // test for a brush creator document.
    if (tool == kShapeEditingExtraTool) {
        set_state_value(kStateCurrentTool, kShapeEditingButton, false);
        return;
    }
    const DocumentRecord* document = front_document();
    if (document == nullptr || document->brush_creator_canvas == 0) {
        // Tools count from 1 and buttons from 0, so tool 6 is published as 5.
        set_state_value(kStateCurrentTool, int16_t(tool - 1), false);
        return;
    }
    // A document with a brush creator canvas has its own row of buttons, and the value is the
    // tool's place in the table: tool 5 gives 3 and tool 21 gives 4. A tool outside the table
    // leaves the state unchanged.
    for (int16_t button = 0; button < int16_t(std::size(brush_creator_tools)); ++button)
        if (brush_creator_tools[button] == tool)
            set_state_value(kStateCurrentCreatorTool, button, false);
}

} // namespace

// The brush, as a new toolbox starts.
int16_t current_tool = kToolBrush;
uint8_t perspective_tool_active = 0;
// The order matters, as the index in this table is the button number that publish_current_tool
// sends out.
const int16_t brush_creator_tools[6] = {1, 3, 4, 5, 21, 22};

// The full way to choose a tool: it shows the tool's property panel, runs its hook, then lets
// switch_tool make it current. A number out of range or a missing property bar ends it before
// anything changes, so current_tool and the panel stay in step.
void set_tool(int16_t tool)
{
    if (tool < 1 || tool > kToolCount)
        return;
    PaletteRecord* bar = palette_by_number(kPropertyBarPalette);
    if (bar == nullptr)
        return;
    const ToolPanel panel = tool_panel(tool);
    set_palette_state(bar, panel.panel, false);
    // A negative radio item means the panel has no choice to mark for this tool.
    if (panel.radio_item >= 0)
        select_panel_item(*bar, panel);
    run_tool_hook(tool);
    switch_tool(tool);
    // switch_tool has set current_tool by now, so these ranges test the new tool: 9 to 12 set the
    // shape palette's state, while 14 to 18 and 25 refresh it.
    if (current_tool >= 9 && current_tool <= 12)
        shape_tool_palette_state(current_tool);
    else if ((current_tool >= 14 && current_tool <= 18) || current_tool == kShapeEditingExtraTool)
        update_shape_palette(nullptr);
    publish_selected_floaters_bounds(false);
    publish_selection_rectangle(0);
    info_refresh_for_tool();
}

// Makes the tool current without touching the property panel. The side effects of leaving and
// entering run only on a real change; choosing the current tool again still publishes its state
// and refreshes the brush caution and the menus.
void switch_tool(int16_t tool)
{
    if (tool < 1 || tool > kToolCount)
        return;
    const int16_t old = current_tool;
    bool path_outlines_wanted = false;
    if (old != tool) {
        DocumentRecord* document = front_document();
        const bool has_layer = document != nullptr && document->current_floater != nullptr;
        // True when just one of the two tools is the layer adjuster: going from 2 to 8 notifies,
        // going from 8 to 6 does not.
        if (has_layer && (old == kLayerAdjusterTool) != (tool == kLayerAdjusterTool))
            notify_dynamic_layers(document);
        if (old == kPerspectiveGridTool || tool == kPerspectiveGridTool) {
            perspective_tool_active = tool == kPerspectiveGridTool ? 1 : 0;
            if (perspective_tool_active != 0)
                show_perspective_grid();
            else
                hide_perspective_grid();
            invalidate_front_window();
        }
        if (old == kToolBrush)
            erase_stroke_marker();
        apply_clone_colour_controls(tool);
        if (document != nullptr && (old == kPathTool || tool == kPathTool)) {
            leave_or_enter_path_tool(document, tool == kPathTool);
            // Set on entering and on leaving the path tool. The outlines wait until the end, when
            // current_tool and the menus already reflect the new tool.
            path_outlines_wanted = true;
        }
        if (document != nullptr && tool_change_deselects_shape_points(old, tool))
            deselect_shape_points_and_redraw();
        if (tool == kLayerAdjusterTool && current_layer_is_text(document))
            g_show_floater_marquee = 1;
        record_new_tool(tool);
    }
    // Assigned after the side effects, so whatever they call still sees the old tool here, while
    // the publishing and menu updates below see the new one.
    current_tool = tool;
    publish_current_tool(tool);
    (void)update_brush_caution();
    update_menus();
    if (path_outlines_wanted)
        show_path_outlines_on();
}

void notify_dynamic_layers(DocumentRecord* document)
{
    for_each_selected_floater(
        [](FloaterRecord* floater, void* context) {
            // The lambda captures nothing; the document comes through the context pointer given as
            // the last argument, so both must keep the same type.
            update_dynamic_floaters_above(static_cast<DocumentRecord*>(context), floater);
        },
        document);
}

int16_t current_tool_index()
{
    // Simply one less than the tool: tool 25 gives 24 here, although its published button is 13.
    return int16_t(current_tool - 1);
}
