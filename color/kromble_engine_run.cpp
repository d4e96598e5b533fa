// The run of a colour formula over an area: the scan of its code, the one
// block of rows, and the row loop shared by the application and the preview.
#include "color/kromble_engine.h"

#include <algorithm>
#include <cstring>

#include "color/kromble_compiler.h"
#include "color/kromble_engine_internal.h"
#include "fileio/separations.h"
#include "materials/angle_tables.h"
#include "materials/paper_grain.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "shell/progress.h"

namespace {

constexpr int16_t kKrombleNoMemory = 11; // message of string list 1
// A length-prefixed string: the first byte counts the eight letters after it, and no zero ends it.
constexpr uint8_t kKrombleSeparationSetup[] = {8, 'S', 't', 'a', 'n', 'd', 'a', 'r', 'd'};

// Folds one source operand into the usage. Image A wins when both image flags are set. Flags are
// only ever raised and the slot count only grows, so operands can be noted in any order.
void kromble_note_source(KrombleUsage& usage, const KrombleOperand& source, bool swapped)
{
    if ((source.flags & kKrombleImageA) != 0) {
        usage.reads_a = true;
        // A swap's sources are its targets too, so an image named by one counts as written as well
        // as read.
        usage.writes_a |= swapped;
    } else if ((source.flags & kKrombleImageB) != 0) {
        usage.reads_b = true;
        usage.writes_b |= swapped;
    }
    // A range test, so the plate kinds must stay consecutive from cyan to black.
    usage.plates |= source.kind >= kKrombleCyan && source.kind <= kKrombleBlack;
    usage.grain |= source.kind == kKrombleGrainKind;
    usage.angle |= source.kind == kKrombleAngleKind;
    usage.distance |= source.kind == kKrombleDistanceKind;
    // A count, not an index: slot 3 raises it to at least 4, and a slot of -1 leaves it as it was.
    usage.slot_count = std::max<int32_t>(usage.slot_count, source.slot + 1);
}

// The block of one run: every row, each start aligned for the row kernels.
class KrombleRunBlock {
  public:
    KrombleRunBlock(const KrombleUsage& usage, int32_t width) : usage_(usage), width_(width)
    {
        // The null context makes this a measuring pass, so the size is known before any memory is
        // asked for.
        size_ = layout(nullptr);
    }
    // The row pointers that allocate() puts into the context point into this block, so they are
    // dead once it goes. The block has to outlive the row loop.
    ~KrombleRunBlock() { OktDisposePtr(block_); }
    // A copy would dispose of the same block a second time.
    KrombleRunBlock(const KrombleRunBlock&) = delete;
    KrombleRunBlock& operator=(const KrombleRunBlock&) = delete;

    // False when the block cannot be had.
    bool allocate(KrombleContext* context)
    {
        // The allocator is given an int32_t; a larger size would be cut by the cast and yield a
        // block too small for its rows.
        if (size_ > size_t(INT32_MAX))
            return false;
        block_ = OktNewPtrClear(int32_t(size_));
        if (block_ == nullptr)
            return false;
        // The second pass takes the same rows in the same order as the measuring one, so the
        // offsets agree with size_ and the last row ends inside the block.
        layout(context);
        return true;
    }

  private:
    // Places every row the usage needs from the block's start into `context`
    // (null: only measures) and gives the bytes they take.
    size_t layout(KrombleContext* context)
    {
        size_t at = 0;
        const size_t n = size_t(width_);
        auto take = [&](size_t bytes) -> char* {
            char* p = context != nullptr ? block_ + at : nullptr;
            // Rounds each row up to 16 bytes so that the next starts on a multiple of 16 from the
            // block's start: 10 values need 20 bytes and take 32.
            at += (bytes + 15) & ~size_t(15);
            return p;
        };
        auto values = [&](bool needed) { return needed ? reinterpret_cast<int16_t*>(take(n * 2)) : nullptr; };
        auto pixels = [&](bool needed) {
            return needed ? reinterpret_cast<uint32_t*>(take(n * 4)) : nullptr;
        };
        auto bytes = [&](bool needed) { return needed ? reinterpret_cast<uint8_t*>(take(n)) : nullptr; };
        // Receives the null pointers of the measuring pass, so both passes can run the same
        // assignments.
        KrombleContext scratch;
        KrombleContext& c = context != nullptr ? *context : scratch;
        c.image_a_row = pixels(usage_.reads_a);
        c.image_b_row = pixels(usage_.reads_b);
        c.separation_bytes = bytes(usage_.plates);
        // Placed whatever the usage says, because kromble_fill_per_run_rows writes the position
        // and noise rows without a check. Rows asked for with a false flag stay null and take no
        // space.
        c.x_position_row = values(true);
        c.grain_bytes = bytes(usage_.grain);
        c.angle_row = values(usage_.angle);
        c.distance_row = values(usage_.distance);
        c.fixed_noise_row = values(true);
        c.scratch_row = values(true);
        for (int32_t s = 0; s < usage_.slot_count; ++s)
            c.slot_rows[s] = values(true);
        return at;
    }

