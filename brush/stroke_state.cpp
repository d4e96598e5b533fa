// brush/stroke_state.cpp: the stroke state, the paint record and the recorded stroke.
#include "brush/stroke_state.h"

#include "shell/view_render.h"

#include <cassert>
#include <new>
#include <thread>

namespace {

// The thread that initialised the program's statics: the one that runs
// main() and the event loop.
[[maybe_unused]] const std::thread::id g_stroke_thread = std::this_thread::get_id();

// Shared by static initialisation and reset, so both give the refresh procedure a value; the
// structure's own default for it is null.
StrokeState fresh_stroke_state()
{
    StrokeState state;
    state.refresh_procedure = &render_document_view;
    return state;
}

} // namespace

DabPaintRecord dab_paint_record;
StrokeState stroke_state = fresh_stroke_state();
RecordedStroke recorded_stroke;
uint8_t stroke_undo_snapshot = 0;

DocumentRecord* stroke_document = nullptr;
FloaterRecord* stroke_target_layer = nullptr;
StrokeSelection* stroke_selection = nullptr;
int32_t g_last_stroke_point[2] = {0, 0};

void assert_stroke_thread()
{
    assert(std::this_thread::get_id() == g_stroke_thread);
}

void clear_stroke_target()
{
    // Only the pointers are dropped; the records they name are not freed.
    stroke_document = nullptr;
    stroke_target_layer = nullptr;
    stroke_selection = nullptr;
}

void reset_stroke_state()
{
    assert_stroke_thread();
    // The whole structure is replaced, so a field added later is reset to its default too.
    stroke_state = fresh_stroke_state();
}

bool RecordedStroke::append(const StrokePoint& point)
{
    assert_stroke_thread();
    // A missing buffer counts as a full one: the point is added to dropped, so partial() becomes
    // true. The last slot written is kRecordedStrokeCapacity - 1.
    if (points == nullptr || count >= kRecordedStrokeCapacity) {
        ++dropped;
        return false;
    }
    points[count++] = point;
    return true;
}

bool alloc_stroke_point_buffer()
{
    assert_stroke_thread();
    // Calling again keeps the existing buffer and its points. The non-throwing new leaves null on
    // failure, which append then handles by dropping points.
    if (recorded_stroke.points == nullptr)
        recorded_stroke.points = new (std::nothrow) StrokePoint[kRecordedStrokeCapacity];
    return recorded_stroke.points != nullptr;
}
