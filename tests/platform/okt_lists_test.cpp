// Lists driven by posted clicks on the headless screen: plain, shift,
// command and double clicks, drags that scroll, the scroll bar's arrows,
// pages and thumb, list definitions registered by the program, drawing on
// and off, and the cells' rows, columns and data.
#include "platform/okt_lists.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_controls.h"
#include "platform/okt_geometry.h"
#include "platform/okt_time.h"
#include "tests/platform/hands_support.h"
#include "tests/platform/window_test_support.h"

using namespace window_test;

namespace list_test {

// Pixels are compared as 0xRRGGBB.
constexpr uint32_t kBlack = 0x000000;
// Top, left, bottom, right in screen coordinates: 300 high and 400 wide. The other rectangles here
// use the same order, local to the window.
constexpr OktRect kContent{40, 40, 340, 440};
// Eight rows of 20 x 200 cells; the scroll bar to their right.
constexpr OktRect kView{20, 20, 180, 220};
// Height before width, as points hold v before h.
constexpr OktPoint kCell{20, 200};
// With 20 rows and 8 in view, the first visible row can be at most 12, the limit the scrolling
// tests run into.
constexpr int16_t kRows = 20;
constexpr int16_t kShown = 8;

// Holds one window and one list per test. The helpers turn rows into points, post clicks in screen
// coordinates and read back both the selection the list stores and the pixels it shows, so a test
// can tell the two apart.
class Lists : public WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window_ = open(kContent);
        // A fatal failure in SetUp keeps the test body from running without a window.
        ASSERT_NE(window_, nullptr);
        settle(kWhite);
        OktSetPort(window_);
        const OktRGBColor black{};
        OktRGBForeColor(&black);
    }
    void TearDown() override
    {
        // The list goes before its window, which the base class tears down. A test that disposes
        // of the list itself must set list_ to null or to a new list, or it would be disposed of
        // twice here.
        OktLDispose(list_);
        OktHeadlessResetControls();
        WindowTest::TearDown();
    }

    // A list of kRows rows "Item 0" ... in one column, drawn, with a
    // vertical scroll bar.
    OktList* make(int16_t def = 0, uint8_t flags = 0)
    {
        // The flags are set ahead of OktLNew and used up by the next list made, so they have to
        // come right before it.
        if (flags)
            OktSetNextListFlags(flags);
        // The bottom and right are exclusive: rows 0 to 19 of the single column 0.
        const OktRect data{0, 0, kRows, 1};
        // The last three arguments ask for room for a grow box, a horizontal and a vertical scroll
        // bar.
        list_ = OktLNew(&kView, &data, kCell, def, window_, true, false, false, true);
        EXPECT_NE(list_, nullptr);
        if (!list_)
            return nullptr;
        for (int16_t row = 0; row < kRows; ++row) {
            const std::string name = "Item " + std::to_string(row);
            OktLSetCell(name.data(), int16_t(name.size()), OktCell{row, 0}, list_);
        }
        // A null region draws all the cells in view.
        OktLUpdate(nullptr, list_);
        return list_;
    }

    // Window-local to screen coordinates, by the content's corner; valid as long as the window
    // stays where it was opened.
    static OktPoint global(OktPoint local)
    {
        return OktPoint{int16_t(local.v + kContent.top), int16_t(local.h + kContent.left)};
    }
    // Reads the screen at a window-local place. It takes h before v, the reverse of OktPoint's
    // order.
    static uint32_t at(int h, int v) { return pixel(h + kContent.left, v + kContent.top); }
    // A point inside the cell of the row as it shows now, right of its text.
    OktPoint in_row(int16_t row) const
    {
        // Depends on the current scroll position: row 5 with row 2 on top is at v 20 + 3 * 20 + 10
        // = 90. A point kept across a scroll therefore belongs to another row, and a row out of
        // view gives a point outside it.
        return OktPoint{int16_t(kView.top + (row - list_->visible.top) * kCell.v + kCell.v / 2),
                        int16_t(kView.right - 10)};
    }
    // The user clicks at a local point: what OktLClick answers.
    bool click(OktPoint local, uint16_t modifiers = 0)
    {
        // Events carry screen coordinates while OktLClick takes local ones, hence the conversion.
        // The answer is true for a double click.
        const OktEventRecord e = hands::click(global(local), modifiers);
        OktPoint where = e.where;
        OktGlobalToLocal(&where);
        return OktLClick(where, e.modifiers, list_);
    }
    bool click_row(int16_t row, uint16_t modifiers = 0) { return click(in_row(row), modifiers); }

    std::vector<int16_t> selected_rows() const
    {
        std::vector<int16_t> rows;
        OktCell c{0, 0};
        // OktLGetSelect moves c to the next selected cell, starting with c itself, so c must be
        // stepped past each find or the same cell would be found forever. OktLNextCell answers
        // false after the last cell. A row with two selected cells would be listed twice.
        while (OktLGetSelect(true, &c, list_)) {
            rows.push_back(c.v);
            if (!OktLNextCell(true, true, &c, list_))
                break;
        }
        return rows;
    }
    // Whether the row shows highlighted: inverted, black right of its text.
    bool shows_selected(int16_t row) const
    {
        // Tells something only for a row in view whose text ends short of the sampled point.
        const OktPoint p = in_row(row);
        return at(p.h, p.v) == kBlack;
    }
    std::string cell_text(OktCell c) const
    {
        char buffer[64];
        // Goes in as the room in the buffer and comes back as the length of the cell's data, which
        // has no terminating zero to rely on.
        int16_t length = sizeof buffer;
        OktLGetCell(buffer, &length, c, list_);
        return std::string(buffer, size_t(length));
    }

    OktWindowRecord* window_ = nullptr;
    OktList* list_ = nullptr;
};