    KrombleUsage usage_;
    int32_t width_;
    size_t size_ = 0;
    char* block_ = nullptr;
};

// The part of image B's row that exists for row y of A: B's row
// y + (B.top - A.top), from B's left, as far as A's row buffer, B's width and
// B's plane reach.
struct KrombleBPart {
    bool exists = false;
    int16_t y = 0, x = 0, count = 0;
    int32_t offset = 0; // where the part starts in the row buffer
};

// Clips B against row y of A. With B.left -5, B.right 95, B.width 100, A.width 80 and a plane 200
// wide, from is 0 and to is min(75, 200, 95) = 75: 75 pixels, placed at offset 5 of the row
// buffer.
KrombleBPart kromble_b_part(const KrombleArea& a, const KrombleArea& b, int32_t y)
{
    KrombleBPart part;
    const int32_t by = y + (b.top - a.top);
    // The row has to lie inside B's area and inside its plane as well, since the area may reach
    // beyond the plane.
    if (b.layer == nullptr || by < b.top || by >= b.bottom || by < 0 || by >= b.layer->height)
        return part;
    const int32_t from = std::max<int32_t>(b.left, 0);
    const int32_t to =
        std::min<int32_t>({b.left + std::min<int32_t>(b.width, a.width), b.layer->width, int32_t(b.right)});
    if (to <= from)
        return part;
    part.exists = true;
    part.y = int16_t(by);
    part.x = int16_t(from);
    part.count = int16_t(to - from);
    // Nonzero only when B.left is negative: the pixels left of the plane still occupy the start of
    // the buffer.
    part.offset = from - b.left;
    return part;
}

// B's row for row y of A: the part that exists read, the rest 0.
bool kromble_read_b_row(const KrombleArea& b, const KrombleBPart& part, uint32_t* row, int32_t width)
{
    if (!part.exists) {
        std::memset(row, 0, size_t(width) * 4);
        return true;
    }
    // The buffer still holds the previous row, as the formula left it, so both sides of the part
    // are cleared.
    std::memset(row, 0, size_t(part.offset) * 4);
    const int32_t end = part.offset + part.count;
    // Cannot go below zero: kromble_b_part ends the part at B.left plus A's width at most, and
    // `width` is A's width.
    std::memset(row + end, 0, size_t(width - end) * 4);
    return tile_grid_get_row(&b.layer->color_plane, part.y, part.x, part.count, row + part.offset);
}

// Fills what does not depend on y, once before the row loop. It needs the context's width and the
// rows placed by allocate().
void kromble_fill_per_run_rows(KrombleContext* context)
{
    for (int b = 0; b < 256; ++b)
        context->byte_table[b] = kromble_byte_value(uint8_t(b));
    const int32_t width = context->width;
    // The column as a fraction of the width, below 1.0 (4096): a width of 4 gives 0, 1024, 2048
    // and 3072.
    for (int32_t i = 0; i < width; ++i)
        context->x_position_row[i] = int16_t(OktFixRatio(int16_t(i), int16_t(width)) >> 4);
    // Drawn once per run and not again for each row, so a column starts with the same noise all
    // the way down. The mask keeps it within 0..4095.
    for (int32_t i = 0; i < width; ++i)
        context->fixed_noise_row[i] = int16_t(OktRandom() & 0xFFF);
    std::memset(context->written, 0, sizeof context->written);
}

// The angle and distance of each pixel of row y about the centre.
struct KrombleCentre {
    int32_t cx = 0, cy = 0;
    int32_t scale = 0; // half the larger side, 16.16
};

void kromble_fill_centre_rows(KrombleContext* context, const KrombleArea& a, const KrombleCentre& centre,
                              int32_t y)
{
    const int16_t dy = int16_t(y - centre.cy);
    for (int32_t i = 0; i < context->width; ++i) {
        const int16_t dx = int16_t(a.left + i - centre.cx);
        // A null row means the formula does not use that value; layout() placed only the needed
        // ones.
        if (context->angle_row != nullptr)
            context->angle_row[i] = int16_t(fixed_atan2(dy, dx) >> 4);
        if (context->distance_row != nullptr) {
            const int32_t d = OktFixDiv(table_vector_length(dx, dy), centre.scale) >> 4;
            // Limited before the cast, which would otherwise wrap a far pixel to a negative
            // distance.
            context->distance_row[i] = int16_t(std::min<int32_t>(d, 32767));
        }
    }
}

// Puts the finished rows back into their planes.
class KrombleWriteBack final : public KrombleRowSink {
  public:
    KrombleWriteBack(const KrombleArea& a, const KrombleArea* b) : a_(a), b_(b) {}
    bool put_row(const KrombleFinishedRow& row) override
    {
        // `&=` does not short-circuit, so B's row is still put when A's fails. B goes second, and
        // its pixels win where both areas cover the same pixels of one plane.
        bool ok = true;
        if (row.a_row != nullptr)
            ok &= tile_grid_put_row(&a_.layer->color_plane, row.y, row.a_left, row.a_width, row.a_row);
        if (row.b_row != nullptr && b_ != nullptr)
            ok &= tile_grid_put_row(&b_->layer->color_plane, row.b_y, row.b_left, row.b_count, row.b_row);
        return ok;
    }

