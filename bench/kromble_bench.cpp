// Kromble formulas: compiling a formula of 60 instructions (calls, nested
// parentheses, operators of three precedences, variables and statements),
// whose limit is 50 µs a compilation. Items are instructions; run it on one
// core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "color/kromble_code.h"
#include "color/kromble_compiler.h"
#include "toolkit/user_abort.h"

namespace {

constexpr double kCompileLimitNs = 50000.0;

// Appends the token, its name the token's own text.
void add(CircularList* formula, int16_t code, int16_t value = 0, const char* text = "t")
{
    uint8_t name[32];
    name[0] = uint8_t(std::strlen(text));
    std::memcpy(name + 1, text, name[0]);
    KrombleToken* token = kromble_new_token(code, value, name, 0);
    if (token == nullptr)
        std::abort();
    kromble_append_token(formula, token);
}

// Ten pairs of statements, for ten variables v:
//   v = min ( red , ( green + blue ) ) * 0.5 ;   (add, min, multiply, move: 4)
//   red add-to v ;                                (add, move: 2)
// 10 x 6 = 60 instructions.
void build_sixty(CircularList* formula)
{
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    for (const char* v : names) {
        add(formula, kKrombleVariableToken, 0, v);
        add(formula, kKrombleAssignment);
        add(formula, kKrombleMin);
        add(formula, kKrombleOpenParenthesis);
        add(formula, kKrombleImageAFirst);
        add(formula, kKrombleArgumentSeparator);
        add(formula, kKrombleOpenParenthesis);
        add(formula, kKrombleImageAFirst + 1);
        add(formula, kKrombleAddition);
        add(formula, kKrombleImageAFirst + 2);
        add(formula, kKrombleCloseParenthesis);
        add(formula, kKrombleCloseParenthesis);
        add(formula, kKrombleMultiplication);
        add(formula, kKrombleNumberToken, 2048);
        add(formula, kKrombleStatementSeparator);
        add(formula, kKrombleImageAFirst);
        add(formula, kKrombleAddTo);
        add(formula, kKrombleVariableToken, 0, v);
        add(formula, kKrombleStatementSeparator);
    }
    add(formula, kKrombleEnd);
}

void BM_KrombleCompile60(benchmark::State& state)
{
    set_alerts_silent(true);
    CircularList formula;
    list_init(&formula);
    build_sixty(&formula);
    KrombleInstruction* code = nullptr;
    int32_t count = 0;
    if (!kromble_compile(&formula, &code, &count) || count != 60) {
        state.SkipWithError("the formula does not compile to 60 instructions");
        kromble_free_tokens(&formula);
        return;
    }
    for (auto _ : state) {
        const bool ok = kromble_compile(&formula, &code, &count);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(code);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["limit_ns"] = kCompileLimitNs;
    kromble_free_tokens(&formula);
}
BENCHMARK(BM_KrombleCompile60);

} // namespace

BENCHMARK_MAIN();
