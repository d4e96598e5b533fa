// The window list on the headless screen: update and activate events, the
// pixels windows show as they are covered, moved and exposed, the window
// order and the parts of the screen.
//
// Geometry used throughout (worked from the frames the layer draws): a
// document window's frame is the content grown by 1 pixel with a title bar
// of 20 rows above it (frame line, 18 rows of title, separator line) and a
// 1-pixel shadow right and below, so content (t, l, b, r) has the frame line
// rectangle F = (t - 20, l - 1, b + 1, r + 1) and the structure F plus F moved
// by (1, 1). A palette's title bar is 13 rows. A document's grow box is the
// 15 x 15 bottom-right square of its content, drawn by the layer.
#include "platform/okt_windows.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/backend/headless_backend.h"
#include "platform/okt_geometry.h"
#include "platform/okt_headless.h"
#include "platform/okt_screen.h"
#include "tests/platform/window_test_support.h"

using namespace window_test;

namespace {

class Windows : public WindowTest {
  protected:
    static std::vector<OktWindowRecord*> order()
    {
        std::vector<OktWindowRecord*> out;
        for (OktWindowRecord* w = OktNextWindow(nullptr); w; w = OktNextWindow(w))
            out.push_back(w);
        return out;
    }

    static bool next(uint16_t mask, OktEventRecord* e) { return OktGetNextEvent(mask, e); }
};

// A document's content less its grow box, in local coordinates.
OktRegion program_area(int16_t height, int16_t width)
{
    // For 200 x 300 this is (0, 0, 185, 300) plus (185, 0, 200, 285), an L shape that leaves out
    // the square (185, 285, 200, 300). Update regions are compared with it because the layer draws
    // the grow box itself, so the program is not asked to.
    return region(
        {{0, 0, int16_t(height - 15), width}, {int16_t(height - 15), 0, height, int16_t(width - 15)}});
}

} // namespace

TEST_F(Windows, CoveredContentIsExposedWithItsUpdateRegionAndErasedPixels)
{
    OktWindowRecord* a = open({60, 100, 260, 400});
    ASSERT_NE(a, nullptr);
    OktEventRecord e;
    ASSERT_TRUE(next(kOktUpdateMask, &e));
    EXPECT_EQ(OktWindowFromHWND(e.message), a);
    const OktRegion whole = program_area(200, 300);
    // Taking the event leaves updateRgn as it was; OktBeginUpdate is what empties it.
    EXPECT_TRUE(OktEqualRgn(a->updateRgn, &whole));
    settle(kRed);
    EXPECT_EQ(pixel(150, 100), kRed);
    EXPECT_EQ(pixel(99, 100), 0u); // the frame line

    OktWindowRecord* b = open({100, 200, 200, 500});
    settle(kBlue);
    EXPECT_EQ(pixel(300, 150), kBlue);
    EXPECT_TRUE(OktEmptyRgn(a->updateRgn));

    // Hiding B exposes what its frame line and shadow covered of A.
    OktHideWindow(b);
    ASSERT_TRUE(next(kOktUpdateMask, &e));
    EXPECT_EQ(OktWindowFromHWND(e.message), a);
    // B's frame rectangle is (80, 199, 201, 501) on the screen. Less A's origin (60, 100) that is
    // (20, 99, 141, 401), cut at A's width of 300; the second rectangle is the shadow, one pixel
    // down and right.
    const OktRegion exposed = region({{20, 99, 141, 300}, {21, 100, 142, 300}});
    EXPECT_TRUE(OktEqualRgn(a->updateRgn, &exposed));
    EXPECT_EQ(pixel(300, 150), kWhite);   // A's content, erased to its background
    EXPECT_EQ(pixel(150, 100), kRed);     // never covered: kept
    EXPECT_EQ(pixel(450, 150), kDesktop); // B beyond A: the desktop again

    // The update draws only where it was exposed.
    settle(kGreen);
    EXPECT_EQ(pixel(300, 150), kGreen);
    // Row 80 is the top line of B's frame, so it was exposed; column 198 in the next check lies
    // just left of that frame and was not.
    EXPECT_EQ(pixel(299, 80), kGreen);
    EXPECT_EQ(pixel(198, 150), kRed);
    EXPECT_EQ(pixel(150, 100), kRed);
    EXPECT_FALSE(next(kOktUpdateMask, &e));
}

