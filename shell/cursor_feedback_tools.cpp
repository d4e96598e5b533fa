// shell/cursor_feedback_tools.cpp: the cursor over the image area by tool
// and modifier scheme, with the layer adjuster's and the paths' feedback.
//
// The rules follow the click rules of document_input_schemes.cpp, so that
// the cursor tells what a click would do.
#include "shell/cursor_feedback_internal.h"
#include "shell/document_input_schemes.h"

namespace {

constexpr uint16_t kCmdShift = kModCmd | kModShift;
constexpr uint16_t kCmdOption = kModCmd | kModOption;
constexpr uint16_t kShiftOption = kModShift | kModOption;
constexpr uint32_t kCropSwitchTicks = 30;

// Values 0 to 2 take part in arithmetic: shape_selection_action computes them as 2 minus the
// selection mode, so they can't be renumbered on their own.
enum : int16_t {
    kActionNew = 0,
    kActionAdd = 1,
    kActionSubtract = 2,
    kActionMove = 3, // drags the selection
    kActionLayerAdjuster = 4,
    kActionPicker = 5,
};

CursorChoice with_id(int16_t id)
{
    CursorChoice choice;
    choice.action = CursorAction::kId;
    choice.id = id;
    return choice;
}

CursorChoice with(CursorAction action)
{
    CursorChoice choice;
    choice.action = action;
    return choice;
}

// Three conditions must hold together: the alt-picks-colour scheme, no brush creator, and
// modifiers that is_cmd_combination accepts. Callers test this before their own modifier rules, so
// where both match, the layer adjuster wins.
bool reaches_layer_adjuster(const ToolClickState& s)
{
    return s.alt_picks_color && !s.brush_creator && is_cmd_combination(s.modifiers);
}

// The cursors of handle parts 0 to 7 without cmd (-1: none), and with cmd.
constexpr int16_t kTransformHandleCursors[8] = {120, 118, 117, 119, 116, 118, 121, 119};
constexpr int16_t kPathHandleCursors[8] = {117, 118, 120, 119, 121, 118, 116, 119};

// Odd parts pair with the part four further on and share a cursor: 1 and 5 give 123, 3 and 7 give
// 122. The even parts 0, 2, 4 and 6 all give 217.
int16_t cmd_handle_cursor(int16_t part)
{
    if (part == 1 || part == 5)
        return 123;
    if (part == 3 || part == 7)
        return 122;
    return kCursorHandleCmdAll;
}

// The array reference fixes the table length at 8, which matches the range check before the
// indexing. A part outside 0 to 7 leaves the cursor as it is.
CursorChoice handle_cursor(int16_t part, bool cmd, const int16_t (&plain)[8])
{
    if (part < 0 || part > 7)
        return with(CursorAction::kKeep);
    return with_id(cmd ? cmd_handle_cursor(part) : plain[part]);
}

// The layer adjuster's feedback; `own` for tool 2 itself, else it was
// reached through the alt-picks-colour scheme.
CursorChoice layer_adjuster_feedback(const ToolClickState& s, bool own, CursorQueries& q)
{
    const uint16_t m = s.modifiers;
    // A handle under the mouse outranks the modifier rules below. The cmd variants are for tool 2
    // itself; a tool that got here by another route sees the plain table even while cmd is down.
    if (const int16_t part = q.transform_handle(); part >= 0)
        return handle_cursor(part, own && (m & kModCmd) != 0, kTransformHandleCursors);
    // Duplicate needs cmd+option on this route but option alone for tool 2. Both are exact
    // comparisons, so an extra shift gives the move cursor.
    if (!own)
        return with_id(m == kCmdOption ? kCursorDuplicate : kCursorMove);
    // Shift+option picks the colour only where a click does: in the
    // alt-picks-colour scheme.
    if (m == kShiftOption && s.alt_picks_color)
        return with_id(kCursorColourPicker);
    return with_id(m == kModOption ? kCursorDuplicate : kCursorMove);
}

// Handles come first, then option, then shift. Option is tested as a bit, so shift+option counts
// as option. Off the handles cmd has no effect: cmd+shift over plain area gives 220 for tool 5 and
// keeps the present cursor for other tools.
CursorChoice path_feedback(const ToolClickState& s, CursorQueries& q)
{
    const uint16_t m = s.modifiers;
    if (const int16_t part = q.path_handle(); part >= 0)
        return handle_cursor(part, (m & kModCmd) != 0, kPathHandleCursors);
    if (m & kModOption)
        return with_id(s.tool == 5 ? kCursorPenSubtract : kCursorPathOption);
    if ((m & kModShift) == 0)
        return with_id(kCursorPathMove);
    return s.tool == 5 ? with_id(kCursorPenAdd) : with(CursorAction::kKeep);
}

// The rule of a point the brush's clone modifier works on: the arrow over
// a point, else the crosshair; that kind of marker is shown.
CursorChoice clone_point_cursor(bool source, CursorQueries& q)
{
    // Just the one query that matters is asked, since hit tests belong to the document side and
    // the rule needs a single answer.
    const bool hit = source ? q.clone_source_hit() : q.clone_destination_hit();
    CursorChoice choice = hit ? with(CursorAction::kArrow) : with_id(kCursorCrosshair);
    (source ? choice.source_markers : choice.destination_markers) = true;
    return choice;
}

CursorChoice erased(CursorChoice choice)
{
    choice.erase_overlay = true;
    return choice;
}

// Modifier rules run first and each of them returns through erased(), so the brush outline is gone
// before another cursor shows. The comparisons are exact: a combination not listed for the scheme
// falls through to the plain brush rules at the end.
CursorChoice brush_tool(const ToolClickState& s, CursorQueries& q)
{
    const uint16_t m = s.modifiers;
    if (s.alt_picks_color) {
        if (reaches_layer_adjuster(s))
            return erased(layer_adjuster_feedback(s, false, q));
        if (m == (kCmdShift | kModOption))
            return erased(with_id(kCursorCrosshair));
        // Option has two meanings here: while cloning it works on the source points, otherwise it
        // picks a colour.
        if (m == kModOption)
            return erased(s.cloning ? clone_point_cursor(true, q) : with_id(kCursorColourPicker));
        if (m == kShiftOption)
            return erased(clone_point_cursor(false, q));
    } else {
        if (m == kModCmd)
            return erased(with_id(kCursorColourPicker));
        if (m == kModShift)
            return erased(clone_point_cursor(true, q));
        if (m == kCmdShift)
            return erased(clone_point_cursor(false, q));
        if (m == kCmdOption)
            return erased(with_id(kCursorCrosshair));
    }
    // Asked last, so the document is not queried about the target while a modifier rule decides
    // the cursor.
    if (q.target_unpaintable())
        return with_id(kCursorForbidden);
    return with(CursorAction::kBrushOverlay);
}

// The action of tools 3 and 4 as their click decides it.
int16_t shape_selection_action(const ToolClickState& s)
{
    // Modifiers override the selection mode. A combination without a rule in the current scheme
    // falls through to the mode switch below.
    const uint16_t m = s.modifiers;
    if (s.alt_picks_color) {
        if (reaches_layer_adjuster(s))
            return kActionLayerAdjuster;
        if (m == kShiftOption)
            return kActionPicker;
        if (m == kModShift)
            return kActionAdd;
        if (m == kModOption)
            return kActionSubtract;
    } else {
        if (m == kModShift)
            return kActionAdd;
        if (m == kModCmd)
            return kActionSubtract;
        if (m == kCmdShift)
            return kActionMove;
    }
    switch (s.selection_mode) {
    case -1:
        return kActionMove;
    case -2:
        return kActionLayerAdjuster;
    case -3:
        return kActionPicker;
    case 0:
    case 1:
    case 2:
        // Modes run opposite to the action values: mode 0 gives 2 (subtract), mode 1 gives 1 (add)
        // and mode 2 gives 0 (new).
        return int16_t(2 - s.selection_mode);
    default:
        return kActionNew;
    }
}

// The action of tool 5.
int16_t pen_selection_action(const ToolClickState& s)
{
    // The alt-picks-colour scheme compares modifiers exactly, while the other scheme tests bits.
    // There cmd+shift has to be checked first, or the cmd test would claim it as subtract. With
    // bits, cmd+option also subtracts and shift+option also adds.
    const uint16_t m = s.modifiers;
    if (s.alt_picks_color) {
        if (reaches_layer_adjuster(s))
            return kActionLayerAdjuster;
        if (m == kModOption)
            return kActionSubtract;
        if (m == kModShift)
            return kActionAdd;
        if (m == kShiftOption)
            return kActionPicker;
    } else if (m == kCmdShift) {
        return kActionMove;
    } else if (m & kModCmd) {
        return kActionSubtract;
    } else if (m & kModShift) {
        return kActionAdd;
    }
    // Unlike tools 3 and 4, negative modes have no meaning of their own here: modes other than 0
    // and 1 give a new selection.
    if (s.selection_mode == 0)
        return kActionSubtract;
    return s.selection_mode == 1 ? kActionAdd : kActionNew;
}

CursorChoice selection_tool(const ToolClickState& s, CursorQueries& q)
{
    const bool pen = s.tool == 5;
    const int16_t action = pen ? pen_selection_action(s) : shape_selection_action(s);
    CursorChoice choice;
    switch (action) {
    case kActionLayerAdjuster:
        choice = layer_adjuster_feedback(s, false, q);
        break;
    case kActionPicker:
        choice = with_id(kCursorColourPicker);
        break;
    case kActionAdd:
        choice = with_id(pen ? kCursorPenAdd : kCursorSelectAdd);
        break;
    case kActionSubtract:
        choice = with_id(pen ? kCursorPenSubtract : kCursorSelectSubtract);
        break;
    case kActionMove:
        choice = path_feedback(s, q);
        break;
    default:
        // A new selection begun inside the existing one shows the path feedback instead of the
        // tool's own cursor. The move action above shows it without asking whether the mouse is in
        // the selection.
        choice = q.in_selection() ? path_feedback(s, q) : with_id(pen ? kCursorPenNew : kCursorCrosshair);
        break;
    }
    // Set after the switch because each case assigns a whole new choice, which would reset an
    // earlier flag to false.
    choice.hide_path_mask = true;
    return choice;
}

CursorChoice magic_wand(const ToolClickState& s, CursorQueries& q)
{
    CursorChoice choice;
    // The numbers are those of wand_action, not of the action enum above: 3 means the layer
    // adjuster here but the selection drag there.
    switch (wand_action(s.modifiers, s.alt_picks_color, s.wand_mode)) {
    case 1:
        choice = with_id(kCursorWandAdd);
        break;
    case 2:
        choice = with_id(kCursorWandSubtract);
        break;
    case 3:
        choice = layer_adjuster_feedback(s, false, q);
        break;
    default: // new, or the wand's own drag
        choice = q.in_selection() ? path_feedback(s, q) : with_id(kCursorWandNew);
        break;
    }
    choice.hide_path_mask = true;
    return choice;
}

CursorChoice crop_tool(const ToolClickState& s, CursorQueries& q)
{
    if (reaches_layer_adjuster(s))
        return layer_adjuster_feedback(s, false, q);
    // The picking modifier depends on the scheme: option alone when alt picks colour, cmd alone
    // otherwise. It is tested before the crop rectangle, so picking works over its handles too.
    if (s.modifiers == (s.alt_picks_color ? kModOption : kModCmd))
        return with_id(kCursorColourPicker);
    const int16_t part = q.crop_part();
    // The inside of the rectangle alternates with time, which this choice knows nothing of, so it
    // hands back an action in place of an id. crop_part_cursor has no entry for part 9 and would
    // answer with the crosshair.
    if (part == 9)
        return with(CursorAction::kCropInside);
    return with_id(crop_part_cursor(part));
}

// Tools whose cursor the layer adjuster's mouse-moved routine chooses.
CursorChoice layer_adjuster_moved(const ToolClickState& s)
{
    if (s.alt_picks_color && s.modifiers == kModOption)
        return with_id(kCursorColourPicker);
    return with(CursorAction::kLayerAdjuster);
}

// Tools 9 and 10: the pen's own cursors unless cmd (or option picking) is held.
CursorChoice pen_tools(const ToolClickState& s)
{
    // Cmd counts in any combination, option only by itself and only in the alt-picks-colour
    // scheme.
    if ((s.modifiers & kModCmd) || (s.alt_picks_color && s.modifiers == kModOption))
        return layer_adjuster_moved(s);
    return with(CursorAction::kPenTool);
}

// Tools 14 and 25: cmd alone is tool 25 with the modifiers cleared, anything
// else tool 14.
CursorChoice shape_selection_tools(const ToolClickState& s)
{
    // The feedback is chosen from a copy with cmd removed; the caller's state stays untouched and
    // the choice reports the clearing instead.
    ToolClickState shown = s;
    int16_t tool = 14;
    if (s.modifiers == kModCmd) {
        shown.modifiers = 0;
        tool = 25;
    }
    CursorChoice choice = layer_adjuster_moved(shown);
    choice.clear_modifiers = shown.modifiers != s.modifiers;
    // Tool 14 with cmd alone asks for tool 25 and cleared modifiers; tool 25 without cmd asks for
    // 14. When the right tool is already current, make_tool stays 0 and no switch happens.
    if (s.tool != tool)
        choice.make_tool = tool;
    return choice;
}

CursorChoice text_shape_tools(const ToolClickState& s)
{
    if (s.alt_picks_color && s.modifiers == kModOption)
        return with_id(kCursorColourPicker);
    if (s.modifiers & kModCmd)
        return with(CursorAction::kLayerAdjuster);
    return with_id(s.tool == 16 ? kCursorTool16 : kCursorTool17);
}

CursorChoice paint_bucket(const ToolClickState& s, CursorQueries& q)
{
    if (reaches_layer_adjuster(s))
        return layer_adjuster_feedback(s, false, q);
    if (s.modifiers == (s.alt_picks_color ? kModOption : kModCmd))
        return with_id(kCursorColourPicker);
    return with_id(q.target_unpaintable() ? kCursorForbidden : kCursorBucket);
}

CursorChoice magnifier(const ToolClickState& s, CursorQueries& q)
{
    // Only option by itself zooms out. Cmd+option therefore reaches the layer adjuster in the
    // alt-picks-colour scheme and shows zoom in under the other one.
    if (s.modifiers == kModOption)
        return with_id(kCursorZoomOut);
    if (s.alt_picks_color && !s.brush_creator && (s.modifiers & kModCmd) != 0)
        return layer_adjuster_feedback(s, false, q);
    return with_id(kCursorZoomIn);
}

CursorChoice grabber(const ToolClickState& s)
{
    if (s.alt_picks_color && s.modifiers == kModCmd)
        return with_id(kCursorZoomIn);
    if (s.alt_picks_color && s.modifiers == kCmdOption)
        return with_id(kCursorZoomOut);
    return with_id(kCursorGrab);
}

CursorChoice perspective_grid(CursorQueries& q)
{
    // Parts outside 1 to 5, among them a miss, show the forbidden cursor.
    switch (q.perspective_grid_part()) {
    case 1:
    case 2:
        return with_id(kCursorPathMove);
    case 3:
    case 5:
        return with_id(119);
    case 4:
        return with_id(118);
    default:
        return with_id(kCursorForbidden);
    }
}

} // namespace

