/*
 * Checks the property bar's row twice: as the table that property_bar_row gives for a dab type,
 * method and source, and as the objects layout_property_bar builds from it. For the second part
 * the fixture makes a palette with one section, an anchor object and sliders that serve as field
 * templates. A test adds templates, sets the current variant, lays out the bar and reads back the
 * objects after the anchor. The palette table, bindings, variant, focus and hot object are
 * globals, so the fixture clears or restores them around each test.
 */
#include "shell/property_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "brush/brushstate_services.h"
#include "brush/method_categories.h"
#include "brush/variant_record.h"
#include "palettes/edit_text_object.h"
#include "palettes/palette_records.h"
#include "palettes/slider_object.h"
#include "palettes/text_object.h"
#include "platform/okt_resources.h"
#include "script/state_binding.h"
#include "tests/palettes/slider_text_fixture.h"
#include "tests/platform/window_test_support.h"

namespace {

using slider_text_test::build;
using slider_text_test::joined;
using slider_text_test::stored_header;
using slider_text_test::StoredBytes;
using slider_text_test::StoredHeader;
using slider_text_test::text_of;

// An unused slot. It cannot be 0, because 0 is a real item, the divider.
constexpr int16_t kEnd = -1;

// ---- The row by dab type, method and source

struct RowCase {
    const char* name;
    int dab_type, method, source;
    // Seven item numbers from left to right. The first three are size, opacity and grain, the
    // fourth is the divider, and the last three depend on the case.
    PropertyBarRow row;
};

// The layout tests below show what the numbers stand for: dab type 0 with method 8 gives 8, 7, 4,
// 0, 3, which appears as Size, Amount, Grain, the divider and Jitter. The last cases step just
// outside the ranges: method 9 or -1 and dab type 23 or -1 keep the four first items and add
// nothing.
const RowCase kRowCases[] = {
    {"spread_flow_feature", 8, 0, 0, {8, 6, 4, 0, 11, 10, 9}},
    {"last_dab_type_as_type_8", 22, 3, 0, {8, 6, 4, 0, 11, 10, 9}},
    {"plugin_method_second_opacity", 0, 8, 0, {8, 7, 4, 0, 3, kEnd, kEnd}},
    {"circular_well_methods", 0, 4, 0, {8, 6, 4, 0, 1, 2, 3}},
    {"circular_cover_method", 0, 5, 0, {8, 6, 4, 0, 3, kEnd, kEnd}},
    {"static_wet_method", 3, 7, 0, {8, 6, 4, 0, 14, 15, kEnd}},
    {"captured_method_3_second_grain", 2, 3, 0, {8, 6, 5, 0, 3, kEnd, kEnd}},
    {"captured_well_method", 3, 1, 0, {8, 6, 4, 0, 1, 2, 3}},
    {"type_1_any_method", 1, 6, 0, {8, 6, 4, 0, 3, kEnd, kEnd}},
    {"bristles", 5, 0, 0, {8, 6, 4, 0, 1, 2, 9}},
    {"type_11", 11, 2, 0, {8, 6, 4, 0, 1, 2, kEnd}},
    {"rendered_source_0", 12, 0, 0, {8, 6, 4, 0, 1, 2, kEnd}},
    {"rendered_source_5", 12, 0, 5, {8, 6, 4, 0, 1, 2, kEnd}},
    {"rendered_source_3_four_items", 12, 0, 3, {8, 6, 4, 0, kEnd, kEnd, kEnd}},
    {"liquid_ink", 16, 0, 0, {8, 6, 4, 0, 12, 13, 9}},
    {"water_colour", 20, 0, 0, {8, 6, 4, 0, 9, kEnd, kEnd}},
    {"method_above_8_adds_nothing", 0, 9, 0, {8, 6, 4, 0, kEnd, kEnd, kEnd}},
    {"negative_method_adds_nothing", 2, -1, 0, {8, 6, 4, 0, kEnd, kEnd, kEnd}},
    {"dab_type_above_22_adds_nothing", 23, 0, 0, {8, 6, 4, 0, kEnd, kEnd, kEnd}},
    {"negative_dab_type_adds_nothing", -1, 0, 0, {8, 6, 4, 0, kEnd, kEnd, kEnd}},
};

class Row : public testing::TestWithParam<RowCase> {};

TEST_P(Row, FillsTheFreeSlotsByTheTable)
{
    const RowCase& c = GetParam();
    // Compares all seven slots, so the unused ones must hold kEnd as well.
    EXPECT_EQ(property_bar_row(c.dab_type, c.method, c.source), c.row);
}

INSTANTIATE_TEST_SUITE_P(Cases, Row, testing::ValuesIn(kRowCases),
                         [](const testing::TestParamInfo<RowCase>& row) {
                             return std::string(row.param.name);
                         });

// ---- The row laid out in the bar

constexpr OktRect kBarContent{40, 0, 76, 762}; // global
// In the bar's own coordinates, as top, left, bottom, right. The row starts 6 pixels after the
// right edge, at 44 + 6 = 50.
constexpr OktRect kAnchorRect{10, 6, 26, 44};
// The height of kBarContent, 76 - 40. An item 20 pixels high is centred at (36 - 20) / 2 = 8.
constexpr int16_t kBarHeight = 36;

// Each row state's name, as the sliders that serve as field templates bind.
struct TemplateSlider {
    int state;
    const char* state_name;
};
// The state's name is not the label in the bar: "Dab Location Randomness" is shown as "Jitter" and
// "Feature Size" as "Feature".
const TemplateSlider kTemplates[] = {
    {69, "Brush Size"}, {64, "Brush Opacity"}, {47, "Brush Grain"},  {142, "Dab Location Randomness"},
    {74, "Spread"},     {46, "Flow"},          {45, "Feature Size"},
};

class PropertyBarLayout : public window_test::WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Bindings left by an earlier test would be found as templates beside the ones a test
        // adds.
        clear_state_bindings();
        library_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(library_, 0);
        // Also the bar's index in g_palette_window_table below: the bar is the fourth palette.
        bar_.palette_number = 3;
        bar_.window = open(kBarContent);
        section_.number = 4;
        section_.owner = &bar_;
        bar_.states.insert_first(&section_);
        bar_.current_state = 4;
        bar_.current_state_record = &section_;
        // Comes after the section's number is set, since add_fixed copies it into the object. The
        // id 400 is the base that the row's ids are compared with.
        anchor_ = add_fixed("Brush", kAnchorRect, 400);
        g_palette_window_table.assign(4, nullptr);
        g_palette_window_table[3] = &bar_;
        saved_variant_.Copy(current_variant);
        saved_method_ = brush_method_category;
    }
    void TearDown() override
    {
        // Emptied first, so that the table no longer leads to the bar while its objects are freed.
        g_palette_window_table.clear();
        // The visitor deletes the object it is given, so the walk must not touch an object after
        // its visitor returns. Unbinding and unlinking come before the delete; otherwise the
        // state's chain and the section's list would keep pointers to freed memory.
        for_each_in_added_order<palette_obj>(section_.objects, [](palette_obj* object) {
            object->BindState(false);
            object->unlink();
            delete object;
        });
        section_.unlink();
        templates_.clear();
        clear_state_bindings();
        // The focus and the hot object are globals that may still name an object of this test.
        set_focused_edit_text(nullptr);
        set_hot_object(nullptr);
        current_variant.Copy(saved_variant_);
        brush_method_category = saved_method_;
        OktCloseResFile(library_);
        WindowTest::TearDown();
    }

    // A text object of the section's own, as the loader leaves it.
    palette_obj* add_fixed(const char* name, OktRect rect, int16_t id)
    {
        // The calls write the stored fields one after the other, so their order and widths have to
        // match what text_object reads.
        StoredBytes payload;
        payload.u8(0).u8(0).s16(1).s16(9).s16(-1).s32(0).counted("", 64).counted("", 64);
        StoredHeader h;
        h.id = id;
        h.type = kTextObject;
        h.flags = 0xA00;
        h.bounds = h.draw_rect = rect;
        h.name = name;
        // The section's list holds plain pointers, so ownership is released here; TearDown deletes
        // whatever is in the list.
        palette_obj* object = build<text_object>(joined(stored_header(h), payload), &bar_).release();
        object->state_record = &section_;
        object->state = section_.number;
        section_.objects.insert_first(object);
        return object;
    }
    // Sliders bound to the row's states, in a palette without a window.
    void add_templates(std::initializer_list<int> states)
    {
        // Goes through the table, not the argument: the order of the given states does not matter,
        // and a number without an entry is skipped silently.
        for (const TemplateSlider& t : kTemplates) {
            if (std::find(states.begin(), states.end(), t.state) == states.end())
                continue;
            StoredBytes payload;
            payload.s32(0x8000).s16(-1).u8(0).u8(0).u8(0).u8(0);
            payload.s32(0).s32(1 << 16).s32(0x028F).s16(-1).s16(9).s16(-1).s16(0);
            // The third string binds the slider to its state; the other two are the same in all
            // templates.
            payload.counted("", 64).counted("Set Brush Opacity", 64).counted(t.state_name, 64);
            StoredHeader h;
            h.id = int16_t(t.state);
            h.type = kSliderObject;
            h.bounds = h.draw_rect = OktRect{11, 48, 25, 188};
            h.extra_hit_rect = OktRect{10, 194, 26, 236};
            h.name = "Template";
            // Owned by source_ and kept out of the section's list, so after_anchor does not return
            // them.
            templates_.push_back(build<slider_object>(joined(stored_header(h), payload), &source_));
        }
    }
    // Sets the globals the layout reads. The two method arguments differ in effect: method picks
    // the items after the divider, while pen_type decides whether the circular dab shows grain.
    static void use_variant(int dab_type, int method, int16_t pen_type = kMethodOpacity, int16_t source = 0)
    {
        current_variant.dab_type = dab_type;
        current_variant.pen_type = pen_type;
        current_variant.brush_source = source;
        brush_method_category = int16_t(method);
    }
    // The section's objects after the anchor, in their order.
    std::vector<palette_obj*> after_anchor() const
    {
        std::vector<palette_obj*> objects;
        for_each_in_added_order<palette_obj>(section_.objects, [&](palette_obj* object) {
            if (object != anchor_)
                objects.push_back(object);
        });
        return objects;
    }
    static std::string label_of(const palette_obj* object) { return text_of(object->name); }
    // The cast is unchecked: pass only objects of type kEditTextObject.
    static std::string field_state(const palette_obj* object)
    {
        return text_of(static_cast<const edit_text_object*>(object)->state_name);
    }

    PaletteRecord bar_;
    // Declared before templates_, so it outlives the sliders that were built with its address.
    PaletteRecord source_;
    PaletteStateRecord section_;
    palette_obj* anchor_ = nullptr;
    std::vector<std::unique_ptr<slider_object>> templates_;
    int16_t library_ = 0;
    BrushVariant saved_variant_;
    int16_t saved_method_ = 0;
};

