// shapes/raster/scan_converter.h: exact-area anti-aliasing of outlines made
// of straight edges.
//
// Edges are given in 16.16 pixels relative to the top-left corner of a
// target rectangle of `width` x `height` pixels and kept in 17.15 (one pixel
// = 0x8000). Render hands each row's run of coverage (16.16, 0x10000 a fully
// covered pixel; values may stray slightly outside 0 .. 0x10000 by rounding,
// row procedures clamp) to a row procedure, rows from the topmost to the
// bottommost an edge touches. The coverage is right when outer contours run
// clockwise on the screen and holes anticlockwise.
//
// The rows are converted a band at a time. Each edge is walked down the
// band's rows at once, adding its signed area per column into the band's
// accumulators (a row of them per row) and leaving its crossing of each row
// top in that row's bucket, in the order of the edge list (latest starting
// row first, latest added first within a row); then each row's crossings are
// sorted, the spans between them filled at full height, the row delivered
// and its accumulators cleared. Full-height runs long enough to be delivered
// whole are kept as runs where nothing else wrote. All buffers stay
// allocated between conversions. One conversion at a time: Begin,
// AddEdge..., Render. A row procedure must not begin another conversion on
// the converter that calls it (such a Begin is refused). User-interface
// thread only.
#pragma once
#include <cstdint>

#include "toolkit/growable_array.h"

// The row procedure: `count` coverage values for columns first .. first +
// count - 1 of `row`; the values belong to the converter and are valid
// during the call.
using ScanRowProc = void (*)(void* user, int32_t row, int32_t first, int32_t count, const int32_t* coverage);
// A run of `count` fully covered pixels (coverage 0x10000 each) from column
// `first` of `row`, handed over without their coverage values.
using ScanFullRunProc = void (*)(void* user, int32_t row, int32_t first, int32_t count);

// Fully covered runs at least this long go to a full-run procedure.
constexpr int32_t kScanFullRunMinimum = 32;

// The fill rules of Begin.
constexpr uint8_t kScanEvenOdd = 0;
constexpr uint8_t kScanNonZero = 1;

// One edge, in 17.15 pixels.
struct ScanEdge {
    int32_t top_x = 0, top_y = 0, bottom_x = 0, bottom_y = 0;
    int32_t dx_per_row = 0;              // dx / dy, 0 for a horizontal edge
    int32_t x = 0;                       // x at the top of the next row to walk
    int16_t top_row = 0, bottom_row = 0; // floors of the top and bottom y
    int16_t start_row = 0;               // the first row inside the target
    int16_t next_row = 0;                // the next row to walk
    uint8_t downward = 0;                // 1: given from top to bottom
    uint8_t inside_row = 0;              // lies wholly inside its top row
};

// An edge crossing a row's top: its x there and its direction.
struct ScanCrossing {
    int32_t x = 0;
    uint8_t downward = 0;
};

// Columns first .. end - 1 of a row.
struct ScanColumnRun {
    int32_t first = 0, end = 0;
};

class CScanConverterBase {
  public:
    virtual ~CScanConverterBase() = default;
    virtual bool Begin(uint8_t rule, int16_t width, int16_t height) = 0;
    virtual bool AddEdgeFloat(float x0, float y0, float x1, float y1) = 0;
    virtual bool AddEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
    virtual bool Render(void* user, ScanRowProc proc) = 0;
};

class CScanConverter : public CScanConverterBase {
  public:
    CScanConverter();
    ~CScanConverter() override = default;

    // Starts a conversion with the fill rule (kScanNonZero or kScanEvenOdd)
    // for a target of width x height pixels; false when memory can't be had
    // or when called from a row procedure of this converter's Render.
    bool Begin(uint8_t rule, int16_t width, int16_t height) override;
    // Each value rounded to the nearest 1/65536, then AddEdge.
    bool AddEdgeFloat(float x0, float y0, float x1, float y1) override;
    // Adds one edge (16.16 pixels). False, dropping the edge, when it lies
    // wholly above row 0 or below the last row, or memory can't be had.
    bool AddEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    // Calls proc once per row with a non-empty written range, rows in
    // increasing order. False, drawing nothing, with fewer than two edges.
    bool Render(void* user, ScanRowProc proc) override;
    // As Render, but runs of fully covered pixels at least
    // kScanFullRunMinimum long go to full_run (when not null) instead of
    // proc: each row's written range then arrives as consecutive pieces in
    // increasing column order, coverage pieces through proc and the runs
    // through full_run.
    bool Render(void* user, ScanRowProc proc, ScanFullRunProc full_run);