  private:
    const KrombleArea& a_;
    const KrombleArea* b_;
};

// Runs the instructions in order for one whole row and stops at the first that fails.
bool kromble_execute_row(KrombleContext* context, const KrombleInstruction* code, int16_t count)
{
    for (int16_t i = 0; i < count; ++i)
        if (!kromble_execute(context, &code[i]))
            return false;
    return true;
}

// The rows of area A from top to bottom, inside an open progress report.
bool kromble_rows(KrombleContext* context, const KrombleUsage& usage, const KrombleArea& a,
                  const KrombleArea* b, const KrombleInstruction* code, int16_t count, KrombleRowSink& sink)
{
    KrombleCentre centre;
    if (usage.angle || usage.distance) {
        centre.cx = (a.left + a.right) / 2;
        centre.cy = (a.top + a.bottom) / 2;
        // Half the larger side, so a one-pixel area still has a scale to divide by.
        centre.scale = int32_t((int64_t(std::max(a.width, a.height)) << 16) / 2);
    }
    const int32_t rows = a.bottom - a.top;
    for (int32_t y = a.top; y < a.bottom; ++y) {
        // The row as a fraction of the height, from 0 at the top to just below 4096. The caller
        // has ruled out an empty area, so `rows` is not 0.
        context->y_position = int16_t(OktFixRatio(int16_t(y - a.top), int16_t(rows)) >> 4);
        if (usage.reads_a && !tile_grid_get_row(&a.layer->color_plane, int16_t(y), a.left,
                                                int16_t(context->width), context->image_a_row))
            return false;
        // Stays "does not exist" when B is not read, which also keeps B out of the finished row
        // below.
        KrombleBPart part;
        if (usage.reads_b) {
            part = kromble_b_part(a, *b, y);
            if (!kromble_read_b_row(*b, part, context->image_b_row, context->width))
                return false;
        }
        if (usage.grain)
            get_paper_grain_row(int16_t(y), a.left, int16_t(context->width), context->grain_bytes);
        if (usage.angle || usage.distance)
            kromble_fill_centre_rows(context, a, centre, y);
        // All inputs of the row must be in place by now, as the code reads them from the context
        // and changes the image rows where they stand.
        if (!kromble_execute_row(context, code, count))
            return false;
        KrombleFinishedRow finished;
        finished.y = int16_t(y);
        finished.a_left = a.left;
        finished.a_width = int16_t(context->width);
        if (usage.writes_a)
            finished.a_row = context->image_a_row;
        // Only the pixels that B really has are handed on; the zeros around them were filler for
        // the formula.
        if (usage.writes_b && part.exists) {
            finished.b_row = context->image_b_row + part.offset;
            finished.b_y = part.y;
            finished.b_left = part.x;
            finished.b_count = part.count;
        }
        // Rows go to the sink one by one, so a failure or a stop further down leaves the rows
        // above it already delivered.
        if ((finished.a_row != nullptr || finished.b_row != nullptr) && !sink.put_row(finished))
            return false;
        // Rows done out of all rows: with 4 rows the first gives 16383 and the last exactly 65535.
        const uint16_t fraction = uint16_t((int64_t(y - a.top + 1) * 0xFFFF) / rows);
        // A true answer ends the run as failed, even after the last row, when every row has been
        // delivered.
        if (progress_update(fraction, 1))
            return false;
    }
    return true;
}

// Ends the run's progress report on every way out.
class KrombleProgress {
  public:
    KrombleProgress()
    {
        uint8_t title[256] = {};
        OktGetIndString(title, kGeneralMessagesList, kKrombleProgressTitle);
        progress_begin(title);
    }
    ~KrombleProgress() { progress_end(); }
    // A copy's destructor would end the same report twice.
    KrombleProgress(const KrombleProgress&) = delete;
    KrombleProgress& operator=(const KrombleProgress&) = delete;
};

} // namespace

