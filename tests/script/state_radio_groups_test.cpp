// Radio groups of a palette: moving the highlight to the item for a value in
// each kind of group, the cases that change nothing, the second group of an
// icon, and enabling a whole group through one bound item.
#include "script/state_radio_groups.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "palettes/palette_records.h"
#include "palettes/radio_btn_object.h"
#include "palettes/rect_rb_icon_object.h"
#include "palettes/score_card_object.h"
#include "script/state_binding.h"

namespace {

void make_group(RadioGroupRecord& group, int16_t selected, int16_t first_id, uint16_t flags)
{
    group.selected_index = selected;
    group.first_member_id = first_id;
    group.group_flags = flags;
}

using Log = std::vector<std::string>;

// Logs each redraw with the item's highlight and disabled flags.
template <class Base> class Logged : public Base {
  public:
    Logged(Log& log, std::string name, int16_t item_id)
        : Base(item_id, nullptr, nullptr, nullptr, nullptr), log_(log), name_(std::move(name))
    {
    }
    void Redraw(bool draw_now) override
    {
        log_.push_back(name_ + (this->radio.selected ? " on" : " off") +
                       (this->radio.disabled ? " dis" : "") + (draw_now ? " now" : " later"));
    }

  private:
    Log& log_;
    std::string name_;
};

using Radio = Logged<radio_btn_object>;
using Icon = Logged<rect_rb_icon_object>;
using IconX = Logged<rect_rb_icon_X_object>;

class RadioGroups : public testing::Test {
  protected:
    void SetUp() override { clear_state_bindings(); }
    void TearDown() override { clear_state_bindings(); }

    // Puts the items into the palette's list, in the group, and makes the
    // first of them current and highlighted.
    template <class... Items> void place(RadioGroupRecord& group, int16_t current_value, Items&... items)
    {
        (palette_.objects.insert_first(&items), ...);
        ((items.owner = &palette_, items.radio.group = &group), ...);
        palette_obj* first = nullptr;
        ((first = first ? first : &items), ...);
        group.selected_member = first;
        group.selected_index = current_value;
        radio_member_of(first)->selected = 1;
    }
    // Moves an item from the palette's list into the card's children.
    static void put_in_card(score_card_object& card, palette_obj& item)
    {
        item.unlink();
        card.children.insert_first(&item);
        item.container = &card;
    }

    Log log_;
    PaletteRecord palette_;
};

TEST_F(RadioGroups, RadioButtonSelectionMovesTheHighlight)
{
    RadioGroupRecord group;
    make_group(group, 0, 100, kGroupRadioButtons);
    Radio b0(log_, "b0", 100), b1(log_, "b1", 101), b2(log_, "b2", 102);
    place(group, 0, b0, b1, b2);

    palette_radio_select(&group, 2, true);
    EXPECT_EQ(log_, (Log{"b0 off now", "b2 on now"}));
    EXPECT_EQ(group.selected_member, &b2);
    EXPECT_EQ(group.selected_index, 2);

    log_.clear();
    palette_radio_select(&group, 2, true); // already there: not even a redraw
    EXPECT_TRUE(log_.empty());

    palette_radio_select(&group, 5, false); // no item 105
    EXPECT_EQ(log_, (Log{"b2 off later"}));
    EXPECT_EQ(group.selected_member, &b2);
    EXPECT_EQ(group.selected_index, 2);

    log_.clear();
    palette_radio_select(nullptr, 1, true);
    b2.owner = nullptr; // a radio button outside any palette
    palette_radio_select(&group, 1, true);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(group.selected_member, &b2);
}

TEST_F(RadioGroups, StateValueBroadcastSelectsThroughOneBoundItem)
{
    RadioGroupRecord group;
    make_group(group, 0, 100, kGroupRadioButtons);
    Radio b0(log_, "b0", 100), b1(log_, "b1", 101), b2(log_, "b2", 102);
    place(group, 0, b0, b1, b2);
    bind_state_object(true, 297, &b1); // "Selection Mode"
    set_state_value(297, 1, false);
    EXPECT_EQ(log_, (Log{"b0 off later", "b1 on later"}));
    EXPECT_TRUE(b1.radio.selected);
    EXPECT_EQ(group.selected_index, 1);
}

TEST_F(RadioGroups, SearchIsConfinedToTheCurrentItemsContainer)
{
    RadioGroupRecord group;
    make_group(group, 0, 10, kGroupRadioButtons);
    score_card_object box(0, 0, nullptr, nullptr, nullptr); // outlives its children
    Radio b0(log_, "b0", 10), outside(log_, "outside", 11), inside(log_, "inside", 11);
    place(group, 0, b0, outside);
    palette_.objects.insert_first(&inside);
    put_in_card(box, b0);
    put_in_card(box, inside);
    inside.owner = &palette_;
    inside.radio.group = &group;
    palette_radio_select(&group, 1, true);
    EXPECT_EQ(group.selected_member, &inside);
}

struct IconCase {
    const char* name;
    uint16_t group_flags;
    bool palette_has_groups;
    bool in_card;     // the current icon and an icon with id 3 stand on a card
    const char* want; // the name of the item that is selected for value 3
};

// The group's base id is 20; value 3 is asked for. Candidates: a crossed icon
// with id 23, a plain icon with id 23 after it, a plain icon with id 3, and a
// plain icon with id 3 on a card that also holds the current icon.
const IconCase kIconCases[] = {
    {"relative_any_icon_kind", 0, false, false, "cross23"},
    {"relative_plain_icons_in_group_palettes", 0, true, false, "plain23"},
    {"absolute_id", kGroupSwitch, false, false, "plain3"},
    {"absolute_id_in_the_current_items_card", kGroupSwitch, true, true, "boxed3"},
};

class IconGroups : public RadioGroups, public testing::WithParamInterface<IconCase> {};

TEST_P(IconGroups, FindTheItemAsTheFlagsSay)
{
    const IconCase& c = GetParam();
    palette_.palette_flags = c.palette_has_groups ? uint32_t(kPaletteHoldsCards) : 0u;
    RadioGroupRecord group;
    make_group(group, 0, 20, c.group_flags);
    score_card_object box(0, 0, nullptr, nullptr, nullptr); // outlives its children
    Icon current(log_, "current", 20), plain23(log_, "plain23", 23), plain3(log_, "plain3", 3),
        boxed3(log_, "boxed3", 3);
    IconX cross23(log_, "cross23", 23);
    place(group, 0, current, cross23, plain23, plain3);
    palette_.objects.insert_first(&boxed3);
    boxed3.radio.group = &group;
    if (c.in_card) {
        put_in_card(box, current);
        put_in_card(box, boxed3);
    } else {
        boxed3.unlink();
    }

    palette_radio_select(&group, 3, false);
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[1], std::string(c.want) + " on later");
    EXPECT_EQ(group.selected_index, 3);
}

