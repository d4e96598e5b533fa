// Icon groups: the icons' payloads, how they join their icon group and
// switch group, what only a switch group's current member does, the
// switch-group triangle, double clicks by time and distance, and a hold on
// a switch group that offers the flyout instead of selecting.
#include <memory>

#include <gtest/gtest.h>

#include "palettes/palette_records.h"
#include "palettes/rect_rb_icon_object.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "script/command_binding.h"
#include "script/state_binding.h"
#include "tests/palettes/button_fixture.h"

namespace icon_group_test {
namespace {

using namespace button_fixture;

// The side of an icon in pixels, shared by the rectangles and the test picture so that the picture
// covers the face exactly.
constexpr int16_t kSide = 28;

// The fixed part takes 2 + 4 * 1 + 3 * 2 = 12 bytes, and the two counted strings fill the other
// 128 of the 140. Its words lie at offsets 0, 6, 8 and 10, which the byte swapping cases list.
Bytes icon_payload(uint8_t selected, int8_t disabled, int16_t index)
{
    Bytes p;
    put16(p, -1); // picture
    put8(p, 0);   // reserved
    put8(p, selected);
    put8(p, uint8_t(disabled));
    put8(p, 0); // pressed
    put16(p, index);
    put16(p, 0x0102); // kept word
    put16(p, -1);     // written -1
    put_counted(p, "Tip text");
    put_counted(p, kState);
    return p;
}

// The second picture is appended after everything else, so its word is at offset 140 and the size
// becomes 142.
Bytes icon_x_payload(int16_t index)
{
    Bytes p = icon_payload(0, 0, index);
    put16(p, 0x0304); // second picture
    return p;
}

// The icons stand 30 apart and are 28 wide, so 2 pixels separate them: icon 1 spans 130 to 158 and
// its center is at 144 across, 114 down.
OktRect icon_rect(int i)
{
    return OktRect{100, int16_t(100 + 30 * i), int16_t(100 + kSide), int16_t(100 + 30 * i + kSide)};
}
OktPoint center_of(int i)
{
    const OktRect r = icon_rect(i);
    return OktPoint{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
}

struct IconPayloadCase {
    const char* name;
    int16_t type;
    size_t documented_size;
    Bytes payload;
    // The offsets of the 16-bit words, the places where the two byte orders differ. Single bytes
    // and the strings read the same in both.
    std::vector<size_t> words;
};

class IconPayloads : public testing::TestWithParam<IconPayloadCase> {
  protected:
    // Reading an icon can bind its state name in a table shared by the whole program, so the
    // bindings are dropped after each case.
    void TearDown() override { clear_state_bindings(); }
};

TEST_P(IconPayloads, WriteBackTheAuthoredBytes)
{
    const IconPayloadCase& c = GetParam();
    // Checks the hand-built bytes first, so that a slip in the test's payload is not taken for an
    // error of the class.
    ASSERT_EQ(c.payload.size(), c.documented_size);
    const Bytes stored = joined(header(20, c.type, kKeepPlace, icon_rect(0), "Icon"), c.payload);
    std::unique_ptr<palette_obj> icon =
        c.type == kRectRbIconXObject
            ? std::unique_ptr<palette_obj>(read_object<rect_rb_icon_X_object>(stored))
            : std::unique_ptr<palette_obj>(read_object<rect_rb_icon_object>(stored));
    EXPECT_EQ(icon->PayloadSize(), c.documented_size);
    // The second argument picks the byte order: 1 must give back the authored bytes, and 0 the
    // same bytes with just the listed words swapped.
    EXPECT_EQ(payload_of(*icon, 1), c.payload);
    EXPECT_EQ(payload_of(*icon, 0), swapped_words(c.payload, c.words));
    EXPECT_EQ(icon->flags & kObjHotTracking, 0u) << "an icon in no group does not track the mouse";
}

INSTANTIATE_TEST_SUITE_P(
    Classes, IconPayloads,
    testing::Values(IconPayloadCase{"icon", kRectRbIconObject, 140, icon_payload(1, 0, 3), {0, 6, 8, 10}},
                    IconPayloadCase{
                        "icon_x", kRectRbIconXObject, 142, icon_x_payload(3), {0, 6, 8, 10, 140}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Icons 20 to 24 of one icon group in a row; 22 and 23 also form a switch
// group (22 its current member); 24 is a hidden flyout member. 20 starts
// selected.
class IconGroup : public ButtonTest {
  protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        // Members are found by id, so 20 with a count of 5 covers ids 20 to 24, and 22 with a
        // count of 2 covers 22 and 23. Icons 22 and 23 therefore belong to both groups.
        icons_group_.first_member_id = 20;
        icons_group_.member_count = 5;
        icons_group_.selected_index = 0;
        // A value of -1 is needed for clicks to work; one of the refused cases below sets it to 0
        // and the click is not taken.
        icons_group_.group_number = -1;
        pstr_copy_to_str63(icons_group_.command_name, Text(kCommand));
        switch_group_.first_member_id = 22;
        switch_group_.member_count = 2;
        switch_group_.group_flags = kGroupMade | kGroupSwitch;
        // Both groups must be in the queue before an icon is read, since an icon looks for its
        // groups while it is being read.
        groups_.insert_first(&icons_group_);
        groups_.insert_first(&switch_group_);
        for (int i = 0; i < 5; ++i) {
            const auto id = int16_t(20 + i);
            const Bytes header_bytes = header(id, i == 4 ? kRectRbIconXObject : kRectRbIconObject,
                                              kKeepPlace | kObjClickable, icon_rect(i), "Icon");
            if (i == 4)
                icons_[i] = read_object<rect_rb_icon_X_object>(joined(header_bytes, icon_x_payload(4)),
                                                               &groups_, &palette_);
            else
                icons_[i] = read_object<rect_rb_icon_object>(
                    joined(header_bytes, icon_payload(i == 0 ? 1 : 0, 0, int16_t(i))), &groups_, &palette_);
            // The payload names no picture (-1), so one is supplied here. Being transparent, it
            // leaves the theme's face and the triangle visible to the pixel checks.
            icons_[i]->picture.reset(clear_picture());
            palette_.objects.insert_first(icons_[i].get());
        }
        // The last click is kept outside the fixture. Left over from another test, it could turn
        // the first click here into a double one.
        last_icon_click() = IconClick{};
    }
    void TearDown() override
    {
        for (auto& icon : icons_) {
            // The icons are linked into the palette's list without being owned by it, so each is
            // taken out before it is freed. The groups, which are members of the fixture, leave
            // their queue after that.
            icon->unlink();
            icon.reset();
        }
        icons_group_.unlink();
        switch_group_.unlink();
        last_icon_click() = IconClick{};
        ButtonTest::TearDown();
    }
    // A wholly transparent picture, so that the face shows as the theme draws it.
    static PixelMapHandle clear_picture()
    {
        PixelMapHandle map = pixmap_new(kSide, kSide);
        const OktRect all{0, 0, kSide, kSide};
        pixmap_fill_rect(map, &all, 0xFF000000);
        // The release is posted at the press point, so the click counts as finished inside the
        // icon.
        return map;
    }
    // A click on icon i released where it was pressed.
    bool click_icon(int i) { return click(*icons_[i], center_of(i), release_at(center_of(i))); }

    PaletteRecord palette_;
    TQueue groups_;
    RadioGroupRecord icons_group_;
    RadioGroupRecord switch_group_;
    std::unique_ptr<rect_rb_icon_object> icons_[5];
};

TEST_F(IconGroup, IconsJoinTheirGroupsAndOnlyTheFirstBinds)
{
    // Icon 0 was read with `selected` at 1, which makes it the icon group's current member.
    EXPECT_EQ(icons_group_.selected_member, icons_[0].get());
    EXPECT_EQ(switch_group_.selected_member, icons_[2].get());
    EXPECT_EQ(switch_group_.selected_index, 22) << "a switch group's value is its current member's id";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(icons_[i]->radio.group, &icons_group_);
        EXPECT_EQ(icons_[i]->radio.switch_group, i == 2 || i == 3 ? &switch_group_ : nullptr);
        EXPECT_NE(icons_[i]->flags & kObjHotTracking, 0u);
        EXPECT_EQ(icons_[i]->corner, (OktPoint{icon_rect(i).top, icon_rect(i).left}));
    }
    // The arguments are across, then down, while a point is written down, then across: 5 and -3
    // add 5 to the left and take 3 from the top. The move is undone so that the later checks see
    // the icon in its place.
    icons_[1]->MoveRectsBy(5, -3);
    EXPECT_EQ(icons_[1]->corner, (OktPoint{int16_t(icon_rect(1).top - 3), int16_t(icon_rect(1).left + 5)}));
    icons_[1]->MoveRectsBy(-5, 3);
    const int angle = state_id_from_name(kState);
    // All five payloads carry the same state name, yet one object is bound: the first stands for
    // the whole group.
    EXPECT_EQ(state_object_at(angle, 0), icons_[0].get());
    EXPECT_EQ(state_object_at(angle, 1), nullptr);
    // Setting the state to 1 through icon 0 selects icon 1 and clears icon 0, so the single
    // binding reaches every member by its index.
    set_state_value(angle, 1, false);
    EXPECT_EQ(icons_group_.selected_index, 1);
    EXPECT_EQ(icons_[1]->radio.selected, 1);
    EXPECT_EQ(icons_[0]->radio.selected, 0);
}

TEST_F(IconGroup, OnlyTheSwitchGroupsCurrentMemberDrawsAndHits)
{
    const OktRect clip{0, 0, 400, 640};
    EXPECT_TRUE(icons_[2]->Draw(nullptr, clip, kPassWindow));
    // Icons 22 and 23 are alternatives for one place on the palette, so the one that is not
    // current must neither draw nor be found under the mouse.
    EXPECT_FALSE(icons_[3]->Draw(nullptr, clip, kPassWindow));
    EXPECT_FALSE(icons_[4]->Draw(nullptr, clip, kPassWindow)) << "a flyout member never draws";
    EXPECT_EQ(icons_[2]->FindObjectAt(center_of(2)), icons_[2].get());
    EXPECT_EQ(icons_[3]->FindObjectAt(center_of(3)), nullptr);
    EXPECT_FALSE(click_icon(3));
    EXPECT_TRUE(sent().empty());

    // The two groups count differently: the icon group by index, the switch group by id. The value
    // 22 passed here becomes 22 + 1 = 23, the id of icons_[3].
    icons_[3]->SetIndexValue(int16_t(23 - 1), false); // the switch group takes value + 1
    EXPECT_EQ(switch_group_.selected_index, 23);
    EXPECT_TRUE(icons_[3]->Draw(nullptr, clip, kPassWindow));
    EXPECT_FALSE(icons_[2]->Draw(nullptr, clip, kPassWindow));
    EXPECT_EQ(icons_[2]->FindObjectAt(center_of(2)), nullptr);
    EXPECT_EQ(icons_[3]->FindObjectAt(center_of(3)), icons_[3].get());
}

TEST_F(IconGroup, ASwitchGroupIconCarriesTheTriangle)
{
    const OktRect clip{0, 0, 400, 640};
    ASSERT_TRUE(icons_[2]->Draw(nullptr, clip, kPassWindow));
    ASSERT_TRUE(icons_[1]->Draw(nullptr, clip, kPassWindow));
    // Lines (r-4, b-4) to (r-2, b-4), to (r-3, b-3) and back.
    const auto triangle_at = [](int i) {
        const OktRect r = icon_rect(i);
        std::vector<uint32_t> got;
        // Reads 4 rows of 5 pixels, from 5 to 2 above the bottom and from 5 to 1 left of the right
        // edge, so the result is laid out as it looks, with an empty margin around the triangle.
        for (int dv = 5; dv >= 2; --dv)
            for (int dh = 5; dh >= 1; --dh)
                got.push_back(window_test::pixel(r.right - dh, r.bottom - dv) == 0x222222 ? 1 : 0);
        return got;
    };
    EXPECT_EQ(triangle_at(2), (std::vector<uint32_t>{0, 0, 0, 0, 0, //
                                                     0, 1, 1, 1, 0, // b - 4
                                                     0, 0, 1, 0, 0, // b - 3
                                                     0, 0, 0, 0, 0}));
    EXPECT_EQ(triangle_at(1), std::vector<uint32_t>(20, 0)) << "an icon outside a switch group has none";
}

struct RefusedCase {
    const char* name;
    // Changes one thing about an icon or its group that would otherwise take a click. A plain
    // function pointer is enough because the lambdas capture nothing.
    void (*set_up)(rect_rb_icon_object& icon, RadioGroupRecord& group);
};

const RefusedCase kRefusedCases[] = {
    {"disabled", [](rect_rb_icon_object& icon, RadioGroupRecord&) { icon.radio.disabled = 1; }},
    {"hidden", [](rect_rb_icon_object& icon, RadioGroupRecord&) { icon.radio.disabled = -1; }},
    {"menu_capture", [](rect_rb_icon_object&, RadioGroupRecord&) { menu_capture_mode = true; }},
    {"group_word_not_minus_one",
     [](rect_rb_icon_object&, RadioGroupRecord& group) { group.group_number = 0; }},
    {"no_icon_group", [](rect_rb_icon_object& icon, RadioGroupRecord&) { icon.radio.group = nullptr; }},
};

class RefusedClicks : public IconGroup, public testing::WithParamInterface<RefusedCase> {
  protected:
    // The capture mode is a global and not part of the fixture, so it is switched off here for the
    // tests that follow.
    void TearDown() override
    {
        menu_capture_mode = false;
        IconGroup::TearDown();
    }
};

TEST_P(RefusedClicks, TakeNothingAndSendNothing)
{
    GetParam().set_up(*icons_[1], icons_group_);
    EXPECT_FALSE(click_icon(1));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(icons_[1]->radio.pressed, 0);
    // Beyond the refused answer, the selection must stay with icon 0 and no pressed mark may be
    // left behind.
    EXPECT_EQ(icons_group_.selected_member, icons_[0].get());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedClicks, testing::ValuesIn(kRefusedCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(IconGroup, AClickSelectsTheIconAndSendsTheGroupsCommand)
{
    EXPECT_TRUE(click_icon(1));
    EXPECT_EQ(icons_group_.selected_index, 1);
    EXPECT_EQ(icons_group_.selected_member, icons_[1].get());
    EXPECT_EQ(icons_[1]->radio.selected, 1);
    EXPECT_EQ(icons_[1]->radio.pressed, 0);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].name, kCommand);
    EXPECT_EQ(sent()[0].source, icons_[1].get());

    // The press itself was taken, so the answer is still true; the release outside cancels the
    // selection and the command, and the count stays at 1.
    EXPECT_TRUE(click(*icons_[0], center_of(0), release_at(OktPoint{300, 300})));
    EXPECT_EQ(sent().size(), 1u) << "released outside: nothing";
    EXPECT_EQ(icons_group_.selected_index, 1);
}

// The second click against the last icon click: ticks later and pixels away.
struct DoubleCase {
    const char* name;
    // Unsigned like the tick count it is taken from. The value uint32_t(-3) wraps, so subtracting
    // it puts the last click 3 ticks after the press.
    uint32_t ticks;
    int16_t dh, dv;
    bool is_double;
};

// The limits are tested from both sides: 15 ticks count and 16 do not, 2 pixels count and 3 do
// not, each direction on its own. The negative case would fail if the time difference were
// compared as a plain unsigned number, which would be huge.
const DoubleCase kDoubleCases[] = {
    {"15_ticks_2_pixels", 15, 2, 2, true},
    {"same_tick_same_point", 0, 0, 0, true},
    {"15_ticks_2_pixels_up_left", 15, -2, -2, true},
    // The press was queued while the last click's release was still being
    // handled, so the last click is stamped 3 ticks after it.
    {"press_stamped_before_the_last_release", uint32_t(-3), 0, 0, true},
    {"16_ticks", 16, 2, 2, false},
    {"3_pixels_across", 15, 3, 0, false},
    {"3_pixels_down", 15, 0, 3, false},
};

class DoubleClicks : public IconGroup, public testing::WithParamInterface<DoubleCase> {};

TEST_P(DoubleClicks, ComeWithinFifteenTicksAndThreePixels)
{
    const DoubleCase& c = GetParam();
    const OktPoint at = center_of(1);
    // An icon not named "Tool" has no double-click procedure: a double click
    // then neither selects nor sends.
    EXPECT_TRUE(click_after(*icons_[1], at, release_at(at), [&c](OktEventRecord& down) {
        // The last click is built backwards from the actual press, so the distance in time and
        // place is exact however long the test takes to get there.
        last_icon_click() = IconClick{OktPoint{int16_t(down.where.v - c.dv), int16_t(down.where.h - c.dh)},
                                      down.when - c.ticks};
    }));
    EXPECT_EQ(sent().size(), c.is_double ? 0u : 1u);
    EXPECT_EQ(icons_group_.selected_index, c.is_double ? 0 : 1);
    // This holds in the double cases too: the release is recorded whether or not the click
    // selected anything.
    EXPECT_EQ(last_icon_click().where, at) << "the release becomes the last click";
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleClicks, testing::ValuesIn(kDoubleCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Holds the button still past the double-click time, then releases it where
// it was pressed.
class HoldThenRelease {
  public:
    // The idle hook is a plain function without an object, so the state is static and one holder
    // can be active at a time. The start time is taken before the hook is set.
    explicit HoldThenRelease(OktPoint at)
    {
        at_ = at;
        start_ = OktTickCount();
        released_ = false;
        OktHeadlessSetIdleHook(&HoldThenRelease::run);
    }
    // The hook is removed with the object, so it cannot run in a later test.
    ~HoldThenRelease() { OktHeadlessSetIdleHook(nullptr); }
    HoldThenRelease(const HoldThenRelease&) = delete;
    HoldThenRelease& operator=(const HoldThenRelease&) = delete;
    static bool released() { return released_; }
    // The front window when the button came up.
    static OktWindowRecord* front_at_release() { return front_at_release_; }

  private:
    static OktIdleAnswer run()
    {
        if (released_)
            return kOktIdleStop;
        // The release comes 5 ticks beyond the double-click time, so the hold has plainly lasted
        // longer than a click. The front window is noted before the button comes up, while a
        // flyout would still be open.
        if (OktTickCount() - start_ > OktGetDblTime() + 5) {
            front_at_release_ = OktFrontWindow();
            OktHeadlessPostMouse(at_.h, at_.v, 1, false);
            released_ = true;
        }
        return kOktIdleContinue;
    }
    static inline OktWindowRecord* front_at_release_ = nullptr;
    static inline OktPoint at_{};
    static inline uint32_t start_ = 0;
    static inline bool released_ = false;
};

// Answers what TrackClick returned; `*popped_up` tells whether a window of
// its own stood in front while the button was still held (the flyout).
bool hold(palette_obj& icon, OktPoint at, bool* popped_up)
{
    OktHeadlessPostMouse(at.h, at.v, 1, true);
    OktEventRecord down;
    EXPECT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
    bool answer = false;
    {
        // The front window is noted before the press is tracked; a different one at the release
        // means that something popped up during the hold.
        OktWindowRecord* const front = OktFrontWindow();
        HoldThenRelease hold_still(at);
        answer = icon.TrackClick(down);
        *popped_up = HoldThenRelease::front_at_release() != front;
    }
    // The flyout may open before the release: let the button come up.
    OktHeadlessPostMouse(at.h, at.v, 1, false);
    OktEventRecord up;
    // Takes out every release still queued, both the hook's and the extra one above, so that the
    // next hold starts with no old mouse-up waiting.
    while (OktGetNextEvent(kOktMouseUpMask, &up)) {
    }
    return answer;
}

TEST_F(IconGroup, HoldingASwitchGroupIconOpensTheFlyoutInsteadOfSelecting)
{
    bool popped_up = false;
    // The answer is true because the press was taken by the flyout, although nothing was selected
    // and no command was sent.
    EXPECT_TRUE(hold(*icons_[2], center_of(2), &popped_up));
    EXPECT_TRUE(popped_up) << "the flyout opens while the button is still down";
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(icons_group_.selected_index, 0);
    EXPECT_EQ(icons_[2]->radio.pressed, 0);

    // The same hold on an icon outside a switch group acts as an ordinary slow click: it selects
    // at the release and sends its command.
    EXPECT_TRUE(hold(*icons_[1], center_of(1), &popped_up));
    EXPECT_FALSE(popped_up) << "an icon without a switch group waits for the release";
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(icons_group_.selected_index, 1);
}

TEST_F(IconGroup, AHiddenIconIsNotDrawnAndEnablingAlwaysReachesIt)
{
    const OktRect clip{0, 0, 400, 640};
    icons_[1]->radio.group = nullptr;
    // The field has three values: 0 for enabled, 1 for disabled but still there, and -1 for
    // hidden.
    icons_[1]->radio.disabled = -1;
    EXPECT_FALSE(icons_[1]->Draw(nullptr, clip, kPassWindow));
    // Enabling and disabling both overwrite the hidden value, -1 becoming 1 or 0. The group was
    // set to null above, so this works without one.
    icons_[1]->SetEnabled(false, false);
    EXPECT_EQ(icons_[1]->radio.disabled, 1);
    icons_[1]->radio.disabled = -1;
    icons_[1]->SetEnabled(true, false);
    EXPECT_EQ(icons_[1]->radio.disabled, 0);
    EXPECT_TRUE(icons_[1]->Draw(nullptr, clip, kPassWindow));
    // A second enabling finds the icon at 0 already and must leave it there.
    icons_[1]->SetEnabled(true, false);
    EXPECT_EQ(icons_[1]->radio.disabled, 0);
}

} // namespace
} // namespace icon_group_test
