// Row and column runs: splitting across tiles, clipping, uniform cells, 8-bit
// planes and lanes, paging under a tiny cache, refusals and failed tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "raster/swap_file.h"
#include "raster/tile_rows.h"
#include "raster/tile_run_internal.h"
#include "raster/tile_store.h"
#include "tests/raster/tile_store_fixture.h"
#include "toolkit/be_io.h"

namespace {

// The element a test writes at (y, x) of a 32-bit plane; every position differs.
uint32_t value_at(int32_t y, int32_t x, uint32_t seed = 0)
{
    return (uint32_t(y) << 16 | uint32_t(x)) ^ seed;
}

// Direct tile access, independent of the run code.
uint32_t& element(TileGrid& grid, int32_t y, int32_t x)
{
    const TileSlotHandle tile = tile_grid_get_tile(&grid, int16_t(x / 240), int16_t(y / 240), 1, 0);
    EXPECT_NE(tile, nullptr);
    return tile_slot_of(tile)->data[(y % 240) * 240 + x % 240];
}

uint8_t& byte_at(TileGrid& grid, int32_t y, int32_t x)
{
    const TileSlotHandle tile = tile_grid_get_tile(&grid, int16_t(x / 960), int16_t(y / 240), 1, 0);
    EXPECT_NE(tile, nullptr);
    return reinterpret_cast<uint8_t*>(tile_slot_of(tile)->data)[(y % 240) * 960 + x % 960];
}

// Writes value_at into every element of the grid, tile by tile.
void fill_with_pattern(TileGrid& grid, uint32_t seed)
{
    for (int16_t row = 0; row < grid.rows; ++row)
        for (int16_t column = 0; column < grid.columns; ++column) {
            const TileSlotHandle tile = tile_grid_get_tile(&grid, column, row, 1, 1);
            ASSERT_NE(tile, nullptr);
            uint32_t* data = tile_slot_of(tile)->data;
            for (int32_t i = 0; i < kTileElements; ++i)
                data[i] = value_at(row * 240 + i / 240, column * 240 + i % 240, seed);
        }
}

struct RunCase {
    int16_t x;
    int16_t count;
    int tiles; // tiles the run touches
};

// Starts and ends around the tile edges 239/240/241, and runs over 3 and 4 tiles.
const RunCase kRunCases[] = {
    {0, 1, 1},     {239, 1, 1},   {239, 2, 2},   {240, 1, 1}, {241, 1, 1},   {238, 3, 2},
    {0, 240, 1},   {0, 241, 2},   {1, 239, 1},   {1, 240, 2}, {239, 242, 3}, {239, 243, 3},
    {240, 480, 2}, {241, 480, 3}, {230, 500, 4}, {0, 960, 4}, {479, 2, 2},   {719, 241, 2},
};

TEST_F(TileStoreTest, RowRunsSplitAcrossTilesReadAndWriteEveryPositionInPlace)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 960, 480, 0, kElementPacked, 1, 0.0, 0.0));
    fill_with_pattern(g.grid, 0);
    for (const RunCase& c : kRunCases) {
        const int16_t y = 250;
        std::vector<uint32_t> row(size_t(c.count) + 2, 0xDEADBEEF);
        ASSERT_TRUE(tile_grid_get_row(&g.grid, y, c.x, c.count, row.data() + 1)) << c.x << "+" << c.count;
        EXPECT_EQ(row.front(), 0xDEADBEEF);
        EXPECT_EQ(row.back(), 0xDEADBEEF);
        for (int32_t i = 0; i < c.count; ++i)
            ASSERT_EQ(row[size_t(i) + 1], value_at(y, c.x + i)) << c.x << "+" << c.count << " at " << i;
        EXPECT_EQ((c.x + c.count - 1) / 240 - c.x / 240 + 1, c.tiles);

        // Write a different pattern over the run: exactly the run changes.
        for (int32_t i = 0; i < c.count; ++i)
            row[size_t(i) + 1] = value_at(y, c.x + i, 0x5A5A5A5A);
        ASSERT_TRUE(tile_grid_put_row(&g.grid, y, c.x, c.count, row.data() + 1));
        for (int32_t x = 0; x < 960; ++x) {
            const bool in_run = x >= c.x && x < c.x + c.count;
            ASSERT_EQ(element(g.grid, y, x), value_at(y, x, in_run ? 0x5A5A5A5A : 0)) << c.x << " at " << x;
        }
        EXPECT_EQ(element(g.grid, y - 1, c.x), value_at(y - 1, c.x));
        EXPECT_EQ(element(g.grid, y + 1, c.x), value_at(y + 1, c.x));
        for (int32_t i = 0; i < c.count; ++i)
            row[size_t(i) + 1] = value_at(y, c.x + i);
        ASSERT_TRUE(tile_grid_put_row(&g.grid, y, c.x, c.count, row.data() + 1));
    }
}

// The two whole-element row writers: from machine-order elements, and from
// elements stored most significant byte first at a byte offset of their
// own (as rows lie in a file's buffer).
struct RowWriterCase {
    const char* name;
    int16_t width, height;
    bool big_endian;
    bool streamed;
};

