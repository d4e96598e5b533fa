// The flat theme: every part and state by its pixels on the headless
// screen, drawn through the desktop port (local = global).
#include "platform/okt_theme.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/okt_colors.h"
#include "platform/okt_pen.h"
#include "tests/platform/window_test_support.h"

using namespace window_test;

namespace {

class Theme : public WindowTest {
  protected:
    // The base set-up runs first and the desktop port is made current after it. The theme calls
    // take no port argument, so they draw into whichever port is current.
    void SetUp() override
    {
        WindowTest::SetUp();
        OktPort* desk = nullptr;
        OktGetWMgrPort(&desk);
        OktSetPort(desk);
    }
};

// A 40 x 24 face at (h 100, v 100).
constexpr OktRect kFaceRect{100, 100, 124, 140};

// The corner colours are read one pixel inside the frame, litCorner at the top-left and
// shadedCorner at the bottom-right. The names fit a raised face; for a sunken one litCorner holds
// the shadow colour and shadedCorner the light one.
struct FaceCase {
    const char* name;
    int16_t state;
    uint32_t frame, litCorner, shadedCorner, middle;
};

// Inside the frame a raised face is lit at its top-left and shaded at its
// bottom-right; a sunken one the other way round; a disabled one is flat.
const FaceCase kPushButtonFaces[] = {
    {"normal", kOktThemeNormal, kOktThemeFrame, kOktThemeLight, kOktThemeShadow, kOktThemeFace},
    {"hot", kOktThemeHot, kOktThemeFrame, kOktThemeLight, kOktThemeShadow, kOktThemeFaceHot},
    {"pressed", kOktThemePressed, kOktThemeFrame, kOktThemeShadow, kOktThemeLight, kOktThemeFacePressed},
    {"disabled", kOktThemeDisabled, kOktThemeDisabledFrame, kOktThemeFace, kOktThemeFace, kOktThemeFace},
    {"on", kOktThemeOn, kOktThemeFrame, kOktThemeShadow, kOktThemeLight, kOktThemeFaceOn},
    {"on_hot", kOktThemeOnHot, kOktThemeFrame, kOktThemeShadow, kOktThemeLight, kOktThemeFaceHot},
    {"on_pressed", kOktThemeOnPressed, kOktThemeFrame, kOktThemeShadow, kOktThemeLight, kOktThemeFacePressed},
};

// Theme supplies the port set-up, and WithParamInterface adds GetParam to a fixture that is not
// itself parameterised.
class PushButtonFaces : public Theme, public testing::WithParamInterface<FaceCase> {};

} // namespace

TEST_P(PushButtonFaces, AreFramedBevelsOfTheStatesColours)
{
    const FaceCase& c = GetParam();
    OktDrawThemePart(kOktThemeButtonClass, kOktThemePushButtonPart, c.state, &kFaceRect);
    // Rectangles are given as top, left, bottom, right, while pixel takes h before v. Right and
    // bottom are exclusive, so the face {100, 100, 124, 140} ends at pixel (139, 123).
    EXPECT_EQ(pixel(100, 100), c.frame);
    EXPECT_EQ(pixel(139, 123), c.frame);
    EXPECT_EQ(pixel(101, 101), c.litCorner);
    EXPECT_EQ(pixel(138, 122), c.shadedCorner);
    EXPECT_EQ(pixel(120, 112), c.middle);
    // The columns just left and right of the face must keep the desktop colour, which catches a
    // face drawn one pixel too wide.
    EXPECT_EQ(pixel(99, 112), kDesktop);
    EXPECT_EQ(pixel(140, 112), kDesktop);
}

// The name becomes part of the test's name, so each entry of the table needs a unique one made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(States, PushButtonFaces, testing::ValuesIn(kPushButtonFaces),
                         [](const testing::TestParamInfo<FaceCase>& p) { return std::string(p.param.name); });

