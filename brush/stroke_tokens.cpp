// brush/stroke_tokens.cpp: the recorder of stroke tokens: points are buffered
// and written in runs of at most 20, into every recording session while a
// stroke is painted, or into one session while a text script is imported.
#include "brush/stroke_tokens.h"

#include <array>

#include "script/recording.h"
#include "script/session.h"
#include "script/token_payload.h"

PendingStrokePoints pending_stroke_points;

namespace {

// Writes the buffered points as one token and empties the buffer, so that a
// run never spans two strokes, whatever the sink did with it.
bool write_pending_run(ScriptTokenSink& sink)
{
    PendingStrokePoints& pending = pending_stroke_points;
    const int count = pending.count;
    pending.count = 0;
    if (count <= 0)
        return true;
    std::array<uint8_t, kStrokeRunMaxLength> stored{};
    const ScriptToken header =
        encode_stroke_run(std::span<const StrokePoint>(pending.points, size_t(count)), stored);
    return sink.header(header.id, header.aux, header.length) &&
           sink.put(stored.data() + kScriptTokenHeaderSize, header.length - kScriptTokenHeaderSize,
                    kItemBytes);
}

// Buffers a point; true when the buffer became full and must be written.
bool buffer_point(const StrokePoint& point)
{
    PendingStrokePoints& pending = pending_stroke_points;
    pending.points[pending.count++] = point;
    return pending.count >= kPendingStrokeCapacity;
}

} // namespace

void record_stroke_begin()
{
    pending_stroke_points.count = 0;
    record_token(kStrokeStartToken);
}

void record_stroke_point(const StrokePoint& point)
{
    if (buffer_point(point))
        record_stroke_run();
}

void record_stroke_end()
{
    if (pending_stroke_points.count > 0)
        record_stroke_run();
    record_token(kStrokeEndToken);
}

void record_stroke_run()
{
    ScriptTokenSink every_recording(nullptr);
    (void)write_pending_run(every_recording);
}

bool put_stroke_run(Session* session)
{
    ScriptTokenSink sink(session);
    return write_pending_run(sink);
}

bool put_stroke_start(Session* session)
{
    pending_stroke_points.count = 0;
    return session_put_token(session, kStrokeStartToken);
}

bool put_stroke_end(Session* session)
{
    const bool run_written = pending_stroke_points.count <= 0 || put_stroke_run(session);
    return run_written && session_put_token(session, kStrokeEndToken);
}

bool buffer_stroke_point_for_session(Session* session, const StrokePoint& point)
{
    return !buffer_point(point) || put_stroke_run(session);
}

StrokePoint widen_legacy_stroke_point(const int32_t values[6])
{
    return {values[0], values[1], values[2], values[3], values[4], values[5], kStrokeChannelOne};
}
