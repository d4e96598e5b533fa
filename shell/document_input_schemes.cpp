// shell/document_input_schemes.cpp: the tool dispatch table and its modifier
// rules.
#include "shell/document_input_schemes.h"

// Decides which routine a click reaches, from the tool number, the modifier keys and the scheme in
// use, without performing anything itself. route_tool_click picks the rule by tool; the helpers
// compare the modifiers and return a route with its argument. Questions about the document go
// through ToolClickQueries, and only once the earlier conditions leave them open. space_bar_route
// and background_click_picks_colour are separate entries for clicks that do not follow the tool's
// normal rule. Most comparisons are exact, so an added control key makes a combination such as
// cmd+shift fail to match.
bool is_cmd_combination(uint16_t m)
{
    return m == kModCmd || m == (kModCmd | kModShift) || m == (kModCmd | kModOption);
}

namespace {

using Route = ToolRoute;

// The layer adjuster reached through the cmd combinations of the
// alt-picks-colour scheme; never in a brush-creator canvas.
bool reaches_layer_adjuster(const ToolClickState& click)
{
    return click.alt_picks_color && !click.brush_creator && is_cmd_combination(click.modifiers);
}

// The colour picker's own modifier: option in the alt-picks-colour scheme,
// cmd in the other.
bool picker_modifier(const ToolClickState& click)
{
    return click.modifiers == (click.alt_picks_color ? kModOption : kModCmd);
}

// Unlike picker_modifier, this is false for every modifier in the other scheme.
bool option_picks(const ToolClickState& click)
{
    return click.alt_picks_color && click.modifiers == kModOption;
}

// Leaves `modifiers` at 0; the layer adjuster results are built directly because they have to
// carry them.
ToolRouteResult to(Route route, int16_t argument = 0)
{
    return ToolRouteResult{route, argument, 0};
}

// The layer adjuster's handling of `modifiers`: a pending transform's handle
// first, then the drag of the floaters or the selection.
ToolRouteResult layer_adjuster(uint16_t modifiers, ToolClickQueries& queries)
{
    // Handle 0 is a valid handle, so the test is for not negative.
    if (const int16_t handle = queries.transform_handle(); handle >= 0)
        return to(Route::kTransformHandleDrag, handle);
    return ToolRouteResult{Route::kLayerAdjuster, 0, modifiers};
}

// The layer adjuster reached by the cmd scheme: the cmd bit has done its work.
ToolRouteResult layer_adjuster_by_scheme(const ToolClickState& click, ToolClickQueries& queries)
{
    // For example cmd+shift, 0x0300, arrives as shift, 0x0200.
    return layer_adjuster(uint16_t(click.modifiers & ~kModCmd), queries);
}

ToolRouteResult layer_adjuster_tool(const ToolClickState& click, ToolClickQueries& queries)
{
    // A handle wins over every modifier, including shift+option, which would otherwise pick a
    // colour.
    if (const int16_t handle = queries.transform_handle(); handle >= 0)
        return to(Route::kTransformHandleDrag, handle);
    if (click.alt_picks_color && click.modifiers == (kModShift | kModOption))
        return to(Route::kColourPicker);
    // All three keys together count as shift alone. The cmd bit is dropped just where the scheme
    // used it up; in the other scheme or a brush-creator canvas it is passed on.
    uint16_t modifiers = click.modifiers;
    if (modifiers == (kModCmd | kModShift | kModOption))
        modifiers = kModShift;
    else if (reaches_layer_adjuster(click))
        modifiers = uint16_t(modifiers & ~kModCmd);
    return ToolRouteResult{Route::kLayerAdjuster, 0, modifiers};
}

// Tools 3, 4 and 5. Actions: 0 new, 1 add, 2 subtract.
ToolRouteResult selection_tool(const ToolClickState& click, ToolClickQueries& queries)
{
    const uint16_t m = click.modifiers;
    const int16_t drag_mode = click.tool == 5 ? int16_t(1) : kPathToolMove;
    // -1 means that the modifiers have not decided, and the selection mode is consulted below.
    int16_t action = -1;
    if (click.alt_picks_color) {
        if (m == kModShift)
            action = 1;
        else if (m == kModOption)
            action = 2;
        else if (m == (kModShift | kModOption))
            return to(Route::kColourPicker);
        else if (reaches_layer_adjuster(click))
            return layer_adjuster_by_scheme(click, queries);
    } else {
        if (m == kModShift)
            action = 1;
        else if (m == kModCmd)
            action = 2;
        else if (m == (kModCmd | kModShift))
            return to(Route::kPathTool, drag_mode);
    }
    if (action < 0) {
        if (click.tool != 5) {
            // The special modes -1 to -3 turn tools 3 and 4 into another tool. The modifiers go on
            // whole here, since the mode and not the cmd key led to the layer adjuster.
            if (click.selection_mode == -2)
                return layer_adjuster(m, queries);
            if (click.selection_mode == -3)
                return to(Route::kColourPicker);
            if (click.selection_mode == -1)
                return to(Route::kPathTool, kPathToolMove);
        }
        // Mode and action count in opposite directions: mode 2 gives 0 (new), 1 gives 1 (add) and
        // 0 gives 2 (subtract).
        action = int16_t(2 - click.selection_mode);
    }
    // Only a new selection gives way to dragging the present one; adding and subtracting must be
    // able to start inside it.
    if (action == 0 && queries.in_selection())
        return to(Route::kPathTool, kPathToolMove);
    switch (click.tool) {
    case 3:
        return to(Route::kRectSelection, action);
    case 4:
        return to(Route::kOvalSelection, action);
    default:
        return to(Route::kFreehandTool, action);
    }
}

ToolRouteResult brush_tool(const ToolClickState& click, ToolClickQueries& queries)
{
    const uint16_t m = click.modifiers;
    if (click.alt_picks_color) {
        if (m == (kModCmd | kModShift | kModOption))
            return to(Route::kBrushResize);
        if (reaches_layer_adjuster(click))
            return layer_adjuster_by_scheme(click, queries);
        // While cloning, option sets source points, so it cannot pick a colour. Shift+option
        // without cloning falls through to an ordinary stroke.
        if (m == kModOption)
            return to(click.cloning ? Route::kCloneSourcePoints : Route::kColourPicker);
        if (m == (kModShift | kModOption) && click.cloning)
            return to(Route::kCloneDestinationPoints);
    } else {
        if (m == kModCmd)
            return to(Route::kColourPicker);
        if (m == (kModCmd | kModOption))
            return to(Route::kBrushResize);
        // In this scheme the clone points are reached whether or not `cloning` is set.
        if (m == kModShift)
            return to(Route::kCloneSourcePoints);
        if (m == (kModCmd | kModShift))
            return to(Route::kCloneDestinationPoints);
    }
    return to(Route::kBrushStroke);
}

ToolRouteResult wand_tool(const ToolClickState& click, ToolClickQueries& queries)
{
    switch (wand_action(click.modifiers, click.alt_picks_color, click.wand_mode)) {
    case 0:
        if (queries.in_selection())
            return to(Route::kPathTool, kPathToolMove);
        return to(Route::kWandSelectAt, 0);
    case 1:
        return to(Route::kWandSelectAt, 1);
    case 3:
        // wand_action returns 3 only for combinations that contain cmd, so there is a cmd bit to
        // clear.
        return layer_adjuster_by_scheme(click, queries);
    case 4:
        return to(Route::kWandMouseDown);
    default:
        return to(Route::kWandSelectAt, 2);
    }
}

// Tools whose only modifier rule is option picking the colour in the
// alt-picks-colour scheme.
ToolRouteResult option_picks_or(const ToolClickState& click, Route route)
{
    return option_picks(click) ? to(Route::kColourPicker) : to(route);
}

// The grabber after the zoom its cmd combinations ask for.
ToolRouteResult grab(const ToolClickState& click, int16_t zoom_first)
{
    // The two zooming calls require combinations without shift, so a pattern drag comes with
    // `zoom_first` 0.
    const bool pattern_drag = (click.modifiers & kModShift) != 0 && click.pattern;
    return to(pattern_drag ? Route::kPatternOffset : Route::kGrabber, zoom_first);
}

} // namespace

