// shapes/raster/scan_converter.cpp: edges bucketed by starting row, an active
// edge list, per-column area corrections and full-height spans between the
// row-top crossings.
#include "shapes/raster/scan_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "shapes/raster/bezier_flattener.h"

CScanConverter* g_scan_converter = nullptr;

namespace {

// One pixel (a column's width and a row's height) in 17.15.
constexpr int32_t kUnit = 0x8000;
constexpr int32_t kUnitShift = 15;
// Edges are numbered in 24 bits while they are being added.
constexpr uint32_t kMaxEdges = kScanNoEdge - 1;
// Insertion sort up to this many crossings.
constexpr uint32_t kInsertionSortLimit = 10;

// a / b in 16.16 rounded to nearest, ties to even, on 64-bit operands; b != 0.
// Saturates to the 32-bit range.
int32_t wide_ratio(int64_t a, int64_t b)
{
    const double q = std::nearbyint(double(a) / double(b) * 65536.0);
    if (q >= double(INT32_MAX))
        return INT32_MAX;
    if (q <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(q);
}

int32_t clamp_row(int32_t row)
{
    return std::clamp(row, -1, int32_t(INT16_MAX));
}

// An x beyond the 32-bit range stays at its end (far outside any target).
int32_t clamp_x(int64_t x)
{
    return int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
}

// lround(v x 65536) taken to 32 bits: halves away from zero. Below 2^52 in magnitude the
// rounding is done here (v - trunc(v) is exact), beyond it by the library, alike.
int32_t float_to_edge_fixed(float v)
{
    const double x = double(v) * 65536.0;
    if (!(std::fabs(x) < 4503599627370496.0))
        return int32_t(std::lround(x));
    double r = std::trunc(x);
    if (std::fabs(x - r) >= 0.5)
        r += x < 0 ? -1.0 : 1.0;
    return int32_t(int64_t(r));
}

int32_t floor_column(int64_t x)
{
    return int32_t(x >> kUnitShift);
}

// Sorts runs by their first column.
void sort_runs(ScanColumnRun* runs, uint32_t n)
{
    if (n > kInsertionSortLimit) {
        std::sort(runs, runs + n,
                  [](const ScanColumnRun& a, const ScanColumnRun& b) { return a.first < b.first; });
        return;
    }
    for (uint32_t i = 1; i < n; ++i) {
        const ScanColumnRun r = runs[i];
        uint32_t j = i;
        for (; j > 0 && runs[j - 1].first > r.first; --j)
            runs[j] = runs[j - 1];
        runs[j] = r;
    }
}

void sort_crossings(ScanEdge** c, uint32_t n)
{
    if (n <= kInsertionSortLimit) {
        for (uint32_t i = 1; i < n; ++i) {
            ScanEdge* e = c[i];
            uint32_t j = i;
            for (; j > 0 && c[j - 1]->x > e->x; --j)
                c[j] = c[j - 1];
            c[j] = e;
        }
        return;
    }
    std::sort(c, c + n, [](const ScanEdge* a, const ScanEdge* b) { return a->x < b->x; });
}

} // namespace

CScanConverter::CScanConverter()
{
    edges_.SetGrowthLimit(3276);
    crossings_.SetGrowthLimit(32768);
    rows_.SetGrowthLimit(16384);
    coverage_.SetGrowthLimit(32768);
    interior_.SetGrowthLimit(16384);
    written_.SetGrowthLimit(16384);
    inside_.SetGrowthLimit(16384);
    whole_.SetGrowthLimit(16384);
}

bool CScanConverter::Begin(uint8_t rule, int16_t width, int16_t height)
{
    if (rendering_ || width < 0 || height < 0)
        return false;
    rule_ = rule;
    if (!rows_.SetCount(0) || !rows_.SetCount(uint32_t(height)))
        return false;
    // Clear what an earlier conversion left in the coverage row, then size it.
    const uint32_t kept = std::min<uint32_t>(coverage_.Count(), uint32_t(std::max<int32_t>(dirty_end_, 0)));
    for (uint32_t c = uint32_t(std::max<int32_t>(dirty_first_, 0)); c < kept; ++c)
        coverage_[c] = 0;
    if (!coverage_.SetCount(uint32_t(width)))
        return false;
    width_ = width;
    height_ = height;
    Reset();
    return true;
}

void CScanConverter::Reset()
{
    (void)edges_.SetCount(0);
    (void)crossings_.SetCount(0);
    first_row_ = INT32_MAX;
    end_row_ = INT32_MIN;
    active_ = nullptr;
    row_cursor_ = nullptr;
    started_ = 0;
    dirty_first_ = width_;
    dirty_end_ = 0;
}

bool CScanConverter::AddEdgeFloat(float x0, float y0, float x1, float y1)
{
    return AddEdge(float_to_edge_fixed(x0), float_to_edge_fixed(y0), float_to_edge_fixed(x1),
                   float_to_edge_fixed(y1));
}

bool CScanConverter::AddEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (started_ || edges_.Count() >= kMaxEdges)
        return false;
    ScanEdge e;
    e.downward = y1 >= y0 ? 1 : 0;
    const int32_t ax = x0 >> 1, ay = y0 >> 1, bx = x1 >> 1, by = y1 >> 1;
    e.top_x = e.downward ? ax : bx;
    e.top_y = e.downward ? ay : by;
    e.bottom_x = e.downward ? bx : ax;
    e.bottom_y = e.downward ? by : ay;
    const int32_t top_row = e.top_y >> kUnitShift, bottom_row = e.bottom_y >> kUnitShift;
    if (bottom_row < 0 || top_row >= height_)
        return false;
    const int32_t start_row = std::max(top_row, 0);
    const int32_t end_row = std::min(bottom_row + 1, int32_t(height_));
    const int64_t dx = int64_t(e.bottom_x) - e.top_x, dy = int64_t(e.bottom_y) - e.top_y;
    e.top_row = int16_t(clamp_row(top_row));
    e.bottom_row = int16_t(clamp_row(bottom_row));
    // An edge inside one row is never stepped to another row nor crosses a row top: it needs
    // no slope, and it is kept apart from the edges the rows below share.
    const bool inside_row = top_row == bottom_row;
    if (inside_row) {
        e.x = e.top_x;
    } else {
        e.dx_per_row = wide_ratio(2 * dx, 2 * dy) >> 1;
        const int64_t rise = (int64_t(start_row) * kUnit - e.top_y) * 2;
        e.x = clamp_x(e.top_x + (((rise * (2 * int64_t(e.dx_per_row))) / 65536) >> 1));
    }
    ScanRow& row = rows_[uint32_t(start_row)];
    uint32_t& list = inside_row ? row.first_short.index : row.first.index;
    e.next.index = list;
    const uint32_t index = edges_.Count();
    if (!edges_.Append(e))
        return false;
    list = index;
    row.event = 1;
    if (bottom_row < height_)
        rows_[uint32_t(bottom_row)].event = 1;
    first_row_ = std::min(first_row_, start_row);
    end_row_ = std::max(end_row_, end_row);
    return true;
}

