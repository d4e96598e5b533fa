// Shape rendering: exact pixels of whole-pixel and half-pixel edges in the
// three span modes, clipping to the area and the origin, reduced scales, the
// oval against its ellipse, each pass's own opacity, the span writer's
// coverage rule, shapes into image layers and into paths.
#include "shapes/vector/shape_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layers/shape_floater.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_store.h"
#include "shapes/paths/path_record.h"
#include "shapes/raster/scan_converter.h"
#include "toolkit/circular_list.h"
#include "toolkit/origin_affine.h"

namespace {

constexpr int32_t kUnit = kFixedOne;
constexpr uint32_t kBackground = 0xFF123456;
constexpr uint32_t kRed = 0xFF0000;

class ShapeRender : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(make_shared_scan_converter());
        ASSERT_TRUE(init_shape_tables());
        ASSERT_TRUE(init_bezier_buffer());
        ASSERT_TRUE(init_tile_cache()); // the image layers' tiles
    }
    void TearDown() override
    {
        for (ShapeRecord* s : made_)
            free_shape_floater(s);
        close_tile_cache();
    }
    // A filled rectangle or oval over the 16.16 box.
    ShapeRecord* shape(int16_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       uint32_t flags = kFloaterFillOn)
    {
        ShapeRecord* s = alloc_shape_record();
        EXPECT_EQ(alloc_shape_points(s, 4), 0);
        s->point_count = 4;
        if (kind == kShapeKindOval)
            oval_points(shape_points(s), x0, y0, x1, y1);
        else
            rectangle_points(shape_points(s), x0, y0, x1, y1);
        s->shape_kind = kind;
        s->flags = flags;
        s->fill_color = kRed;
        s->stroke_color = 0x0000FF;
        s->fill_opacity = s->stroke_opacity = 0xFFFF;
        s->stroke_width = 2 * kUnit;
        s->miter_limit = 7 * kUnit;
        set_shape_tree_orientation(s, 1);
        compute_shape_bounds(s);
        made_.push_back(s);
        return s;
    }
    // Renders the fill of `s` over the area (0, 0)-(h, w) into a fresh block.
    std::vector<uint32_t> render(ShapeRecord* s, int16_t h, int16_t w, uint8_t mask, uint8_t opaque,
                                 uint32_t background = kBackground, int16_t scale = 1, int16_t pass = 0)
    {
        std::vector<uint32_t> block(size_t(h) * size_t(w), background);
        const OktRect area{0, 0, int16_t(h * scale), int16_t(w * scale)};
        const OktRect origin{0, 0, h, w};
        composite_shape_row(s, area, scale, block.data(), h, w, origin, pass, mask, opaque);
        return block;
    }
    std::vector<ShapeRecord*> made_;
};

TEST_F(ShapeRender, WholeAndHalfPixelEdgesInOpaqueMode)
{
    // (2.5, 3)-(6, 7): columns 3 to 5 fully covered, column 2 half.
    ShapeRecord* s = shape(kShapeKindRectangle, 2 * kUnit + kUnit / 2, 3 * kUnit, 6 * kUnit, 7 * kUnit);
    const std::vector<uint32_t> b = render(s, 10, 10, 0, 1);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint32_t p = b[size_t(y * 10 + x)];
            if (y < 3 || y >= 7 || x < 2 || x >= 6)
                EXPECT_EQ(p, kBackground) << x << "," << y;
            else if (x == 2)
                EXPECT_EQ(p, 0x7F000000u | kRed) << y; // 255 - (0x8000 >> 8)
            else
                EXPECT_EQ(p, kRed) << x << "," << y; // transparency 0
        }
}