class RowWriters : public TileStoreTest, public testing::WithParamInterface<RowWriterCase> {
  protected:
    bool put(TileGrid* grid, int16_t y, int16_t x, const std::vector<uint32_t>& row, size_t offset)
    {
        const auto count = int16_t(row.size());
        if (!GetParam().big_endian)
            return tile_grid_put_row(grid, y, x, count, row.data());
        std::vector<uint8_t> stored(offset + 4 * row.size(), 0xEE);
        for (size_t i = 0; i < row.size(); ++i)
            for (size_t k = 0; k < 4; ++k)
                stored[offset + 4 * i + k] = uint8_t(row[i] >> (24 - 8 * k));
        // The OR of the elements put comes from the same pass, added to what the caller had.
        uint32_t ored = 0x00000080u, expected_or = ored;
        for (const uint32_t element : row)
            expected_or |= element;
        const bool put = tile_grid_put_row_big_endian(grid, y, x, count, stored.data() + offset, &ored);
        if (put) {
            EXPECT_EQ(ored, expected_or) << x << "+" << count;
        }
        return put;
    }
};

// A plane too large for the caches is written with streaming stores, a
// small one with plain stores: every start and length around the 16-byte
// boundaries lands exactly, nothing beside the run moves, and the OR of a
// big-endian run's elements is exact.
TEST_P(RowWriters, EveryStartAndLengthLandsExactly)
{
    const RowWriterCase& p = GetParam();
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, p.width, p.height, 0, kElementPacked, 1, 0.0, 0.0));
    ASSERT_EQ(tile_run::streams_writes(&g.grid), p.streamed);
    const int16_t y = 250;
    std::vector<uint32_t> expected(size_t(p.width), 0);
    std::vector<RunCase> cases(std::begin(kRunCases), std::end(kRunCases));
    for (int16_t x = 0; x <= 17; ++x)
        for (int16_t count = 1; count <= 17; ++count)
            cases.push_back({int16_t(480 + x), count, 1});
    cases.push_back({0, p.width, (p.width + 239) / 240});
    uint32_t seed = 1;
    for (const RunCase& c : cases) {
        std::vector<uint32_t> row(size_t(c.count));
        for (int32_t i = 0; i < c.count; ++i)
            row[size_t(i)] = expected[size_t(c.x + i)] = value_at(y, c.x + i, seed * 0x01010101u);
        ASSERT_TRUE(put(&g.grid, y, c.x, row, seed % 4)) << c.x << "+" << c.count;
        const int32_t last = std::min<int32_t>(p.width, c.x + c.count + 64);
        for (int32_t x = std::max(0, c.x - 64); x < last; ++x)
            ASSERT_EQ(element(g.grid, y, x), expected[size_t(x)]) << c.x << "+" << c.count << " at " << x;
        ASSERT_EQ(element(g.grid, y - 1, c.x), 0u);
        ASSERT_EQ(element(g.grid, y + 1, c.x), 0u);
        ++seed;
    }
    std::vector<uint32_t> back(size_t(p.width));
    ASSERT_TRUE(tile_grid_get_row(&g.grid, y, 0, p.width, back.data()));
    EXPECT_EQ(back, expected);
    // A run outside the grid is refused and moves nothing.
    EXPECT_FALSE(put(&g.grid, y, int16_t(p.width - 4), std::vector<uint32_t>(300, 7), 1));
    EXPECT_EQ(element(g.grid, y, p.width - 4), expected[size_t(p.width - 4)]);
}

// 3840 x 2400 is 16 x 10 tiles, 36.9 MB: streamed; 960 x 480 is cached.
INSTANTIATE_TEST_SUITE_P(Writers, RowWriters,
                         testing::Values(RowWriterCase{"streamed", 3840, 2400, false, true},
                                         RowWriterCase{"streamed_big_endian", 3840, 2400, true, true},
                                         RowWriterCase{"cached_big_endian", 960, 480, true, false}),
                         [](const testing::TestParamInfo<RowWriterCase>& case_info) {
                             return case_info.param.name;
                         });

TEST_F(TileStoreTest, ColumnRunsSplitAcrossTileRowsReadAndWriteEveryPositionInPlace)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 960, 0, kElementPacked, 1, 0.0, 0.0));
    fill_with_pattern(g.grid, 0);
    for (const RunCase& c : kRunCases) {
        const int16_t x = 245;
        const int16_t y = c.x;
        std::vector<uint32_t> column(size_t(c.count));
        ASSERT_TRUE(tile_grid_get_column(&g.grid, y, x, c.count, column.data()));
        for (int32_t i = 0; i < c.count; ++i)
            ASSERT_EQ(column[size_t(i)], value_at(y + i, x)) << y << "+" << c.count << " at " << i;
        for (int32_t i = 0; i < c.count; ++i)
            column[size_t(i)] = ~value_at(y + i, x);
        ASSERT_TRUE(tile_grid_put_column(&g.grid, y, x, c.count, column.data()));
        for (int32_t yy = 0; yy < 960; ++yy) {
            const bool in_run = yy >= y && yy < y + c.count;
            ASSERT_EQ(element(g.grid, yy, x), in_run ? ~value_at(yy, x) : value_at(yy, x))
                << y << " at " << yy;
            element(g.grid, yy, x) = value_at(yy, x);
        }
        EXPECT_EQ(element(g.grid, y, x + 1), value_at(y, x + 1));
    }
}

