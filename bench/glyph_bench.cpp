// The glyph cache and the text geometry, beside FreeType on the same outlines, in the same
// run: the 95 printable glyphs of DejaVu Sans rendered into coverage bitmaps at 9, 12, 18, 24
// and 72 points in every sub-pixel phase (beside FT_Outline_Render, anti-aliased, of the same
// unhinted outlines); glyph entries built from the outlines (beside FT_Load_Glyph without
// scaling or hinting plus FT_Outline_Decompose); cached glyphs drawn at 10 points (beside a
// plain loop laying the same coverage rectangles in); MapPoint along a 1000-point polyline
// (beside std::upper_bound on its lengths); a fill-source row compositor over a 64 x 64
// tile (beside memcpy of its rows); and 40 glyph outlines filled at 72 points turned 30
// degrees (beside FT_Outline_Transform plus FT_Outline_Render of the same outlines). Run on
// one core: taskset -c 14 build/bench/glyph_bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "raster/pixel_map_view.h"
#include "shapes/raster/scan_converter.h"
#include "text/glyph_contour.h"
#include "text/glyphs/baseline_curve.h"
#include "text/glyphs/fill_source.h"
#include "text/glyphs/float_affine.h"
#include "text/glyphs/font_manager.h"
#include "text/glyphs/glyph_methods.h"
#include "text/glyphs/glyph_render.h"
#include "toolkit/font_list.h"
#include "toolkit/mb_chars.h"
#include "toolkit/qz_string.h"

#if LUMARTI_BENCH_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#endif

namespace {

// Pairs text operations with a simpler or FreeType counterpart and counts items alike on both
// sides. The fonts, the FreeType face, the polyline and the turned outlines sit in function-level
// statics, built on first use and then kept for the run. Glyph rendering walks the sizes below and
// their sub-pixel phases, while the drawing, mapping and tile benchmarks reuse buffers made before
// their loops. The turned-outline pair starts from the same FreeType outlines, turned into contour
// trees for one side and copied for the other.
constexpr int32_t kSizes[] = {9, 12, 18, 24, 72};
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Gives the phase count as a power of two: 9 points gives 3, so 8 phases; 12 gives 4 phases, 18
// gives 2, and 24 and 72 one each. Over kSizes that is 16 phases, or 1520 glyphs a pass for 95
// characters.
int16_t phases_at(int32_t points)
{
    return points <= 10 ? 3 : points <= 16 ? 2 : points <= 22 ? 1 : 0;
}

struct Fonts {
    FontManager manager;
    CFont* font = nullptr;
    Fonts()
    {
        g_isJapanese = 0;
        (void)make_shared_scan_converter();
        // The shared scan converter has to be made before this line, which passes g_scan_converter
        // on to the manager.
        manager.Init(font_list_instance(), g_scan_converter);
        font = manager.FindFont(TQZString255("DejaVu Sans"));
        // Visits all 95 characters here, so that this first call for each of them stays out of the
        // timed loops.
        for (uint16_t c = 32; c < 127; ++c)
            font->EnsureGlyph(c);
    }
};

Fonts& fonts()
{
    static Fonts f;
    return f;
}

void BM_RenderScaledBitmap(benchmark::State& state)
{
    CFont* font = fonts().font;
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (int32_t points : kSizes) {
            const int16_t shift = phases_at(points);
            for (int16_t phase = 0; phase < (1 << shift); ++phase)
                for (uint16_t c = 32; c < 127; ++c) {
                    GlyphBitmap* b = font->RenderScaledBitmap(c, points << 16, phase, shift);
                    benchmark::DoNotOptimize(b);
                    // A null bitmap is not freed but still counts as a glyph, as the FreeType side
                    // also counts each character it loads.
                    if (b != nullptr)
                        font->FreeBitmap(b);
                    ++glyphs;
                }
        }
    }
    state.SetItemsProcessed(glyphs);
}
BENCHMARK(BM_RenderScaledBitmap)->Unit(benchmark::kMillisecond);