TEST_F(ShapeRender, MaskModeKeepsTheLowerTransparencyAndTheColours)
{
    ShapeRecord* s = shape(kShapeKindRectangle, 2 * kUnit + kUnit / 2, 3 * kUnit, 6 * kUnit, 7 * kUnit);
    // Transparency 0x40 below half coverage's 127: kept; full coverage: 0.
    const std::vector<uint32_t> low = render(s, 10, 10, 1, 0, 0x40ABCDEF);
    EXPECT_EQ(low[3 * 10 + 2], 0x40ABCDEFu);
    EXPECT_EQ(low[3 * 10 + 4], 0x00ABCDEFu);
    EXPECT_EQ(low[0], 0x40ABCDEFu);
    const std::vector<uint32_t> high = render(s, 10, 10, 1, 0, 0xFFABCDEF);
    EXPECT_EQ(high[3 * 10 + 2], 0x7FABCDEFu);
}

TEST_F(ShapeRender, ClippingScalesAndOpacities)
{
    // Wholly outside the area: the block is not touched.
    ShapeRecord* outside = shape(kShapeKindRectangle, 50 * kUnit, 50 * kUnit, 60 * kUnit, 60 * kUnit);
    for (uint32_t p : render(outside, 10, 10, 0, 1))
        EXPECT_EQ(p, kBackground);
    // At scale 2 a (0, 0)-(8, 8) square covers the block's (0, 0)-(4, 4).
    ShapeRecord* square = shape(kShapeKindRectangle, 0, 0, 8 * kUnit, 8 * kUnit);
    const std::vector<uint32_t> half = render(square, 10, 10, 0, 1, kBackground, 2);
    EXPECT_EQ(half[3 * 10 + 3], kRed);
    EXPECT_EQ(half[4 * 10 + 4], kBackground);
    EXPECT_EQ(half[3 * 10 + 4], kBackground);
    // Each pass tests its own opacity: no fill at fill opacity 0, the stroke still drawn.
    square->fill_opacity = 0;
    square->flags |= kFloaterStrokeOn;
    compute_shape_bounds(square);
    for (uint32_t p : render(square, 10, 10, 0, 1))
        EXPECT_EQ(p, kBackground);
    const std::vector<uint32_t> stroke = render(square, 12, 12, 0, 1, kBackground, 1, kShapePassStroke);
    EXPECT_EQ(stroke[8 * 12 + 4], 0x0000FFu) << "the stroke runs along the side at y = 8";
    EXPECT_EQ(stroke[4 * 12 + 4] >> 24, 0xFFu) << "the stroke's inside is not covered";
}

TEST_F(ShapeRender, TheOvalFillsItsEllipse)
{
    // A 60 x 40 oval at (10, 10): one pixel inside the ellipse is coloured,
    // one outside untouched, all round.
    ShapeRecord* oval = shape(kShapeKindOval, 10 * kUnit, 10 * kUnit, 70 * kUnit, 50 * kUnit);
    const std::vector<uint32_t> b = render(oval, 60, 80, 0, 1);
    const double cx = 40, cy = 30, rx = 30, ry = 20;
    for (int k = 0; k < 64; ++k) {
        const double a = k * 2 * M_PI / 64;
        const auto pixel = [&](double r) {
            const int x = int(std::floor(cx + (rx + r) * std::cos(a)));
            const int y = int(std::floor(cy + (ry + r) * std::sin(a)));
            return b[size_t(y * 80 + x)];
        };
        EXPECT_EQ(pixel(-1.5), kRed) << k;
        EXPECT_EQ(pixel(1.5), kBackground) << k;
    }
}