// Collects what the code touches, so that the run places and fills only the rows it needs. Null
// code gives an empty usage.
KrombleUsage kromble_scan_code(const KrombleInstruction* code, int16_t count)
{
    KrombleUsage usage;
    for (int16_t i = 0; code != nullptr && i < count; ++i) {
        const KrombleInstruction& instruction = code[i];
        const bool swap = instruction.opcode == kKrombleOpSwap;
        const int sources = kromble_opcode_source_count(instruction.opcode);
        for (int s = 0; s < sources; ++s)
            kromble_note_source(usage, instruction.sources[s], swap);
        // Other opcodes leave their destination unused, so its flags and slot must not count.
        if ((kromble_opcode_attribute(instruction.opcode) & (kKrombleComputes | kKrombleStores)) != 0) {
            const KrombleOperand& destination = instruction.destination;
            usage.writes_a |= (destination.flags & kKrombleImageA) != 0;
            usage.writes_b |=
                (destination.flags & kKrombleImageA) == 0 && (destination.flags & kKrombleImageB) != 0;
            usage.slot_count = std::max<int32_t>(usage.slot_count, destination.slot + 1);
        }
    }
    // A written image must be read first: its row buffer is placed only for a read, and whole
    // pixels are put back, so the channels the formula leaves alone have to be there already.
    usage.reads_a |= usage.writes_a;
    usage.reads_b |= usage.writes_b;
    return usage;
}

bool kromble_run_with_sink(const KrombleArea* area_a, const KrombleArea* area_b,
                           const KrombleInstruction* code, int16_t count, KrombleRowSink& sink)
{
    if (area_a == nullptr || area_a->layer == nullptr || code == nullptr || count <= 0)
        return false;
    const KrombleUsage usage = kromble_scan_code(code, count);
    // Covers a formula that only writes B too, since the scan turns a write into a read.
    if (usage.reads_b && (area_b == nullptr || area_b->layer == nullptr)) {
        kromble_report_error(kKrombleMessageNoImageB);
        return false;
    }
    bool tables_loaded = false;
    if (usage.plates && !ensure_separation_tables(kKrombleSeparationSetup, &tables_loaded))
        return false;
    KrombleContext context;
    context.width = std::max<int32_t>(area_a->width, 0);
    KrombleRunBlock block(usage, context.width);
    if (!block.allocate(&context)) {
        release_separation_tables_if(tables_loaded);
        (void)alert_message(kKrombleNoMemory);
        return false;
    }
    kromble_fill_per_run_rows(&context);
    // Declared after the block, so the report ends before the rows are freed, on every return
    // below.
    KrombleProgress progress;
    // An empty area is a success with nothing to do. Past this point there is at least one row and
    // one column, which the divisions in kromble_rows rely on.
    if (area_a->top >= area_a->bottom || context.width == 0)
        return true;
    return kromble_rows(&context, usage, *area_a, area_b, code, count, sink);
}

bool kromble_run(const KrombleArea* area_a, const KrombleArea* area_b, const KrombleInstruction* code,
                 int16_t count)
{
    // Checked here already because the sink below binds a reference to *area_a. A null area_b may
    // pass: the run refuses it only if the formula uses B.
    if (area_a == nullptr)
        return false;
    KrombleWriteBack write_back(*area_a, area_b);
    return kromble_run_with_sink(area_a, area_b, code, count, write_back);
}
