// Pressing and releasing the buttons with posted mouse input: what each
// class answers for a release inside, outside and while disabled, what it
// sends, the radio group's current member, and the check box's themed box.
#include <memory>

#include <gtest/gtest.h>

#include "palettes/button_2_state_object.h"
#include "palettes/check_box_object.h"
#include "palettes/mini_btn_object.h"
#include "palettes/palette_records.h"
#include "palettes/push_btn_object.h"
#include "palettes/radio_btn_object.h"
#include "platform/okt_theme.h"
#include "script/command_binding.h"
#include "script/state_binding.h"
#include "tests/palettes/button_fixture.h"

namespace button_tracking_test {
namespace {

using namespace button_fixture;

// Global coordinates: the objects have no owner, so they track in the
// screen port.
constexpr OktRect kBounds{100, 100, 120, 200};
// Points are given as v, then h. With bounds of 100 to 120 down and 100 to 200 across, 110, 150
// and 115, 190 lie inside, while 300, 300 is outside both ways.
constexpr OktPoint kPress{110, 150};
constexpr OktPoint kInside{115, 190};
constexpr OktPoint kOutside{300, 300};

// Builds a clickable button with id 7 from the given payload function. The payload is a parameter
// because two of the classes need an altered one.
template <class T> std::unique_ptr<palette_obj> make(int16_t type, Bytes (*payload)())
{
    return read_object<T>(joined(header(7, type, kKeepPlace | kObjClickable, kBounds, "Label"), payload()));
}

struct ReleaseCase {
    const char* name;
    std::unique_ptr<palette_obj> (*make)();
    // What click() returns for a release outside the button, and below it for a release inside a
    // disabled one. The classes differ here, but in neither case may a command be sent.
    bool outside_answer;
    bool disabled_answer;
    // The on/off value a release inside toggles; -1 for classes without one.
    int (*value)(palette_obj&);
};

int on_off(palette_obj& object)
{
    return object.GetOnOffValue() ? 1 : 0;
}
int no_value(palette_obj&)
{
    return -1;
}

// The authored push and mini payloads are disabled. A disabled button sends nothing, so the
// release inside could not be checked with them as they are.
Bytes enabled_push_payload()
{
    Bytes p = push_payload();
    p[5] = 0; // enabled
    return p;
}
Bytes enabled_mini_payload()
{
    Bytes p = mini_payload();
    p[2] = 0;
    return p;
}

const ReleaseCase kReleaseCases[] = {
    {"check_box", [] { return make<check_box_object>(kCheckBoxObject, &check_box_payload); }, false, false,
     &on_off},
    {"two_state", [] { return make<button_2_state_object>(kButton2StateObject, &two_state_payload); }, true,
     true, &on_off},
    {"push_button", [] { return make<push_btn_object>(kPushBtnObject, &enabled_push_payload); }, true, true,
     &no_value},
    {"mini_button", [] { return make<mini_btn_object>(kMiniBtnObject, &enabled_mini_payload); }, true, false,
     &no_value},
};

class Releases : public ButtonTest, public testing::WithParamInterface<ReleaseCase> {};

TEST_P(Releases, AnswerAndSendByWhereTheButtonCameUp)
{
    const ReleaseCase& c = GetParam();
    auto object = c.make();
    // Either 0 or 1 for a button with an on/off value, or -1, which later skips the toggle check.
    const int before = c.value(*object);

    EXPECT_EQ(click(*object, kPress, release_at(kOutside)), c.outside_answer) << "released outside";
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(c.value(*object), before);

    // Out and back in again before the release: the press still counts.
    std::vector<std::function<void()>> steps = {[] { OktHeadlessPostMove(kOutside.h, kOutside.v); }};
    // The release steps go after the move outside, so the pointer leaves the button and comes back
    // before the mouse button goes up.
    for (auto& step : release_at(kInside))
        steps.push_back(step);
    EXPECT_TRUE(click(*object, kPress, steps, kOktCmdKey)) << "released inside";
    // Stops here if the count is wrong, since the next lines read the first entry.
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].name, kCommand);
    EXPECT_EQ(sent()[0].source, object.get());
    EXPECT_EQ(sent()[0].menu_key, 0u);
    EXPECT_NE(sent()[0].modifiers & kOktCmdKey, 0u) << "the mouse-down's modifiers go with the command";
    if (before >= 0) {
        // Turns 1 into 0 and 0 into 1, so the check holds whatever value the payload starts with.
        EXPECT_EQ(c.value(*object), 1 - before);
    }

