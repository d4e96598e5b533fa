// The clone points' tokens: each line's bytes and printed form, values held
// to their ranges, damaged tokens refused, what placing and dragging a point
// records, and played tokens placing and moving the points as the clicks
// and drags did.
#include "mosaic/clone_point_tokens.h"

#include <gtest/gtest.h>

#include "mosaic/clone_mapping.h"
#include "mosaic/clone_points.h"
#include "mosaic/clone_source.h"
#include "tests/script/recorder_fixture.h"

namespace clone_point_tokens_test {
namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

// Starts and ends with no points, the none class and no clone point set.
void reset_points()
{
    clone_transform_class = kCloneClassNone;
    reset_clone_points();
    clone_point_set = 0;
}

class ClonePointText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        reset_points();
    }
    void TearDown() override
    {
        reset_points();
        RecorderTest::TearDown();
    }
};

TEST_P(ClonePointText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

// Ids 254 (00FE), 277 (0115), 278 (0116) and 286 (011E); 16.16 coordinates.
INSTANTIATE_TEST_SUITE_P(
    Lines, ClonePointText,
    testing::Values(TextCase{"Click", "clone_click h 100 v 50", "00FE 0000 00000010 00640000 00320000",
                             "clone_click h 100.00000 v 50.00000\n"},
                    TextCase{"SourceAdd", "clone_src_add h 10.5 v -3.25",
                             "0115 0000 00000010 000A8000 FFFCC000", "clone_src_add h 10.50000 v -3.25000\n"},
                    // One 65536th either way prints as 0.00002 and reads back to it.
                    TextCase{"DestinationAddSmallest", "clone_dest_add h 0.00002 v -0.00002",
                             "0116 0000 00000010 00000001 FFFFFFFF", "clone_dest_add h 0.00002 v -0.00002\n"},
                    TextCase{"DestinationAddHeld", "clone_dest_add h 40000 v -40000",
                             "0116 0000 00000010 7FFF0000 80000000",
                             "clone_dest_add h 32767.00000 v -32768.00000\n"},
                    TextCase{"Move", "clone_move list 1 index 2 h 7 v 8.5",
                             "011E 0000 00000014 0001 0002 00070000 00088000",
                             "clone_move list 1 index 2 h 7.00000 v 8.50000\n"},
                    TextCase{"MoveHeld", "clone_move list 5 index 9 h 1 v 1",
                             "011E 0000 00000014 0001 0003 00010000 00010000",
                             "clone_move list 1 index 3 h 1.00000 v 1.00000\n"}),
    recorder_test::text_case_name);

TEST_F(ClonePointText, BadLinesWriteNothing)
{
    for (const char* line :
         {"clone_click h 1", "clone_click v 1 h 2", "clone_click h 1 v 2 x", "clone_src_add h x v 2",
          "clone_move list 0 h 1 v 2", "clone_move index 0 list 0 h 1 v 2", "clone_move list 0 index 0 h 1"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

// A token of another length, or a move naming no list or no place of one,
// is refused before anything is placed or printed.
TEST_F(ClonePointText, DamagedTokensAreRefused)
{
    for (const char* stored :
         {"00FE 0000 0000000C 00010000", "00FE 0000 00000014 00010000 00010000 00000000",
          "0115 0000 00000008", "011E 0000 00000010 00010000 00010000",
          "011E 0000 00000014 0002 0000 00010000 00010000", "011E 0000 00000014 0000 0004 00010000 00010000",
          "011E 0000 00000014 0000 FFFF 00010000 00010000"}) {
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpDescribe, hex(stored)), 0) << stored;
    }
    EXPECT_EQ(clone_points().source_count, 0);
    EXPECT_EQ(clone_points().destination_count, 0);
    // A coordinate past the image range prints held to it.
    EXPECT_EQ(print_tokens(hex("00FE 0000 00000010 7FFFFFFF 80000000")),
              "clone_click h 32767.00000 v -32768.00000\n");
}

// ---- Recording and playing

class ClonePointRecording : public recorder_test::RecordingTest {
  protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        reset_points();
        recorded_.got.clear();
    }
    void TearDown() override
    {
        reset_points();
        RecordingTest::TearDown();
    }
    Bytes take_recorded()
    {
        Bytes out;
        out.swap(recorded_.got);
        return out;
    }
};

// The one source point of classes 0 and 1 records clone_click; the
// transformed classes' points record clone_src_add and clone_dest_add; a
// drag that ends records clone_move with the point's new place.
TEST_F(ClonePointRecording, PlacingAndDraggingRecordTheirTokens)
{
    place_clone_point_at(FixedPoint{0x648000, 0x320000}, true);
    EXPECT_EQ(take_recorded(), hex("00FE 0000 00000010 00648000 00320000"));

    clone_transform_class = kCloneClassTwoPoint;
    place_clone_point(10, 20, true);
    place_clone_point(30, 40, false);
    EXPECT_EQ(take_recorded(),
              hex("0115 0000 00000010 000A0000 00140000 0116 0000 00000010 001E0000 00280000"));

    // The drag has already put the point at its new place.
    ClonePoint& dragged = clone_points().destination[0];
    dragged = clone_point_at(FixedPoint{0x1F4000, 0x294000});
    clone_point_moved(false, 0, 1.25, 1.25);
    EXPECT_EQ(take_recorded(), hex("011E 0000 00000014 0001 0000 001F4000 00294000"));
}

// Played, the tokens place and move the points as the clicks and drags
// that recorded them did, with the offset and the clone point byte.
TEST_F(ClonePointRecording, PlayedTokensPlaceAndMoveThePoints)
{
    ASSERT_EQ(run(kScriptOpExecute, parse_line("clone_click h 100.5 v 50")), 1);
    const ClonePoints& points = clone_points();
    ASSERT_EQ(points.source_count, 1);
    EXPECT_DOUBLE_EQ(points.source[0].x, 100.5);
    EXPECT_EQ(points.source[0].v, 50);
    EXPECT_EQ(clone_offset_pending, 1);
    EXPECT_EQ(clone_point_set, 1);
    // The next stroke takes the offset; moving the point moves it too.
    take_pending_clone_offset(300, 200);
    ASSERT_EQ(run(kScriptOpExecute, parse_line("clone_move list 0 index 0 h 112.5 v 43")), 1);
    EXPECT_DOUBLE_EQ(points.source[0].x, 112.5);
    for (const CloneOffset& pair : clone_offsets) {
        EXPECT_EQ(pair.h, -188);
        EXPECT_EQ(pair.v, -157);
    }

    clone_transform_class = kCloneClassTwoPoint;
    ASSERT_EQ(run(kScriptOpExecute, parse_line("clone_src_add h 10 v 20")), 1);
    ASSERT_EQ(run(kScriptOpExecute, parse_line("clone_dest_add h 30 v 40")), 1);
    ASSERT_EQ(run(kScriptOpExecute, parse_line("clone_move list 1 index 0 h 31 v 42")), 1);
    EXPECT_EQ(points.source_count, 2);
    EXPECT_EQ(points.source[1].h, 10);
    ASSERT_EQ(points.destination_count, 1);
    EXPECT_EQ(points.destination[0].h, 31);
    EXPECT_EQ(points.destination[0].v, 42);
    // A place the list does not hold changes nothing.
    ASSERT_EQ(run(kScriptOpExecute, parse_line("clone_move list 1 index 3 h 0 v 0")), 1);
    EXPECT_EQ(points.destination_count, 1);
    EXPECT_EQ(points.destination[0].h, 31);
}

} // namespace
} // namespace clone_point_tokens_test