// A rectangle written row by row reads back the same column by column.
TEST_F(TileStoreTest, RectangleWrittenByRowsReadsBackByColumns)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 720, 720, 7, kElementPacked, 1, 0.0, 0.0));
    const int16_t top = 200, left = 230, bottom = 500, right = 490;
    std::vector<uint32_t> row(size_t(right - left));
    for (int16_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x)
            row[size_t(x - left)] = value_at(y, x);
        ASSERT_TRUE(tile_grid_put_row(&g.grid, y, left, int16_t(right - left), row.data()));
    }
    std::vector<uint32_t> column(720);
    for (int16_t x = int16_t(left - 1); x <= right; ++x) {
        ASSERT_TRUE(tile_grid_get_column(&g.grid, 0, x, 720, column.data()));
        for (int32_t y = 0; y < 720; ++y) {
            const bool inside = x >= left && x < right && y >= top && y < bottom;
            ASSERT_EQ(column[size_t(y)], inside ? value_at(y, x) : 7u) << x << "," << y;
        }
    }
}

TEST_F(TileStoreTest, RowInsideAUniformTileReadsTheValueWithoutLoadingIt)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 720, 240, 0x11223344, kElementPacked, 1, 0.0, 0.0));
    std::vector<uint32_t> row(600, 0);
    ASSERT_TRUE(tile_grid_get_row(&g.grid, 17, 5, 600, row.data()));
    for (uint32_t v : row)
        ASSERT_EQ(v, 0x11223344u);
    for (int16_t c = 0; c < 3; ++c) {
        EXPECT_EQ(g.cell(c, 0).tile, nullptr);
        EXPECT_EQ(g.cell(c, 0).flags & CELL_UNIFORM, CELL_UNIFORM);
    }
}

TEST_F(TileStoreTest, WritingIntoAUniformCellMaterialisesTheTile)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 240, 0x0A0B0C0D, kElementPacked, 1, 0.0, 0.0));
    const uint32_t run[3] = {1, 2, 3};
    ASSERT_TRUE(tile_grid_put_row(&g.grid, 100, 239, 3, run));
    for (int16_t c = 0; c < 2; ++c) {
        EXPECT_EQ(g.cell(c, 0).flags & CELL_UNIFORM, 0u) << c;
        ASSERT_NE(g.cell(c, 0).tile, nullptr) << c;
        EXPECT_NE(tile_slot_of(g.cell(c, 0).tile)->flags & SLOT_DIRTY, 0u);
    }
    EXPECT_EQ(element(g.grid, 100, 239), 1u);
    EXPECT_EQ(element(g.grid, 100, 240), 2u);
    EXPECT_EQ(element(g.grid, 100, 241), 3u);
    EXPECT_EQ(element(g.grid, 100, 238), 0x0A0B0C0Du);
    EXPECT_EQ(element(g.grid, 0, 0), 0x0A0B0C0Du);
    EXPECT_EQ(element(g.grid, 239, 479), 0x0A0B0C0Du);
}

TEST_F(TileStoreTest, PutRowMaskAndColorReplaceOnlyTheirBits)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 240, 0x00ABCDEF, kElementPacked, 1, 0.0, 0.0));
    const uint32_t source[2] = {0x80123456, 0x80123456};
    ASSERT_TRUE(tile_grid_put_row_mask(&g.grid, 3, 239, 2, source));
    EXPECT_EQ(element(g.grid, 3, 239), 0x80ABCDEFu);
    EXPECT_EQ(element(g.grid, 3, 240), 0x80ABCDEFu);
    ASSERT_TRUE(tile_grid_put_row_color(&g.grid, 4, 239, 2, source));
    EXPECT_EQ(element(g.grid, 4, 239), 0x00123456u);
    EXPECT_EQ(element(g.grid, 4, 240), 0x00123456u);
    EXPECT_EQ(element(g.grid, 3, 241), 0x00ABCDEFu);
}

// Across a tile edge, from a uniform cell and a written one, and at every
// length the vector loop may split: only the run's elements, only the bits.
TEST_F(TileStoreTest, XorRowFlipsOnlyItsBitsOfOnlyTheRun)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 240, 0x40ABCDEF, kElementPacked, 1, 0.0, 0.0));
    const uint32_t written = 0x12345678;
    ASSERT_TRUE(tile_grid_put_row(&g.grid, 5, 240, 1, &written));
    for (int16_t count : {int16_t(1), int16_t(7), int16_t(8), int16_t(9), int16_t(33)}) {
        const auto x = int16_t(240 - count / 2);
        ASSERT_TRUE(tile_grid_xor_row(&g.grid, 5, x, count, 0xFF000000u)) << count;
        for (int16_t i = int16_t(x - 1); i <= x + count; ++i) {
            const uint32_t was = i == 240 ? written : 0x40ABCDEFu;
            const bool inside = i >= x && i < x + count;
            EXPECT_EQ(element(g.grid, 5, i), inside ? was ^ 0xFF000000u : was) << count << " " << i;
        }
        ASSERT_TRUE(tile_grid_xor_row(&g.grid, 5, x, count, 0xFF000000u));
    }
    EXPECT_EQ(element(g.grid, 4, 240), 0x40ABCDEFu);
    EXPECT_FALSE(tile_grid_xor_row(&g.grid, 5, 470, 20, 0xFF000000u)) << "past the grid";
    EXPECT_EQ(element(g.grid, 5, 470), 0x40ABCDEFu);
}

