// layers/crop_tool.h: the crop tool, its rectangle, ratio settings and
// script command.
//
// Each document keeps a crop record (made on first use, freed with the
// document): the crop rectangle in picture pixels (empty when all four sides
// are 0), the same rectangle mapped to the window, and whether marching ants
// are on screen. The tool drags the rectangle out, adjusts it by its corners
// and edges, and a click inside it crops the canvas to it: a canvas-size
// change by (-top, -left, bottom - height, right - width). The ratio
// settings (width, height and their quotient) are program-wide and lock the
// rectangle's shape while keep-aspect is on. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct DocumentRecord;
struct OktEventRecord;

// ---- States, commands, tool, messages

constexpr int16_t kStateCropAspectRatio = 114; // flag
constexpr int16_t kStateCropRatioHeight = 115; // 16.16
constexpr int16_t kStateCropRatioWidth = 116;  // 16.16
constexpr int16_t kStateCropRectBottom = 117;  // 0 when not below top
constexpr int16_t kStateCropRectHeight = 118;  // bottom - top
constexpr int16_t kStateCropRectLeft = 119;
constexpr int16_t kStateCropRectRight = 120; // 0 when not right of left
constexpr int16_t kStateCropRectTop = 121;
constexpr int16_t kStateCropRectWidth = 122; // right - left

constexpr int16_t kCommandSetCropRatioWidth = 361;
constexpr int16_t kCommandSetCropRatioHeight = 362;
constexpr int16_t kCommandToggleCropAspectRatio = 525;
constexpr int16_t kCommandResetCrop = 682;

constexpr int16_t kCropToolId = 7;
// Message of string list 1: a movie cannot be cropped.
constexpr int16_t kCropMovieMessage = 586;
// The band around the rectangle's edges that grabs a corner or an edge, in
// window pixels.
constexpr int16_t kCropHitMargin = 4;
// The ants move at most once every this many ticks.
constexpr uint32_t kCropAntsTicks = 4;

// ---- Script command "crop"

constexpr int16_t kTokenCrop = 265;
constexpr uint16_t kTokenCropFlags = 2;
constexpr int32_t kTokenCropLength = 16; // header and four int16 cuts
constexpr int16_t kCropCutMaximum = 32767;
// Labels of 'STR#' 24 describing cut top, left, bottom, right.
constexpr int16_t kCropCutLabels[4] = {403, 404, 405, 406};

// ---- Records

// A document's crop rectangle.
struct CropRecord {
    OktRect picture_rect{}; // picture pixels; empty when all four are 0
    OktRect window_rect{};  // picture_rect mapped to the window
    uint8_t outline_drawn = 0;
};

// The ratio settings: sides as the user typed them, and width / height (1.0
// whenever the height is 0).
struct CropRatio {
    double width = 1.0;
    double height = 1.0;
    double quotient = 1.0;
};
extern CropRatio crop_ratio;
extern uint8_t crop_keep_aspect;

// The exclusive-or drag frame shared by the crop and shape tools: the
// rectangle last drawn (picture pixels) and 1 while it is on screen.
extern OktRect xor_feedback_rect;
extern int16_t xor_feedback_drawn;
// The ants share the selection marquee's pattern index and last tick
// (marquee_phase, marquee_last_tick: layers/selection_marquee.h).

// ---- The record

// True when top, left, bottom and right are all 0.
bool crop_rect_is_empty(const OktRect& rect);
// Frees the document's crop record and makes a new empty one; null when it
// cannot be made (then the document has none).
CropRecord* reset_crop_state(DocumentRecord* document);
// The document's crop record, made when missing; null when it cannot be.
CropRecord* crop_record(DocumentRecord* document);
// The document's crop rectangle (picture pixels), the record made when
// missing; empty without one.
OktRect crop_rectangle(DocumentRecord* document);
// Empties the front document's picture rectangle and clears the info
// rectangle.
void clear_crop_rect();

// ---- Settings and states

// States 116, 115 and 114 from the settings; with a front document also
// the six rectangle states and the info rectangle.
void publish_crop_ratio_states();
// The rectangle states of `rect` (draw_now: the display mode).
void publish_crop_rect_states(const OktRect& rect, bool draw_now);
void set_crop_keep_aspect(int16_t on);
// 16.16 values; the side is value / 65536, then the quotient is recomputed
// and state 116 or 115 set again.
void set_crop_ratio_width(OktFixed value);
void set_crop_ratio_height(OktFixed value);
// Binds the command-table routines of commands 361, 362 and 525 (682 runs
// them through its reset steps).
void bind_crop_commands();

// ---- The tool

// The fixed corner of a drag by part (0..8, see rect_handle_hit) and the
// extent it keeps: a width for the top and bottom edges, a height for the
// left and right edges, 0 for none.
struct CropDragStart {
    OktPoint anchor{};
    int16_t locked_width = 0;
    int16_t locked_height = 0;
};
// The drag of `part` of `rect` from the picture point `click`; part 0 starts
// at the click.
CropDragStart crop_drag_start(int16_t part, const OktRect& rect, OktPoint click);

// The rectangle a drag from `start` to the picture point `pointer` makes in
// `document`'s canvas: with shift (0x200 in `modifiers`) a square, else with
// keep-aspect the crop ratio, else the spanned rectangle with the locked
// extent; right and bottom one screen pixel beyond the pointer's pixel, the
// whole kept inside the canvas. A ratio that is not above 0 locks nothing.
OktRect crop_drag_rect(const DocumentRecord& document, const CropDragStart& start, OktPoint pointer,
                       uint16_t modifiers);
// `rect` kept inside a canvas of height x width; empty when nothing of it is.
OktRect clamp_crop_rect(const OktRect& rect, int16_t height, int16_t width);

// The four canvas-size amounts that crop a canvas of height x width to
// `rect`: (-top, -left, bottom - height, right - width).
struct CropAmounts {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    friend constexpr bool operator==(const CropAmounts&, const CropAmounts&) = default;
};
CropAmounts crop_amounts(const OktRect& rect, int16_t height, int16_t width);
// Crops `document` (the front one) to its crop rectangle, clamped to the
// canvas first, and clears the rectangle. False when nothing was cropped.
bool crop_document_to_rect(DocumentRecord* document);

// The click of tool 7.
void crop_tool_mouse_down(OktEventRecord* event);
// The idle step while tool 7 is current (the marching ants); the sleep in
// ticks the caller may take.
int16_t crop_tool_idle(OktEventRecord* event);
// True while the document's ants are on screen.
bool crop_record_active(const DocumentRecord* document);
// Erases the ants: when they are drawn and the rectangle is not empty,
// invalidates the window rectangle grown by 2 pixels.
void draw_crop_rectangle();
// The exclusive-or frame of the front document's picture rectangle: the
// previous frame erased, then (unless erase_only) the current one drawn.
void crop_drag_feedback(bool erase_only);

// Menu 1503's items: 1 crops, 2 clears.
void crop_menu_crop(const OktEventRecord* event);
void crop_menu_clear(const OktEventRecord* event);

// ---- Script

// Writes token 265 with the four cuts into the recording (session null) or
// `session`; false when the session could not take it.
bool write_crop_token(Session* session, int16_t cut_top, int16_t cut_left, int16_t cut_bottom,
                      int16_t cut_right);
// The handler of "crop" (265).
uint8_t script_cmd_crop(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t flag);
