// shapes/raster/scan_converter.cpp: edges walked down bands of rows, per-column area
// corrections and full-height spans between the row-top crossings.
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
// The most edges a conversion holds.
constexpr uint32_t kMaxEdges = 0xFFFFFE;
// The accumulators of one band: as many rows as fit, at least one.
constexpr int32_t kBandCells = 1 << 16;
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

void sort_crossings(ScanCrossing* c, uint32_t n)
{
    if (n <= kInsertionSortLimit) {
        for (uint32_t i = 1; i < n; ++i) {
            const ScanCrossing e = c[i];
            uint32_t j = i;
            for (; j > 0 && c[j - 1].x > e.x; --j)
                c[j] = c[j - 1];
            c[j] = e;
        }
        return;
    }
    std::sort(c, c + n, [](const ScanCrossing& a, const ScanCrossing& b) { return a.x < b.x; });
}

} // namespace

CScanConverter::CScanConverter()
{
    edges_.SetGrowthLimit(3276);
    order_.SetGrowthLimit(3276);
    crossings_.SetGrowthLimit(32768);
    coverage_.SetGrowthLimit(32768);
    interior_.SetGrowthLimit(16384);
    whole_.SetGrowthLimit(16384);
}

bool CScanConverter::Begin(uint8_t rule, int16_t width, int16_t height)
{
    if (rendering_ || width < 0 || height < 0)
        return false;
    rule_ = rule;
    width_ = width;
    height_ = height;
    (void)edges_.SetCount(0);
    first_row_ = INT32_MAX;
    end_row_ = INT32_MIN;
    started_ = 0;
    return SizeBand();
}

// The band's buffers for this target; the accumulators and marks are 0 outside a row's
// conversion, so that only what grows is cleared.
bool CScanConverter::SizeBand()
{
    const int32_t w = std::max<int32_t>(width_, 1);
    band_rows_ = std::clamp<int32_t>(kBandCells / w, 1, std::max<int32_t>(height_, 1));
    const uint32_t cells = uint32_t(band_rows_) * uint32_t(width_);
    return (coverage_.Count() >= cells || coverage_.SetCount(cells)) &&
           (written_.Count() >= cells || written_.SetCount(cells)) && dirty_.SetCount(uint32_t(band_rows_)) &&
           bucket_.SetCount(uint32_t(band_rows_) + 1) && fill_.SetCount(uint32_t(band_rows_));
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
    const bool downward = y1 >= y0;
    const int32_t ax = x0 >> 1, ay = y0 >> 1, bx = x1 >> 1, by = y1 >> 1;
    const int32_t top_x = downward ? ax : bx, top_y = downward ? ay : by;
    const int32_t bottom_x = downward ? bx : ax, bottom_y = downward ? by : ay;
    const int32_t top_row = top_y >> kUnitShift, bottom_row = bottom_y >> kUnitShift;
    if (bottom_row < 0 || top_row >= height_)
        return false;
    const int32_t start_row = std::max(top_row, 0);
    const int32_t end_row = std::min(bottom_row + 1, int32_t(height_));
    // Written in place: an edge put together apart and copied in whole would be read back
    // before its pieces are stored.
    if (!edges_.Append(ScanEdge{}))
        return false;
    ScanEdge& e = edges_[edges_.Count() - 1];
    e.downward = downward ? 1 : 0;
    e.top_x = top_x;
    e.top_y = top_y;
    e.bottom_x = bottom_x;
    e.bottom_y = bottom_y;
    e.top_row = int16_t(clamp_row(top_row));
    e.bottom_row = int16_t(clamp_row(bottom_row));
    e.start_row = e.next_row = int16_t(start_row);
    // An edge inside one row is never stepped to another row nor crosses a row top: it needs
    // no slope.
    e.inside_row = top_row == bottom_row;
    if (e.inside_row) {
        e.x = top_x;
    } else {
        const int64_t dx = int64_t(bottom_x) - top_x, dy = int64_t(bottom_y) - top_y;
        e.dx_per_row = wide_ratio(2 * dx, 2 * dy) >> 1;
        const int64_t rise = (int64_t(start_row) * kUnit - top_y) * 2;
        e.x = clamp_x(top_x + (((rise * (2 * int64_t(e.dx_per_row))) / 65536) >> 1));
    }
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
    const uint32_t n = edges_.Count();
    const uint32_t rows = n < 2 ? 0 : uint32_t(end_row_ - first_row_);
    if (n < 2 || !order_.SetCount(0) || !order_.SetCount(n) || !starts_.SetCount(0) ||
        !starts_.SetCount(rows)) {
        (void)edges_.SetCount(0);
        return false;
    }
    started_ = 1;
    // The edges' list: by starting row from the last, the latest added first within a row.
    for (const ScanEdge& e : edges_)
        ++starts_[uint32_t(e.start_row - first_row_)];
    for (uint32_t r = rows, at = 0; r-- > 0;) {
        const uint32_t count = starts_[r];
        starts_[r] = at;
        at += count;
    }
    for (uint32_t i = n; i-- > 0;)
        order_[starts_[uint32_t(edges_[i].start_row - first_row_)]++] = i;
    rendering_ = 1;
    // Only a target wide enough for a whole run needs the written marks.
    whole_runs_ = full_run != nullptr && width_ >= kScanFullRunMinimum;
    for (int32_t band = first_row_; band < end_row_; band += band_rows_) {
        const int32_t band_end = std::min(band + band_rows_, end_row_);
        WalkEdges(band, band_end);
        for (int32_t r = band; r < band_end; ++r) {
            const uint32_t k = uint32_t(r - band);
            ConvertRow(r, Row(int32_t(k)), crossings_.Data() + bucket_[k], bucket_[k + 1] - bucket_[k], user,
                       proc, full_run);
        }
    }
    rendering_ = 0;
    // Consumed: a second Render without a new Begin draws nothing.
    (void)edges_.SetCount(0);
    return true;
}

