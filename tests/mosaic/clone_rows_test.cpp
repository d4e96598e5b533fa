// The clone rows: straight runs of the offset classes, transformed rows
// against the per-pixel map, bounded reads at the source's edges and far
// away, pattern wrap, and the clone-type row routine on a deposit row.
#include "mosaic/clone_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "brush/stroke_state.h"
#include "layers/row_compositor.h"
#include "mosaic/clone_source.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/front_document.h"
#include "tests/mosaic/clone_mapping_fixture.h"
#include "tests/raster/layer_stack_fixture.h"

namespace {

using Pixels = std::vector<uint32_t>;

constexpr uint32_t kPaper = 0x00ABCDEF;
constexpr uint32_t kUntouched = 0x5A5A5A5A;

class CloneRowsTest : public CloneMappingFixture {
  protected:
    void SetUp() override
    {
        CloneMappingFixture::SetUp();
        ASSERT_TRUE(init_tile_cache());
    }
    void TearDown() override
    {
        g_clone_source = nullptr;
        picture_release(source_);
        close_tile_cache();
        CloneMappingFixture::TearDown();
    }

    // A width x height clone source painted with clone_test_pixel.
    DocumentRecord* make_source(int16_t width, int16_t height)
    {
        source_ = clone_test_source(width, height);
        EXPECT_NE(source_, nullptr);
        if (source_ != nullptr)
            source_->paper_color = kPaper;
        g_clone_source = source_;
        return source_;
    }

    DocumentRecord* source_ = nullptr;
};

// Each byte of a and b within `tolerance`.
bool bytes_near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Within a thousandth of a pixel of the source's edge a 16.16 position may
// fall either side.
bool near_edge(double u, double v, int32_t width, int32_t height)
{
    constexpr double kNear = 1.0e-3;
    return std::fabs(u) < kNear || std::fabs(u - width) < kNear || std::fabs(v) < kNear ||
           std::fabs(v - height) < kNear;
}

// The simplest correct sample: the point mapped in double, the four taps
// around it weighted in double, the taps clamped to the source.
uint32_t reference_sample(double u, double v, int32_t width, int32_t height, uint32_t outside,
                          uint32_t (*pixel)(int32_t x, int32_t y) = clone_test_pixel)
{
    if (!(u >= 0.0 && u < width && v >= 0.0 && v < height))
        return outside;
    const double ax = u - 0.5, ay = v - 0.5;
    const int32_t x0 = int32_t(std::floor(ax)), y0 = int32_t(std::floor(ay));
    const double fx = ax - x0, fy = ay - y0;
    const auto clamp_x = [&](int32_t c) { return std::clamp(c, 0, width - 1); };
    const auto clamp_y = [&](int32_t r) { return std::clamp(r, 0, height - 1); };
    const uint32_t a = pixel(clamp_x(x0), clamp_y(y0)), b = pixel(clamp_x(x0 + 1), clamp_y(y0));
    const uint32_t c = pixel(clamp_x(x0), clamp_y(y0 + 1)), d = pixel(clamp_x(x0 + 1), clamp_y(y0 + 1));
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const auto ch = [shift](uint32_t p) { return double((p >> shift) & 0xFF); };
        const double top = ch(a) + (ch(b) - ch(a)) * fx, bottom = ch(c) + (ch(d) - ch(c)) * fx;
        out |= uint32_t(std::lround(top + (bottom - top) * fy)) << shift;
    }
    return out;
}

using CloneRowsSourceTest = CloneRowsTest;

TEST_F(CloneRowsSourceTest, WithoutASourceNothingIsWritten)
{
    use(1, {}, {3, 4});
    Pixels buffer(8, kUntouched);
    read_clone_source_row(0, 0, 8, buffer.data());
    read_clone_source_row_clear(0, 0, 8, buffer.data());
    read_clone_source_mapped(0, 0, 8, buffer.data(), 0, false);
    read_clone_source_rect({0, 0, 8, buffer.data()});
    read_clone_source_composited_row(0, 0, 8, buffer.data());
    EXPECT_EQ(buffer, Pixels(8, kUntouched));
}

