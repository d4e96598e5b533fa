// A 4000 x 3000 floater turned 30 degrees about its centre and rendered again
// from its source (render_pending_transform: new planes, the resampling walk a
// row at a time, the old planes freed), nearest and bilinear, beside its
// limits measured in the same run: the simplest inverse-mapping loop over a
// plain uint32_t array (nearest and bilinear, one pixel at a time) and, where
// libvips is installed, its rotate of the same bytes as four 8-bit bands,
// single-threaded. Rates are output pixels per second on one thread; run it
// on one core (taskset -c) with VIPS_CONCURRENCY=1:
//   --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/vips_anchor.h"
#include "layers/floater_transform.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kSourceWidth = 4000;
constexpr int16_t kSourceHeight = 3000;
constexpr double kDegrees = 30.0;

// The turn about the picture's centre, backward matrix as the editors compute it.
FloaterTransform turned_transform()
{
    FloaterTransform t = identity_floater_transform((kSourceWidth / 2) << 16, (kSourceHeight / 2) << 16);
    const double r = kDegrees * M_PI / 180.0;
    t.forwards_xx = t.forwards_yy = int32_t(std::lround(std::cos(r) * 65536.0));
    t.forwards_xy = -int32_t(std::lround(std::sin(r) * 65536.0));
    t.forwards_yx = int32_t(std::lround(std::sin(r) * 65536.0));
    update_backwards_matrix(&t);
    return t;
}

struct TransformScene {
    DocumentRecord* document = nullptr;
    FloaterRecord* source = nullptr;
    FloaterRecord* turned = nullptr;
    int64_t output_pixels = 0;
};

TransformScene& scene()
{
    static TransformScene s = [] {
        TransformScene made;
        made.document = picture_new_default(kSourceHeight, kSourceWidth, nullptr, 0x00FFFFFF, 0);
        if (made.document == nullptr)
            std::abort();
        g_front_document = made.document;
        const OktRect all{0, 0, kSourceHeight, kSourceWidth};
        made.source = layer_new_for_rect(made.document, all, 0xFF000000);
        if (made.source == nullptr)
            std::abort();
        made.source->h = int16_t(-made.source->content_h);
        made.source->v = int16_t(-made.source->content_v);
        made.source->bounds = all;
        std::vector<uint32_t> row(kSourceWidth);
        for (int16_t y = 0; y < kSourceHeight; ++y) {
            for (int32_t x = 0; x < kSourceWidth; ++x)
                row[size_t(x)] = bench_planes::pixel(7, y, x) & 0x00FFFFFF;
            if (!tile_grid_put_row(&made.source->color_plane, int16_t(y - made.source->v),
                                   int16_t(-made.source->h), kSourceWidth, row.data()))
                std::abort();
        }
        made.turned = new_transformed_floater(made.source, nullptr, turned_transform(), 0, 0);
        if (made.turned == nullptr)
            std::abort();
        made.output_pixels = int64_t(made.turned->bounds.right - made.turned->bounds.left) *
                             (made.turned->bounds.bottom - made.turned->bounds.top);
        return made;
    }();
    return s;
}

