// Kromble formulas: compiling a formula of 60 instructions (calls, nested
// parentheses, operators of three precedences, variables and statements),
// whose limit is 50 µs a compilation (items are instructions); and running
// formulas over a 4000 x 3000 canvas (items are pixels): red = green and
// red = mix (red, blue, x) beside the same formulas written as plain loops
// over the same rows with the same saturation (the run should reach half of
// them) and beside the bare row pass, and a 12-instruction formula with pow,
// a sine wave, noise, distance and angle. Run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"

#include "color/kromble_code.h"
#include "color/kromble_compiler.h"
#include "color/kromble_engine.h"
#include "platform/okt_fixmath.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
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

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

// The canvas every run works on, made once.
DocumentRecord* canvas()
{
    static DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 1);
    return document;
}

KrombleArea whole_canvas()
{
    return KrombleArea{canvas(), 0, 0, kHeight, kWidth, kHeight, kWidth};
}

// Compiles `formula` (freeing its tokens) and runs it over the canvas once a
// pass; the code stays in the compiler's buffer until the next compilation.
void run_formula(benchmark::State& state, CircularList* formula, int32_t instructions)
{
    set_alerts_silent(true);
    KrombleInstruction* code = nullptr;
    int32_t count = 0;
    const bool compiled = kromble_compile(formula, &code, &count);
    kromble_free_tokens(formula);
    if (!compiled || count != instructions) {
        state.SkipWithError("the formula does not compile to the instructions it is meant to");
        return;
    }
    const KrombleArea area = whole_canvas();
    for (auto _ : state)
        if (!kromble_run(&area, nullptr, code, int16_t(count)))
            state.SkipWithError("the run failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}

// Every row of the canvas out and back through the plain loop `change`.
template <class Change> void run_rows(benchmark::State& state, Change change)
{
    TileGrid* plane = &canvas()->color_plane;
    std::vector<uint32_t> row(static_cast<size_t>(kWidth));
    for (auto _ : state)
        for (int16_t y = 0; y < kHeight; ++y) {
            if (!tile_grid_get_row(plane, y, 0, kWidth, row.data()))
                std::abort();
            change(row.data(), y);
            if (!tile_grid_put_row(plane, y, 0, kWidth, row.data()))
                std::abort();
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
}

// The byte table, x row and byte store of the engine, written out by hand.
struct HandTables {
    int16_t byte[256];
    std::vector<int16_t> x = std::vector<int16_t>(size_t(kWidth));
    HandTables()
    {
        for (int b = 0; b < 256; ++b)
            byte[b] = int16_t(OktFixRatio(int16_t(b), 255) >> 4);
        for (int i = 0; i < kWidth; ++i)
            x[size_t(i)] = int16_t(OktFixRatio(int16_t(i), kWidth) >> 4);
    }
};

inline uint32_t store_byte(int32_t v)
{
    const int32_t c = (v * 255 + 2048) >> 12;
    return uint32_t(c < 0 ? 0 : c > 255 ? 255 : c);
}

inline int32_t saturate(int32_t v)
{
    return v > 32767 ? 32767 : v < -32768 ? -32768 : v;
}

void BM_KrombleBareRows(benchmark::State& state)
{
    run_rows(state, [](uint32_t*, int16_t) {});
}
BENCHMARK(BM_KrombleBareRows)->Unit(benchmark::kMillisecond);

void BM_KrombleRedIsGreen(benchmark::State& state)
{
    CircularList formula;
    list_init(&formula);
    add(&formula, kKrombleImageAFirst);
    add(&formula, kKrombleAssignment);
    add(&formula, kKrombleImageAFirst + 1);
    add(&formula, kKrombleEnd);
    run_formula(state, &formula, 1);
}
BENCHMARK(BM_KrombleRedIsGreen)->Unit(benchmark::kMillisecond);

void BM_HandRedIsGreen(benchmark::State& state)
{
    static const HandTables tables;
    run_rows(state, [](uint32_t* row, int16_t) {
        for (int32_t i = 0; i < kWidth; ++i) {
            const uint32_t p = row[i];
            row[i] = (p & 0xFF00FFFFu) | store_byte(tables.byte[(p >> 8) & 0xFF]) << 16;
        }
    });
}
BENCHMARK(BM_HandRedIsGreen)->Unit(benchmark::kMillisecond);

void BM_KrombleRedIsMixRedBlueX(benchmark::State& state)
{
    CircularList formula;
    list_init(&formula);
    add(&formula, kKrombleImageAFirst);
    add(&formula, kKrombleAssignment);
    add(&formula, kKrombleMix);
    add(&formula, kKrombleOpenParenthesis);
    add(&formula, kKrombleImageAFirst);
    add(&formula, kKrombleArgumentSeparator);
    add(&formula, kKrombleImageAFirst + 2);
    add(&formula, kKrombleArgumentSeparator);
    add(&formula, kKrombleXPosition);
    add(&formula, kKrombleCloseParenthesis);
    add(&formula, kKrombleEnd);
    run_formula(state, &formula, 2);
}
BENCHMARK(BM_KrombleRedIsMixRedBlueX)->Unit(benchmark::kMillisecond);

void BM_HandRedIsMixRedBlueX(benchmark::State& state)
{
    static const HandTables tables;
    run_rows(state, [](uint32_t* row, int16_t) {
        for (int32_t i = 0; i < kWidth; ++i) {
            const uint32_t p = row[i];
            const int32_t red = tables.byte[(p >> 16) & 0xFF], blue = tables.byte[p & 0xFF];
            const int32_t mixed = saturate((((red - blue) * tables.x[size_t(i)] + 2048) >> 12) + blue);
            row[i] = (p & 0xFF00FFFFu) | store_byte(mixed) << 16;
        }
    });
}
BENCHMARK(BM_HandRedIsMixRedBlueX)->Unit(benchmark::kMillisecond);

// red = pow ( distance , 0.5 ) * sine wave ( angle * 4 ) ;   pow, multiply, sine wave, multiply, move
// green = noise * 0.5 + green ;                               multiply, add, move
// blue = mix ( blue , red , distance ) ;                      mix, move
// blue add-to 0.1                                             add, move
void BM_KrombleTwelveInstructions(benchmark::State& state)
{
    CircularList formula;
    list_init(&formula);
    const int16_t red = kKrombleImageAFirst, green = red + 1, blue = red + 2;
    const struct {
        int16_t code, value;
    } tokens[] = {
        {red, 0},
        {kKrombleAssignment, 0},
        {kKromblePow, 0},
        {kKrombleOpenParenthesis, 0},
        {kKrombleDistance, 0},
        {kKrombleArgumentSeparator, 0},
        {kKrombleNumberToken, 2048},
        {kKrombleCloseParenthesis, 0},
        {kKrombleMultiplication, 0},
        {kKrombleSineWave, 0},
        {kKrombleOpenParenthesis, 0},
        {kKrombleAngle, 0},
        {kKrombleMultiplication, 0},
        {kKrombleNumberToken, 16384},
        {kKrombleCloseParenthesis, 0},
        {kKrombleStatementSeparator, 0},
        {green, 0},
        {kKrombleAssignment, 0},
        {kKrombleNoisePerPixel, 0},
        {kKrombleMultiplication, 0},
        {kKrombleNumberToken, 2048},
        {kKrombleAddition, 0},
        {green, 0},
        {kKrombleStatementSeparator, 0},
        {blue, 0},
        {kKrombleAssignment, 0},
        {kKrombleMix, 0},
        {kKrombleOpenParenthesis, 0},
        {blue, 0},
        {kKrombleArgumentSeparator, 0},
        {red, 0},
        {kKrombleArgumentSeparator, 0},
        {kKrombleDistance, 0},
        {kKrombleCloseParenthesis, 0},
        {kKrombleStatementSeparator, 0},
        {blue, 0},
        {kKrombleAddTo, 0},
        {kKrombleNumberToken, 410},
        {kKrombleEnd, 0},
    };
    for (const auto& t : tokens)
        add(&formula, t.code, t.value);
    run_formula(state, &formula, 12);
}
BENCHMARK(BM_KrombleTwelveInstructions)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 2);
}
