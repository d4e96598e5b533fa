// The menu bar's pixels and menus tracked through the user's hands: posted
// presses, moves and releases played from the idle hook.
#include <cstring>

#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_menus.h"
#include "platform/okt_startup.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "tests/platform/menu_test_support.h"

namespace {

using menu_test::kBarHeight;
using menu_test::kBlack;
using menu_test::kGrey;
using menu_test::kWhite;
using menu_test::Laid;
using menu_test::make_menu;
using window_test::pixel;
using window_test::Script;

// OktPoint lists v before h, while the headless call takes h first; going through this helper
// keeps the two from being mixed up.
void move(OktPoint p)
{
    OktHeadlessPostMove(p.h, p.v);
}

// Posts one half of a click: a whole click takes two calls, down and then up.
void button(OktPoint p, bool down)
{
    OktHeadlessPostMouse(p.h, p.v, 1, down);
}

// The bottom row and right column are excluded, as in the rectangles themselves. Searching for a
// color checks that text was drawn without depending on the shapes of its letters.
bool any_pixel_of(const OktRect& r, uint32_t color)
{
    for (int v = r.top; v < r.bottom; ++v)
        for (int h = r.left; h < r.right; ++h)
            if (pixel(h, v) == color)
                return true;
    return false;
}

// The screen outside the rectangles, row by row (pixels inside read as 0).
std::vector<uint32_t> screen_outside(std::initializer_list<OktRect> rects)
{
    // Blanking the same rectangles in two copies makes them comparable everywhere else. The bounds
    // are clamped because a rectangle may reach past the screen, where the index v * width + h
    // would hit another row or leave the vector.
    std::vector<uint32_t> out = window_test::screen_copy();
    const int width = window_test::kScreen.h;
    for (const OktRect& r : rects)
        for (int v = std::max<int>(r.top, 0); v < std::min<int>(r.bottom, window_test::kScreen.v); ++v)
            for (int h = std::max<int>(r.left, 0); h < std::min<int>(r.right, width); ++h)
                out[size_t(v * width + h)] = 0;
    return out;
}

// The shadow adds one row below and one column to the right: {20, 10, 120, 90} becomes {20, 10,
// 121, 91}.
OktRect with_shadow(const OktRect& frame)
{
    return OktRect{frame.top, frame.left, int16_t(frame.bottom + 1), int16_t(frame.right + 1)};
}

// A bar of File and Edit over a red document window, drawn and settled.
class MenuTracking : public menu_test::MenuTest {
  protected:
    // The order matters: the window is opened and settled first so no update is pending, then the
    // bar is drawn, and the copy of the screen comes last, with no title highlighted.
    void SetUp() override
    {
        menu_test::MenuTest::SetUp();
        window_ = open(OktRect{60, 20, 300, 400});
        settle(window_test::kRed);
        file_ = make_menu(186, "File", "New/N;Open/O;(Revert;-;More/\x1b!\x2A;Quit/Q");
        OktCheckMenuItem(file_, 1, true);
        edit_ = make_menu(187, "Edit", "Undo/Z;Redo");
        sub_ = make_menu(42, "Sub", "Alpha;Beta");
        OktInsertMenu(file_, 0);
        OktInsertMenu(edit_, 0);
        // Inserted as a hierarchical menu, Sub can be found by its id but takes no slot in the
        // bar, so titles_ lists only File and Edit.
        OktInsertMenu(sub_, kOktHierMenu);
        OktDrawMenuBar();
        fileSlot_ = menu_test::title_slot(titles_, 0);
        editSlot_ = menu_test::title_slot(titles_, 1);
        fileMenu_ = menu_test::dropped_from(file_, fileSlot_);
        editMenu_ = menu_test::dropped_from(edit_, editSlot_);
        before_ = window_test::screen_copy();
    }

    // Nothing left drawn, no window to update, no click of the menus queued.
    void expect_all_put_back()
    {
        // After a choice, call OktHiliteMenu(0) first: the chosen title stays highlighted and
        // would differ from before_. Releases are not checked here, because the one ending a held
        // press is meant to stay queued.
        EXPECT_EQ(window_test::screen_copy(), before_);
        OktEventRecord e;
        EXPECT_FALSE(OktGetNextEvent(kOktUpdateMask, &e)) << "no window needs an update";
        EXPECT_FALSE(OktGetNextEvent(kOktMouseDownMask, &e))
            << "no press of the menus is left for the program";
    }