void BM_GlyphEntryBuild(benchmark::State& state)
{
    CFont* font = fonts().font;
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (uint16_t c = 32; c < 127; ++c) {
            GlyphEntry e;
            e.Build(c, font);
            benchmark::DoNotOptimize(e.bounds);
            // Build and Free are paired inside the loop, so the rate covers releasing an entry as
            // well as making it.
            e.Free(font);
            ++glyphs;
        }
    }
    state.SetItemsProcessed(glyphs);
}
BENCHMARK(BM_GlyphEntryBuild)->Unit(benchmark::kMillisecond);

void BM_DrawCharCached(benchmark::State& state)
{
    CFont* font = fonts().font;
    PixelMapView view;
    view.Clear();
    view.Create32({0, 0, 1200, 20});
    std::fill_n(static_cast<uint32_t*>(view.base), 1200 * 20, 0x00FFFFFFu);
    int64_t glyphs = 0;
    for (auto _ : state) {
        // The pen goes back to x = 2, y = 14 in 16.16 fixed point at the start of each pass, so
        // that all passes draw over the same pixels.
        FixedPoint pen{2 << 16, 14 << 16};
        for (uint16_t c = 33; c < 127; ++c, ++glyphs)
            font->DrawChar(view, c, 10 << 16, &pen, 0, 0x10000, 0, nullptr);
    }
    state.SetItemsProcessed(glyphs);
    view.Release();
}
BENCHMARK(BM_DrawCharCached);

