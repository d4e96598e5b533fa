// brush/brush_tool_internal.h: what the brush tool's files share: the state
// of the drag in progress, the straight-line style's anchor and marker, and
// the helpers that move points between the window and the picture.
// Included by brush/brush_tool*.cpp and brush/stroke_playback_*.cpp only.
#pragma once
#include <cstdint>

#include "brush/stroke_state.h"
#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktEventRecord;

namespace brush_tool {

constexpr int kRingSize = 4;

// The pen samples of the drag, window-local 16.16, the newest at next - 1.
struct PenRing {
    StrokePoint points[kRingSize];
    int next = 0;                           // the slot the next sample goes into
    uint16_t count = 0;                     // points stored since the click (1 after it)
    int32_t last_raw_x = 0, last_raw_y = 0; // the last sample before damping

    const StrokePoint& back(int age) const { return points[(next - 1 - age + 2 * kRingSize) % kRingSize]; }
    StrokePoint& push(const StrokePoint& point);
};

// The straight-line drawing style: the anchor persists across clicks until
// erase_stroke_marker.
struct StraightLine {
    FixedPoint anchor;        // picture 16.16
    OktPoint anchor_window{}; // where the marker is drawn
    bool anchor_set = false;
    bool marker_shown = false;
    bool band_shown = false;
    OktPoint band_end{}; // window point
};

struct ToolState {
    PenRing ring;
    bool stroke_started = false; // a stroke of this drag is open
    bool line_drag = false;      // the drag moves the straight-line style's rubber band
    bool constrain = false;
    bool constrain_angle_set = false;
    double constrain_angle = 0;  // radians, y up
    FixedPoint constrain_anchor; // picture 16.16
    bool mouse_captured = false;
    StraightLine line;
};
ToolState& tool_state();

// Messages of string list 1 the tool shows.
constexpr int16_t kPluginBrushChannelMessage = 588; // a plug-in brush in a channel
constexpr int16_t kCannotPaintMessage = 606;        // no target for the stroke

// Modifier bits of a click.
constexpr uint16_t kModifierMask = 0x1B00;  // command, shift, option, control
constexpr uint16_t kShiftOption = 0x0A00;   // shift and option
constexpr uint16_t kConstrainMask = 0x0B00; // command, shift, option

// Makes the front document window's port current; the front document, or null.
DocumentRecord* use_front_port();
// The offset of the current port's local origin on the screen, 16.16.
FixedPoint port_global_offset();
// A stroke point of the drag (window-local) in picture coordinates.
StrokePoint to_picture(const DocumentRecord& document, StrokePoint point);

// Mouse capture, released on every way out (as is the plug-in layer lock,
// unlock_stroke_plugin_layer).
void capture_mouse();
void release_mouse();

// A damping slider at 1.0 or more would pin the pen to its first point.
constexpr int32_t kDampingCeiling = 0xF800;
// The damping slider value, at most kDampingCeiling.
int32_t damping_factor();
// Moves the point toward `previous` by the 16.16 factor: p += d x (previous - p).
void apply_damping(StrokePoint& point, const StrokePoint& previous, int32_t damping);
// Emits `intermediates` + 1 points at t = k / (intermediates + 1) of the
// Catmull-Rom segment from p[1] to p[2]: x and y together, pressure, tilt
// and wheel each on its own curve (clamped to 0..1.0), time and bearing
// linearly (the bearing the short way round, wrapped into 0..1.0). Stops
// when `emit` answers false; the number of points emitted.
using SmoothedPointSink = bool (*)(const StrokePoint& point, void* user);
int emit_smoothed_segment(const StrokePoint (&p)[4], int intermediates, SmoothedPointSink emit, void* user);

// The constrained-stroke projection: the first call fixes the direction
// (the nearest multiple of 45 degrees from the anchor), every call projects.
FixedPoint constrain_point(FixedPoint point);

// The straight-line style's click, tracking and release.
bool straight_line_click(DocumentRecord* document, const OktEventRecord* event);
void straight_line_track(DocumentRecord* document);
void straight_line_release(DocumentRecord* document);
// Erases a shown rubber band (pattern-XOR, so drawing it again erases it).
void erase_rubber_band();

// The stroke playback click: replays the recorded stroke at the click.
void playback_click(DocumentRecord* document, const OktEventRecord* event);
// Stroke playback on or off, and the recording of the next stroke armed
// (which turns playback off); both update the menus.
void set_stroke_playback(bool on);
void arm_stroke_recording();

} // namespace brush_tool