struct ClipCase {
    int16_t fixed, start, count;
    int32_t fill_before, inside, fill_after;
};

// The clipped row reader into elements stored most significant byte first,
// at an odd byte offset: its elements in machine order.
std::vector<uint32_t> big_endian_row_clipped(TileGrid* grid, int16_t y, int16_t x, int16_t count)
{
    std::vector<uint8_t> stored(1 + 4 * size_t(count), 0xEE);
    EXPECT_TRUE(tile_grid_get_row_clipped_big_endian(grid, y, x, count, stored.data() + 1));
    std::vector<uint32_t> out(static_cast<size_t>(count));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = load_be32(&stored[1 + 4 * i]);
    return out;
}

TEST_F(TileStoreTest, ClippedReadersGiveFillOutsideTheGrid)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 480, 0xF111F111, kElementPacked, 1, 0.0, 0.0));
    fill_with_pattern(g.grid, 0);
    const ClipCase cases[] = {
        {5, -10, 30, 10, 20, 0},  {5, -40, 30, 30, 0, 0}, {5, 470, 20, 0, 10, 10},
        {5, -5, 500, 5, 480, 15}, {-1, 0, 30, 30, 0, 0},  {480, 0, 30, 30, 0, 0},
        {479, 230, 20, 0, 20, 0}, {5, 480, 4, 4, 0, 0},   {7, 233, 13, 0, 13, 0},
    };
    enum Reader { kRow, kColumn, kRowBigEndian };
    for (const Reader reader : {kRow, kColumn, kRowBigEndian}) {
        const bool column = reader == kColumn;
        for (const ClipCase& c : cases) {
            std::vector<uint32_t> out(size_t(c.count), 0);
            if (reader == kRowBigEndian)
                out = big_endian_row_clipped(&g.grid, c.fixed, c.start, c.count);
            else
                ASSERT_TRUE(column
                                ? tile_grid_get_column_clipped(&g.grid, c.start, c.fixed, c.count, out.data())
                                : tile_grid_get_row_clipped(&g.grid, c.fixed, c.start, c.count, out.data()));
            for (int32_t i = 0; i < c.count; ++i) {
                const int32_t along = c.start + i;
                const bool inside = i >= c.fill_before && i < c.fill_before + c.inside;
                const uint32_t expected = !inside  ? 0xF111F111u
                                          : column ? value_at(along, c.fixed)
                                                   : value_at(c.fixed, along);
                ASSERT_EQ(out[size_t(i)], expected)
                    << reader << " " << c.fixed << "," << c.start << " at " << i;
            }
        }
    }
    // A uniform cell gives its value, in file order too.
    ScopedGrid uniform;
    ASSERT_TRUE(tile_grid_init(&uniform.grid, nullptr, 480, 240, 0x01020304, kElementPacked, 1, 0.0, 0.0));
    EXPECT_EQ(big_endian_row_clipped(&uniform.grid, 3, 235, 9), std::vector<uint32_t>(9, 0x01020304u));
}

TEST_F(TileStoreTest, UnclippedRunsOutsideTheGridAreRefusedAndTouchNothing)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 480, 9, kElementPacked, 1, 0.0, 0.0));
    struct Run {
        int16_t y, x, count;
    };
    const Run runs[] = {{0, -1, 10}, {0, 475, 6}, {-1, 0, 10}, {480, 0, 10}, {0, -300, 200}, {10, 0, 481}};
    std::vector<uint32_t> buffer(600, 0x77777777);
    std::vector<uint8_t> bytes(600, 0x77);
    for (const Run& r : runs) {
        EXPECT_FALSE(tile_grid_get_row(&g.grid, r.y, r.x, r.count, buffer.data()));
        EXPECT_FALSE(tile_grid_put_row(&g.grid, r.y, r.x, r.count, buffer.data()));
        EXPECT_FALSE(tile_grid_put_row_color(&g.grid, r.y, r.x, r.count, buffer.data()));
        EXPECT_FALSE(tile_grid_get_column(&g.grid, r.x, r.y, r.count, buffer.data()));
        EXPECT_FALSE(tile_grid_put_column(&g.grid, r.x, r.y, r.count, buffer.data()));
    }
    // Byte planes reach 4 x further along a row: 1920 positions here.
    EXPECT_FALSE(tile_grid_get_byte_row(&g.grid, 0, 1915, 6, bytes.data(), 0));
    EXPECT_FALSE(tile_grid_put_byte_row(&g.grid, 480, 0, 6, bytes.data()));
    EXPECT_FALSE(tile_grid_get_byte_column_to_lane(&g.grid, 475, 0, 6, buffer.data(), 0));
    EXPECT_FALSE(tile_grid_put_byte_column_from_lane(&g.grid, 0, 1920, 6, buffer.data(), 0));
    for (uint32_t v : buffer)
        ASSERT_EQ(v, 0x77777777u);
    for (uint8_t v : bytes)
        ASSERT_EQ(v, 0x77);
    for (int32_t i = 0; i < g.grid.columns * g.grid.rows; ++i) {
        EXPECT_EQ(g.grid.cells[i].tile, nullptr);
        EXPECT_EQ(g.grid.cells[i].flags, CELL_UNIFORM);
    }
    EXPECT_FALSE(tile_grid_get_byte_row_to_lane(&g.grid, 0, 0, 4, buffer.data(), 4, 0));
    EXPECT_FALSE(tile_grid_put_byte_row_from_lane(&g.grid, 0, 0, 4, buffer.data(), -1, 0));
    // The edges themselves are inside.
    EXPECT_TRUE(tile_grid_get_row(&g.grid, 479, 0, 480, buffer.data()));
    std::vector<uint8_t> whole_row(1920);
    EXPECT_TRUE(tile_grid_get_byte_row(&g.grid, 479, 0, 1920, whole_row.data(), 0));
    EXPECT_TRUE(tile_grid_get_row(&g.grid, 0, 0, 0, buffer.data()));
}

