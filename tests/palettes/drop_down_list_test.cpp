// Drop-down selectors: the stored geometry, the layout, the pop-up's place,
// its cells under the mouse and a choice made in it.
#include "tests/palettes/drop_down_fixture.h"

#include <cstdlib>
#include <vector>

#include "palettes/drop_down_internal.h"
#include "palettes/palette_area_internal.h"
#include "palettes/palette_table.h"
#include "platform/okt_events.h"
#include "platform/okt_lists.h"
#include "platform/okt_menus.h"
#include "platform/okt_regions.h"
#include "shell/screen_constrain.h"
#include "tests/platform/menu_test_support.h"

using namespace drop_down_fixture;

namespace {

// ---- 'DDSS'

TEST(DropDownSettings, WritesTwelveBigEndianBytesAndReadsThemBack)
{
    uint8_t bytes[kDropDownSettingsSize] = {};
    encode_drop_down_settings(DropDownSettings{kViewModeGrid, OktRect{4, 4, 144, 179}}, bytes);
    // The mode takes the first two bytes, two zero bytes follow, and then come top, left, bottom
    // and right at two bytes each: 144 is 0x0090 and 179 is 0x00B3.
    const std::vector<uint8_t> expected{0x00, 0x02, 0x00, 0x00, 0x00, 0x04,
                                        0x00, 0x04, 0x00, 0x90, 0x00, 0xB3};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kDropDownSettingsSize), expected);

    DropDownSettings read;
    ASSERT_TRUE(decode_drop_down_settings(bytes, kDropDownSettingsSize, &read));
    EXPECT_EQ(read, (DropDownSettings{kViewModeGrid, OktRect{4, 4, 144, 179}}));
    // Encoding what was decoded must give the same bytes again, so the round trip loses nothing.
    uint8_t again[kDropDownSettingsSize] = {};
    encode_drop_down_settings(read, again);
    EXPECT_EQ(std::vector<uint8_t>(again, again + kDropDownSettingsSize), expected);
}