int16_t crop_part_cursor(int16_t part)
{
    constexpr int16_t kCropPartCursors[9] = {kCursorCrosshair, 117, 119, 116, 118, 121, 119, 120, 118};
    // Values out of range, such as -1, get the same crosshair as part 0, so the index stays within
    // the nine entries.
    return part >= 0 && part < 9 ? kCropPartCursors[part] : kCursorCrosshair;
}

// The first call starts the clock and shows 145. Started at 1000, a move at 1030 keeps 145 and one
// at 1031 switches to 146. Moves in between don't restart the wait, and a long pause still toggles
// once. Unsigned subtraction keeps the elapsed time right when the tick count wraps.
int16_t CropCursorPhase::step(uint32_t now)
{
    if (!started) {
        started = true;
        last_switch = now;
    } else if (now - last_switch > kCropSwitchTicks) {
        other = !other;
        last_switch = now;
    }
    return other ? kCursorCropInsideOther : kCursorCropInside;
}

// A true answer also stores the new document and point, so asking twice with the same values gives
// false the second time. Callers must publish on that first true.
bool InfoPointTracker::changed(const DocumentRecord* now_document, FixedPoint now)
{
    if (document == now_document && point.x == now.x && point.y == now.y)
        return false;
    document = now_document;
    point = now;
    return true;
}

