// The attribute commands on real floaters of a front document: item masking
// by mode, opacity and its full value, the shape line width and fill, the
// floater marquee, and the controls that follow the current floater.
#include "layers/floater_attribute_commands.h"

#include <gtest/gtest.h>

#include <cstring>

#include "layers/floater_attributes.h"
#include "raster/tile_rows.h"
#include "script/state_binding.h"
#include "shapes/paths/path_record.h"
#include "tests/layers/floater_attributes_fixture.h"
#include "tests/shapes/paths/path_test_support.h"

namespace {

using Masking = FloaterAttributesTest;

// A masking mode with the mask_in_use and mask_inverted bytes expected for it.
struct MaskingCase {
    int16_t mode;
    uint8_t on, inverted;
};

// Mode 0 comes last, so it has to clear bytes that the modes before it set.
TEST_F(Masking, EachModeSetsItsBytesAndRecordsTheModePlusOne)
{
    FloaterRecord* layer = add_image();
    make_current(layer);
    for (const MaskingCase c : {MaskingCase{1, 1, 1}, MaskingCase{2, 1, 0}, MaskingCase{0, 0, 0}}) {
        // Emptied on each round, so that the comparison below sees the one token of this mode.
        recorder_.clear();
        set_floater_item_masking(c.mode);
        EXPECT_EQ(layer->mask_in_use, c.on) << c.mode;
        EXPECT_EQ(layer->mask_inverted, c.inverted) << c.mode;
        EXPECT_EQ(document_->current_masking_transparency, c.on) << c.mode;
        EXPECT_EQ(get_current_floater_item_masking(), c.mode);
        // The control's value counts from 1 while modes count from 0: mode 2 shows as 3, and the
        // token carries the same 3.
        EXPECT_EQ(g_item_masking_value, c.mode + 1);
        EXPECT_EQ(recorded_tokens(), (std::vector<RecordedToken>{{99, 1, be16(int16_t(c.mode + 1))}}));
        EXPECT_EQ(document_->changed, 1);
    }
}

// Four byte pairs map to three modes. With the mask off the inverted byte does not matter, so (0,
// 0) and (0, 1) both read as mode 0.
TEST_F(Masking, ThePairsReadBackAsTheirModes)
{
    EXPECT_EQ(masking_mode_of(0, 0), 0);
    EXPECT_EQ(masking_mode_of(0, 1), 0);
    EXPECT_EQ(masking_mode_of(1, 1), 1);
    EXPECT_EQ(masking_mode_of(1, 0), 2);
    for (int16_t mode = 0; mode < kMaskingModes; ++mode) {
        // Starting at 9, a value no mode gives, shows that both bytes are really written.
        uint8_t on = 9, inverted = 9;
        masking_bytes_of(mode, &on, &inverted);
        EXPECT_EQ(masking_mode_of(on, inverted), mode);
    }
    uint8_t on = 9, inverted = 9;
    masking_bytes_of(3, &on, &inverted);
    // For a mode past the table both bytes come back 0. Being unsigned, they can only add up to 0
    // if each of them is 0.
    EXPECT_EQ(on + inverted, 0);
}

// A mode outside the table never indexes it: nothing changes or records.
TEST_F(Masking, AModeOutsideTheTableAndUnsuitableFloatersChangeNothing)
{
    FloaterRecord* layer = add_image();
    make_current(layer);
    // The values just below and just above the modes 0 to 2, and the largest 16-bit one.
    for (int16_t mode : {int16_t(-1), int16_t(3), int16_t(0x7FFF)})
        set_floater_item_masking(mode);
    EXPECT_EQ(layer->mask_in_use, 0);
    EXPECT_TRUE(recorded_tokens().empty());
    // Groups, shapes and text floaters take no item masking: the byte stays 0, the mode reads as 0
    // and no token is recorded.
    for (int16_t type : {kFloaterGroup, kFloaterShape, kFloaterText}) {
        FloaterRecord* other = add_head(type);
        make_current(other);
        set_floater_item_masking(1);
        EXPECT_EQ(other->mask_in_use, 0) << type;
        EXPECT_EQ(get_current_floater_item_masking(), 0) << type;
    }
    EXPECT_TRUE(recorded_tokens().empty());
}

using Opacity = FloaterAttributesTest;

// An opacity as passed in, where 0x10000 is full, and the 16-bit value the floater should keep.
struct OpacityCase {
    int32_t value;
    uint16_t stored;
};

// Feathering a layer builds its mask again from its own paths alone: what
// its pixels showed outside them goes.
using Feather = FloaterAttributesTest;

TEST_F(Feather, RebuildsTheLayersMaskFromItsPaths)
{
    FloaterRecord* layer = add_image();
    make_current(layer);
    // The element before the list's head is its last one, so inserting after it appends the path.
    list_insert_after(layer->paths.previous, path_test::square(4, 4, 10, 10));
    // A feather of 0 leaves a hard edge, so the samples below can be compared with exactly 0 and
    // 255.
    ASSERT_TRUE(set_floater_feather_value(layer, 0, false));
    // Reads the mask value of one pixel, which is kept in the top byte above the colour. Inside
    // the path it is 0, outside it 255.
    const auto top = [&](int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(tile_grid_get_row(&layer->color_plane, int16_t(y), int16_t(x), 1, &v));
        return v >> 24;
    };
    EXPECT_EQ(top(6, 6), 0u);
    EXPECT_EQ(top(1, 1), 255u); // opaque before, outside the path now
    EXPECT_EQ(layer->mask_built, 1);
    EXPECT_EQ(as_path(layer->paths.next)->feather_radius, 0);
    free_path_list(&layer->paths);
}

// The feather goes to every path, members of groups too.
TEST(PathFeather, ReachesEveryPathThroughGroups)
{
    path_test::PathList list;
    list.add(path_test::square(0, 0, 4, 4));
    // A group is an ordinary path record with its group flag set and its members in a list of
    // their own. One path beside it and one inside it check both the walk along the list and the
    // descent.
    PathRecord* group = new_path_record();
    group->group = 1;
    path_test::add_child(group, path_test::square(5, 5, 6, 6));
    list.add(group);
    set_path_feather(&list.head, 0x30000);
    EXPECT_EQ(list.at(0)->feather_radius, 0x30000);
    EXPECT_EQ(as_path(group->children.next)->feather_radius, 0x30000);
}

// Full opacity, 0x10000, does not fit 16 bits and would be cut to 0, so it is stored as 0xFFFF.
// Larger values are held there too, and negative ones become 0.
TEST_F(Opacity, AFloaterKeepsTheValueAndFullBecomesFFFF)
{
    FloaterRecord* layer = add_image();
    ShapeRecord* shape = add_shape();
    FloaterRecord* group = add_head(kFloaterGroup);
    // A value of its own, which shows that setting an opacity leaves a group's record alone.
    group->opacity = 0x1234;
    for (const OpacityCase c : {OpacityCase{0x8000, 0x8000}, OpacityCase{0x10000, 0xFFFF},
                                OpacityCase{0x20000, 0xFFFF}, OpacityCase{0, 0}, OpacityCase{-5, 0}}) {
        set_floater_opacity(layer, c.value);
        set_floater_opacity(shape, c.value);
        set_floater_opacity(group, c.value);
        EXPECT_EQ(layer->opacity, c.stored) << c.value;
        // A shape keeps its opacity in fill_opacity, where an image floater uses opacity.
        EXPECT_EQ(shape->fill_opacity, c.stored) << c.value;
        EXPECT_EQ(group->opacity, 0x1234) << c.value;
        // The shared state takes the value as passed, without the limits: after 0x20000 it holds
        // 0x20000 while the floaters hold 0xFFFF.
        EXPECT_EQ(g_layer_attributes.opacity, c.value);
    }
}

using ShapeLine = FloaterAttributesTest;

TEST_F(ShapeLine, AZeroWidthClearsTheStrokeFlagAndAnyOtherSetsIt)
{
    ShapeRecord* shape = add_shape();
    // Fill is on from the start, so the checks show that the width changes the stroke flag and
    // leaves the other one as it was.
    shape->flags = kFloaterFillOn;
    set_shape_line_width(shape, 3 << 16);
    EXPECT_EQ(shape->stroke_width, 3 << 16);
    EXPECT_EQ(shape->flags, kFloaterFillOn | kFloaterStrokeOn);
    set_shape_line_width(shape, 0);
    EXPECT_EQ(shape->flags, kFloaterFillOn);
    // Even the smallest width above zero turns the stroke on.
    set_shape_line_width(shape, 1);
    EXPECT_EQ(shape->flags, kFloaterFillOn | kFloaterStrokeOn);
    EXPECT_EQ(g_layer_attributes.shape_stroke_width, 1);
    // An image floater only sets the state.
    FloaterRecord* layer = add_image();
    const uint32_t flags = layer->flags;
    set_shape_line_width(layer, 5 << 16);
    EXPECT_EQ(layer->flags, flags);
    EXPECT_EQ(g_layer_attributes.shape_stroke_width, 5 << 16);
}

TEST_F(ShapeLine, FillGoesToEverySelectedShapeAndIsRecorded)
{
    ShapeRecord* a = add_shape();
    ShapeRecord* b = add_shape();
    ShapeRecord* unselected = add_shape();
    FloaterRecord* layer = add_image();
    a->selected = b->selected = 1;
    // The current floater is an unselected image. The fill goes by selection, so this layer stays
    // as it is and both selected shapes change.
    make_current(layer);
    set_shape_fill(1);
    EXPECT_EQ(a->flags & kFloaterFillOn, kFloaterFillOn);
    EXPECT_EQ(b->flags & kFloaterFillOn, kFloaterFillOn);
    EXPECT_EQ(unselected->flags & kFloaterFillOn, 0u);
    EXPECT_EQ(layer->flags & kFloaterFillOn, 0u);
    // One token for the command, not one for each shape.
    EXPECT_EQ(recorded_tokens(), (std::vector<RecordedToken>{{210, 0, be16(1)}}));
    set_shape_fill(0);
    EXPECT_EQ(a->flags & kFloaterFillOn, 0u);
}

using AttributesApply = FloaterAttributesTest;

// The dialog's apply: the name (cut to the record's 31 characters) and, for
// an image floater, the compositing method; a shape keeps its method.
TEST_F(AttributesApply, TheNameAndTheImageFloatersMethodAreTaken)
{
    FloaterRecord* layer = add_image();
    ShapeRecord* shape = add_shape();
    // The first byte is the length, as in the record's name: 40 characters are offered and 31 fit.
    uint8_t name[64] = {40};
    for (int i = 1; i <= 40; ++i)
        name[i] = uint8_t('a' + i % 26);
    apply_floater_attributes(layer, name, 0, 0, 12);
    EXPECT_EQ(layer->name[0], 31);
    EXPECT_EQ(std::memcmp(layer->name + 1, name + 1, 31), 0);
    EXPECT_EQ(layer->composite_method, 12);
    EXPECT_EQ(document_->changed, 1);
    const uint8_t sky[] = {3, 'S', 'k', 'y'};
    apply_floater_attributes(shape, sky, 0, 0, 12);
    // Compares the length byte and the three letters in one go.
    EXPECT_EQ(std::memcmp(shape->name, sky, sizeof sky), 0);
    // Method 12 was passed for the shape as well, but only an image floater takes it.
    EXPECT_EQ(shape->composite_method, 0);
}

using Marquee = FloaterAttributesTest;

TEST_F(Marquee, TheToggleFlipsTheFlagAndRecordsExtended65)
{
    toggle_floater_marquee();
    EXPECT_EQ(g_show_floater_marquee, 1);
    toggle_floater_marquee();
    EXPECT_EQ(g_show_floater_marquee, 0);
    // Any value other than zero counts as visible: 7 is stored as 1, and 1 is also what the third
    // token carries.
    set_floater_marquee_visible(7);
    EXPECT_EQ(g_show_floater_marquee, 1);
    EXPECT_EQ(recorded_tokens(),
              (std::vector<RecordedToken>{{6, 65, be16(1)}, {6, 65, be16(0)}, {6, 65, be16(1)}}));
}

using ControlsRefresh = FloaterAttributesTest;

// The controls follow the current floater; without one they show no
// methods, full opacity and masking off.
TEST_F(ControlsRefresh, TheStatesFollowTheCurrentFloater)
{
    FloaterRecord* layer = add_image();
    layer->composite_method = 11;
    layer->depth_method = 2;
    layer->opacity = 0x4000;
    layer->mask_in_use = 1;
    layer->mask_inverted = 0;
    make_current(layer);
    update_ui_for_current_floater(0);
    EXPECT_EQ(g_layer_attributes.compositing_method, 11);
    EXPECT_EQ(g_layer_attributes.depth_method, 2);
    EXPECT_EQ(g_layer_attributes.opacity, 0x4000);
    // In use and not inverted is mode 2, shown as 3 because the control counts from 1.
    EXPECT_EQ(g_item_masking_value, 3);

    ShapeRecord* shape = add_shape();
    // A shape carries its compositing method inside its flags, from bit 20 up. The 9 from bit 26
    // up and the stroke flag must not leak into the 7 read back.
    shape->flags = (7u << 20) | (9u << 26) | kFloaterStrokeOn;
    shape->fill_opacity = 0xFFFF;
    shape->stroke_width = 4 << 16;
    make_current(shape);
    update_ui_for_current_floater(0);
    EXPECT_EQ(g_layer_attributes.compositing_method, 7);
    EXPECT_EQ(g_layer_attributes.shape_compositing_method, 7);
    // Back to 0 from the 2 that the image floater left, so nothing of the previous floater lingers
    // in the controls.
    EXPECT_EQ(g_layer_attributes.depth_method, 0);
    // The stored 0xFFFF reads back as full, 0x10000, the reverse of what setting the opacity does.
    EXPECT_EQ(g_layer_attributes.opacity, 0x10000);
    EXPECT_EQ(g_layer_attributes.shape_stroke_width, 4 << 16);

    // The shape's method 7 is still in the state here, so the refresh has to reset the values and
    // not merely skip them.
    document_->current_floater = nullptr;
    update_ui_for_current_floater(0);
    EXPECT_EQ(g_layer_attributes.compositing_method, 0);
    EXPECT_EQ(g_layer_attributes.opacity, 0x10000);
    EXPECT_EQ(g_background_masking_value, 1);
    EXPECT_EQ(g_item_masking_on, 0);
    // Nothing of a refresh is recorded.
    EXPECT_TRUE(recorded_tokens().empty());
}

TEST_F(ControlsRefresh, FrozenControlsStayAsTheyAre)
{
    FloaterRecord* layer = add_image();
    layer->composite_method = 3;
    make_current(layer);
    g_floater_controls_frozen = 1;
    update_ui_for_current_floater(0);
    // The flag is global, so it is cleared before the check and does not hold the controls still
    // for later tests.
    g_floater_controls_frozen = 0;
    // Without the freeze the layer's method 3 would show here.
    EXPECT_EQ(g_layer_attributes.compositing_method, 0);
}

// The walk goes into a group only if it is expanded. The closed group itself is deselected, its
// member is not.
TEST_F(ControlsRefresh, DeselectAllLayersMakesTheCanvasCurrentIntoExpandedGroups)
{
    FloaterRecord* group = add_head(kFloaterGroup);
    group->expanded = 1;
    FloaterRecord* inner = add_image(group);
    FloaterRecord* closed = add_head(kFloaterGroup);
    FloaterRecord* hidden_member = add_image(closed);
    inner->selected = closed->selected = hidden_member->selected = 1;
    // A floater is current beforehand, so the null afterwards is the command's doing. No current
    // floater means that the canvas is current.
    make_current(group);
    deselect_all_layers();
    EXPECT_EQ(document_->current_floater, nullptr);
    EXPECT_EQ(group->selected + inner->selected + closed->selected, 0);
    // A collapsed group's members are left as they are.
    EXPECT_EQ(hidden_member->selected, 1);
}

} // namespace