using Rows = std::vector<int16_t>;

TEST_F(Lists, APlainClickSelectsOnlyTheCellClickedAndShowsIt)
{
    make();
    EXPECT_FALSE(click_row(2));
    EXPECT_EQ(selected_rows(), (Rows{2}));
    EXPECT_TRUE(shows_selected(2));
    EXPECT_FALSE(shows_selected(3));
    click_row(5);
    EXPECT_EQ(selected_rows(), (Rows{5}));
    EXPECT_FALSE(shows_selected(2));
    EXPECT_TRUE(shows_selected(5));
    EXPECT_EQ(OktLLastClick(list_), (OktCell{5, 0}));
}

TEST_F(Lists, AClickPastTheDataClearsTheSelection)
{
    make();
    // The count comes first, then the first row to delete: 17 rows from row 3 on, leaving rows 0
    // to 2.
    OktLDelRow(kRows - 3, 3, list_); // three rows left
    click_row(1);
    // v is 20 + 5 * 20 + 5 = 125, inside the view but two rows below the last one with data.
    EXPECT_FALSE(click({int16_t(kView.top + 5 * kCell.v + 5), int16_t(kView.left + 10)}));
    EXPECT_EQ(selected_rows(), Rows{});
    EXPECT_EQ(OktLLastClick(list_), (OktCell{-1, -1}));
    EXPECT_EQ(at(kView.left + 10, kView.top + 5 * kCell.v + 5), kWhite) << "the empty view is erased";
}

TEST_F(Lists, ShiftClicksSelectTheRangeFromTheLastPlainClick)
{
    make();
    click_row(2);
    click_row(5, kOktShiftKey);
    EXPECT_EQ(selected_rows(), (Rows{2, 3, 4, 5}));
    for (int16_t row : {2, 3, 4, 5})
        EXPECT_TRUE(shows_selected(row)) << row;
    // The range is built anew from the anchor on each shift click, so rows 3 to 5 drop out as 0 to
    // 2 come in.
    click_row(0, kOktShiftKey);
    EXPECT_EQ(selected_rows(), (Rows{0, 1, 2})) << "the anchor stays at row 2";
}

