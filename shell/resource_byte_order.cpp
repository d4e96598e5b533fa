/*
 * Converts a resource block in place between big-endian file order and the machine's little-endian
 * order, one field at a time. convert_resource_byte_order turns a type index into a four-character
 * code and runs res_lay_out on the block twice, with a fresh ResBlockFields each time: the first
 * run measures, the second swaps. Both runs go through the same layout code, so a refused block is
 * left exactly as it came. Layouts that depend on a count, rectangle or kind stored in the block
 * must read it before they swap the bytes that hold it.
 */
#include "shell/resource_byte_order.h"

#include <algorithm>
#include <span>

#include "platform/okt_resources.h"
#include "shell/resource_type_table.h"
#include "toolkit/byte_order.h"

namespace {

// The kind sets which bytes are reversed together. Reversal is its own inverse, so one set of
// layouts serves both directions.
enum class ResFieldKind : uint8_t {
    I16,
    I32,
    X80, // 12 bytes: 16-bit sign and exponent, 64-bit mantissa, 2 bytes never converted
};

// The bytes a field occupies, not those it swaps: an X80 counts as 12 although its last two stay
// as they are. swap_run needs this for the end of the last field, and run for the step between
// packed fields.
int64_t res_field_size(ResFieldKind kind)
{
    switch (kind) {
    case ResFieldKind::I16:
        return 2;
    case ResFieldKind::I32:
        return 4;
    case ResFieldKind::X80:
        return 12;
    }
    return 0;
}

// `count` fields of one kind from `offset`, each `stride` bytes after the last
// (0: packed one after the other).
struct ResFieldRun {
    // Counted from the base given to run: the block's start for heads and fixed layouts, the
    // record's start inside records.
    int32_t offset;
    ResFieldKind kind;
    int32_t count = 1;
    int32_t stride = 0;
};

// The fields of one block, visited twice: a first pass only measures how far
// the layout reaches, so that a block too short for it is refused before any
// byte changes; the second pass reverses the fields. Counts are read from the
// data before the layout swaps anything, so both passes see the same values.
class ResBlockFields {
  public:
    // Borrows the block. `data` may be null when `length` is 0, because every access is checked
    // against the length first. `to_machine` matters to machine16 alone; the swapping is the same
    // both ways.
    ResBlockFields(uint8_t* data, int64_t length, bool to_machine, bool apply)
        : data_(data), length_(length), to_machine_(to_machine), apply_(apply)
    {
    }

    int64_t length() const { return length_; }
    // The answer is final once the whole layout has run, since each access can still raise the
    // extent. Bytes past the extent are allowed and stay unconverted.
    bool fits() const { return extent_ <= length_; }

    void run(int64_t base, const ResFieldRun& r)
    {
        swap_run(base + r.offset, r.kind, r.count, r.stride ? r.stride : res_field_size(r.kind));
    }
    void runs(int64_t base, std::span<const ResFieldRun> list)
    {
        for (const ResFieldRun& r : list)
            run(base, r);
    }
    // `count` records of `size` bytes from `base`, each holding `list`. The
    // records must lie whole within the block, not only their fields; an
    // oversized count fails here without walking its records.
    void records(int64_t base, int64_t count, int64_t size, std::span<const ResFieldRun> list)
    {
        if (count <= 0)
            return;
        // Three ENCV records of 20 bytes from base 4 need 4 + 3 * 20 = 64 bytes. Their last field
        // ends at 60, so without this step a 60-byte block with a cut-off record would pass.
        reach(base + count * size);
        if (!fits())
            return;
        for (int64_t i = 0; i < count; ++i)
            runs(base + i * size, list);
    }
    // Packed runs, which over a whole block can exceed the 32-bit counts of ResFieldRun.
    void i16(int64_t offset, int64_t count = 1) { swap_run(offset, ResFieldKind::I16, count, 2); }
    void i32(int64_t offset, int64_t count = 1) { swap_run(offset, ResFieldKind::I32, count, 4); }