CScanConverter::RowTarget CScanConverter::Row(int32_t band_row)
{
    const uint32_t at = uint32_t(band_row) * uint32_t(width_);
    return {coverage_.Data() + at, dirty_.Data() + band_row, whole_runs_ ? written_.Data() + at : nullptr};
}

void CScanConverter::WalkEdges(int32_t band_first, int32_t band_end)
{
    const uint32_t rows = uint32_t(band_end - band_first);
    for (uint32_t k = 0; k <= rows; ++k)
        bucket_[k] = 0;
    // The rows whose top an edge crosses: all it walks in the band but its top row.
    for (const ScanEdge& e : edges_) {
        const int32_t first =
            std::max<int32_t>(e.top_row == e.start_row ? e.start_row + 1 : e.start_row, band_first);
        const int32_t last = std::min<int32_t>(std::min<int32_t>(e.bottom_row, end_row_ - 1), band_end - 1);
        if (!e.inside_row)
            for (int32_t r = first; r <= last; ++r)
                ++bucket_[uint32_t(r - band_first) + 1];
    }
    for (uint32_t k = 0; k < rows; ++k) {
        bucket_[k + 1] += bucket_[k];
        fill_[k] = bucket_[k];
        dirty_[k] = ScanColumnRun{width_, 0};
    }
    // Without room for the crossings the band has no spans; the pieces still count.
    const bool spans = crossings_.SetCount(bucket_[rows]);
    for (uint32_t index : order_) {
        ScanEdge& e = edges_[index];
        if (e.start_row >= band_end)
            continue;
        const int32_t sign = e.downward ? 1 : -1;
        if (e.inside_row) {
            if (e.start_row >= band_first) {
                const int32_t row_top = e.start_row * kUnit;
                AddPiece(Row(e.start_row - band_first), e.top_x, e.top_y - row_top, e.bottom_x,
                         e.bottom_y - row_top, sign);
            }
            continue;
        }
        const int32_t last_row =
            std::min<int32_t>(std::min<int32_t>(e.bottom_row, end_row_ - 1), band_end - 1);
        int32_t r = std::max<int32_t>(e.next_row, band_first);
        int32_t x = e.x;
        for (; r <= last_row; ++r) {
            const RowTarget t = Row(r - band_first);
            const int32_t row_top = r * kUnit;
            if (r == e.top_row) {
                AddPiece(t, e.top_x, e.top_y - row_top, int64_t(x) + e.dx_per_row, kUnit, sign);
            } else {
                if (r == e.bottom_row)
                    AddPiece(t, x, 0, e.bottom_x, e.bottom_y - row_top, sign);
                else
                    AddPiece(t, x, 0, int64_t(x) + e.dx_per_row, kUnit, sign);
                if (spans)
                    crossings_[fill_[uint32_t(r - band_first)]++] = ScanCrossing{x, e.downward};
            }
            x = clamp_x(int64_t(x) + e.dx_per_row);
        }
        e.x = x;
        e.next_row = int16_t(std::max<int32_t>(r, e.next_row));
    }
    if (!spans)
        for (uint32_t k = 0; k <= rows; ++k)
            bucket_[k] = 0;
}

