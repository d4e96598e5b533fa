// The depth row, the impasto stage of composited rows, the depth line cache
// (reuse from row to row, never across documents) and export rows. Lit
// pixels come back from the lighting with top byte 0, so the stage shows in
// the top bytes too: the pixels it lights lose their selection byte, the
// ones an opaque floater without depth hides keep it.
#include <gtest/gtest.h>

#include <string>

#include "layers/compositor_variants.h"
#include "media/impasto_settings.h"
#include "raster/tile_rows.h"
#include "tests/layers/row_compositor_fixture.h"

namespace {

using row_compositor_test::RowCompositorTest;

constexpr int16_t kDepthWidth = 16;
constexpr int16_t kDepthHeight = 6;
constexpr uint32_t kSelected = 0x80000000;

uint32_t depth_canvas_word(int32_t x, int32_t y)
{
    return kSelected | uint32_t(0x30 + 5 * x) << 16 | uint32_t(0x40 + y) << 8 | 0x55;
}

int32_t depth_a(int32_t x, int32_t y)
{
    return 0x8000 + 10 * x + 100 * y;
}

// The depth row's value for a depth: 0x080000 + depth - 0x8000.
uint32_t depth_bits(int32_t depth)
{
    return uint32_t(0x080000 + depth - 0x8000);
}

class CompositeDepthTest : public RowCompositorTest {
  protected:
    void SetUp() override
    {
        RowCompositorTest::SetUp();
        make_document(kDepthHeight, kDepthWidth, depth_canvas_word);
        give_depth(document_, depth_a);
    }
    void TearDown() override
    {
        picture_release(other_);
        RowCompositorTest::TearDown();
    }

    template <typename Depth> static void give_depth(DocumentRecord* document, Depth depth)
    {
        ASSERT_TRUE(tile_grid_init(&document->third_plane, document, kDepthWidth, kDepthHeight, 0x8000,
                                   kElementInt32, 1, 0.0, 0.0));
        for (int16_t y = 0; y < kDepthHeight; ++y)
            put_depth_row(document, y, [&](int32_t x) { return depth(x, y); });
        document->impasto_settings = new ImpastoSettings;
        document->impasto_settings->PrepareLighting();
        document->impasto_shown = 1;
    }
    template <typename Depth> static void put_depth_row(DocumentRecord* document, int16_t y, Depth depth)
    {
        std::vector<uint32_t> row(kDepthWidth);
        for (int32_t x = 0; x < kDepthWidth; ++x)
            row[size_t(x)] = uint32_t(depth(x));
        ASSERT_TRUE(tile_grid_put_row(&document->third_plane, y, 0, kDepthWidth, row.data()));
    }

    std::vector<uint32_t> depth_row(const FloaterRecord* stop, int16_t y)
    {
        std::vector<uint32_t> row(kDepthWidth, 0xDEADBEEF);
        composite_depth_row(document_, stop, y, 0, kDepthWidth, row.data());
        return row;
    }