TEST_F(TileStoreTest, ByteRowsUseNineHundredSixtyBytesATile)
{
    ScopedGrid g;
    const uint32_t fill = 0x12345640;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 480, fill, kElementPacked, 1, 0.0, 0.0));
    std::vector<uint8_t> bytes(30, 0);
    ASSERT_TRUE(tile_grid_get_byte_row(&g.grid, 10, 950, 20, bytes.data(), 1));
    for (int32_t i = 0; i < 20; ++i)
        ASSERT_EQ(bytes[size_t(i)], 0xBF) << i;

    for (int32_t i = 0; i < 20; ++i)
        bytes[size_t(i)] = uint8_t(i + 1);
    ASSERT_TRUE(tile_grid_put_byte_row(&g.grid, 250, 950, 20, bytes.data()));
    // A materialised tile holds the fill in every element: byte p of a row is byte p mod 4 of it.
    EXPECT_EQ(byte_at(g.grid, 250, 949), 0x56);
    EXPECT_EQ(byte_at(g.grid, 250, 950), 1);
    EXPECT_EQ(byte_at(g.grid, 250, 959), 10);
    EXPECT_EQ(byte_at(g.grid, 250, 960), 11); // first byte of the second tile column
    EXPECT_EQ(byte_at(g.grid, 250, 969), 20);
    EXPECT_EQ(byte_at(g.grid, 250, 970), 0x34);
    EXPECT_EQ(byte_at(g.grid, 250, 972), 0x40);
    // Position 960 of row 250 is byte 0 of element (row 10, column 0) of tile (1, 1).
    const TileSlotHandle tile = tile_grid_get_tile(&g.grid, 1, 1, 0, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile_slot_of(tile)->data[10 * 240] & 0xFF, 11u);

    std::vector<uint8_t> back(20, 0);
    ASSERT_TRUE(tile_grid_get_byte_row(&g.grid, 250, 950, 20, back.data(), 0));
    EXPECT_EQ(0, std::memcmp(back.data(), bytes.data(), 20));
    ASSERT_TRUE(tile_grid_get_byte_row(&g.grid, 250, 950, 20, back.data(), 1));
    for (int32_t i = 0; i < 20; ++i)
        ASSERT_EQ(back[size_t(i)], 255 - (i + 1));
}

TEST_F(TileStoreTest, LanesMoveOneByteOfEachElement)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 480, 0, kElementPacked, 1, 0.0, 0.0));
    for (int32_t i = 0; i < 40; ++i) {
        byte_at(g.grid, 7, 940 + i) = uint8_t(0x10 + i); // a row run over the 960 edge
        byte_at(g.grid, 220 + i, 5) = uint8_t(0x80 + i); // a column run over the 240 edge
    }
    for (const int16_t lane : {0, 1, 2, 3}) {
        std::vector<uint32_t> row(40, 0x11223344);
        ASSERT_TRUE(tile_grid_get_byte_row_to_lane(&g.grid, 7, 940, 40, row.data(), lane, 0));
        const uint32_t keep = ~(0xFFu << (8 * lane));
        for (int32_t i = 0; i < 40; ++i)
            ASSERT_EQ(row[size_t(i)], (0x11223344u & keep) | uint32_t(0x10 + i) << (8 * lane))
                << lane << " " << i;
        ASSERT_TRUE(tile_grid_get_byte_row_to_lane(&g.grid, 7, 940, 40, row.data(), lane, 1));
        EXPECT_EQ(row[0], (0x11223344u & keep) | uint32_t(0xFF - 0x10) << (8 * lane));

        std::vector<uint32_t> column(40, 0x55667788);
        ASSERT_TRUE(tile_grid_get_byte_column_to_lane(&g.grid, 220, 5, 40, column.data(), lane));
        for (int32_t i = 0; i < 40; ++i)
            ASSERT_EQ(column[size_t(i)], (0x55667788u & keep) | uint32_t(0x80 + i) << (8 * lane))
                << lane << " " << i;
    }

    std::vector<uint32_t> source(40);
    for (int32_t i = 0; i < 40; ++i)
        source[size_t(i)] = 0x00AABBCC | uint32_t(i) << 24;
    ASSERT_TRUE(tile_grid_put_byte_row_from_lane(&g.grid, 300, 950, 40, source.data(), 3, 1));
    ASSERT_TRUE(tile_grid_put_byte_column_from_lane(&g.grid, 230, 1000, 40, source.data(), 0));
    for (int32_t i = 0; i < 40; ++i) {
        ASSERT_EQ(byte_at(g.grid, 300, 950 + i), 255 - i) << i;
        ASSERT_EQ(byte_at(g.grid, 230 + i, 1000), 0xCC) << i;
    }
    EXPECT_EQ(byte_at(g.grid, 300, 990), 0);
    EXPECT_EQ(byte_at(g.grid, 270, 1000), 0);
    EXPECT_EQ(byte_at(g.grid, 231, 1001), 0);
}

