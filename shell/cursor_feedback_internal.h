// shell/cursor_feedback_internal.h: what the cursor feedback files share:
// the cursor ids, the choice of the cursor over the image area by tool and
// modifier scheme, and the overlay's and the tips' steps of a mouse move.
//
// The choice is pure: what it must know of the document under the mouse
// comes through CursorQueries, asked only when the rule reaches the
// question; what it decides comes back as a CursorChoice for the move
// handler to carry out.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/view_mapping.h"

struct DocumentRecord;
struct OktEventRecord;
struct OktWindowRecord;
struct ToolClickState;

// Cursor resource ids.
constexpr int16_t kCursorCrosshair = 2;
constexpr int16_t kCursorColourPicker = 204;
constexpr int16_t kCursorGrab = 205;
constexpr int16_t kCursorZoomIn = 208;
constexpr int16_t kCursorZoomOut = 209;
constexpr int16_t kCursorRotate = 140;
constexpr int16_t kCursorBrushOverlay = 155;
constexpr int16_t kCursorNotAllowed = 154;
constexpr int16_t kCursorForbidden = 160;
constexpr int16_t kCursorMove = 224;
constexpr int16_t kCursorDuplicate = 402;
constexpr int16_t kCursorSelectAdd = 156;
constexpr int16_t kCursorSelectSubtract = 157;
constexpr int16_t kCursorPenAdd = 220;
constexpr int16_t kCursorPenSubtract = 221;
constexpr int16_t kCursorPenNew = 212;
constexpr int16_t kCursorWandAdd = 158;
constexpr int16_t kCursorWandSubtract = 159;
constexpr int16_t kCursorWandNew = 139;
constexpr int16_t kCursorPathMove = 216;
constexpr int16_t kCursorPathOption = 405;
constexpr int16_t kCursorTool16 = 161;
constexpr int16_t kCursorTool17 = 162;
constexpr int16_t kCursorCropInside = 145; // and 146, in turn
constexpr int16_t kCursorCropInsideOther = 146;
constexpr int16_t kCursorBucket = 200;
constexpr int16_t kCursorHandleCmdAll = 217;

// What the move handler does with the cursor.
enum class CursorAction : uint8_t {
    kKeep,          // the cursor stays as it is
    kId,            // the cursor resource `id`
    kArrow,         // the framework's arrow
    kToolCursor,    // set_tool_cursor
    kBrushOverlay,  // the outline overlay (cursor 155) when drawn, else kToolCursor
    kLayerAdjuster, // layer_adjuster_mouse_moved chooses
    kCropInside,    // 145 and 146 in turn
    kPenTool,       // pen_tool_cursor chooses
};

struct CursorChoice {
    CursorAction action = CursorAction::kKeep;
    int16_t id = 0;
    bool erase_overlay = false;  // the brush overlay goes first
    bool hide_path_mask = false; // set_path_mask_visible(0)
    bool source_markers = false; // the clone source markers are shown
    bool destination_markers = false;
    int16_t make_tool = 0;        // this tool is made current first (0: none)
    bool clear_modifiers = false; // the event's modifier bits are cleared
    bool publish_info = false;    // the info point follows the mouse
};

// What the rules ask of the document under the mouse.
class CursorQueries {
  public:
    virtual bool in_selection() = 0;
    // The part of the pending transform's handle under the mouse, -1 none.
    virtual int16_t transform_handle() = 0;
    // The part of the path handle under the mouse, -1 none.
    virtual int16_t path_handle() = 0;
    virtual bool on_path() = 0;
    virtual bool clone_source_hit() = 0;
    virtual bool clone_destination_hit() = 0;
    virtual bool target_unpaintable() = 0;
    // rect_handle_hit of the crop rectangle with tolerance 4 (0 to 9).
    virtual int16_t crop_part() = 0;
    virtual int16_t perspective_grid_part() = 0;

  protected:
    ~CursorQueries() = default;
};

// The current tool's cursor over the image area (space bar up, painting
// allowed).
CursorChoice choose_tool_cursor(const ToolClickState& state, CursorQueries& queries);
// The cursor over the front window's image area for `state` (its
// modifiers masked with kInputModifierMask): with the space bar held the
// view tool's (unless the text tool keeps the mouse while painting is
// allowed); when painting is not allowed cursor 154; else the current
// tool's, with `publish_info` set.
CursorChoice image_area_cursor(const ToolClickState& state, bool space_held, bool painting_allowed,
                               CursorQueries& queries);
// A document window behind the front one, over its content: the colour
// picker for the tools that pick there, else the arrow.
CursorChoice background_window_cursor(int16_t tool, uint16_t modifiers, bool alt_picks);

// The cursor id of crop part 0 to 8 (0 outside, 1 to 8 the corners and
// edges); part 9 alternates and has none here.
int16_t crop_part_cursor(int16_t part);

// The 145/146 alternation inside the crop rectangle: the cursor for a move
// at `now` ticks; the cursor switches only when more than 30 ticks passed
// since the last switch.
struct CropCursorPhase {
    uint32_t last_switch = 0;
    bool started = false;
    bool other = false; // 146 is the one shown
    int16_t step(uint32_t now);
};

// The info point is published again on any change of the 16.16 image
// point, also one below a pixel, or of the document.
struct InfoPointTracker {
    const DocumentRecord* document = nullptr;
    FixedPoint point{};
    bool changed(const DocumentRecord* now_document, FixedPoint now);
};

// ---- the brush outline overlay (brush_cursor_overlay.cpp)

// Turns a dab preview (32-bit pixels, the mask in the top byte) into its
// outline in place: black (0) where a pixel and its left, right, upper or
// lower neighbour differ in having any cover (mask below 255; 255 beyond
// the edges), so the ring follows the dab's full extent, white
// (0xFFFFFF) elsewhere. `row_pixels` is the distance between rows in pixels.
void outline_dab_preview(uint32_t* pixels, int32_t width, int32_t height, int32_t row_pixels);

// ---- the chrome's tool tips (cursor_feedback_chrome.cpp)

// The item of string list 401 for the chrome point `local` of a window
// whose port is `port`, the display-mode button showing picture
// `display_mode_picture_id`: 0 no tip.
int16_t chrome_tip_item(OktPoint local, const OktRect& port, int16_t display_mode_picture_id);
// The mouse resting over the chrome: ready once it rested at least 11
// ticks on one point of one window with no tip shown; a new point is
// remembered with the time.
struct ChromeRest {
    const OktWindowRecord* window = nullptr;
    OktPoint point{};
    uint32_t since = 0;
    bool ready(const OktWindowRecord* at, OktPoint where, uint32_t now, bool tip_shown);
};
// The mouse is over the chrome: shows the tip of the button under it once
// the mouse rests.
void chrome_tool_tip_step(OktWindowRecord* window, const DocumentRecord& document,
                          const OktEventRecord& event);