    // The 16-bit value at `offset` in machine order: after its conversion when
    // the data go to machine order, before it when they go to file order.
    int32_t machine16(int64_t offset) { return to_machine_ ? stored_be16(offset) : stored_le16(offset); }
    // The stored bytes read big-endian or as they stand (little-endian).
    int32_t stored_be16(int64_t offset)
    {
        // The wanted end is recorded even when the value can't be read. The 0 returned then does
        // no harm, because the extent already makes fits() fail and the block is refused. Values
        // are signed: FF FF reads as -1, and a negative count converts no records.
        reach(offset + 2);
        return offset + 2 <= length_ ? int16_t(uint16_t(data_[offset] << 8 | data_[offset + 1])) : 0;
    }
    int32_t stored_le16(int64_t offset)
    {
        reach(offset + 2);
        return offset + 2 <= length_ ? int16_t(uint16_t(data_[offset + 1] << 8 | data_[offset])) : 0;
    }
    int32_t byte(int64_t offset)
    {
        reach(offset + 1);
        return offset < length_ ? data_[offset] : 0;
    }

  private:
    void reach(int64_t end) { extent_ = std::max(extent_, end); }
    void swap_run(int64_t offset, ResFieldKind kind, int64_t count, int64_t stride)
    {
        if (count <= 0)
            return;
        // The run ends with its last field, not a full stride later: 20 shorts from 28, 4 bytes
        // apart, end at 28 + 4 * 19 + 2 = 106.
        reach(offset + stride * (count - 1) + res_field_size(kind));
        // The measuring pass stops here, with the extent raised and no byte touched.
        if (!apply_ || !fits())
            return;
        uint8_t* p = data_ + offset;
        for (int64_t i = 0; i < count; ++i, p += stride)
            swap_field(p, kind);
    }
    static void swap_field(uint8_t* p, ResFieldKind kind)
    {
        switch (kind) {
        case ResFieldKind::I16:
            swap_be16_in_place(p);
            break;
        case ResFieldKind::I32:
            swap_be32_in_place(p);
            break;
        case ResFieldKind::X80:
            // Exponent and mantissa are separate values, so each is reversed within its own bytes;
            // reversing all ten together would put the exponent behind the mantissa.
            swap_be16_in_place(p);
            swap_be64_in_place(p + 2);
            break;
        }
    }