bool CScanConverter::Render(void* user, ScanRowProc proc)
{
    return Render(user, proc, nullptr);
}

bool CScanConverter::Render(void* user, ScanRowProc proc, ScanFullRunProc full_run)
{
    if (started_)
        return false;
    if (edges_.Count() < 2) {
        for (ScanRow& row : rows_)
            row = ScanRow{};
        (void)edges_.SetCount(0);
        return false;
    }
    rendering_ = 1;
    // Only a target wide enough for a whole run needs the written columns.
    whole_runs_ = full_run != nullptr && width_ >= kScanFullRunMinimum;
    while (NextRow()) {
        DeliverRow(user, proc, full_run);
        ++current_row_;
        ++row_cursor_;
    }
    rendering_ = 0;
    // Consumed: a second Render without a new Begin draws nothing.
    (void)edges_.SetCount(0);
    return true;
}

void CScanConverter::ResolveLinks()
{
    ScanEdge* base = edges_.Data();
    for (ScanEdge& e : edges_)
        e.next.pointer = e.next.index == kScanNoEdge ? nullptr : base + e.next.index;
    for (int32_t r = first_row_; r < end_row_; ++r) {
        ScanRow& row = rows_[uint32_t(r)];
        row.first.pointer = row.first.index == kScanNoEdge ? nullptr : base + row.first.index;
        row.first_short.pointer =
            row.first_short.index == kScanNoEdge ? nullptr : base + row.first_short.index;
    }
}