namespace {

// In the cases without a mark, `mark` equals `inside`, so the check at the centre also proves that
// no cross or dot was drawn.
struct MarkCase {
    const char* name;
    int16_t part, state;
    uint32_t frame, inside, mark;
};

// A 13 x 13 box at (h 200, v 100): `inside` is read one pixel in from the
// top-left, `mark` at the centre (the cross and the dot both cover it).
const MarkCase kMarks[] = {
    {"check_off", kOktThemeCheckBoxPart, kOktThemeNormal, kOktThemeFrame, kOktThemeLight, kOktThemeLight},
    {"check_pressed", kOktThemeCheckBoxPart, kOktThemePressed, kOktThemeFrame, kOktThemeFacePressed,
     kOktThemeFacePressed},
    {"check_on", kOktThemeCheckBoxPart, kOktThemeOn, kOktThemeFrame, kOktThemeLight, kOktThemeMark},
    {"check_on_pressed", kOktThemeCheckBoxPart, kOktThemeOnPressed, kOktThemeFrame, kOktThemeFacePressed,
     kOktThemeMark},
    {"check_disabled_shows_no_mark", kOktThemeCheckBoxPart, kOktThemeDisabled, kOktThemeDisabledFrame,
     kOktThemeFace, kOktThemeFace},
    {"radio_off", kOktThemeRadioPart, kOktThemeNormal, kOktThemeFrame, kOktThemeLight, kOktThemeLight},
    {"radio_on", kOktThemeRadioPart, kOktThemeOn, kOktThemeFrame, kOktThemeLight, kOktThemeMark},
    {"radio_disabled", kOktThemeRadioPart, kOktThemeDisabled, kOktThemeDisabledFrame, kOktThemeFace,
     kOktThemeFace},
};

class Marks : public Theme, public testing::WithParamInterface<MarkCase> {};

} // namespace

TEST_P(Marks, ShowTheBoxAndItsMark)
{
    const MarkCase& c = GetParam();
    const OktRect box{100, 200, 113, 213};
    OktDrawThemePart(kOktThemeButtonClass, c.part, c.state, &box);
    // A circle does not reach the corner of its rectangle, so its frame is sampled at h 206, the
    // middle column: 200 + 13 / 2 = 206 in whole pixels.
    const bool radio = c.part == kOktThemeRadioPart;
    // The circle's frame at the middle of its top edge; the box's at its corner.
    EXPECT_EQ(radio ? pixel(206, 100) : pixel(200, 100), c.frame);
    EXPECT_EQ(radio ? pixel(206, 101) : pixel(201, 101), c.inside);
    EXPECT_EQ(pixel(206, 106), c.mark);
    // The round part must leave the corners of its rectangle unpainted, whereas the square one
    // fills them with its frame.
    if (radio)
        EXPECT_EQ(pixel(200, 100), kDesktop); // outside the circle
    else
        EXPECT_EQ(pixel(203, 103), c.mark); // the cross starts 3 pixels in
}

INSTANTIATE_TEST_SUITE_P(Parts, Marks, testing::ValuesIn(kMarks),
                         [](const testing::TestParamInfo<MarkCase>& p) { return std::string(p.param.name); });

TEST_F(Theme, ToolBarFacesLieFlatUntilHotPressedOrOn)
{
    // The buttons are 20 pixels wide and start 30 apart, so a 10 pixel gap keeps one from painting
    // over the next.
    const OktRect a{100, 100, 120, 120}, b{100, 130, 120, 150}, c{100, 160, 120, 180};
    OktDrawThemePart(kOktThemeToolBarClass, kOktThemeToolBarButtonPart, kOktThemeNormal, &a);
    OktDrawThemePart(kOktThemeToolBarClass, kOktThemeToolBarButtonPart, kOktThemeHot, &b);
    OktDrawThemePart(kOktThemeToolBarClass, kOktThemeToolBarButtonPart, kOktThemeOn, &c);
    // Both the edge pixel and the one inside it have the face colour, so a normal tool bar button
    // shows neither frame nor bevel. The same two positions on the hot and on buttons show both.
    EXPECT_EQ(pixel(100, 100), kOktThemeFace);
    EXPECT_EQ(pixel(101, 101), kOktThemeFace);
    EXPECT_EQ(pixel(130, 100), kOktThemeFrame);
    EXPECT_EQ(pixel(131, 101), kOktThemeLight);
    EXPECT_EQ(pixel(160, 100), kOktThemeFrame);
    EXPECT_EQ(pixel(161, 101), kOktThemeShadow);
    EXPECT_EQ(pixel(170, 110), kOktThemeFaceOn);
}