    // The color a pixel had before tracking. The copy is stored row by row, so row v starts at v
    // times the screen width.
    uint32_t was(int h, int v) const { return before_[size_t(v * window_test::kScreen.h + h)]; }

    // In bar order, since title_slot takes an index into this list.
    const std::vector<std::string> titles_{"File", "Edit"};
    OktWindowRecord* window_ = nullptr;
    OktMenuHandle file_ = nullptr, edit_ = nullptr, sub_ = nullptr;
    OktRect fileSlot_{}, editSlot_{};
    Laid fileMenu_, editMenu_;
    std::vector<uint32_t> before_;
};

TEST_F(MenuTracking, TheBarIsDrawnAcrossTheTopWithItsTitles)
{
    for (const int h : {0, 200, window_test::kScreen.h - 1}) {
        EXPECT_EQ(pixel(h, 0), kWhite) << h;
        EXPECT_EQ(pixel(h, kBarHeight - 1), kBlack) << "the bottom line at " << h;
        EXPECT_EQ(pixel(h, kBarHeight), window_test::kDesktop) << "the desktop below at " << h;
    }
    EXPECT_TRUE(any_pixel_of(fileSlot_, kBlack)) << "the title's text";
    EXPECT_TRUE(any_pixel_of(editSlot_, kBlack));
    // Stops one row above the bar's bottom line, which is black across the full width and would
    // make the check fail.
    const OktRect afterTitles{0, editSlot_.right, kBarHeight - 1, window_test::kScreen.h};
    EXPECT_FALSE(any_pixel_of(afterTitles, kBlack)) << "nothing right of the last title";

    OktHiliteMenu(187);
    EXPECT_EQ(pixel(editSlot_.left, 0), kBlack) << "the highlighted slot is inverted";
    // The last column of the slot and the last row above the bottom line, so the inversion is
    // checked at both ends of the slot.
    EXPECT_EQ(pixel(editSlot_.right - 1, kBarHeight - 2), kBlack);
    EXPECT_EQ(pixel(editSlot_.left - 1, 0), kWhite);
    EXPECT_TRUE(any_pixel_of(editSlot_, kWhite)) << "its text in white";
    OktHiliteMenu(0);
    EXPECT_EQ(window_test::screen_copy(), before_);

    // Item 0 stands for the menu as a whole. The bar is drawn again before its pixels are read.
    OktDisableMenuItem(edit_, 0);
    OktDrawMenuBar();
    EXPECT_FALSE(any_pixel_of(editSlot_, kBlack)) << "a disabled menu's title is grey";
    EXPECT_TRUE(any_pixel_of(editSlot_, kGrey));
}

TEST_F(MenuTracking, ABackendOfAnotherSizeDrawsTheBarAgain)
{
    // A screen 300 high and 500 wide. The test does not call OktDrawMenuBar, so setting the
    // backend must itself bring the bar back, out to the new last column, 499.
    OktSetBackend(OktMakeHeadlessBackend(OktPoint{300, 500}));
    for (const int h : {0, 499}) {
        EXPECT_EQ(pixel(h, 0), kWhite) << h;
        EXPECT_EQ(pixel(h, kBarHeight - 1), kBlack) << h;
    }
    EXPECT_TRUE(any_pixel_of(fileSlot_, kBlack)) << "the title's text";
}

TEST_F(MenuTracking, PressDragReleaseChoosesTheItem)
{
    const OktRect open = with_shadow(fileMenu_.frame);
    // Taken before the menu opens, with the menu, its shadow and the title blanked, so that the
    // first step can show that all other pixels stayed as they were.
    const std::vector<uint32_t> outside = screen_outside({open, fileSlot_});
    const OktPoint start = press(OktPoint{10, int16_t(fileSlot_.left + 4)});
    // Each step first checks what the previous step's input did and then posts the next input. The
    // steps run inside OktMenuSelect, while the locals they capture by reference are still alive.
    Script script({
        [&] {
            // Dropped down under the title, which is highlighted.
            EXPECT_EQ(pixel(fileSlot_.left, 0), kBlack);
            const OktRect& f = fileMenu_.frame;
            EXPECT_EQ(pixel(f.left, f.top + 5), kBlack) << "the frame's left line";
            EXPECT_EQ(pixel(f.right - 1, f.bottom - 1), kBlack) << "its bottom-right corner";
            EXPECT_EQ(pixel(f.right, f.bottom), kBlack) << "the shadow";
            EXPECT_EQ(pixel(f.left + 2, f.top + 2), kWhite);
            // items counts from 0 and center() from 1, so items[1] and center(2) are both Open.
            EXPECT_TRUE(any_pixel_of(fileMenu_.items[0], kBlack)) << "the check mark and the name";
            const OktRect& separator = fileMenu_.items[3];
            // The line is one row thick at the middle: for an item from 40 to 56 it lies in row
            // 48, and row 47 is still white.
            const int mid = (separator.top + separator.bottom) / 2;
            EXPECT_EQ(pixel(separator.left + 5, mid), kGrey) << "the separator line";
            EXPECT_EQ(pixel(separator.left + 5, mid - 1), kWhite);
            EXPECT_FALSE(any_pixel_of(fileMenu_.items[2], kBlack)) << "the disabled item is grey";
            EXPECT_EQ(screen_outside({open, fileSlot_}), outside)
                << "nothing outside the menu and title changed";
            move(fileMenu_.center(2));
        },
        [&] {
            EXPECT_EQ(pixel(fileMenu_.items[1].left, fileMenu_.items[1].top), kBlack) << "Open is lit";
            EXPECT_TRUE(any_pixel_of(fileMenu_.items[1], kWhite)) << "in white letters";
            EXPECT_EQ(pixel(fileMenu_.items[0].left, fileMenu_.items[0].top), kWhite);
            button(fileMenu_.center(2), false);
        },
    });
    // The result holds the menu id in the upper 16 bits and the item in the lower: 186 and 2 give
    // 12189698. Tests elsewhere compare with 0 for no choice.
    EXPECT_EQ(OktMenuSelect(start), 186 << 16 | 2);
    EXPECT_EQ(Script::played(), 2u);
    EXPECT_EQ(pixel(fileSlot_.left, 0), kBlack) << "the chosen menu's title stays highlighted";
    OktEventRecord up;
    EXPECT_TRUE(OktGetNextEvent(kOktMouseUpMask, &up)) << "the release of a held press stays for the program";
    OktHiliteMenu(0);
    expect_all_put_back();
}

TEST_F(MenuTracking, ClickReleaseClickChoosesTheItemAndTakesTheClicks)
{
    const OktPoint title{10, int16_t(fileSlot_.left + 4)};
    const OktPoint start = press(title);
    // The release is queued before tracking starts, so the button is already up when the menu
    // opens. That keeps the menu open until a second click, instead of ending at the first
    // release.
    button(title, false);
    Script script({
        [&] {
            EXPECT_EQ(pixel(fileMenu_.frame.left, fileMenu_.frame.top + 5), kBlack) << "still open";
            move(fileMenu_.center(6));
        },
        [&] {
            EXPECT_EQ(pixel(fileMenu_.items[5].left, fileMenu_.items[5].top), kBlack)
                << "Quit lit, button up";
            button(fileMenu_.center(6), true);
            button(fileMenu_.center(6), false);
        },
    });
    EXPECT_EQ(OktMenuSelect(start), 186 << 16 | 6);
    OktEventRecord e;
    // Here the first release is taken as well, unlike the release of a held press, because both
    // clicks only worked the menu.
    EXPECT_FALSE(OktGetNextEvent(kOktMouseDownMask | kOktMouseUpMask, &e)) << "the menus took both clicks";
    OktHiliteMenu(0);
    expect_all_put_back();
}

TEST_F(MenuTracking, AClickOutsideAnOpenMenuClosesItWithNoChoice)
{
    const OktPoint title{10, int16_t(fileSlot_.left + 4)};
    const OktPoint start = press(title);
    button(title, false);
    // Row 350, column 500: clear of the menu and also of the document window, which ends at row
    // 300 and column 400.
    const OktPoint away{350, 500};
    Script script({
        [&] {
            button(away, true);
            button(away, false);
        },
    });
    EXPECT_EQ(OktMenuSelect(start), 0);
    EXPECT_EQ(pixel(fileSlot_.left, 0), kWhite) << "no choice: the title is unhighlighted";
    expect_all_put_back();
    OktEventRecord e;
    EXPECT_FALSE(OktGetNextEvent(kOktMouseUpMask, &e)) << "the closing click is the menus'";
}

// Escape and command-period close a menu left open, with no choice; other
// keys typed meanwhile go nowhere.
TEST_F(MenuTracking, ACancelKeyClosesAnOpenMenuWithNoChoice)
{
    struct Key {
        uint8_t code, character;
        uint16_t modifiers;
    };
    // Both rounds share one fixture, so the second depends on the first having put everything
    // back, which expect_all_put_back confirms.
    for (const Key key : {Key{kOktKeyEscape, kOktCharEscape, 0}, Key{0x2F, '.', kOktCmdKey}}) {
        SCOPED_TRACE(key.character);
        const OktPoint title{10, int16_t(fileSlot_.left + 4)};
        const OktPoint start = press(title);
        button(title, false);
        Script script({
            [&] {
                // The pointer rests on an enabled item, so closing with 0 shows that the cancel
                // key does not choose what is lit.
                move(fileMenu_.center(1));
                OktHeadlessPostKey('a', 'a', 0, true);
            },
            [&] {
                EXPECT_EQ(pixel(fileMenu_.frame.left, fileMenu_.frame.top + 5), kBlack)
                    << "a plain key leaves it open";
                OktHeadlessPostKey(key.code, key.character, key.modifiers, true);
            },
        });
        EXPECT_EQ(OktMenuSelect(start), 0);
        expect_all_put_back();
        OktEventRecord e;
        EXPECT_FALSE(OktGetNextEvent(kOktKeyDownMask, &e)) << "the keys were the menus'";
    }
}

// A menu taller than the screen is cut between two strips; resting the
// pointer on the bottom strip scrolls it until its last item shows, which
// can then be chosen.
TEST_F(MenuTracking, AMenuTallerThanTheScreenScrollsToItsLastItem)
{
    const OktMenuHandle tall = make_menu(188, "Tall", "");
    for (int i = 1; i <= 40; ++i)
        OktAppendMenu(tall, Counted("Item " + std::to_string(i)));
    OktInsertMenu(tall, 0);
    OktDrawMenuBar();
    // The list needs all three titles, because a slot's place depends on the titles before it;
    // titles_ holds only the first two.
    const OktRect slot = menu_test::title_slot({"File", "Edit", "Tall"}, 2);
    const menu_test::Laid laid = menu_test::dropped_from(tall, slot);
    ASSERT_GT(laid.frame.bottom, window_test::kScreen.v) << "the fixture must not fit";
    // The end of the menu's inside, used as the base for the three points below. On a screen 480
    // rows high it would be 478, with the strip point at 472, the arrow's tip at 474 and the last
    // item at 461, above the strip.
    const int16_t insideBottom = int16_t(window_test::kScreen.v - 2); // above the frame line and the shadow
    const OktPoint onStrip{int16_t(insideBottom - 6), int16_t((laid.frame.left + laid.frame.right) / 2)};
    const OktPoint arrowTip{int16_t(insideBottom - 4), onStrip.h};
    const OktPoint lastItem{int16_t(insideBottom - 12 - 5), onStrip.h};

    const OktPoint title{10, int16_t(slot.left + 4)};
    const OktPoint start = press(title);
    button(title, false);
    // The idle hook is a lambda without captures, so it reaches its state through statics. They
    // are assigned again below because they keep their values if the test is repeated in one
    // process.
    static int phase;
    static uint32_t deadline;
    static OktPoint strip, tip, last;
    phase = 0;
    // A limit in ticks, so that a menu that never stops scrolling makes the test fail instead of
    // hanging it.
    deadline = OktTickCount() + 600;
    strip = onStrip;
    tip = arrowTip;
    last = lastItem;
    OktHeadlessSetIdleHook([]() -> OktIdleAnswer {
        // Scrolling takes an unknown number of idle calls, so the steps are phases, and phase 1
        // can repeat until the menu has reached its end.
        switch (phase) {
        case 0:
            EXPECT_EQ(pixel(tip.h, tip.v), kBlack) << "more below: the arrow shows";
            move(strip);
            phase = 1;
            return kOktIdleContinue;
        case 1:
            // The arrow's tip stays black while there are items below. If the deadline passes
            // first, the hook goes on anyway and the check of the same pixel in phase 2 reports
            // it.
            if (pixel(tip.h, tip.v) == kBlack && OktTickCount() < deadline)
                return kOktIdleContinue; // still scrolling
            move(last);
            phase = 2;
            return kOktIdleContinue;
        case 2:
            EXPECT_EQ(pixel(tip.h, kBarHeight + 3), kBlack) << "more above: the top strip's arrow shows";
            EXPECT_NE(pixel(tip.h, tip.v), kBlack) << "nothing more below";
            button(last, true);
            button(last, false);
            phase = 3;
            return kOktIdleContinue;
        // Reached only if the click did not end tracking. Stopping here lets OktMenuSelect return,
        // and the comparison of the choice then fails.
        default:
            return kOktIdleStop;
        }
    });
    const int32_t choice = OktMenuSelect(start);
    // Removed before anything else waits for events, since in its last phase the hook answers each
    // idle call with a stop.
    OktHeadlessSetIdleHook(nullptr);
    EXPECT_EQ(choice, 188 << 16 | 40);
    OktHiliteMenu(0);
}

TEST_F(MenuTracking, SlidingAlongTheBarSwitchesMenusAndADisabledItemIsNotChosen)
{
    const OktPoint start = press(OktPoint{10, int16_t(fileSlot_.left + 4)});
    Script script({
        [&] {
            move(OktPoint{10, int16_t(editSlot_.left + 4)});
        },
        [&] {
            EXPECT_EQ(pixel(editSlot_.left, 0), kBlack);
            EXPECT_EQ(pixel(fileSlot_.left, 0), kWhite);
            EXPECT_EQ(pixel(fileMenu_.frame.left, fileMenu_.frame.top + 5),
                      was(fileMenu_.frame.left, fileMenu_.frame.top + 5))
                << "File's menu is gone";
            EXPECT_EQ(pixel(editMenu_.frame.left, editMenu_.frame.top + 5), kBlack);
            // Revert can be reached only by way of File's title: while Edit's menu is open, File's
            // items are not on the screen.
            move(OktPoint{10, int16_t(fileSlot_.left + 4)});
        },
        [&] { move(fileMenu_.center(3)); },
        [&] {
            EXPECT_EQ(pixel(fileMenu_.items[2].left, fileMenu_.items[2].top), kWhite) << "disabled: not lit";
            button(fileMenu_.center(3), false);
        },
    });
    EXPECT_EQ(OktMenuSelect(start), 0);
    EXPECT_EQ(pixel(fileSlot_.left, 0), kWhite);
    OktEventRecord up;
    // Takes out the release that a held press leaves in the queue. Its result is not checked, as
    // that rule has its own check in the press and drag test.
    OktGetNextEvent(kOktMouseUpMask, &up);
    expect_all_put_back();
}

TEST_F(MenuTracking, NoItemOfADisabledMenuIsChosen)
{
    // Undo itself stays enabled, so only the state of the whole menu can keep it from being
    // chosen.
    OktDisableMenuItem(edit_, 0);
    const OktPoint start = press(OktPoint{10, int16_t(editSlot_.left + 4)});
    Script script({
        [&] { move(editMenu_.center(1)); },
        [&] {
            EXPECT_FALSE(any_pixel_of(editMenu_.items[0], kBlack)) << "grey, and not lit";
            button(editMenu_.center(1), false);
        },
    });
    EXPECT_EQ(OktMenuSelect(start), 0);
}

TEST_F(MenuTracking, AHierarchicalItemOpensItsSubmenuBesideIt)
{
    const OktRect& more = fileMenu_.items[4];
    // The submenu starts one row above More and one column inside File's right edge, so the two
    // frames meet and the first item lies level with More.
    const Laid sub =
        menu_test::lay_out(sub_, OktPoint{int16_t(more.top - 1), int16_t(fileMenu_.frame.right - 1)});
    const OktPoint start = press(OktPoint{10, int16_t(fileSlot_.left + 4)});
    Script script({
        [&] { move(fileMenu_.center(5)); },
        [&] {
            EXPECT_EQ(pixel(more.left, more.top), kBlack) << "More is lit";
            // The right line is used because a black pixel at the submenu's left edge could belong
            // to File's own frame.
            EXPECT_EQ(pixel(sub.frame.right - 1, sub.frame.top + 3), kBlack) << "the submenu's right line";
            EXPECT_EQ(pixel(sub.frame.left + 2, sub.items[0].top + 1), kWhite)
                << "its first item beside More";
            move(sub.center(2));
        },
        [&] {
            EXPECT_EQ(pixel(sub.items[1].left, sub.items[1].top), kBlack) << "Beta lit";
            EXPECT_EQ(pixel(more.left, more.top), kBlack) << "More stays lit while its submenu is used";
            button(sub.center(2), false);
        },
    });
    // The id is that of Sub, where the item lies, not that of File, whose title was pressed: 42
    // and 2 give 2752514.
    EXPECT_EQ(OktMenuSelect(start), 42 << 16 | 2);
    OktEventRecord up;
    OktGetNextEvent(kOktMouseUpMask, &up);
    OktHiliteMenu(0);
    expect_all_put_back();
}

TEST_F(MenuTracking, ASubmenuLeadingBackToAnOpenMenuIsNotOpenedAgain)
{
    // This makes a loop: Sub has id 42 and its first item now names menu 42. Without a check for
    // menus already open, resting on Alpha would open Sub again beside itself, over and over.
    OktSetItemCmd(sub_, 1, kOktHierarchicalItem);
    OktSetItemMark(sub_, 1, 42); // Alpha opens Sub itself
    const OktRect& more = fileMenu_.items[4];
    const Laid sub =
        menu_test::lay_out(sub_, OktPoint{int16_t(more.top - 1), int16_t(fileMenu_.frame.right - 1)});
    const OktPoint start = press(OktPoint{10, int16_t(fileSlot_.left + 4)});
    Script script({
        [&] { move(fileMenu_.center(5)); },
        [&] { move(sub.center(1)); },
        [&] {
            EXPECT_EQ(pixel(sub.items[0].left, sub.items[0].top), kBlack) << "Alpha lit, nothing more open";
            button(sub.center(1), false);
        },
    });
    // Alpha still leads to a submenu even though none was opened, so releasing on it is no choice.
    EXPECT_EQ(OktMenuSelect(start), 0) << "a submenu's item is not chosen";
    OktEventRecord up;
    OktGetNextEvent(kOktMouseUpMask, &up);
    expect_all_put_back();
}

TEST_F(MenuTracking, APopUpPlacesTheItemAtThePointAndUsesTheMenusFont)
{
    const OktPoint at{200, 300};
    // Font 0 at size 0, then font 1 at size 9. The expected layout uses the same pair, so a pop-up
    // that ignored the menu's own font would miss the expected pixels.
    for (const int16_t size : {int16_t(0), int16_t(9)}) {
        SCOPED_TRACE(size);
        const int16_t font = size ? 1 : 0;
        OktSetMenuFont(edit_, font, size);
        const Laid laid = menu_test::lay_out(edit_, OktPoint{0, 0}, font, size);
        // Item 2's top-left goes to the point.
        const int16_t dv = int16_t(at.v - laid.items[1].top), dh = int16_t(at.h - laid.items[1].left);
        // The first layout, at the origin, only tells where item 2 falls inside the menu. If its
        // top is 17 and its left 1, dv is 183 and dh is 299, and this second layout puts the item
        // at {200, 300}.
        const Laid placed = menu_test::lay_out(edit_, OktPoint{dv, dh}, font, size);
        press(at);
        Script script({
            [&] {
                EXPECT_EQ(pixel(at.h, at.v), kBlack) << "Redo is under the press, lit";
                EXPECT_EQ(pixel(placed.frame.left, placed.frame.top + 2), kBlack);
                move(placed.center(1));
            },
            [&] { button(placed.center(1), false); },
        });
        // The point is passed as v, then h, followed by the item to place there. Starting on item
        // 2 and releasing on item 1 must give 1, so the starting item is not simply returned.
        EXPECT_EQ(OktPopUpMenuSelect(edit_, at.v, at.h, 2), 187 << 16 | 1);
        OktEventRecord up;
        OktGetNextEvent(kOktMouseUpMask, &up);
        expect_all_put_back();
    }
}

TEST_F(MenuTracking, AQuickClickOnAPopUpLeavesItOpenInsteadOfChoosingTheItemUnderIt)
{
    const OktPoint at{200, 300};
    const Laid laid = menu_test::lay_out(edit_, OktPoint{0, 0});
    const Laid placed = menu_test::lay_out(
        edit_, OktPoint{int16_t(at.v - laid.items[0].top), int16_t(at.h - laid.items[0].left)});
    press(at);
    // The pointer has not moved, so this release lies over Undo. Taken as a choice it would give
    // item 1, while the click made later gives item 2.
    button(at, false);
    Script script({
        [&] { move(placed.center(2)); },
        [&] {
            button(placed.center(2), true);
            button(placed.center(2), false);
        },
    });
    EXPECT_EQ(OktPopUpMenuSelect(edit_, at.v, at.h, 1), 187 << 16 | 2);
    expect_all_put_back();
}

// The menu-tracking hook: records every point and says "left" right of x 450.
std::vector<OktPoint> g_hooked;
// A plain function, because its address is handed over as an integer parameter; that is also why
// it records into a global. The comparison is strict, so column 450 itself still counts as inside.
bool hook_left_at_450(OktPoint p)
{
    g_hooked.push_back(p);
    return p.h > 450;
}

TEST_F(MenuTracking, TheTrackingHookEndsAPopUpWhenThePointerLeavesItsRegion)
{
    // The list is global and would otherwise still hold points from an earlier test.
    g_hooked.clear();
    OktSetParameter(kOktMenuTrackingGroup, kOktMenuTrackingId, reinterpret_cast<intptr_t>(&hook_left_at_450));
    const OktPoint at{200, 300};
    press(at);
    // Column 320 is inside the hook's region and 460 is outside, so tracking must end after the
    // second step. The third step exists only to fail if it is ever played.
    Script script({
        [&] {
            move(OktPoint{205, 320});
        },
        [&] {
            move(OktPoint{205, 460});
        },
        [&] { ADD_FAILURE() << "tracking went on after the hook said the pointer left"; },
    });
    EXPECT_EQ(OktPopUpMenuSelect(edit_, at.v, at.h, 1), 0);
    EXPECT_EQ(Script::played(), 2u);
    // At least the press and the two moves. More are allowed, since the hook may be asked again
    // while the pointer rests, but the last point must be the one that made it answer true.
    ASSERT_GE(g_hooked.size(), 3u);
    EXPECT_EQ(g_hooked.front(), at);
    EXPECT_EQ(g_hooked.back(), (OktPoint{205, 460}));
    // Tracking ended with the button still down. The release is posted and then drained, so no
    // held press or stray event outlives the test.
    OktHeadlessPostMouse(460, 205, 1, false);
    OktEventRecord e;
    while (OktGetNextEvent(kOktMouseUpMask, &e)) {
    }
    expect_all_put_back();
}

TEST_F(MenuTracking, TheTrackingHookIsNotCalledFromTheBar)
{
    g_hooked.clear();
    OktSetParameter(kOktMenuTrackingGroup, kOktMenuTrackingId, reinterpret_cast<intptr_t>(&hook_left_at_450));
    const OktPoint start = press(OktPoint{10, int16_t(fileSlot_.left + 4)});
    Script script({
        [&] {
            // Column 600 is beyond the hook's limit of 450, so the hook would record this point if
            // tracking from the bar called it.
            move(OktPoint{10, 600});
        },
        [&] {
            button(OktPoint{10, 600}, false);
        },
    });
    // The pointer is let go right of the last title, over no item, so nothing is chosen.
    EXPECT_EQ(OktMenuSelect(start), 0);
    EXPECT_TRUE(g_hooked.empty()) << "the hook belongs to pop-ups";
}

TEST_F(MenuTracking, AVeryLongItemIsCutToTheScreenNotDrawnPastIt)
{
    const OktMenuHandle wide = make_menu(99, "W", "");
    OktAppendMenu(wide, Counted("x"));
    OktSetMenuItemText(wide, 1, Counted(std::string(255, 'W')));
    const OktPoint at{100, 10};
    press(at);
    // The screen copy runs row by row from the top, so its first kBarHeight rows are exactly the
    // bar.
    const std::vector<uint32_t> bar(before_.begin(), before_.begin() + kBarHeight * window_test::kScreen.h);
    Script script({
        [&] {
            // The last column is kept for the shadow, so the frame's right line falls one column
            // before it.
            const int right = window_test::kScreen.h - 1;
            EXPECT_EQ(pixel(right - 1, at.v + 2), kBlack) << "the frame's right line at the screen's edge";
            EXPECT_EQ(pixel(right, at.v + 2), kBlack) << "and the shadow in the last column";
            const std::vector<uint32_t> now = window_test::screen_copy();
            EXPECT_TRUE(std::equal(bar.begin(), bar.end(), now.begin())) << "the bar is untouched";
            button(at, false);
        },
        [] {},
    });
    // The return value is not compared, as only the drawing matters here. The empty second step
    // gives tracking one more idle call after the release.
    OktPopUpMenuSelect(wide, at.v, at.h, 1);
    OktEventRecord e;
    // Depending on how tracking ended, some of the clicks may still be queued. They are removed
    // first, because expect_all_put_back fails on a leftover press.
    while (OktGetNextEvent(kOktMouseDownMask | kOktMouseUpMask, &e)) {
    }
    expect_all_put_back();
}

TEST_F(MenuTracking, AnIdleHookThatStopsEndsTrackingWithNoChoice)
{
    const OktPoint start = press(OktPoint{10, int16_t(fileSlot_.left + 4)});
    // The script runs out after one step, and the idle hook then stops. Open is lit by that time,
    // but without a release it must not count as chosen.
    Script script({[&] { move(fileMenu_.center(2)); }});
    EXPECT_EQ(OktMenuSelect(start), 0) << "the button is still held: nothing was released over Open";
    EXPECT_EQ(pixel(fileSlot_.left, 0), kWhite);
    // The press was never released, so the event state is reset to keep it from reaching a later
    // test. The title needs no OktHiliteMenu(0), since without a choice it is already
    // unhighlighted.
    OktHeadlessResetEvents();
    EXPECT_EQ(window_test::screen_copy(), before_);
}

} // namespace

