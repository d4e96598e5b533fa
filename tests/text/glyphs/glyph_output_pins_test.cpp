// The glyph engine's outputs pinned byte for byte: every bitmap of the cache at the caption
// sizes and phases, every glyph entry's tree, bounds and area, glyph outlines filled turned
// and the fill-source row compositor. The figures were taken from the plain forms of these
// paths before their fast forms replaced them; a change to any of them shows here.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "raster/pixel_map_view.h"
#include "raster/vector_switch.h"
#include "shapes/raster/scan_converter.h"
#include "shapes/raster/shape_outline.h"
#include "tests/text/glyphs/dejavu_font_fixture.h"
#include "text/glyph_contour.h"
#include "text/glyphs/fill_source.h"
#include "text/glyphs/float_affine.h"
#include "text/glyphs/font_manager.h"
#include "text/glyphs/glyph_methods.h"
#include "text/glyphs/glyph_render.h"
#include "toolkit/font_list.h"
#include "toolkit/mb_chars.h"
#include "toolkit/qz_string.h"

namespace glyph_output_pins_test {
namespace {

// A 64-bit FNV-1a hash. It depends on the order of the bytes, so the order in which the tests add
// values is part of each pinned figure.
struct Hash {
    uint64_t value = 0xcbf29ce484222325ull;
    void Bytes(const void* data, size_t n)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i)
            value = (value ^ p[i]) * 0x100000001b3ull;
    }
    // Hashes the object as it lies in memory. T must therefore have no padding, and a change to a
    // hashed type's size or member order changes the figures even if the values stay the same.
    template <typename T> void Add(const T& v) { Bytes(&v, sizeof v); }
};

using GlyphOutputPins = DejaVuFontTest;

// Walks the tree parent first. The depth goes in with each contour so that a child and a sibling
// with equal points give different hashes.
void hash_tree(Hash& h, CShape* contour, int depth)
{
    h.Add(depth);
    h.Add(contour->count);
    h.Add(contour->Orientation());
    h.Add(contour->bounds);
    for (int32_t i = 0; i < contour->count; ++i) {
        h.Add(contour->points[i].anchor);
        h.Add(contour->points[i].first_control);
        h.Add(contour->points[i].second_control);
    }
    // The children form a ring whose head is contour->children; NextSibling is given that head to
    // know where to stop and then returns null.
    for (CShape* child = contour->FirstChild(); child != nullptr;
         child = child->NextSibling(contour->children))
        hash_tree(h, child, depth + 1);
}

TEST_F(GlyphOutputPins, GlyphEntriesKeepTheirTreesBoundsAndAreas)
{
    Hash h;
    // The printable ASCII characters, 32 to 126. They share one hash, so a mismatch tells that
    // some entry changed but not which.
    for (uint16_t c = 32; c < 127; ++c) {
        GlyphEntry* e = font_->GetGlyph(c);
        ASSERT_NE(e, nullptr);
        h.Add(e->bounds);
        h.Add(e->ink_rect);
        h.Add(e->ink_area);
        h.Add(e->advance_x);
        for (CQueue* q = e->contours.next; q != &e->contours; q = q->next)
            hash_tree(h, static_cast<CShape*>(q), 0);
    }
    EXPECT_EQ(h.value, 0xfa27cbe11b7b5d6cull);
}

TEST_F(GlyphOutputPins, CachedBitmapsAtEverySizeAndPhase)
{
    struct Case {
        int32_t points;
        int16_t shift;
        uint64_t hash;
    };
    // The shift is the base-2 logarithm of the phase count: 9 points has 8 phases, 12 has 4, 18
    // has 2 and the larger sizes one.
    const Case cases[] = {{9, 3, 0x7177ab48f436999cull},
                          {12, 2, 0xac6fa8d72373a083ull},
                          {18, 1, 0x96bfb545b7193a4eull},
                          {24, 0, 0x63f38311cf055289ull},
                          {72, 0, 0x2bd0b6acbc8c97b7ull}};
    for (const Case& k : cases) {
        Hash h;
        for (int16_t phase = 0; phase < (1 << k.shift); ++phase)
            for (uint16_t c = 32; c < 127; ++c) {
                GlyphBitmap* b = font_->RenderScaledBitmap(c, k.points << 16, phase, k.shift);
                ASSERT_NE(b, nullptr) << c;
                // The rectangle goes in even when it is empty, so a blank glyph still counts; its
                // coverage bytes are added only if there are some.
                h.Add(b->rect);
                // Refers into the bitmap, so it must not be used after FreeBitmap below.
                const IntRect& r = b->rect;
                if (!r.IsEmpty())
                    h.Bytes(b->Coverage(), size_t(r.right - r.left) * size_t(r.bottom - r.top));
                font_->FreeBitmap(b);
            }
        EXPECT_EQ(h.value, k.hash) << k.points;
    }
}