    // The command of the release inside is still in the log and would hide whether the disabled
    // button sent one.
    sent().clear();
    object->SetEnabled(false, false);
    EXPECT_EQ(click(*object, kPress, release_at(kInside)), c.disabled_answer) << "disabled";
    EXPECT_TRUE(sent().empty());
}

INSTANTIATE_TEST_SUITE_P(Classes, Releases, testing::ValuesIn(kReleaseCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Shares the set-up of Releases but uses TEST_F, so there is no parameter to ask for here.
class ButtonPress : public Releases {};

TEST_F(ButtonPress, PressedMarkFollowsTheMouseAndIsClearedAfterTheRelease)
{
    auto box = read_object<check_box_object>(
        joined(header(7, kCheckBoxObject, kKeepPlace, kBounds, "Label"), check_box_payload()));
    std::vector<uint8_t> seen;
    // Captures the box by reference and reads the mark at the moment it is called, not when the
    // steps are put together.
    const auto note = [&box, &seen] { seen.push_back(box->pressed); };
    // Each step runs when the tracking waits again, so it sees the mark the
    // previous move left.
    EXPECT_FALSE(click(*box, kPress,
                       {[] { OktHeadlessPostMove(kInside.h, kInside.v); },
                        [&note] {
                            note();
                            OktHeadlessPostMove(kOutside.h, kOutside.v);
                        },
                        [&note] {
                            note();
                            OktHeadlessPostMove(kInside.h, kInside.v);
                        },
                        [&note] {
                            note();
                            // The release is posted outside with no move before it, so the last
                            // mark the tracking set is 1. The answer has to come from the release
                            // point, and the mark has to be cleared separately.
                            OktHeadlessPostMouse(kOutside.h, kOutside.v, 1, false);
                        }}));
    EXPECT_EQ(seen, (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_EQ(box->pressed, 0) << "a release away from the last move leaves no pressed look";
    EXPECT_EQ(box->checked, 1);
}

TEST_F(ButtonPress, TwoStateToggleKeepsTheOldValueInTheOffMirror)
{
    Bytes off = two_state_payload();
    // The authored payload is on; clearing this byte makes the click go from 0 to 1. The old 0
    // then ends up in off_mirror and the new 1 in on_mirror.
    off[12] = 0; // on
    auto button = read_object<button_2_state_object>(
        joined(header(7, kButton2StateObject, kKeepPlace, kBounds, "Label"), off));
    EXPECT_TRUE(click(*button, kPress, release_at(kInside)));
    EXPECT_EQ(button->on, 1);
    EXPECT_EQ(button->off_mirror, 0);
    EXPECT_EQ(button->on_mirror, 1);
}

// Three radio buttons, ids 5 to 7, of one group whose current one is the first.
class RadioGroupClicks : public Releases {
  protected:
    // The group has to be in groups_ before the buttons are read, because each button finds its
    // group through that queue while it is read. Ids 5, 6 and 7 fall in the range that starts at
    // first_member_id and is member_count long.
    void SetUp() override
    {
        Releases::SetUp();
        group_.first_member_id = 5;
        group_.member_count = 3;
        group_.selected_index = 0;
        group_.group_flags = kGroupMade | kGroupRadioButtons;
        pstr_copy_to_str63(group_.command_name, Text(kCommand));
        groups_.insert_first(&group_);
        for (int16_t i = 0; i < 3; ++i) {
            Bytes p = radio_payload();
            p[1] = i == 0 ? 1 : 0; // selected
            p[5] = uint8_t(i);     // index
            // The buttons are 20 high and 30 apart: 100 to 120, 130 to 150 and 160 to 180. They
            // never overlap, so a point belongs to one button at most.
            const OktRect r{int16_t(kBounds.top + 30 * i), kBounds.left, int16_t(kBounds.bottom + 30 * i),
                            kBounds.right};
            buttons_[i] = read_object<radio_btn_object>(
                joined(header(int16_t(5 + i), kRadioBtnObject, 0, r, "R"), p), &groups_, &palette_);
            palette_.objects.insert_first(buttons_[i].get());
        }
    }
    // Each button is taken off the palette's list before it is deleted, so the list is not left
    // pointing at freed memory. The buttons go while their group still exists, then the group
    // leaves its queue, and the base class cleans up last.
    void TearDown() override
    {
        for (auto& b : buttons_) {
            b->unlink();
            b.reset();
        }
        group_.unlink();
        Releases::TearDown();
    }
    // Moves the press point down by 30 for each button and sideways by dh. For example,
    // in_button(1, 20) is v 140, h 170, inside the second button.
    static OktPoint in_button(int i, int16_t dh = 0)
    {
        return OktPoint{int16_t(kPress.v + 30 * i), int16_t(kPress.h + dh)};
    }

    PaletteRecord palette_;
    TQueue groups_;
    RadioGroupRecord group_;
    std::unique_ptr<radio_btn_object> buttons_[3];
};

TEST_F(RadioGroupClicks, JoiningTheGroupBindsAndTheFirstIsCurrent)
{
    EXPECT_EQ(group_.selected_member, buttons_[0].get());
    const int angle = state_id_from_name(kState);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons_[i]->radio.group, &group_);
        // Positions in the state's list follow the order in which the buttons were read.
        EXPECT_EQ(state_object_at(angle, i), buttons_[i].get());
        EXPECT_NE(buttons_[i]->flags & kObjHotTracking, 0u);
        EXPECT_EQ(buttons_[i]->GetIndexValue(), i);
    }
    // An empty queue gives the button no group to join. With three buttons already bound, position
    // 3 is where it would show up if it had been bound all the same.
    TQueue none;
    auto loner = read_object<radio_btn_object>(
        joined(header(9, kRadioBtnObject, 0, kBounds, "R"), radio_payload()), &none);
    EXPECT_EQ(loner->radio.group, nullptr);
    EXPECT_EQ(loner->flags & kObjHotTracking, 0u);
    EXPECT_EQ(state_object_at(angle, 3), nullptr) << "a button outside every group stays unbound";
}

TEST_F(RadioGroupClicks, ReleaseInsideSelectsAndSendsTheGroupsCommandOnce)
{
    // A press that ends outside leaves both the button and the group's index as they were.
    EXPECT_FALSE(click(*buttons_[1], in_button(1), release_at(kOutside)));
    EXPECT_EQ(buttons_[1]->radio.selected, 0);
    EXPECT_EQ(group_.selected_index, 0);

    EXPECT_TRUE(click(*buttons_[1], in_button(1), release_at(in_button(1, 20))));
    EXPECT_EQ(buttons_[1]->radio.selected, 1);
    EXPECT_EQ(buttons_[0]->radio.selected, 0);
    EXPECT_EQ(group_.selected_index, 1);
    EXPECT_EQ(group_.selected_member, buttons_[1].get());
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].name, kCommand);
    EXPECT_EQ(sent()[0].source, buttons_[1].get());

    // The log is not cleared between the clicks, so a size still at 1 means the second click added
    // nothing, although it is answered with true as well.
    EXPECT_TRUE(click(*buttons_[1], in_button(1), release_at(in_button(1, 20))));
    EXPECT_EQ(sent().size(), 1u) << "a button already current sends nothing";
    EXPECT_EQ(buttons_[1]->radio.selected, 1);
}