// The same rectangles of coverage laid into the same pixels by a plain loop.
void BM_DrawCharPlainLoop(benchmark::State& state)
{
    // Bitmaps and pen positions are looked up once, before timing, which leaves only the pixel
    // work in the loop.
    CFont* font = fonts().font;
    struct Placed {
        GlyphBitmap* b;
        int32_t x;
    };
    std::vector<Placed> placed;
    FixedPoint pen{2 << 16, 14 << 16};
    for (uint16_t c = 33; c < 127; ++c) {
        int16_t x = 0;
        // The order inside the braces matters: members are initialised left to right, so
        // GetScaledBitmap has written x before it is copied into the second member.
        placed.push_back({font->GetScaledBitmap(c, 10 << 16, pen, &x), x});
        int32_t ox, oy, ax, ay;
        font->GetGlyphMetrics(c, &ox, &oy, &ax, &ay);
        // The advance is in 16.16 parts of an em: half an em, 32768, moves the pen by 327680,
        // which is 5 pixels at size 10. The product needs 64 bits, since 655360 * 32768 is far
        // beyond 32.
        pen.x += int32_t(int64_t(10 << 16) * ax / 65536);
    }
    std::vector<uint32_t> pixels(1200 * 20, 0x00FFFFFFu);
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (const Placed& p : placed) {
            const IntRect& r = p.b->rect;
            const int32_t w = r.right - r.left;
            for (int32_t y = r.top; y < r.bottom; ++y) {
                // The glyph's rectangle is relative to the pen, whose baseline is row 14, so a top
                // of -7 starts at row 7. Nothing clips here: the rectangles have to fall inside
                // the 1200 x 20 buffer.
                uint32_t* row = pixels.data() + (y + 14) * 1200 + p.x + r.left;
                const uint8_t* cov = p.b->Coverage() + (y - r.top) * w;
                for (int32_t x = 0; x < w; ++x) {
                    const uint32_t k = cov[x], d = row[x];
                    // Lays in black ink by scaling the pixel by (255 - k) / 255: k = 0 keeps it, k
                    // = 255 clears it, and k = 51 takes white to 204. Red and blue share one
                    // multiplication, whose largest product, 0xFF00FF * 255, still fits in 32
                    // bits.
                    const uint32_t rb = ((d & 0xFF00FF) * (255 - k) / 255) & 0xFF00FF;
                    const uint32_t g = ((d & 0xFF00) * (255 - k) / 255) & 0xFF00;
                    row[x] = (d & 0xFF000000) | rb | g;
                }
            }
            ++glyphs;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(glyphs);
}
BENCHMARK(BM_DrawCharPlainLoop);

// A curve whose polyline has about 1000 points, with points spread along and beyond it.
struct Polyline {
    DTCurveTransformation curve;
    std::vector<FloatVector2> points;
    Polyline()
    {
        curve.SetCurveMode(3);
        // Joints alternate between -400 and 400 in one coordinate while the other climbs by 30,
        // from 15 to 1785, which makes a long zigzag.
        for (int i = 0; i < 60; ++i)
            curve.InsertJoint(OktPoint{int16_t(i % 2 ? 400 : -400), int16_t(30 * i + 15)});
        // The last entry of lengths serves as the length of the whole curve. The queries are
        // spread over it from 0 to 0.999 of the total, with a second component cycling from 0 to
        // 6.
        const float total = curve.flattened()->lengths[curve.flattened()->lengths.Count() - 1];
        for (int i = 0; i < 1000; ++i)
            points.push_back({total * float(i) / 1000.0f, float(i % 7)});
    }
};

void BM_MapPoint(benchmark::State& state)
{
    static Polyline line;
    state.counters["polyline_points"] = line.curve.flattened()->points.Count();
    FloatVector2 out;
    for (auto _ : state)
        for (const FloatVector2& p : line.points) {
            line.curve.MapPoint(p, &out, p);
            benchmark::DoNotOptimize(out);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(line.points.size()));
}
BENCHMARK(BM_MapPoint);

void BM_MapPointUpperBound(benchmark::State& state)
{
    // A second Polyline, built by the same steps as the one in BM_MapPoint, so both benchmarks put
    // the same queries to the same lengths.
    static Polyline line;
    const FlattenedCurve& f = *line.curve.flattened();
    const float* lengths = f.lengths.Data();
    const uint32_t n = f.lengths.Count();
    for (auto _ : state)
        for (const FloatVector2& p : line.points) {
            // Finds the first length greater than p.x, which needs the lengths in ascending order.
            // This is the search alone, without computing a mapped point.
            const float* at = std::upper_bound(lengths, lengths + n, p.x);
            benchmark::DoNotOptimize(at);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(line.points.size()));
}
BENCHMARK(BM_MapPointUpperBound);

void BM_FillRowCov8Tile(benchmark::State& state)
{
    FillSource fill(0, 200, 100, 50);
    FillCursor cursor(fill);
    std::vector<uint32_t> tile(64 * 64, 0x00FFFFFFu);
    std::vector<uint8_t> coverage(64 * 64);
    // The product wraps at 256. As 37 is odd, any 256 consecutive pixels, or four rows, take each
    // coverage value once, from none to full.
    for (size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = uint8_t(i * 37);
    for (auto _ : state) {
        for (int y = 0; y < 64; ++y)
            composite_fill_row_cov8(0x10000, tile.data() + y * 64, coverage.data() + y * 64, cursor, 64);
        benchmark::DoNotOptimize(tile.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 64 * 64);
}
BENCHMARK(BM_FillRowCov8Tile);

void BM_MemcpyTile(benchmark::State& state)
{
    std::vector<uint32_t> a(64 * 64, 1), b(64 * 64);
    for (auto _ : state) {
        // Copies 64 rows of 256 bytes instead of one block, to match the row-by-row calls of the
        // compositor.
        for (int y = 0; y < 64; ++y)
            std::memcpy(b.data() + y * 64, a.data() + y * 64, 64 * 4);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 64 * 64);
}
BENCHMARK(BM_MemcpyTile);

#if LUMARTI_BENCH_HAVE_FREETYPE
struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FreeType()
    {
        FT_Init_FreeType(&library);
        // If the font file cannot be opened, face stays null, and the benchmarks that need it skip
        // with an error.
        FT_New_Face(library, kFontFile, 0, &face);
    }
};

FreeType& freetype()
{
    static FreeType f;
    return f;
}

// The outline moved to its whole-pixel box and rendered anti-aliased into a cleared buffer
// of that box (large enough for every glyph here).
void render_anti_aliased(FT_Outline* o, uint8_t* buffer)
{
    FT_BBox box;
    // The control box encloses all points, off-curve ones included, in 1/64 pixel. It can be
    // larger than the ink but never cuts it off.
    FT_Outline_Get_CBox(o, &box);
    // Clearing the low six bits rounds down to a whole pixel, for negative values too: an xMin of
    // -70 becomes -128. Moving by whole pixels keeps the sub-pixel phase of the outline.
    FT_Outline_Translate(o, -(box.xMin & ~63), -(box.yMin & ~63));
    // The left edge rounds down and the right edge up: from -70 to 130 the columns run from -2 to
    // 3, a width of 5.
    FT_Bitmap bm{};
    bm.width = unsigned(((box.xMax + 63) >> 6) - (box.xMin >> 6));
    bm.rows = unsigned(((box.yMax + 63) >> 6) - (box.yMin >> 6));
    bm.pitch = int(bm.width);
    bm.pixel_mode = FT_PIXEL_MODE_GRAY;
    bm.num_grays = 256;
    bm.buffer = buffer;
    // The rasterizer writes only where the outline has coverage, so bytes left by the previous
    // glyph would otherwise show through.
    std::memset(buffer, 0, size_t(bm.width) * bm.rows);
    FT_Raster_Params params{};
    params.target = &bm;
    params.source = o;
    params.flags = FT_RASTER_FLAG_AA;
    FT_Outline_Render(freetype().library, o, &params);
    benchmark::DoNotOptimize(buffer);
}

void BM_FreeTypeOutlineRender(benchmark::State& state)
{
    FT_Face face = freetype().face;
    if (face == nullptr) {
        state.SkipWithError("no DejaVuSans.ttf");
        return;
    }
    std::vector<uint8_t> buffer(400 * 400);
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (int32_t points : kSizes) {
            // At 72 dots per inch a point is a pixel, so 9 points is passed as 576 in 1/64 units.
            // The zero width means the same as the height.
            FT_Set_Char_Size(face, 0, points * 64, 72, 72);
            for (int16_t phase = 0; phase < (1 << phases_at(points)); ++phase)
                for (FT_ULong c = 32; c < 127; ++c) {
                    FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
                    FT_Outline* o = &face->glyph->outline;
                    // Shifts the outline by the phase in 1/64 pixel: phase 3 of 8 gives 24, or 3/8
                    // of a pixel. The shift changes the glyph slot itself, which the next load
                    // replaces.
                    FT_Outline_Translate(o, (phase * 64) >> phases_at(points), 0);
                    render_anti_aliased(o, buffer.data());
                    ++glyphs;
                }
        }
    }
    state.SetItemsProcessed(glyphs);
}
BENCHMARK(BM_FreeTypeOutlineRender)->Unit(benchmark::kMillisecond);

// The four callbacks only count what they are handed. Returning 0 lets the decomposition go on;
// any other value would stop it.
int ft_move(const FT_Vector*, void* n)
{
    ++*static_cast<int*>(n);
    return 0;
}
int ft_line(const FT_Vector*, void* n)
{
    ++*static_cast<int*>(n);
    return 0;
}
int ft_conic(const FT_Vector*, const FT_Vector*, void* n)
{
    ++*static_cast<int*>(n);
    return 0;
}
int ft_cubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* n)
{
    ++*static_cast<int*>(n);
    return 0;
}

