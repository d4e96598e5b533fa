// The stored payloads of the five button classes: each authored payload
// reads into its fields and writes back byte for byte (target 1), and in
// machine order with every 16-bit word swapped (target 0).
#include <memory>

#include <gtest/gtest.h>

#include "palettes/button_2_state_object.h"
#include "palettes/check_box_object.h"
#include "palettes/mini_btn_object.h"
#include "palettes/push_btn_object.h"
#include "palettes/radio_btn_object.h"
#include "script/command_binding.h"
#include "script/state_binding.h"
#include "tests/palettes/button_fixture.h"

namespace button_payload_test {
namespace {

using namespace button_fixture;

// The order is top, left, bottom, right, so this is 20 high and 100 wide.
constexpr OktRect kBounds{10, 20, 30, 120};

// Gives read_object<T> one signature for all five classes, so that the case table can hold its
// address; the object comes back as the common base palette_obj.
template <class T> std::unique_ptr<palette_obj> make(const Bytes& stored)
{
    return read_object<T>(stored);
}

struct PayloadCase {
    const char* name;
    int16_t type;
    size_t documented_size;
    Bytes (*payload)();
    std::unique_ptr<palette_obj> (*read)(const Bytes&);
    // Offsets count from the start of the payload, not of the header. Each names the first of two
    // bytes that trade places in target 0; a byte under no offset has to come out unchanged there.
    std::vector<size_t> words; // offsets of the 16-bit fields
};

const PayloadCase kPayloadCases[] = {
    {"check_box", kCheckBoxObject, 202, &check_box_payload, &make<check_box_object>, {4, 6, 8}},
    {"radio_button", kRadioBtnObject, 138, &radio_payload, &make<radio_btn_object>, {4, 6, 8}},
    {"two_state",
     kButton2StateObject,
     214,
     &two_state_payload,
     &make<button_2_state_object>,
     {0, 2, 4, 6, 8, 10, 18, 20}},
    {"push_button", kPushBtnObject, 206, &push_payload, &make<push_btn_object>, {0, 2, 8, 10, 12}},
    {"mini_button", kMiniBtnObject, 198, &mini_payload, &make<mini_btn_object>, {0, 4}},
};

class ButtonPayloads : public testing::TestWithParam<PayloadCase> {
  protected:
    // Reading a button can enter it in the global state and command tables, so both are emptied on
    // either side of a test. Otherwise a position such as state_object_at(angle, 0) could count a
    // button from an earlier test. The tests hold their buttons in locals, which are gone before
    // TearDown runs.
    void SetUp() override
    {
        clear_state_bindings();
        reset_command_bindings();
    }
    void TearDown() override
    {
        clear_state_bindings();
        reset_command_bindings();
    }
};

TEST_P(ButtonPayloads, WriteBackTheAuthoredBytes)
{
    const PayloadCase& c = GetParam();
    const Bytes payload = c.payload();
    // A payload of the wrong length stops the test here, before the reader is given it.
    ASSERT_EQ(payload.size(), c.documented_size);
    auto object = c.read(joined(header(7, c.type, kKeepPlace, kBounds, "Label"), payload));
    EXPECT_EQ(object->PayloadSize(), c.documented_size);
    EXPECT_EQ(object->type, c.type);
    EXPECT_EQ(payload_of(*object, 1), payload);
    EXPECT_EQ(payload_of(*object, 2), payload);
    EXPECT_EQ(payload_of(*object, 0), swapped_words(payload, c.words));
}

INSTANTIATE_TEST_SUITE_P(Classes, ButtonPayloads, testing::ValuesIn(kPayloadCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Takes over the clearing of the bindings only. Its tests are TEST_F and so have no parameter:
// calling GetParam() in one of them fails.
class ButtonFields : public ButtonPayloads {};

TEST_F(ButtonFields, CheckBoxTakesEveryFieldAndTracksHot)
{
    auto box = read_object<check_box_object>(
        joined(header(7, kCheckBoxObject, kKeepPlace, kBounds, "Label"), check_box_payload()));
    EXPECT_EQ(box->checked, 1);
    EXPECT_EQ(box->reserved_3, 0x5A);
    EXPECT_EQ(box->words[0], 0x0102);
    EXPECT_EQ(box->words[2], 9);
    EXPECT_TRUE(pstr_equal(box->command_name, Text(kCommand)));
    EXPECT_TRUE(box->GetOnOffValue());
    EXPECT_NE(box->flags & kObjHotTracking, 0u);
    // Bound under its state name: the state's broadcasts reach it.
    set_state_flag(state_id_from_name(kState), 0, false);
    EXPECT_FALSE(box->GetOnOffValue());
    // A value other than 0 and 1 counts as on.
    set_state_value(state_id_from_name(kState), 3, false);
    EXPECT_TRUE(box->GetOnOffValue());
    enable_state_objects(false, state_id_from_name(kState), false);
    EXPECT_EQ(box->disabled, 1);
}

TEST_F(ButtonFields, MiniButtonWithAnotherBindingWordIgnoresBroadcasts)
{
    const int angle = state_id_from_name(kState);
    Bytes bound = mini_payload();
    // Both bytes are 0xFF, so the word reads as -1 in either byte order.
    bound[4] = 0xFF;
    bound[5] = 0xFF; // binding word -1
    auto listening =
        read_object<mini_btn_object>(joined(header(7, kMiniBtnObject, kKeepPlace, kBounds, "L"), bound));
    auto deaf = read_object<mini_btn_object>(
        joined(header(8, kMiniBtnObject, kKeepPlace, kBounds, "L"), mini_payload()));
    ASSERT_EQ(deaf->binding_word, 0x0102);
    // Both buttons start from a payload that is disabled, so an enabling broadcast is what tells
    // them apart: the bound one drops to 0, the other stays at 1.
    enable_state_objects(true, angle, false);
    EXPECT_EQ(listening->disabled, 0);
    EXPECT_EQ(deaf->disabled, 1) << "no broadcast reaches a button whose binding word is not -1";
    deaf->BindState(true);
    enable_state_objects(true, angle, false);
    EXPECT_EQ(deaf->disabled, 1) << "binding it again does not bind it either";
    EXPECT_EQ(state_object_at(angle, 0), listening.get());
    EXPECT_EQ(state_object_at(angle, 1), nullptr);
}

TEST_F(ButtonFields, TwoStateValueSetsTheMirrors)
{
    auto button = read_object<button_2_state_object>(
        joined(header(7, kButton2StateObject, kKeepPlace, kBounds, "Label"), two_state_payload()));
    EXPECT_TRUE(button->GetOnOffValue());
    // The broadcast has to move three fields together: on_mirror repeats the value and off_mirror
    // is its opposite.
    set_state_flag(state_id_from_name(kState), 0, false);
    EXPECT_EQ(button->on, 0);
    EXPECT_EQ(button->off_mirror, 1);
    EXPECT_EQ(button->on_mirror, 0);
    set_state_flag(state_id_from_name(kState), 1, false);
    EXPECT_EQ(button->on, 1);
    EXPECT_EQ(button->off_mirror, 0);
    EXPECT_EQ(button->on_mirror, 1);
}

TEST_F(ButtonFields, PushButtonFollowsItsCommandsBinding)
{
    auto button = read_object<push_btn_object>(
        joined(header(7, kPushBtnObject, kKeepPlace, kBounds, "Push"), push_payload()));
    EXPECT_EQ(button->disabled, 1);
    EXPECT_NE(button->flags & kObjHotTracking, 0u);
    // Starts below 0 so that a lookup that finds nothing is caught before the index is used.
    int16_t index = -1;
    command_binding_by_name(kPrimaryIndexOfCommand, nullptr, 0, nullptr, Text(kCommand), &index);
    ASSERT_GE(index, 0);
    // Kept as a plain address because the button is deleted further down; after that it is
    // compared and not followed.
    const palette_obj* registered = button.get();
    const auto holds_button = [&] {
        // The list may hold null entries, so each item is checked before its button is read.
        for (BoundItem* item : command_index_list(index))
            if (item != nullptr && item->button == registered)
                return true;
        return false;
    };
    EXPECT_TRUE(holds_button());
    button.reset();
    EXPECT_FALSE(holds_button()) << "the deleted button left the binding";
}

TEST_F(ButtonFields, PushButtonMadeInCodeStaysOutOfTheCommandBinding)
{
    const OktRect rect{4, 8, 24, 90};
    // No stored payload is involved here. The constructor copies the one rectangle into both
    // bounds and draw_rect, and adds hot tracking to the clickable flag it was given.
    push_btn_object button(12, kObjClickable, nullptr, nullptr, &rect, Text("Go"), Text(kCommand));
    EXPECT_EQ(button.type, kPushBtnObject);
    EXPECT_EQ(button.bounds, rect);
    EXPECT_EQ(button.draw_rect, rect);
    EXPECT_EQ(button.flags & (kObjClickable | kObjHotTracking), uint32_t(kObjClickable | kObjHotTracking));
    EXPECT_TRUE(pstr_equal(button.command_name, Text(kCommand)));
    int16_t index = -1;
    command_binding_by_name(kPrimaryIndexOfCommand, nullptr, 0, nullptr, Text(kCommand), &index);
    ASSERT_GE(index, 0);
    // The command name does resolve to an index, yet no entry under it may point at this button:
    // carrying the name is not the same as being registered.
    for (BoundItem* item : command_index_list(index))
        EXPECT_TRUE(item == nullptr || item->button != &button);
}

} // namespace
} // namespace button_payload_test