TEST_F(RadioGroupClicks, BroadcastsActOnTheWholeGroup)
{
    const int angle = state_id_from_name(kState);
    // For a radio group the state's value is the index of the current member, so 2 selects the
    // third button.
    set_state_value(angle, 2, false);
    EXPECT_EQ(group_.selected_index, 2);
    EXPECT_EQ(buttons_[2]->radio.selected, 1);
    enable_state_objects(false, angle, false);
    for (auto& b : buttons_)
        EXPECT_EQ(b->radio.disabled, 1);
    EXPECT_FALSE(click(*buttons_[0], in_button(0), release_at(in_button(0))));
    // Nothing has cleared the log in this test, so an empty one covers the two broadcasts as well
    // as the click.
    EXPECT_TRUE(sent().empty());
}

// The box a check box draws, against the theme's own drawing of the state
// the table gives, at top = bounds.top + (height - 13) / 2.
// `unlike` is a state that the theme draws differently, so that the
// comparison is known to tell states apart (the flat theme draws a hot box
// as a normal one and a hot checked box as a checked one).
struct BoxCase {
    const char* name;
    bool disabled, pressed, hot, checked;
    int16_t state;
    int16_t unlike;
};

// Disabled wins over pressed, and pressed over hot. Among enabled boxes a check adds 4 to the
// state: 1 becomes 5, 2 becomes 6 and 3 becomes 7. A disabled box gets 4 whether checked or not.
const BoxCase kBoxCases[] = {
    {"disabled_checked", true, false, false, true, 4, 5}, {"disabled", true, true, true, false, 4, 3},
    {"pressed_checked", false, true, true, true, 7, 3},   {"pressed", false, true, true, false, 3, 2},
    {"hot_checked", false, false, true, true, 6, 2},      {"hot", false, false, true, false, 2, 6},
    {"checked", false, false, false, true, 5, 1},         {"normal", false, false, false, false, 1, 5},
};