void BM_RenderPendingTransform(benchmark::State& state)
{
    TransformScene& s = scene();
    s.turned->transform_interpolation = int16_t(state.range(0));
    for (auto _ : state)
        if (!render_pending_transform(s.turned))
            state.SkipWithError("render_pending_transform failed");
    state.SetItemsProcessed(state.iterations() * s.output_pixels);
    state.SetLabel(state.range(0) == 0 ? "nearest" : "bilinear");
}
BENCHMARK(BM_RenderPendingTransform)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The simplest inverse-mapping loop: every output pixel mapped back in
// doubles and read from a plain array, one at a time.
void BM_SimplestInverseLoop(benchmark::State& state)
{
    std::vector<uint32_t> source(size_t(kSourceWidth) * kSourceHeight);
    for (int32_t y = 0; y < kSourceHeight; ++y)
        for (int32_t x = 0; x < kSourceWidth; ++x)
            source[size_t(y) * kSourceWidth + size_t(x)] = bench_planes::pixel(7, y, x) & 0x00FFFFFF;
    const double r = kDegrees * M_PI / 180.0, c = std::cos(r), sn = std::sin(r);
    const double cx = kSourceWidth / 2.0, cy = kSourceHeight / 2.0;
    const int32_t out_w = int32_t(std::ceil(kSourceWidth * c + kSourceHeight * sn));
    const int32_t out_h = int32_t(std::ceil(kSourceWidth * sn + kSourceHeight * c));
    std::vector<uint32_t> out(size_t(out_w) * out_h);
    const bool bilinear = state.range(0) != 0;
    for (auto _ : state) {
        for (int32_t y = 0; y < out_h; ++y)
            for (int32_t x = 0; x < out_w; ++x) {
                const double dx = x - out_w / 2.0, dy = y - out_h / 2.0;
                const double u = c * dx + sn * dy + cx, v = -sn * dx + c * dy + cy;
                uint32_t pixel = 0xFF000000;
                if (!bilinear) {
                    const auto iu = int32_t(std::floor(u)), iv = int32_t(std::floor(v));
                    if (iu >= 0 && iv >= 0 && iu < kSourceWidth && iv < kSourceHeight)
                        pixel = source[size_t(iv) * kSourceWidth + size_t(iu)];
                } else {
                    const double su = u - 0.5, sv = v - 0.5;
                    const auto iu = int32_t(std::floor(su)), iv = int32_t(std::floor(sv));
                    if (iu >= 0 && iv >= 0 && iu < kSourceWidth - 1 && iv < kSourceHeight - 1) {
                        const double fu = su - iu, fv = sv - iv;
                        const uint32_t* p = &source[size_t(iv) * kSourceWidth + size_t(iu)];
                        pixel = 0;
                        for (int shift = 0; shift < 32; shift += 8) {
                            const auto b = [shift](uint32_t w) { return double((w >> shift) & 0xFF); };
                            const double top = b(p[0]) + (b(p[1]) - b(p[0])) * fu;
                            const double bottom =
                                b(p[kSourceWidth]) + (b(p[kSourceWidth + 1]) - b(p[kSourceWidth])) * fu;
                            pixel |= uint32_t(top + (bottom - top) * fv + 0.5) << shift;
                        }
                    }
                }
                out[size_t(y) * out_w + size_t(x)] = pixel;
            }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(out_w) * out_h);
    state.SetLabel(bilinear ? "bilinear" : "nearest");
}
BENCHMARK(BM_SimplestInverseLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef LUMARTI_BENCH_HAVE_VIPS
// The outside anchor: libvips' rotate of the same bytes (four 8-bit bands, its
// default bilinear interpolator), every output pixel formed strip by strip
// through a region.
void BM_VipsRotate(benchmark::State& state)
{
    std::vector<uint32_t> words(size_t(kSourceWidth) * kSourceHeight);
    for (int32_t y = 0; y < kSourceHeight; ++y)
        for (int32_t x = 0; x < kSourceWidth; ++x)
            words[size_t(y) * kSourceWidth + size_t(x)] = bench_planes::pixel(7, y, x) & 0x00FFFFFF;
    VipsImage* in = vips_image_new_from_memory(words.data(), words.size() * sizeof(uint32_t), kSourceWidth,
                                               kSourceHeight, 4, VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    if (in == nullptr || vips_rotate(in, &out, kDegrees, nullptr) != 0) {
        state.SkipWithError(vips_error_buffer());
    } else {
        form_vips_strips(state, out);
    }
    for (VipsImage* image : {out, in})
        if (image != nullptr)
            g_object_unref(image);
}
#else
void BM_VipsRotate(benchmark::State& state)
{
    skip_vips_anchor(state);
}
#endif
BENCHMARK(BM_VipsRotate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return run_vips_anchored_benchmarks(argc, argv);
}