INSTANTIATE_TEST_SUITE_P(Flags, IconGroups, testing::ValuesIn(kIconCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(RadioGroups, SecondGroupOfAnIconFollowsTheSelection)
{
    RadioGroupRecord tools;
    make_group(tools, 0, 0, 0);
    RadioGroupRecord flyout;
    make_group(flyout, 7, 0, 0);
    Icon brush(log_, "brush", 0), shape(log_, "shape", 2), other(log_, "other", 7);
    place(tools, 0, brush, shape);
    flyout.selected_member = &other;
    flyout.selected_index = 7;
    shape.radio.switch_group = &flyout;
    palette_radio_select(&tools, 2, true);
    EXPECT_EQ(flyout.selected_member, &shape);
    EXPECT_EQ(flyout.selected_index, 2);
}

TEST_F(RadioGroups, EnablingOneBoundItemActsOnItsWholeGroup)
{
    RadioGroupRecord group;
    make_group(group, 0, 0, 0);
    RadioGroupRecord other_group;
    make_group(other_group, 0, 0, 0);
    Icon a(log_, "a", 0), b(log_, "b", 1), stranger(log_, "stranger", 2);
    IconX crossed(log_, "crossed", 3);
    place(group, 0, a, b, crossed);
    palette_.objects.insert_first(&stranger);
    stranger.owner = &palette_;
    stranger.radio.group = &other_group;
    b.radio.disabled = 1; // already disabled: not redrawn

    bind_state_object(true, 137, &a); // "Current Tool"
    enable_state_objects(false, 137, true);
    EXPECT_EQ(log_, (Log{"a on dis now"}));
    EXPECT_TRUE(b.radio.disabled);
    EXPECT_FALSE(crossed.radio.disabled); // only plain icons are group items here
    EXPECT_FALSE(stranger.radio.disabled);

    log_.clear();
    radio_group_set_enabled(true, &group, false);
    EXPECT_EQ(log_, (Log{"a on later", "b off later"}));

    log_.clear();
    RadioGroupRecord empty;
    radio_group_set_enabled(false, &empty, true);
    radio_group_set_enabled(false, nullptr, true);
    EXPECT_TRUE(log_.empty());
}

TEST_F(RadioGroups, EnableIconByIdActsOnTheBoundIconsList)
{
    RadioGroupRecord group;
    make_group(group, 0, 0, 0);
    Icon bound(log_, "bound", 0), target(log_, "target", 5), ungrouped(log_, "ungrouped", 6);
    IconX crossed(log_, "crossed", 6);
    place(group, 0, bound, target, crossed);
    ungrouped.owner = &palette_; // bound, but in no group and in no list
    bind_state_object(true, 137, &bound);
    bind_state_object(true, 137, &bound); // twice: visited twice, changed once
    bind_state_object(true, 137, &ungrouped);

    enable_state_icon_by_id(false, 137, 5, true);
    EXPECT_EQ(log_, (Log{"target off dis now"}));
    EXPECT_FALSE(bound.radio.disabled);

    log_.clear();
    enable_state_icon_by_id(false, 137, 6, true); // only plain icons are looked for
    enable_state_icon_by_id(false, 138, 5, true); // nothing bound
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(crossed.radio.disabled);
}

} // namespace