// The oval's edge pixels carry the exact ellipse's area coverage (found here
// by sampling each pixel 32 x 32 times) to within a small fraction of a
// pixel (its handles' own shortfall aside), drawn whole, a row at a time as the screen does, and magnified
// three times, wherever its box falls on the pixels.
TEST_F(ShapeRender, TheOvalsEdgeCoverageIsTheEllipses)
{
    struct Case {
        const char* name;
        int32_t left, top; // 16.16
        int32_t magnify;   // 1 or 3, through the tile transform
        bool rows;         // composited a row at a time
    };
    const Case cases[] = {{"whole pixels", 10 * kUnit, 8 * kUnit, 1, false},
                          {"a fractional box", 10 * kUnit + 0x5400, 8 * kUnit + 0xB000, 1, false},
                          {"row by row", 10 * kUnit + 0x2000, 8 * kUnit + 0x9000, 1, true},
                          {"magnified 3 times", 3 * kUnit + 0x4000, 2 * kUnit, 3, false}};
    constexpr int32_t kRx = 90, kRy = 57;
    for (const Case& c : cases) {
        ShapeRecord* oval =
            shape(kShapeKindOval, c.left, c.top, c.left + 2 * kRx * kUnit, c.top + 2 * kRy * kUnit);
        const double m = c.magnify;
        const double x0 = c.left / 65536.0 * m, y0 = c.top / 65536.0 * m;
        const double rx = kRx * m, ry = kRy * m, cx = x0 + rx, cy = y0 + ry;
        const int16_t w = int16_t(std::ceil(x0 + 2 * rx) + 4), h = int16_t(std::ceil(y0 + 2 * ry) + 4);
        // The tile is composited (red over black, its level the coverage);
        // the others are written opaque (the coverage in the transparency).
        std::vector<uint32_t> b(size_t(h) * size_t(w), 0xFF000000);
        if (c.magnify != 1) {
            OriginAffine magnify;
            magnify.Set(c.magnify * kUnit, 0, 0, c.magnify * kUnit, 0, 0);
            render_shape_tile(oval, magnify, b.data(), h, w, OktRect{0, 0, h, w}, 0);
        } else if (c.rows) {
            for (int16_t y = 0; y < h; ++y)
                composite_shape_row(oval, OktRect{y, 0, int16_t(y + 1), w}, 1,
                                    b.data() + size_t(y) * size_t(w), 1, w, OktRect{0, 0, 1, w}, 0, 0, 1);
        } else {
            b = render(oval, h, w, 0, 1);
        }
        const auto inside = [&](double x, double y) {
            const double u = (x - cx) / rx, v = (y - cy) / ry;
            return u * u + v * v < 1.0;
        };
        double worst = 0;
        int edge_pixels = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Pixels whose middle lies within two pixels of the outline.
                const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
                if (std::abs(std::hypot(u, v) - 1.0) * std::min(rx, ry) > 2.0)
                    continue;
                int hits = 0;
                for (int sy = 0; sy < 32; ++sy)
                    for (int sx = 0; sx < 32; ++sx)
                        hits += inside(x + (sx + 0.5) / 32, y + (sy + 0.5) / 32);
                const double want = hits / 1024.0;
                const uint32_t pixel = b[size_t(y) * size_t(w) + size_t(x)];
                const double got =
                    (c.magnify != 1 ? int((pixel >> 16) & 0xFF) : 255 - int(pixel >> 24)) / 255.0;
                worst = std::max(worst, std::abs(got - want));
                edge_pixels += want > 0.0 && want < 1.0;
            }
        EXPECT_GT(edge_pixels, 400) << c.name;
        // The oval's handles (36162/65536 of the way to the corner) keep its
        // diagonals 0.026 % inside the ellipse: 0.07 pixels at a radius of 270.
        EXPECT_LT(worst, 0.04 + 0.00026 * rx) << c.name;
    }
}

