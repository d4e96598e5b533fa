/*
 * Checks a fill that is either one solid colour (kind 0) or a block of pixels, repeated (kind 1)
 * or stretched over a rect (kind 2). The tests cover its byte form, damaged input, the pixel that
 * Sample answers for a position, and copying. fill_indexed gives pixels values that tell their row
 * and column, so a wrong sample names the pixel it came from. A stretch rect is not written out,
 * so it must be set anew after a Read.
 */
#include "text/glyphs/fill_source.h"

#include <vector>

#include <gtest/gtest.h>

namespace fill_source_test {
namespace {

// A pattern whose pixel at (column, row) is row x 16 + column.
void fill_indexed(FillSource* f, int16_t rows, int16_t columns, int16_t kind)
{
    // Values stay distinct for up to 16 columns: 19 is row 1, column 3.
    ASSERT_TRUE(f->AllocatePattern(rows, columns));
    for (int i = 0; i < rows * columns; ++i)
        f->pixels()[i] = uint32_t((i / columns) * 16 + i % columns);
    f->set_kind(kind);
}

TEST(FillSource, SolidWritesFiveBytesTopByteFirst)
{
    FillSource f(0x12, 0x34, 0x56, 0x78);
    ASSERT_EQ(f.SerializedSize(), 5);
    uint8_t bytes[5];
    uint8_t* w = bytes;
    f.Write(w);
    EXPECT_EQ(w, bytes + 5);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), (std::vector<uint8_t>{0, 0x12, 0x34, 0x56, 0x78}));

    FillSource back;
    const uint8_t* r = bytes;
    ASSERT_TRUE(back.Read(r, bytes + 5));
    EXPECT_EQ(r, bytes + 5);
    EXPECT_EQ(back.kind(), 0);
    EXPECT_EQ(back.colour(), 0x12345678u);
    EXPECT_EQ(back.Sample(-300, 77), 0x12345678u);
}

TEST(FillSource, PatternRoundTripsWithoutItsStretchRect)
{
    FillSource f;
    fill_indexed(&f, 2, 2, 2);
    f.pixels()[3] = 0xA1B2C3D4;
    f.SetStretchRect({0, 0, 8, 8});
    // One kind byte, four 16-bit rect sides and 4 pixels of 4 bytes: 1 + 8 + 16 = 25. Pixel 3
    // therefore starts at 9 + 3 x 4 = 21.
    ASSERT_EQ(f.SerializedSize(), 25);
    std::vector<uint8_t> bytes(25);
    uint8_t* w = bytes.data();
    f.Write(w);
    EXPECT_EQ(w, bytes.data() + 25);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 9),
              (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 2, 0, 2}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 21, bytes.end()),
              (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4}));

    FillSource back;
    const uint8_t* r = bytes.data();
    ASSERT_TRUE(back.Read(r, bytes.data() + bytes.size()));
    EXPECT_EQ(r, bytes.data() + 25);
    EXPECT_EQ(back.kind(), 2);
    EXPECT_EQ(back.pattern_rect(), (OktRect{0, 0, 2, 2}));
    EXPECT_EQ(back.stretch_rect(), (IntRect{}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back.pixels()[i], f.pixels()[i]);
}

TEST(FillSource, DamagedPatternsAreRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t cursor_after; // where a refused read leaves the cursor
    };
    // The rect's sides come as top, left, bottom, right. The 2 x 2 case needs 16 pixel bytes and
    // has 8; the huge one is 65535 on a side, whose pixel count, about 4.29 billion, is too large
    // for a signed 32-bit int.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"short colour", {0, 1, 2, 3}, 1},
        {"short rect", {1, 0, 0, 0, 0, 0, 1}, 1},
        {"zero width", {1, 0, 0, 0, 5, 0, 1, 0, 5}, 1},
        {"inverted height", {1, 0, 4, 0, 0, 0, 0, 0, 1}, 1},
        {"pixels past the end", {1, 0, 0, 0, 0, 0, 2, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8}, 1},
        {"huge rect", {1, 0x80, 0, 0x80, 0, 0x7F, 0xFF, 0x7F, 0xFF, 0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillSource f;
        const uint8_t* r = c.bytes.data();
        EXPECT_FALSE(f.Read(r, c.bytes.data() + c.bytes.size()));
        EXPECT_EQ(size_t(r - c.bytes.data()), c.cursor_after);
        EXPECT_EQ(f.pixels(), nullptr);
    }
}

