// shell/document_input_schemes.h: which routine a click in the image area of
// the front document window reaches, from the current tool and the modifier
// keys under the two modifier schemes.
//
// Modifiers here are the event's word masked with kInputModifierMask, and a
// named combination ("cmd+shift") means exactly those bits. With
// `alt_picks_color` set, option is the colour picker and the cmd
// combinations (cmd, cmd+shift, cmd+option) reach the layer adjuster with
// the cmd bit cleared; with it clear, cmd is the colour picker. The
// decisions are pure: what they need to know of the document comes through
// ToolClickQueries, asked only when the rule reaches the question.
#pragma once
#include <cstdint>

constexpr uint16_t kInputModifierMask = 0x1B00;
constexpr uint16_t kModCmd = 0x0100;
constexpr uint16_t kModShift = 0x0200;
constexpr uint16_t kModOption = 0x0800;
constexpr uint16_t kModControl = 0x1000;

// Exactly cmd, cmd+shift or cmd+option.
bool is_cmd_combination(uint16_t modifiers);

// path_tool_mouse_down's modes.
constexpr int16_t kPathToolMove = 0; // drags the selection
constexpr int16_t kPathToolPick = 1; // picks and edits paths

// The routine a click reaches; `argument` in ToolRoute's comments.
enum class ToolRoute : uint8_t {
    kNone,
    kColourPicker,        // dropper_mouse_down with the front document
    kLayerAdjuster,       // drag_floater_or_selection with `modifiers`
    kTransformHandleDrag, // the handle `argument` of a pending transform
    kBrushResize,         // track_brush_resize
    kCloneSourcePoints,   // hit or set a clone source point
    kCloneDestinationPoints,
    kBrushStroke,   // the stroke checks, then brush_tool_click
    kRectSelection, // rect_selection_tool_mouse_down (action)
    kOvalSelection, // oval_selection_tool_mouse_down (action)
    kFreehandTool,  // freehand_tool_mouse_down (the Lasso's mode)
    kPathTool,      // path_tool_mouse_down (mode)
    kWandSelectAt,  // magic_wand_select_at (action)
    kWandMouseDown, // magic_wand_mouse_down
    kCrop,          // crop_tool_mouse_down
    kShapeToolEvent1,
    kShapeToolEvent2,
    kShapeSelectTool,    // shape_selection_click, after making tool `argument` current (0: none)
    kShapePointTool,     // shape_object_selection_click, after making tool `argument` current
    kShapeToolMouseDown, // shape_tool_mouse_down (tool)
    kShapeMarqueeTool,
    kTextOrShapeEvent1,
    kTextOrShapeEvent2,
    kTextTool,
    kUnpaintable,     // message 606
    kPaintBucket,     // paint_bucket_click
    kZoom,            // zoom_tool_track: in when `argument` is 1
    kGrabber,         // grabber_begin, after zooming in (`argument` 1) or out (2)
    kPatternOffset,   // pattern_offset_drag, after zooming as kGrabber
    kRotate,          // rotate_tool_track
    kPerspectiveGrid, // the perspective grid drag
};

struct ToolRouteResult {
    ToolRoute route = ToolRoute::kNone;
    int16_t argument = 0;
    uint16_t modifiers = 0; // for kLayerAdjuster: the modifiers it is given
};

// The click as the rules see it.
struct ToolClickState {
    int16_t tool = 1;
    uint16_t modifiers = 0; // masked
    bool alt_picks_color = false;
    bool brush_creator = false; // the document is a brush-creator canvas
    bool cloning = false;       // the cloning method (category 5) or the clone flag
    bool pattern = false;       // the document is a pattern
    int16_t selection_mode = 2; // selection_tool_mode: 0 subtract, 1 add, 2 new; -1 to -3 special
    int16_t wand_mode = 2;      // wand_selection_mode
};

// What the rules ask of the document under the click.
class ToolClickQueries {
  public:
    virtual bool in_selection() = 0;        // the click lies in the current selection
    virtual int16_t transform_handle() = 0; // the transform handle (0 to 7) under it, -1 none
    virtual bool on_path() = 0;             // a path lies under it
    virtual bool target_unpaintable() = 0;

  protected:
    ~ToolClickQueries() = default;
};

// The routine a click in the image area reaches (space bar up, painting
// allowed).
ToolRouteResult route_tool_click(const ToolClickState& click, ToolClickQueries& queries);

// The space bar held: the view tool the click reaches; kNone when the text
// tool keeps the click (painting allowed).
ToolRouteResult space_bar_route(const ToolClickState& click, bool painting_allowed);

// The magic wand's action: 0 new, 1 add, 2 subtract, 3 the layer adjuster,
// 4 the wand's own drag.
int16_t wand_action(uint16_t modifiers, bool alt_picks, int16_t wand_mode);

// A click in a document window behind the front one picks its colour
// instead of bringing it to the front.
bool background_click_picks_colour(int16_t tool, uint16_t modifiers, bool alt_picks, bool cloning);