// Full rows through a cache of 8 slots: every tile is written out and read
// back many times, and the content survives byte for byte.
TEST_F(TileStoreTest, RowsRoundTripExactlyWhileTheCachePages)
{
    shrink_to(kMinimumSlots);
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 1440, 960, 0, kElementPacked, 1, 0.0, 0.0)); // 24 tiles
    std::vector<uint32_t> row(1440);
    for (int16_t y = 0; y < 960; ++y) {
        for (int32_t x = 0; x < 1440; ++x)
            row[size_t(x)] = value_at(y, x, 0x9E3779B1);
        ASSERT_TRUE(tile_grid_put_row(&g.grid, y, 0, 1440, row.data())) << y;
    }
    EXPECT_LE(tile_cache_committed(), kMinimumSlots);
    EXPECT_GT(swap_slot_count(), 8);
    for (int16_t y = 959; y >= 0; --y) {
        ASSERT_TRUE(tile_grid_get_row(&g.grid, y, 0, 1440, row.data())) << y;
        for (int32_t x = 0; x < 1440; ++x)
            ASSERT_EQ(row[size_t(x)], value_at(y, x, 0x9E3779B1)) << y << "," << x;
    }
    std::vector<uint32_t> column(960);
    for (int16_t x = 0; x < 1440; x += 239) {
        ASSERT_TRUE(tile_grid_get_column(&g.grid, 0, x, 960, column.data())) << x;
        for (int32_t y = 0; y < 960; ++y)
            ASSERT_EQ(column[size_t(y)], value_at(y, x, 0x9E3779B1)) << y << "," << x;
    }
    EXPECT_FALSE(swap_error_flag());
    EXPECT_FALSE(tile_lost_flag());
}

// A tile whose stored copy cannot be read leaves its part alone and fails the
// run; the parts around it are still moved at their own positions.
TEST_F(TileStoreTest, ATileThatCannotBeLoadedIsReportedAndTheRestOfTheRunIsMoved)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 720, 240, 5, kElementPacked, 1, 0.0, 0.0));
    g.cell(1, 0).flags = 0; // stored, but with no swap slot: reading it fails
    g.cell(1, 0).swap_offset = 0;

    std::vector<uint32_t> row(500, 0xEEEEEEEE);
    EXPECT_FALSE(tile_grid_get_row(&g.grid, 3, 200, 500, row.data()));
    for (int32_t i = 0; i < 500; ++i) {
        const int32_t x = 200 + i;
        ASSERT_EQ(row[size_t(i)], x >= 240 && x < 480 ? 0xEEEEEEEEu : 5u) << x;
    }
    for (int32_t i = 0; i < 500; ++i)
        row[size_t(i)] = uint32_t(i);
    EXPECT_FALSE(tile_grid_put_row(&g.grid, 3, 200, 500, row.data()));
    EXPECT_EQ(g.cell(1, 0).tile, nullptr);
    EXPECT_EQ(element(g.grid, 3, 239), 39u);
    EXPECT_EQ(element(g.grid, 3, 480), 280u);
    std::vector<uint32_t> clipped(10, 0);
    EXPECT_FALSE(tile_grid_get_row_clipped(&g.grid, 3, 235, 10, clipped.data()));
    EXPECT_EQ(clipped[4], 39u);
    EXPECT_EQ(clipped[5], 0u);
}

} // namespace

namespace {

// A grid of 3 x 2 tiles whose fill is 0x11223344, the cells of the first
// tile row set up by `prepare`, claimed for rows 0-239 across `width`.
struct ClaimCase {
    const char* name;
    int16_t y;
    int16_t width;
    void (*prepare)(ScopedGrid&);
    int16_t claimed; // tiles taken from column 0 on
};

void nothing(ScopedGrid&) {}
void second_resident(ScopedGrid& g)
{
    ASSERT_NE(tile_grid_get_tile(&g.grid, 1, 0, 0, 0), nullptr);
}
void second_other_value(ScopedGrid& g)
{
    g.cell(1, 0).value = 7;
}
void first_written(ScopedGrid& g)
{
    const uint32_t one = 5;
    ASSERT_TRUE(tile_grid_put_row(&g.grid, 3, 100, 1, &one));
}

const ClaimCase kClaimCases[] = {
    {"every whole tile of the width", 0, 600, nothing, 2},
    {"the whole grid", 0, 720, nothing, 3},
    {"wider than the grid", 0, 2000, nothing, 3},
    {"narrower than a tile", 0, 239, nothing, 0},
    {"not a tile row's first row", 1, 720, nothing, 0},
    {"below the grid", 480, 720, nothing, 0},
    {"a resident tile ends the claim", 0, 720, second_resident, 1},
    {"a value other than the fill ends it", 0, 720, second_other_value, 1},
    {"a written tile is never taken", 0, 720, first_written, 0},
};

} // namespace