int16_t wand_action(uint16_t modifiers, bool alt_picks, int16_t wand_mode)
{
    const uint16_t m = modifiers;
    if (alt_picks) {
        if (m == kModCmd || m == (kModCmd | kModOption))
            return 3;
        if (m == kModShift)
            return 1;
        if (m == kModOption)
            return 2;
        if (m == (kModShift | kModOption))
            return 4;
    } else {
        if (m == kModShift)
            return 1;
        if (m == kModCmd)
            return 2;
        if (m == (kModCmd | kModShift))
            return 4;
    }
    // The same reversal as in selection_tool: wand mode 2 gives action 0, mode 0 gives 2.
    return int16_t(2 - wand_mode);
}

bool background_click_picks_colour(int16_t tool, uint16_t modifiers, bool alt_picks, bool cloning)
{
    const uint16_t m = modifiers;
    switch (tool) {
    case 1:
        // Option is left out while cloning because brush_tool uses it for the source points.
        return alt_picks ? m == kModOption && !cloning : m == kModCmd;
    case 19:
        return true;
    case 2:
        return alt_picks && m == (kModShift | kModOption);
    case 7:
        return m == (alt_picks ? kModOption : kModCmd);
    case 11:
    case 12:
    case 13:
    case 20:
        // Cmd picks in both schemes for these tools, option only in the alt-picks-colour scheme.
        return (alt_picks && m == kModOption) || m == kModCmd;
    default:
        return false;
    }
}