// Dab type 8 paints through no paper grain: size, opacity, the divider, then
// spread, flow and feature size, each label 2 pixels before its field and 6
// after the previous item, from 6 pixels right of the anchor.
TEST_F(PropertyBarLayout, DabType8ShowsSizeOpacityDividerSpreadFlowFeature)
{
    // State 47, grain, has a template too, so its absence from the row comes from the dab type and
    // not from a missing slider.
    add_templates({69, 64, 47, 74, 46, 45});
    use_variant(8, 0);
    layout_property_bar();

    const std::vector<palette_obj*> row = after_anchor();
    // Five items with a label and a field each, plus the divider: 5 x 2 + 1 = 11.
    ASSERT_EQ(row.size(), 11u);
    const char* const labels[] = {"Size", "Opacity", nullptr, "Spread", "Flow", "Feature"};
    const char* const states[] = {"Brush Size", "Brush Opacity", nullptr, "Spread", "Flow", "Feature Size"};
    int16_t x = int16_t(anchor_->draw_rect.right + 6);
    size_t at = 0;
    for (size_t item = 0; item < 6; ++item) {
        if (labels[item] == nullptr) {
            const palette_obj* divider = row[at++];
            EXPECT_EQ(divider->type, kVerticalDividerObject);
            // 2 pixels wide and 4 pixels clear of the bar's top and bottom: 36 - 4 = 32.
            EXPECT_EQ(divider->draw_rect, (OktRect{4, x, 32, int16_t(x + 2)}));
            x = int16_t(x + 2 + 6);
            continue;
        }
        const palette_obj* label = row[at++];
        const palette_obj* field = row[at++];
        EXPECT_EQ(label->type, kTextObject);
        EXPECT_EQ(label_of(label), labels[item]);
        EXPECT_EQ(label->draw_rect.left, x) << labels[item];
        EXPECT_EQ(label->draw_rect.top, (kBarHeight - 20) / 2);
        EXPECT_EQ(field->type, kEditTextObject);
        EXPECT_EQ(field_state(field), states[item]);
        EXPECT_EQ(field->draw_rect.left, label->draw_rect.right + 2) << labels[item];
        EXPECT_EQ(field->draw_rect.top, (kBarHeight - 20) / 2);
        // Carried on from the field's real right edge, so the check holds for whatever width the
        // label's text takes.
        x = int16_t(field->draw_rect.right + 6);
    }
    for (const palette_obj* object : row) {
        // The flag sets the row's objects apart from the section's fixed ones, which a new layout
        // has to keep.
        EXPECT_NE(object->flags & kPropertyBarRowFlag, 0u);
        EXPECT_GT(object->id, 400);
        EXPECT_EQ(object->owner, &bar_);
        EXPECT_EQ(object->state_record, &section_);
    }
}