TEST_F(Lists, CommandClicksTurnOneCellOnOrOff)
{
    make();
    click_row(1);
    click_row(3, kOktCmdKey);
    click_row(6, kOktCmdKey);
    EXPECT_EQ(selected_rows(), (Rows{1, 3, 6}));
    // Command on a selected cell takes just that cell out and leaves the others.
    click_row(1, kOktCmdKey);
    EXPECT_EQ(selected_rows(), (Rows{3, 6}));
    EXPECT_FALSE(shows_selected(1));
    EXPECT_TRUE(shows_selected(6));
}

// With each of these flags the modified click acts as a plain one: row 1 is dropped and row 4
// alone remains.
TEST_F(Lists, TheSelectionFlagsNarrowWhatClicksDo)
{
    struct Case {
        const char* what;
        uint8_t flags;
        uint16_t modifiers;
        Rows want;
    };
    const Case cases[] = {
        {"only one: shift", kOktLOnlyOne, kOktShiftKey, {4}},
        {"only one: command", kOktLOnlyOne, kOktCmdKey, {4}},
        {"no extend", kOktLNoExtend, kOktShiftKey, {4}},
        {"no disjoint", kOktLNoDisjoint, kOktCmdKey, {4}},
        {"the program's 186", 186, kOktShiftKey, {4}},
    };
    for (const Case& c : cases) {
        make(0, c.flags);
        EXPECT_EQ(list_->selFlags, c.flags) << c.what;
        click_row(1);
        click_row(4, c.modifiers);
        EXPECT_EQ(selected_rows(), c.want) << c.what;
        // Each case needs a fresh list, as the flags are taken up when a list is made.
        OktLDispose(list_);
        list_ = nullptr;
    }
    make();
    EXPECT_EQ(list_->selFlags, 0) << "the flags apply to one list only";

    // Cells without data are never selected with 0x02.
    OktLDispose(list_);
    make(0, kOktLOnlyOne | kOktLNoNilHilite);
    // A length of zero leaves the cell in place but without data.
    OktLSetCell("", 0, OktCell{3, 0}, list_);
    click_row(3);
    EXPECT_EQ(selected_rows(), Rows{});
    click_row(2);
    EXPECT_EQ(selected_rows(), (Rows{2}));
}

TEST_F(Lists, ASecondClickOnTheSameCellIsADoubleClick)
{
    make();
    EXPECT_FALSE(click_row(4));
    EXPECT_TRUE(click_row(4));
    EXPECT_EQ(selected_rows(), (Rows{4}));
    // A click on another cell starts the count again, so the click after it is the double one.
    EXPECT_FALSE(click_row(5)) << "another cell";
    EXPECT_TRUE(click_row(5));
    // The interval has passed: two single clicks.
    click_row(6);
    // Moves the remembered click 31 ticks into the past instead of waiting for the interval to run
    // out.
    list_->clikTime -= 31;
    EXPECT_FALSE(click_row(6));
}

