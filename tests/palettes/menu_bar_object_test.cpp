// The palette menu bar: its stored form, which titles it shows, which title
// a click is on, and a pull-down through the user's hands.
#include "palettes/menu_bar_object.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"

#include "palettes/palette_drawing.h"
#include "tests/palettes/area_window_fixture.h"
#include "tests/palettes/pixmap_probe.h"
#include "tests/palettes/stored_object.h"
#include "tests/palettes/test_font.h"
#include "tests/platform/hands_support.h"
#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"

namespace menu_bar_test {

constexpr OktRect kBar{0, 20, 18, 270};
constexpr uint32_t kFlags = kObjClickable | kObjAnchorLeftStays | kObjAnchorTopStays;

stored::Bytes bar_bytes(int margin, int spacing, int count, std::initializer_list<int> ids)
{
    stored::Bytes b = stored::header(3, kMenuBarObject, kFlags, kBar);
    b.s16(margin).s16(spacing).s16(count);
    int written = 0;
    for (int id : ids) {
        b.s16(id);
        ++written;
    }
    for (; written < 5; ++written)
        b.s16(0);
    return b.u32(0x00FFFFFF).u32(0x12345678).s16(-1).s16(9);
}

using MenuBarObject = AreaWindowTest;

TEST_F(MenuBarObject, WritesItsPayloadBackAsStored)
{
    const stored::Bytes bytes = bar_bytes(8, 50, 3, {900, 901, 902, 903, 904});
    const auto bar = stored::read<menu_bar_object>(bytes, &palette_);
    EXPECT_EQ(bar->PayloadSize(), 28u);
    EXPECT_EQ(stored::written(*bar), bytes.data);
    EXPECT_EQ(bar->color_b, 0x12345678u);
}

TEST_F(MenuBarObject, FillsItsDrawRectInTheMenuColourWithABottomRowInTheMenuText)
{
    const auto bar = stored::read<menu_bar_object>(bar_bytes(8, 50, 1, {0}), &palette_);
    // The off-screen picture stands at (0, 10) in the window: the bar's
    // pixel (h, v) is the picture's (h - 10, v).
    const OktRect clip{0, 10, 30, 300};
    probe::Map offscreen(probe::filled(30, 290, 0x00123456));
    EXPECT_TRUE(bar->Draw(offscreen.handle, clip, kPassOffscreen));
    EXPECT_EQ(probe::at(offscreen.handle, 10, 0), 0xFFFFFFu);
    EXPECT_EQ(probe::at(offscreen.handle, 259, 16), 0xFFFFFFu);
    EXPECT_EQ(probe::at(offscreen.handle, 10, 17), 0x000000u);
    EXPECT_EQ(probe::at(offscreen.handle, 259, 17), 0x000000u);
    EXPECT_EQ(probe::at(offscreen.handle, 9, 5), 0x123456u) << "left of the bar";
    EXPECT_EQ(probe::at(offscreen.handle, 260, 5), 0x123456u) << "right of the bar";
    EXPECT_EQ(probe::at(offscreen.handle, 100, 18), 0x123456u) << "below the bar";
    EXPECT_FALSE(bar->Draw(offscreen.handle, clip, kPassWindow));
    EXPECT_FALSE(bar->Draw(offscreen.handle, OktRect{40, 0, 60, 100}, kPassOffscreen)) << "off the clip";
}

TEST_F(MenuBarObject, DrawsEachTitleAtItsSlotOnTheBaselineFourAboveTheBottom)
{
    OktInsertMenu(menu_test::make_menu(901, "Ab", "One"), kOktHierMenu);
    OktInsertMenu(menu_test::make_menu(903, "C", "One"), kOktHierMenu);
    // Menu 902 is missing: its slot stays empty and the third title still
    // stands two spacings on.
    const auto bar = stored::read<menu_bar_object>(bar_bytes(8, 50, 3, {901, 902, 903}), &palette_);
    test_font::TestFont font;
    ASSERT_NE(font.get(), nullptr);
    g_interface_font = font.get();
    const OktRect clip{0, 10, 30, 300};
    probe::Map offscreen(probe::filled(30, 290, 0x00FFFFFF));
    EXPECT_TRUE(bar->Draw(offscreen.handle, clip, kPassOffscreen));
    g_interface_font = nullptr;
    // x = 20 + 8 + i x 50 and y = 18 - 4, both less the clip's top-left (10, 0), at 10 points
    // in the menu text colour: ink from each title's slot on, above the baseline at 14, and
    // none in the missing menu's slot.
    const int32_t ab = (measure_palette_text(font.get(),
                                             reinterpret_cast<const uint8_t*>("\x02"
                                                                              "Ab"),
                                             10 << 16) +
                        0xFFFF) >>
                       16;
    auto ink = [&](int h0, int h1, int v0, int v1) {
        int n = 0;
        for (int v = v0; v < v1; ++v)
            for (int h = h0; h < h1; ++h)
                n += probe::at(offscreen.handle, h, v) != 0xFFFFFF;
        return n;
    };
    EXPECT_GT(ink(18, 18 + ab + 1, 4, 15), 10) << "Ab";
    EXPECT_EQ(ink(10, 17, 4, 15), 0) << "left of the first slot";
    EXPECT_EQ(ink(18 + ab + 2, 118, 4, 15), 0) << "the missing menu's slot";
    EXPECT_GT(ink(118, 130, 4, 15), 5) << "C";
    EXPECT_EQ(ink(10, 280, 15, 16), 0) << "nothing below the baseline";
}

TEST_F(MenuBarObject, TheCountFromTheFileIsHeldToOneToFive)
{
    const struct {
        int stored;
        int16_t used;
    } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {3, 3}, {5, 5}, {6, 5}, {32767, 5}};
    for (const auto& c : cases) {
        const stored::Bytes bytes = bar_bytes(8, 50, c.stored, {});
        const auto bar = stored::read<menu_bar_object>(bytes, &palette_);
        EXPECT_EQ(bar->MenuCount(), c.used) << c.stored;
        EXPECT_EQ(stored::written(*bar), bytes.data) << "the stored count is kept";
    }
}