// A method that lays paper grain shows the grain item; the plug-in method
// shows opacity under its second label.
TEST_F(PropertyBarLayout, PluginMethodOnACircularDabShowsTheSecondOpacityLabel)
{
    add_templates({69, 64, 47, 142});
    use_variant(0, 8, kMethodGrainFlatOpacity);
    layout_property_bar();

    std::vector<std::string> labels;
    // Only text objects are collected, so fields and the divider drop out and the labels remain in
    // row order.
    for (const palette_obj* object : after_anchor())
        if (object->type == kTextObject)
            labels.push_back(label_of(object));
    EXPECT_EQ(labels, (std::vector<std::string>{"Size", "Amount", "Grain", "Jitter"}));
}

// Dab type 12 with a source other than 0 or 5: the four first items only.
TEST_F(PropertyBarLayout, RenderedDabWithSource3ShowsTheFourFirstItems)
{
    // Grain and jitter have templates here, so only the choice of items can leave them out.
    add_templates({69, 64, 47, 142});
    use_variant(kDabRendered, 0, kMethodGrainFlatOpacity, 3);
    layout_property_bar();

    std::vector<int16_t> types;
    for (const palette_obj* object : after_anchor())
        types.push_back(object->type);
    // Dab type 12 with this source lays no grain, so grain is left out too.
    EXPECT_EQ(types, (std::vector<int16_t>{kTextObject, kEditTextObject, kTextObject, kEditTextObject,
                                           kVerticalDividerObject}));
}