TEST_F(Lists, DraggingCarriesTheSelectionAndScrollsPastTheView)
{
    make();
    const OktPoint from = global(in_row(1)), over = global(in_row(4));
    // Two rows below the middle of the last row in view: local v 170 + 40 = 210, which is 30 below
    // the view's bottom at 180. The points are worked out before the drag, while row 0 is still on
    // top.
    const OktPoint below{int16_t(global(in_row(kShown - 1)).v + kCell.v * 2), over.h};
    const OktEventRecord down = hands::press(from);
    const uint32_t start = OktTickCount();
    // Waits until the given number of ticks has passed since a fixed start. The unsigned
    // subtraction stays right if the tick count wraps, and the three-second deadline keeps a
    // stopped clock from hanging the test.
    auto wait_ticks = [](uint32_t since, uint32_t ticks) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (OktTickCount() - since < ticks && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    // OktLClick does not return until the button goes up, so the rest of the drag has to be played
    // while it tracks. The script must exist before that call and must end with the release.
    Script script({[&] { OktHeadlessPostMove(over.h, over.v); },
                   [&] {
                       EXPECT_EQ(selected_rows(), (Rows{1, 2, 3, 4}));
                   },
                   [&] { OktHeadlessPostMove(below.h, below.v); },
                   // Below the view the list scrolls a row every kOktListAutoScrollTicks.
                   [&] { wait_ticks(start, 3 * kOktListAutoScrollTicks); },
                   [&] { wait_ticks(start, 6 * kOktListAutoScrollTicks); },
                   [&] { OktHeadlessPostMouse(below.h, below.v, 1, false); }});
    OktPoint where = down.where;
    OktGlobalToLocal(&where);
    EXPECT_FALSE(OktLClick(where, down.modifiers, list_));
    EXPECT_EQ(Script::played(), 6u);
    // How far the list scrolls depends on timing, so the row is only bounded and the expected
    // selection is built from it: with row 3 on top, rows 1 to 10 are selected.
    const int16_t first = list_->visible.top;
    EXPECT_GE(first, 1) << "scrolled while below the view";
    EXPECT_LE(first, kRows - kShown);
    const int16_t last = int16_t(first + kShown - 1);
    Rows want;
    for (int16_t row = 1; row <= last; ++row)
        want.push_back(row);
    EXPECT_EQ(selected_rows(), want) << "to the last row in view";
    EXPECT_EQ(OktLLastClick(list_), (OktCell{last, 0}));
    EXPECT_EQ(OktGetControlValue(list_->vScroll), first) << "the bar follows";
}

// A point of each of the scroll bar's parts, found by asking the bar.
OktPoint part_point(const OktControl* bar, int16_t part)
{
    // Walks down the middle of a vertical bar and gives the first local point of the part, which
    // for the thumb is its upper edge. The answer holds only until the bar's value changes, since
    // the thumb and page areas move with it.
    const int16_t h = int16_t((bar->bounds.left + bar->bounds.right) / 2);
    for (int16_t v = bar->bounds.top; v < bar->bounds.bottom; ++v)
        if (OktTestControl(bar, OktPoint{v, h}) == part)
            return OktPoint{v, h};
    ADD_FAILURE() << "no part " << part;
    return OktPoint{};
}

TEST_F(Lists, TheScrollBarsArrowsPagesAndThumbScrollTheList)
{
    make();
    const OktControl* bar = list_->vScroll;
    ASSERT_NE(bar, nullptr);
    // The bar is 16 wide and reaches one pixel past the view at the top and bottom: {19, 220, 181,
    // 236}.
    EXPECT_EQ(bar->bounds, (OktRect{int16_t(kView.top - 1), kView.right, int16_t(kView.bottom + 1),
                                    int16_t(kView.right + 16)}));
    EXPECT_EQ(OktGetControlMaximum(bar), kRows - kShown);
    click(part_point(bar, kOktInDownButton));
    EXPECT_EQ(list_->visible.top, 1);
    EXPECT_EQ(cell_text(OktCell{1, 0}), "Item 1");
    click(part_point(bar, kOktInPageDown));
    // A page is one row less than the view, so a row of the old page stays in sight: 1 + 7 = 8.
    EXPECT_EQ(list_->visible.top, 1 + kShown - 1);
    click(part_point(bar, kOktInUpButton));
    EXPECT_EQ(list_->visible.top, kShown - 1);
    EXPECT_EQ(OktGetControlValue(bar), kShown - 1);

    // Dragging the thumb to the bar's top end scrolls to the first row.
    const OktPoint thumb = global(part_point(bar, kOktInThumb));
    // Only v changes, so the pointer stays in line with the bar during the drag.
    const OktPoint top = global(OktPoint{bar->bounds.top, thumb.h});
    const OktEventRecord down = hands::press(thumb);
    Script script(
        {[&] { OktHeadlessPostMove(top.h, top.v); }, [&] { OktHeadlessPostMouse(top.h, top.v, 1, false); }});
    // A press in the bar goes through the same OktLClick as one in the cells, which then follows
    // the thumb until the release.
    OktPoint where = down.where;
    OktGlobalToLocal(&where);
    OktLClick(where, down.modifiers, list_);
    EXPECT_EQ(list_->visible.top, 0);
}

TEST_F(Lists, TheScrollBarsFollowTheViewAndLeaveTheGrowBoxItsCorner)
{
    const OktRect data{0, 0, kRows, 2};
    list_ = OktLNew(&kView, &data, kCell, 0, window_, true, true, false, true);
    ASSERT_NE(list_, nullptr);
    EXPECT_EQ(list_->hScroll, nullptr);
    // With only the vertical bar, the bar itself gives up 15 pixels at the bottom for the grow
    // box: 181 - 15 = 166.
    EXPECT_EQ(list_->vScroll->bounds, (OktRect{int16_t(kView.top - 1), kView.right,
                                               int16_t(kView.bottom + 1 - 15), int16_t(kView.right + 16)}));
    OktLDispose(list_);
    list_ = OktLNew(&kView, &data, kCell, 0, window_, true, true, true, true);
    ASSERT_NE(list_, nullptr);
    EXPECT_EQ(list_->vScroll->bounds.bottom, kView.bottom + 1) << "the bars meet at the grow box";
    EXPECT_EQ(list_->hScroll->bounds, (OktRect{kView.bottom, int16_t(kView.left - 1),
                                               int16_t(kView.bottom + 16), int16_t(kView.right + 1)}));
    EXPECT_EQ(OktGetControlMaximum(list_->hScroll), 1) << "two columns, one in view";
    EXPECT_EQ(list_->listFlags, kOktLDoHAutoscroll | kOktLDoVAutoscroll);

    // Width first, then height: the view becomes 100 wide and 80 high, from the same top left
    // corner.
    OktLSize(100, 4 * kCell.v, list_);
    EXPECT_EQ(list_->rView,
              (OktRect{kView.top, kView.left, int16_t(kView.top + 4 * kCell.v), int16_t(kView.left + 100)}));
    // The column is 200 wide and only half in view, but still counts as a visible one.
    EXPECT_EQ(list_->visible, (OktRect{0, 0, 4, 1}));
    EXPECT_EQ(OktGetControlMaximum(list_->vScroll), kRows - 4);
    EXPECT_EQ(list_->vScroll->bounds,
              (OktRect{int16_t(kView.top - 1), int16_t(kView.left + 100),
                       int16_t(kView.top + 4 * kCell.v + 1), int16_t(kView.left + 116)}));
}

TEST_F(Lists, ScrollingRedrawsTheCellsAtTheirNewPlaces)
{
    make();
    click_row(3);
    ASSERT_TRUE(shows_selected(3));
    // Kept from before the scroll, so it names a fixed place at v 90, while shows_selected works
    // out the row's new place.
    const OktPoint p = in_row(3);
    OktLScroll(2, 0, list_);
    EXPECT_EQ(list_->visible.top, 2);
    EXPECT_EQ(at(p.h, p.v), kWhite) << "row 5 shows where row 3 was";
    EXPECT_TRUE(shows_selected(3));
    OktLScroll(100, 0, list_);
    EXPECT_EQ(list_->visible.top, kRows - kShown) << "no further than the data";
    OktLScroll(-100, 0, list_);
    EXPECT_EQ(list_->visible.top, 0);

    // Automatic scrolling brings the first selected cell to the top.
    OktLSetSelect(false, OktCell{3, 0}, list_);
    OktLSetSelect(true, OktCell{15, 0}, list_);
    OktLAutoScroll(list_);
    // Row 15 cannot reach the top, as the last possible first row is 20 - 8 = 12; rows 12 to 19
    // show and 15 is among them.
    EXPECT_EQ(list_->visible.top, kRows - kShown);
    OktLAutoScroll(list_);
    EXPECT_EQ(list_->visible.top, kRows - kShown) << "a cell in view stays where it is";
    EXPECT_TRUE(shows_selected(15));
}

// One call of the list definition. The rectangle and data are copied so that they can be looked at
// after the call has returned.
struct DefCall {
    int16_t message;
    bool selected;
    OktRect rect;
    OktCell cell;
    std::string data;
};
// Shared by all the calls, so a test clears it just before the step it wants to watch.
std::vector<DefCall> g_calls;
void recording_def(int16_t message, bool selected, const OktRect* r, OktCell cell, const uint8_t* data,
                   int16_t length, OktList*)
{
    // The rectangle may be null for a message, and is then recorded as an empty one.
    g_calls.push_back(DefCall{message, selected, r ? *r : OktRect{}, cell,
                              std::string(reinterpret_cast<const char*>(data), size_t(length))});
    if (message == kOktListDrawMsg) {
        const OktRGBColor green{0, 0xFFFF, 0};
        OktRGBForeColor(&green);
        OktPaintRect(r);
        // Puts the port's colour back to black so that green does not carry over into later
        // drawing.
        const OktRGBColor black{};
        OktRGBForeColor(&black);
    }
}

TEST_F(Lists, ARegisteredDefinitionIsCalledToDrawTheCells)
{
    constexpr int16_t kDef = 1004;
    // The view doubles as the data bounds here; its values do not matter, because the unknown
    // definition number makes the call fail.
    EXPECT_EQ(OktLNew(&kView, &kView, kCell, kDef, window_, true, false, false, true), nullptr)
        << "not registered yet";
    OktSetListDefProc(kDef, &recording_def);
    g_calls.clear();
    make(kDef);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls.front().message, kOktListInitMsg);
    g_calls.clear();
    OktLUpdate(nullptr, list_);
    // Eight calls for twenty rows: cells out of view are not drawn, and the rest come in row
    // order.
    ASSERT_EQ(g_calls.size(), size_t(kShown));
    for (int16_t row = 0; row < kShown; ++row) {
        const DefCall& c = g_calls[size_t(row)];
        EXPECT_EQ(c.message, kOktListDrawMsg);
        EXPECT_EQ(c.cell, (OktCell{row, 0}));
        EXPECT_EQ(c.data, "Item " + std::to_string(row));
        EXPECT_EQ(c.rect, (OktRect{int16_t(kView.top + row * kCell.v), kView.left,
                                   int16_t(kView.top + (row + 1) * kCell.v), kView.right}));
    }
    EXPECT_EQ(at(kView.left + 5, kView.top + 5), 0x00FF00u) << "what the definition drew";

    // An update draws only the cells its region meets.
    g_calls.clear();
    // A strip from v 82 to 84, wholly inside row 3, which spans 80 to 100.
    const OktRegion row3 = region({{int16_t(kView.top + 3 * kCell.v + 2), kView.left,
                                    int16_t(kView.top + 3 * kCell.v + 4), int16_t(kView.left + 4)}});
    OktLUpdate(&row3, list_);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].cell, (OktCell{3, 0}));

    g_calls.clear();
    click_row(2);
    // Nothing was selected before, so there is one highlight call for the new cell, none for an
    // old one, and no redraw.
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].message, kOktListHiliteMsg);
    EXPECT_TRUE(g_calls[0].selected);
    EXPECT_EQ(g_calls[0].cell, (OktCell{2, 0}));
    g_calls.clear();
    OktLDraw(OktCell{2, 0}, list_);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(g_calls[0].selected);

    g_calls.clear();
    OktLDispose(list_);
    // Keeps TearDown from disposing of the same list again.
    list_ = nullptr;
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].message, kOktListCloseMsg);
    // A null procedure unregisters the number, after which making a list with it fails as at the
    // start.
    OktSetListDefProc(kDef, nullptr);
    EXPECT_EQ(OktLNew(&kView, &kView, kCell, kDef, window_, true, false, false, true), nullptr);
}

