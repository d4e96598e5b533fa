// Picking the floater under a point, selecting floaters, moving them by an
// offset and their window bounds.
#include "layers/floater_picking.h"

#include "layers/layer_adjuster.h"

#include <gtest/gtest.h>

#include "platform/okt_events.h"
#include "platform/okt_menus.h"
#include "shell/general_prefs.h"
#include "tests/layers/floater_moves_fixture.h"

namespace {

// Lays out floaters with known rectangles and checks which one a point hits, which ones become
// selected and where an offset leaves them. Rectangles are written top, left, bottom, right.
// pick() wraps a picture point in a mouse event for floater_under_point, and that search runs only
// while auto_select_layer is on, so SetUp turns it on. The preference is shared, so TearDown puts
// the old value back. Selections are compared through tree(), which lists floaters back to front,
// with a star after a selected one and a group's members in brackets.
class FloaterPicking : public FloaterMovesTest {
  protected:
    void SetUp() override
    {
        FloaterMovesTest::SetUp();
        saved_auto_select_ = general_prefs().auto_select_layer;
        general_prefs().auto_select_layer = 1;
    }
    void TearDown() override
    {
        general_prefs().auto_select_layer = saved_auto_select_;
        FloaterMovesTest::TearDown();
    }
    FloaterRecord* pick(int16_t x, int16_t y)
    {
        OktEventRecord event;
        // OktPoint takes the vertical coordinate first, hence y before x.
        event.where = OktPoint{y, x}; // window and picture coincide
        // The 9 is there to be overwritten: the check below demands a 0 on every pick, also when
        // no floater is hit.
        uint8_t text_hit = 9;
        FloaterRecord* floater = floater_under_point(&event, document_, &text_hit);
        EXPECT_EQ(text_hit, 0);
        return floater;
    }
    uint8_t saved_auto_select_ = 0;
};

// Back (A) to front (D), all over the same spot; each case spoils the front
// ones and names the floater picked at (50, 50).
struct PassCase {
    const char* name;
    // Gets D first and then C, the reverse of the order in which they are created.
    void (*spoil)(FloaterRecord* front, FloaterRecord* second);
    const char* picked;
};

const PassCase kPassCases[] = {
    {"Frontmost", [](FloaterRecord*, FloaterRecord*) {}, "D"},
    {"OpacityZero", [](FloaterRecord* d, FloaterRecord*) { d->opacity = 0; }, "C"},
    {"Hidden", [](FloaterRecord* d, FloaterRecord*) { d->flags |= kFloaterHidden; }, "C"},
    {"Locked", [](FloaterRecord* d, FloaterRecord*) { d->flags |= kFloaterLocked; }, "C"},
    {"HiddenAndLocked",
     [](FloaterRecord* d, FloaterRecord* c) {
         d->flags |= kFloaterHidden;
         c->flags |= kFloaterLocked;
     },
     "B"},
    // A floater that uses its transparency is passed over where its pixel is
    // fully transparent (top byte 255), and picked where it is not.
    {"TransparentPixel", [](FloaterRecord* d, FloaterRecord*) { d->mask_in_use = 1; }, "C"},
    // Inverted masking: top byte 0 is the transparent one, so the point
    // (255) shows and D is picked, and D's fill (0) is passed over.
    {"InvertedMasking",
     [](FloaterRecord* d, FloaterRecord*) {
         // The picked point of D has top byte 255. Plain masking would hide it, as in the case
         // before, but inverted masking shows it.
         d->mask_in_use = 1;
         d->mask_inverted = 1;
     },
     "D"},
};

class FloaterPickingPasses : public FloaterPicking, public testing::WithParamInterface<PassCase> {};

TEST_P(FloaterPickingPasses, PassesOverWhatCannotBePickedEvenInsideItsBounds)
{
    // The four rectangles are nested and all contain (50, 50), so the name picked tells exactly
    // how many floaters were passed over.
    image("A", OktRect{0, 0, 100, 100});
    image("B", OktRect{20, 20, 80, 80});
    FloaterRecord* c = image("C", OktRect{40, 40, 60, 60});
    FloaterRecord* d = image("D", OktRect{45, 45, 55, 55});
    // D is opaque (top byte 0) except at the picked point itself.
    put_pixel(d, 50, 50, 0xFF123456u);
    GetParam().spoil(d, c);
    EXPECT_EQ(name_of(pick(50, 50)), GetParam().picked);
}

INSTANTIATE_TEST_SUITE_P(Cases, FloaterPickingPasses, testing::ValuesIn(kPassCases),
                         [](const testing::TestParamInfo<PassCase>& param_info) {
                             return param_info.param.name;
                         });

TEST_F(FloaterPicking, InvertedMaskingPassesOverTheFillTopByteZero)
{
    image("C", OktRect{40, 40, 60, 60});
    FloaterRecord* d = image("D", OktRect{45, 45, 55, 55});
    d->mask_in_use = 1;
    d->mask_inverted = 1;
    // (47, 47) lies inside D, but there D has its fill with top byte 0, which inverted masking
    // makes transparent, so the pick falls through to C.
    EXPECT_EQ(name_of(pick(47, 47)), "C");
}

TEST_F(FloaterPicking, OutsideEveryFloaterNothingIsPicked)
{
    image("A", OktRect{10, 10, 20, 20});
    EXPECT_EQ(pick(25, 25), nullptr);
    // The bounds are half-open: right and bottom edges are outside.
    EXPECT_EQ(pick(20, 15), nullptr);
    EXPECT_EQ(name_of(pick(19, 19)), "A");
}

TEST_F(FloaterPicking, InsideAGroupTheMembersArePicked)
{
    FloaterRecord* g = group("G", false);
    image("A", OktRect{0, 0, 30, 30}, 0x00AA0000u, g);
    image("B", OktRect{60, 60, 90, 90}, 0x00AA0000u, g);
    // The group is collapsed, yet the pick gives the member B and not the group.
    EXPECT_EQ(name_of(pick(70, 70)), "B");
    // The lock of a collapsed group's row counts for its members.
    g->flags |= kFloaterLocked;
    EXPECT_EQ(pick(70, 70), nullptr);
}

TEST_F(FloaterPicking, WithAutoSelectOffTheCurrentFloaterIsKept)
{
    FloaterRecord* a = image("A", OktRect{0, 0, 10, 10});
    image("B", OktRect{50, 50, 60, 60});
    general_prefs().auto_select_layer = 0;
    set_current_floater(document_, a);
    // (55, 55) lies inside B and outside A. With the preference off the point plays no part and
    // the current floater comes back.
    EXPECT_EQ(pick(55, 55), a);
}

TEST_F(FloaterPicking, SelectByNamePassesOverHiddenLockedAndGroups)
{
    FloaterRecord* back = image("Sky", OktRect{0, 0, 10, 10});
    FloaterRecord* front = image("Sky", OktRect{0, 0, 10, 10});
    group("Trees", true);
    static const uint8_t kSky[] = {3, 'S', 'k', 'y'};
    static const uint8_t kTrees[] = {5, 'T', 'r', 'e', 'e', 's'};
    // Each step rules out one more match: the front "Sky" is found first, the back one once the
    // front is hidden, and none once the back one is locked. "Trees" matches only a group, which
    // does not count.
    EXPECT_EQ(select_floater_by_name(kSky), front); // walked from the front
    front->flags |= kFloaterHidden;
    EXPECT_EQ(select_floater_by_name(kSky), back);
    back->flags |= kFloaterLocked;
    EXPECT_EQ(select_floater_by_name(kSky), nullptr);
    EXPECT_EQ(select_floater_by_name(kTrees), nullptr);
}

TEST_F(FloaterPicking, OffsetMovesAGroupWithItsMembers)
{
    FloaterRecord* g = group("G", true);
    FloaterRecord* a = image("A", OktRect{10, 20, 30, 40}, 0x00AA0000u, g);
    compute_group_bounds(g);
    const uint32_t before = pixel_of(a, 25, 15);
    // The offset is horizontal first, then vertical: left 20 + 7 = 27 and top 10 - 3 = 7. The
    // member's h and v must follow its left and top, and the group's bounds must follow the
    // member.
    ASSERT_TRUE(offset_floater(g, 7, -3));
    EXPECT_EQ(a->bounds, (OktRect{7, 27, 27, 47}));
    EXPECT_EQ(a->h, 27);
    EXPECT_EQ(a->v, 7);
    EXPECT_EQ(g->bounds, (OktRect{7, 27, 27, 47}));
    // The pixels travel with the floater.
    EXPECT_EQ(pixel_of(a, 32, 12), before);
}

TEST_F(FloaterPicking, AMoveThatWouldLeaveSixteenBitsIsRefusedNotWrapped)
{
    FloaterRecord* g = group("G", true);
    FloaterRecord* a = image("A", OktRect{0, 0, 10, 10}, 0x00AA0000u, g);
    FloaterRecord* b = image("B", OktRect{0, 32700, 10, 32760}, 0x00AA0000u, g);
    compute_group_bounds(g);
    // 32760 + 10 = 32770 does not fit. A would have had room, but it must stay put too: a refused
    // move leaves no member shifted on its own.
    EXPECT_FALSE(offset_floater(g, 10, 0)); // B's right edge would pass 32767
    EXPECT_EQ(a->bounds, (OktRect{0, 0, 10, 10}));
    EXPECT_EQ(b->bounds, (OktRect{0, 32700, 10, 32760}));
    // 32760 + 7 = 32767 is the last value that fits, so the limit itself is allowed.
    EXPECT_TRUE(offset_floater(g, 7, 0));
    EXPECT_EQ(b->bounds.right, 32767);
    // A is moved by itself here. Its top goes from 0 to -32768, the lowest 16-bit value, and one
    // step further is refused. Its left edge of 7 comes from the group move before.
    EXPECT_TRUE(offset_floater(a, 0, -32768));
    EXPECT_EQ(a->bounds.top, -32768);
    EXPECT_FALSE(offset_floater(a, 0, -1));
    EXPECT_EQ(a->bounds, (OktRect{-32768, 7, -32758, 17}));
}

TEST_F(FloaterPicking, VisualBoundsGrowByTheHandleMargin)
{
    FloaterRecord* a = image("A", OktRect{10, 20, 30, 40});
    FloaterRecord* g = group("G", true);
    // The group has no members to take bounds from, so they are set by hand.
    g->bounds = OktRect{10, 20, 30, 40};
    OktRect out{};
    get_floater_visual_bounds(document_, a, &out);
    // The margin is 2 on each side for an image and 4 for a group: top 10 becomes 8 here and 6
    // below.
    EXPECT_EQ(out, (OktRect{8, 18, 32, 42}));
    get_floater_visual_bounds(document_, g, &out);
    EXPECT_EQ(out, (OktRect{6, 16, 34, 44}));
}

TEST_F(FloaterPicking, ShiftClickOnASelectedFloaterDeselectsIt)
{
    FloaterRecord* a = image("A", OktRect{0, 0, 10, 10});
    FloaterRecord* b = image("B", OktRect{20, 20, 30, 30});
    // The fourth argument is the Shift state: 0 selects the floater alone, 1 adds it to the
    // selection or takes it out.
    select_floater(document_, a, 1, 0, 1);
    select_floater(document_, b, 1, 1, 1);
    EXPECT_EQ(tree(), "A* B*");
    EXPECT_EQ(current(), "B");
    // B was the current floater, so taking it out hands that role to A, which is still selected.
    // When A goes as well, the canvas becomes current.
    select_floater(document_, b, 1, 1, 1);
    EXPECT_EQ(tree(), "A* B");
    EXPECT_EQ(current(), "A");
    select_floater(document_, a, 1, 1, 1);
    EXPECT_EQ(tree(), "A B");
    EXPECT_EQ(current(), "canvas");
    // Without Shift a click selects the floater alone.
    select_floater(document_, a, 1, 0, 1);
    select_floater(document_, b, 1, 0, 1);
    EXPECT_EQ(tree(), "A B*");
}

TEST_F(FloaterPicking, TheAdjusterMenuListsTheFloatersUnderThePointFrontFirst)
{
    image("A", OktRect{0, 0, 50, 50});
    image("Elsewhere", OktRect{60, 60, 70, 70});
    image("B^(/;", OktRect{10, 10, 40, 40}); // metacharacters stay in the name
    image("H", OktRect{0, 0, 50, 50})->flags |= kFloaterHidden;
    static const uint8_t kTitle[] = {1, 'x'};
    static const uint8_t kItem[] = {4, 'I', 't', 'e', 'm'};
    OktMenuHandle menu = OktNewMenu(3001, kTitle);
    ASSERT_NE(menu, nullptr);
    OktAppendMenu(menu, kItem);
    OktEventRecord event;
    event.where = OktPoint{20, 20};
    // The count passed in is that of the items already there, and the new ones follow them. Item 1
    // stays "Item", B and A take 2 and 3, and the canvas comes last. "Elsewhere" is not under the
    // point and H is hidden, so the total is 4.
    EXPECT_EQ(list_floaters_under_point(&event, menu, OktCountMenuItems(menu)), menu);
    const auto text = [&](int16_t item) {
        uint8_t name[256] = {};
        OktGetMenuItemText(menu, item, name);
        return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
    };
    ASSERT_EQ(OktCountMenuItems(menu), 4);
    EXPECT_EQ(text(2), "B^(/;");
    EXPECT_EQ(text(3), "A");
    EXPECT_EQ(text(4), "Canvas"); // string list 400 item 123
    OktDeleteMenu(3001);
    OktDisposeMenu(menu);
}

TEST_F(FloaterPicking, PublishedBoundsAreTheSelectedFloatersUnion)
{
    FloaterRecord* a = image("A", OktRect{10, 20, 30, 40});
    image("B", OktRect{0, 0, 5, 5});
    FloaterRecord* c = image("C", OktRect{50, 5, 60, 45});
    select_floater(document_, a, 1, 0, 1);
    select_floater(document_, c, 1, 1, 1);
    publish_selected_floaters_bounds(false);
    // The union takes top 10 from A, left 5 from C, and bottom 60 and right 45 from C. B is not
    // selected; had it counted, top and left would be 0.
    EXPECT_EQ(g_selected_floaters_bounds, (OktRect{10, 5, 60, 45}));
    // The window rectangle is the same union grown by the image margin of 2 on each side.
    EXPECT_EQ(g_selected_floaters_window_rect, (OktRect{8, 3, 62, 47}));
}

TEST_F(FloaterPicking, ARubberBandSelectsWhatItMeetsAndTogglesWithShift)
{
    image("A", OktRect{0, 0, 10, 10});
    image("B", OktRect{20, 20, 30, 30});
    FloaterRecord* hidden = image("H", OktRect{20, 20, 30, 30});
    hidden->flags |= kFloaterHidden;
    FloaterRecord* g = group("G", true);
    image("M", OktRect{25, 25, 35, 35}, 0x00AA0000u, g);
    image("Far", OktRect{100, 100, 110, 110});
    // The band need only overlap a floater: it covers 5 to 10 of A, 20 to 26 of B and just 25 to
    // 26 of M. The hidden H is passed over, and the expanded group G is left unselected while its
    // member M is taken.
    select_floaters_in_rect(document_, OktRect{5, 5, 26, 26}, 0);
    EXPECT_EQ(tree(), "A* B* H G(M*) Far");
    EXPECT_EQ(current(), "M"); // the first selected in row order (front first)
    // With Shift a band toggles what it meets: A and B go; then A and Far come.
    select_floaters_in_rect(document_, OktRect{0, 0, 21, 200}, 1);
    EXPECT_EQ(tree(), "A B H G(M*) Far");
    select_floaters_in_rect(document_, OktRect{0, 0, 2, 2}, 1);
    select_floaters_in_rect(document_, OktRect{105, 105, 106, 106}, 1);
    EXPECT_EQ(tree(), "A* B H G(M*) Far*");
    EXPECT_EQ(current(), "Far");
}

} // namespace
