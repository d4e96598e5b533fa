// The dividers and rails: their exact pixels, worked from their line lists,
// and which of them look at the clip.
#include "palettes/horiz_divider_object.h"

#include <gtest/gtest.h>

#include "palettes/horizontal_rail_object.h"
#include "palettes/vertical_divider_object.h"
#include "palettes/vertical_rail_object.h"
#include "tests/palettes/area_window_fixture.h"
#include "tests/palettes/stored_object.h"

namespace rule_test {

// The expected rows below are written in these colours. The horizontal divider is checked on the
// window's own white; the other three rules are checked on a green ground, where their white lines
// can be told from what lies behind them.
constexpr uint32_t kDark = 0x404040; // the dark-shadow colour of the fixed scheme
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kAnchored = kObjAnchorLeftStays | kObjAnchorTopStays;
// A clip that covers the rules drawn in these tests, so that clipping plays no part in the pixel
// checks.
constexpr OktRect kEverything{0, 0, 200, 300};

// Builds a rule from a stored header alone. A rule has no payload of its own, and the size check
// here runs for each rule the tests make.
template <class Rule> std::unique_ptr<Rule> rule(int16_t type, const OktRect& bounds, PaletteRecord* owner)
{
    auto object = stored::read<Rule>(stored::header(40, type, kAnchored, bounds), owner);
    EXPECT_EQ(object->PayloadSize(), 0u);
    return object;
}

// The window pixels of `rows` x `columns` from (left, top), a row at a time.
std::vector<std::vector<uint32_t>> pixels_of(int left, int top, int columns, int rows,
                                             uint32_t (*at)(int, int))
{
    // The braces give a count and a value here: a size does not convert to a row by itself, so
    // this makes `rows` rows of `columns` zeros. The result is indexed row first, while `at` takes
    // h first.
    std::vector<std::vector<uint32_t>> out{size_t(rows), std::vector<uint32_t>(size_t(columns))};
    for (int v = 0; v < rows; ++v)
        for (int h = 0; h < columns; ++h)
            out[size_t(v)][size_t(h)] = at(left + h, top + v);
    return out;
}

using RuleObjects = AreaWindowTest;

TEST_F(RuleObjects, TheHorizontalDividerIsADarkAndAWhiteRowFromLeftToRight)
{
    const auto divider = rule<horiz_divider_object>(kHorizDividerObject, OktRect{20, 10, 22, 16}, &palette_);
    draw_window_pass(*divider, kEverything);
    // Both ends of each line are drawn: columns 10 to 16.
    const uint32_t W = window_test::kWhite;
    // The sample starts one pixel above and left of the divider and ends one past it, so a line
    // drawn too long would show. The right edge, 16, is itself drawn, which makes seven columns
    // from a rectangle 6 wide.
    EXPECT_EQ(
        pixels_of(9, 19, 9, 4, &local_pixel),
        (std::vector<std::vector<uint32_t>>{{W, W, W, W, W, W, W, W, W},
                                            {W, kDark, kDark, kDark, kDark, kDark, kDark, kDark, W},
                                            {W, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, W},
                                            {W, W, W, W, W, W, W, W, W}}));
}

TEST_F(RuleObjects, TheHorizontalRailIsFourRowsNarrowingUpwards)
{
    window_test::paint(window_, 0x00FF00); // a background the white lines stand out from
    const auto rail = rule<horizontal_rail_object>(kHorizontalRailObject, OktRect{30, 10, 34, 18}, &palette_);
    draw_window_pass(*rail, kEverything);
    const uint32_t B = 0x00FF00;
    // Each row up from the bottom loses a pixel at both ends: 9, 7, 5 and 3 wide. The black row
    // runs from h 10 to 18, the right edge included.
    EXPECT_EQ(pixels_of(10, 30, 9, 4, &local_pixel),
              (std::vector<std::vector<uint32_t>>{
                  {B, B, B, kGrey, kGrey, kGrey, B, B, B},
                  {B, B, kWhite, kWhite, kWhite, kWhite, kWhite, B, B},
                  {B, kGrey, kGrey, kGrey, kGrey, kGrey, kGrey, kGrey, B},
                  {kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack}}));
}

TEST_F(RuleObjects, TheVerticalDividerIsADarkAndAWhiteColumnDownToTheBottom)
{
    window_test::paint(window_, 0x00FF00);
    const auto divider =
        rule<vertical_divider_object>(kVerticalDividerObject, OktRect{40, 50, 43, 52}, &palette_);
    draw_window_pass(*divider, kEverything);
    const uint32_t B = 0x00FF00;
    // Rows 40 to 43 are drawn and row 44 is not: the lines take in the bottom edge, 43, so bounds
    // 3 high give four rows.
    EXPECT_EQ(pixels_of(49, 40, 4, 5, &local_pixel),
              (std::vector<std::vector<uint32_t>>{{B, kDark, kWhite, B},
                                                  {B, kDark, kWhite, B},
                                                  {B, kDark, kWhite, B},
                                                  {B, kDark, kWhite, B},
                                                  {B, B, B, B}}));
    // The height becomes 28 whatever it was, here 3, with the top and the width kept: 40 + 28 =
    // 68.
    divider->FitToContent();
    EXPECT_EQ(divider->bounds, (OktRect{40, 50, 68, 52}));
    EXPECT_EQ(divider->draw_rect, divider->bounds);
}

TEST_F(RuleObjects, TheVerticalRailIsFourColumnsOfTheBoundsHeight)
{
    window_test::paint(window_, 0x00FF00);
    const auto rail = rule<vertical_rail_object>(kVerticalRailObject, OktRect{60, 70, 63, 74}, &palette_);
    draw_window_pass(*rail, kEverything);
    const uint32_t B = 0x00FF00;
    const std::vector<uint32_t> row{B, kGrey, kWhite, kGrey, kBlack, B};
    // Unlike the vertical divider, the rail stops short of its bottom edge: bounds from 60 to 63
    // give rows 60, 61 and 62. The sample takes in one pixel of ground on each side.
    EXPECT_EQ(pixels_of(69, 59, 6, 5, &local_pixel),
              (std::vector<std::vector<uint32_t>>{{B, B, B, B, B, B}, row, row, row, {B, B, B, B, B, B}}));
}

TEST_F(RuleObjects, OnlyTheVerticalRulesLookAtTheClip)
{
    const OktRect away{150, 150, 160, 160};
    const auto h_divider =
        rule<horiz_divider_object>(kHorizDividerObject, OktRect{20, 10, 22, 16}, &palette_);
    const auto h_rail =
        rule<horizontal_rail_object>(kHorizontalRailObject, OktRect{30, 10, 34, 18}, &palette_);
    const auto v_divider =
        rule<vertical_divider_object>(kVerticalDividerObject, OktRect{40, 50, 43, 52}, &palette_);
    const auto v_rail = rule<vertical_rail_object>(kVerticalRailObject, OktRect{60, 70, 63, 74}, &palette_);
    // Draw is called directly here and not through draw_window_pass, so the window has to be made
    // the current port first.
    OktSetPort(window_);
    // The clip misses all four rules. The horizontal ones draw and return true all the same; the
    // vertical ones return false.
    EXPECT_TRUE(h_divider->Draw(nullptr, away, kPassWindow));
    EXPECT_TRUE(h_rail->Draw(nullptr, away, kPassWindow));
    EXPECT_FALSE(v_divider->Draw(nullptr, away, kPassWindow));
    EXPECT_FALSE(v_rail->Draw(nullptr, away, kPassWindow));
    // One rule of each direction, with a clip that covers both, so the refusal comes from the
    // pass. The casts give the list a single pointer type.
    for (palette_obj* r :
         {static_cast<palette_obj*>(h_divider.get()), static_cast<palette_obj*>(v_rail.get())})
        EXPECT_FALSE(r->Draw(nullptr, kEverything, kPassOffscreen));
}

} // namespace rule_test