TEST_F(Lists, NothingDrawsWhileDrawingIsOff)
{
    make();
    OktLSetDrawingMode(false, list_);
    // Copied after drawing is turned off, so any difference later would come from the calls that
    // follow.
    const std::vector<uint32_t> before = screen_copy();
    click_row(2);
    OktLScroll(3, 0, list_);
    OktLSetCell("changed", 7, OktCell{4, 0}, list_);
    OktLUpdate(nullptr, list_);
    EXPECT_EQ(screen_copy(), before);
    // Turning drawing off holds back pixels only; the selection, the scroll position and the cell
    // data still change and show at the next update.
    EXPECT_EQ(selected_rows(), (Rows{2}));
    OktLSetDrawingMode(true, list_);
    OktLUpdate(nullptr, list_);
    EXPECT_NE(screen_copy(), before);
    EXPECT_EQ(OktGetControlValue(list_->vScroll), 3);
}

TEST_F(Lists, DeactivatingHidesTheHighlight)
{
    make();
    click_row(2);
    // The selection is kept while the list is inactive, so activating it brings back the same
    // highlight without another click.
    OktLActivate(false, list_);
    EXPECT_FALSE(shows_selected(2));
    EXPECT_EQ(selected_rows(), (Rows{2}));
    EXPECT_EQ(list_->vScroll->hilite, kOktControlInactive);
    OktLActivate(true, list_);
    EXPECT_TRUE(shows_selected(2));
    EXPECT_EQ(list_->vScroll->hilite, kOktControlActive);
}

