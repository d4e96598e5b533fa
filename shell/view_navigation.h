// shell/view_navigation.h: how a document window looks at its picture: the
// zoom, the rotation and the scroll position, and every way to change them
// (scroll bars, the zoom slider and its typed percentage, the zoom presets,
// the magnifier and rotate tools, the rotation state and the navigator).
//
// The view state lives in the document (raster/picture.h, the view and
// document-window blocks). Pairs (v, h) are vertical first. Positions
// within the scrollable area come from the centred mapping of
// raster/view_mapping.h run over the scroll extents: the picture centre at
// the extents' middle (view_height and view_width, the window's content size,
// are left as they are).
// Every change ends with recompute_view, which keeps the extents, the scroll
// position and the visible rectangle consistent. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct OktControl;
struct OktEditRecord;
struct OktEventRecord;
struct OktWindowRecord;

// ---- limits and steps ---------------------------------------------------------

constexpr OktFixed kViewZoomMin = 655;      // 0.01, the tools' lowest zoom
constexpr OktFixed kViewZoomMax = 0x100000; // 16.0, the tools' highest zoom
constexpr int16_t kScrollArrowStep = 8;     // scroll-bar units an arrow click moves
constexpr int16_t kViewScrollBarWidth = 15;
// Reference values of the document window's two scroll bars.
constexpr int32_t kHorizontalScrollBarRef = 1;
constexpr int32_t kVerticalScrollBarRef = 2;
// The state the rotation is published under ("Canvas Rotation Angle").
constexpr int kRotationStateId = 85;
// The navigator preview's memory budget in bytes.
constexpr int32_t kNavigatorPreviewBudget = 300000;

// ---- globals ------------------------------------------------------------------

// The chosen zoom preset: its table index plus 11 (0 to 20).
extern int16_t zoom_preset_index;
// The rotation as state 85 shows it: 16.16 radians within 0..2 pi.
extern OktFixed rotation_state_value;

// The magnifier's rubber band, in local coordinates of the front window.
struct ZoomRubberBand {
    OktPoint anchor{}; // the press point
    OktPoint corner{}; // the mouse as last drawn
    bool drawn = false;
};
extern ZoomRubberBand zoom_rubber_band;

// The scroll bar being tracked: its part, the value step of that part and
// the value last applied.
struct ScrollBarActionState {
    int16_t part = 0;
    int16_t step = 0;
    int16_t previous = 0;
};
extern ScrollBarActionState scroll_bar_action_state;

// The typed zoom percentage: an edit field over the chrome, open while the
// user types in it (DocumentRecord::zoom_field).
struct ZoomField {
    OktEditRecord* edit = nullptr;
    OktRect rect{}; // local to the document window
};

// A state's value slot as a control bound to it reads it: where the value
// lives and what to call when the user edits it.
struct StateValueBinding {
    OktFixed* value = nullptr;
    void (*changed)() = nullptr;
};

// ---- view and scrolling (view_navigation.cpp) -----------------------------------

// recompute_view with redraw, then the marquee counts as erased.
void update_view_transform(DocumentRecord* document);
// Rebuilds the transforms, the extents, the scroll position and the visible
// rectangle; with `redraw` the window's content is invalidated.
void recompute_view(DocumentRecord* document, uint8_t redraw);
// Margins (4/5 of the content size), extents (the rotated picture plus two
// margins) and the scroll unit (1 below 32767 pixels of extent).
void compute_scroll_extents(DocumentRecord* document);
// The part of the content rectangle the picture covers (visible_rect).
void compute_visible_image_rect(DocumentRecord* document);
// Sets both scroll bars of a document window from its document's scroll state.
void update_scroll_bars(OktWindowRecord* window);
// The action procedure of a tracked scroll bar (scroll_bar_action_state
// names the part and its step).
void scroll_bar_action(OktControl* control, int16_t part);
// Follows a press on a scroll bar of the front document window until release.
void track_scroll_bar(OktControl* control, int16_t part, OktPoint local);