TEST(FillSource, TiledSamplingWrapsEitherWay)
{
    FillSource f;
    // Negative positions need a remainder that is not negative, which % alone does not give: -1
    // over 3 columns is column 2, and -32768 = 3 x -10923 + 1 is column 1.
    fill_indexed(&f, 2, 3, 1);
    struct Case {
        int16_t x, y;
        uint32_t pixel;
    };
    for (const Case& c : {Case{4, 0, 1}, Case{7, 0, 1}, Case{1, 3, 17}, Case{-1, 0, 2}, Case{-3, -1, 16},
                          Case{int16_t(-32768), 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(f.Sample(c.x, c.y), c.pixel);
    }
    // The pattern's corner is its origin.
    f.CenterPatternRect();
    // Half of 3 and of 2, cut to whole numbers, is 1, so the rect starts at -1 both ways and pixel
    // 0 is found there.
    EXPECT_EQ(f.pattern_rect(), (OktRect{-1, -1, 1, 2}));
    EXPECT_EQ(f.Sample(-1, -1), 0u);
}

TEST(FillSource, StretchedSamplingScalesAndHoldsTheEdges)
{
    FillSource f;
    fill_indexed(&f, 2, 4, 2);
    // The column is (x - 10) x 4 / 8 rounded down: x 17 gives 3, and y 3 gives row 1, hence 19.
    // Positions outside the rect are held to the nearest edge.
    f.SetStretchRect({10, 0, 18, 4}); // 8 x 4 over 4 x 2
    struct Case {
        int16_t x, y;
        uint32_t pixel;
    };
    for (const Case& c : {Case{10, 0, 0}, Case{11, 0, 0}, Case{12, 1, 1}, Case{17, 3, 19}, Case{-50, 0, 0},
                          Case{100, 100, 19}, Case{9, -1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(f.Sample(c.x, c.y), c.pixel);
    }
    // An empty stretch rect gives the nearer edge pixel, never a division by zero.
    f.SetStretchRect({5, 5, 5, 5});
    EXPECT_EQ(f.Sample(0, 0), 0u);
    EXPECT_EQ(f.Sample(9, 9), 19u);
}

TEST(FillSource, AssignCopiesPixelsAndCursorsOffset)
{
    FillSource f;
    fill_indexed(&f, 1, 3, 1);
    f.set_colour(0x55);
    FillSource g(0, 1, 2, 3);
    ASSERT_TRUE(g.Assign(f));
    EXPECT_EQ(g.kind(), 1);
    EXPECT_EQ(g.colour(), 0x55u);
    ASSERT_NE(g.pixels(), f.pixels());
    // Changed after the copy to show that g has pixels of its own.
    f.pixels()[1] = 99;
    FillCursor cursor(g);
    // Starts at column 1, so samples 0, 1 and 2 fall on columns 1, 2 and 3, the last wrapping to
    // 0.
    cursor.SetPosition(0, 1, 0);
    EXPECT_EQ(cursor.Sample(0), 1u);
    EXPECT_EQ(cursor.Sample(1), 2u);
    EXPECT_EQ(cursor.Sample(2), 0u);
}

TEST(FillSource, ConstantSolidFills)
{
    EXPECT_EQ(constant_fill_source(0).colour(), 0xFF008080u);
    EXPECT_EQ(constant_fill_source(7).colour(), 0x00A4A4E0u);
    EXPECT_EQ(constant_fill_source(12).colour(), 0x00D0D0D0u);
    for (int i = 0; i < kConstantFillSourceCount; ++i)
        EXPECT_EQ(constant_fill_source(i).kind(), 0);
}

} // namespace
} // namespace fill_source_test
