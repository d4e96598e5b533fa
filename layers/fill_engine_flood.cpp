// layers/fill_engine_flood.cpp: the two flood fills from a seed: the
// span-stack fill and the scan-line seed fill, both marking into fill_mask.
#include "layers/fill_engine.h"

#include <algorithm>

#include "layers/fill_engine_internal.h"
#include "layers/seed_fill.h"
#include "platform/okt_time.h"
#include "raster/picture.h"
#include "toolkit/user_abort.h"

using namespace fill_engine_detail;

namespace {

// The seed must lie inside the target (and inside the limit's columns):
// neither flood fill reads or marks outside the target.
bool seed_inside(int16_t x, int16_t y, const OktRect& limit)
{
    const FloaterRecord* target = fill_state.fill_target;
    return fill_state.fill_mask != nullptr && target != nullptr && y >= 0 && y < target->height &&
           x >= limit.left && x < limit.right;
}

void start_flood(int16_t x, int16_t y, bool whole_seed_on_channel)
{
    const uint32_t seed = fill_read_pixel(x, y);
    fill_state.seed_color = whole_seed_on_channel && fill_state.channel_target ? seed : seed & 0xFFFFFF;
    fill_state.seed_mask_byte = seed & 0xFF000000u;
    fill_state.fill_threshold = int16_t(fill_state.feather + fill_state.tolerance);
    fill_state.span_overflow = 0;
    fill_state.fill_bounds = OktRect{y, x, int16_t(y + 1), int16_t(x + 1)};
    fill_state.busy_shown = 0;
}

// Pushes the spans a run [s, e] of row y opens: onward in the record's
// direction, and back where the run reaches past the parent's range.
void push_run_spans(int16_t s, int16_t e, int16_t y, const SpanRecord& from)
{
    const int16_t d = from.direction;
    span_push(SpanRecord{s, e, int16_t(s - 1), int16_t(e + 1), int16_t(y + d), d});
    if (from.parent_last_x < e)
        span_push(SpanRecord{int16_t(from.parent_last_x + 1), e, int16_t(s - 1), int16_t(e + 1), int16_t(y - d),
                             int16_t(-d)});
    if (s < from.parent_first_x)
        span_push(SpanRecord{s, int16_t(from.parent_first_x - 1), int16_t(s - 1), int16_t(e + 1), int16_t(y - d),
                             int16_t(-d)});
}

// One popped record: the runs of its row that start inside [x1, x2].
void scan_span(const SpanRecord& span, const OktRect& limit)
{
    const int16_t y = span.row;
    int16_t x = span.first_x;
    bool in_run = false;
    int16_t run_start = 0;
    if (x >= limit.left && x < limit.right && row_test_pixel(x, y)) {
        int16_t l = x;
        while (l - 1 >= limit.left && row_test_pixel(int16_t(l - 1), y))
            --l;
        in_run = true;
        run_start = l;
    }
    for (++x; x < limit.right; ++x) {
        if (in_run) {
            if (row_test_pixel(x, y))
                continue;
            mark_run(run_start, int16_t(x - 1), y);
            push_run_spans(run_start, int16_t(x - 1), y, span);
            in_run = false;
            continue;
        }
        if (x > span.last_x)
            return;
        if (x >= limit.left && row_test_pixel(x, y)) {
            in_run = true;
            run_start = x;
        }
    }
    if (in_run) {
        mark_run(run_start, int16_t(limit.right - 1), y);
        push_run_spans(run_start, int16_t(limit.right - 1), y, span);
    }
}

} // namespace

void flood_fill_spans(int16_t x, int16_t y)
{
    const OktRect limit = effective_limit();
    if (!seed_inside(x, y, limit))
        return;
    start_flood(x, y, false);
    begin_row_reads();
    // The seed row: each side on its own, so a failing seed still lets the
    // left side fill from x - 1. The row is not held to the limit's rows.
    int16_t r = int16_t(x - 1), l = x;
    while (r + 1 < limit.right && row_test_pixel(int16_t(r + 1), y)) {
        ++r;
        fill_mask_mark(r, y);
    }
    while (l - 1 >= limit.left && row_test_pixel(int16_t(l - 1), y)) {
        --l;
        fill_mask_mark(l, y);
    }
    if (l <= r) {
        span_push(SpanRecord{l, r, l, r, int16_t(y + 1), 1});
        span_push(SpanRecord{l, r, l, r, int16_t(y - 1), -1});
    }
    const uint32_t start = OktTickCount();
    uint16_t pops = 0;
    SpanRecord span{};
    while (span_pop(&span)) {
        if ((pops++ & 0xFFF) == 0xFFF) {
            // Escape ends the marking; what was marked is still filled.
            if (user_abort_requested())
                break;
            fill_busy_dialog_check(start);
        }
        if (span.row < limit.top || span.row >= limit.bottom)
            continue;
        scan_span(span, limit);
    }
    // Records left by an Escape are dropped with the stack.
    while (span_pop(&span)) {
    }
    end_row_reads();
    fill_busy_dialog_close();
}

namespace {

uint32_t generic_start_ticks = 0;
uint32_t generic_progress_calls = 0; // never reset, as the counter it stands for
OktRect generic_limit{};

} // namespace

bool generic_fill_test(int32_t x, int32_t y)
{
    if (x < generic_limit.left || x >= generic_limit.right || y < generic_limit.top || y >= generic_limit.bottom)
        return false;
    if (!row_test_pixel(int16_t(x), int16_t(y)))
        return false;
    fill_mask_mark(int16_t(x), int16_t(y));
    return true;
}

void generic_fill_progress(int32_t, int32_t, int32_t)
{
    if ((++generic_progress_calls & 0x3FF) != 0)
        return;
    if (user_abort_requested())
        seed_fill_request_abort();
    fill_busy_dialog_check(generic_start_ticks);
}

void flood_fill_generic(int16_t x, int16_t y)
{
    generic_limit = effective_limit();
    if (!seed_inside(x, y, generic_limit))
        return;
    start_flood(x, y, true);
    generic_start_ticks = OktTickCount();
    user_cancelled = 0;
    begin_row_reads();
    // After an abort the pixels marked so far are filled: the result of the
    // fill is not looked at.
    (void)seed_fill(x, y, generic_fill_test, generic_fill_progress);
    end_row_reads();
    fill_busy_dialog_close();
}