bool CScanConverter::NextRow()
{
    if (!started_) {
        started_ = 1;
        ResolveLinks();
        active_ = nullptr;
        current_row_ = first_row_;
        row_cursor_ = rows_.Data() + first_row_;
    } else {
        // The previous row's edges move on to this row's top.
        for (ScanEdge* e = active_; e != nullptr; e = e->next.pointer)
            e->x = clamp_x(int64_t(e->x) + e->dx_per_row);
    }
    const int32_t r = current_row_;
    if (r >= end_row_)
        return false;
    int32_t* accumulators = coverage_.Data();
    if (dirty_end_ > dirty_first_)
        std::fill(accumulators + dirty_first_, accumulators + dirty_end_, 0);
    dirty_first_ = width_;
    dirty_end_ = 0;
    (void)crossings_.SetCount(0);
    (void)interior_.SetCount(0);
    (void)written_.SetCount(0);
    (void)whole_.SetCount(0);
    written_lost_ = 0;

    ScanRow& row = *row_cursor_;
    const bool event = row.event != 0;
    if (event) {
        if (ScanEdge* head = row.first.pointer) {
            ScanEdge* tail = head;
            while (tail->next.pointer != nullptr)
                tail = tail->next.pointer;
            tail->next.pointer = active_;
            active_ = head;
        }
        for (ScanEdge* e = row.first_short.pointer; e != nullptr; e = e->next.pointer)
            ShortEdgeCoverage(*e);
        row = ScanRow{};
    } else {
        row.first.index = kScanNoEdge;
    }

    for (ScanEdge* e = active_; e != nullptr; e = e->next.pointer) {
        e->row_state = event ? int16_t((e->top_row == r ? 1 : 0) + (e->bottom_row == r ? 2 : 0)) : 0;
        switch (e->row_state) {
        case 0:
            InteriorCoverage(*e);
            (void)crossings_.Append(e);
            break;
        case 1:
            PartialCoverage(*e);
            break;
        case 2:
            PartialCoverage(*e);
            (void)crossings_.Append(e);
            break;
        }
    }
    if (crossings_.Count() & 1)
        (void)crossings_.SetCount(crossings_.Count() - 1);
    if (crossings_.Count() > 0) {
        sort_crossings(crossings_.Data(), crossings_.Count());
        FillSpans();
    }
    if (event) {
        ScanEdge** link = &active_;
        while (*link != nullptr) {
            if ((*link)->bottom_row <= r)
                *link = (*link)->next.pointer;
            else
                link = &(*link)->next.pointer;
        }
    }
    return true;
}

void CScanConverter::InteriorCoverage(const ScanEdge& e)
{
    AddPiece(e.x, 0, int64_t(e.x) + e.dx_per_row, kUnit, e.downward ? 1 : -1);
}

void CScanConverter::PartialCoverage(const ScanEdge& e)
{
    const int32_t row_top = current_row_ * kUnit;
    if (e.row_state == 1)
        AddPiece(e.top_x, e.top_y - row_top, int64_t(e.x) + e.dx_per_row, kUnit, e.downward ? 1 : -1);
    else
        AddPiece(e.x, 0, e.bottom_x, e.bottom_y - row_top, e.downward ? 1 : -1);
}

void CScanConverter::ShortEdgeCoverage(const ScanEdge& e)
{
    const int32_t row_top = current_row_ * kUnit;
    AddPiece(e.top_x, e.top_y - row_top, e.bottom_x, e.bottom_y - row_top, e.downward ? 1 : -1);
}

// The signed area, per column, between the vertical through the entry point
// and the path along the piece and then straight down to the row's bottom.
// Each column the piece crosses gets its width there times the height below
// the average of its entry and exit heights. Accumulators hold twice the
// 17.15 area, the row's coverage in 16.16.
inline void CScanConverter::Touch(int32_t first, int32_t end)
{
    first = std::max(first, 0);
    end = std::min(end, int32_t(width_));
    if (first >= end)
        return;
    dirty_first_ = int16_t(std::min<int32_t>(dirty_first_, first));
    dirty_end_ = int16_t(std::max<int32_t>(dirty_end_, end));
}