// Source point (100, 50), stroke from (300, 200): the run at (300, 200)
// is the source's run at (100, 50).
TEST_F(CloneRowsSourceTest, TheOffsetClassCopiesTheSourceRun)
{
    make_source(400, 300);
    use(1, {}, {-200, -150});
    Pixels buffer(260);
    read_clone_source_row_clear(205, 310, 260, buffer.data());
    for (int32_t i = 0; i < 260; ++i)
        ASSERT_EQ(buffer[size_t(i)], clone_test_pixel(110 + i, 55)) << i;
}

// How a bounded-read case maps destination pixel (x, y), or nothing when it
// maps outside any source.
struct BoundedCase {
    const char* name;
    uint8_t type;
    std::vector<PointPair> pairs;
    CloneOffset offset;
    bool far; // every pixel maps far outside
    int32_t (*source_x)(int32_t x);
    int32_t (*source_y)(int32_t y);
};

int32_t plus_offset_x(int32_t x)
{
    return x - 20;
}
int32_t plus_offset_y(int32_t y)
{
    return y - 30;
}
// A half turn about (10, 10) maps pixel centres onto pixel centres.
int32_t half_turn(int32_t c)
{
    return 9 - c;
}

const BoundedCase kBoundedCases[] = {
    {"offset", 1, {}, {-20, -30}, false, plus_offset_x, plus_offset_y},
    {"half_turn", 4, {{0, 0, 10, 10}, {10, 0, 0, 10}}, {}, false, half_turn, half_turn},
    {"far_scale", 2, {{0, 0, 0, 0}, {0.01, 0, 30000, 0}}, {}, true, nullptr, nullptr},
    {"far_turn", 4, {{0, 0, 30000, 30000}, {10, 0, 30000, 30010}}, {}, true, nullptr, nullptr},
    {"far_offset", 1, {}, {32000, -32000}, true, nullptr, nullptr},
};

class CloneBoundedReadTest : public CloneRowsTest, public testing::WithParamInterface<BoundedCase> {};

