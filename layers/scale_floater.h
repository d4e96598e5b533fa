// layers/scale_floater.h: the Scale command: the selected image floaters or
// shape floaters resized by a horizontal and a vertical percentage about one
// centre.
//
// Dialog 96 takes the two percentages; while it is open a frame with eight
// handles is drawn over the selected floaters (XOR), and dragging its
// corners and edges sets the percentages. Image floaters are resampled once
// through the row resampler; shapes are scaled point by point. The script
// command scale_selection (token 78) replays the scaling without the dialog.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct DocumentRecord;
struct FloaterRecord;

constexpr int16_t kCommandScale = 292;
constexpr int16_t kDialogScale = 96;
constexpr int16_t kScaleUndoLabel = 78;
constexpr int16_t kAlertScaleNoLayer = 249;  // the resized floater cannot be made
constexpr int16_t kAlertScaleFailed = 11;    // resampling failed or was cancelled
constexpr int16_t kScaleProgressTitle = 189; // entry of string list 1
constexpr int32_t kScaleFrameMarker = 0x4E4D4258;
constexpr int32_t kScaleLargestSide = 16382;

constexpr int16_t kTokenScaleSelection = 78;
constexpr uint16_t kScaleSelectionFlags = 10;
constexpr int32_t kScaleSelectionLength = 16; // the header and two big-endian floats
constexpr int16_t kScaleXFactorLabel = 252;
constexpr int16_t kScaleYFactorLabel = 253;

// The dialog's range of a percentage, the script's clamp, and what a frame
// drag's result is held to.
constexpr double kScalePercentMinimum = 0.1;
constexpr double kScalePercentMaximum = 1000.0;
constexpr float kScaleParseMinimum = 0.0999f;
constexpr float kScaleParseMaximum = 1000.0f;
constexpr double kScaleDragFloor = 5.0;

// Dialog 96's items (1 and 2 are OK and Cancel).
enum : int16_t {
    kScaleItemHorizontal = 3,
    kScaleItemVertical = 4,
    kScaleItemConstrain = 5,
    kScaleItemSymmetric = 6,
};

// The horizontal and vertical percentage: 100 at every opening of the
// dialog; the script command writes them before scaling.
struct ScalePercent {
    float h = 100.0f;
    float v = 100.0f;
};
extern ScalePercent g_scale_percent;

struct ScaleFramePoint {
    double x = 0.0, y = 0.0;
};

// The frame in picture pixels: corners P0 top-left, P1 top-right, P2
// bottom-right, P3 bottom-left, then the edge midpoints M0 top, M1 right,
// M2 bottom, M3 left.
struct ScaleFrame {
    ScaleFramePoint corner[4];
    ScaleFramePoint middle[4];
};
extern ScaleFrame g_scale_frame;

// The frame of a rectangle: P0 (left, top), P1 (right - 1, top), P2
// (right - 1, bottom - 1), P3 (left, bottom - 1); the midpoints follow.
void init_scale_frame(const OktRect& rect, ScaleFrame* frame);
void update_scale_frame_midpoints(ScaleFrame* frame);
// Moves the corners about their mean point as a percentage changes from
// old to new (horizontal, then vertical); the midpoints follow.
void rescale_scale_frame(ScaleFrame* frame, double old_h, double new_h, double old_v, double new_v);

// The eight handles in the order they are tested: P0, P1, P2, P3, M0, M2,
// M1, M3.
enum : int16_t {
    kScaleHandleNone = -1,
    kScaleHandleP0 = 0,
    kScaleHandleP1,
    kScaleHandleP2,
    kScaleHandleP3,
    kScaleHandleM0,
    kScaleHandleM2,
    kScaleHandleM1,
    kScaleHandleM3,
};

// One frame drag, in picture pixels.
struct ScaleFrameDrag {
    int16_t handle = kScaleHandleNone;
    bool constrain = true;
    bool symmetric = true;
    ScaleFrame start;            // the frame when the drag began
    ScaleFramePoint start_point; // the pointer then
    ScaleFramePoint last_point;  // the pointer at the previous step
    double width = 0.0;          // W0 = P1.x - P0.x
    double height = 0.0;         // H0 = P3.y - P0.y
    double ratio = 1.0;          // r of the frame when the dialog opened
    double factor_x = 1.0, factor_y = 1.0;
    double last_total_x = 0.0, last_total_y = 0.0; // constrained offsets at the previous step
};

// The frame's aspect ratio r = (P1.x - P0.x) / (P3.y - P0.y), taken when
// the dialog opens; 1 for a frame without height.
double scale_frame_ratio(const ScaleFrame& frame);
void scale_frame_drag_begin(ScaleFrameDrag* drag, const ScaleFrame& frame, int16_t handle,
                            ScaleFramePoint point, const ScalePercent& percent, double ratio, bool constrain,
                            bool symmetric);
// One pointer movement: the frame's points move as the handle says.
void scale_frame_drag_move(ScaleFrameDrag* drag, ScaleFrame* frame, ScaleFramePoint point);
// The percentages the frame now stands for: below 0.1 becomes 5, above 1000
// becomes 1000; an axis the drag began with no extent keeps its percentage.
void scale_frame_drag_end(const ScaleFrameDrag& drag, const ScaleFrame& frame, ScalePercent* percent);

// The handle of the frame under the window point (5 x 5 pixel squares, in
// the order above), or kScaleHandleNone.
int16_t scale_frame_handle_at(DocumentRecord* document, const ScaleFrame& frame, OktPoint window_point);
// True when the window point lies in the 5 x 5 square about the frame point.
bool scale_frame_hit(DocumentRecord* document, ScaleFramePoint frame_point, OktPoint window_point);
// Draws or erases (XOR) the frame in the document's window.
void draw_scale_frame(DocumentRecord* document, const ScaleFrame& frame);

// The Scale command on the front document.
void scale_selection_command();
// Dialog 96 with its frame: true when the scaling was applied.
bool scale_dialog();
// Recomputes the bounds of the selected image floaters painted since they
// were last computed, so that the frame and the scaling see the paint.
void refresh_selected_bounds();
// Scales the selected floaters of the front document by g_scale_percent.
void apply_scale_to_selected();
// Scales one image floater (or a group of them) about the scale centre,
// replacing it in the open object step; false when it could not be made.
bool scale_image_floater(DocumentRecord* document, FloaterRecord* floater);
// A copy of the image floater resampled by (fx, fy), centred on its bounds,
// or null (alert 249 when the new size lies outside 1..16382 or no layer can
// be had, alert 11 when resampling fails). The floater is not changed but
// for its plane offset and its fourth plane.
FloaterRecord* resize_image_floater(FloaterRecord* floater, double fx, double fy);
// The new side of a resized floater: trunc(side x factor + 0.5); false when
// it lies outside 1..16382 or the factor is no finite number.
bool scale_new_side(int32_t side, double factor, int32_t* out);

// The centre and factors the point callback maps by (16.16).
struct ScaleCentre {
    OktFixed x = 0, y = 0;
    OktFixed fx = 0x10000, fy = 0x10000;
};
extern ScaleCentre g_scale_centre;
// p' = C + OktFixMul(p - C, f) per axis.
void scale_point_about_centre(int32_t* x, int32_t* y);

// Records token 78 with the two percentages.
void record_scale_selection(float h_percent, float v_percent);
uint8_t script_cmd_scale_selection(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t flag);

// Binds the command-table routine "scale_selection_command".
void bind_scale_floater_commands();
