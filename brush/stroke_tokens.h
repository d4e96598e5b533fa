// brush/stroke_tokens.h: the script tokens that carry a brush stroke in every
// recording session, their text form, and how a player turns them back into
// calls of the stroke driver.
//
// A recorded stroke is token 1 (stroke_start), the points in packed runs of
// at most 20 (token 295 for one point, 296 for two or more), then token 3
// (stroke_end). User-interface thread only.
#pragma once
#include <cstdint>

#include "brush/stroke_state.h"
#include "script/script_registry.h"

struct Session;
struct ScriptPlayer;

constexpr int kPendingStrokeCapacity = 20;

// The recorder's buffer, shared by the live recorder and the text importer
// (only one of them runs at a time).
struct PendingStrokePoints {
    StrokePoint points[kPendingStrokeCapacity];
    int16_t count = 0;
};
extern PendingStrokePoints pending_stroke_points;

// ---- Recording into every recording session
void record_stroke_begin();
void record_stroke_point(const StrokePoint& point);
void record_stroke_end();
void record_stroke_run();

// ---- Writing into one session (text import)
void put_stroke_run(Session* session);
void put_stroke_start(Session* session);
void put_stroke_end(Session* session);
void buffer_stroke_point_for_session(Session* session, const StrokePoint& point);

// The legacy six values (no wheel) as a point with the wheel at 1.0.
StrokePoint widen_legacy_stroke_point(const int32_t values[6]);

// Executes token 3 for the player (nothing without a player).
void finish_stroke_record(ScriptPlayer* player);

// ---- Handlers (tokens 1, 2, 3, 53, 295, 296)
uint8_t script_stroke_start(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t keyword_flag);
uint8_t script_pnt(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t keyword_flag);
uint8_t script_stroke_end(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t keyword_flag);
uint8_t script_stroke_run(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t keyword_flag);
uint8_t script_pnt6(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t keyword_flag);
uint8_t script_stroke_points(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);