    uint8_t* data_;
    int64_t length_;
    // The furthest end asked for so far. It is 64-bit because a count read from the data, cubed
    // for a colour grid, can pass the 32-bit range.
    int64_t extent_ = 0;
    bool to_machine_;
    bool apply_;
};

using RK = ResFieldKind;

// ---- Fixed layouts: every field at a fixed offset.

constexpr ResFieldRun kSlds[] = {{0, RK::I16, 2}};
// In these tables no two runs of a layout may overlap: a field covered twice would be reversed
// twice and keep its old order. Bytes that no run covers keep their stored order.
constexpr ResFieldRun kQwpg[] = {{0, RK::I16, 5}, {10, RK::I32, 3}};
constexpr ResFieldRun kPtrp[] = {{2, RK::I16}};
constexpr ResFieldRun kNewp[] = {
    {0, RK::I32, 2}, {8, RK::I16, 2}, {12, RK::I32}, {16, RK::I16}, {18, RK::I32}};
constexpr ResFieldRun kResFiveShorts[] = {{0, RK::I16, 5}};
constexpr ResFieldRun kPcol[] = {{0, RK::I32}};
constexpr ResFieldRun kPpic[] = {{0, RK::I16, 10}};
constexpr ResFieldRun kResRectAtZero[] = {{0, RK::I16, 4}};
constexpr ResFieldRun kP3in[] = {{0, RK::I16, 6}, {12, RK::I32, 2}};
constexpr ResFieldRun kRulr[] = {{2, RK::I16}, {4, RK::I32, 2}};
constexpr ResFieldRun kResShortAtTwo[] = {{2, RK::I16}};
constexpr ResFieldRun kShpf[] = {{0, RK::I32, 12}, {48, RK::I16, 4}, {56, RK::I32}};
constexpr ResFieldRun kPgfl[] = {{34, RK::I32}, {38, RK::I16, 4}, {46, RK::I32}};
// Two 32-bit values, each reversed once, so that a block written reads back
// as it was.
constexpr ResFieldRun kP5lb[] = {{0, RK::I32, 2}};
constexpr ResFieldRun kMask[] = {{2, RK::I16}, {4, RK::I32}};
constexpr ResFieldRun kWcps[] = {{2, RK::I16, 3}, {8, RK::I32, 4}};
constexpr ResFieldRun kPgps[] = {{0, RK::I32, 9}};
constexpr ResFieldRun kQwve[] = {{0, RK::I16, 4}};
constexpr ResFieldRun kSkps[] = {{0, RK::I32, 5}};
constexpr ResFieldRun kPrts[] = {{0, RK::I16}};
constexpr ResFieldRun kDdss[] = {{0, RK::I16}, {4, RK::I16, 4}};
constexpr ResFieldRun kBlse[] = {{0, RK::I16},  {4, RK::I16},  {8, RK::I16, 2},      {12, RK::I16, 4},
                                 {20, RK::I16}, {24, RK::I16}, {28, RK::I16, 20, 4}, {108, RK::I16}};
// The value at 292 is reversed once like its neighbours.
constexpr ResFieldRun kIpar[] = {{0, RK::I32},     {4, RK::I32},       {12, RK::I16},
                                 {16, RK::I16, 2}, {20, RK::I32, 2},   {28, RK::I16, 2},
                                 {292, RK::I32},   {296, RK::I32, 11}, {346, RK::I16}};
// The last field ends at 452, so a shorter block is refused. Gaps such as bytes 150 to 153 are
// covered by no run and pass through unchanged.
constexpr ResFieldRun kBrushVariant[] = {
    {0, RK::I16},      {2, RK::I32, 13},  {54, RK::I16, 2},  {58, RK::I32},     {62, RK::I16, 2},
    {66, RK::I32, 10}, {106, RK::I16, 2}, {110, RK::I32},    {114, RK::I16, 3}, {120, RK::I32, 4},
    {136, RK::I16},    {138, RK::I32, 3}, {154, RK::I16, 3}, {162, RK::I32, 2}, {170, RK::I16, 2},
    {176, RK::I16, 2}, {182, RK::I32},    {190, RK::I32},    {194, RK::I16, 2}, {202, RK::I32},
    {210, RK::I32, 3}, {224, RK::I16},    {226, RK::I32, 4}, {274, RK::I32},    {354, RK::I32},
    {418, RK::I32},    {422, RK::I16, 2}, {426, RK::I32},    {442, RK::I32, 2}, {450, RK::I16}};
// The last run ends at 5396 + 256 * 4 = 6420, the shortest block accepted. Bytes 12 to 4107 are
// left alone.
constexpr ResFieldRun kWeav[] = {{0, RK::I16, 6}, {4108, RK::I16, 2}, {5136, RK::I32}, {5396, RK::I32, 256}};
constexpr ResFieldRun kQwmxHead[] = {
    {0, RK::I16, 2}, {68, RK::X80, 6}, {204, RK::X80, 60}, {924, RK::I16, 4}, {932, RK::X80}};
constexpr ResFieldRun kQwepHead[] = {
    {0, RK::I16, 2}, {4, RK::X80, 8}, {100, RK::I16, 10}, {2350, RK::I16, 1025}};

// ---- Records repeated by a count or by the length.

constexpr ResFieldRun kEncvEntry[] = {{8, RK::I32}, {12, RK::I16, 2}};
constexpr ResFieldRun kFencEntry[] = {{2, RK::I16, 3}, {8, RK::I32, 2}};
constexpr ResFieldRun kAnnoEntry[] = {{0, RK::I16, 4}};
constexpr ResFieldRun kFlotHead[] = {{0, RK::I16, 2}, {6, RK::I16}, {8, RK::I32}, {12, RK::I16, 2}};
constexpr ResFieldRun kLiteHead[] = {{0, RK::I16, 2}, {4, RK::I32, 14}};
constexpr ResFieldRun kQwraHead[] = {{0, RK::I16, 4}, {8, RK::I32, 2}, {16, RK::I32, 4}};
constexpr ResFieldRun kQwraStop[] = {{0, RK::I16, 2}, {4, RK::I32, 3}};
constexpr ResFieldRun kQwraStep[] = {{0, RK::I16, 2}, {4, RK::I32}};
constexpr ResFieldRun kP3bpHead[] = {{2, RK::I32, 2}, {10, RK::I16, 2}};
constexpr ResFieldRun kQwcmEntry[] = {{0, RK::I32, 2}, {10, RK::I16, 2}};
// Bytes 0 and 9 of each 10-byte record are left alone. The two values start at the odd offsets 1
// and 5, so they are not aligned.
constexpr ResFieldRun kGuidEntry[] = {{1, RK::I32, 2}};
constexpr ResFieldRun kP5reEntry[] = {{0, RK::I32, 6}};
constexpr ResFieldRun kResShortAtZero[] = {{0, RK::I16}};
constexpr ResFieldRun kResTwoShorts[] = {{0, RK::I16, 2}};
constexpr ResFieldRun kPobjHead[] = {{0, RK::I16, 2}, {6, RK::I16, 2}};

// Palette objects: further fields by kind and sub-kind.
struct ResPaletteObjectCase {
    // Compared with the block's first two shorts in machine order. The offsets in `fields` count
    // from the start of the block, not from the end of the head.
    int32_t kind;
    int32_t sub_kind;
    std::span<const ResFieldRun> fields;
};
constexpr ResFieldRun kPobj00[] = {{76, RK::I16}, {80, RK::I16, 7}};
constexpr ResFieldRun kPobj18[] = {{76, RK::I32, 3}, {88, RK::I16, 4}};
constexpr ResFieldRun kPobj111[] = {{74, RK::I32}, {78, RK::I16, 2}};
constexpr ResFieldRun kPobj112[] = {{76, RK::I16, 2}};
constexpr ResFieldRun kPobj118[] = {{74, RK::I32}};
constexpr ResFieldRun kPobj122[] = {{74, RK::I16, 3}};
constexpr ResFieldRun kPobj123[] = {{74, RK::I16, 2}};
constexpr ResFieldRun kPobj126[] = {{74, RK::I16, 8}};
constexpr ResFieldRun kPobj127[] = {{74, RK::I16, 4}};
constexpr ResFieldRun kPobj32[] = {{74, RK::I16, 6}, {88, RK::I16, 7}};
constexpr ResPaletteObjectCase kPaletteObjectCases[] = {
    {0, 0, kPobj00},   {1, 8, kPobj18},   {1, 11, kPobj111}, {1, 12, kPobj112},
    {1, 18, kPobj118}, {1, 22, kPobj122}, {1, 23, kPobj123}, {1, 24, kPobj123},
    {1, 26, kPobj126}, {1, 27, kPobj127}, {3, 2, kPobj32}};

// Separation-table curve groups: {start, points}.
constexpr int32_t kQwepCurves[][2] = {{478, 11},  {652, 11},  {826, 11},  {1000, 11},
                                      {1174, 21}, {1468, 21}, {1762, 21}, {2056, 21}};

// The rectangle is read before its own four shorts are swapped; read afterwards, it would be in
// the wrong order during the second pass.
void res_picture_layout(ResBlockFields& f)
{
    const int64_t top = f.machine16(0), left = f.machine16(2);
    const int64_t bottom = f.machine16(4), right = f.machine16(6);
    f.i16(0, 4);
    const int64_t area = (right - left) * (bottom - top);
    const int64_t pixel_bytes = f.length() - 8;
    // The depth follows from the bytes available per pixel, the deeper case first because it also
    // satisfies the other test. For 10 by 20 pixels the area is 200: 800 bytes after the rectangle
    // are taken as longs, 400 as shorts, and 200 need no swap. The count comes from the length, so
    // bytes beyond the area are converted too. An empty rectangle has area 0 and takes the 32-bit
    // case.
    if (pixel_bytes >= 4 * area)
        f.i32(8, pixel_bytes / 4);
    else if (pixel_bytes >= 2 * area)
        f.i16(8, pixel_bytes / 2);
}

void res_gradation_layout(ResBlockFields& f)
{
    // Kind 3 is recognised in either order, so both directions agree.
    const bool stops = f.stored_le16(0) == 3 || f.stored_be16(0) == 3;
    f.runs(0, kQwraHead);
    const int64_t length = f.length();
    if (!stops) {
        f.i32(32, (length - 32) / 4);
        return;
    }
    // The 32-byte head, n stops of 16 bytes and n - 1 steps of 8 add up to 24 + 24 * n. A 96-byte
    // block gives n = 3: stops from 32 to 80, steps from 80 to 96.
    const int64_t n = (length - 24) / 24;
    f.records(32, n, 16, kQwraStop);
    f.records(32 + 16 * n, n - 1, 8, kQwraStep);
}

void res_colour_grid_layout(ResBlockFields& f)
{
    // Held in 64 bits so that the cube below can't overflow: even 32767 cubed times 4 fits. With c
    // = 9 the grid has 729 * 4 = 2916 shorts and ends at 1436 + 5832 = 7268.
    const int64_t c = f.machine16(2);
    f.runs(0, kQwmxHead);
    if (c >= 1)
        f.i16(1436, c * c * c * 4);
}

void res_separation_table_layout(ResBlockFields& f)
{
    f.runs(0, kQwepHead);
    // A group is a short, three X80 values from start + 2 and its points from start + 42. With 11
    // points it takes 42 + 132 = 174 bytes, so the group at 478 ends where the next begins, at
    // 652. The last ends at 2350, where the head's 1025 shorts start.
    for (const auto& [start, points] : kQwepCurves) {
        f.i16(start);
        const ResFieldRun curve[] = {{start + 2, RK::X80, 3}, {start + 42, RK::X80, points}};
        f.runs(0, curve);
    }
}

void res_palette_object_layout(ResBlockFields& f)
{
    const int32_t kind = f.machine16(0), sub_kind = f.machine16(2);
    f.runs(0, kPobjHead);
    // The pairs in the table are distinct, so at most one case applies. An object with an unlisted
    // pair has just its head converted and is still accepted.
    for (const ResPaletteObjectCase& c : kPaletteObjectCases)
        if (c.kind == kind && c.sub_kind == sub_kind)
            f.runs(0, c.fields);
}

// A count at `count_offset` in machine order, then `head`, then that many
// records of `size` bytes from `base`.
void res_counted_records(ResBlockFields& f, int64_t count_offset, std::span<const ResFieldRun> head,
                         int64_t base, int64_t size, std::span<const ResFieldRun> entry)
{
    // Must come before the head, whose first short is this count in every layout that calls here.
    const int64_t n = f.machine16(count_offset);
    f.runs(0, head);
    f.records(base, n, size, entry);
}

// Lays out a block of type `code` on `f`; false for a type without fields.
bool res_lay_out(uint32_t code, ResBlockFields& f)
{
    const int64_t length = f.length();
    // True means that the type is known, not that the block fits; the caller asks fits()
    // afterwards. In the cases that take their count from the length, the division drops a partial
    // unit at the end, which stays unconverted.
    switch (code) {
    case OktFourCC("nrct"):
    case OktFourCC("PLOC"):
    case OktFourCC("FHUF"):
    case OktFourCC("PLYT"):
        f.i16(0, length / 2);
        return true;
    case OktFourCC("QWKT"):
    case OktFourCC("ITEM"):
    case OktFourCC("BTST"):
    case OktFourCC("ThSz"):
        f.i32(0, length / 4);
        return true;
    case OktFourCC("SLDS"):
        f.runs(0, kSlds);
        return true;
    case OktFourCC("QWVG"):
    case OktFourCC("BCVG"):
        f.runs(0, kBrushVariant);
        return true;
    case OktFourCC("QWPG"):
        f.runs(0, kQwpg);
        return true;
    case OktFourCC("PTRP"):
        f.runs(0, kPtrp);
        return true;
    case OktFourCC("NEWP"):
        f.runs(0, kNewp);
        return true;
    case OktFourCC("DTAB"):
        // Blocks of 1000 bytes or more are accepted without any swap.
        if (length < 1000)
            f.i16(0, length / 2);
        return true;
    case OktFourCC("ARPL"):
        // Whole 16-byte records of four longs: 40 bytes give 2 * 4 = 8 longs, and the last 8 bytes
        // are left alone.
        f.i32(0, length / 16 * 4);
        return true;
    case OktFourCC("ENCV"):
        res_counted_records(f, 0, kResTwoShorts, 4, 20, kEncvEntry);
        return true;
    case OktFourCC("FENC"):
        f.records(0, length / 16, 16, kFencEntry);
        return true;
    case OktFourCC("PST2"):
        f.runs(0, kResShortAtZero);
        f.i32(2, (length - 2) / 4);
        return true;
    case OktFourCC("LITP"):
    case OktFourCC("BIWP"):
    case OktFourCC("PSTS"):
        f.runs(0, kResFiveShorts);
        return true;
    case OktFourCC("LITE"):
        f.runs(0, kLiteHead);
        // Records of 80 bytes, 20 longs each, follow the 60-byte head: a length of 250 gives 2 *
        // 20 = 40 longs and leaves 30 bytes.
        f.i32(60, (length - 60) / 80 * 20);
        return true;
    case OktFourCC("QWEP"):
        res_separation_table_layout(f);
        return true;
    case OktFourCC("QWMX"):
        res_colour_grid_layout(f);
        return true;
    case OktFourCC("ANNO"):
        f.records(0, length / 40, 40, kAnnoEntry);
        return true;
    case OktFourCC("FLOT"):
    case OktFourCC("FLO2"):
        f.runs(0, kFlotHead);
        f.i16(16, (length - 16) / 2);
        return true;
    case OktFourCC("IPAR"):
        f.runs(0, kIpar);
        return true;
    case OktFourCC("PCOL"):
        f.runs(0, kPcol);
        return true;
    case OktFourCC("PPIC"):
        f.runs(0, kPpic);
        return true;
    case OktFourCC("P3BS"):
    case OktFourCC("P3P8"):
        f.runs(0, kResRectAtZero);
        return true;
    case OktFourCC("P3BB"):
    case OktFourCC("P3PC"):
    case OktFourCC("X3IN"):
    case OktFourCC("QWBI"):
    case OktFourCC("QWPI"):
    case OktFourCC("QWRI"):
    case OktFourCC("SESP"):
    case OktFourCC("QWWI"):
    case OktFourCC("PICH"):
        res_picture_layout(f);
        return true;
    case OktFourCC("QWRA"):
        res_gradation_layout(f);
        return true;
    case OktFourCC("P3BP"): {
        // A single byte has no order, so this test gives the same answer in both directions.
        const bool array = f.byte(0) == 0;
        f.runs(0, kP3bpHead);
        if (array)
            f.i32(14, (length - 14) / 4);
        return true;
    }
    case OktFourCC("SCDA"):
        f.i16(0, 8);
        f.i32(16, (length - 16) / 4);
        return true;
    case OktFourCC("WEAV"):
        f.runs(0, kWeav);
        return true;
    case OktFourCC("QWCM"):
        res_counted_records(f, 0, kResShortAtZero, 2, 46, kQwcmEntry);
        return true;
    case OktFourCC("P3IN"):
        f.runs(0, kP3in);
        return true;
    case OktFourCC("RULR"):
        f.runs(0, kRulr);
        return true;
    case OktFourCC("GUID"):
        // Every guide's two positions, each reversed once.
        f.records(0, length / 10, 10, kGuidEntry);
        return true;
    case OktFourCC("NETP"):
        f.runs(0, kResShortAtTwo);
        return true;
    case OktFourCC("SHPF"):
        f.runs(0, kShpf);
        return true;
    case OktFourCC("P5RE"):
        res_counted_records(f, 0, kResTwoShorts, 14, 42, kP5reEntry);
        return true;
    case OktFourCC("POBJ"):
        res_palette_object_layout(f);
        return true;
    case OktFourCC("PGFL"):
        f.runs(0, kPgfl);
        return true;
    case OktFourCC("P5LB"):
        f.runs(0, kP5lb);
        return true;
    case OktFourCC("MASK"):
        f.runs(0, kMask);
        return true;
    case OktFourCC("STRK"):
        f.runs(0, kResShortAtZero);
        // Whole records of 28 bytes, seven longs each, after the leading short.
        f.i32(2, (length - 2) / 28 * 7);
        return true;
    case OktFourCC("WCPS"):
        f.runs(0, kWcps);
        return true;
    case OktFourCC("PGPS"):
        f.runs(0, kPgps);
        return true;
    case OktFourCC("QWVE"):
        f.runs(0, kQwve);
        return true;
    case OktFourCC("SKPS"):
        f.runs(0, kSkps);
        return true;
    case OktFourCC("PRTS"):
        f.runs(0, kPrts);
        return true;
    case OktFourCC("BLSE"):
        // Absent data are accepted as they are.
        if (length > 0)
            f.runs(0, kBlse);
        return true;
    case OktFourCC("DDSS"):
        // Without this test the layout would reach byte 12 and an empty block would be refused.
        if (length > 0)
            f.runs(0, kDdss);
        return true;
    default:
        return false;
    }
}

} // namespace

