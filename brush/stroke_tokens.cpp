// brush/stroke_tokens.cpp: PLACEHOLDER: being built.
#include "brush/stroke_tokens.h"

PendingStrokePoints pending_stroke_points;

void record_stroke_begin() {}
void record_stroke_point(const StrokePoint&) {}
void record_stroke_end() {}
void record_stroke_run() {}
void put_stroke_run(Session*) {}
void put_stroke_start(Session*) {}
void put_stroke_end(Session*) {}
void buffer_stroke_point_for_session(Session*, const StrokePoint&) {}
StrokePoint widen_legacy_stroke_point(const int32_t values[6])
{
    return {values[0], values[1], values[2], values[3], values[4], values[5], 0x10000};
}
void finish_stroke_record(ScriptPlayer*) {}
