// layers/fill_engine_flood.cpp: the two flood fills from a seed: the
// span-stack fill and the scan-line seed fill, both marking into fill_mask.
#include "layers/fill_engine.h"

#include <algorithm>
#include <climits>

#include "layers/fill_engine_internal.h"
#include "layers/seed_fill.h"
#include "layers/seed_fill_internal.h"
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
        span_push(SpanRecord{int16_t(from.parent_last_x + 1), e, int16_t(s - 1), int16_t(e + 1),
                             int16_t(y - d), int16_t(-d)});
    if (s < from.parent_first_x)
        span_push(SpanRecord{s, int16_t(from.parent_first_x - 1), int16_t(s - 1), int16_t(e + 1),
                             int16_t(y - d), int16_t(-d)});
}

// One popped record: the runs of its row that start inside [x1, x2]. A run
// may go on past x2; the scan ends at the limit's right.
template <class Scanner> void scan_span(const SpanRecord& span, const OktRect& limit, Scanner& scanner)
{
    const int16_t y = span.row;
    scanner.at_row(y);
    int16_t x = span.first_x;
    bool in_run = false;
    int16_t run_start = 0;
    if (x >= limit.left && x < limit.right && scanner.test(x)) {
        int16_t l = x;
        while (l - 1 >= limit.left && scanner.test(int16_t(l - 1)))
            --l;
        in_run = true;
        run_start = l;
    }
    for (++x; x < limit.right; ++x) {
        if (in_run) {
            if (scanner.test(x))
                continue;
            mark_run(run_start, int16_t(x - 1), y);
            push_run_spans(run_start, int16_t(x - 1), y, span);
            in_run = false;
            continue;
        }
        if (x > span.last_x)
            return;
        const int32_t to = std::min<int32_t>(span.last_x, limit.right - 1);
        const int32_t found = x >= limit.left ? scanner.skip(x, to) : to + 1;
        if (found > to)
            return;
        x = int16_t(found);
        in_run = true;
        run_start = x;
    }
    if (in_run) {
        mark_run(run_start, int16_t(limit.right - 1), y);
        push_run_spans(run_start, int16_t(limit.right - 1), y, span);
    }
}

template <class Scanner> void spans_from_seed(int16_t x, int16_t y, const OktRect& limit, Scanner scanner)
{
    // The seed row: each side on its own, so a failing seed still lets the
    // left side fill from x - 1. The row is not held to the limit's rows.
    scanner.at_row(y);
    int16_t r = int16_t(x - 1), l = x;
    while (r + 1 < limit.right && scanner.test(int16_t(r + 1)))
        ++r;
    while (l - 1 >= limit.left && scanner.test(int16_t(l - 1)))
        --l;
    if (l > r)
        return;
    mark_run(l, r, y);
    span_push(SpanRecord{l, r, l, r, int16_t(y + 1), 1});
    span_push(SpanRecord{l, r, l, r, int16_t(y - 1), -1});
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
        scan_span(span, limit, scanner);
    }
    // Records left by an Escape are dropped with the stack.
    while (span_pop(&span)) {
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
    with_row_scanner([&](auto scanner) { spans_from_seed(x, y, limit, scanner); });
    end_row_reads();
    fill_busy_dialog_close();
}

namespace {

uint32_t generic_start_ticks = 0;
uint32_t generic_progress_calls = 0; // never reset, as the counter it stands for
OktRect generic_limit{};

// generic_fill_test with the mode's test inlined and the row looked up once
// per row; the marked runs widen fill_bounds in generic_fill_progress.
template <class Scanner> struct GenericInside {
    Scanner scanner;
    OktRect limit;
    int32_t row = INT32_MIN;

    bool operator()(int32_t x, int32_t y)
    {
        if (x < limit.left || x >= limit.right || y < limit.top || y >= limit.bottom)
            return false;
        if (y != row) {
            scanner.at_row(int16_t(y));
            row = y;
        }
        if (!scanner.test(int16_t(x)))
            return false;
        fill_state.fill_mask[size_t(y) * size_t(fill_state.fill_mask_row_bytes) + size_t(x >> 3)] |=
            uint8_t(0x80u >> (x & 7));
        return true;
    }
    int32_t skip(int32_t x, int32_t last, int32_t y)
    {
        if (y < limit.top || y >= limit.bottom)
            return last + 1;
        if (y != row) {
            scanner.at_row(int16_t(y));
            row = y;
        }
        const int32_t from = std::max<int32_t>(x, limit.left), to = std::min<int32_t>(last, limit.right - 1);
        const int32_t found = from <= to ? scanner.skip(from, to) : to + 1;
        return found > to ? last + 1 : found;
    }
};

} // namespace

bool generic_fill_test(int32_t x, int32_t y)
{
    if (x < generic_limit.left || x >= generic_limit.right || y < generic_limit.top ||
        y >= generic_limit.bottom)
        return false;
    if (!row_test_pixel(int16_t(x), int16_t(y)))
        return false;
    fill_mask_mark(int16_t(x), int16_t(y));
    return true;
}

void generic_fill_progress(int32_t first_x, int32_t last_x, int32_t y)
{
    OktRect& b = fill_state.fill_bounds;
    b.left = std::min(b.left, int16_t(first_x));
    b.right = std::max(b.right, int16_t(last_x + 1));
    b.top = std::min(b.top, int16_t(y));
    b.bottom = std::max(b.bottom, int16_t(y + 1));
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
    with_row_scanner([&](auto scanner) {
        (void)seed_fill_detail::seed_fill_with(x, y, GenericInside<decltype(scanner)>{scanner, generic_limit},
                                               generic_fill_progress);
    });
    end_row_reads();
    fill_busy_dialog_close();
}