    int16_t width() const { return width_; }
    int16_t height() const { return height_; }

  private:
    // One row of the band being converted: its accumulators, written range and written marks.
    struct RowTarget {
        int32_t* coverage = nullptr;
        ScanColumnRun* dirty = nullptr;
        uint8_t* written = nullptr; // null unless whole runs are delivered
    };

    bool SizeBand();
    // Walks every edge down the band's rows: its pieces into the rows, its crossings into the
    // rows' buckets in the order of the edge list.
    void WalkEdges(int32_t band_first, int32_t band_end);
    // Sorts the row's crossings, fills its spans and delivers it.
    void ConvertRow(int32_t row, RowTarget target, ScanCrossing* crossings, uint32_t count, void* user,
                    ScanRowProc proc, ScanFullRunProc full_run);
    RowTarget Row(int32_t band_row);
    // Adds the signed area of the piece (ex, ey) -> (xx, xy) inside the row
    // (17.15, relative to the row top) to the columns it touches.
    void AddPiece(const RowTarget& t, int64_t ex, int32_t ey, int64_t xx, int32_t xy, int32_t sign) const;
    void FillSpans(const RowTarget& t, const ScanCrossing* c, uint32_t n);
    void FillBetween(const RowTarget& t, int32_t left_x, int32_t right_x);
    void Touch(const RowTarget& t, int32_t first, int32_t end) const;
    void AddFullHeight(const RowTarget& t, int32_t first, int32_t end) const;
    // Adds the full-height coverage of an interior run where pieces or span ends wrote; the
    // stretches nothing wrote, long enough, are delivered whole.
    void SettleRun(const RowTarget& t, const ScanColumnRun& run);

    GrowableArray<ScanEdge> edges_;
    GrowableArray<uint32_t> order_;         // edge indices in list order
    GrowableArray<uint32_t> starts_;        // per row: where its edges begin in the list
    GrowableArray<uint32_t> bucket_;        // per band row + 1: the first crossing of the row
    GrowableArray<uint32_t> fill_;          // per band row: the next free crossing slot
    GrowableArray<ScanCrossing> crossings_; // the band's crossings, row after row
    GrowableArray<int32_t> coverage_;       // band rows x width accumulators, 0 between rows
    GrowableArray<ScanColumnRun> dirty_;    // per band row: the columns written
    GrowableArray<uint8_t> written_;        // band rows x width marks, 0 between rows
    // The current row's interior runs long enough to be delivered whole (sorted, disjoint),
    // and the runs delivered whole.
    GrowableArray<ScanColumnRun> interior_;
    GrowableArray<ScanColumnRun> whole_;
    int32_t first_row_ = INT32_MAX;
    int32_t end_row_ = INT32_MIN;
    int32_t band_rows_ = 0;
    uint8_t whole_runs_ = 0; // this Render delivers whole runs
    int16_t height_ = 0;
    int16_t width_ = 0;
    uint8_t rule_ = kScanNonZero;
    uint8_t started_ = 0;
    uint8_t rendering_ = 0; // inside Render: a Begin from a row procedure is refused
};

// A new converter, or null when memory is short.
CScanConverter* new_scan_converter();
// The shared converter, made at start by make_shared_scan_converter.
extern CScanConverter* g_scan_converter;
// Makes g_scan_converter (kept when it exists) and the shared flattener; false
// when either can't be made (start-up then fails).
[[nodiscard]] bool make_shared_scan_converter();

// 2.30 fraction arithmetic, truncated toward zero.
int32_t fract_mul(int32_t a, int32_t b);
int32_t fract_div(int32_t a, int32_t b);
int32_t fract_sqrt(uint32_t x);
// a / b as 16.16, rounded to nearest (ties to even); b must not be 0.
int32_t short_ratio(int16_t a, int16_t b);