class CheckBoxFace : public ButtonTest, public testing::WithParamInterface<BoxCase> {
  protected:
    // The pixels of the box column of kBounds, over a white ground.
    static std::vector<uint32_t> box_column(const std::function<void()>& draw)
    {
        // Leaves a margin of 2 around the 13 wide box column, so that drawing that strays past the
        // edge shows up too. The area is 24 rows of 17 pixels.
        const OktRect ground{int16_t(kBounds.top - 2), int16_t(kBounds.left - 2), int16_t(kBounds.bottom + 2),
                             int16_t(kBounds.left + 15)};
        // Every call starts from the same erased ground; without that, pixels of the previous
        // drawing would leak into the next comparison.
        OktEraseRect(&ground);
        draw();
        std::vector<uint32_t> out;
        for (int v = ground.top; v < ground.bottom; ++v)
            for (int h = ground.left; h < ground.right; ++h)
                out.push_back(window_test::pixel(h, v));
        return out;
    }
};

TEST_P(CheckBoxFace, DrawsTheThemeStateOfTheTable)
{
    const BoxCase& c = GetParam();
    // 20 high: the box starts 3 below the top ((20 - 13) / 2).
    auto box = read_object<check_box_object>(
        joined(header(7, kCheckBoxObject, kKeepPlace, kBounds, "Label"), check_box_payload()));
    box->checked = c.checked;
    box->disabled = c.disabled;
    box->pressed = c.pressed;
    // Being hot is not a field of the box: it is hot when it is the one hot object, so it is set
    // through the global.
    if (c.hot)
        set_hot_object(box.get());
    const auto drawn = box_column([&] { box->Draw(nullptr, kBounds, kPassWindow); });
    // From 103 to 116 down and 100 to 113 across, a square of 13.
    const OktRect expected{int16_t(kBounds.top + 3), kBounds.left, int16_t(kBounds.top + 16),
                           int16_t(kBounds.left + 13)};
    const auto wanted = box_column(
        [&] { OktDrawThemePart(kOktThemeButtonClass, kOktThemeCheckBoxPart, c.state, &expected); });
    EXPECT_EQ(drawn, wanted);
    const auto other = box_column(
        [&] { OktDrawThemePart(kOktThemeButtonClass, kOktThemeCheckBoxPart, c.unlike, &expected); });
    EXPECT_NE(drawn, other) << "the comparison tells this state from another";
}

TEST_P(CheckBoxFace, DrawsNothingOutsideItsPassOrClip)
{
    auto box = read_object<check_box_object>(
        joined(header(7, kCheckBoxObject, kKeepPlace, kBounds, "Label"), check_box_payload()));
    const auto blank = box_column([] {});
    EXPECT_EQ(box_column([&] { box->Draw(nullptr, kBounds, kPassOffscreen); }), blank);
    // This clip does not touch the bounds, so even the window pass has nothing to draw.
    const OktRect elsewhere{0, 0, 10, 10};
    EXPECT_EQ(box_column([&] { box->Draw(nullptr, elsewhere, kPassWindow); }), blank);
}

INSTANTIATE_TEST_SUITE_P(States, CheckBoxFace, testing::ValuesIn(kBoxCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
} // namespace button_tracking_test