// Laying the bar out twice leaves one row; the section's own objects that
// follow the anchor move on after the row.
TEST_F(PropertyBarLayout, TwiceLeavesOneRowAndTheFixedObjectsFollowIt)
{
    add_templates({69, 64, 74, 46, 45});
    // Its left edge, 50, is exactly where the row begins, so the row would cover it if it did not
    // move.
    palette_obj* fixed = add_fixed("Fixed", OktRect{10, 50, 26, 90}, 401);
    use_variant(8, 0);
    layout_property_bar();
    // Eleven row objects and the fixed one, 12 in all. A second layout that kept the old row would
    // give 23.
    const size_t first = after_anchor().size();
    layout_property_bar();

    const std::vector<palette_obj*> objects = after_anchor();
    ASSERT_EQ(objects.size(), first);
    ASSERT_EQ(objects.back(), fixed);
    const palette_obj* last_field = objects[objects.size() - 2];
    EXPECT_EQ(fixed->draw_rect.left, last_field->draw_rect.right + 6);
    // Moved sideways only: the top stays 10, not the 8 of a centred row item.
    EXPECT_EQ(fixed->draw_rect.top, 10);
}

// A relayout while a row field has the focus and is hot (a script changed
// the dab type while the user typed) leaves neither pointing at a freed
// object, and the state no longer reaches it.
TEST_F(PropertyBarLayout, ARelayoutDropsTheFocusAndHotObjectOfTheOldRow)
{
    add_templates({69, 64});
    use_variant(8, 0);
    layout_property_bar();
    // Index 0 is the label "Size" and index 1 its field, bound to state 69.
    palette_obj* field = after_anchor()[1];
    ASSERT_EQ(field->type, kEditTextObject);
    set_focused_edit_text(field);
    set_hot_object(field);
    // The row's field shares state 69 with the template, and the lookup must still give the
    // slider; the next layout has to copy that, not a field it is about to free.
    ASSERT_EQ(find_bound_object_kind8(69), templates_[0].get());

    layout_property_bar();
    EXPECT_EQ(get_focused_edit_text(), nullptr);
    EXPECT_EQ(hot_object(), nullptr);
    palette_obj* new_field = after_anchor()[1];
    int bound = 0;
    // Visits everything bound to state 69, the template included. Only the new field is counted,
    // and it must be met exactly once.
    for (palette_obj* o = next_bound_object(nullptr, 69); o != nullptr; o = next_bound_object(o, 69)) {
        EXPECT_NE(o, field);
        bound += o == new_field ? 1 : 0;
    }
    EXPECT_EQ(bound, 1);
}

// An item whose state has no slider to copy shows neither label nor field.
TEST_F(PropertyBarLayout, AnItemWithoutAFieldTemplateShowsNothing)
{
    add_templates({69, 64});
    // Dab type 8 also asks for spread, flow and feature size, which have no slider in this test.
    use_variant(8, 0);
    layout_property_bar();
    std::vector<std::string> labels;
    for (const palette_obj* object : after_anchor())
        if (object->type == kTextObject)
            labels.push_back(label_of(object));
    EXPECT_EQ(labels, (std::vector<std::string>{"Size", "Opacity"}));
}

// Without a fourth palette there is no bar to lay out.
TEST_F(PropertyBarLayout, NothingWithoutTheBar)
{
    add_templates({69, 64});
    // Drops index 3. Templates and a valid variant are in place, so only the missing bar can stop
    // the layout.
    g_palette_window_table.resize(3);
    use_variant(8, 0);
    layout_property_bar();
    EXPECT_TRUE(after_anchor().empty());
}

} // namespace
