// Radio groups of a palette: moving the highlight to the item for a value in
// each kind of group, the cases that change nothing, the second group of an
// icon, and enabling a whole group through one bound item.
#include "script/state_radio_groups.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/state_binding.h"
#include "script/state_palette_objects.h"

namespace {

using Log = std::vector<std::string>;

// Logs each redraw with the item's highlight and disabled flags.
template <class Base> class Logged : public Base {
  public:
    Logged(Log& log, std::string name, int16_t item_id) : log_(log), name_(std::move(name))
    {
        this->id = item_id;
    }
    void Redraw(bool draw_now) override
    {
        log_.push_back(name_ + (this->radio.highlighted ? " on" : " off") +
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
    template <class... Items> void place(palette_radio_group& group, int16_t current_value, Items&... items)
    {
        (palette_.objects.push_back(&items), ...);
        ((items.palette = &palette_, items.radio.group = &group), ...);
        palette_obj* first = nullptr;
        ((first = first ? first : &items), ...);
        group.current_item = first;
        group.current_value = current_value;
        radio_item_of(first)->highlighted = true;
    }

    Log log_;
    PaletteRecord palette_;
};

TEST_F(RadioGroups, RadioButtonSelectionMovesTheHighlight)
{
    palette_radio_group group{0, 100, kRadioGroupRadioButtons, nullptr};
    Radio b0(log_, "b0", 100), b1(log_, "b1", 101), b2(log_, "b2", 102);
    place(group, 0, b0, b1, b2);

    palette_radio_select(&group, 2, true);
    EXPECT_EQ(log_, (Log{"b0 off now", "b2 on now"}));
    EXPECT_EQ(group.current_item, &b2);
    EXPECT_EQ(group.current_value, 2);

    log_.clear();
    palette_radio_select(&group, 2, true); // already there: not even a redraw
    EXPECT_TRUE(log_.empty());

    palette_radio_select(&group, 5, false); // no item 105
    EXPECT_EQ(log_, (Log{"b2 off later"}));
    EXPECT_EQ(group.current_item, &b2);
    EXPECT_EQ(group.current_value, 2);

    log_.clear();
    palette_radio_select(nullptr, 1, true);
    b2.palette = nullptr; // a radio button outside any palette
    palette_radio_select(&group, 1, true);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(group.current_item, &b2);
}

TEST_F(RadioGroups, StateValueBroadcastSelectsThroughOneBoundItem)
{
    palette_radio_group group{0, 100, kRadioGroupRadioButtons, nullptr};
    Radio b0(log_, "b0", 100), b1(log_, "b1", 101), b2(log_, "b2", 102);
    place(group, 0, b0, b1, b2);
    bind_state_object(true, 297, &b1); // "Selection Mode"
    set_state_value(297, 1, false);
    EXPECT_EQ(log_, (Log{"b0 off later", "b1 on later"}));
    EXPECT_TRUE(b1.radio.highlighted);
    EXPECT_EQ(group.current_value, 1);
}

TEST_F(RadioGroups, SearchIsConfinedToTheCurrentItemsContainer)
{
    palette_radio_group group{0, 10, kRadioGroupRadioButtons, nullptr};
    Radio b0(log_, "b0", 10), outside(log_, "outside", 11), inside(log_, "inside", 11);
    group_container_object box;
    place(group, 0, b0, outside);
    box.children = {&b0, &inside};
    b0.group_container = &box;
    inside.palette = &palette_;
    inside.radio.group = &group;
    palette_radio_select(&group, 1, true);
    EXPECT_EQ(group.current_item, &inside);
}

struct IconCase {
    const char* name;
    uint16_t group_flags;
    bool palette_has_groups;
    const char* want; // the name of the item that is selected for value 3
};

// The group's base id is 20; value 3 is asked for. Candidates: a crossed icon
// with id 23, a plain icon with id 23 after it, a plain icon with id 3, and a
// plain icon with id 3 inside a container that also holds the current icon.
const IconCase kIconCases[] = {
    {"relative_any_icon_kind", 0, false, "cross23"},
    {"relative_plain_icons_in_group_palettes", 0, true, "plain23"},
    {"absolute_id", kRadioGroupAbsoluteIds, false, "plain3"},
    {"absolute_id_in_the_current_items_container", kRadioGroupAbsoluteIds, true, "boxed3"},
};

class IconGroups : public RadioGroups, public testing::WithParamInterface<IconCase> {};

TEST_P(IconGroups, FindTheItemAsTheFlagsSay)
{
    const IconCase& c = GetParam();
    palette_.flags = c.palette_has_groups ? kPaletteHasGroups : 0;
    palette_radio_group group{0, 20, c.group_flags, nullptr};
    Icon current(log_, "current", 20), plain23(log_, "plain23", 23), plain3(log_, "plain3", 3),
        boxed3(log_, "boxed3", 3);
    IconX cross23(log_, "cross23", 23);
    place(group, 0, current, cross23, plain23, plain3);
    group_container_object box;
    box.children = {&current, &boxed3};
    palette_.objects.push_back(&box);
    boxed3.radio.group = &group;

    palette_radio_select(&group, 3, false);
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[1], std::string(c.want) + " on later");
    EXPECT_EQ(group.current_value, 3);
}

INSTANTIATE_TEST_SUITE_P(Flags, IconGroups, testing::ValuesIn(kIconCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(RadioGroups, SecondGroupOfAnIconFollowsTheSelection)
{
    palette_radio_group tools{0, 0, 0, nullptr}, flyout{7, 0, 0, nullptr};
    Icon brush(log_, "brush", 0), shape(log_, "shape", 2), other(log_, "other", 7);
    place(tools, 0, brush, shape);
    flyout.current_item = &other;
    shape.radio.second_group = &flyout;
    palette_radio_select(&tools, 2, true);
    EXPECT_EQ(flyout.current_item, &shape);
    EXPECT_EQ(flyout.current_value, 2);
}

TEST_F(RadioGroups, EnablingOneBoundItemActsOnItsWholeGroup)
{
    palette_radio_group group{0, 0, 0, nullptr}, other_group{0, 0, 0, nullptr};
    Icon a(log_, "a", 0), b(log_, "b", 1), stranger(log_, "stranger", 2);
    IconX crossed(log_, "crossed", 3);
    place(group, 0, a, b, crossed);
    palette_.objects.push_back(&stranger);
    stranger.radio.group = &other_group;
    b.radio.disabled = true; // already disabled: not redrawn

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
    palette_radio_group empty{};
    radio_group_set_enabled(false, &empty, true);
    radio_group_set_enabled(false, nullptr, true);
    EXPECT_TRUE(log_.empty());
}

TEST_F(RadioGroups, EnableIconByIdActsOnTheBoundIconsList)
{
    palette_radio_group group{0, 0, 0, nullptr};
    Icon bound(log_, "bound", 0), target(log_, "target", 5), ungrouped(log_, "ungrouped", 6);
    IconX crossed(log_, "crossed", 6);
    place(group, 0, bound, target, crossed);
    ungrouped.palette = &palette_;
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
