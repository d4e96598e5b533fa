// Text placement, in the same run as its references: a 1,000-character text in DejaVu Sans
// laid out at 24 points (every outline captured, placed, bounded and justified), beside
// FreeType loading the same 1,000 glyphs without scaling or hinting and walking their
// outlines (FT_Load_Glyph + FT_Outline_Decompose); and a text composited with a 4-pixel
// blurred fill, beside Blur8 alone on a mask of the same size.
// Run on one core: taskset -c 14 build/bench/text_placement_bench.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "raster/pixel_map_view.h"
#include "shapes/raster/scan_converter.h"
#include "text/glyphs/baseline_curve.h"
#include "text/glyphs/font_manager.h"
#include "text/text_placement.h"
#include "toolkit/font_list.h"
#include "toolkit/mb_chars.h"
#include "toolkit/qz_string.h"

#if LUMARTI_BENCH_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#endif

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// 1,000 characters of running text, a line break after every 60.
std::string thousand_characters()
{
    const std::string words = "The quick brown fox jumps over the lazy dog, 0123456789 times! ";
    std::string text;
    for (int i = 0; text.size() < 1000; ++i)
        text += (i + 1) % 61 == 0 ? '\r' : words[size_t(i) % words.size()];
    return text;
}

struct Fonts {
    FontManager manager;
    CFont* font = nullptr;
    Fonts()
    {
        g_isJapanese = 0;
        (void)make_shared_scan_converter();
        manager.Init(font_list_instance(), g_scan_converter);
        font = manager.FindFont(TQZString255("DejaVu Sans"));
    }
};

Fonts& fonts()
{
    static Fonts f;
    return f;
}

// A placement of the text at the size in pixels to the em, laid out once.
struct Placed {
    DTCurveTransformation curve;
    CTextPlacement placement{nullptr, nullptr, 0, &curve};
    Placed(const std::string& text, double pixels)
    {
        for (char c : text) {
            auto* g = new PlacedGlyph;
            g->character = uint8_t(c);
            g->owner = &placement;
            (void)placement.glyphs().Append(g);
        }
        AffineParts parts;
        parts.scale = pixels / 36.0;
        placement.SetTransformParts(parts);
        placement.SetOrigin({20, 40});
        (void)placement.SetFont(fonts().font);
    }
};

void BM_Relayout1000(benchmark::State& state)
{
    if (fonts().font == nullptr) {
        state.SkipWithError("no DejaVu Sans");
        return;
    }
    Placed text(thousand_characters(), 24);
    for (auto _ : state)
        benchmark::DoNotOptimize(text.placement.Relayout());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Relayout1000)->Unit(benchmark::kMillisecond);

// Two lines at 36 pixels to the em, their fill blurred by 4 pixels, composited once into a
// 1024 x 128 target so that the mask is made.
struct BlurredText {
    static constexpr int32_t kW = 1024, kH = 128;
    Placed text{"Blurred fills of text, composited\rthrough their cached masks", 36};
    PixelMapView view;
    BlurredText()
    {
        text.placement.SetFillBlur(4);
        view.Clear();
        view.Create32({0, 0, kW, kH});
        view.Fill32(0x00FFFFFF);
        (void)Composite();
    }
    ~BlurredText() { view.Release(); }
    bool Composite() { return text.placement.Composite(view, {0, 0, kW, kH}, FloatAffine{}); }
    double MaskPixels() const
    {
        const IntRect r = text.placement.fill_mask_rect();
        return double(r.Width()) * r.Height();
    }
};

void BM_BlurredFill4(benchmark::State& state)
{
    BlurredText blurred;
    for (auto _ : state)
        benchmark::DoNotOptimize(blurred.Composite());
    state.counters["mask_pixels"] = blurred.MaskPixels();
}
BENCHMARK(BM_BlurredFill4)->Unit(benchmark::kMillisecond);

// The blur alone, on a copy of the mask the blurred fill makes.
void BM_Blur8OfTheMask(benchmark::State& state)
{
    BlurredText blurred;
    const IntRect r = blurred.text.placement.fill_mask_rect();
    PixelMapView mask;
    mask.Clear();
    mask.Create8({0, 0, r.Width(), r.Height()});
    blurred.text.placement.fill_mask()->CopyTo(&mask);
    for (auto _ : state)
        mask.Blur8(4 << 16);
    state.counters["mask_pixels"] = blurred.MaskPixels();
    mask.Release();
}
BENCHMARK(BM_Blur8OfTheMask)->Unit(benchmark::kMillisecond);

#if LUMARTI_BENCH_HAVE_FREETYPE
// Outline procedures that count the pieces.
int count_point(const FT_Vector*, void* n)
{
    return ++*static_cast<int*>(n), 0;
}

// The glyphs of the same 1,000 characters loaded unscaled and unhinted, their outlines walked.
void BM_FreeTypeLoadAndDecompose1000(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFontFile, 0, &face) != 0) {
        state.SkipWithError("no DejaVuSans.ttf");
        return;
    }
    const std::string text = thousand_characters();
    FT_Outline_Funcs funcs{};
    funcs.move_to = funcs.line_to = count_point;
    funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void* n) { return ++*static_cast<int*>(n), 0; };
    funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* n) {
        return ++*static_cast<int*>(n), 0;
    };
    for (auto _ : state)
        for (char c : text) {
            FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(uint8_t(c))),
                          FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
            int n = 0;
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &n);
            benchmark::DoNotOptimize(n);
        }
    state.SetItemsProcessed(state.iterations() * 1000);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeLoadAndDecompose1000)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