void BM_FreeTypeLoadAndDecompose(benchmark::State& state)
{
    FT_Face face = freetype().face;
    if (face == nullptr) {
        state.SkipWithError("no DejaVuSans.ttf");
        return;
    }
    const FT_Outline_Funcs funcs{ft_move, ft_line, ft_conic, ft_cubic, 0, 0};
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (FT_ULong c = 32; c < 127; ++c) {
            // Without scaling the points stay in font units, so the size set by another benchmark
            // has no effect here.
            FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
            int n = 0;
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &n);
            benchmark::DoNotOptimize(n);
            ++glyphs;
        }
    }
    state.SetItemsProcessed(glyphs);
}
BENCHMARK(BM_FreeTypeLoadAndDecompose)->Unit(benchmark::kMillisecond);

// ---- Outlines turned at 72 points: 'A' onward, in font units.

constexpr int kTurnedGlyphs = 40;
// An em square of 72 pixels turned 30 degrees spans 72 * (cos + sin), about 98 pixels, which fits
// in 120.
constexpr int kTurnedSide = 120;
const double kTurn = std::numbers::pi / 6;

// One glyph's contours as one float tree: the first contour holds the others, so that the
// whole outline fills in one conversion by the nonzero rule, as FreeType fills it.
struct ContourTreeBuild {
    std::unique_ptr<GlyphContour> root;
    // Points at the contour being extended, either the root or one of its children, and does not
    // own it.
    GlyphContour* open = nullptr;
    FloatVector2 last;