// ---- zoom slider, field and presets (view_navigation_zoom.cpp) --------------------

// Zooms the front document to 10 ^ (zoom_slider_value / 65536).
void apply_zoom_slider();
// The percentage 10 ^ (value / 65536) x 100, rounded, as a counted text; the
// zoom slider's value formatter.
void zoom_percent_text(OktFixed value, uint8_t* text, bool with_unit);
// Opens the edit field over the front document's zoom percentage, all text selected.
void open_zoom_field(DocumentRecord* document);
// Takes a typed zoom when a field is open (a text that does not parse leaves
// the zoom), then closes the field. Called before any click in a document.
void zoom_field_changed();
// A key typed while the field is open: Return or Enter takes the zoom, any
// other key but a function key edits the text. False when no field is open
// or the key is a function key.
bool zoom_field_key(const OktEventRecord* event);
// Disposes of an open field without reading it (the window goes away).
void dispose_zoom_field(DocumentRecord* document);
// The field's rectangle in the front document window (or a brush-creator
// canvas); answers its width.
int16_t zoom_field_rect(OktRect* rect);
// Draws the document's zoom field: the open edit field, or the current
// percentage framed in white.
void draw_zoom_field(DocumentRecord* document);

void set_zoom_preset_index(int16_t index);
// Zooms the front document to the chosen preset when that differs from its zoom.
void apply_zoom_preset();
// The 16.16 zoom of preset index -11 to 9; any other index gives 1.0.
OktFixed zoom_preset_value(int16_t index);
// The preset list chose its item `item` (0 first): keeps and applies it;
// answers the list's value, item + 1.
int16_t zoom_preset_list_changed(int16_t item);

// ---- the magnifier (view_navigation_zoom_tool.cpp) --------------------------------

// The mouse-down events below are the document window's clicks: their point
// is local to the front document window, as the window's click callback
// receives it.
//
// Follows a magnifier press in the front document window until release:
// a click zooms one step about the point, a held press zooms continuously
// after 20 ticks, a drag draws a rubber band whose area fills the window.
void zoom_tool_track(const OktEventRecord* event, bool zoom_in);
// One magnifier step about a local point of the front window; false when
// the zoom is already at its limit.
bool zoom_step_about(DocumentRecord* document, OktPoint local, bool zoom_in);

// ---- rotation (view_navigation_rotate.cpp) ------------------------------------

// Follows a rotate-tool press in the front document window until release.
void rotate_tool_track(const OktEventRecord* event);
// Rotates the front document's view to `angle` radians.
void set_view_rotation(double angle);
// Publishes the front document's rotation as state 85.
void update_rotation_display(bool draw_now);
// State 85 was edited by the user.
void rotation_state_changed();
void bind_rotation_state(StateValueBinding* binding);
// Stores a rotation (16.16 radians) and its matrix in the document.
void store_view_rotation(DocumentRecord* document, OktFixed angle);

// ---- navigator (view_navigation_navigator.cpp) ---------------------------------

// A preview of the whole composited picture within `budget` bytes (32-bit
// pixels; no budget: full size): its size in *height, *width and the
// picture pixels per preview pixel in *scale. Null when memory fails.
OktHandle preview_scale_for_budget(DocumentRecord* document, int16_t* height, int16_t* width, double* scale,
                                   int32_t budget);
// Opens the navigator pop-up beside the chrome button at `button` (local to
// the front window) and runs it until a click outside it.
void run_navigator(DocumentRecord* document, const OktRect& button);

// ---- chrome (view_navigation_chrome.cpp) ---------------------------------------

// A click on the front document window's chrome: the bottom-left buttons,
// the zoom field and slider, the right-hand button column and the scroll
// bars. False when the click was on none of them.
bool document_chrome_click(const OktEventRecord* event);