TEST_F(Windows, BeginUpdateRestrictsDrawingAndInvalidatingMeanwhileMakesANewUpdate)
{
    OktWindowRecord* a = open({60, 100, 260, 400});
    settle(kRed);
    OktSetPort(a);
    const OktRect band{10, 20, 30, 60};
    OktInvalRect(&band);
    OktEventRecord e;
    ASSERT_TRUE(next(kOktUpdateMask, &e));
    EXPECT_EQ(OktWindowFromHWND(e.message), a);

    // From here to OktEndUpdate visRgn is the visible part of the update region, and updateRgn is
    // empty so that it can gather new invalidations.
    OktBeginUpdate(a);
    EXPECT_TRUE(OktEmptyRgn(a->updateRgn));
    const OktRegion only = region({band});
    EXPECT_TRUE(OktEqualRgn(a->visRgn, &only));
    paint(a, kBlue); // paints the whole port rectangle: only the band shows it
    OktSetPort(a);
    // Lies outside the band that visRgn is cut to, yet must be recorded: invalidating is not
    // limited to what the update may draw.
    const OktRect again{100, 100, 110, 110};
    OktInvalRect(&again);
    OktEndUpdate(a);

    // The band is columns 120-159 and rows 70-89 on the screen. The first two pixels are its first
    // and last, the other two are one column outside.
    EXPECT_EQ(pixel(100 + 20, 60 + 10), kBlue);
    EXPECT_EQ(pixel(100 + 59, 60 + 29), kBlue);
    EXPECT_EQ(pixel(100 + 60, 60 + 29), kRed);
    EXPECT_EQ(pixel(100 + 19, 60 + 10), kRed);
    const OktRegion pending = region({again});
    EXPECT_TRUE(OktEqualRgn(a->updateRgn, &pending));
    const OktRegion all = program_area(200, 300);
    OktRegion vis;
    OktCopyRgn(&all, &vis);
    // visRgn takes in the grow box while program_area leaves it out, so the square is added back
    // before comparing.
    OktRegion growBox = region({{185, 285, 200, 300}});
    OktUnionRgn(&vis, &growBox, &vis);
    EXPECT_TRUE(OktEqualRgn(a->visRgn, &vis));
    EXPECT_TRUE(next(kOktUpdateMask, &e));
}

TEST_F(Windows, InvalAndValidChangeTheCurrentPortsWindowOnly)
{
    OktWindowRecord* a = open({60, 100, 260, 400});
    settle(kRed);
    OktSetPort(a);
    const OktRect r{10, 10, 20, 30};
    const OktRect left{10, 10, 20, 20};
    OktInvalRect(&r);
    OktValidRect(&left);
    const OktRegion right = region({{10, 20, 20, 30}});
    EXPECT_TRUE(OktEqualRgn(a->updateRgn, &right));

    const OktRegion more = region({{50, 50, 60, 60}});
    OktInvalRgn(&more);
    OktValidRgn(&right);
    EXPECT_TRUE(OktEqualRgn(a->updateRgn, &more));

    OktSetPort(nullptr); // the screen port is no window: nothing changes
    OktInvalRect(&r);
    EXPECT_TRUE(OktEqualRgn(a->updateRgn, &more));
}

TEST_F(Windows, MovingCarriesThePixelsAndExposesOnlyWhatWasNotShown)
{
    OktWindowRecord* a = open({60, 100, 260, 400});
    settle(kRed);
    OktSetPort(a);
    const OktRGBColor blue = rgb(kBlue);
    OktRGBForeColor(&blue);
    const OktRect mark{0, 0, 10, 10};
    OktPaintRect(&mark);
    OktSetPort(nullptr);

    // The arguments are h then v, the reverse of OktPoint and OktRect. Nothing is newly exposed,
    // so the pixels are only copied and the blue corner arrives with them.
    OktMoveWindow(a, 150, 90, false);
    EXPECT_TRUE(OktEmptyRgn(a->updateRgn));
    EXPECT_EQ(pixel(150, 90), kBlue);
    EXPECT_EQ(pixel(300, 200), kRed);
    EXPECT_EQ(pixel(120, 80), kDesktop);
    OktRect bounds;
    ASSERT_TRUE(OktGetWindowBounds(a, kOktContentRgn, &bounds));
    EXPECT_EQ(bounds, (OktRect{90, 150, 290, 450}));

    // Off the left edge and back: the part that was off the screen comes
    // back as an update, the rest is carried.
    OktMoveWindow(a, -100, 90, false);
    // Columns 0-99 of the content are now off the screen. They cannot be seen there, so no update
    // is due until they come back.
    EXPECT_TRUE(OktEmptyRgn(a->updateRgn));
    OktMoveWindow(a, 150, 90, false);
    const OktRegion exposed = region({{0, 0, 200, 100}});
    EXPECT_TRUE(OktEqualRgn(a->updateRgn, &exposed));
    // The blue corner was off the screen and its pixels were not kept: it comes back erased and
    // has to be redrawn.
    EXPECT_EQ(pixel(150, 90), kWhite);
    EXPECT_EQ(pixel(300, 150), kRed);
}

