// color/kromble_engine.h: runs compiled colour formulas over the rows of a
// picture.
//
// kromble_run executes the instructions of color/kromble_compiler.h over
// every row of area A: the rows of image A (and of image B when the formula
// uses it) are read, every instruction computes a whole row of 4.12 values
// at once, and the rows of the images the formula changes are written back.
// The editor's preview runs the identical loop through
// kromble_run_with_sink, drawing the finished rows instead of writing them.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "color/kromble_code.h"

struct FloaterRecord;

// What a run works on: the canvas (a DocumentRecord) or a layer, whose colour
// plane is read and written, and a rectangle in that record's coordinates.
struct KrombleArea {
    FloaterRecord* layer = nullptr;
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    int16_t height = 0, width = 0;
};

// Messages of the formula message list that a run reports.
constexpr int16_t kKrombleMessageNoImageB = 13;
constexpr int16_t kKrombleMessageUnsetSlot = 14;
// Entry of string list 1 that titles a run's progress report.
constexpr int16_t kKrombleProgressTitle = 298;

// The state of one run. Every row lives in one block owned by the run; the
// pointers of the rows a formula does not need are null. Values are 4.12
// fixed point (4096 is 1.0).
struct KrombleContext {
    int32_t width = 0;                          // pixels per row: area A's width
    int16_t y_position = 0;                     // (row - top) / height, 4.12
    uint32_t* image_a_row = nullptr;            // width pixels of A's current row
    uint32_t* image_b_row = nullptr;            // width pixels of B's row; 0 where B has none
    int16_t* x_position_row = nullptr;          // entry i = i / width, made once per run
    uint8_t* separation_bytes = nullptr;        // width bytes of the plate asked for last
    int16_t* fixed_noise_row = nullptr;         // width random values 0..4095, drawn once per run
    int16_t* slot_rows[kKrombleSlotCount] = {}; // width values each, for the slots used
    uint8_t written[kKrombleSlotCount] = {};    // the slot has been written in this run
    int16_t byte_table[256] = {};               // entry b = b / 255 (0, ..., 4096)
    uint8_t* grain_bytes = nullptr;             // width bytes of paper grain
    int16_t* angle_row = nullptr;               // width angles about the centre, 0..4095
    int16_t* distance_row = nullptr;            // width distances, 4096 at the scale
    int16_t* scratch_row = nullptr;             // width values a remap into its own source is made in
};

// What a formula reads, writes and needs, from one scan of its code.
struct KrombleUsage {
    bool reads_a = false, writes_a = false;
    bool reads_b = false, writes_b = false;
    bool plates = false;    // a separation plate is read
    bool grain = false;     // paper grain is read
    bool angle = false;     // the angle about the centre is read
    bool distance = false;  // the distance from the centre is read
    int32_t slot_count = 0; // one more than the highest slot used
};

// The rows of one finished row of area A, as a sink receives them.
struct KrombleFinishedRow {
    int16_t y = 0;                            // A's row
    const uint32_t* a_row = nullptr;          // A's width pixels; null when A is not written
    int16_t a_left = 0, a_width = 0;          // where A's row lies in A's record
    const uint32_t* b_row = nullptr;          // the part of B's row that exists; null when
    int16_t b_y = 0, b_left = 0, b_count = 0; // B is not written or has no such row
};

// Where the rows of a run go once their instructions have run.
class KrombleRowSink {
  public:
    virtual ~KrombleRowSink() = default;
    // False stops the run (it then gives false).
    virtual bool put_row(const KrombleFinishedRow& row) = 0;
};

// The scan of `count` instructions: the images read and written (a written
// image counts as read), the per-pixel rows needed and the slot count.
KrombleUsage kromble_scan_code(const KrombleInstruction* code, int16_t count);

// Runs `count` instructions over every row of `area_a`, writing the rows of
// the images the formula changes back into their colour planes. True when
// every row was done. False, with nothing written, when area A is null, there
// are no instructions, the formula reads image B and `area_b` is null
// (message 13), a formula using plates finds no separation tables "Standard"
// (the loader's alert), memory runs out (alert 11), or a slot is read before
// it is written (message 14, in the first row); false with the rows done
// written when the user cancels (user_abort_requested stays latched) or a row
// cannot be read or written. The separation tables a run loads stay loaded. Image B is read and written only
// where its row and columns exist, inside the row buffers; elsewhere it reads 0.
[[nodiscard]] bool kromble_run(const KrombleArea* area_a, const KrombleArea* area_b,
                               const KrombleInstruction* code, int16_t count);
// The same loop with every finished row handed to `sink` instead of being
// written back.
[[nodiscard]] bool kromble_run_with_sink(const KrombleArea* area_a, const KrombleArea* area_b,
                                         const KrombleInstruction* code, int16_t count, KrombleRowSink& sink);

// Computes one instruction over the current row. False when a source cannot
// be fetched (a slot read before it was written: message 14).
[[nodiscard]] bool kromble_execute(KrombleContext* context, const KrombleInstruction* instruction);
// The row of values of a source operand, made in the operand's slot row; null
// for a slot not yet written (message 14 reported).
int16_t* kromble_fetch(KrombleContext* context, const KrombleOperand* operand);
// Writes `row` through a destination operand into the pixels of image A or B;
// operands that are not image channels are left alone.
void kromble_store(KrombleContext* context, const int16_t* row, const KrombleOperand* operand);

// The remap of one row: output i is the area average of `source` over the
// positions u[i] to u[i + 1] (fractions of the row, 0..4096), the last
// interval ending at the row's end. `out` may not overlap the inputs.
void kromble_remap_row(const int16_t* source, const int16_t* positions, int16_t* out, int32_t width);