void CScanConverter::AddPiece(int64_t ex, int32_t ey, int64_t xx, int32_t xy, int32_t sign)
{
    if (xx == ex)
        return;
    const int64_t run = xx - ex, rise = int64_t(xy) - ey;
    const int32_t direction = run > 0 ? 1 : -1;
    const int32_t first = floor_column(ex), last = floor_column(run > 0 ? xx - 1 : xx);
    if (first == last) {
        // Inside one column, most pieces of small outlines: its whole run at its mean height.
        if (first < 0 || first >= width_)
            return;
        const int64_t area = (run * direction * (2 * int64_t(kUnit) - ey - xy) + 0x4000) >> 15;
        AddToColumn(first, int32_t(area * direction * sign));
        Touch(first, first + 1);
        if (whole_runs_)
            MarkWritten(first, first + 1);
        return;
    }
    const int32_t lo = std::max(std::min(first, last), 0);
    const int32_t hi = std::min(std::max(first, last), int32_t(width_) - 1);
    if (lo > hi)
        return;
    // The piece's height where it crosses x, ey + trunc((x - ex) rise / run); its ends are known
    // without dividing. The quotient is at most a row's height (2^15) and the run below 2^34, so
    // a double division errs by under 2^-38 while a quotient short of an integer is short by at
    // least 1 / run: truncating the double gives the integer quotient exactly.
    const double slope_numerator = double(rise), slope_run = double(run);
    auto y_at = [&](int64_t x) {
        return x == ex   ? int64_t(ey)
               : x == xx ? int64_t(xy)
                         : ey + int64_t(double(x - ex) * slope_numerator / slope_run);
    };
    // Only the columns inside the target are walked, in the piece's direction, so that each
    // column boundary's height serves both columns beside it.
    const int32_t from = direction > 0 ? lo : hi, to = direction > 0 ? hi : lo;
    const int64_t from_left = int64_t(from) * kUnit;
    int64_t in_x = direction > 0 ? std::max(ex, from_left) : std::min(ex, from_left + kUnit);
    int64_t in_y = y_at(in_x);
    for (int32_t c = from;; c += direction) {
        const int64_t left = int64_t(c) * kUnit, right = left + kUnit;
        const int64_t out_x = direction > 0 ? std::min(xx, right) : std::max(xx, left);
        const int64_t out_y = y_at(out_x);
        const int64_t width = (out_x - in_x) * direction;
        // Doubled into 16.16 right away (0x10000 a whole pixel).
        const int64_t area = (width * (2 * int64_t(kUnit) - in_y - out_y) + 0x4000) >> 15;
        AddToColumn(c, int32_t(area * direction * sign));
        if (c == to)
            break;
        in_x = out_x;
        in_y = out_y;
    }
    Touch(lo, hi + 1);
    if (whole_runs_)
        MarkWritten(lo, hi + 1);
}

void CScanConverter::AddToColumn(int32_t column, int32_t value)
{
    coverage_[uint32_t(column)] += value;
}

void CScanConverter::FillSpans()
{
    ScanEdge** c = crossings_.Data();
    const uint32_t n = crossings_.Count();
    if (rule_ == kScanEvenOdd) {
        for (uint32_t i = 0; i + 1 < n; i += 2)
            FillBetween(c[i]->x, c[i + 1]->x);
        return;
    }
    auto delta = [](const ScanEdge* e) { return e->downward ? -1 : 1; };
    uint32_t i = 0;
    while (i < n) {
        const ScanEdge* left = c[i++];
        int32_t winding = delta(left);
        while (i < n && winding + delta(c[i]) != 0)
            winding += delta(c[i++]);
        if (i >= n)
            return;
        FillBetween(left->x, c[i++]->x);
    }
}