    static FloatVector2 at(const FT_Vector* v) { return {float(v->x), float(v->y)}; }
    // An entry stores a start point and the controls of the curve leaving it. Adding a curve
    // therefore completes the last entry and appends a new one at the end point, so n curves leave
    // n + 1 entries.
    void Segment(FloatVector2 c1, FloatVector2 c2, FloatVector2 end)
    {
        // This reference is finished with before the append below, which may move the array's
        // storage.
        ContourSegment& from = open->segments[open->segments.Count() - 1];
        from.flags = 0x10000;
        from.control_1 = c1;
        from.control_2 = c2;
        (void)open->segments.Append(ContourSegment{0, end, end, end});
        ++open->count;
        // Only the root's bounds grow, for child contours as well. Including the control points is
        // enough, because a cubic stays within the hull of its four points.
        for (const FloatVector2& p : {c1, c2, end})
            root->bounds.ExtendToPoint(p);
        last = end;
    }
    static int move_to(const FT_Vector* to, void* user)
    {
        auto* b = static_cast<ContourTreeBuild*>(user);
        // The first contour of a glyph becomes the root and later ones its children. The open
        // pointer then follows the newest, so that the next segments go to it.
        auto* c = new GlyphContour;
        c->flags = kGlyphContourFilled;
        c->fill_colour = 0x00203040;
        if (b->root == nullptr)
            b->root.reset(c);
        else
            (void)b->root->children.Append(c);
        b->open = c;
        b->last = at(to);
        (void)c->segments.Append(ContourSegment{0, b->last, b->last, b->last});
        b->root->bounds.ExtendToPoint(b->last);
        return 0;
    }
    static int line_to(const FT_Vector* to, void* user)
    {
        auto* b = static_cast<ContourTreeBuild*>(user);
        // A straight line is stored as a cubic whose controls sit on its two ends.
        b->Segment(b->last, at(to), at(to));
        return 0;
    }
    static int conic_to(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto* b = static_cast<ContourTreeBuild*>(user);
        const FloatVector2 p = b->last, q = at(control), e = at(to);
        // Raises the quadratic to the same curve as a cubic, with each control two thirds of the
        // way from an end to q. With p.x = 0, q.x = 30 and e.x = 60 the controls fall at 20 and
        // 40.
        b->Segment({p.x + (q.x - p.x) * 2 / 3, p.y + (q.y - p.y) * 2 / 3},
                   {e.x + (q.x - e.x) * 2 / 3, e.y + (q.y - e.y) * 2 / 3}, e);
        return 0;
    }
    static int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        static_cast<ContourTreeBuild*>(user)->Segment(at(c1), at(c2), at(to));
        return 0;
    }
};

struct TurnedOutlines {
    std::vector<std::unique_ptr<GlyphContour>> trees;
    std::vector<FT_Outline> outlines;
    TurnedOutlines()
    {
        (void)make_shared_scan_converter();
        FT_Face face = freetype().face;
        const FT_Outline_Funcs funcs{ContourTreeBuild::move_to,
                                     ContourTreeBuild::line_to,
                                     ContourTreeBuild::conic_to,
                                     ContourTreeBuild::cubic_to,
                                     0,
                                     0};
        // Forty codes from 'A' (65) run up to 'h' (104), punctuation between the cases included.
        for (FT_ULong c = 'A'; c < 'A' + kTurnedGlyphs; ++c) {
            FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
            const FT_Outline& o = face->glyph->outline;
            ContourTreeBuild build;
            FT_Outline_Decompose(const_cast<FT_Outline*>(&o), &funcs, &build);
            if (build.root != nullptr)
                trees.push_back(std::move(build.root));
            FT_Outline copy{};
            // The glyph slot is overwritten by the next load, so the outline gets arrays of its
            // own. They are created with matching counts, as FT_Outline_Copy requires.
            FT_Outline_New(freetype().library, FT_UInt(o.n_points), o.n_contours, &copy);
            FT_Outline_Copy(&o, &copy);
            outlines.push_back(copy);
        }
    }
};

