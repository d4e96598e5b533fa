// The textured triangle scan: which pixels a triangle fills (the ceiling
// rule on rows and columns), the source positions handed with them, the
// clip, the addresses given to the pixel and byte procedures, and the
// coordinates they receive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "brush/segment_renderer.h"
#include "brush/triangle_scan.h"
#include "raster/pixel_map_view.h"

namespace {

// The tests scan triangles over a 16 by 16 map and judge the calls the renderer makes, not painted
// pixels. The two recording procedures receive visits_ through proc_data and append each call's
// address, source position, coordinates and mask. SetUp binds the 32-bit view and opens the clip
// to the whole map; a test changes fields of renderer_ before it scans. visits_ grows over
// successive scans, so a test that compares two of them has to empty it in between.
constexpr int kSide = 16;

// The address is untyped so that one record serves both the pixel and the byte procedure.
struct Visit {
    void* address;
    float u, v;
    int32_t x, y, offset_x, offset_y;
    FloaterRecord* mask;
};

// data must be the vector that SetUp stores in proc_data, since the cast cannot check it. The
// pixel itself is not written.
void record_pixel(void* data, uint32_t* pixel, float u, float v, int32_t x, int32_t y, int32_t offsetX,
                  int32_t offsetY, FloaterRecord* mask)
{
    static_cast<std::vector<Visit>*>(data)->push_back({pixel, u, v, x, y, offsetX, offsetY, mask});
}

void record_byte(void* data, uint8_t* byte, float u, float v, int32_t x, int32_t y, int32_t offsetX,
                 int32_t offsetY, FloaterRecord* mask)
{
    static_cast<std::vector<Visit>*>(data)->push_back({byte, u, v, x, y, offsetX, offsetY, mask});
}

class TriangleScanTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        pixels_.assign(kSide * kSide, 0);
        // Rows are 64 bytes with no padding, and row 0 comes first in memory, so pixel (x, y) is
        // pixels_[y * 16 + x].
        view_.rowBytes = kSide * 4;
        view_.width = kSide;
        view_.height = kSide;
        view_.depth = 32;
        view_.stepDepth = 32;
        view_.bytesPerPixel = 4;
        view_.topDown = 1;
        view_.valid = 1;
        view_.Recompute();
        view_.base = pixels_.data();
        renderer_.proc_data = &visits_;
        renderer_.pixel_proc = record_pixel;
        renderer_.byte_proc = record_byte;
        renderer_.color_view = &view_;
        // The clip's right and bottom are exclusive, so 16 still admits column and row 15.
        renderer_.tile_clip_right = kSide;
        renderer_.tile_clip_bottom = kSide;
    }
    void scan(const TexturedTriangle& triangle) { renderer_.ScanTriangle(triangle, 0, 0, nullptr); }
    // The (x, y) of every visit, in order.
    std::vector<std::pair<int, int>> points() const
    {
        std::vector<std::pair<int, int>> result;
        for (const Visit& v : visits_)
            result.emplace_back(v.x, v.y);
        return result;
    }
    // A set drops order and repeats: a row counts once however many of its pixels are filled.
    std::set<int> rows() const
    {
        std::set<int> result;
        for (const Visit& v : visits_)
            result.insert(v.y);
        return result;
    }

    std::vector<uint32_t> pixels_;
    PixelMapView view_;
    QuadRenderer renderer_;
    std::vector<Visit> visits_;
};

// The source coordinates keep the defaults of TexturedTriangle; only the test about source
// positions fills them in.
TexturedTriangle triangle(float x0, float y0, float x1, float y1, float x2, float y2)
{
    TexturedTriangle t;
    t.x0 = x0;
    t.y0 = y0;
    t.x1 = x1;
    t.y1 = y1;
    t.x2 = x2;
    t.y2 = y2;
    return t;
}

struct RowCase {
    const char* name;
    TexturedTriangle triangle;
    std::set<int> rows;
};

class TriangleRowsTest : public TriangleScanTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(TriangleRowsTest, RowsInsideAreThoseFromTheTopCeilingToBelowTheBottomCeiling)
{
    scan(GetParam().triangle);
    EXPECT_EQ(rows(), GetParam().rows);
}