CursorChoice choose_tool_cursor(const ToolClickState& s, CursorQueries& q)
{
    switch (s.tool) {
    case 1:
        return brush_tool(s, q);
    case 2:
        return layer_adjuster_feedback(s, true, q);
    case 3:
    case 4:
    case 5:
        return selection_tool(s, q);
    case 6:
        return magic_wand(s, q);
    case 7:
        return crop_tool(s, q);
    case 8:
        // Over a path the path feedback wins even with a layer adjuster combination held. The path
        // is queried only when such a combination makes the answer matter.
        if (reaches_layer_adjuster(s) && !q.on_path())
            return layer_adjuster_feedback(s, false, q);
        return path_feedback(s, q);
    case 9:
    case 10:
        return pen_tools(s);
    case 11:
    case 12:
    case 13:
    case 15:
    case 18:
        return layer_adjuster_moved(s);
    case 14:
    case 25:
        return shape_selection_tools(s);
    case 16:
    case 17:
        return text_shape_tools(s);
    case 19:
        if (reaches_layer_adjuster(s))
            return layer_adjuster_feedback(s, false, q);
        return with_id(kCursorColourPicker);
    case 20:
        return paint_bucket(s, q);
    case 21:
        return magnifier(s, q);
    case 22:
        return grabber(s);
    case 23:
        return with_id(kCursorRotate);
    case 24:
        return perspective_grid(q);
    default:
        return with(CursorAction::kKeep);
    }
}