TEST_F(Theme, EditFieldsAreWhiteInAShadedFrameAndFaceColouredWhenDisabled)
{
    const OktRect a{100, 100, 120, 160}, b{130, 100, 150, 160};
    OktDrawThemePart(kOktThemeEditClass, kOktThemeEditFieldPart, kOktThemeNormal, &a);
    OktDrawThemePart(kOktThemeEditClass, kOktThemeEditFieldPart, kOktThemeDisabled, &b);
    // Opposite corners share one shade, so the field has a plain frame, unlike the two-tone bevel
    // of a push button.
    EXPECT_EQ(pixel(100, 100), kOktThemeShadow);
    EXPECT_EQ(pixel(159, 119), kOktThemeShadow);
    EXPECT_EQ(pixel(130, 110), kOktThemeLight);
    EXPECT_EQ(pixel(100, 130), kOktThemeDisabledFrame);
    EXPECT_EQ(pixel(130, 140), kOktThemeFace);
}

TEST_F(Theme, TheDropDownButtonPointsDownInTheMiddle)
{
    // A 16 x 16 button at (h 106, v 100): the triangle inside its frame
    // (14 x 14 from (107, 101)) is (14 - 4) / 3 = 3 rows high from row
    // 101 + (14 - 3) / 2 = 106, 5, 3 and 1 pixels wide about column 107 + 6.
    const OktRect r{100, 106, 116, 122};
    OktDrawThemePart(kOktThemeComboBoxClass, kOktThemeDropDownPart, kOktThemeNormal, &r);
    EXPECT_EQ(pixel(106, 100), kOktThemeFrame);
    // Each row is one pixel shorter at both ends than the row above: columns 111 to 115, then 112
    // to 114, then 113 alone. The face-coloured probes sit just outside those ends and below the
    // tip, so a triangle that is shifted, too wide or a row too tall fails.
    EXPECT_EQ(pixel(111, 106), kOktThemeMark);
    EXPECT_EQ(pixel(115, 106), kOktThemeMark);
    EXPECT_EQ(pixel(110, 106), kOktThemeFace);
    EXPECT_EQ(pixel(116, 106), kOktThemeFace);
    EXPECT_EQ(pixel(112, 107), kOktThemeMark);
    EXPECT_EQ(pixel(111, 107), kOktThemeFace);
    EXPECT_EQ(pixel(113, 108), kOktThemeMark);
    EXPECT_EQ(pixel(112, 108), kOktThemeFace);
    EXPECT_EQ(pixel(113, 109), kOktThemeFace);
    // Drawn over the normal button, so the disabled state has to repaint the triangle in its own
    // colour.
    OktDrawThemePart(kOktThemeComboBoxClass, kOktThemeDropDownPart, kOktThemeDisabled, &r);
    EXPECT_EQ(pixel(113, 106), kOktThemeDisabledMark);
}

TEST_F(Theme, TheSizeBoxCarriesDiagonalGripLines)
{
    const OktRect r{100, 100, 115, 115};
    OktDrawThemePart(kOktThemeScrollBarClass, kOktThemeSizeBoxPart, kOktThemeNormal, &r);
    EXPECT_EQ(pixel(100, 100), kOktThemeFace);
    // The first pair: shaded from (111, 114) to (114, 111), lit one pixel left of it.
    EXPECT_EQ(pixel(111, 114), kOktThemeShadow);
    // Along this diagonal h + v stays 225: 111 + 114 and 114 + 111. The rectangle's last row and
    // column are 114, so the line runs from the bottom edge to the right edge.
    EXPECT_EQ(pixel(114, 111), kOktThemeShadow);
    EXPECT_EQ(pixel(110, 114), kOktThemeLight);
    // This lies 8 pixels left of the first shaded line on the bottom row, two steps of 4, so it
    // fails if the spacing of the pairs changes.
    EXPECT_EQ(pixel(103, 114), kOktThemeShadow); // the third pair's shaded line
}

