// The program-drawn area and the hosted area: their stored forms, how the
// program area copies its map (at half weight when disabled), its double
// clicks, and the hosted area's size handle.
#include "palettes/rect_program_object.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "palettes/quickdraw_rect_object.h"
#include "tests/palettes/area_window_fixture.h"
#include "tests/palettes/pixmap_probe.h"
#include "tests/palettes/stored_object.h"
#include "tests/platform/hands_support.h"
#include "tests/support/not_available_notes.h"

namespace program_test {

// Four rows by six columns: v 10 to 13 and h 20 to 25. The area's map has the same size but starts
// at (0, 0), so its first pixel lands at h 20, v 10 of the picture.
constexpr OktRect kBounds{10, 20, 14, 26};
constexpr uint32_t kAnchored = kObjAnchorLeftStays | kObjAnchorTopStays;

// The payload is 264 bytes: two words, four single bytes and four text slots of 64. The tests use
// program words -1 and 3; an area with 3 takes no click.
stored::Bytes program_bytes(int program_word, int disabled, uint32_t flags = kAnchored)
{
    stored::Bytes b = stored::header(21, kRectProgramObject, flags, kBounds, "Swatch");
    b.s16(-1).s16(program_word).u8(4).u8(5).u8(disabled).u8(7);
    b.counted("one", 64).counted("No Such Command", 64).counted("No Such State", 64).counted("four", 64);
    return b;
}

using ProgramArea = AreaWindowTest;

TEST_F(ProgramArea, WritesItsPayloadBackAsStored)
{
    for (int word : {-1, 3}) {
        const stored::Bytes bytes = program_bytes(word, 1);
        const auto area = stored::read<rect_program_object>(bytes, &palette_);
        EXPECT_EQ(area->PayloadSize(), 264u);
        EXPECT_EQ(stored::written(*area), bytes.data) << word;
    }
}

TEST_F(ProgramArea, StartsWithAWhiteMapOfItsBoundsSize)
{
    const auto area = stored::read<rect_program_object>(program_bytes(-1, 0), &palette_);
    ASSERT_NE(area->map, nullptr);
    EXPECT_EQ(probe::width_of(area->map), 6);
    // (5, 3) is the last pixel of a map 6 wide and 4 high.
    EXPECT_EQ(probe::at(area->map, 5, 3), 0xFFFFFFu);
}

TEST_F(ProgramArea, CopiesItsMapAndBlendsItAtHalfWeightWhenDisabled)
{
    const OktRect clip{0, 0, 40, 40};
    // Black over white at weight 0x8000: 255 + ((-255 x 0x4000 + 0x4000) >> 15) = 128.
    for (const auto& [disabled, want] : {std::pair{0, 0x000000u}, std::pair{1, 0x808080u}}) {
        const auto area = stored::read<rect_program_object>(program_bytes(3, disabled), &palette_);
        // The fill is in the map's own coordinates, from 0, and not in those of the bounds.
        const OktRect all{0, 0, 4, 6};
        pixmap_fill_rect(area->map, &all, 0x00000000);
        probe::Map offscreen(probe::filled(40, 40, 0x00FFFFFF));
        EXPECT_TRUE(area->Draw(offscreen.handle, clip, kPassOffscreen));
        // This pixel and the next are the first and last inside the bounds; h 26 is the first
        // column past them. For the disabled area, -254 x 0x4000 >> 15 is -127, which leaves 128,
        // or 0x80, in each channel.
        EXPECT_EQ(probe::at(offscreen.handle, 20, 10), want) << disabled;
        EXPECT_EQ(probe::at(offscreen.handle, 25, 13), want) << disabled;
        EXPECT_EQ(probe::at(offscreen.handle, 26, 13), 0xFFFFFFu) << "outside";
        EXPECT_FALSE(area->Draw(offscreen.handle, clip, kPassBackground));
        // The window pass is the enabled area's only.
        EXPECT_EQ(area->Draw(offscreen.handle, clip, kPassWindow), disabled == 0);
    }
}

TEST_F(ProgramArea, AnAreaDrawnInTheWindowOnlyLeavesTheOffscreenPicture)
{
    const auto area =
        stored::read<rect_program_object>(program_bytes(-1, 0, kAnchored | kObjProgramDrawn), &palette_);
    // A colour that is neither the map's white nor black, so a copy of the map would show. Draw
    // returns true here without touching a pixel: the result says that the bounds meet the clip,
    // not that something was painted.
    probe::Map offscreen(probe::filled(40, 40, 0x00123456));
    EXPECT_TRUE(area->Draw(offscreen.handle, OktRect{0, 0, 40, 40}, kPassOffscreen));
    EXPECT_EQ(probe::at(offscreen.handle, 20, 10), 0x123456u);
    EXPECT_FALSE(area->Draw(offscreen.handle, OktRect{30, 30, 40, 40}, kPassOffscreen)) << "off the clip";
}

TEST_F(ProgramArea, ADoubleClickIsWithinFifteenTicksAndUnderThreePixels)
{
    const struct {
        uint32_t ticks;
        int16_t dh, dv;
        bool twice;
    } cases[] = {{15, 2, 2, true}, {0, -2, -2, true}, {16, 0, 0, false},
                 {5, 3, 0, false}, {5, 0, 3, false},  {5, 0, -3, false}};
    for (const auto& c : cases) {
        // The function remembers the last click between calls, so each case first plants one at
        // (100, 100), tick 1000, and ignores the result. Points are written v first, which is why
        // dv is added to the first coordinate.
        program_area_double_click(OktPoint{100, 100}, 1000);
        EXPECT_EQ(
            program_area_double_click(OktPoint{int16_t(100 + c.dv), int16_t(100 + c.dh)}, 1000 + c.ticks),
            c.twice)
            << c.ticks << " ticks, " << c.dh << "," << c.dv;
    }
    // The second click of a pair is the first of the next.
    program_area_double_click(OktPoint{0, 0}, 2000);
    // Tick 2020 is 20 after the first click and would be too late if measured from there. It
    // counts because the click at 2010 was remembered in its turn, only 10 ticks before.
    EXPECT_TRUE(program_area_double_click(OktPoint{0, 0}, 2010));
    EXPECT_TRUE(program_area_double_click(OktPoint{0, 0}, 2020));
}

TEST_F(ProgramArea, ADisabledAreaOrAFixedPictureTakesNoClick)
{
    const auto disabled = stored::read<rect_program_object>(program_bytes(-1, 1), &palette_);
    // h 22, v 12 lies inside the bounds, so the refusals come from the disabled byte and from
    // program word 3, not from a miss.
    EXPECT_FALSE(disabled->TrackClick(hands::click(global(22, 12))));
    const auto fixed = stored::read<rect_program_object>(program_bytes(3, 0), &palette_);
    EXPECT_FALSE(fixed->TrackClick(hands::click(global(22, 12))));
}

// The bounds run from v 20 to 60 and h 10 to 110. One word and four text slots of 64 bytes make
// the payload of 258.
stored::Bytes hosted_bytes(int handler_word)
{
    stored::Bytes b =
        stored::header(22, kQuickdrawRectObject, kAnchored | kObjClickable, OktRect{20, 10, 60, 110});
    b.s16(handler_word).counted("one", 64).counted("No Such State", 64).counted("No Such State", 64);
    return b.counted("four", 64);
}

TEST_F(ProgramArea, TheHostedAreaWritesBackAndLeavesItsBottomRowsToTheSizeDrag)
{
    const stored::Bytes bytes = hosted_bytes(-1);
    const auto hosted = stored::read<quickdraw_rect_object>(bytes, &palette_);
    EXPECT_EQ(hosted->PayloadSize(), 258u);
    EXPECT_EQ(stored::written(*hosted), bytes.data);
    // v 58 and 59 (bottom - 2 and below) start the size drag and are taken;
    // with the button already up the drag ends at once and nothing changes.
    {
        // The inner block keeps the collected notes to these two clicks, and the empty list shows
        // that the size drag raised none.
        NotAvailableNotes notes;
        EXPECT_TRUE(hosted->TrackClick(hands::click(global(50, 58))));
        EXPECT_TRUE(hosted->TrackClick(hands::click(global(50, 59))));
        EXPECT_TRUE(NotAvailableNotes::texts().empty());
    }
    // Above them, without a hosted control or a click procedure, nothing takes it.
    EXPECT_FALSE(hosted->TrackClick(hands::click(global(50, 57))));
}

} // namespace program_test