namespace {

struct MoveCase {
    const char* name;
    int16_t dh, dv;
};

// Small moves, so that where the content was and where it goes overlap.
const MoveCase kMoves[] = {
    {"right", 3, 0}, {"left", -3, 0},     {"down", 0, 3},
    {"up", 0, -3},   {"right_up", 3, -2}, {"left_down", -3, 2},
};

class OverlappingMoves : public WindowTest, public testing::WithParamInterface<MoveCase> {};

// Two pixels get the same value only if 7 times their column difference equals 131 times their row
// difference, which takes 131 columns; the contents here are 120 wide, so no two agree. The
// largest value is 119 * 7 + 99 * 131 = 13802, far below the mask.
uint32_t mark(int h, int v)
{
    return uint32_t(h * 7 + v * 131) & 0xFFFFFF;
}

} // namespace

TEST_P(OverlappingMoves, CarryEveryPixel)
{
    const MoveCase& c = GetParam();
    OktWindowRecord* a = open({60, 100, 160, 220});
    settle(kWhite);
    // Every pixel of the program's content distinct, written to the screen.
    uint32_t* screen = OktScreenPixels();
    const int32_t row = OktScreenRowWords();
    for (int v = 0; v < 100; ++v)
        for (int h = 0; h < 120; ++h)
            if (v < 85 || h < 105)
                screen[(60 + v) * row + 100 + h] = mark(h, v);
    // A move of 3 overlaps its own source. Going right, a copy from left to right would write
    // column 3 from column 0 before column 3 had been read, so the direction must follow the move.
    OktMoveWindow(a, int16_t(100 + c.dh), int16_t(60 + c.dv), false);
    EXPECT_TRUE(OktEmptyRgn(a->updateRgn));
    int wrong = 0;
    for (int v = 0; v < 100; ++v)
        for (int h = 0; h < 120; ++h)
            if (v < 85 || h < 105)
                wrong += pixel(100 + c.dh + h, 60 + c.dv + v) != mark(h, v);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Directions, OverlappingMoves, testing::ValuesIn(kMoves),
                         [](const testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.name); });

// A pop-up 2 pixels wide over the window splits each row of what is carried
// into spans closer together than the move: each span must be read before
// its neighbour is written.
class MovesBesideANarrowWindow : public WindowTest, public testing::WithParamInterface<int16_t> {};

