// The canvas_size command (token 135): its bytes and printed form, the
// parse's range, damaged tokens refused, the describe labels, and what a
// played token does to the front document.
#include <gtest/gtest.h>

#include "layers/canvas_size.h"
#include "raster/picture.h"
#include "tests/layers/played_document_fixture.h"

namespace {

using recorder_test::hex;
using recorder_test::TextCase;

class CanvasSizeTokenText : public recorder_test::RecorderTest,
                            public testing::WithParamInterface<TextCase> {};

TEST_P(CanvasSizeTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CanvasSizeTokenText,
    testing::Values(TextCase{"Amounts", "canvas_size add_top 10 add_left 0 add_bottom 5 add_right 32767",
                             "0087 0000 00000010 000A 0000 0005 7FFF",
                             "canvas_size add_top 10 add_left 0 add_bottom 5 add_right 32767\n"},
                    // A negative amount (a mixed change) reads back as 0; past the top, 32767.
                    TextCase{"HeldToTheParseRange",
                             "canvas_size add_top -50 add_left 1 add_bottom 40000 add_right 2",
                             "0087 0000 00000010 0000 0001 7FFF 0002",
                             "canvas_size add_top 0 add_left 1 add_bottom 32767 add_right 2\n"}),
    recorder_test::text_case_name);

// A mixed change records the negative amount as it is; its printed line
// carries it, and reading that line back gives 0.
TEST_F(CanvasSizeTokenText, AMixedChangePrintsItsNegativeAmountThatParsesBackAsZero)
{
    const std::string printed = print_tokens(hex("0087 0000 00000010 FFCE 0000 000A 0000"));
    EXPECT_EQ(printed, "canvas_size add_top -50 add_left 0 add_bottom 10 add_right 0\n");
    EXPECT_EQ(parse_line(printed.substr(0, printed.size() - 1)),
              hex("0087 0000 00000010 0000 0000 000A 0000"));
}

TEST_F(CanvasSizeTokenText, BadLinesWriteNothing)
{
    for (const char* line : {"canvas_size add_top 1 add_left 2 add_bottom 3",
                             "canvas_size add_top 1 add_left 2 add_bottom 3 add_right 4 more",
                             "canvas_size add_left 1 add_top 2 add_bottom 3 add_right 4"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

TEST_F(CanvasSizeTokenText, DamagedTokensAreRefused)
{
    for (const char* stored : {"0087 0000 0000000E 0001 0002 0003",
                               "0087 0000 00000012 0001 0002 0003 0004 0005", "0087 0000 00000008"})
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

// Played, the amounts change the front document and the change records
// itself again: 135 with the amounts, or 265 with the cuts.
class CanvasSizePlayed : public recorder_test::PlayedDocumentTest {
  protected:
    void SetUp() override
    {
        PlayedDocumentTest::SetUp();
        target_ = recorder_test::open_recording_target(&recorded_);
        ASSERT_NE(target_, nullptr);
    }
    void TearDown() override
    {
        recorder_test::close_recording_target(target_);
        PlayedDocumentTest::TearDown();
    }
    Session* target_ = nullptr;
    recorder_test::ByteSink recorded_;
};

TEST_F(CanvasSizePlayed, ChangesTheCanvasAndRecordsTheCutsOfACrop)
{
    EXPECT_TRUE(play(script_canvas_size, hex("0087 0000 00000010 0002 0000 0000 0003")));
    EXPECT_EQ(document_->height, 42);
    EXPECT_EQ(document_->width, 63);
    EXPECT_EQ(recorded_.got, hex("0087 0000 00000010 0002 0000 0000 0003"));
    recorded_.got.clear();
    EXPECT_TRUE(play(script_canvas_size, hex("0087 0000 00000010 FFFF FFFE 0000 0000")));
    EXPECT_EQ(document_->height, 41);
    EXPECT_EQ(document_->width, 61);
    EXPECT_EQ(recorded_.got, hex("0109 0000 00000010 0001 0002 0000 0000"));
}

TEST_F(CanvasSizePlayed, RefusesAmountsWithoutACutOfTheSameSize)
{
    EXPECT_FALSE(play(script_canvas_size, hex("0087 0000 00000010 8000 0000 0000 0000")));
    EXPECT_FALSE(play(script_canvas_size, hex("0087 0000 0000000E 0001 0000 0000")));
    EXPECT_EQ(document_->height, 40);
}

} // namespace