TEST_F(Lists, TheTextDefinitionKeepsLongTextsInsideTheirCells)
{
    // Red under the list makes sure that white found in its rows was put there by the list. The
    // port and the black pen are set again afterwards, before the list draws.
    paint(window_, kRed);
    OktSetPort(window_);
    const OktRGBColor black{};
    OktRGBForeColor(&black);
    make();
    // Far wider than the 200-pixel cell, so the text would run over its edges if it were not
    // clipped.
    const std::string long_text(200, 'W');
    OktLSetCell(long_text.data(), int16_t(long_text.size()), OktCell{0, 0}, list_);
    int ink = 0;
    // Counts the pixels that are not white along the middle of row 0, to show that some text was
    // drawn at all.
    for (int h = kView.left; h < kView.right; ++h)
        ink += at(h, kView.top + kCell.v / 2) != kWhite;
    EXPECT_GT(ink, 0);
    for (int v = kView.top - 1; v < kView.bottom + 1; ++v)
        EXPECT_NE(at(kView.left - 1, v), kBlack) << "nothing left of the view";
    EXPECT_EQ(at(kView.left + 10, kView.top + kCell.v + 2), kWhite) << "row 0's text stays in its row";
}

TEST_F(Lists, RowsAndColumnsAreAddedAndDeletedAroundTheData)
{
    make();
    OktLSetSelect(true, OktCell{5, 0}, list_);
    // The count comes first, then the row to insert before; the answer is where the first new row
    // went. Old row 3 moves to 5, and the selected row 5 to 7.
    EXPECT_EQ(OktLAddRow(2, 3, list_), 3);
    EXPECT_EQ(list_->dataBounds.bottom, kRows + 2);
    EXPECT_EQ(cell_text(OktCell{2, 0}), "Item 2");
    EXPECT_EQ(cell_text(OktCell{3, 0}), "");
    EXPECT_EQ(cell_text(OktCell{5, 0}), "Item 3");
    EXPECT_EQ(selected_rows(), (Rows{7})) << "the selection moves with its cell";
    EXPECT_EQ(OktLAddRow(1, 1000, list_), kRows + 2) << "past the end: appended";
    // Removes rows 2 to 4, that is \"Item 2\" and the two empty rows, which brings \"Item 3\" to
    // row 2.
    OktLDelRow(3, 2, list_);
    EXPECT_EQ(cell_text(OktCell{2, 0}), "Item 3");
    // Inserting before column 0 pushes the data to column 1 and leaves the new cells empty.
    EXPECT_EQ(OktLAddColumn(1, 0, list_), 0);
    EXPECT_EQ(cell_text(OktCell{2, 1}), "Item 3");
    EXPECT_EQ(cell_text(OktCell{2, 0}), "");
    OktLDelColumn(1, 0, list_);
    EXPECT_EQ(cell_text(OktCell{2, 0}), "Item 3");
    // A count of 0 deletes all the rows, and the selection and scroll position go back to empty
    // and 0.
    OktLDelRow(0, 0, list_);
    EXPECT_EQ(list_->dataBounds.bottom, 0);
    EXPECT_EQ(selected_rows(), Rows{});
    EXPECT_EQ(list_->visible.top, 0);
}