TEST(DropDownSettings, DamagedRecordsLeaveTheSettingsAlone)
{
    // A sound list view record: mode 1 and the rectangle 4, 4, 130, 179. Each case below is a copy
    // of it with one thing spoiled.
    const std::vector<uint8_t> good{0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x82, 0x00, 0xB3};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases{
        {"short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"long", good},
        {"mode 0", good},
        {"mode 4", good},
        {"mode -1", good},
        {"list of no height", good},
        {"list of no width", good},
    };
    // The edits go by position in the table above, so a case added in the middle would shift them
    // onto the wrong records.
    cases[1].bytes.push_back(0);
    cases[2].bytes[1] = 0;
    cases[3].bytes[1] = 4;
    cases[4].bytes[0] = cases[4].bytes[1] = 0xFF;
    cases[5].bytes[9] = 0x04;  // bottom 4 = top
    cases[6].bytes[11] = 0x03; // right 3 < left
    for (const Case& c : cases) {
        // The settings start with values that the record does not hold, so even a partly written
        // result would show up in the comparison.
        DropDownSettings settings{kViewModeVariants, OktRect{1, 2, 3, 4}};
        EXPECT_FALSE(decode_drop_down_settings(c.bytes.data(), int32_t(c.bytes.size()), &settings)) << c.what;
        EXPECT_EQ(settings, (DropDownSettings{kViewModeVariants, OktRect{1, 2, 3, 4}})) << c.what;
    }
    DropDownSettings settings;
    // The size is right here, so it is the null pointer alone that is refused.
    EXPECT_FALSE(decode_drop_down_settings(nullptr, kDropDownSettingsSize, &settings));
}

// ---- Layout

TEST(DropDownLayout, GridRowsRoundUpButNeverBelowTheVisibleRows)
{
    // The rows are the cells divided by 5 columns, rounded up, and at least the 4 visible rows. So
    // 7 cells need 2 rows but get 4, 20 fill exactly 4, 21 need a fifth, and 26 a sixth.
    struct Case {
        int16_t cells, rows;
    };
    for (const Case c : {Case{0, 4}, Case{7, 4}, Case{20, 4}, Case{21, 5}, Case{23, 5}, Case{26, 6}})
        EXPECT_EQ(grid_data_rows(c.cells, 5, 4), c.rows) << c.cells << " cells";
}

TEST(DropDownLayout, ListAndGridViewsPlaceTheButtonAndTheSizeBox)
{
    // List view: 6 rows of 21, 1 column of 175, a 15-pixel scroll bar.
    const DropDownLayout list = drop_down_layout(ViewMetrics{175, 21, 6, 1}, 15, true);
    // The bottom is 4 + 6 * 21 = 130 and the right side 4 + 175 = 179. The window ends 5 pixels
    // below the list, at 135.
    EXPECT_EQ(list.list, (OktRect{4, 4, 130, 179}));
    EXPECT_EQ(list.view_button, (OktRect{4, 196, 15, 207}));
    EXPECT_EQ(list.size_box, (OktRect{120, 196, 135, 212}));
    EXPECT_EQ(list.window_size, (OktPoint{135, 212}));
    // A mode change puts the size box one pixel further right.
    EXPECT_EQ(drop_down_layout(ViewMetrics{175, 21, 6, 1}, 15, false).size_box,
              (OktRect{120, 197, 135, 212}));

    // Four rows of 35 end at 4 + 140 = 144. Five columns of 35 are as wide as the single list
    // column of 175, so both views keep the window width of 212 and only the height changes, to
    // 149.
    const DropDownLayout grid = drop_down_layout(ViewMetrics{35, 35, 4, 5}, 15, false);
    EXPECT_EQ(grid.list, (OktRect{4, 4, 144, 179}));
    EXPECT_EQ(grid.size_box, (OktRect{134, 197, 149, 212}));
    EXPECT_EQ(grid.window_size, (OktPoint{149, 212}));
    // A stored list rectangle gives the same places as the layout it came from.
    EXPECT_EQ(drop_down_layout_for_list(grid.list, 15), grid);
}

// ---- Placement

OktRegion* g_desktop = nullptr;
// The placement code passes its callback only a rectangle, so the region comes in through
// g_desktop, which must point to a live region while the callback is in use.
void constrain_to_desktop(OktRect* rect)
{
    constrain_rect_to_region(rect, g_desktop, 0);
}

TEST(DropDownPlacement, BelowTheBoxElseRightOfItElseLeftOfIt)
{
    OktRegion desktop;
    // The screen is 800 high and 1000 wide, and the pop-up measured against it is 135 high and 212
    // wide.
    const OktRect screen{0, 0, 800, 1000};
    OktRectRgn(&desktop, &screen);
    g_desktop = &desktop;
    const OktPoint size{135, 212};
    struct Case {
        const char* what;
        OktRect box;
        OktRect expected;
    };
    // Below, the pop-up starts 3 pixels under the box and 3 in from its left: 123, 103. From a box
    // ending at 720 it would reach 858, past 800, so it goes to the right at 200 + 3 = 203 and is
    // pushed up to 800 - 135 = 665. With the box ending at 950 it would reach 1165, so its right
    // side goes to 850 - 3 = 847 instead.
    const Case cases[] = {
        {"room below", OktRect{100, 100, 120, 200}, OktRect{123, 103, 258, 315}},
        {"no room below: to the right", OktRect{700, 100, 720, 200}, OktRect{665, 203, 800, 415}},
        {"no room below nor right: to the left", OktRect{700, 850, 720, 950}, OktRect{665, 635, 800, 847}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(place_drop_down(c.box, size, &constrain_to_desktop), c.expected) << c.what;
    // The region is local to this test, so the global pointer to it must not outlive the test.
    g_desktop = nullptr;
}

// ---- The control in its pop-up

class DropDownControlTest : public DropDownTest {
  protected:
    // A click at a point local to the pop-up; the button comes up where it
    // went down, so no drag starts.
    static void click_at(CDropDownListControl& selector, int16_t v, int16_t h)
    {
        // The posting call takes the horizontal position first and in screen coordinates, while
        // the event's point is vertical first and local to the pop-up.
        OktHeadlessPostMouse(int16_t(popup_rect().left + h), int16_t(popup_rect().top + v), 1, false);
        OktEventRecord click;
        click.what = kOktMouseDown;
        click.where = OktPoint{v, h};
        selector.Click(&click);
    }
};

TEST_F(DropDownControlTest, CellAccessRefusesIndicesOutsideTheCells)
{
    NamedSelector selector(3);
    EXPECT_EQ(name_of(selector.GetCellName(2)), "cell 2");
    // The three indices are one past the end, -1, and 0x8001, which is -32767 as a signed 16-bit
    // value.
    for (const int16_t index : {int16_t(3), int16_t(-1), int16_t(0x8001)}) {
        EXPECT_EQ(selector.GetCellName(index), nullptr) << index;
        EXPECT_FALSE(selector.SetCurrentIndex(index)) << index;
    }
    EXPECT_TRUE(selector.SetCurrentIndex(1));
    const uint8_t wanted[] = {6, 'c', 'e', 'l', 'l', ' ', '2'};
    // This name begins with all six characters of "cell 2", so a comparison that stopped at the
    // shorter length would wrongly accept it.
    const uint8_t longer[] = {7, 'c', 'e', 'l', 'l', ' ', '2', '0'};
    EXPECT_TRUE(selector.SelectCellByName(wanted));
    EXPECT_EQ(selector.current_cell(), 2);
    EXPECT_FALSE(selector.SelectCellByName(longer));
    EXPECT_FALSE(selector.SelectCellByName(nullptr));
    // Neither the refused name nor the null one may move the selection, which stays where the last
    // good call put it.
    EXPECT_EQ(selector.current_cell(), 2);
}

TEST_F(DropDownControlTest, PopUpOpensBelowTheBoxScrolledToTheCurrentCell)
{
    NamedSelector selector(20);
    selector.set_current_cell(9);
    // The two points are the box's top left and bottom right corners on the screen, vertical
    // first. The list opens under them at 123, 103, with the current cell scrolled to the top row.
    selector.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    ASSERT_NE(selector.list(), nullptr);
    EXPECT_TRUE(selector.list_shown());
    EXPECT_TRUE(popup_window->visible);
    EXPECT_EQ(popup_rect(), (OktRect{123, 103, 258, 315}));
    EXPECT_EQ(selector.list()->visible.top, 9);
    // The variable goes in as cell 0,0 and comes back as the selected cell, row first.
    OktCell selected{0, 0};
    ASSERT_TRUE(OktLGetSelect(true, &selected, selector.list()));
    EXPECT_EQ(selected, (OktCell{9, 0}));
    EXPECT_EQ(drop_down_shown_control(), &selector);
}

TEST_F(DropDownControlTest, ThePopUpDrawsFramedCellsWithTheCurrentOneHighlighted)
{
    NamedSelector selector(8);
    selector.set_current_cell(2);
    selector.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    ASSERT_NE(selector.list(), nullptr);
    // With 8 cells and 6 visible rows, scrolling to cell 2 shows cells 2 to 7, so each of the six
    // rows checked below holds a real cell.
    const OktHeadlessPixels pixels = OktHeadlessWindowPixels(popup_window);
    ASSERT_NE(pixels.pixels, nullptr);
    // The top byte of a pixel is masked off, so only the three colour bytes are compared.
    const auto at = [&](int h, int v) { return pixels.at(h, v) & 0xFFFFFF; };
    // Rows of 21 x 175 from (4, 4), the current cell (2) scrolled to the
    // first: a grey frame one pixel past each cell, white inside; the
    // current cell filled and framed in the highlight.
    for (int row = 0; row < 6; ++row) {
        const int top = 4 + 21 * row;
        // Row 0 on the screen is the current cell, so it alone has the highlight colour inside;
        // the rows under it are white.
        const uint32_t inside = row == 0 ? 0x3070C0u : 0xFFFFFFu;
        EXPECT_EQ(at(100, top), 0x999999u) << row;
        EXPECT_EQ(at(4, top + 10), 0x999999u) << row;
        EXPECT_EQ(at(175, top + 10), inside) << row;
        EXPECT_EQ(at(5, top + 10), inside) << row;
    }
    EXPECT_EQ(at(100, 2), 0xFFFFFFu); // the margin above the list
    // A repaint draws the same pixels.
    const std::vector<uint32_t> first(pixels.pixels, pixels.pixels + pixels.rowWords * pixels.size.v);
    // The pixels were copied before this call, so the second drawing cannot change what it is
    // compared with.
    redraw_window_object(popup_window);
    const OktHeadlessPixels again = OktHeadlessWindowPixels(popup_window);
    EXPECT_EQ(std::vector<uint32_t>(again.pixels, again.pixels + again.rowWords * again.size.v), first);
    // This writes a picture for a person to look at, and only when the variable names a path; no
    // check depends on it.
    if (const char* path = std::getenv("LUMARTI_SELECTOR_SHOT"))
        OktHeadlessSaveBMP(path, popup_rect());
}

TEST_F(DropDownControlTest, CellAtFindsTheCellUnderAPointOfTheScrolledList)
{
    NamedSelector selector(20);
    EXPECT_EQ(selector.CellAt(OktPoint{10, 10}), -1); // no list yet
    selector.set_current_cell(4);
    selector.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    ASSERT_NE(selector.list(), nullptr);
    ASSERT_EQ(selector.list()->visible.top, 4);
    struct Case {
        OktPoint local; // v, h
        int16_t cell;
    };
    // The row is (v - 4) / 21 rounded up, counted from the scrolled top. At v 25 that is 21 / 21 =
    // 1, still cell 4; at 26 it becomes 2, cell 5; at 129 it is 6, cell 9. At v 4 it is 0, which
    // is no row. Columns work alike: (181 - 4) / 175 rounds up to 2, past the only column.
    const Case cases[] = {
        {{5, 5}, 4},      // first visible row
        {{25, 178}, 4},   // its last pixel (rounded up)
        {{26, 5}, 5},     // the next row
        {{129, 100}, 9},  // the last visible row
        {{131, 100}, -1}, // below the visible rows
        {{50, 181}, -1},  // right of the column
        {{4, 50}, -1},    // on the list's top edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(selector.CellAt(c.local), c.cell) << c.local.v << "," << c.local.h;
}

TEST_F(DropDownControlTest, AClickOnACellChoosesItHidesThePopUpAndSyncs)
{
    NamedSelector selector(20);
    selector.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    ASSERT_NE(selector.list(), nullptr);
    click_at(selector, 50, 50); // the third row
    EXPECT_EQ(selector.current_cell(), 2);
    EXPECT_EQ(selector.syncs, 1);
    EXPECT_FALSE(selector.list_shown());
    EXPECT_FALSE(popup_window->visible);
}

TEST_F(DropDownControlTest, AClickOnNoCellChoosesNothing)
{
    NamedSelector selector(3);
    selector.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    // The point lies in a visible row, but (100 - 4) / 21 rounds up to 5 and there are only 3
    // cells. Such a click must neither change the selection nor close the pop-up.
    click_at(selector, 100, 50); // row 5 of 3 cells
    EXPECT_EQ(selector.current_cell(), 0);
    EXPECT_EQ(selector.syncs, 0);
    EXPECT_TRUE(popup_window->visible);
}

TEST_F(DropDownControlTest, KeysAreLeftToTheFrameAndDeactivatingClosesTheList)
{
    NamedSelector selector(3);
    selector.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    OktEventRecord key;
    key.what = kOktKeyDown;
    key.message = 0x7D1F;
    EXPECT_FALSE(selector.HandleKey(&key));
    OktEventRecord deactivate;
    deactivate.what = kOktActivateEvt;
    // An activate event with no modifier bits set tells the window that it is being deactivated.
    deactivate.modifiers = 0;
    popup_object_.activate(&popup_object_, &deactivate);
    EXPECT_FALSE(popup_window->visible);
    EXPECT_FALSE(selector.list_shown());
    // Losing activation does more than hide the window: the list itself is disposed of, and the
    // selector no longer points to it.
    EXPECT_EQ(selector.list(), nullptr);
}

TEST_F(DropDownControlTest, OpeningAnotherSelectorDisposesOfThePreviousList)
{
    // Both selectors share one pop-up window, so opening the second must first take the list away
    // from the first, even though the first was never closed.
    NamedSelector first(3), second(4);
    first.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    ASSERT_NE(first.list(), nullptr);
    second.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    EXPECT_EQ(first.list(), nullptr);
    EXPECT_NE(second.list(), nullptr);
    EXPECT_EQ(drop_down_shown_control(), &second);
}

TEST_F(DropDownControlTest, GridViewRowsFollowTheCellCount)
{
    // Seven cells fall back to the 4 visible rows, and 23 need 5. The list rectangle is the same
    // for both, since the fifth row is reached by scrolling.
    for (const auto& [cells, rows] : {std::pair{7, 4}, std::pair{23, 5}}) {
        NamedSelector selector(cells);
        selector.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
        ASSERT_EQ(selector.SetViewMode(kViewModeGrid), kViewModeGrid);
        EXPECT_EQ(selector.columns(), 5);
        EXPECT_EQ(selector.data_rows(), rows) << cells << " cells";
        EXPECT_EQ(selector.list()->dataBounds.bottom, rows);
        EXPECT_EQ(selector.list_rect(), (OktRect{4, 4, 144, 179}));
        // Asking for the same mode, or for the current one, changes nothing.
        EXPECT_EQ(selector.SetViewMode(kViewModeGrid), kViewModeGrid);
        // Mode 0 asks for no change and answers with the mode in use, while a mode the selector
        // does not have gives 0 and leaves the view as it was.
        EXPECT_EQ(selector.SetViewMode(0), kViewModeGrid);
        // The variant view is not the base selector's.
        EXPECT_EQ(selector.SetViewMode(kViewModeVariants), 0);
        EXPECT_EQ(selector.view_mode(), kViewModeGrid);
    }
}

// A drag the idle hook plays: with the button down at g_drag_from, the
// mouse moves to g_drag_to and the button comes up there.
OktPoint g_drag_from{}, g_drag_to{};
// Counts the calls of the idle hook during one drag. It is a global because the hook takes no
// arguments, and drag() sets it back to zero for each new one.
int g_drag_step = 0;
// The first call moves the mouse and the eighth lets the button go. The calls between them let the
// tracking code see the mouse at its target with the button still down.
OktIdleAnswer play_drag()
{
    ++g_drag_step;
    if (g_drag_step == 1)
        OktHeadlessPostMove(g_drag_to.h, g_drag_to.v);
    else if (g_drag_step == 8)
        OktHeadlessPostMouse(g_drag_to.h, g_drag_to.v, 1, false);
    // More than 50 calls mean that the tracking never noticed the release, so the hook asks the
    // loop to stop and the test does not hang.
    return g_drag_step > 50 ? kOktIdleStop : kOktIdleContinue;
}

// Presses at `from` (global), drags to `to` and runs `click` meanwhile.
template <typename F> void drag(OktPoint from, OktPoint to, F click)
{
    g_drag_from = from;
    g_drag_to = to;
    g_drag_step = 0;
    // The press is posted before the hook is set and `click` runs, so the tracking starts with the
    // button already down. Taking the hook away afterwards keeps the script from playing into
    // later events.
    OktHeadlessPostMouse(from.h, from.v, 1, true);
    OktHeadlessSetIdleHook(&play_drag);
    click();
    OktHeadlessSetIdleHook(nullptr);
}

TEST_F(DropDownControlTest, DraggingTheSizeBoxAddsWholeRowsAndStoresTheList)
{
    // This selector needs an id that is stored, since the test ends by reading the saved bytes.
    NamedSelector selector(20, kSelectorScript);
    selector.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    ASSERT_EQ(selector.list_rect(), (OktRect{4, 4, 130, 179}));
    const OktPoint local{125, 205}; // inside the size box (120..135, 196..212)
    // The same grip in screen coordinates. The posted mouse works on the screen, while the click
    // event carries the point local to the window.
    const OktPoint grip{int16_t(popup_rect().top + local.v), int16_t(popup_rect().left + local.h)};
    OktEventRecord press;
    press.what = kOktMouseDown;
    press.where = local;
    drag(grip, OktPoint{int16_t(grip.v + 45), grip.h}, [&] { selector.Click(&press); });
    // 45 pixels make two rows of 21; the window follows, its width kept.
    EXPECT_EQ(selector.list_rect(), (OktRect{4, 4, 172, 179}));
    EXPECT_EQ(selector.list()->visible.bottom - selector.list()->visible.top, 8);
    EXPECT_EQ(popup_rect().bottom - popup_rect().top, 177);
    EXPECT_EQ(popup_rect().right - popup_rect().left, 212);
    EXPECT_EQ(selector.current_cell(), 0); // a resize chooses nothing
    // The new bottom of 172 is stored as 0x00AC; the mode and the other three sides are as before.
    EXPECT_EQ(Stored(kDropDownSettingsType, kSelectorScript),
              (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0xAC, 0x00, 0xB3}));
}

TEST_F(DropDownControlTest, ACellDraggedOutOfTheListIsNotChosen)
{
    NamedSelector selector(5);
    selector.set_current_cell(3);
    selector.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    // Cell 0 of the list (the first row) drags like any other.
    const OktPoint on_first{int16_t(popup_rect().top + 10), int16_t(popup_rect().left + 50)};
    // The beep count runs on across calls, so it is taken before the drag and compared afterwards.
    const int32_t beeps = OktHeadlessBeepCount();
    OktEventRecord press;
    press.what = kOktMouseDown;
    press.where = OktPoint{10, 50};
    // The pop-up covers 123 to 258 down and 103 to 315 across. The drag starts at 133, 153 and
    // ends at 333, 453, well outside on both axes.
    drag(on_first, OktPoint{int16_t(on_first.v + 200), int16_t(on_first.h + 300)},
         [&] { selector.Click(&press); });
    // The press landed on another cell, but letting go outside cancels the choice: the old cell
    // stays and nothing is synced.
    EXPECT_EQ(selector.current_cell(), 3);
    EXPECT_EQ(selector.syncs, 0);
    // A cell that gives no command makes no custom palette.
    for (const score_card_object* card : g_palette_table)
        EXPECT_EQ(card, nullptr);
    EXPECT_EQ(OktHeadlessBeepCount(), beeps);
}

TEST_F(DropDownControlTest, ABoxDraggedOutOpensNoListAndAClickInItDoes)
{
    NamedSelector selector(5);
    OktEventRecord in_box;
    in_box.what = kOktMouseDown;
    // ClickInBox takes screen coordinates, so this point is compared directly with the box, 100 to
    // 120 down and 100 to 200 across.
    in_box.where = OktPoint{110, 150};
    const auto click_box = [&] { selector.ClickInBox(OktPoint{100, 100}, OktPoint{120, 200}, in_box); };
    // The button comes up at 400, 500, outside the box, so the press counts as a drag and no list
    // opens. The second drag ends at 115, 190, still inside, and counts as a click.
    drag(in_box.where, OktPoint{400, 500}, click_box);
    EXPECT_FALSE(popup_window->visible);
    drag(in_box.where, OktPoint{115, 190}, click_box); // stays inside the box
    EXPECT_TRUE(popup_window->visible);
    EXPECT_TRUE(selector.list_shown());
}

// A selector with a view menu: two commands, then the list and grid views.
class MenuSelector : public NamedSelector {
  public:
    MenuSelector(int cells, OktMenuHandle menu) : NamedSelector(cells, kSelectorPattern, menu)
    {
        // Two items stand before the views, so an item's number less 2 is its view mode: item 3
        // gives mode 1, the list, and item 4 gives mode 2, the grid.
        set_view_item_offset(2);
    }
};

TEST_F(DropDownControlTest, TheViewMenuSwitchesToTheGridAndStoresIt)
{
    OktMenuHandle menu = OktNewMenu(300, Counted("Options"));
    for (const char* item : {"Open", "Mover", "List View", "Grid View"})
        OktAppendMenu(menu, Counted(item));
    MenuSelector selector(12, menu);
    selector.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    const OktRect& button = selector.view_button();
    // The button's rectangle is local to the pop-up, so the window's corner is added to get its
    // place on the screen.
    const OktPoint at{int16_t(popup_rect().top + button.top), int16_t(popup_rect().left + button.left)};
    // The menu is laid out here as the control will show it, one pixel up and left of the button
    // and in the same font and size. Otherwise the centre of item 4 would not be where the drag
    // lets go.
    const menu_test::Laid laid = menu_test::lay_out(menu, OktPoint{int16_t(at.v - 1), int16_t(at.h - 1)},
                                                    kPaletteMenuFont, kPaletteMenuFontSize);
    OktEventRecord press;
    press.what = kOktMouseDown;
    press.where = OktPoint{int16_t(button.top + 2), int16_t(button.left + 2)};
    drag(OktPoint{int16_t(at.v + 2), int16_t(at.h + 2)}, laid.center(4), [&] { selector.Click(&press); });
    EXPECT_EQ(selector.view_mode(), kViewModeGrid);
    EXPECT_EQ(selector.columns(), 5);
    EXPECT_EQ(selector.list_rect(), (OktRect{4, 4, 144, 179}));
    // Choosing the view is enough to store it: the bytes are there without a call to SaveGeometry.
    EXPECT_EQ(Stored(kDropDownSettingsType, kSelectorPattern),
              (std::vector<uint8_t>{0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x90, 0x00, 0xB3}));
    EXPECT_TRUE(popup_window->visible);
    OktDisposeMenu(menu);
}

TEST_F(DropDownControlTest, StoredGeometryOpensInItsViewAndIsWrittenBack)
{
    // A grid whose bottom is 0x69, or 105. That makes it 101 high, which is no whole number of
    // 35-pixel rows, so the test also shows that a stored rectangle is used as it stands and not
    // rounded.
    const std::vector<uint8_t> stored{0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x69, 0x00, 0xB3};
    // The record must be in the preferences before the selector opens its list.
    Add(kDropDownSettingsType, kSelectorScript, stored);
    NamedSelector selector(12, kSelectorScript);
    selector.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    EXPECT_EQ(selector.view_mode(), kViewModeGrid);
    EXPECT_EQ(selector.list_rect(), (OktRect{4, 4, 105, 179}));
    // The places follow from the stored list: its bottom of 105 plus 5 gives the window's end at
    // 110, and the size box is 15 high above that.
    EXPECT_EQ(selector.size_box(), (OktRect{95, 197, 110, 212}));
    EXPECT_EQ(selector.view_button(), (OktRect{4, 196, 15, 207}));
    EXPECT_EQ(selector.columns(), 5);
    // Opening alone must not rewrite the record.
    EXPECT_EQ(Stored(kDropDownSettingsType, kSelectorScript), stored);

    // Changing the view drops the stored rectangle for the list view's own one, so the bottom
    // saved is 130, or 0x82, and not 105.
    selector.SetViewMode(kViewModeList);
    selector.SaveGeometry();
    EXPECT_EQ(Stored(kDropDownSettingsType, kSelectorScript),
              (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x82, 0x00, 0xB3}));
}

TEST_F(DropDownControlTest, DamagedAndUnstoredGeometryKeepTheDefaults)
{
    // Only the mode, 7, is bad; the rectangle would be valid. The record is refused as a whole, so
    // the list has its default bottom of 130 and not the stored 105.
    Add(kDropDownSettingsType, kSelectorScript, {0x00, 0x07, 0, 0, 0, 4, 0, 4, 0, 0x69, 0, 0xB3});
    NamedSelector damaged(12, kSelectorScript);
    damaged.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    EXPECT_EQ(damaged.view_mode(), kViewModeList);
    EXPECT_EQ(damaged.list_rect(), (OktRect{4, 4, 130, 179}));

    NamedSelector unstored(12);
    unstored.PopUp(OktPoint{100, 100}, OktPoint{120, 200});
    unstored.SetViewMode(kViewModeGrid);
    unstored.SaveGeometry();
    // It starts as true, so the false checked below can only have come from the lookup.
    bool found = true;
    Stored(kDropDownSettingsType, kSelectorUnstored, &found);
    EXPECT_FALSE(found);
}

} // namespace
