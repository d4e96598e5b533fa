/*
 * Builds scroll bar objects from stored bytes, a header joined to a payload, and checks the
 * platform control each one creates. The first payload word decides whether the bar answers
 * clicks, so the helpers take it as their argument. ShowRange turns a range and a page size into
 * the control's maximum, value and highlight, while resizing, moving and changing the owner must
 * keep the control in step with the object. The objects are built on the fixture's palette and go
 * back to it when a test has lent them to another owner.
 */
#include "palettes/scroll_bar_object.h"

#include <gtest/gtest.h>

#include "platform/okt_controls.h"
#include "tests/palettes/slider_text_fixture.h"

namespace slider_text_test {
namespace {

constexpr OktRect kBar{0, 300, 100, 316};

// The two counted strings fill 64 bytes each, so the payload is 2 + 64 + 64 + 2 = 132 bytes, the
// size the first test expects back.
StoredBytes bar_payload(int16_t click_word)
{
    StoredBytes p;
    p.s16(click_word).counted("Nothing Listed", 64).counted("", 64).s16(0x4321);
    return p;
}

std::vector<uint8_t> bar_bytes(int16_t click_word)
{
    StoredHeader h;
    h.type = kScrollBarObject;
    h.bounds = kBar;
    h.draw_rect = kBar;
    return joined(stored_header(h), bar_payload(click_word));
}

using ScrollBar = PaletteWindowTest;

TEST_F(ScrollBar, WritesItsPayloadBackAndStartsHiddenAndEmpty)
{
    const std::vector<uint8_t> bytes = bar_bytes(-1);
    const auto bar = build<scroll_bar_object>(bytes, &palette_);
    EXPECT_EQ(bar->PayloadSize(), 132u);
    EXPECT_EQ(written(*bar), bytes);
    ASSERT_NE(bar->control(), nullptr);
    EXPECT_FALSE(bar->control()->visible);
    EXPECT_EQ(bar->control()->procID, kOktScrollBarProc);
    EXPECT_EQ(bar->control()->bounds, kBar);
    EXPECT_EQ(OktGetControlMaximum(bar->control()), 0);
}

struct RangeCase {
    const char* name;
    int16_t minimum, maximum, value, page;
    int16_t want_maximum, want_value;
    uint8_t want_hilite;
};

// A page smaller than the maximum leaves 50 - 10 = 40 positions to scroll and keeps the value 12.
// Once the page reaches the maximum, both maximum and value become 0 and the control goes
// inactive.
const RangeCase kRanges[] = {
    {"PageBelowTheMaximum", 0, 50, 12, 10, 40, 12, kOktControlActive},
    {"PageAsLargeAsTheMaximum", 0, 50, 12, 50, 0, 0, kOktControlInactive},
    {"PageAboveTheMaximum", 0, 50, 12, 80, 0, 0, kOktControlInactive},
    {"NothingToShow", 0, 0, 0, 0, 0, 0, kOktControlInactive},
};

class ScrollBarRange : public ScrollBar, public testing::WithParamInterface<RangeCase> {};

TEST_P(ScrollBarRange, APageThatCoversTheRangeLeavesItInactiveWithMaximumZero)
{
    const RangeCase& c = GetParam();
    const auto bar = build<scroll_bar_object>(bar_bytes(-1), &palette_);
    bar->ShowRange(c.minimum, c.maximum, c.value, c.page);
    EXPECT_EQ(OktGetControlMaximum(bar->control()), c.want_maximum);
    EXPECT_EQ(OktGetControlValue(bar->control()), c.want_value);
    EXPECT_EQ(bar->control()->hilite, c.want_hilite);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarRange, testing::ValuesIn(kRanges),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(ScrollBar, AnyOtherClickWordIgnoresClicks)
{
    const auto bar = build<scroll_bar_object>(bar_bytes(0), &palette_);
    // The point lies in the middle of the bar, 300 to 316 across and 0 to 100 down, so the refusal
    // comes from the click word 0 and not from a missed hit.
    EXPECT_FALSE(click(*bar, 308, 50, {[] { release_at(308, 50); }}));
}

TEST_F(ScrollBar, ResizingMovesAndSizesTheControlToTheBounds)
{
    StoredHeader h;
    h.type = kScrollBarObject;
    h.flags = kObjClickable | kObjAnchorLeftStays | kObjAnchorBottomFollows | kObjAnchorTopStays;
    h.bounds = kBar;
    h.draw_rect = kBar;
    const auto bar = build<scroll_bar_object>(joined(stored_header(h), bar_payload(-1)), &palette_);
    // The second argument is the change in height: the top stays, the bottom follows, 100 to 140.
    bar->Resize(0, 40);
    EXPECT_EQ(bar->bounds, (OktRect{0, 300, 140, 316}));
    EXPECT_EQ(bar->control()->bounds, bar->bounds);
    // Horizontal comes first here: left 300 - 10 = 290, top 0 + 5 = 5.
    bar->MoveRectsBy(-10, 5);
    EXPECT_EQ(bar->control()->bounds, (OktRect{5, 290, 145, 306}));
}

TEST_F(ScrollBar, ANewOwnerGetsTheControlAgainWithItsRangeAndHidden)
{
    const auto bar = build<scroll_bar_object>(bar_bytes(-1), &palette_);
    bar->ShowRange(0, 50, 12, 10);
    // Shown first, so that finding the control hidden after the change of owner means something.
    bar->SetVisible(true);
    OktWindowRecord* other = open(OktRect{200, 100, 300, 500});
    PaletteRecord second;
    second.window = other;
    bar->SetOwner(&second);
    ASSERT_NE(bar->control(), nullptr);
    EXPECT_EQ(bar->control()->owner, other);
    EXPECT_EQ(OktGetControlMaximum(bar->control()), 40);
    EXPECT_EQ(OktGetControlValue(bar->control()), 12);
    EXPECT_FALSE(bar->control()->visible);
    // The record second is declared after bar and destroyed before it, so bar must return to the
    // fixture's palette first.
    bar->SetOwner(&palette_);
}

} // namespace
} // namespace slider_text_test