TEST_F(Lists, CellsAreWalkedAndPlacedInTheView)
{
    const OktRect data{0, 0, 3, 2};
    // A cell size of zero asks the list to work it out: 200 pixels shared by two columns gives
    // 100.
    list_ = OktLNew(&kView, &data, OktPoint{0, 0}, 0, window_, true, false, false, true);
    ASSERT_NE(list_, nullptr);
    EXPECT_EQ(list_->cellSize.h, (kView.right - kView.left) / 2) << "the columns share the view";
    EXPECT_GT(list_->cellSize.v, 0) << "the font's line height";
    // Starts with the first cell because OktLNextCell gives only the cells after the one passed
    // in.
    std::vector<OktCell> walked{{0, 0}};
    OktCell c{0, 0};
    while (OktLNextCell(true, true, &c, list_))
        walked.push_back(c);
    EXPECT_EQ(walked, (std::vector<OktCell>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
    c = OktCell{0, 1};
    EXPECT_FALSE(OktLNextCell(true, false, &c, list_)) << "the row's end";
    // Going down alone keeps the column, so the step from {0, 1} leads to {1, 1}.
    EXPECT_TRUE(OktLNextCell(false, true, &c, list_));
    EXPECT_EQ(c, (OktCell{1, 1}));
    OktRect r;
    OktLRect(&r, OktCell{2, 1}, list_);
    EXPECT_EQ(r, (OktRect{int16_t(kView.top + 2 * list_->cellSize.v), int16_t(kView.left + list_->cellSize.h),
                          int16_t(kView.top + 3 * list_->cellSize.v),
                          int16_t(kView.left + 2 * list_->cellSize.h)}));
    // Row 3 is past the three rows of data, and a cell that does not exist gets an empty
    // rectangle.
    OktLRect(&r, OktCell{3, 0}, list_);
    EXPECT_EQ(r, OktRect{});
    const OktPoint size{40, 40};
    EXPECT_EQ(OktListExtension(list_, kOktListSetCellSize, const_cast<OktPoint*>(&size)), 0);
    EXPECT_EQ(list_->cellSize, size);
}

TEST_F(Lists, TheDragExtensionTellsWhetherTheMouseWasDragged)
{
    make(0, 186);
    // The two sides of the limit: 3 pixels is still a click, 4 is a drag.
    for (const int16_t distance : {3, 4}) {
        const OktPoint from = global(in_row(1));
        const OktPoint to{from.v, int16_t(from.h - distance)};
        const OktEventRecord down = hands::press(from);
        Script script(
            {[&] { OktHeadlessPostMove(to.h, to.v); }, [&] { OktHeadlessPostMouse(to.h, to.v, 1, false); }});
        OktPoint pt = down.where;
        OktGlobalToLocal(&pt);
        const OktPoint start = pt;
        // pt goes in as the place of the press and comes back as that of the release, even when
        // the answer is 0.
        EXPECT_EQ(OktListExtension(list_, kOktListTrackDrag, &pt), distance > 3 ? 1 : 0) << distance;
        EXPECT_EQ(pt, (OktPoint{start.v, int16_t(start.h - distance)})) << "where the mouse went up";
    }
    // After OktLClick followed the press to its end, the extension still
    // reports the drag, from where the mouse went up.
    const OktPoint from = global(in_row(1));
    // h goes from 210 to 510, well right of the view's edge at 220, so no cell lies under the
    // pointer and the selection stays at row 1.
    const OktPoint to{int16_t(from.v + 30), int16_t(from.h + 300)};
    const OktEventRecord down = hands::press(from);
    Script script(
        {[&] { OktHeadlessPostMove(to.h, to.v); }, [&] { OktHeadlessPostMouse(to.h, to.v, 1, false); }});
    OktPoint pt = down.where;
    OktGlobalToLocal(&pt);
    EXPECT_FALSE(OktLClick(pt, down.modifiers, list_));
    EXPECT_EQ(selected_rows(), (Rows{1})) << "outside the view: the cell clicked";
    EXPECT_EQ(OktListExtension(list_, kOktListTrackDrag, &pt), 1);
    OktPoint local = to;
    // The posted place is in screen coordinates while the extension answers in local ones.
    OktGlobalToLocal(&local);
    EXPECT_EQ(pt, local);
}

} // namespace list_test