void CScanConverter::FillBetween(int32_t left_x, int32_t right_x)
{
    if (right_x < left_x)
        return;
    const int32_t first = floor_column(left_x), last = floor_column(right_x);
    // Full-height coverage, doubled into 16.16 like the corrections.
    const int32_t left_frac = (left_x & (kUnit - 1)) * 2, right_frac = (right_x & (kUnit - 1)) * 2;
    auto add = [this](int32_t column, int32_t value) {
        if (column >= 0 && column < width_) {
            AddToColumn(column, value);
            if (whole_runs_)
                MarkWritten(column, column + 1);
        }
    };
    if (first == last) {
        add(first, right_frac - left_frac);
    } else {
        add(first, 2 * kUnit - left_frac);
        // The columns between take full-height coverage; a run long enough
        // to be delivered whole takes it when the row is delivered.
        const int32_t lo = std::max(first + 1, 0), hi = std::min(last, int32_t(width_));
        if (lo < hi &&
            !(whole_runs_ && hi - lo >= kScanFullRunMinimum && interior_.Append(ScanColumnRun{lo, hi})))
            AddFullHeight(lo, hi);
        add(last, right_frac);
    }
    Touch(first, last + 1);
}

void CScanConverter::AddFullHeight(int32_t first, int32_t end)
{
    int32_t* row = coverage_.Data();
    for (int32_t column = first; column < end; ++column)
        row[column] += 2 * kUnit;
}

void CScanConverter::MarkWritten(int32_t first, int32_t end)
{
    if (!written_.Append(ScanColumnRun{first, end}))
        written_lost_ = 1;
}

void CScanConverter::SettleInteriorRuns()
{
    for (const ScanColumnRun& run : interior_) {
        if (written_lost_)
            AddFullHeight(run.first, run.end);
        else
            SettleRun(run);
    }
}

void CScanConverter::SettleRun(const ScanColumnRun& run)
{
    (void)inside_.SetCount(0);
    for (const ScanColumnRun& w : written_) {
        if (w.first < run.end && w.end > run.first && !inside_.Append(w)) {
            AddFullHeight(run.first, run.end);
            return;
        }
    }
    sort_runs(inside_.Data(), inside_.Count());
    int32_t at = run.first;
    auto clean = [&](int32_t end) {
        if (end - at < kScanFullRunMinimum || !whole_.Append(ScanColumnRun{at, end}))
            AddFullHeight(at, end);
    };
    for (const ScanColumnRun& w : inside_) {
        const int32_t first = std::max(w.first, run.first), end = std::min(w.end, run.end);
        if (end <= at)
            continue;
        if (first > at)
            clean(first);
        AddFullHeight(std::max(first, at), end);
        at = end;
    }
    if (at < run.end)
        clean(run.end);
}

void CScanConverter::DeliverRow(void* user, ScanRowProc proc, ScanFullRunProc full_run)
{
    if (interior_.Count() > 0)
        SettleInteriorRuns();
    int32_t* row = coverage_.Data();
    int32_t cursor = dirty_first_;
    auto coverage_piece = [&](int32_t end) {
        if (end > cursor) {
            proc(user, current_row_, cursor, end - cursor, row + cursor);
            std::fill(row + cursor, row + end, 0);
        }
    };
    for (const ScanColumnRun& run : whole_) {
        coverage_piece(run.first);
        full_run(user, current_row_, run.first, run.end - run.first);
        cursor = run.end;
    }
    coverage_piece(dirty_end_);
    dirty_first_ = width_;
    dirty_end_ = 0;
}

CScanConverter* new_scan_converter()
{
    return new (std::nothrow) CScanConverter;
}

bool make_shared_scan_converter()
{
    if (g_scan_converter == nullptr)
        g_scan_converter = new_scan_converter();
    return g_scan_converter != nullptr && make_shared_flattener();
}

int32_t fract_mul(int32_t a, int32_t b)
{
    return int32_t((int64_t(a) * b) / (int64_t(1) << 30));
}

int32_t fract_div(int32_t a, int32_t b)
{
    if (b == 0)
        return a >= 0 ? INT32_MAX : INT32_MIN;
    const int64_t q = (int64_t(a) << 30) / b;
    return int32_t(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

int32_t fract_sqrt(uint32_t x)
{
    return int32_t(std::sqrt(double(x)) * 32768.0);
}

int32_t short_ratio(int16_t a, int16_t b)
{
    return wide_ratio(a, b);
}