// Composited a row at a time, each row's pieces of the curves found by
// halving them against the row, an oval and a rectangle give what one block
// gives, the edge pixels to within a quarter of full coverage (both
// flattenings keep within a quarter pixel of the curve).
TEST_F(ShapeRender, RowByRowMatchesOneBlock)
{
    ShapeRecord* shapes[] = {
        shape(kShapeKindOval, 5 * kUnit + 0x4000, 3 * kUnit, 197 * kUnit, 120 * kUnit + 0x8000),
        shape(kShapeKindRectangle, 2 * kUnit + 0x3000, 7 * kUnit, 150 * kUnit, 90 * kUnit)};
    constexpr int16_t kH = 130, kW = 200;
    for (ShapeRecord* s : shapes) {
        const std::vector<uint32_t> whole = render(s, kH, kW, 0, 1);
        std::vector<uint32_t> rows(size_t(kH) * kW, kBackground);
        for (int16_t y = 0; y < kH; ++y) {
            const OktRect area{y, 0, int16_t(y + 1), kW};
            const OktRect origin{0, 0, 1, kW};
            composite_shape_row(s, area, 1, rows.data() + size_t(y) * kW, 1, kW, origin, 0, 0, 1);
        }
        int32_t covered = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(int32_t(rows[i] >> 24), int32_t(whole[i] >> 24), 64) << i;
            covered += (whole[i] >> 24) == 0 ? 1 : 0;
        }
        EXPECT_GT(covered, 5000);
    }
}

TEST_F(ShapeRender, SpanWriterCoverageRule)
{
    // Full coverage and coverage whose top byte is 0xFF both write 0; none 255.
    struct Case {
        int32_t coverage;
        uint32_t opaque, mask;
    } cases[] = {
        {kUnit, 0x00000080, 0x00ABCDEF},
        {0xFF80, 0x00000080, 0x00ABCDEF},
        {0x8000, 0x7F000080, 0x7FABCDEF},
        {0, 0xFF000080, 0xC0ABCDEF},
    };
    for (const Case& c : cases) {
        for (uint8_t mask : {0, 1}) {
            uint32_t pixel = 0xC0ABCDEF;
            ShapeSpanTarget target;
            target.view.InitOver(&pixel, 4, 1, 1, 32, 32, 4, true, false);
            target.colour = 0x80;
            target.mask_mode = mask;
            target.opaque_mode = !mask;
            write_shape_span(target, 0, 0, 1, &c.coverage);
            EXPECT_EQ(pixel, mask ? c.mask : c.opaque) << c.coverage;
        }
    }
}

TEST_F(ShapeRender, ShapesIntoLayersAndPaths)
{
    ShapeRecord* both = shape(kShapeKindRectangle, 10 * kUnit, 10 * kUnit, 30 * kUnit, 20 * kUnit,
                              kFloaterFillOn | kFloaterStrokeOn);
    FloaterRecord* fill = nullptr;
    FloaterRecord* stroke = nullptr;
    ASSERT_TRUE(render_shape_into_layers(both, &fill, &stroke));
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(fill->bounds.left, both->bounds.left);
    EXPECT_EQ(layer_get_color_pixel(fill, 5, 5), kRed);
    EXPECT_EQ(layer_get_color_pixel(fill, 0, 0) >> 24, 0xFFu) << "outside the fill stays transparent";
    EXPECT_FALSE(list_is_empty(&fill->paths));
    release_floater(fill);
    release_floater(stroke);

    // A stroke of width 0 draws nothing.
    ShapeRecord* thin = shape(kShapeKindRectangle, 0, 0, 5 * kUnit, 5 * kUnit, kFloaterStrokeOn);
    thin->stroke_width = 0;
    EXPECT_FALSE(render_shape_into_layers(thin, &fill, &stroke));
    EXPECT_EQ(fill, nullptr);

    // The fill outline as a path: selected, active, closed, with winding
    // without the even-odd bit, its control points kept and its polygon built.
    for (uint32_t even_odd : {0u, uint32_t(kShapeEvenOddFill)}) {
        ShapeRecord* oval = shape(kShapeKindOval, 0, 0, 40 * kUnit, 20 * kUnit, kFloaterFillOn | even_odd);
        PathRecord* path = shape_to_path(oval, kShapePassFill);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->flags & ~kPathControlPoints, even_odd ? 0xA002 : 0xA802);
        EXPECT_EQ(path->control_count, 4);
        EXPECT_GT(path->point_count, 8);
        EXPECT_NEAR(path->bounds.right, 40 * kUnit, kUnit);
        free_path(path);
    }
}

} // namespace