TEST_P(MovesBesideANarrowWindow, CarryEverySpan)
{
    const int16_t dh = GetParam();
    OktWindowRecord* a = open({60, 100, 160, 220});
    // Opened after the document and so in front of it, covering columns 150 and 151 in all its
    // rows. The carried spans are columns 100-149 and 152-219; moved right by 5, the first lands
    // on 105-154 and would overwrite 152-154 before the second is read.
    open({50, 150, 170, 152}, kOktPopUpProc);
    settle(kWhite);
    uint32_t* screen = OktScreenPixels();
    const int32_t row = OktScreenRowWords();
    auto covered = [](int x) { return x >= 150 && x < 152; };
    for (int v = 0; v < 85; ++v)
        for (int h = 0; h < 120; ++h)
            if (!covered(100 + h))
                screen[(60 + v) * row + 100 + h] = mark(h, v);
    OktMoveWindow(a, int16_t(100 + dh), 60, false);
    int wrong = 0;
    for (int v = 0; v < 85; ++v) {
        for (int h = 0; h < 120; ++h) {
            const int x = 100 + dh + h;
            // A pixel that was under the pop-up had nothing to carry and is erased to white.
            // Moving right by 5, content column 50 goes from screen column 150, which was covered,
            // to 155, so 155 must be white.
            if (!covered(x))
                wrong += pixel(x, 60 + v) != (covered(100 + h) ? kWhite : mark(h, v));
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Directions, MovesBesideANarrowWindow, testing::Values(int16_t(5), int16_t(-5)),
                         [](const testing::TestParamInfo<int16_t>& p) {
                             return std::string(p.param > 0 ? "right" : "left");
                         });

TEST_F(Windows, SizingExposesTheNewContentAndTheOldGrowBox)
{
    OktWindowRecord* a = open({60, 100, 210, 400});
    settle(kRed);
    OktSizeWindow(a, 350, 150, true);
    // The content grows from 300 to 350 columns. Above the grow box the new columns 300-349 are
    // exposed; in rows 135-149 the old grow box at 285-299 becomes program content and the new one
    // takes 335-349, so 285-334 is exposed.
    const OktRegion exposed = region({{0, 300, 135, 350}, {135, 285, 150, 335}});
    EXPECT_TRUE(OktEqualRgn(a->updateRgn, &exposed));
    EXPECT_EQ(pixel(100 + 320, 60 + 50), kWhite);
    EXPECT_EQ(pixel(100 + 290, 60 + 145), kWhite);
    EXPECT_EQ(pixel(100 + 100, 60 + 50), kRed);
}

TEST_F(Windows, SizingWithoutUpdateErasesButLeavesTheUpdateRegion)
{
    OktWindowRecord* a = open({60, 100, 210, 400});
    settle(kRed);
    // The last argument is what adds to the update region. Without it the new area is still
    // erased, and the program has to redraw it unasked.
    OktSizeWindow(a, 350, 150, false);
    EXPECT_TRUE(OktEmptyRgn(a->updateRgn));
    EXPECT_EQ(pixel(100 + 320, 60 + 50), kWhite);
}

TEST_F(Windows, FloatingWindowsStayInFrontOfDocuments)
{
    OktWindowRecord* d1 = open({60, 100, 260, 400});
    settle(kRed);
    OktWindowRecord* p = open({50, 300, 150, 400}, kOktFloatingProc);
    settle(kGreen);
    OktWindowRecord* d2 = open({100, 200, 300, 500}); // asked for in front
    settle(kBlue);
    EXPECT_EQ(order(), (std::vector<OktWindowRecord*>{p, d2, d1}));

    OktSelectWindow(d1);
    settle(kRed);
    EXPECT_EQ(order(), (std::vector<OktWindowRecord*>{p, d1, d2}));
    EXPECT_EQ(pixel(350, 100), kGreen); // the palette still shows over d1
    EXPECT_EQ(pixel(250, 200), kRed);   // d1 shows where d2 was over it

    // Sending a palette behind a document does not take it below the documents: the order is
    // unchanged.
    OktSendBehind(p, d2);
    EXPECT_EQ(order(), (std::vector<OktWindowRecord*>{p, d1, d2}));
    // A null window to go behind asks for the very back, yet the docked palette stops in front of
    // the documents and behind the palette already there.
    OktWindowRecord* docked = open({30, 500, 60, 600}, kOktDockedPaletteProc, true, nullptr);
    EXPECT_EQ(order(), (std::vector<OktWindowRecord*>{p, docked, d1, d2}));
    OktBringToFront(d2);
    EXPECT_EQ(order(), (std::vector<OktWindowRecord*>{p, docked, d2, d1}));
    OktDisposeWindow(docked);
    OktWindowRecord* box = open({300, 50, 350, 100}, kOktPlainBoxProc);
    // A plain box is not held under the palettes: it opens in front of them, and unlike a palette
    // it can be sent to the very back.
    EXPECT_EQ(order(), (std::vector<OktWindowRecord*>{box, p, d2, d1}));
    OktSendBehind(box, nullptr);
    EXPECT_EQ(order(), (std::vector<OktWindowRecord*>{p, d2, d1, box}));
    EXPECT_EQ(OktFrontWindow(), p);
}

TEST_F(Windows, ActivateEventsFollowTheFrontDocumentWithTheActiveBit)
{
    OktEventRecord e;
    OktWindowRecord* a = open({60, 100, 260, 400});
    ASSERT_TRUE(next(kOktActivateMask, &e));
    EXPECT_EQ(OktWindowFromHWND(e.message), a);
    EXPECT_EQ(e.modifiers & kOktActiveFlag, kOktActiveFlag);
    EXPECT_TRUE(a->hilited);

    OktWindowRecord* b = open({100, 200, 300, 500});
    ASSERT_TRUE(next(kOktEveryEvent, &e)); // activations come before updates
    EXPECT_EQ(e.what, kOktActivateEvt);
    EXPECT_EQ(OktWindowFromHWND(e.message), a);
    // The old window is told first, by an activate event without the active bit, and the new one
    // after it.
    EXPECT_EQ(e.modifiers & kOktActiveFlag, 0);
    ASSERT_TRUE(next(kOktActivateMask, &e));
    EXPECT_EQ(OktWindowFromHWND(e.message), b);
    EXPECT_EQ(e.modifiers & kOktActiveFlag, kOktActiveFlag);
    EXPECT_FALSE(a->hilited);
    EXPECT_TRUE(b->hilited);

    // A palette is never the active window; activating it is explicit.
    OktWindowRecord* p = open({50, 500, 150, 600}, kOktFloatingProc);
    EXPECT_FALSE(next(kOktActivateMask, &e));
    OktActivateWindow(p, true);
    ASSERT_TRUE(next(kOktActivateMask, &e));
    EXPECT_EQ(OktWindowFromHWND(e.message), p);
    EXPECT_TRUE(p->hilited);

    // Neither a pop-up, nor reordering, nor showing and hiding alone
    // changes the active window.
    open({300, 20, 320, 120}, kOktPopUpProc);
    OktBringToFront(a);
    OktShowHide(b, false);
    OktShowHide(b, true);
    EXPECT_FALSE(next(kOktActivateMask, &e));
    EXPECT_TRUE(b->hilited);

    OktHideWindow(b);
    // Unlike OktShowHide above, OktHideWindow passes the activation on: b is deactivated, then a,
    // the document left, is activated.
    ASSERT_TRUE(next(kOktActivateMask, &e));
    EXPECT_EQ(OktWindowFromHWND(e.message), b);
    EXPECT_EQ(e.modifiers & kOktActiveFlag, 0);
    ASSERT_TRUE(next(kOktActivateMask, &e));
    EXPECT_EQ(OktWindowFromHWND(e.message), a);
    EXPECT_EQ(e.modifiers & kOktActiveFlag, kOktActiveFlag);
}

TEST_F(Windows, ADisposedWindowsPendingEventsNeverArrive)
{
    OktWindowRecord* behind = open({60, 100, 260, 400});
    settle(kRed);
    OktWindowRecord* a = open({100, 200, 300, 500});
    OktEventRecord e;
    ASSERT_TRUE(OktOSEventAvail(kOktUpdateMask, &e));
    const OktNativeHandle handle = e.message;
    EXPECT_EQ(OktWindowFromHWND(handle), a);
    plat_set_window_user_data(handle, 0x4E4D4258);
    EXPECT_EQ(plat_get_window_user_data(handle), 0x4E4D4258u);

    // The window's port is made current so that the dispose has to replace it; the screen port is
    // what remains.
    OktSetPort(a);
    OktDisposeWindow(a);
    OktPort* current = nullptr;
    OktGetPort(&current);
    EXPECT_EQ(current, OktScreenPort());
    EXPECT_EQ(OktWindowFromHWND(handle), nullptr);
    EXPECT_EQ(plat_get_window_user_data(handle), 0u);
    EXPECT_FALSE(OktIsDialogWindow(handle));
    // What remains is the window behind: its reactivation and its exposure.
    while (next(kOktUpdateMask | kOktActivateMask, &e)) {
        EXPECT_EQ(OktWindowFromHWND(e.message), behind);
        if (e.what == kOktUpdateEvt) {
            // The pair empties the update region. Without it the same update event would come
            // again and the loop would not end.
            OktBeginUpdate(behind);
            OktEndUpdate(behind);
        }
    }
    OktDisposeWindow(a); // a second dispose of the same pointer is ignored
    EXPECT_EQ(order(), std::vector<OktWindowRecord*>{behind});
}

TEST_F(Windows, WindowPortsDrawIntoTheScreenAtTheirContent)
{
    OktWindowRecord* a = open({60, 100, 260, 400});
    settle(kWhite);
    OktSetPort(a);
    const OktRGBColor red = rgb(kRed);
    OktRGBForeColor(&red);
    const OktRect r{0, 0, 10, 10};
    OktPaintRect(&r);
    EXPECT_EQ(pixel(100, 60), kRed);
    EXPECT_EQ(pixel(109, 69), kRed);
    EXPECT_EQ(pixel(110, 60), kWhite);
    EXPECT_EQ(pixel(99, 60), 0u);

    const OktHeadlessPixels shown = OktHeadlessWindowPixels(a);
    ASSERT_NE(shown.pixels, nullptr);
    EXPECT_EQ(shown.size, (OktPoint{200, 300}));
    EXPECT_EQ(shown.at(0, 0) & 0xFFFFFF, kRed);
    EXPECT_EQ(shown.at(10, 0) & 0xFFFFFF, kWhite);

    OktMoveWindow(a, -100, 300, false); // a part is off the screen
    const OktHeadlessPixels cut = OktHeadlessWindowPixels(a);
    // From row 300 of 400 there are 100 rows on the screen, and of 300 columns the first 100 are
    // off the left edge, leaving 200.
    EXPECT_EQ(cut.size, (OktPoint{100, 200}));
}

TEST_F(Windows, ZoomSwitchesBetweenTheUserAndTheStandardState)
{
    OktWindowRecord* a = open({100, 100, 300, 400});
    settle(kRed);
    OktWindowRecord* found = nullptr;
    EXPECT_EQ(OktFindWindow(OktPoint{89, 387}, &found), kOktInZoomOut);

    // Inset by 3 the desktop is (23, 3, 397, 637). The frame takes 20 above, 1 left, and 2 right
    // and below with the shadow, which gives the content (43, 4, 395, 635).
    OktZoomWindow(a, kOktInZoomOut, false);
    // The desktop (rows 20-400, columns 0-640) inset by 3, less the frame.
    const OktRect standard{43, 4, 395, 635};
    OktRect bounds;
    ASSERT_TRUE(OktGetWindowBounds(a, kOktContentRgn, &bounds));
    EXPECT_EQ(bounds, standard);
    EXPECT_EQ(a->userState, (OktRect{100, 100, 300, 400}));
    // The same box now answers the other part code, so the code from OktFindWindow can go straight
    // to OktZoomWindow.
    EXPECT_EQ(OktFindWindow(OktPoint{30, 620}, &found), kOktInZoomIn);
    EXPECT_EQ(found, a);
    // The old content was carried to the new top-left; the rest is new.
    EXPECT_FALSE(OktPtInRgn(OktPoint{10, 10}, a->updateRgn));
    EXPECT_TRUE(OktPtInRgn(OktPoint{250, 400}, a->updateRgn));
    EXPECT_EQ(pixel(4 + 10, 43 + 10), kRed);

    OktZoomWindow(a, kOktInZoomIn, false);
    ASSERT_TRUE(OktGetWindowBounds(a, kOktContentRgn, &bounds));
    EXPECT_EQ(bounds, (OktRect{100, 100, 300, 400}));
}

TEST_F(Windows, AScreenOfAnotherSizeRedrawsEverything)
{
    OktWindowRecord* a = open({60, 100, 260, 400});
    settle(kRed);
    OktSetBackend(OktMakeHeadlessBackend(OktPoint{300, 500}));
    // A new backend has none of the old pixels, so the full program area is due, though the window
    // did not move.
    const OktRegion whole = program_area(200, 300);
    EXPECT_TRUE(OktEqualRgn(a->updateRgn, &whole));
    EXPECT_EQ(pixel(150, 100), kWhite);
    EXPECT_EQ(pixel(450, 290), kDesktop);
    EXPECT_EQ(pixel(99, 100), 0u);
    settle(kRed);
    EXPECT_EQ(pixel(150, 100), kRed);
}

TEST_F(Windows, OutOfRangeGeometryIsClampedAndStaleCallsAreIgnored)
{
    OktWindowRecord* a = open({60, 100, 260, 400});
    OktSizeWindow(a, -5, -7, true);
    OktRect bounds;
    ASSERT_TRUE(OktGetWindowBounds(a, kOktContentRgn, &bounds));
    EXPECT_EQ(bounds, (OktRect{60, 100, 60, 100}));

    OktMoveWindow(a, 32000, -32000, true);
    ASSERT_TRUE(OktGetWindowBounds(a, kOktContentRgn, &bounds));
    // Top -32000 is held at -16384 and left 32000 at 16383; the size is still 0, so opposite edges
    // agree.
    EXPECT_EQ(bounds, (OktRect{-16384, 16383, -16384, 16383}));
    // 60000 across does not fit in 16 bits though each edge does. The result starts at -16384 and
    // is 16384 each way.
    const OktRect huge{-30000, -30000, 30000, 30000};
    ASSERT_TRUE(OktSetWindowBounds(a, kOktContentRgn, &huge));
    ASSERT_TRUE(OktGetWindowBounds(a, kOktContentRgn, &bounds));
    EXPECT_EQ(bounds, (OktRect{-16384, -16384, 0, 0}));
    EXPECT_FALSE(OktGetWindowBounds(a, 32, &bounds));
    EXPECT_FALSE(OktSetWindowBounds(a, 32, &huge));

    OktDisposeWindow(a);
    OktDisposeWindow(nullptr);
    OktShowWindow(a); // stale pointers are compared, never read
    OktMoveWindow(a, 0, 0, true);
    EXPECT_EQ(OktGetWRefCon(a), 0);
    EXPECT_EQ(OktNextWindow(nullptr), nullptr);
    EXPECT_EQ(OktNewCWindow(nullptr, nullptr, nullptr, true, 1234, nullptr, false, 7)->refCon, 7);
}

TEST_F(Windows, CallerStorageHoldsTheRecordAndAHiddenWindowShowsWhole)
{
    alignas(OktWindowRecord) unsigned char storage[sizeof(OktWindowRecord)];
    const OktRect bounds{60, 100, 260, 400};
    // A Pascal string: the first byte is the length, 4. The hex escape ends at L; a title that
    // began with a letter from A to F would have that letter read into the escape.
    const uint8_t title[] = "\x04Left";
    OktWindowRecord* w = OktNewCWindow(storage, &bounds, title, false, kOktDocumentProc, nullptr, true, 42);
    ASSERT_EQ(static_cast<void*>(w), static_cast<void*>(storage));
    EXPECT_EQ(OktGetWRefCon(w), 42);
    OktSetWRefCon(w, 43);
    EXPECT_EQ(OktGetWRefCon(w), 43);
    EXPECT_EQ(OktGetWindowKind(w), kOktUserKind);
    uint8_t out[256];
    OktGetWTitle(w, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "Left");
    const uint8_t renamed[] = "\x05Right";
    OktSetWTitle(w, renamed);
    OktGetWTitle(w, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "Right");
    EXPECT_FALSE(OktIsDialogWindow(OktGetWindowHWND(w)));
    // Being a dialog is read from windowKind at each call, so a change made by hand counts at
    // once.
    w->windowKind = kOktDialogKind;
    EXPECT_TRUE(OktIsDialogWindow(OktGetWindowHWND(w)));
    EXPECT_EQ(OktFrontWindow(), nullptr); // made hidden
    OktShowWindow(w);
    const OktRegion whole = program_area(200, 300);
    EXPECT_TRUE(OktEqualRgn(w->updateRgn, &whole));
    EXPECT_EQ(OktFrontWindow(), w);
    EXPECT_TRUE(w->hilited);
    // Disposed before storage goes out of scope, since the window list would otherwise keep a
    // pointer into it.
    OktDisposeWindow(w);
}

TEST_F(Windows, SystemWindowsAnswerTheirOwnPartAndPopUpsHaveNoFrame)
{
    OktWindowRecord* pop = open({300, 20, 320, 120}, kOktPopUpProc);
    OktWindowRecord* found = nullptr;
    EXPECT_EQ(OktFindWindow(OktPoint{300, 20}, &found), kOktInContent);
    EXPECT_EQ(found, pop);
    EXPECT_EQ(OktFindWindow(OktPoint{299, 20}, &found), kOktInDesk);
    EXPECT_EQ(found, nullptr);
    // With no frame or shadow the structure is just the content, so row 299 right above it is
    // already desktop.
    EXPECT_EQ(pop->strucRgn->bounds, (OktRect{300, 20, 320, 120}));
    // A negative windowKind marks a system window, whose content then answers kOktInSysWindow.
    pop->windowKind = -1;
    EXPECT_EQ(OktFindWindow(OktPoint{310, 50}, &found), kOktInSysWindow);
    EXPECT_EQ(found, pop);
}

TEST_F(Windows, FlushUpdatesShowsTheChangedScreenAtOnce)
{
    OktWindowRecord* a = open({60, 100, 260, 400});
    settle(kRed);
    paint(a, kBlue);
    // Checked first, as an already empty dirty area would let the last check pass with no work
    // done.
    const OktRect drawn = OktScreenDirtyBounds();
    ASSERT_FALSE(OktEmptyRect(&drawn));
    const int32_t presented = OktCurrentHeadlessBackend()->present_count();
    OktFlushUpdates();
    EXPECT_EQ(OktCurrentHeadlessBackend()->present_count(), presented + 1);
    const OktRect dirty = OktScreenDirtyBounds();
    EXPECT_TRUE(OktEmptyRect(&dirty));
}

TEST_F(Windows, TheTitleIsDrawnBetweenTheBoxesAndRedrawnWhenItChanges)
{
    OktWindowRecord* a = open({100, 100, 300, 400});
    // Title bar rows 81-98; the text keeps 8 pixels from the boxes' places:
    // columns 126-373.
    const uint32_t background = pixel(122, 82);
    // Counts pixels that differ from the bar's background in columns left to right - 1. The close
    // box ends before column 118 and the zoom box starts at 382, so 126-373 is the text's room,
    // and 119-125 and 374-380 are gaps that must stay plain.
    auto marked = [background](int16_t left, int16_t right) {
        int n = 0;
        for (int v = 81; v < 99; ++v)
            for (int h = left; h < right; ++h)
                n += pixel(h, v) != background;
        return n;
    };
    EXPECT_GT(marked(126, 374), 0);
    EXPECT_EQ(marked(119, 126), 0);

    std::vector<uint8_t> longTitle(256, 'W');
    longTitle[0] = 255;
    OktSetWTitle(a, longTitle.data());
    EXPECT_GT(marked(126, 374), 0);
    EXPECT_EQ(marked(119, 126), 0); // shortened to fit
    EXPECT_EQ(marked(374, 381), 0);

    const uint8_t none[] = {0};
    OktSetWTitle(a, none);
    EXPECT_EQ(marked(119, 381), 0);
}

// A dialog's frame: a document's title bar and frame, with no boxes even
// when a close box is asked for, so the whole bar drags.
TEST_F(Windows, AMovableDialogHasATitleBarWithoutBoxes)
{
    OktWindowRecord* d = open({100, 100, 300, 400}, kOktMovableDialogProc, true, kOktInFront, true);
    EXPECT_EQ(d->strucRgn->bounds, (OktRect{80, 99, 302, 402}));
    // Title bar rows 81-98; the title keeps 8 pixels from the bar's ends.
    const uint32_t background = pixel(102, 82);
    // Columns 108-391 count as inside, 8 pixels in from each end of the bar; a mark outside would
    // be a box or text too near the end.
    int inside = 0, outside = 0;
    for (int v = 81; v < 99; ++v)
        for (int h = 100; h < 400; ++h)
            (h >= 108 && h < 392 ? inside : outside) += pixel(h, v) != background;
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0) << "no close or zoom box";
    OktWindowRecord* found = nullptr;
    // Columns 112 and 387 are where a document of this size has its close and zoom boxes.
    for (const int16_t h : {112, 250, 387}) {
        EXPECT_EQ(OktFindWindow(OktPoint{89, h}, &found), kOktInDrag) << h;
        EXPECT_EQ(found, d);
    }
    EXPECT_EQ(OktFindWindow(OktPoint{292, 392}, &found), kOktInContent) << "no grow box";
}

TEST_F(Windows, TheDesktopPortCoversTheWholeScreen)
{
    OktPort* desk = nullptr;
    OktGetWMgrPort(&desk);
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->portRect, (OktRect{0, 0, 400, 640}));
    OktSetPort(desk);
    OktPoint p{0, 0};
    OktLocalToGlobal(&p);
    EXPECT_EQ(p, (OktPoint{0, 0}));
    EXPECT_EQ(OktGetMBarHeight(), 20);
    EXPECT_EQ(OktGetGrayRgn()->bounds, (OktRect{20, 0, 400, 640}));
    EXPECT_EQ(pixel(10, 30), kDesktop);
}