// A glyph's contour tree as a float record at size 1.
std::unique_ptr<GlyphContour> float_tree(CShape* shape)
{
    auto c = std::make_unique<GlyphContour>();
    c->flags = kGlyphContourFilled;
    c->fill_colour = 0x00203040;
    // Shape points are 16.16, so dividing by 65536 gives the outline at size 1, which the
    // transform later scales.
    auto f = [](FixedPoint p) { return FloatVector2{float(p.x) / 65536.0f, float(p.y) / 65536.0f}; };
    for (int32_t i = 0; i <= shape->count; ++i) {
        // Runs one step past the end and wraps: for 4 points the indices are 0, 1, 2, 3, 0. The
        // repeated first point closes the contour, and count below leaves it out.
        const ShapePoint& p = shape->points[i % shape->count];
        (void)c->segments.Append(
            ContourSegment{0x10000, f(p.anchor), f(p.first_control), f(p.second_control)});
        c->bounds.ExtendToPoint(f(p.anchor));
        // A Bézier curve stays within the hull of its anchors and controls, so bounds that include
        // the controls contain the whole curve.
        c->bounds.ExtendToPoint(f(p.first_control));
        c->bounds.ExtendToPoint(f(p.second_control));
    }
    c->count = int16_t(shape->count);
    for (CShape* child = shape->FirstChild(); child != nullptr; child = child->NextSibling(shape->children))
        (void)c->children.Append(float_tree(child).release());
    return c;
}

TEST_F(GlyphOutputPins, OutlinesFilledTurnedAt72Points)
{
    const float turn = float(std::numbers::pi / 6), s = 72;
    FloatAffine t;
    // Scales by 72 and turns by 30 degrees, so the coefficients are about 62.35 and 36. The
    // fractional offsets keep the edges off whole pixels, which brings partial coverage into the
    // hash.
    t.Set(s * std::cos(turn), s * std::sin(turn), -s * std::sin(turn), s * std::cos(turn), 30.3f, 70.6f);
    const IntRect clip{0, 0, 120, 120};
    PixelMapView view;
    view.Clear();
    view.Create32({0, 0, 120, 120});
    Hash h;
    // 40 characters from 'A' run to 'h' and take in the punctuation between the two cases.
    for (uint16_t c = 'A'; c < 'A' + 40; ++c) {
        for (bool mask : {false, true}) {
            // Refilled for each character and mode, while the top-level contours of one glyph
            // build up on the same canvas.
            std::fill_n(static_cast<uint32_t*>(view.base), 120 * 120, 0x80FFFFFFu);
            for (CQueue* q = font_->GetGlyphShape(c)->next; q != font_->GetGlyphShape(c); q = q->next) {
                std::unique_ptr<GlyphContour> contour = float_tree(static_cast<CShape*>(q));
                ASSERT_TRUE(render_contour(g_scan_converter, contour.get(), 0, PlacementMapper{}, t, view,
                                           clip, mask));
            }
            h.Bytes(view.base, 120 * 120 * 4);
        }
    }
    view.Release();
    EXPECT_EQ(h.value, 0x9c13449d3f0eb6fbull);
}

TEST(GlyphOutputPinsFill, SolidFillRowsAtEveryOpacityAndLengthOnEitherKernel)
{
    FillSource fill(0, 200, 100, 50);
    FillCursor cursor(fill);
    std::vector<uint8_t> coverage(77);
    for (size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = uint8_t(i * 37 + (i & 3) * 255); // every value class, 0 and 255 included
    // Both settings are held to the same figure, so the rows must match to the last bit with AVX2
    // allowed or not.
    for (bool avx2 : {true, false}) {
        const bool was = set_kernels_allow_avx2(avx2);
        Hash h;
        // Opacity 1 becomes 0 after the shift by 3 and leaves the row alone. The counts lie on and
        // around multiples of 8 and 16, where a vector loop hands over to its remainder.
        for (int32_t opacity : {0x10000, 0xFFFF, 0x8000, 0x1234, 1})
            for (int16_t count : {1, 3, 8, 15, 16, 17, 31, 33, 77}) {
                std::vector<uint32_t> row(77);
                // The multiplier is odd, so all 77 pixels differ and one written to the wrong
                // place shows.
                for (size_t i = 0; i < row.size(); ++i)
                    row[i] = uint32_t(0x9E3779B9u * uint32_t(i + 1));
                composite_fill_row_cov8(opacity, row.data(), coverage.data(), cursor, count);
                // The whole row is hashed whatever the count, so a write past the count is caught
                // as well.
                h.Bytes(row.data(), row.size() * 4);
            }
        // The earlier setting is put back before the check, for the tests that follow.
        set_kernels_allow_avx2(was);
        EXPECT_EQ(h.value, 0xd234d6779486ea68ull) << avx2;
    }
}

} // namespace
} // namespace glyph_output_pins_test