TEST_F(Theme, UnknownClassesPartsAndStatesDrawNothing)
{
    // Comparing the whole screen also catches painting outside the rectangle that was passed.
    const std::vector<uint32_t> before = screen_copy();
    const OktRect r{100, 100, 130, 130};
    OktDrawThemePart(4, 1, kOktThemeNormal, &r);
    // The calls from here on keep a known class and spoil one argument each, the part and then the
    // state, so each lookup is tested by itself.
    OktDrawThemePart(kOktThemeButtonClass, 9, kOktThemeNormal, &r);
    OktDrawThemePart(kOktThemeButtonClass, kOktThemePushButtonPart, 0, &r);
    OktDrawThemePart(kOktThemeButtonClass, kOktThemePushButtonPart, 8, &r);
    EXPECT_TRUE(screen_copy() == before);
}

TEST_F(Theme, WellsRingTheRectangleFromOutside)
{
    // The rings lie outside the rectangle, so a caller must leave two pixels free on every side.
    // The first well reaches h 141 and the second starts at 198, so they do not touch.
    const OktRect plain{100, 100, 120, 140}, hot{100, 200, 120, 240};
    OktDrawThemeGenericWell(&plain, kOktThemeNormal, true);
    OktDrawThemeGenericWell(&hot, kOktThemeOnHot, false);
    // Outer ring two pixels out, inner ring one pixel out.
    EXPECT_EQ(pixel(98, 98), kOktThemeShadow);
    // The last pixel inside the rectangle is (139, 119), which puts the inner ring's corner at
    // (140, 120) and the outer one's at (141, 121).
    EXPECT_EQ(pixel(141, 121), kOktThemeLight);
    EXPECT_EQ(pixel(99, 99), kOktThemeFrame);
    EXPECT_EQ(pixel(140, 120), kOktThemeFace);
    EXPECT_EQ(pixel(100, 100), kOktThemeLight); // filled
    // Opposite corners of the outer ring match here: the hot state replaces the shadow and light
    // pair with a single colour.
    EXPECT_EQ(pixel(198, 98), kOktThemeHotRing);
    EXPECT_EQ(pixel(241, 121), kOktThemeHotRing);
    EXPECT_EQ(pixel(200, 100), kDesktop); // not filled
}

TEST_F(Theme, DrawingKeepsThePortsPenAndColoursAndTheStateRoundTrips)
{
    // Colours, pen size, mode and position are all set to unusual values, so a drawing call that
    // left its own settings behind would show in the comparison.
    const OktRGBColor fore = rgb(0x123456), back = rgb(0x654321);
    OktRGBForeColor(&fore);
    OktRGBBackColor(&back);
    OktPenSize(3, 2);
    OktPenMode(kOktPatXor);
    OktMoveTo(7, 9);
    OktThemeDrawingState saved;
    OktGetThemeDrawingState(&saved);
    const OktRect r{100, 100, 113, 113};
    OktDrawThemePart(kOktThemeButtonClass, kOktThemeCheckBoxPart, kOktThemeOn, &r);
    OktDrawThemeGenericWell(&r, kOktThemeNormal, true);
    // Called before the second snapshot, so closing the theme data is also held to leaving the
    // port unchanged.
    OktCloseThemeData();
    OktThemeDrawingState after;
    OktGetThemeDrawingState(&after);
    EXPECT_EQ(after.foreColor, fore);
    EXPECT_EQ(after.backColor, back);
    // Points are v before h, while OktPenSize and OktMoveTo take the horizontal value first: size
    // (3, 2) reads back as {2, 3} and position (7, 9) as {9, 7}.
    EXPECT_EQ(after.pnSize, (OktPoint{2, 3}));
    EXPECT_EQ(after.pnMode, kOktPatXor);
    EXPECT_EQ(after.pnLoc, (OktPoint{9, 7}));

    // The foreground colour, pen size and position are changed first, so the values read back
    // below can only come from OktSetThemeDrawingState.
    OktPenNormal();
    OktRGBForeColor(&back);
    OktMoveTo(0, 0);
    OktSetThemeDrawingState(&saved);
    OktRGBColor now;
    OktGetForeColor(&now);
    EXPECT_EQ(now, fore);
    EXPECT_EQ(OktGetPenSize(), (OktPoint{2, 3}));
    OktPoint pen;
    OktGetPen(&pen);
    EXPECT_EQ(pen, (OktPoint{9, 7}));
    // False is the expected answer even after parts have been drawn, so a caller cannot use it to
    // tell whether OktDrawThemePart will draw.
    EXPECT_FALSE(OktIsThemeActive());
}