TurnedOutlines& turned()
{
    static TurnedOutlines t;
    return t;
}

void BM_RenderContourTurned(benchmark::State& state)
{
    if (freetype().face == nullptr) {
        state.SkipWithError("no DejaVuSans.ttf");
        return;
    }
    // Font units (y up) to 72 pixels per em (y down), turned, in the middle of the view.
    const float s = 72.0f / float(freetype().face->units_per_EM);
    const float cs = float(std::cos(kTurn)) * s, sn = float(std::sin(kTurn)) * s;
    FloatAffine t;
    // The negative last factor flips y. A point one em along the baseline is moved 62.4 pixels
    // right and 36 up, from (30, 90) to about (92.4, 54).
    t.Set(cs, -sn, -sn, -cs, 30.0f, 90.0f);
    PixelMapView view;
    view.Clear();
    view.Create32({0, 0, kTurnedSide, kTurnedSide});
    const IntRect clip{0, 0, kTurnedSide, kTurnedSide};
    std::fill_n(static_cast<uint32_t*>(view.base), kTurnedSide * kTurnedSide, 0x00FFFFFFu);
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (const auto& tree : turned().trees) {
            // By the time g_scan_converter is read here, turned() has run and made the shared
            // converter, even if no earlier benchmark did.
            render_contour(g_scan_converter, tree.get(), 0, PlacementMapper{}, t, view, clip, false);
            benchmark::DoNotOptimize(view.base);
            ++glyphs;
        }
    }
    state.SetItemsProcessed(glyphs);
    view.Release();
}
BENCHMARK(BM_RenderContourTurned)->Unit(benchmark::kMillisecond);

void BM_FreeTypeTransformAndRender(benchmark::State& state)
{
    if (freetype().face == nullptr) {
        state.SkipWithError("no DejaVuSans.ttf");
        return;
    }
    // With 2048 units to the em this is 2.25, so a full em becomes 4608, or 72 pixels of 64 parts.
    const double s = 72.0 * 64.0 / freetype().face->units_per_EM; // to 26.6 pixels
    // The same turn as in BM_RenderContourTurned, but with y still pointing up, so the signs
    // differ. The entries are 16.16 and already include the scale.
    const FT_Matrix turn{FT_Fixed(std::lround(std::cos(kTurn) * s * 65536)),
                         FT_Fixed(std::lround(-std::sin(kTurn) * s * 65536)),
                         FT_Fixed(std::lround(std::sin(kTurn) * s * 65536)),
                         FT_Fixed(std::lround(std::cos(kTurn) * s * 65536))};
    std::vector<uint8_t> buffer(kTurnedSide * kTurnedSide);
    FT_Outline work{};
    // One outline with room for 4096 points and 512 contours is reused for all glyphs, which keeps
    // allocation out of the loop.
    FT_Outline_New(freetype().library, 4096, 512, &work);
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (const FT_Outline& o : turned().outlines) {
            // The counts must equal the source's before the copy, or FT_Outline_Copy refuses it. A
            // fresh copy is needed each time because the transform works in place and would
            // otherwise turn the stored outline further on each pass.
            work.n_points = o.n_points;
            work.n_contours = o.n_contours;
            FT_Outline_Copy(&o, &work);
            FT_Outline_Transform(&work, &turn);
            render_anti_aliased(&work, buffer.data());
            ++glyphs;
        }
    }
    state.SetItemsProcessed(glyphs);
    FT_Outline_Done(freetype().library, &work);
}
BENCHMARK(BM_FreeTypeTransformAndRender)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