int32_t convert_resource_byte_order(int32_t direction, int32_t type_index, int32_t length, void* data)
{
    // The low 16 bits alone select the type: 0x10005 means entry 5, and a negative index turns
    // into a large positive one instead of reading before the table.
    const int index = int(uint16_t(type_index));
    if (index >= kResourceTypeCount)
        return 1;
    // Tested after the index, so a type outside the table reports 1 even with a bad length.
    if (length < 0 || (!data && length > 0))
        return 0;
    const uint32_t code = resource_type_table[index];
    auto* bytes = static_cast<uint8_t*>(data);
    // Any direction other than kToFileOrder counts as conversion to machine order.
    const bool to_machine = direction != kToFileOrder;
    ResBlockFields measure(bytes, length, to_machine, false);
    // A type without a layout counts as success, with its bytes unchanged.
    if (!res_lay_out(code, measure))
        return 1;
    if (!measure.fits())
        return 0;
    ResBlockFields apply(bytes, length, to_machine, true);
    // The result needs no check: the code, length and counts are those the measuring pass has just
    // accepted.
    res_lay_out(code, apply);
    return 1;
}

// Passes the result on unchanged: 0 for a refused block, 1 otherwise.
int32_t resource_convert_callback(int32_t direction, int32_t type_index, int32_t length, void* data)
{
    return convert_resource_byte_order(direction, type_index, length, data);
}