// Tiles claimed for a band of whole rows are taken for writing unfilled; the
// rows put into them then read back exactly, and the cells not claimed keep
// their single value.
TEST_F(TileStoreTest, ClaimedRowsTakeOnlyWholeTilesOfTheFillValue)
{
    constexpr uint32_t kFill = 0x11223344;
    for (const ClaimCase& c : kClaimCases) {
        SCOPED_TRACE(c.name);
        ScopedGrid g;
        ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 720, 480, kFill, kElementPacked, 1, 0.0, 0.0));
        c.prepare(g);
        const uint32_t before[3] = {g.cell(0, 0).value, g.cell(1, 0).value, g.cell(2, 0).value};
        EXPECT_EQ(tile_grid_claim_rows(&g.grid, c.y, c.width), c.claimed);
        for (int16_t column = 0; column < 3; ++column) {
            const TileCell& cell = g.cell(column, 0);
            if (column < c.claimed) {
                EXPECT_NE(cell.tile, nullptr) << column;
                EXPECT_EQ(cell.flags & CELL_UNIFORM, 0u) << column;
            }
        }
        if (c.claimed < 2 && g.cell(1, 0).tile == nullptr) {
            EXPECT_EQ(g.cell(1, 0).value, before[1]);
        }
        EXPECT_NE(g.cell(0, 1).flags & CELL_UNIFORM, 0u); // the tile row below is never touched
        if (c.claimed == 0)
            continue;
        const int16_t width = int16_t(c.claimed * 240);
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int16_t y = 0; y < 240; ++y) {
            for (int16_t x = 0; x < width; ++x)
                row[size_t(x)] = value_at(y, x);
            ASSERT_TRUE(tile_grid_put_row(&g.grid, y, 0, width, row.data()));
        }
        for (int16_t y = 0; y < 240; y += 7)
            for (int16_t x = 0; x < 720; x += 5)
                ASSERT_EQ(element(g.grid, y, x), x < width ? value_at(y, x) : before[x / 240])
                    << y << ", " << x;
    }
}

namespace {

// A grid of 720 x 300 (3 x 2 tiles, its second tile row 60 rows high) whose
// fill is 0x11223344, claimed for `rows` rows from `y` across `width`.
struct BandClaimCase {
    const char* name;
    int16_t y, width, rows;
    void (*prepare)(ScopedGrid&);
    int16_t claimed;
};

const BandClaimCase kBandClaimCases[] = {
    {"whole tiles", 0, 720, 240, nothing, 3},
    {"part of the last column", 0, 600, 240, nothing, 3},
    {"the grid's last rows", 240, 720, 60, nothing, 3},
    {"part of both", 240, 500, 60, nothing, 3},
    {"narrower than a tile", 0, 100, 240, nothing, 1},
    {"a resident tile ends the claim", 0, 720, 240, second_resident, 1},
    {"no rows", 0, 720, 0, nothing, 0},
    {"more rows than a band", 0, 720, 241, nothing, 0},
    {"not a tile row's first row", 1, 720, 239, nothing, 0},
    {"below the grid", 480, 720, 240, nothing, 0},
};

} // namespace

// Tiles a band covers in part are claimed too: once the rows are put, every
// element they cover holds its row's value and every other element of the
// claimed tiles the fill, as tiles filled first would.
TEST_F(TileStoreTest, BandClaimsTakeTilesCoveredInPartAndFillTheirRest)
{
    constexpr uint32_t kFill = 0x11223344;
    for (const BandClaimCase& c : kBandClaimCases) {
        SCOPED_TRACE(c.name);
        ScopedGrid g;
        ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 720, 300, kFill, kElementPacked, 1, 0.0, 0.0));
        c.prepare(g);
        ASSERT_EQ(tile_grid_claim_band(&g.grid, c.y, c.width, c.rows), c.claimed);
        if (c.claimed == 0)
            continue;
        std::vector<uint32_t> row(static_cast<size_t>(c.width));
        for (int16_t y = c.y; y < c.y + c.rows; ++y) {
            for (int16_t x = 0; x < c.width; ++x)
                row[size_t(x)] = value_at(y, x);
            ASSERT_TRUE(tile_grid_put_row(&g.grid, y, 0, c.width, row.data()));
        }
        for (int16_t column = 0; column < c.claimed; ++column) {
            const TileSlotHandle tile = tile_grid_get_tile(&g.grid, column, int16_t(c.y / 240), 0, 0);
            ASSERT_NE(tile, nullptr);
            const uint32_t* data = tile_slot_of(tile)->data;
            for (int32_t at = 0; at < 240 * 240; ++at) {
                const int32_t y = c.y + at / 240, x = column * 240 + at % 240;
                const bool covered = y < c.y + c.rows && x < c.width;
                ASSERT_EQ(data[at], covered ? value_at(y, x) : kFill) << column << ": " << y << ", " << x;
            }
        }
    }
}

