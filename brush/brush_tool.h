// brush/brush_tool.h: the brush tool's side of painting: a click in a
// document window, the tracking of the pen while the button is down, the
// release, the straight-line drawing style, and the commands and script
// tokens that record a stroke and replay it. User-interface thread only.
//
// The document window calls in: a mouse-down with the brush tool calls
// brush_tool_click, its idle callback brush_tool_track_mouse while
// brush_tracking is set, its mouse-up brush_tool_track_until_release. An
// Escape ends the tracking the same way: the one the event loop takes during
// the drag through brush_tool_cancel_stroke, one the stroke driver finds in
// the event queue while it places dabs through its abort.
// The mouse capture taken at the click and a shown rubber band are released
// on every way out of a drag.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"
#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktEventRecord;

// Set while the brush tool tracks the pen: the document window's idle and
// mouse-up callbacks then call the tracking below.
extern uint8_t brush_tracking;
// While on, a click replays the recorded stroke instead of painting.
extern uint8_t stroke_playback_mode;
// Armed: the next stroke fills recorded_stroke.
extern uint8_t record_next_stroke_pending;

// ---- The stroke's target, for the click and for a played stroke

// Shapes, text and an image layer holding a pending free transform are
// painted only once they are image layers.
bool layer_needs_commit(const FloaterRecord* layer);
// The brush-down of plug-in layer `layer`: false when its plug-in refused the
// stroke. When the plug-in takes the stroke, *taken is set and the layer stays
// locked until unlock_stroke_plugin_layer; otherwise the caller paints the
// layer as an image layer.
bool plugin_layer_brush_down(OktEventRecord* event, FloaterRecord* layer, bool* taken);
// Unlocks the layer a stroke's brush-down locked, if any.
void unlock_stroke_plugin_layer();

// ---- The brush tool in a document window

// Starts a stroke, a replay or a straight-line point; true when the stroke
// tracks the mouse (the window's tracking byte is then set).
bool brush_tool_click(OktEventRecord* event);
// Feeds the pen samples taken since the last call: damped, smoothed through
// Catmull-Rom segments (ncubicintermediates + 1 points per segment) and, for
// a stroke begun with shift and option, projected onto its 45-degree line.
void brush_tool_track_mouse();
// Feeds the rest, adds the last point and ends the stroke; nothing when no
// drag is in progress.
void brush_tool_track_until_release();
// Escape or command-period during a drag (the event loop's key route hands
// them here): the stroke takes no further point and ends as at the release.
// False, doing nothing, when no stroke is being painted (a straight-line
// drag paints only at its release).
bool brush_tool_cancel_stroke();
// Erases the straight-line marker, then brush_tool_track_until_release.
void brush_tool_release_marker(OktEventRecord* event);
// Invalidates the straight-line marker's area and forgets the anchor.
void erase_stroke_marker();
// True while the straight-line marker shows its anchor.
bool stroke_marker_shown();

// The point moved onto the nearest of the eight directions (horizontal,
// vertical, diagonal) around `anchor`, by the angle of the vector with the
// bounds 22.5, 67.5, 112.5 and 157.5 degrees.
OktPoint constrain_to_eight_directions(OktPoint anchor, OktPoint point);

// ---- Stroke playback commands

// Arms the recording of the next stroke, turns stroke playback off and
// records token 68.
void record_next_stroke();
// Toggles stroke playback, records token 69 (on) or 70 (off) and checks the
// items of command index 83.
void toggle_auto_playback();
// Automatic playback from the menu, until a key is pressed.
void replay_last_stroke_cmd();
// Replays the recorded stroke at random places of the operation area:
// `count` times from a script, until a key from the menu; records token 72
// with the count done.
void auto_playback_run(bool from_script, int32_t count);
// The replay loop inside one undo step (command code 72) over `area`
// widened by the recorded stroke's bounds, which `changed` receives. The
// number of replays; 0 when the undo step cannot be opened, a clone point
// is pending or no nozzle is loaded for an image hose.
int32_t auto_playback_worker(DocumentRecord* document, FloaterRecord* target, const OktRect& area,
                             OktRect* changed, bool from_script, int32_t count);
// Records token 71 with the 16.16 picture point and the centred flag.
void record_stroke_playback_at(FixedPoint point, bool centred);

// The command index the stroke playback items are checked under.
constexpr int kStrokePlaybackCommandIndex = 83;
// Binds the three commands to their command rows (start-up).
void bind_brush_tool_commands();

// ---- Script tokens

constexpr int16_t kStrokeRecordToken = 68;
constexpr int16_t kStrokePlaybackToken = 69;
constexpr int16_t kStrokeStopPlaybackToken = 70;
constexpr int16_t kStrokePlaybackAtToken = 71;
constexpr int16_t kAutoPlaybackRunToken = 72;

uint8_t script_stroke_record(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);
uint8_t script_stroke_playback(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t keyword_flag);
uint8_t script_stroke_stop_playback(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t keyword_flag);
// "stroke_playback x .. y .. [centered]". The keyword is registered for
// token 71 first, so a bare "stroke_playback" line (token 69's) reaches this
// parser too: it is handed to token 69's own parser.
uint8_t script_stroke_playback_at(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t keyword_flag);
uint8_t script_auto_playback(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);
