// The fractal pattern maker at edges 512 and 2048: the whole synthesis
// (fractal_synthesize, quiet, mode 1) and its plane transform (fft_2d) beside
// a plain radix-2 transform of the same plane (rows, then each column copied
// out and back, one butterfly at a time) and, when FFTW is installed, FFTW's
// single-precision two-dimensional transform of it (planned with
// FFTW_MEASURE, in place). The limit: the synthesis within 3 times FFTW.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "materials/fractal_pattern.h"
#include "toolkit/random.h"

#if LUMARTI_BENCH_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

// Times a synthesis and three ways of transforming a square complex plane. The transforms all
// start from this generator's plane, which is the same on each call because the seed is fixed: the
// top 24 bits of the state, divided by 2^24 and less 0.5, give values from -0.5 up to just under
// 0.5. They then work in place, pass after pass, with tables, scratch space and plans made before
// the timed loop.
std::vector<FractalComplex> bench_plane(int32_t edge)
{
    std::vector<FractalComplex> plane(size_t(edge) * size_t(edge));
    uint32_t s = 1;
    for (FractalComplex& c : plane) {
        s = s * 1664525u + 1013904223u;
        c.re = float(s >> 8) / 16777216.0f - 0.5f;
        s = s * 1664525u + 1013904223u;
        c.im = float(s >> 8) / 16777216.0f - 0.5f;
    }
    return plane;
}

// The textbook transform: bit reversal, then log2 n stages, each twiddle
// taken from a table of n / 2 roots, complex products of four multiplications.
void plain_radix2(std::complex<float>* x, int32_t n, const std::vector<std::complex<float>>& roots)
{
    // j counts in bit-reversed order beside i, carrying from the top bit downwards. For n = 8 it
    // runs 4, 2, 6, 1, 5, 3, 7 as i goes from 1 to 7. n must be a power of two.
    for (int32_t i = 1, j = 0; i < n; ++i) {
        int32_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Swaps a pair once only: 1 and 4 change places at i = 1, and swapping again at i = 4
        // would undo it.
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (int32_t span = 2; span <= n; span <<= 1) {
        // One table serves all stages by striding through it. For n = 8 and span 4, step is 2 and
        // the butterflies use roots 0 and 2; k * step stays below n / 2.
        const int32_t half = span / 2, step = n / span;
        for (int32_t base = 0; base < n; base += span)
            for (int32_t k = 0; k < half; ++k) {
                const std::complex<float> t = x[base + k + half] * roots[size_t(k * step)];
                // The difference is stored first, while x[base + k] still holds its old value.
                x[base + k + half] = x[base + k] - t;
                x[base + k] += t;
            }
    }
}

// Transforms the rows where they lie, then the columns by way of the column buffer, which must
// hold n values.
void plain_radix2_2d(std::complex<float>* plane, int32_t n, const std::vector<std::complex<float>>& roots,
                     std::vector<std::complex<float>>& column)
{
    for (int32_t r = 0; r < n; ++r)
        plain_radix2(plane + size_t(r) * size_t(n), n, roots);
    for (int32_t c = 0; c < n; ++c) {
        for (int32_t r = 0; r < n; ++r)
            column[size_t(r)] = plane[size_t(r) * size_t(n) + size_t(c)];
        plain_radix2(column.data(), n, roots);
        for (int32_t r = 0; r < n; ++r)
            plane[size_t(r) * size_t(n) + size_t(c)] = column[size_t(r)];
    }
}

void BM_FractalSynthesize(benchmark::State& state)
{
    const int16_t edge = int16_t(state.range(0));
    std::vector<uint32_t> pixels(size_t(edge) * size_t(edge));
    // Fixes the random state once per call, outside the loop, so that a run starts from a known
    // point.
    g_randomState = 12345;
    g_randomSeeded = 1;
    for (auto _ : state) {
        const bool made = fractal_synthesize(-1.5f, 1.0f, 0.0f, 1.0f, 0.0f, edge, nullptr, true,
                                             pixels.data(), kFractalModeGrey);
        benchmark::DoNotOptimize(made);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_FractalSynthesize)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_FractalPlaneTransform(benchmark::State& state)
{
    const int32_t edge = int32_t(state.range(0));
    std::vector<FractalComplex> plane = bench_plane(edge);
    for (auto _ : state) {
        const bool done = fft_2d(plane.data(), edge, 0, true);
        benchmark::DoNotOptimize(done);
        benchmark::DoNotOptimize(plane.data());
    }
}
BENCHMARK(BM_FractalPlaneTransform)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_PlainRadix2Plane(benchmark::State& state)
{
    const int32_t edge = int32_t(state.range(0));
    std::vector<FractalComplex> source = bench_plane(edge);
    std::vector<std::complex<float>> plane(source.size());
    for (size_t k = 0; k < source.size(); ++k)
        plane[k] = {source[k].re, source[k].im};
    std::vector<std::complex<float>> roots(static_cast<size_t>(edge / 2));
    std::vector<std::complex<float>> column(static_cast<size_t>(edge));
    // The angle is positive, the same sign as FFTW_BACKWARD. At edge 512, entry 128 is a quarter
    // turn, i. Half a circle is enough, since the butterfly's subtraction supplies the negated
    // roots.
    for (int32_t k = 0; k < edge / 2; ++k)
        roots[size_t(k)] = std::polar(1.0f, float(2 * M_PI * k / edge));
    for (auto _ : state) {
        plain_radix2_2d(plane.data(), edge, roots, column);
        benchmark::DoNotOptimize(plane.data());
    }
}
BENCHMARK(BM_PlainRadix2Plane)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

#if LUMARTI_BENCH_HAVE_FFTW
void BM_FftwPlane(benchmark::State& state)
{
    const int32_t edge = int32_t(state.range(0));
    auto* plane =
        static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(edge) * size_t(edge)));
    // Planning with FFTW_MEASURE overwrites the array, so the plane is filled only afterwards.
    fftwf_plan plan = fftwf_plan_dft_2d(edge, edge, plane, plane, FFTW_BACKWARD, FFTW_MEASURE);
    std::vector<FractalComplex> source = bench_plane(edge);
    // A raw copy, which needs FractalComplex to be laid out as two floats, real part first, like
    // fftwf_complex.
    std::memcpy(plane, source.data(), source.size() * sizeof(FractalComplex));
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(plane);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(plane);
}
BENCHMARK(BM_FftwPlane)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
