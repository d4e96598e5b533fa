// tests/text/placement_fixture.h: text placements without a text object over them, glyphs
// made by hand as squares or captured from a system font, and pixel views to draw into.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "raster/pixel_map_view.h"
#include "shapes/raster/scan_converter.h"
#include "text/glyph_contour.h"
#include "text/glyphs/baseline_curve.h"
#include "text/glyphs/font_manager.h"
#include "text/text_placement.h"
#include "toolkit/font_list.h"
#include "toolkit/qz_string.h"

namespace placement_fixture {

// An owned view of w x h pixels, 32-bit filled with `fill` or 8-bit cleared.
struct View {
    PixelMapView view;
    View(int32_t w, int32_t h, int depth, uint32_t fill = 0)
    {
        view.Clear();
        if (depth == 32) {
            view.Create32({0, 0, w, h});
            view.Fill32(fill);
        } else {
            view.Create8({0, 0, w, h});
            view.Fill8(uint8_t(fill));
        }
    }
    ~View() { view.Release(); }
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    uint32_t At(int32_t x, int32_t y) const
    {
        return reinterpret_cast<const uint32_t*>(view.RowPointer8(y))[x];
    }
    uint8_t At8(int32_t x, int32_t y) const { return view.RowPointer8(y)[x]; }
    bool SameAs(const View& other) const
    {
        for (int32_t y = 0; y < view.height; ++y)
            for (int32_t x = 0; x < view.width; ++x)
                if ((view.depth == 32 ? At(x, y) != other.At(x, y) : At8(x, y) != other.At8(x, y)))
                    return false;
        return true;
    }
};

// A closed contour through the points (straight segments, controls on the anchors), its
// bounds computed.
inline GlyphContour* polygon_contour(const std::vector<FloatVector2>& points)
{
    auto* c = new GlyphContour;
    c->flags = kGlyphContourFilled;
    for (const FloatVector2& p : points)
        (void)c->segments.Append(ContourSegment{kContourSegmentCubic, p, p, p});
    (void)c->segments.Append(c->segments[0]);
    c->count = int16_t(points.size());
    EXPECT_TRUE(c->ComputeBounds());
    return c;
}

// Appends a glyph whose outline is the rectangle (x, y)..(x + w, y + h) in layout units, its
// advance w, its position (x, y + h) on the baseline.
inline PlacedGlyph* add_box_glyph(CTextPlacement& p, uint32_t character, float x, float y, float w, float h)
{
    auto* g = new PlacedGlyph;
    g->character = character;
    g->owner = &p;
    g->position = {x, y + h};
    g->advance = {int32_t(w * 65536), 0};
    g->colour = p.fill_colour();
    GlyphContour* c = polygon_contour({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    c->fill_colour = p.fill_colour();
    c->fill_opacity = p.fill_opacity();
    EXPECT_TRUE(g->shapes.Append(c));
    EXPECT_TRUE(p.glyphs().Append(g));
    return g;
}

// Appends the characters as glyphs of the font, to be laid out by Relayout.
inline void add_text(CTextPlacement& p, const char* text, CFont* font)
{
    for (const char* c = text; *c != 0; ++c) {
        auto* g = new PlacedGlyph;
        g->character = uint8_t(*c);
        g->owner = &p;
        g->font = *c == '\r' ? nullptr : font;
        EXPECT_TRUE(p.glyphs().Append(g));
    }
}

// A placement with its own straight curve at the document origin.
class PlacementTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(make_shared_scan_converter()); }

    DTCurveTransformation curve_;
    CTextPlacement placement_{nullptr, nullptr, 0x00204080, &curve_};
};

// The same with the system's DejaVu Sans.
class FontPlacementTest : public PlacementTest {
  protected:
    void SetUp() override
    {
        PlacementTest::SetUp();
        manager_.Init(font_list_instance(), g_scan_converter);
        font_ = manager_.FindFont(TQZString255("DejaVu Sans"));
        ASSERT_NE(font_, nullptr);
    }
    void TearDown() override { manager_.Clear(); }

    FontManager manager_;
    CFont* font_ = nullptr;
};

} // namespace placement_fixture