namespace {

// The screen below the bar, row 0 of it first.
std::vector<uint32_t> below_bar()
{
    // The size is read on each call, so this also works after the backend is replaced. Rows are
    // rowWords apart in memory, and only the size.h visible pixels of each are copied. The bar is
    // left out because ending with no choice may redraw File's title there.
    const OktHeadlessPixels s = OktHeadlessScreenPixels();
    std::vector<uint32_t> out;
    for (int v = kBarHeight; v < s.size.v; ++v)
        out.insert(out.end(), s.pixels + v * s.rowWords, s.pixels + v * s.rowWords + s.size.h);
    return out;
}

TEST_F(MenuTracking, AScreenMadeAnewWhileAMenuIsOpenClosesItWithoutPuttingOldPixelsBack)
{
    const OktPoint start = press(OktPoint{10, int16_t(fileSlot_.left + 4)});
    std::vector<uint32_t> redrawn;
    Script script({
        [&] {
            // A screen smaller than where the menu lies: putting its pixels
            // back would write past the new framebuffer.
            OktSetBackend(OktMakeHeadlessBackend(OktPoint{60, 100}));
            // Copied inside the idle step, before the tracking loop runs again, so whatever
            // tracking writes on its way out shows as a difference below.
            redrawn = below_bar();
        },
        [] {},
    });
    EXPECT_EQ(OktMenuSelect(start), 0);
    // The empty second step is there to be counted: had tracking gone on after the change of
    // screen, it would have been played too.
    EXPECT_EQ(Script::played(), 1u) << "tracking ended as soon as the screen changed";
    EXPECT_EQ(below_bar(), redrawn) << "nothing was written into the new framebuffer";
}

} // namespace
