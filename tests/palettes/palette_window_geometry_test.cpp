// Where a tool tip stands and how a dragged palette snaps.
#include <gtest/gtest.h>

#include <vector>

#include "palettes/palette_snap_internal.h"
#include "palettes/palette_windows.h"

namespace {

// Rectangles are given as top, left, bottom, right, so the monitor is 1024 high and 1280 wide.
const OktRect kMonitor{0, 0, 1024, 1280};

struct TipCase {
    const char* name;
    OktPoint mouse; // v, h
    int16_t width;
    OktRect want;
};

// A tip that would cross an edge is put 10 pixels inside it. From h 1250 the left is 1255 and the
// right 1255 + 44 = 1299, past 1280, so the right becomes 1270 and the left 1226. Ending exactly
// on 1280 is not crossing.
const TipCase kTipCases[] = {
    // top = v + 20, left = h + 5, 13 high, text width + 4 wide.
    {"Plain", {100, 200}, 40, {120, 205, 133, 249}},
    {"RightEdgeMovesLeft", {100, 1250}, 40, {120, 1226, 133, 1270}},
    {"BottomMovesUp", {1000, 200}, 40, {1001, 205, 1014, 249}},
    {"CornerMovesBoth", {1010, 1270}, 60, {1001, 1206, 1014, 1270}},
    {"ExactlyAtTheEdgeStays", {100, 1211}, 60, {120, 1216, 133, 1280}},
};

class ToolTipPlace : public testing::TestWithParam<TipCase> {};

TEST_P(ToolTipPlace, StandsBelowRightInsideTheMonitor)
{
    const TipCase& c = GetParam();
    EXPECT_EQ(tool_tip_rect(c.mouse, c.width, kMonitor), c.want);
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, ToolTipPlace, testing::ValuesIn(kTipCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

const OktRect kClient{20, 0, 1024, 1280};
const OktRect kOther{300, 400, 500, 600};

struct SnapCase {
    const char* name;
    OktRect dragged;
    bool snaps;
    OktRect want;
};

// A snap moves the rectangle and keeps its size. In the first row the left edge 616 is 16 from the
// right edge 600 of kOther. FarAlongTheOtherAxisDoesNot is just as near sideways, but its rows 800
// to 900 miss kOther's 300 to 500.
const SnapCase kSnapCases[] = {
    {"16LeftOfOthersLeftEdge", {350, 616, 450, 716}, true, {350, 600, 450, 700}},
    {"17RightDoesNot", {350, 617, 450, 717}, false, {350, 617, 450, 717}},
    {"16BelowOthersBottom", {516, 450, 616, 550}, true, {500, 450, 600, 550}},
    {"17BelowDoesNot", {517, 450, 617, 550}, false, {517, 450, 617, 550}},
    {"RightEdgeToOthersLeft", {350, 284, 450, 384}, true, {350, 300, 450, 400}},
    {"ClientTopEdge", {34, 700, 134, 800}, true, {20, 700, 120, 800}},
    {"ClientRightEdge", {700, 1170, 800, 1264}, true, {700, 1186, 800, 1280}},
    {"FarAlongTheOtherAxisDoesNot", {800, 616, 900, 716}, false, {800, 616, 900, 716}},
    {"BothAxesAtOnce", {510, 610, 610, 710}, true, {500, 600, 600, 700}},
};

class PaletteSnap : public testing::TestWithParam<SnapCase> {};

TEST_P(PaletteSnap, LinesUpWithinSixteenPixels)
{
    const SnapCase& c = GetParam();
    // A copy, because snap_rect_to moves the rectangle it is given.
    OktRect r = c.dragged;
    EXPECT_EQ(snap_rect_to(&r, kClient, {kOther}), c.snaps);
    EXPECT_EQ(r, c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, PaletteSnap, testing::ValuesIn(kSnapCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(PaletteSnap, NothingSnapsOutsideAPaletteDrag)
{
    // The rectangle of the ClientTopEdge case, which snap_rect_to would move; with no drag under
    // way it must stay as it is.
    OktRect r{34, 700, 134, 800};
    EXPECT_FALSE(snap_palette_rect(&r));
    EXPECT_EQ(r, (OktRect{34, 700, 134, 800}));
}

} // namespace