// A row y is filled when ceil(top) <= y < ceil(bottom). HalfTop runs from 2.5 to 5 and so gives
// rows 3 and 4. ThinnerThanARow runs from 3.2 to 3.9, where both ceilings are 4, and gives none. A
// vertex that is not a number leaves the whole triangle unfilled.
INSTANTIATE_TEST_SUITE_P(
    FillRule, TriangleRowsTest,
    ::testing::Values(RowCase{"WholeTop", triangle(1, 2, 12, 2, 1, 5), {2, 3, 4}},
                      RowCase{"HalfTop", triangle(1, 2.5f, 12, 2.5f, 1, 5), {3, 4}},
                      RowCase{"FlatBottom", triangle(6, 0.5f, 1, 4, 12, 4), {1, 2, 3}},
                      RowCase{"VerticesInAnyOrder", triangle(1, 5, 1, 2, 12, 2), {2, 3, 4}},
                      RowCase{"Collinear", triangle(1, 1, 5, 5, 9, 9), {}},
                      RowCase{"ZeroHeight", triangle(1, 3, 9, 3, 5, 3), {}},
                      RowCase{"ThinnerThanARow", triangle(1, 3.2f, 9, 3.2f, 5, 3.9f), {}},
                      RowCase{"NotFinite", triangle(1, 1, 9, NAN, 5, 9), {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(TriangleScanTest, LeftAndTopEdgesAreInsideRightAndBottomOutside)
{
    // A rectangle [2, 6) x [1, 5) as two triangles sharing a diagonal: every
    // pixel once, none of column 6 or row 5 although they lie on edges.
    scan(triangle(2, 1, 6, 1, 2, 5));
    // The shared diagonal is x + y = 7. On row 2 it crosses at column 5, so the first triangle
    // fills 2 to 4 and this one takes 5. Counting visits for each pixel would show a gap as a
    // missing entry and an overlap as a 2.
    scan(triangle(2, 5, 6, 1, 6, 5));
    std::map<std::pair<int, int>, int> count;
    for (const auto& p : points())
        ++count[p];
    std::map<std::pair<int, int>, int> expected;
    for (int y = 1; y < 5; ++y)
        for (int x = 2; x < 6; ++x)
            expected[{x, y}] = 1;
    EXPECT_EQ(count, expected);
}

TEST_F(TriangleScanTest, PixelsOfARowComeLeftToRightWithTheirAddresses)
{
    // On row 3 the right edge is at 5, which gives columns 1 to 4. On row 4 it has moved to 5 - 4
    // / 1.5, about 2.33, whose ceiling 3 leaves columns 1 and 2. Row 5 is out because the ceiling
    // of 4.5 is 5.
    scan(triangle(1, 3, 5, 3, 1, 4.5f));
    ASSERT_EQ(points(), (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}, {4, 3}, {1, 4}, {2, 4}}));
    for (const Visit& v : visits_)
        EXPECT_EQ(v.address, &pixels_[size_t(v.y * kSide + v.x)]);
}

TEST_F(TriangleScanTest, SourceIsAffineInTheDestination)
{
    // Source = (2x + 3, -y + 0.5x + 7) at each vertex: every pixel gets the
    // same map at its integer point, with no perspective correction.
    auto u = [](float x, float) { return 2 * x + 3; };
    auto v = [](float x, float y) { return -y + 0.5f * x + 7; };
    // No vertex lies on a whole pixel, so the scan has to carry the source from the edge to the
    // pixel's integer point. Taking the edge's value unchanged would miss by far more than the
    // tolerance. Pixel (5, 3), for example, must get u = 13 and v = 6.5.
    TexturedTriangle t = triangle(0.5f, 0.25f, 13.5f, 4.75f, 3.25f, 14.5f);
    t.u0 = u(t.x0, t.y0);
    t.v0 = v(t.x0, t.y0);
    t.u1 = u(t.x1, t.y1);
    t.v1 = v(t.x1, t.y1);
    t.u2 = u(t.x2, t.y2);
    t.v2 = v(t.x2, t.y2);
    scan(t);
    // Without this, a scan that filled nothing would pass the loop below.
    ASSERT_GT(visits_.size(), 50u);
    for (const Visit& visit : visits_) {
        EXPECT_NEAR(visit.u, u(float(visit.x), float(visit.y)), 1e-3) << visit.x << "," << visit.y;
        EXPECT_NEAR(visit.v, v(float(visit.x), float(visit.y)), 1e-3) << visit.x << "," << visit.y;
    }
}

TEST_F(TriangleScanTest, ClipCutsRowsAndColumns)
{
    // The vertices reach past all four sides of the map, so the first scan already depends on the
    // clip set in SetUp, as the last loop checks.
    const TexturedTriangle t = triangle(-3.5f, -2, 20, 1.5f, 4, 19);
    scan(t);
    const std::vector<std::pair<int, int>> whole = points();
    visits_.clear();
    renderer_.tile_clip_left = 3;
    renderer_.tile_clip_top = 4;
    renderer_.tile_clip_right = 9;
    renderer_.tile_clip_bottom = 11;
    scan(t);
    // The narrower clip must give the same visits in the same order, less those outside [3, 9) by
    // [4, 11).
    std::vector<std::pair<int, int>> expected;
    for (const auto& p : whole)
        if (p.first >= 3 && p.first < 9 && p.second >= 4 && p.second < 11)
            expected.push_back(p);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(points(), expected);
    for (const auto& p : whole)
        EXPECT_TRUE(p.first >= 0 && p.first < kSide && p.second >= 0 && p.second < kSide);
}

TEST_F(TriangleScanTest, TriangleBelowTheClipFillsNothing)
{
    // The triangle's first row, 8, equals the exclusive bottom of the clip, so it is the nearest
    // row that must be refused.
    renderer_.tile_clip_bottom = 8;
    scan(triangle(1, 8, 9, 8, 5, 12));
    EXPECT_TRUE(visits_.empty());
}

TEST_F(TriangleScanTest, SpanWithEqualEdgesFillsNothing)
{
    // ScanSpan is called directly to reach the column rule alone. Equal edges have equal ceilings,
    // 3 and 3 or 4 and 4, so no column lies between them.
    TriangleSpan span;
    span.row = 3;
    span.left_x = span.right_x = 3.0f;
    renderer_.ScanSpan(span);
    span.left_x = span.right_x = 3.5f;
    renderer_.ScanSpan(span);
    EXPECT_TRUE(visits_.empty());
}

TEST_F(TriangleScanTest, ProceduresGetLayerPositionsAndTheDocumentOffset)
{
    // The triangle stays in tile coordinates while the procedures get the tile's origin added: 240
    // + 2 = 242 and 480 + 3 = 483. The offset is the position passed in less that origin, 250 -
    // 240 = 10 and 500 - 480 = 20.
    renderer_.tile_x_origin = 240;
    renderer_.tile_y_origin = 480;
    FloaterRecord* mask = reinterpret_cast<FloaterRecord*>(&visits_); // only passed through
    renderer_.ScanTriangle(triangle(2, 3, 4, 3, 2, 4), 250, 500, mask);
    ASSERT_EQ(visits_.size(), 2u);
    EXPECT_EQ(visits_[0].x, 242);
    EXPECT_EQ(visits_[0].y, 483);
    EXPECT_EQ(visits_[1].x, 243);
    for (const Visit& v : visits_) {
        EXPECT_EQ(v.offset_x, 10);
        EXPECT_EQ(v.offset_y, 20);
        EXPECT_EQ(v.mask, mask);
    }
}

TEST_F(TriangleScanTest, MaskByteFlagHandsTheTopByteToTheByteProcedure)
{
    // The 32-bit view is still the target, but the byte procedure is called with the byte at
    // offset 3 of each pixel. For (1, 3), pixel 49, that is byte 4 * 49 + 3 = 199 of the map.
    renderer_.mask_byte = 1;
    scan(triangle(1, 3, 4, 3, 1, 4));
    ASSERT_EQ(visits_.size(), 3u);
    for (const Visit& v : visits_)
        EXPECT_EQ(v.address, reinterpret_cast<uint8_t*>(&pixels_[size_t(v.y * kSide + v.x)]) + 3);
}

TEST_F(TriangleScanTest, BytePlaneAndBottomUpRowsAddressTheirCells)
{
    std::vector<uint8_t> bytes(kSide * kSide);
    PixelMapView byteView;
    byteView.rowBytes = kSide;
    byteView.width = kSide;
    byteView.height = kSide;
    byteView.depth = 8;
    byteView.stepDepth = 8;
    byteView.bytesPerPixel = 1;
    // base still points to the start of the buffer, so the scan has to count rows from the far
    // end: (1, 3) is byte (15 - 3) * 16 + 1 = 193.
    byteView.topDown = 0; // row 0 is the highest-addressed row
    byteView.valid = 1;
    byteView.Recompute();
    byteView.base = bytes.data();
    // The colour view is taken away so that the byte view is the only target left.
    renderer_.color_view = nullptr;
    renderer_.byte_view = &byteView;
    scan(triangle(1, 3, 4, 3, 1, 4));
    ASSERT_EQ(visits_.size(), 3u);
    for (const Visit& v : visits_)
        EXPECT_EQ(v.address, &bytes[size_t((kSide - 1 - v.y) * kSide + v.x)]);
}

} // namespace
