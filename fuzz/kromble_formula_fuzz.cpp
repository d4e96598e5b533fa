// fuzz/kromble_formula_fuzz.cpp: Kromble formulas from outside, as a stored
// 'QWCM' resource and as token lists, through the reader and the compiler.
// The reader takes a resource exactly when its count fits the bytes; what it
// read writes back as the same records (links zero, names cut to 31); the
// compiler never gives more than 64 instructions, and every instruction it
// gives has an opcode of the table and source counts its operands hold. What
// compiles runs over a small area of a picture, with or without a second
// picture of another size as image B, and leaves the pixels outside the area
// as they were.
//
// Input: a mode byte and an area byte; mode 0 takes the rest as a 'QWCM'
// resource; otherwise the rest is read as tokens of 5 bytes each (code,
// value, name choice).
#include <cstring>
#include <iterator>
#include <vector>

#include "color/kromble_code.h"
#include "color/kromble_compiler.h"
#include "color/kromble_engine.h"
#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_support.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace {

// Names of variables the token lists draw from: distinct, equal up to their
// cut, empty and of the longest length byte.
const char* const kNames[] = {
    "a", "b", "c", "", "a b", "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvX", "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvY"};

class Formula {
  public:
    Formula() { list_init(&head_); }
    ~Formula() { kromble_free_tokens(&head_); }
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;
    CircularList* list() { return &head_; }

  private:
    CircularList head_;
};

// Mostly codes of the table, some just outside it and some anywhere.
int16_t token_code(uint8_t choice, uint16_t word)
{
    if (choice < 200)
        return int16_t(word % 92);
    if (choice < 230)
        return int16_t(int(word % 8) - 4);
    return int16_t(word);
}

void add_token(Formula& formula, FuzzInput& in)
{
    const uint8_t choice = in.Byte();
    const int16_t code = token_code(choice, in.Word());
    const int16_t value = int16_t(in.Word());
    const uint8_t name_choice = in.Byte();
    uint8_t name[256];
    const char* text = kNames[name_choice % std::size(kNames)];
    name[0] = uint8_t(std::strlen(text));
    std::memcpy(name + 1, text, name[0]);
    if (KrombleToken* token = kromble_new_token(code, value, name, uint8_t(name_choice % 5)))
        kromble_append_token(formula.list(), token);
}

void check_code(const KrombleInstruction* code, int32_t count)
{
    fuzz_check(count >= 0 && count <= kKrombleCodeCapacity, "at most 64 instructions");
    for (int32_t i = 0; i < count; ++i) {
        const KrombleInstruction& in = code[i];
        fuzz_check(in.opcode > 0 && in.opcode < kKrombleOpcodeCount, "an opcode of the table");
        fuzz_check(in.source_count >= 1 && in.source_count <= 3, "one to three sources");
        for (int16_t s = 0; s < in.source_count; ++s)
            fuzz_check(in.sources[s].kind >= kKrombleRed && in.sources[s].kind <= kKrombleAngleKind,
                       "every source of a kind the engine reads");
    }
}

void check_round_trip(CircularList* formula)
{
    const std::vector<uint8_t> bytes = kromble_write_formula(formula);
    fuzz_check(bytes.size() == 2 + kKrombleTokenWireSize * size_t(list_count(formula)),
               "2 + 46 x count bytes");
    Formula again;
    fuzz_check(kromble_read_formula(bytes, again.list()), "a written formula reads back");
    fuzz_check(kromble_write_formula(again.list()) == bytes, "and writes the same bytes");
}

// Image A's picture and image B's, of other sizes, made once.
constexpr int16_t kAHeight = 5, kAWidth = 6, kBHeight = 4, kBWidth = 7;

DocumentRecord* make_picture(int16_t height, int16_t width)
{
    DocumentRecord* picture = picture_new_default(height, width, nullptr, 0, 0);
    fuzz_check(picture != nullptr, "a picture is made");
    return picture;
}

// A pattern with every channel varied, written before each run.
uint32_t pattern(int16_t y, int16_t x)
{
    return (uint32_t(y) * 0x3B1F2D17u + uint32_t(x) * 0x1D0B6F43u) | 0x01010101u;
}

void fill(DocumentRecord* picture)
{
    uint32_t row[16];
    for (int16_t y = 0; y < picture->height; ++y) {
        for (int16_t x = 0; x < picture->width; ++x)
            row[x] = pattern(y, x);
        fuzz_check(tile_grid_put_row(&picture->color_plane, y, 0, picture->width, row), "a row is put");
    }
}

KrombleArea area_of(FloaterRecord* record, int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    return KrombleArea{record, top, left, bottom, right, int16_t(bottom - top), int16_t(right - left)};
}

// Runs the code over one of a few areas of A (the whole picture, one pixel,
// an inner part), with B absent, B whole, or B shifted against A; then checks
// that A's pixels outside the area are untouched.
void run_code(const KrombleInstruction* code, int32_t count, uint8_t choice)
{
    static DocumentRecord* const a = make_picture(kAHeight, kAWidth);
    static DocumentRecord* const b = make_picture(kBHeight, kBWidth);
    fill(a);
    fill(b);
    const KrombleArea areas[] = {area_of(a, 0, 0, kAHeight, kAWidth), area_of(a, 2, 3, 3, 4),
                                 area_of(a, 1, 1, 4, 5)};
    const KrombleArea seconds[] = {area_of(b, 0, 0, kBHeight, kBWidth), area_of(b, 2, 5, kBHeight, kBWidth)};
    const KrombleArea& area = areas[choice % 3];
    const int second = (choice / 3) % 3;
    const KrombleArea* area_b = second == 0 ? nullptr : &seconds[second - 1];
    (void)kromble_run(&area, area_b, code, int16_t(count));
    uint32_t row[16];
    for (int16_t y = 0; y < kAHeight; ++y) {
        fuzz_check(tile_grid_get_row(&a->color_plane, y, 0, kAWidth, row), "a row is read back");
        for (int16_t x = 0; x < kAWidth; ++x) {
            const bool inside = y >= area.top && y < area.bottom && x >= area.left && x < area.right;
            fuzz_check(inside || row[x] == pattern(y, x), "pixels outside the area are untouched");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_start_document_reading(); // the tile cache the pictures need, alerts silent
    FuzzInput in(data, size);
    const uint8_t mode = in.Byte();
    const uint8_t area_choice = in.Byte();
    Formula formula;
    if (mode == 0) {
        const size_t rest = in.RestSize();
        const bool read = kromble_read_formula({in.Rest(), rest}, formula.list());
        const bool fits =
            rest >= 2 && int16_t(in.Rest()[0] << 8 | in.Rest()[1]) >= 0 &&
            2 + kKrombleTokenWireSize * size_t(int16_t(in.Rest()[0] << 8 | in.Rest()[1])) <= rest;
        fuzz_check(read == fits, "a resource is read exactly when its count fits");
    } else {
        while (in.RestSize() > 0)
            add_token(formula, in);
    }
    check_round_trip(formula.list());
    KrombleInstruction* code = nullptr;
    int32_t count = -1;
    const bool compiled = kromble_compile(formula.list(), &code, &count);
    check_code(code, count);
    fuzz_check(!compiled || kromble_error_count() == 0, "success means no error was reported");
    if (compiled)
        run_code(code, count, area_choice);
    return 0;
}
