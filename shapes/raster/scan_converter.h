// shapes/raster/scan_converter.h: exact-area anti-aliasing of outlines made
// of straight edges.
//
// Edges are given in 16.16 pixels relative to the top-left corner of a
// target rectangle of `width` x `height` pixels and kept in 17.15 (one pixel
// = 0x8000). Render walks the rows from the topmost to the bottommost row an
// edge touches and hands each row's run of coverage (16.16, 0x10000 a fully
// covered pixel; values may stray slightly outside 0 .. 0x10000 by rounding,
// row procedures clamp) to a row procedure. The coverage is right when outer
// contours run clockwise on the screen and holes anticlockwise. Edges are
// bucketed by their starting row; the full-height runs between crossings
// are kept as runs and added to the accumulators only where they are
// delivered as coverage values; accumulators are cleared only over what a
// row delivered, and all buffers stay allocated between conversions. One
// conversion at a time: Begin, AddEdge..., Render. A row procedure must not
// begin another conversion on the converter that calls it (such a Begin is
// refused). User-interface thread only.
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
// "No edge" in the row lists while edges are being added.
constexpr uint32_t kScanNoEdge = 0xFFFFFF;

// One edge, in 17.15 pixels.
struct ScanEdge {
    // While edges are being added: the index of the next edge starting in the
    // same row (kScanNoEdge: none); while rendering, the next edge of the row
    // list and then of the active list.
    union {
        uint32_t index;
        ScanEdge* pointer;
    } next{kScanNoEdge};
    int16_t top_row = 0, bottom_row = 0; // floors of the top and bottom y
    int16_t downward = 0;                // 1: given from top to bottom
    int16_t row_state = 0;               // 0 interior, 1 starts, 2 ends (in the current row)
    int32_t top_x = 0, top_y = 0, bottom_x = 0, bottom_y = 0;
    int32_t dx_per_row = 0; // dx / dy, 0 for a horizontal edge
    int32_t x = 0;          // x at the top of the current row
};

// One row of the target.
struct ScanRow {
    union {
        uint32_t index;
        ScanEdge* pointer;
    } first{kScanNoEdge}; // first edge starting in the row and ending below it
    union {
        uint32_t index;
        ScanEdge* pointer;
    } first_short{kScanNoEdge}; // first edge lying wholly inside the row
    uint32_t event = 0;         // nonzero: an edge starts or ends in the row
};

// Columns first .. end - 1 of the current row.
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
    void Reset();
    void ResolveLinks();
    // One row step; false at the end.
    bool NextRow();
    void InteriorCoverage(const ScanEdge& e);
    void PartialCoverage(const ScanEdge& e);
    void ShortEdgeCoverage(const ScanEdge& e);
    // Adds the signed area of the piece (ex, ey) -> (xx, xy) inside the row
    // (17.15, relative to the row top) to the columns it touches.
    void AddPiece(int64_t ex, int32_t ey, int64_t xx, int32_t xy, int32_t sign);
    void AddToColumn(int32_t column, int32_t value);
    void FillSpans();
    void FillBetween(int32_t left_x, int32_t right_x);
    void Touch(int32_t first, int32_t end);
    void AddFullHeight(int32_t first, int32_t end);
    // Notes columns first .. end - 1 as written by a piece or a span's end.
    void MarkWritten(int32_t first, int32_t end);
    // Hands the current row to the procedures and clears what it wrote.
    void DeliverRow(void* user, ScanRowProc proc, ScanFullRunProc full_run);
    // Adds the full-height coverage of the interior runs to the accumulators
    // where a piece also falls, and wherever the runs are not delivered
    // whole; the runs left are the ones to deliver whole.
    void SettleInteriorRuns();
    // Splits one interior run into the pieces nothing else wrote to (kept
    // whole when long enough) and the rest (added to the accumulators).
    void SettleRun(const ScanColumnRun& run);

    GrowableArray<ScanEdge> edges_;
    GrowableArray<ScanEdge*> crossings_;
    GrowableArray<ScanRow> rows_;
    int32_t first_row_ = INT32_MAX;
    int32_t end_row_ = INT32_MIN;
    int32_t current_row_ = 0;
    ScanEdge* active_ = nullptr;
    ScanRow* row_cursor_ = nullptr;
    GrowableArray<int32_t> coverage_;
    // The current row's interior runs long enough to be delivered whole,
    // whose full-height coverage is not in the accumulators yet (sorted,
    // disjoint); the columns pieces and span ends wrote to (in no order,
    // perhaps overlapping); the written ones inside one interior run; the
    // runs delivered whole.
    GrowableArray<ScanColumnRun> interior_;
    GrowableArray<ScanColumnRun> written_;
    GrowableArray<ScanColumnRun> inside_;
    GrowableArray<ScanColumnRun> whole_;
    uint8_t written_lost_ = 0; // a written run could not be kept
    uint8_t whole_runs_ = 0;   // this Render delivers whole runs
    int16_t height_ = 0;
    int16_t width_ = 0;
    uint8_t rule_ = kScanNonZero;
    uint8_t started_ = 0;
    int16_t dirty_first_ = 1;
    int16_t dirty_end_ = 0;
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