ToolRouteResult space_bar_route(const ToolClickState& click, bool painting_allowed)
{
    if (click.tool == 13 && painting_allowed)
        return to(Route::kNone);
    const uint16_t m = click.modifiers;
    // Here the cmd bit is tested alone, so cmd+shift zooms in as cmd does, and adding option zooms
    // out. Rotation needs option by itself.
    if ((m & kModCmd) != 0)
        return to(Route::kZoom, (m & kModOption) != 0 ? 0 : 1);
    if (m == kModOption)
        return to(Route::kRotate);
    if (painting_allowed && (m & kModShift) != 0 && click.pattern)
        return to(Route::kPatternOffset);
    return to(Route::kGrabber);
}

ToolRouteResult route_tool_click(const ToolClickState& click, ToolClickQueries& queries)
{
    const uint16_t m = click.modifiers;
    switch (click.tool) {
    case 1:
        return brush_tool(click, queries);
    case 2:
        return layer_adjuster_tool(click, queries);
    case 3:
    case 4:
    case 5:
        return selection_tool(click, queries);
    case 6:
        return wand_tool(click, queries);
    case 7:
        if (reaches_layer_adjuster(click))
            return layer_adjuster_by_scheme(click, queries);
        return picker_modifier(click) ? to(Route::kColourPicker) : to(Route::kCrop);
    case 8:
        // A path under the click keeps the cmd combination for the path tool.
        if (reaches_layer_adjuster(click) && !queries.on_path())
            return layer_adjuster_by_scheme(click, queries);
        return to(Route::kPathTool, kPathToolPick);
    case 9:
        return option_picks_or(click, Route::kShapeToolEvent1);
    case 10:
        if (m == kModCmd)
            return to(Route::kShapeSelectTool, 0);
        return option_picks(click) ? to(Route::kColourPicker) : to(Route::kFreehandTool, 0);
    case 11:
    case 12:
        if (option_picks(click))
            return to(Route::kColourPicker);
        if (m == kModCmd)
            return to(Route::kShapeSelectTool, 0);
        return to(Route::kShapeToolMouseDown, click.tool);
    case 13:
        return option_picks_or(click, Route::kTextTool);
    case 14:
    case 25:
        // Tools 14 and 25 share one rule: the argument names the tool to make current, so cmd
        // switches to 25 and a click without it to 14.
        return m == kModCmd ? to(Route::kShapePointTool, 25) : to(Route::kShapeSelectTool, 14);
    case 15:
        return option_picks_or(click, Route::kShapeMarqueeTool);
    case 16:
        return option_picks_or(click, Route::kTextOrShapeEvent1);
    case 17:
        return option_picks_or(click, Route::kTextOrShapeEvent2);
    case 18:
        return option_picks_or(click, Route::kShapeToolEvent2);
    case 19:
        if (reaches_layer_adjuster(click))
            return layer_adjuster_by_scheme(click, queries);
        return to(Route::kColourPicker);
    case 20:
        if (reaches_layer_adjuster(click))
            return layer_adjuster_by_scheme(click, queries);
        if (picker_modifier(click))
            return to(Route::kColourPicker);
        // Asked last, so picking a colour or reaching the layer adjuster works on an unpaintable
        // target too.
        return queries.target_unpaintable() ? to(Route::kUnpaintable) : to(Route::kPaintBucket);
    case 21:
        if (reaches_layer_adjuster(click))
            return layer_adjuster_by_scheme(click, queries);
        // In the alt-picks-colour scheme cmd+option has already gone to the layer adjuster, except
        // in a brush-creator canvas; in the other scheme it zooms out here.
        return to(Route::kZoom, (m & kModOption) != 0 ? 0 : 1);
    case 22:
        if (click.alt_picks_color && m == kModCmd)
            return grab(click, 1);
        // Cmd zooms in before grabbing and cmd+option zooms out; in the other scheme neither
        // zooms.
        if (click.alt_picks_color && m == (kModCmd | kModOption))
            return grab(click, 2);
        return grab(click, 0);
    case 23:
        return to(Route::kRotate);
    case 24:
        return to(Route::kPerspectiveGrid);
    default:
        return to(Route::kNone);
    }
}