CursorChoice image_area_cursor(const ToolClickState& s, bool space_held, bool painting_allowed,
                               CursorQueries& q)
{
    // Handled before the painting check, so the view tools keep their cursors where painting is
    // not allowed. A route not listed in the switch falls through to the ordinary rules as if the
    // space bar were up.
    if (space_held) {
        const ToolRouteResult route = space_bar_route(s, painting_allowed);
        switch (route.route) {
        case ToolRoute::kZoom:
            return with_id(route.argument == 1 ? kCursorZoomIn : kCursorZoomOut);
        case ToolRoute::kRotate:
            return with_id(kCursorRotate);
        case ToolRoute::kGrabber:
        case ToolRoute::kPatternOffset:
            return with_id(kCursorGrab);
        default:
            break;
        }
    }
    if (!painting_allowed)
        return with_id(kCursorNotAllowed);
    CursorChoice choice = choose_tool_cursor(s, q);
    // Set only on this path: the space bar and not-allowed cursors return earlier and leave the
    // info point alone.
    choice.publish_info = true;
    return choice;
}

CursorChoice background_window_cursor(int16_t tool, uint16_t m, bool alt_picks)
{
    // Tool 19 picks whatever the modifiers are, while tools 1 and 20 need option exactly, in
    // either scheme.
    const bool picks = ((tool == 1 || tool == 20) && m == kModOption) || tool == 19 ||
                       ((tool == 3 || tool == 4) && m == kShiftOption && !alt_picks);
    return picks ? with_id(kCursorColourPicker) : with(CursorAction::kArrow);
}
