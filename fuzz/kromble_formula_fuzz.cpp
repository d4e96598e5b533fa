// fuzz/kromble_formula_fuzz.cpp: Kromble formulas from outside, as a stored
// 'QWCM' resource and as token lists, through the reader and the compiler.
// The reader takes a resource exactly when its count fits the bytes; what it
// read writes back as the same records (links zero, names cut to 31); the
// compiler never gives more than 64 instructions, and every instruction it
// gives has an opcode of the table and source counts its operands hold.
//
// Input: a mode byte; mode 0 takes the rest as a 'QWCM' resource; otherwise
// the rest is read as tokens of 5 bytes each (code, value, name choice).
#include <cstring>
#include <iterator>
#include <vector>

#include "color/kromble_code.h"
#include "color/kromble_compiler.h"
#include "fuzz/fuzz_support.h"
#include "toolkit/user_abort.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    FuzzInput in(data, size);
    const uint8_t mode = in.Byte();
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
    return 0;
}