void CScanConverter::ConvertRow(int32_t row, RowTarget t, ScanCrossing* crossings, uint32_t count, void* user,
                                ScanRowProc proc, ScanFullRunProc full_run)
{
    // An odd count loses the crossing of the edge last in the list.
    count &= ~1u;
    (void)interior_.SetCount(0);
    (void)whole_.SetCount(0);
    if (count > 0) {
        sort_crossings(crossings, count);
        FillSpans(t, crossings, count);
    }
    for (const ScanColumnRun& run : interior_)
        SettleRun(t, run);
    const int32_t first = t.dirty->first, end = t.dirty->end;
    int32_t cursor = first;
    auto coverage_piece = [&](int32_t to) {
        if (to > cursor)
            proc(user, row, cursor, to - cursor, t.coverage + cursor);
    };
    for (const ScanColumnRun& run : whole_) {
        coverage_piece(run.first);
        full_run(user, row, run.first, run.end - run.first);
        cursor = run.end;
    }
    coverage_piece(end);
    if (end > first) {
        std::fill(t.coverage + first, t.coverage + end, 0);
        if (t.written != nullptr)
            std::fill(t.written + first, t.written + end, uint8_t(0));
    }
}

// Columns first .. end - 1 (clamped to the target) join the row's written range.
inline void CScanConverter::Touch(const RowTarget& t, int32_t first, int32_t end) const
{
    first = std::max(first, 0);
    end = std::min(end, int32_t(width_));
    if (first >= end)
        return;
    t.dirty->first = std::min(t.dirty->first, first);
    t.dirty->end = std::max(t.dirty->end, end);
}

// The signed area, per column, between the vertical through the entry point
// and the path along the piece and then straight down to the row's bottom.
// Each column the piece crosses gets its width there times the height below
// the average of its entry and exit heights. Accumulators hold twice the
// 17.15 area, the row's coverage in 16.16.
void CScanConverter::AddPiece(const RowTarget& t, int64_t ex, int32_t ey, int64_t xx, int32_t xy,
                              int32_t sign) const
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
        t.coverage[first] += int32_t(area * direction * sign);
        Touch(t, first, first + 1);
        if (t.written != nullptr)
            t.written[first] = 1;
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
        t.coverage[c] += int32_t(area * direction * sign);
        if (c == to)
            break;
        in_x = out_x;
        in_y = out_y;
    }
    Touch(t, lo, hi + 1);
    if (t.written != nullptr)
        std::fill(t.written + lo, t.written + hi + 1, uint8_t(1));
}

void CScanConverter::FillSpans(const RowTarget& t, const ScanCrossing* c, uint32_t n)
{
    if (rule_ == kScanEvenOdd) {
        for (uint32_t i = 0; i + 1 < n; i += 2)
            FillBetween(t, c[i].x, c[i + 1].x);
        return;
    }
    auto delta = [](const ScanCrossing& e) { return e.downward ? -1 : 1; };
    uint32_t i = 0;
    while (i < n) {
        const ScanCrossing& left = c[i++];
        int32_t winding = delta(left);
        while (i < n && winding + delta(c[i]) != 0)
            winding += delta(c[i++]);
        if (i >= n)
            return;
        FillBetween(t, left.x, c[i++].x);
    }
}

void CScanConverter::FillBetween(const RowTarget& t, int32_t left_x, int32_t right_x)
{
    if (right_x < left_x)
        return;
    const int32_t first = floor_column(left_x), last = floor_column(right_x);
    // Full-height coverage, doubled into 16.16 like the corrections.
    const int32_t left_frac = (left_x & (kUnit - 1)) * 2, right_frac = (right_x & (kUnit - 1)) * 2;
    auto add = [&](int32_t column, int32_t value) {
        if (column >= 0 && column < width_) {
            t.coverage[column] += value;
            if (t.written != nullptr)
                t.written[column] = 1;
        }
    };
    if (first == last) {
        add(first, right_frac - left_frac);
    } else {
        add(first, 2 * kUnit - left_frac);
        // The columns between take full-height coverage; a run long enough
        // to be delivered whole takes it when the row is delivered.
        const int32_t lo = std::max(first + 1, 0), hi = std::min(last, int32_t(width_));
        if (lo < hi && !(t.written != nullptr && hi - lo >= kScanFullRunMinimum &&
                         interior_.Append(ScanColumnRun{lo, hi})))
            AddFullHeight(t, lo, hi);
        add(last, right_frac);
    }
    Touch(t, first, last + 1);
}

void CScanConverter::AddFullHeight(const RowTarget& t, int32_t first, int32_t end) const
{
    for (int32_t column = first; column < end; ++column)
        t.coverage[column] += 2 * kUnit;
}

void CScanConverter::SettleRun(const RowTarget& t, const ScanColumnRun& run)
{
    int32_t c = run.first;
    while (c < run.end) {
        if (t.written[c]) {
            t.coverage[c] += 2 * kUnit;
            ++c;
            continue;
        }
        int32_t end = c + 1;
        while (end < run.end && !t.written[end])
            ++end;
        if (end - c < kScanFullRunMinimum || !whole_.Append(ScanColumnRun{c, end}))
            AddFullHeight(t, c, end);
        c = end;
    }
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