TEST_F(MenuBarObject, AMissingFirstMenuStillCountsAndClicksPastTheTitlesGoToTheLast)
{
    OktInsertMenu(menu_test::make_menu(901, "Second", "One;Two"), kOktHierMenu);
    // Menu 900 does not exist, 902 neither: the highest existing index is 1.
    const auto bar = stored::read<menu_bar_object>(bar_bytes(8, 50, 3, {900, 901, 902}), &palette_);
    EXPECT_EQ(bar->ShownMenuCount(), 2);
    EXPECT_EQ(bar->MenuAt(0), nullptr);
    EXPECT_NE(bar->MenuAt(1), nullptr);
    // Titles start at draw rect left (20) + margin (8) + index x 50: slot 0
    // is 28 ... 77, slot 1 from 78 on.
    const struct {
        int16_t h;
        int16_t title;
    } cases[] = {{0, 0}, {28, 0}, {77, 0}, {78, 1}, {127, 1}, {128, 1}, {269, 1}, {1000, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(bar->TitleAt(c.h, bar->ShownMenuCount()), c.title) << c.h;
}

TEST_F(MenuBarObject, WithoutAnyMenuOrWithoutSpacingItTakesNoClick)
{
    const auto none = stored::read<menu_bar_object>(bar_bytes(8, 50, 5, {900, 0, 0, 0, 0}), &palette_);
    EXPECT_EQ(none->ShownMenuCount(), 0);
    EXPECT_FALSE(none->TrackClick(hands::click(global(40, 5))));

    OktInsertMenu(menu_test::make_menu(901, "Second", "One;Two"), kOktHierMenu);
    for (int spacing : {0, -4}) {
        const auto flat = stored::read<menu_bar_object>(bar_bytes(8, spacing, 1, {901}), &palette_);
        EXPECT_EQ(flat->TitleAt(40, 1), -1) << spacing;
        EXPECT_FALSE(flat->TrackClick(hands::click(global(40, 5)))) << spacing;
    }
}

TEST_F(MenuBarObject, AChoiceInMenuCaptureModeIsCapturedWithItsMenuAndItem)
{
    OktMenuHandle menu = menu_test::make_menu(901, "Second", "One;Two;Three");
    OktInsertMenu(menu, kOktHierMenu);
    OktSetMenuFont(menu, 1, 9); // as the bar pops its menus up
    const auto bar = stored::read<menu_bar_object>(bar_bytes(8, 50, 1, {901}), &palette_);
    // The menu drops from the bar's bottom, its first item at x - 2 + 1 with
    // x = 20 + 8 = 28 (no title offset).
    const OktPoint at = global(28 - 2 + 1, kBar.bottom);
    const menu_test::Laid placed = placed_at(menu, at);
    menu_capture_mode = true;
    captured_menu_choice = 0;
    const OktEventRecord down = hands::press(global(30, 5));
    window_test::Script script(
        {[&] { OktHeadlessPostMove(placed.center(2).h, placed.center(2).v); },
         [&] { OktHeadlessPostMouse(placed.center(2).h, placed.center(2).v, 1, false); }});
    EXPECT_TRUE(bar->TrackClick(down));
    menu_capture_mode = false;
    EXPECT_EQ(captured_menu_choice, (901u << 16) | 2u);
    // The highlight, 2 pixels round the title, is left for the update to repair.
    const int16_t w = palette_text_width(Counted("Second"));
    EXPECT_EQ(pending_update(), (OktRect{kBar.top, 26, int16_t(kBar.bottom - 1), int16_t(30 + w)}));
}

TEST_F(MenuBarObject, SlidingAlongTheBarOpensTheNeighbouringMenuWithoutANewClick)
{
    OktInsertMenu(menu_test::make_menu(901, "First", "One;Two"), kOktHierMenu);
    OktMenuHandle second = menu_test::make_menu(902, "Second", "Red;Green;Blue");
    OktInsertMenu(second, kOktHierMenu);
    OktSetMenuFont(second, 1, 9); // as the bar pops its menus up
    const auto bar = stored::read<menu_bar_object>(bar_bytes(8, 50, 2, {901, 902}), &palette_);
    // The second title starts at 20 + 8 + 50 = 78; its menu's first item at 77.
    const OktPoint at = global(78 - 2 + 1, kBar.bottom);
    const menu_test::Laid placed = placed_at(second, at);
    menu_capture_mode = true;
    captured_menu_choice = 0;
    const OktEventRecord down = hands::press(global(30, 5));
    const OktPoint along = global(110, 5); // in the bar, past the first title's column
    window_test::Script script(
        {[&] { OktHeadlessPostMove(along.h, along.v); },
         [&] { OktHeadlessPostMove(placed.center(3).h, placed.center(3).v); },
         [&] { OktHeadlessPostMouse(placed.center(3).h, placed.center(3).v, 1, false); }});
    EXPECT_TRUE(bar->TrackClick(down));
    menu_capture_mode = false;
    EXPECT_EQ(captured_menu_choice, (902u << 16) | 3u);
}

// A resource file of its own holding 'MENU' entries whose names are the
// title offsets; the menus themselves are installed by the test.
class TitleOffsets : public AreaWindowTest {
  protected:
    void SetUp() override
    {
        AreaWindowTest::SetUp();
        ASSERT_TRUE(folder_.made());
        ASSERT_TRUE(scope_.ok());
        OktFileSpec spec;
        spec.volume = scope_.volume();
        spec.parID = scope_.dir();
        std::memcpy(spec.name, Counted("Menus"), 6);
        OktFSpCreateResFile(&spec, kOktCreatorProgram, 0, 0);
        file_ = OktFSpOpenResFile(&spec, kOktResReadWrite);
        ASSERT_GT(file_, 0);
    }
    void TearDown() override
    {
        OktCloseResFile(file_);
        AreaWindowTest::TearDown();
    }
    void AddMenu(int16_t id, const char* name)
    {
        OktUseResFile(file_);
        OktAddResource(OktNewHandle(4), OktFourCC("MENU"), id, Counted(name));
        ASSERT_EQ(OktResError(), kOktNoErr);
        OktInsertMenu(menu_test::make_menu(id, "Menu", "One"), kOktHierMenu);
    }

    TempFolder folder_;
    DefaultFolderScope scope_{folder_.path()};
    int16_t file_ = -1;
};

TEST_F(TitleOffsets, ANumericResourceNameShiftsTheTitleAndItsHitArea)
{
    AddMenu(911, "-6");
    AddMenu(912, "-10");
    AddMenu(913, "12.9");
    AddMenu(914, "Not a number");
    const auto bar = stored::read<menu_bar_object>(bar_bytes(8, 50, 4, {911, 912, 913, 914}), &palette_);
    EXPECT_EQ(bar->TitleOffset(0), -6);
    EXPECT_EQ(bar->TitleOffset(1), -10);
    EXPECT_EQ(bar->TitleOffset(2), 12) << "truncated";
    EXPECT_EQ(bar->TitleOffset(3), 0);
    // Slots from 20 + 8 + l x 50. A title ends at x0 + 49, x0 taking in a
    // negative offset, less what the next title's offset falls below its
    // own: title 0 at 22 ... 67 (22 + 49 - 4), title 1 at 68 ... 117, title 2
    // at 128 ... 165 (128 + 49 - 12). From its end + 2 a click is the next
    // title's.
    const struct {
        int16_t h;
        int16_t title;
    } cases[] = {{22, 0}, {68, 0}, {69, 1}, {118, 1}, {119, 2}, {166, 2}, {167, 3}, {400, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(bar->TitleAt(c.h, 4), c.title) << c.h;
}

} // namespace menu_bar_test