    DocumentRecord* other_ = nullptr;
};

// An image floater without depth over columns 4 to 9, transparencies 0, 128,
// 255, 0, 64, 255: coverage becomes min(coverage, t) there. A hidden floater
// over the whole row counts for nothing.
TEST_F(CompositeDepthTest, DepthRowAddsTheCanvasDepthAndFloatersLimitTheShading)
{
    constexpr uint32_t kT[] = {0, 128, 255, 0, 64, 255};
    FloaterRecord* floater = add_layer(&document_->floaters, 4, 0, kDepthHeight, 6,
                                       [&](int32_t x, int32_t) { return kT[x] << 24 | 0x123456; });
    FloaterRecord* hidden = add_flat_layer(&document_->floaters, 0, 0, kDepthHeight, kDepthWidth, 0x00FFFFFF);
    ASSERT_NE(floater, nullptr);
    ASSERT_NE(hidden, nullptr);
    hidden->flags |= kFloaterHidden;

    const std::vector<uint32_t> row = depth_row(nullptr, 2);
    for (int32_t x = 0; x < kDepthWidth; ++x) {
        const uint32_t coverage = x >= 4 && x < 10 ? kT[x - 4] : 255;
        EXPECT_EQ(row[size_t(x)], coverage << 24 | depth_bits(depth_a(x, 2))) << x;
    }
    // Stopping at the floater leaves it out.
    for (uint32_t word : depth_row(floater, 2))
        EXPECT_EQ(word >> 24, 255u);
}

// A cell's depth is its low 16 bits: the upper ones are the painters' own.
TEST_F(CompositeDepthTest, DepthIsTheLowSixteenBitsOfACell)
{
    put_depth_row(document_, 1, [](int32_t x) { return x == 3 ? -0x100000 : 0x7FFF9000; });
    const std::vector<uint32_t> row = depth_row(nullptr, 1);
    EXPECT_EQ(row[3], 0xFF078000u);
    EXPECT_EQ(row[4], 0xFF081000u);
}

// The stage lights every pixel whose coverage is above 0: over flat depth
// each colour is lit as a surface facing the viewer and the selection byte
// goes; under the opaque part of a floater without depth the pixel keeps
// it, and a half-transparent part mixes the lit pixel in by half.
TEST_F(CompositeDepthTest, ImpastoStageLightsWhatNoOpaqueFloaterHides)
{
    for (int16_t y = 0; y < kDepthHeight; ++y)
        put_depth_row(document_, y, [](int32_t) { return 0x8000; });
    const auto lit_flat = [this](uint32_t colour) {
        uint32_t lit = 0;
        document_->impasto_settings->ShadeRow(&colour, &lit, &lit, 1);
        return lit;
    };
    constexpr uint32_t kT[] = {0, 128, 255};
    add_layer(&document_->floaters, 5, 0, kDepthHeight, 3,
              [&](int32_t x, int32_t) { return kT[x] << 24 | 0x0A0B0C; });
    for (int16_t y : {int16_t(0), int16_t(3)}) {
        for (int16_t x : {int16_t(0), int16_t(2)}) {
            const std::vector<uint32_t> row = composite(y, x, int16_t(kDepthWidth - x));
            for (int32_t i = 0; i < kDepthWidth - x; ++i) {
                const int32_t column = x + i;
                const uint32_t canvas = depth_canvas_word(column, y);
                uint32_t expected = lit_flat(canvas);
                if (column == 5)
                    expected = kSelected | 0x0A0B0C; // opaque: hidden from the lighting
                else if (column == 6) {
                    // Half covered: the half-transparent colour, mixed halfway toward its light.
                    const uint32_t under = row_compositor_test::mix_expected(canvas, 0x0A0B0C, 127 * 257);
                    expected = row_compositor_test::mix_expected(under, lit_flat(under), 128 * 257);
                }
                ASSERT_EQ(row[size_t(i)], expected) << "row " << y << " column " << column;
            }
        }
    }
}

TEST_F(CompositeDepthTest, WithoutTheImpastoShownRowsAreNotLit)
{
    document_->impasto_shown = 0;
    const std::vector<uint32_t> row = composite(2, 0, kDepthWidth);
    for (int32_t x = 0; x < kDepthWidth; ++x)
        EXPECT_EQ(row[size_t(x)], depth_canvas_word(x, 2));
}

// The canvas's export row is lit by its own depth and keeps every top byte.
TEST_F(CompositeDepthTest, ExportRowsKeepTheirTopBytes)
{
    for (int16_t y = 0; y < kDepthHeight; ++y)
        put_depth_row(document_, y, [](int32_t) { return 0x8000; });
    std::vector<uint32_t> row(kDepthWidth, 0);
    read_floater_row_for_export(document_, document_, 2, 0, kDepthWidth, row.data());
    for (int32_t x = 0; x < kDepthWidth; ++x) {
        const uint32_t canvas = depth_canvas_word(x, 2);
        uint32_t lit = 0;
        document_->impasto_settings->ShadeRow(&canvas, &lit, &lit, 1);
        EXPECT_EQ(row[size_t(x)], (canvas & 0xFF000000u) | lit) << x;
    }
}

// The depth line cache. A first call lights row 1 of document A over columns
// 2 to 11 (depth lines over columns 1 to 11); then the depth of row
// `second_row` - 1 of the target document is written anew, and row
// `second_row` is lit. After it, current_depth holds the line that served as
// row `second_row` - 1: the new depths when it was built again, A's old row 1
// when the cached line was reused.
struct CacheCase {
    const char* name;
    bool other_document;
    bool borrow_row_c;
    int16_t second_row;
    bool rebuilt;
};

class DepthCacheTest : public CompositeDepthTest, public testing::WithParamInterface<CacheCase> {};

TEST_P(DepthCacheTest, LinesAreReusedOnlyForTheNextRowOfTheSameDocument)
{
    const CacheCase& c = GetParam();
    std::vector<uint32_t> row(10);
    composite_row(document_, 1, 2, 10, row.data(), 0);

    DocumentRecord* target = document_;
    if (c.other_document) {
        other_ = picture_new_default(kDepthHeight, kDepthWidth, nullptr, 0x00808080, 0);
        ASSERT_NE(other_, nullptr);
        give_depth(other_, depth_a);
        target = other_;
    }
    auto fresh = [](int32_t x) { return 0x8000 + 3000 + x; };
    put_depth_row(target, int16_t(c.second_row - 1), fresh);
    if (c.borrow_row_c) {
        ASSERT_NE(compositor_borrow_row(2), nullptr);
    }
    composite_row(target, c.second_row, 2, 10, row.data(), 0);

    for (int32_t i = 0; i < 11; ++i) {
        const int32_t column = 1 + i;
        const int32_t depth = c.rebuilt ? fresh(column) : depth_a(column, 1);
        ASSERT_EQ(g_compositor_buffers.current_depth[i] & 0x00FFFFFFu, depth_bits(depth)) << column;
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, DepthCacheTest,
                         testing::Values(CacheCase{"NextRowReusesTheLine", false, false, 2, false},
                                         CacheCase{"RowAfterNextBuildsItAgain", false, false, 3, true},
                                         CacheCase{"AnotherDocumentBuildsItAgain", true, false, 2, true},
                                         CacheCase{"LendingRowCEmptiesTheCache", false, true, 2, true}),
                         [](const testing::TestParamInfo<CacheCase>& p) {
                             return std::string(p.param.name);
                         });

// A depth column is the column of depth rows, a floater's coverage included.
TEST_F(CompositeDepthTest, DepthColumnsAreTheColumnsOfDepthRows)
{
    constexpr uint32_t kT[] = {0, 128, 255, 64};
    add_layer(&document_->floaters, 3, 1, 4, 2,
              [&](int32_t x, int32_t y) { return kT[(x + y) % 4] << 24 | 0x123456; });
    std::vector<std::vector<uint32_t>> rows;
    for (int16_t y = 0; y < kDepthHeight; ++y)
        rows.push_back(depth_row(nullptr, y));
    std::vector<uint32_t> column(kDepthHeight, 0xDEADBEEF);
    for (int16_t x = 0; x < kDepthWidth; ++x) {
        composite_depth_column(document_, nullptr, 0, x, kDepthHeight, column.data());
        for (int16_t y = 0; y < kDepthHeight; ++y)
            ASSERT_EQ(column[size_t(y)], rows[size_t(y)][size_t(x)]) << x << "," << y;
    }
}

// Column 2 from row 2 after row 1 from column 2 would find, with the same
// numbers, row 1's line cached where it wants column 1: the cache knows
// rows from columns and builds the column again. Afterwards current_depth
// holds the line that served as column 1 (rows 1 to 5).
TEST_F(CompositeDepthTest, AColumnNeverTakesARowLineFromTheCache)
{
    std::vector<uint32_t> row(10);
    composite_row(document_, 1, 2, 10, row.data(), 0);
    std::vector<uint32_t> column(4);
    composite_column(document_, 2, 2, 4, column.data(), 0);
    for (int32_t i = 0; i < 5; ++i)
        ASSERT_EQ(g_compositor_buffers.current_depth[i] & 0x00FFFFFFu, depth_bits(depth_a(1, 1 + i))) << i;
}

} // namespace