namespace {

// The values index the expected array in the test below, so both must keep the same order.
enum Who : uint8_t { kNone, kFront, kBack, kPalette };

struct PartCase {
    const char* name;
    int16_t h, v;
    // Frame line and shadow answer kOktInDesk but still name their window, so the part alone does
    // not mean that no window was hit. (601, 37) belongs to neither of the palette's two
    // rectangles: the frame ends at column 600 and the shadow starts at row 38.
    int16_t part;
    Who who;
};

// Front document F (100, 100, 300, 400), active; document B
// (200, 450, 350, 630) behind it, inactive; palette P (50, 500, 150, 600),
// activated. Boxes: F close (84, 107, 95, 118), zoom (84, 382, 95, 393), grow
// (285, 385, 300, 400); B close (184, 457, 195, 468); P close (39, 502, 48,
// 511), zoom (39, 589, 48, 598).
const PartCase kParts[] = {
    {"menu_bar", 10, 5, kOktInMenuBar, kNone},
    {"menu_bar_last_row", 300, 19, kOktInMenuBar, kNone},
    {"desktop", 20, 390, kOktInDesk, kNone},
    {"desktop_first_row", 20, 20, kOktInDesk, kNone},
    {"off_screen", -5, 200, kOktInDesk, kNone},
    {"content", 200, 200, kOktInContent, kFront},
    {"title_bar", 250, 90, kOktInDrag, kFront},
    {"separator_line", 250, 99, kOktInDrag, kFront},
    {"close_box", 112, 89, kOktInGoAway, kFront},
    {"zoom_box", 387, 89, kOktInZoomOut, kFront},
    {"grow_box", 392, 292, kOktInGrow, kFront},
    {"frame_line", 99, 200, kOktInDesk, kFront},
    {"shadow", 401, 200, kOktInDesk, kFront},
    {"inactive_close_box_is_title", 462, 189, kOktInDrag, kBack},
    {"inactive_grow_box_is_content", 620, 340, kOktInContent, kBack},
    {"palette_close_box", 505, 43, kOktInGoAway, kPalette},
    {"palette_zoom_box", 593, 43, kOktInZoomOut, kPalette},
    {"palette_title", 550, 43, kOktInDrag, kPalette},
    {"palette_content", 550, 100, kOktInContent, kPalette},
    {"palette_shadow_corner_is_desktop", 601, 37, kOktInDesk, kNone},
};

class FindWindowParts : public WindowTest, public testing::WithParamInterface<PartCase> {};

} // namespace

TEST_P(FindWindowParts, AnswerThePartAndTheWindow)
{
    OktWindowRecord* front = open({100, 100, 300, 400});
    // Opened behind the front document, which therefore stays active. An inactive window's boxes
    // answer as title or content, which is why the palette is activated too.
    OktWindowRecord* back = open({200, 450, 350, 630}, kOktDocumentProc, true, front);
    OktWindowRecord* palette = open({50, 500, 150, 600}, kOktFloatingProc);
    OktActivateWindow(palette, true);
    const PartCase& c = GetParam();
    // Starts as a pointer that is no window, so a case that expects null passes only if the call
    // writes it.
    OktWindowRecord* found = reinterpret_cast<OktWindowRecord*>(1);
    EXPECT_EQ(OktFindWindow(OktPoint{c.v, c.h}, &found), c.part);
    OktWindowRecord* const expected[] = {nullptr, front, back, palette};
    EXPECT_EQ(found, expected[c.who]);
}

INSTANTIATE_TEST_SUITE_P(Points, FindWindowParts, testing::ValuesIn(kParts),
                         [](const testing::TestParamInfo<PartCase>& p) { return std::string(p.param.name); });