namespace tile_rows_copy_test {

// Row copies between two grids at different offsets: every start and length
// of the run table, from a patterned plane into one of another fill, the
// elements around the run untouched.
TEST_F(TileStoreTest, RowCopiesLandAtTheirOffsetAndTouchNothingElse)
{
    ScopedGrid from, to;
    ASSERT_TRUE(tile_grid_init(&from.grid, nullptr, 960, 480, 0, kElementPacked, 1, 0.0, 0.0));
    fill_with_pattern(from.grid, 0x5A5A);
    for (const RunCase& run : kRunCases) {
        const auto from_x = int16_t(std::min<int32_t>(run.x, 960 - run.count));
        for (const int16_t to_x : {int16_t(0), int16_t(7), int16_t(233)}) {
            ASSERT_TRUE(
                tile_grid_init(&to.grid, nullptr, 1200, 480, 0xABCDEF01u, kElementPacked, 1, 0.0, 0.0));
            ASSERT_TRUE(tile_grid_copy_row(&from.grid, 241, from_x, &to.grid, 3, to_x, run.count));
            std::vector<uint32_t> row(1200);
            ASSERT_TRUE(tile_grid_get_row(&to.grid, 3, 0, 1200, row.data()));
            for (int32_t x = 0; x < 1200; ++x) {
                const bool inside = x >= to_x && x < to_x + run.count;
                ASSERT_EQ(row[size_t(x)], inside ? value_at(241, from_x + x - to_x, 0x5A5A) : 0xABCDEF01u)
                    << from_x << " " << run.count << " to " << to_x << " at " << x;
            }
            tile_grid_free(&to.grid);
        }
    }
}

TEST_F(TileStoreTest, RowCopiesTakeUniformCellsAndRefuseRunsOutsideTheSource)
{
    ScopedGrid from, to;
    ASSERT_TRUE(tile_grid_init(&from.grid, nullptr, 480, 240, 0x11223344u, kElementPacked, 1, 0.0, 0.0));
    ASSERT_TRUE(tile_grid_init(&to.grid, nullptr, 480, 240, 0, kElementPacked, 1, 0.0, 0.0));
    element(from.grid, 5, 300) = 9; // the second tile holds content, the first stays uniform
    ASSERT_TRUE(tile_grid_copy_row(&from.grid, 5, 0, &to.grid, 5, 0, 480));
    std::vector<uint32_t> row(480);
    ASSERT_TRUE(tile_grid_get_row(&to.grid, 5, 0, 480, row.data()));
    EXPECT_EQ(row[0], 0x11223344u);
    EXPECT_EQ(row[239], 0x11223344u);
    EXPECT_EQ(row[300], 9u);
    EXPECT_FALSE(tile_grid_copy_row(&from.grid, 5, 1, &to.grid, 5, 0, 480));
    EXPECT_FALSE(tile_grid_copy_row(&from.grid, 240, 0, &to.grid, 5, 0, 1));
    EXPECT_TRUE(tile_grid_copy_row(&from.grid, 5, 0, &to.grid, 5, 0, 0));
}

// Both planes larger than the cache, down to a cache of one slot: the source
// tile being copied from is never the one given up for the target's.
class RowCopyPaging : public TileStoreTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(RowCopyPaging, StaysExact)
{
    shrink_to(GetParam());
    ScopedGrid from, to;
    ASSERT_TRUE(tile_grid_init(&from.grid, nullptr, 1440, 480, 0, kElementPacked, 1, 0.0, 0.0)); // 12 tiles
    ASSERT_TRUE(tile_grid_init(&to.grid, nullptr, 1440, 480, 0, kElementPacked, 1, 0.0, 0.0));
    std::vector<uint32_t> row(1440);
    for (int16_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 1440; ++x)
            row[size_t(x)] = value_at(y, x, 0x77);
        ASSERT_TRUE(tile_grid_put_row(&from.grid, y, 0, 1440, row.data()));
    }
    for (int16_t y = 0; y < 479; ++y)
        ASSERT_TRUE(tile_grid_copy_row(&from.grid, y, 0, &to.grid, int16_t(y + 1), 0, 1440)) << y;
    for (int16_t y = 1; y < 480; ++y) {
        ASSERT_TRUE(tile_grid_get_row(&to.grid, y, 0, 1440, row.data()));
        for (int32_t x = 0; x < 1440; ++x)
            ASSERT_EQ(row[size_t(x)], value_at(y - 1, x, 0x77)) << y << "," << x;
    }
    EXPECT_FALSE(tile_lost_flag());
}

INSTANTIATE_TEST_SUITE_P(Slots, RowCopyPaging, ::testing::Values(int16_t(kMinimumSlots), int16_t(1)));

} // namespace tile_rows_copy_test
