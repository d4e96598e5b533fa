// Wrapped row reads: edge copies marked outside in clamp mode, whole-period
// wrapping around both edges, and the defined results of runs wholly beside
// the picture and of a missing plane.
#include <gtest/gtest.h>

#include <vector>

#include "layers/mask_records.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/wrapped_fetch.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

constexpr int16_t kFetchWidth = 10;
constexpr int16_t kFetchHeight = 4;

// The word stored at (x, y): distinct, top byte 0x40.
uint32_t fetch_word(int32_t y, int32_t x)
{
    return 0x40000000u | uint32_t(y) << 8 | uint32_t(x);
}

class WrappedFetchTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        picture_ = layer_new_image(kFetchHeight, kFetchWidth, 0);
        ASSERT_NE(picture_, nullptr);
        for (int16_t y = 0; y < kFetchHeight; ++y) {
            std::vector<uint32_t> row;
            for (int32_t x = 0; x < kFetchWidth; ++x)
                row.push_back(fetch_word(y, x));
            ASSERT_TRUE(tile_grid_put_row(&picture_->color_plane, y, 0, kFetchWidth, row.data()));
        }
    }
    void TearDown() override
    {
        picture_release(picture_);
        TileStoreTest::TearDown();
    }

    std::vector<uint32_t> fetch(int32_t row, int32_t first, int32_t count, bool expect_ok = true)
    {
        std::vector<uint32_t> out(size_t(count), 0xDEADBEEF);
        EXPECT_EQ(fetch_row_wrapped(picture_, nullptr, row, first, count, out.data()), expect_ok);
        return out;
    }

    FloaterRecord* picture_ = nullptr;
};

TEST_F(WrappedFetchTest, ClampModeRepeatsEdgesMarkedOutside)
{
    const std::vector<uint32_t> out = fetch(1, -3, 16);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(out[size_t(i)], fetch_word(1, 0) | 0xFF000000u) << i;
    for (int32_t x = 0; x < kFetchWidth; ++x)
        EXPECT_EQ(out[size_t(x + 3)], fetch_word(1, x)) << x;
    for (int32_t i = 13; i < 16; ++i)
        EXPECT_EQ(out[size_t(i)], fetch_word(1, 9) | 0xFF000000u) << i;
    // Rows clamp to the first and last row.
    EXPECT_EQ(fetch(-5, 2, 1)[0], fetch_word(0, 2));
    EXPECT_EQ(fetch(kFetchHeight + 3, 2, 1)[0], fetch_word(kFetchHeight - 1, 2));
}

TEST_F(WrappedFetchTest, ClampModeRunWhollyBesideThePictureRepeatsTheNearestEdge)
{
    for (const uint32_t word : fetch(2, -20, 5))
        EXPECT_EQ(word, fetch_word(2, 0) | 0xFF000000u);
    for (const uint32_t word : fetch(2, kFetchWidth + 4, 5))
        EXPECT_EQ(word, fetch_word(2, kFetchWidth - 1) | 0xFF000000u);
}

TEST_F(WrappedFetchTest, WrapModeReadsAroundBothEdges)
{
    picture_->wrap_on = 1;
    picture_->wrap_kind = 2; // every kind wraps as a plain tile here
    const std::vector<uint32_t> out = fetch(-1, -3, 6);
    const std::vector<uint32_t> expected = {fetch_word(3, 7), fetch_word(3, 8), fetch_word(3, 9),
                                            fetch_word(3, 0), fetch_word(3, 1), fetch_word(3, 2)};
    EXPECT_EQ(out, expected);
    // Beyond the right edge and the bottom row.
    EXPECT_EQ(fetch(kFetchHeight, 8, 4), (std::vector<uint32_t>{fetch_word(0, 8), fetch_word(0, 9),
                                                                fetch_word(0, 0), fetch_word(0, 1)}));
}

TEST_F(WrappedFetchTest, WrapModeRunsOfSeveralPeriodsWrapWhole)
{
    picture_->wrap_on = 1;
    picture_->wrap_kind = 1;
    const std::vector<uint32_t> out = fetch(-2 * kFetchHeight - 1, -25, 40);
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(out[size_t(i)], fetch_word(3, ((i - 25) % 10 + 10) % 10)) << i;
}

TEST_F(WrappedFetchTest, MissingPlaneReadsZeros)
{
    // A channel whose mask record has no plane: nothing can be read.
    MaskRecord mask_record{};
    std::vector<uint32_t> out(4, 0xDEADBEEF);
    EXPECT_FALSE(fetch_row_wrapped(picture_, &mask_record, 0, -2, 4, out.data()));
    EXPECT_EQ(out, std::vector<uint32_t>(4, 0u));
    EXPECT_FALSE(fetch_row_wrapped(nullptr, nullptr, 0, 0, 4, out.data()));
    EXPECT_EQ(out, std::vector<uint32_t>(4, 0u));
}

} // namespace