// Runs of 1 to 17 pixels from odd offsets across a 13 x 7 source: inside
// pixels are the mapped source pixels, all others the reader's outside value.
TEST_P(CloneBoundedReadTest, ReadsStopAtTheSourcesEdges)
{
    const BoundedCase& c = GetParam();
    constexpr int32_t kWidth = 13, kHeight = 7;
    make_source(kWidth, kHeight);
    use(c.type, c.pairs, c.offset);
    const bool transformed = clone_transform_class >= kCloneClassTwoPoint;
    // The mapped classes fill with the front document's paper (none here:
    // white) for both plain readers.
    const uint32_t row_outside = transformed ? 0xFFFFFFFF : kPaper;
    const int32_t origin_x = c.far ? 0 : (transformed ? -5 : 20 - 5);
    const int32_t origin_y = c.far ? 0 : (transformed ? 0 : 30);
    for (int32_t dy = -2; dy <= kHeight + 3; ++dy) {
        for (int32_t count = 1; count <= 17; ++count) {
            for (int32_t dx = -9; dx <= kWidth + 7; dx += 2) {
                const int32_t x = origin_x + dx, y = origin_y + dy;
                Pixels clear(size_t(count), kUntouched), plain(size_t(count), kUntouched);
                Pixels kept(size_t(count), kUntouched);
                read_clone_source_row_clear(int16_t(y), int16_t(x), int16_t(count), clear.data());
                read_clone_source_row(int16_t(y), int16_t(x), int16_t(count), plain.data());
                read_clone_source_rect({int16_t(x), int16_t(y), int16_t(count), kept.data()});
                for (int32_t i = 0; i < count; ++i) {
                    bool inside = false;
                    uint32_t want = 0;
                    if (!c.far) {
                        const int32_t sx = c.source_x(x + i), sy = c.source_y(y);
                        inside = sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight;
                        want = inside ? clone_test_pixel(sx, sy) : 0;
                    }
                    const std::string where = std::string(c.name) + " at (" + std::to_string(x + i) + ", " +
                                              std::to_string(y) + ") count " + std::to_string(count);
                    ASSERT_EQ(clear[size_t(i)], inside ? want : (transformed ? row_outside : 0u)) << where;
                    ASSERT_EQ(plain[size_t(i)], inside ? want : row_outside) << where;
                    ASSERT_EQ(kept[size_t(i)], inside ? want : kUntouched) << where;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Mappings, CloneBoundedReadTest, testing::ValuesIn(kBoundedCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct TransformedRowCase {
    const char* name;
    uint8_t type;
    std::vector<PointPair> pairs;
};

// Rows across a 500 x 300 source: its tiles meet at 240.
const TransformedRowCase kTransformedRowCases[] = {
    // A turn of about 30 degrees and a scale of 1.3 about (250, 150).
    {"rotate_scale", 2, {{250, 150, 250, 150}, {350, 150, 362.58, 215}}},
    {"mirror", 5, {{250, 150, 250, 150}, {350, 150, 300, 236.6}}},
    {"affine_shear", 6, {{0, 0, 10, 5}, {400, 0, 420, 60}, {0, 280, 90, 290}}},
    {"bilinear", 7, {{0, 0, 20, 10}, {480, 0, 470, 40}, {480, 290, 400, 280}, {0, 290, 30, 250}}},
    // A destination frame across the rows: the map is quadratic along a row.
    {"bilinear_skewed", 7, {{0, 0, 20, 10}, {480, 60, 470, 40}, {440, 300, 400, 280}, {-20, 250, 30, 250}}},
    {"perspective", 8, {{0, 0, 60, 20}, {480, 0, 440, 20}, {480, 290, 490, 290}, {0, 290, 5, 290}}},
};

class CloneTransformedRowTest : public CloneRowsTest,
                                public testing::WithParamInterface<TransformedRowCase> {};

TEST_P(CloneTransformedRowTest, RowsAgreeWithThePerPixelMap)
{
    const TransformedRowCase& c = GetParam();
    make_source(500, 300);
    use(c.type, c.pairs);
    const CloneMapping mapping = clone_mapping();
    ASSERT_NE(mapping.kind, CloneMapKind::offset) << "the points give a transform";
    int32_t inside = 0;
    for (const int32_t y : {-40, 0, 1, 119, 239, 240, 241, 299, 340}) {
        constexpr int32_t kX = -60, kCount = 640;
        Pixels row(size_t(kCount), kUntouched);
        read_clone_source_row_clear(int16_t(y), int16_t(kX), int16_t(kCount), row.data());
        for (int32_t i = 0; i < kCount; ++i) {
            double u = 0.0, v = 0.0;
            clone_map_point(mapping, kX + i + 0.5, y + 0.5, &u, &v);
            if (near_edge(u, v, 500, 300))
                continue;
            // Outside the source the front document's paper (none: white) stays.
            const uint32_t want = reference_sample(u, v, 500, 300, 0xFFFFFFFF);
            inside += u >= 0.0 && u < 500 && v >= 0.0 && v < 300 ? 1 : 0;
            ASSERT_TRUE(bytes_near(row[size_t(i)], want, 2))
                << c.name << " at (" << kX + i << ", " << y << "): " << std::hex << row[size_t(i)] << " for "
                << want;
        }
    }
    EXPECT_GT(inside, 1000) << "the rows cross the source";
}

INSTANTIATE_TEST_SUITE_P(Types, CloneTransformedRowTest, testing::ValuesIn(kTransformedRowCases),
                         [](const auto& param) { return std::string(param.param.name); });

using CloneWrapTest = CloneRowsTest;

TEST_F(CloneWrapTest, PatternWrapReadsEveryPositionFromTheSource)
{
    struct Case {
        const char* name;
        int16_t width, height, kind, shift;
        int16_t x, y, count;
        std::vector<OktPoint> want; // source pixels (v, h) in order
    };
    const Case cases[] = {
        {"tile",
         4,
         3,
         1,
         0,
         2,
         0,
         10,
         {{0, 2}, {0, 3}, {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"tile_negative", 4, 3, 1, 0, -5, -1, 3, {{2, 3}, {2, 0}, {2, 1}}},
        {"columns_shifted", 6, 10, 3, 5, 5, 0, 3, {{0, 5}, {5, 0}, {5, 1}}},
        {"rows_shifted", 6, 10, 2, 3, 0, -1, 2, {{9, 3}, {9, 4}}},
        {"unknown_kind", 6, 10, 7, 0, 0, 0, 2, {}},
    };
    use(0, {});
    for (const Case& c : cases) {
        DocumentRecord* source = make_source(c.width, c.height);
        source->wrap_on = 1;
        source->wrap_kind = c.kind;
        source->wrap_offset = c.shift;
        Pixels row(size_t(c.count), kUntouched);
        read_clone_source_row_clear(c.y, c.x, c.count, row.data());
        for (size_t i = 0; i < row.size(); ++i) {
            const uint32_t want = i < c.want.size() ? clone_test_pixel(c.want[i].h, c.want[i].v) : kUntouched;
            EXPECT_EQ(row[i], want) << c.name << " pixel " << i;
        }
        g_clone_source = nullptr;
        picture_release(source_);
        source_ = nullptr;
    }
}

using CloneReadersTest = CloneRowsTest;

// Offset cloning onto a 10 x 6 source, of a document (its paper outside) and
// of a plain picture (white outside), through each reader: the row above the
// source, a run from x = -3, and a tile-wrapped run, which the composited
// reader takes in source coordinates.
TEST_F(CloneReadersTest, EachReaderFillsOutsideTheSourceItsOwnWay)
{
    enum Reader { kRow, kClear, kComposited };
    struct Case {
        const char* name;
        Reader reader;
        bool document;
        bool wrap;
        int16_t x, y, count;
        std::vector<int32_t> columns; // the source columns read in order, -1 outside
        int32_t row;
        uint32_t outside;
    };
    // The offset (-5, 2) maps destination (x, y) to source (x - 5, y + 2), for
    // the plain readers only.
    const Case cases[] = {
        {"row_above_document", kRow, true, false, 5, -3, 4, {-1, -1, -1, -1}, 0, kPaper},
        {"row_above_picture", kRow, false, false, 5, -3, 4, {-1, -1, -1, -1}, 0, 0xFFFFFFFF},
        {"row_above_clear", kClear, true, false, 5, -3, 4, {-1, -1, -1, -1}, 0, 0},
        {"row_above_composited", kComposited, false, false, 0, -1, 4, {-1, -1, -1, -1}, 0, kUntouched},
        {"left_document", kRow, true, false, 2, 1, 6, {-1, -1, -1, 0, 1, 2}, 3, kPaper},
        {"left_picture", kRow, false, false, 2, 1, 6, {-1, -1, -1, 0, 1, 2}, 3, 0xFFFFFFFF},
        {"left_clear", kClear, false, false, 2, 1, 6, {-1, -1, -1, 0, 1, 2}, 3, 0},
        {"left_composited", kComposited, false, false, -3, 3, 6, {-1, -1, -1, 0, 1, 2}, 3, kUntouched},
        {"right_composited", kComposited, false, false, 8, 5, 4, {8, 9, -1, -1}, 5, kUntouched},
        {"tile_clear", kClear, false, true, 7, 0, 12, {2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3}, 2, 0},
        {"tile_composited", kComposited, false, true, 12, 8, 10, {2, 3, 4, 5, 6, 7, 8, 9, 0, 1}, 2, 0},
    };
    use(1, {}, {-5, 2});
    for (const Case& c : cases) {
        DocumentRecord* source = make_source(10, 6);
        source->is_document = c.document ? 1 : 0;
        source->wrap_on = c.wrap ? 1 : 0;
        source->wrap_kind = 1;
        Pixels row(size_t(c.count), kUntouched);
        switch (c.reader) {
        case kRow:
            read_clone_source_row(c.y, c.x, c.count, row.data());
            break;
        case kClear:
            read_clone_source_row_clear(c.y, c.x, c.count, row.data());
            break;
        case kComposited:
            read_clone_source_composited_row(c.y, c.x, c.count, row.data());
            break;
        }
        for (size_t i = 0; i < row.size(); ++i) {
            const int32_t column = c.columns[i];
            EXPECT_EQ(row[i], column < 0 ? c.outside : clone_test_pixel(column, c.row))
                << c.name << " pixel " << i;
        }
        g_clone_source = nullptr;
        source->is_document = 1; // made as a document: released as one, with its channels and guides
        picture_release(source_);
        source_ = nullptr;
    }
}

// A source 0 wide or 0 high has no pixel to read and no size to wrap by:
// every position is outside, in every wrap mode.
TEST_F(CloneReadersTest, ASourceWithoutPixelsReadsAsOutside)
{
    use(1, {}, {0, 0});
    for (const bool zero_width : {true, false})
        for (const int16_t wrap : {int16_t(0), int16_t(1), int16_t(2), int16_t(3)}) {
            DocumentRecord* source = make_source(10, 6);
            (zero_width ? source->width : source->height) = 0;
            source->wrap_on = wrap != 0 ? 1 : 0;
            source->wrap_kind = wrap;
            source->wrap_offset = 3;
            const std::string where =
                std::string(zero_width ? "width" : "height") + " 0, wrap " + std::to_string(wrap);
            Pixels plain(5, kUntouched), clear(5, kUntouched), composited(5, kUntouched),
                mapped(5, kUntouched);
            read_clone_source_row(1, 1, 5, plain.data());
            read_clone_source_row_clear(1, 1, 5, clear.data());
            read_clone_source_composited_row(1, 1, 5, composited.data());
            read_clone_source_mapped(1, 1, 5, mapped.data(), 0x01020304, false);
            EXPECT_EQ(plain, Pixels(5, kPaper)) << where;
            EXPECT_EQ(clear, Pixels(5, 0u)) << where;
            EXPECT_EQ(composited, Pixels(5, kUntouched)) << where;
            EXPECT_EQ(mapped, Pixels(5, 0x01020304u)) << where;
            source->width = 10;
            source->height = 6;
            g_clone_source = nullptr;
            picture_release(source_);
            source_ = nullptr;
        }
}

// The mapped classes lay the front document's paper first, for both plain
// readers; a class beyond the four-point one stops after the paper.
TEST_F(CloneReadersTest, MappedClassesFillWithTheFrontDocumentsPaper)
{
    constexpr uint32_t kFrontPaper = 0x00C0FFEE;
    DocumentRecord* front = picture_new_default(4, 4, nullptr, 0, 0);
    ASSERT_NE(front, nullptr);
    front->paper_color = kFrontPaper;
    DocumentRecord* saved_front = g_front_document;
    g_front_document = front;
    make_source(13, 7);
    // The half turn: (x, y) reads (9 - x, 9 - y), from two point pairs (class
    // 2) and from four (class 4, both of its readers).
    struct Case {
        uint8_t type;
        std::vector<PointPair> pairs;
    };
    const std::vector<PointPair> four = {{0, 0, 10, 10}, {10, 0, 0, 10}, {10, 10, 0, 0}, {0, 10, 10, 0}};
    const Case cases[] = {{4, {{0, 0, 10, 10}, {10, 0, 0, 10}}}, {7, four}, {8, four}};
    for (const Case& c : cases) {
        use(c.type, c.pairs);
        Pixels plain(20, kUntouched), clear(20, kUntouched);
        read_clone_source_row(4, -6, 20, plain.data());
        read_clone_source_row_clear(4, -6, 20, clear.data());
        for (int32_t i = 0; i < 20; ++i) {
            const int32_t sx = 9 - (-6 + i);
            const uint32_t want = sx >= 0 && sx < 13 ? clone_test_pixel(sx, 5) : kFrontPaper;
            EXPECT_EQ(plain[size_t(i)], want) << "type " << int(c.type) << " pixel " << i;
            EXPECT_EQ(clear[size_t(i)], want) << "type " << int(c.type) << " pixel " << i;
        }
    }
    const int16_t saved_class = clone_transform_class;
    clone_transform_class = 5;
    Pixels beyond(20, kUntouched);
    read_clone_source_row_clear(4, -6, 20, beyond.data());
    clone_transform_class = saved_class;
    EXPECT_EQ(beyond, Pixels(20, kFrontPaper));
    g_front_document = saved_front;
    picture_release(front);
}

using CloneRowRoutineTest = CloneRowsTest;

TEST_F(CloneRowRoutineTest, FillsTheSpansSourceRowWithPaperOutside)
{
    make_source(13, 7);
    use(4, {{0, 0, 10, 10}, {10, 0, 0, 10}}); // the half turn: (x, y) reads (9 - x, 9 - y)
    Pixels well(20, kUntouched);
    DepositRow row;
    row.mode = kDepositRowHasSource | 1;
    row.count = 20;
    row.source = well.data();
    row.x = -6;
    row.y = 4;
    DabPaintRecord paint;
    paint.paper_color = 0x00123456;
    for (const auto routine : {clone_row_affine, clone_row_bilinear, clone_row_perspective}) {
        std::fill(well.begin(), well.end(), kUntouched);
        EXPECT_EQ(routine(&row, &paint), 0);
        for (int32_t i = 0; i < 20; ++i) {
            const int32_t sx = 9 - (row.x + i);
            const uint32_t want = sx >= 0 && sx < 13 ? clone_test_pixel(sx, 5) : paint.paper_color;
            ASSERT_EQ(well[size_t(i)], want) << i;
        }
    }
}

using ClonePlaneRectTest = CloneRowsTest;

TEST_F(ClonePlaneRectTest, RectanglesReadPackedAndWriteBackInsideTheGrid)
{
    DocumentRecord* source = make_source(20, 10);
    source->color_plane.fill = 0x11111111;
    // Columns -2 .. 2, rows 7 .. 11: its top-right part lies in the picture,
    // which the grid's single tile covers whole.
    const OktRect rect{7, -2, 12, 3};
    Pixels packed(25, kUntouched);
    clone_source_row_a(&source->color_plane, rect, packed.data());
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 0; c < 5; ++c) {
            const int32_t x = c - 2, y = r + 7;
            const uint32_t want = x >= 0 && y < 240 ? (y < 10 ? clone_test_pixel(x, y) : 0u) : 0x11111111u;
            EXPECT_EQ(packed[size_t(r * 5 + c)], want) << x << ", " << y;
        }
    for (uint32_t& p : packed)
        p ^= 0xFFFFFFFF;
    clone_source_row_b(&source->color_plane, rect, packed.data());
    EXPECT_EQ(layer_get_color_pixel(source, 0, 7), ~clone_test_pixel(0, 7));
    EXPECT_EQ(layer_get_color_pixel(source, 2, 9), ~clone_test_pixel(2, 9));
    EXPECT_EQ(layer_get_color_pixel(source, 3, 9), clone_test_pixel(3, 9)) << "beyond the rectangle";
}

// A source with an opaque layer reads composited: the layer's colour where it
// covers the canvas, in the offset and the transformed classes alike.
class CloneCompositedTest : public layer_stack_test::LayerStackTest {
  protected:
    void SetUp() override
    {
        LayerStackTest::SetUp();
        reset_clone_state();
        ASSERT_TRUE(init_compositor_buffers());
        make_document(kHeight, kWidth, clone_test_pixel);
        add_flat_layer(&document_->floaters, 50, 40, 60, 100, kLayer);
        document_->paper_color = kPaper;
        g_clone_source = document_;
    }
    void TearDown() override
    {
        g_clone_source = nullptr;
        reset_clone_state();
        LayerStackTest::TearDown();
    }

    static constexpr int16_t kWidth = 400, kHeight = 300;
    static constexpr uint32_t kLayer = 0x00336699; // top byte 0: covers
    static constexpr uint32_t kColour = 0x00FFFFFF;

    // What the composited source shows at (x, y), colour bytes only.
    static uint32_t shown(int32_t x, int32_t y)
    {
        const bool layer = x >= 50 && x < 150 && y >= 40 && y < 100;
        return (layer ? kLayer : clone_test_pixel(x, y)) & kColour;
    }
};

// A turn and a scale of three spread a block's taps wider than the block the
// composited rows are read into: the block is read in parts.
TEST_F(CloneCompositedTest, WideSpreadTransformedRowsAgreeWithThePerPixelMap)
{
    use_clone_points(2, {{100, 100, 200, 150}, {110, 100, 221.2, 171.2}});
    const CloneMapping mapping = clone_mapping();
    Pixels well(300, kUntouched);
    DepositRow row;
    row.count = int16_t(well.size());
    row.source = well.data();
    row.x = 0;
    row.y = 95;
    DabPaintRecord paint;
    paint.paper_color = 0;
    clone_row_affine(&row, &paint);
    int32_t inside = 0;
    for (int32_t i = 0; i < row.count; ++i) {
        double u = 0.0, v = 0.0;
        clone_map_point(mapping, i + 0.5, row.y + 0.5, &u, &v);
        if (near_edge(u, v, kWidth, kHeight))
            continue;
        const uint32_t want = reference_sample(u, v, kWidth, kHeight, 0, shown) & kColour;
        inside += want != 0 ? 1 : 0;
        ASSERT_TRUE(bytes_near(well[size_t(i)] & kColour, want, 2)) << "at " << i;
    }
    EXPECT_GT(inside, 50);
}

// The composited reader takes source coordinates whatever the mapping, shows
// the layers and leaves the positions beyond the source as they were.
TEST_F(CloneCompositedTest, CompositedRowsReadSourceCoordinatesWithTheLayers)
{
    use_clone_points(1, {}, {40, 30});
    for (const int16_t y : {int16_t(-1), int16_t(39), int16_t(40), int16_t(99), int16_t(299), int16_t(300)}) {
        Pixels row(520, kUntouched);
        read_clone_source_composited_row(y, -60, int16_t(row.size()), row.data());
        for (int32_t i = 0; i < int32_t(row.size()); ++i) {
            const int32_t x = -60 + i;
            const bool inside = x >= 0 && x < kWidth && y >= 0 && y < kHeight;
            if (inside)
                ASSERT_EQ(row[size_t(i)] & kColour, shown(x, y)) << "at (" << x << ", " << y << ")";
            else
                ASSERT_EQ(row[size_t(i)], kUntouched) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(CloneCompositedTest, RowsOfALayeredSourceShowItsLayers)
{
    // A half turn about (75, 75): (x, y) reads (149 - x, 149 - y); and an
    // offset of (40, 30).
    struct Case {
        const char* name;
        uint8_t type;
        std::vector<PointPair> pairs;
        CloneOffset offset;
        int32_t (*sx)(int32_t);
        int32_t (*sy)(int32_t);
    };
    const Case cases[] = {
        {"half_turn",
         4,
         {{0, 0, 150, 150}, {10, 0, 140, 150}},
         {},
         [](int32_t x) { return 149 - x; },
         [](int32_t y) { return 149 - y; }},
        {"offset", 1, {}, {40, 30}, [](int32_t x) { return x + 40; }, [](int32_t y) { return y + 30; }},
    };
    for (const Case& c : cases) {
        use_clone_points(c.type, c.pairs, c.offset);
        for (const int16_t y : {int16_t(20), int16_t(55), int16_t(69), int16_t(80)}) {
            Pixels well(340, kUntouched);
            DepositRow row;
            row.count = int16_t(well.size());
            row.source = well.data();
            row.x = -20;
            row.y = y;
            DabPaintRecord paint;
            paint.paper_color = 0x00010203;
            clone_row_affine(&row, &paint);
            for (int32_t i = 0; i < row.count; ++i) {
                const int32_t sx = c.sx(row.x + i), sy = c.sy(y);
                const bool inside = sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight;
                ASSERT_EQ(well[size_t(i)] & kColour, inside ? shown(sx, sy) : paint.paper_color)
                    << c.name << " at (" << row.x + i << ", " << y << ")";
            }
        }
    }
}

} // namespace
