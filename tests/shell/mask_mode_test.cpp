// The mask mode: the pop-up's cells under the pointer, and the
// "frisket_draw_mode" script command (bytes, text lines, a mode out of
// range refused, a played token setting the mode and recording it again).
#include "shell/mask_mode.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster/picture.h"
#include "raster/selection_services.h"
#include "script/player.h"
#include "script/text_form_import.h"
#include "shell/front_document.h"
#include "tests/script/recorder_fixture.h"

namespace mask_mode_test {
namespace {

using recorder_test::Bytes;
using recorder_test::hex;

TEST(MaskModeCells, ThePointersColumnPicksTheCellAndTheEdgesHoldIt)
{
    // Cells of 52 start one pixel in: (h - 1) / 52, held to 0..2.
    const struct {
        int16_t h, cell;
    } cases[] = {{-5, 0}, {0, 0}, {1, 0}, {52, 0}, {53, 1}, {104, 1}, {105, 2}, {156, 2}, {400, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(mask_mode_cell_at(OktPoint{20, c.h}), c.cell) << c.h;
}

class FrisketText : public recorder_test::RecorderTest,
                    public testing::WithParamInterface<recorder_test::TextCase> {};

TEST_P(FrisketText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FrisketText,
    testing::Values(recorder_test::TextCase{"Off", "frisket_draw_mode 0", "001C 0000 0000000A 0000",
                                            "frisket_draw_mode 0\n"},
                    recorder_test::TextCase{"Inside", "frisket_draw_mode 2", "001C 0000 0000000A 0002",
                                            "frisket_draw_mode 2\n"}),
    recorder_test::text_case_name);

using FrisketParse = recorder_test::RecorderTest;

TEST_F(FrisketParse, AModeOutsideZeroToTwoOrNoneIsAParseError)
{
    for (const char* line : {"frisket_draw_mode 3", "frisket_draw_mode -1", "frisket_draw_mode"}) {
        script_parse_clear();
        EXPECT_TRUE(parse_line(line).empty()) << line;
        EXPECT_NE(script_parse_state().error, 0) << line;
    }
}

// A played token sets the front document's mode; one of another length is
// refused and changes nothing.
TEST_F(FrisketParse, APlayedTokenSetsTheFrontDocumentsMode)
{
    DocumentRecord* document = picture_new_default(20, 20, nullptr, 0xFFFFFFFFu, 0);
    ASSERT_NE(document, nullptr);
    g_front_document = document;
    EXPECT_EQ(run(kScriptOpExecute, hex("001C 0000 0000000A 0002")), 1);
    const uint8_t inside_on = document->draw_limit_on, inside_outside = document->draw_limit_outside;
    EXPECT_EQ(run(kScriptOpExecute, hex("001C 0000 0000000A 0001")), 1);
    const uint8_t outside_on = document->draw_limit_on, outside_outside = document->draw_limit_outside;
    EXPECT_EQ(run(kScriptOpExecute, hex("001C 0000 0000000C 0000 0000")), 0);
    const uint8_t kept = document->draw_limit_on;
    g_front_document = nullptr;
    picture_release(document);
    EXPECT_EQ(inside_on, 1);
    EXPECT_EQ(inside_outside, 1);
    EXPECT_EQ(outside_on, 1);
    EXPECT_EQ(outside_outside, 0);
    EXPECT_EQ(kept, 1) << "a token of the wrong length changed the mode";
}

} // namespace
} // namespace mask_mode_test
