// The layer-attribute state and its apply commands on real floaters: the
// method setters' ranges, the methods into image floaters and into the
// fill bits of selected shapes, the opacity into the selected floaters, the
// painting options and what each records; the played tokens as the script
// version says.
#include "layers/floater_attributes.h"

#include <gtest/gtest.h>

#include "layers/floater_attribute_commands.h"
#include "raster/undo/undo_engine.h"
#include "shell/general_prefs.h"
#include "shell/toolbox.h"
#include "tests/layers/floater_attributes_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace {

using recorder_test::hex;

using AttributeState = FloaterAttributesTest;

// Compositing methods run from 0 to 25 and depth methods from 0 to 3. A refused value leaves the
// state alone, so 25 and 3 are still there after the refusals. The setters only change
// g_layer_attributes; putting a value into a floater and recording it is the work of the separate
// apply commands tested below.
TEST_F(AttributeState, TheMethodSettersRefuseValuesOutOfRange)
{
    EXPECT_TRUE(set_current_floater_compositing_method(25));
    EXPECT_FALSE(set_current_floater_compositing_method(26));
    EXPECT_FALSE(set_current_floater_compositing_method(-1));
    EXPECT_EQ(g_layer_attributes.compositing_method, 25);
    EXPECT_TRUE(set_current_floater_depth_method(3));
    EXPECT_FALSE(set_current_floater_depth_method(4));
    EXPECT_EQ(g_layer_attributes.depth_method, 3);
    // Without a front document even the in-range value 1 is refused. The pointer is put back
    // before the recorded tokens are read.
    g_front_document = nullptr;
    EXPECT_FALSE(set_current_floater_compositing_method(1));
    EXPECT_FALSE(set_current_floater_depth_method(1));
    g_front_document = document_;
    // Setters record nothing.
    EXPECT_TRUE(recorded_tokens().empty());
}

// The setter puts the method in g_layer_attributes, and the apply command that follows copies it
// into the current floater, marks the document changed and records a token. Each setter therefore
// has to come before its apply call.
TEST_F(AttributeState, TheMethodsGoIntoTheCurrentImageFloater)
{
    FloaterRecord* layer = add_image();
    make_current(layer);
    ASSERT_TRUE(set_current_floater_compositing_method(11));
    set_floater_composite_method();
    ASSERT_TRUE(set_current_floater_depth_method(2));
    set_floater_depth_method();
    EXPECT_EQ(layer->composite_method, 11);
    EXPECT_EQ(layer->depth_method, 2);
    EXPECT_EQ(document_->changed, 1);
    // Both tokens have id 6 and tell the methods apart by the aux word: 74 (0x4A) for compositing,
    // 128 (0x80) for depth. The payload is one big-endian word, so 11 is stored as 00 0B.
    EXPECT_EQ(recorded_tokens(), (std::vector<RecordedToken>{{6, 74, be16(11)}, {6, 128, be16(2)}}));
}

// Only the fill method's bits change, in every selected shape; a selected
// group of shapes passes it to its selected members only.
TEST_F(AttributeState, AShapeMethodChangesOnlyTheFillBitsOfTheSelectedShapes)
{
    // These bits surround the method field, which starts at bit 20. 0x2A is 101010 in binary, so
    // the bits from 26 up alternate, and a write that spills over the top of the field would show
    // whether it sets or clears them.
    constexpr uint32_t kOtherBits = (0x2Au << 26) | kFloaterFillOn | kFloaterStrokeOn | 0x40000;
    ShapeRecord* current = add_shape();
    ShapeRecord* other = add_shape();
    FloaterRecord* group = add_head(kFloaterGroup);
    ShapeRecord* member = add_shape(group);
    ShapeRecord* unselected_member = add_shape(group);
    ShapeRecord* unselected = add_shape();
    // Starting from method 3 shows that the old value is replaced and not merged: 3 OR 9 would
    // leave 11 in the field, while the test wants exactly 9.
    for (ShapeRecord* s : {current, other, member, unselected_member, unselected})
        s->flags = kOtherBits | (3u << 20);
    other->selected = member->selected = 1;
    // The group is selected and expanded, yet only one of its two members is selected; the other
    // must keep method 3.
    group->selected = group->expanded = 1;
    make_current(current);
    ASSERT_TRUE(set_current_floater_compositing_method(9));
    set_floater_composite_method();
    for (ShapeRecord* s : {current, other, member})
        EXPECT_EQ(s->flags, kOtherBits | (9u << 20));
    EXPECT_EQ(unselected_member->flags, kOtherBits | (3u << 20));
    EXPECT_EQ(unselected->flags, kOtherBits | (3u << 20));
    // Three shapes changed, but the command records one token, since it stands for the command and
    // not for each shape.
    EXPECT_EQ(recorded_tokens(), (std::vector<RecordedToken>{{6, 74, be16(9)}}));
}

// The type of the current floater decides whether the apply command does anything. With a text
// floater current it leaves the selected image alone too, and records nothing, although the setter
// has already taken 4 into the state.
TEST_F(AttributeState, WithATextFloaterCurrentTheStateChangesAndNoFloater)
{
    FloaterRecord* layer = add_image();
    layer->selected = 1;
    FloaterRecord* text = add_head(kFloaterText);
    make_current(text);
    ASSERT_TRUE(set_current_floater_compositing_method(4));
    set_floater_composite_method();
    EXPECT_EQ(g_layer_attributes.compositing_method, 4);
    EXPECT_EQ(layer->composite_method, 0);
    EXPECT_EQ(text->composite_method, 0);
    EXPECT_TRUE(recorded_tokens().empty());
}

// Full opacity is kept as 0xFFFF in every selected floater; a shape takes
// it as its fill opacity.
TEST_F(AttributeState, OpacityGoesIntoEverySelectedFloater)
{
    FloaterRecord* a = add_image();
    FloaterRecord* b = add_image();
    FloaterRecord* unselected = add_image();
    ShapeRecord* shape = add_shape();
    a->selected = b->selected = shape->selected = 1;
    make_current(a);
    // Opacity in the state is 16.16 fixed point, so 0x10000 is 1.0. That needs 17 bits, and the
    // floater's field keeps it as 0xFFFF.
    set_floater_opacity_state(0x10000);
    apply_opacity_to_selected_floaters();
    EXPECT_EQ(a->opacity, 0xFFFF);
    EXPECT_EQ(shape->fill_opacity, 0xFFFF);
    // add_image starts its floaters at 0xFFFF, so this second value, a quarter, is the one that
    // shows the images really being written and the unselected one left out.
    set_floater_opacity_state(0x4000);
    apply_opacity_to_selected_floaters();
    EXPECT_EQ(a->opacity, 0x4000);
    EXPECT_EQ(b->opacity, 0x4000);
    EXPECT_EQ(shape->fill_opacity, 0x4000);
    EXPECT_EQ(unselected->opacity, 0xFFFF);
    // The tokens keep the 32-bit state value, 0x10000 and not the 0xFFFF stored in the floaters.
    // Each apply call records once, however many floaters it changed.
    EXPECT_EQ(recorded_tokens(), (std::vector<RecordedToken>{{98, 0, be32(0x10000)}, {98, 0, be32(0x4000)}}));
}

// One step takes every selected floater's opacity back, and puts it forward again.
TEST_F(AttributeState, AnOpacityChangeOfSeveralFloatersUndoesAsOneStep)
{
    FloaterRecord* a = add_image();
    FloaterRecord* b = add_image();
    a->selected = b->selected = 1;
    // The two floaters start from different opacities, 0x1000 here and 0xFFFF in the other, so the
    // undo has to bring back each one's own value and not a shared one.
    a->opacity = 0x1000;
    make_current(a);
    set_floater_opacity_state(0x8000);
    apply_opacity_to_selected_floaters();
    ASSERT_EQ(a->opacity, 0x8000);
    ASSERT_EQ(b->opacity, 0x8000);
    // A single undo call must restore both floaters; if each had its own step, one of them would
    // still be at 0x8000 here.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(a->opacity, 0x1000);
    EXPECT_EQ(b->opacity, 0xFFFF);
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(a->opacity, 0x8000);
    EXPECT_EQ(b->opacity, 0x8000);
}

// Each method change is its own step.
TEST_F(AttributeState, AMethodChangeUndoes)
{
    FloaterRecord* layer = add_image();
    // A starting method other than 0 lets the last check tell a restored value from a cleared one.
    layer->composite_method = 3;
    make_current(layer);
    ASSERT_TRUE(set_current_floater_compositing_method(11));
    set_floater_composite_method();
    ASSERT_TRUE(set_current_floater_depth_method(2));
    set_floater_depth_method();
    // Steps come back newest first: this undo takes back the depth method and leaves compositing
    // at 11, and the next one returns compositing to 3.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(layer->depth_method, 0);
    EXPECT_EQ(layer->composite_method, 11);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(layer->composite_method, 3);
}

// The current floater is an image, which does not stop the command from reaching the selected
// shape. Setting a width also turns the stroke on: the shape starts without kFloaterStrokeOn and
// ends with it.
TEST_F(AttributeState, TheStrokeWidthGoesIntoSelectedShapesOnly)
{
    ShapeRecord* shape = add_shape();
    FloaterRecord* layer = add_image();
    shape->selected = layer->selected = 1;
    make_current(layer);
    // Widths are 16.16 fixed point, so 2 << 16 is a width of 2 and is recorded unchanged as a
    // 32-bit payload.
    set_shape_line_width_state(2 << 16);
    set_shape_stroke_width();
    EXPECT_EQ(shape->stroke_width, 2 << 16);
    EXPECT_EQ(shape->flags & kFloaterStrokeOn, kFloaterStrokeOn);
    EXPECT_EQ(recorded_tokens(), (std::vector<RecordedToken>{{213, 0, be32(2 << 16)}}));
}

// With the path tool in the 2/8 group the feather is the paths'; no
// floater changes.
TEST_F(AttributeState, TheFeatherWithThePathToolChangesThePathFeatherOnly)
{
    FloaterRecord* layer = add_image();
    make_current(layer);
    // Tool 8 sends the value to path_feather. The image is current and selected, so its
    // feather_amount staying 0 shows that the tool takes precedence over the selection.
    current_tool = 8;
    set_floater_feather(5 << 16);
    set_floater_feather_from_slider();
    EXPECT_EQ(g_layer_attributes.path_feather, 5 << 16);
    EXPECT_EQ(layer->feather_amount, 0);
    EXPECT_TRUE(recorded_tokens().empty());
}

// A floater whose mask does not come from paths refuses a feather (alert 348).
TEST_F(AttributeState, AFeatherWithoutPathsIsRefused)
{
    FloaterRecord* layer = add_image();
    layer->feather_amount = 3 << 16;
    make_current(layer);
    // With tool 2 the feather is meant for the floater, unlike tool 8 in the test above, so the
    // command gets as far as refusing it.
    current_tool = 2;
    set_floater_feather(9 << 16);
    set_floater_feather_from_slider();
    EXPECT_EQ(layer->feather_amount, 3 << 16);
    // The refusal also takes the state back from the requested 9 to the floater's own 3, so the
    // state and the floater agree again afterwards.
    EXPECT_EQ(g_layer_attributes.feather, 3 << 16);
    EXPECT_TRUE(recorded_tokens().empty());
}

// Keeps the general preferences from leaking between tests. The painting options live there and
// not in g_layer_attributes, so the reset in the base SetUp does not cover them; the whole struct
// is copied once the base is set up and written back before the base is torn down.
class PaintingOptions : public FloaterAttributesTest {
  protected:
    void SetUp() override
    {
        FloaterAttributesTest::SetUp();
        saved_ = general_prefs();
    }
    void TearDown() override
    {
        general_prefs() = saved_;
        FloaterAttributesTest::TearDown();
    }
    GeneralPrefs saved_;
};

// Three setter calls leave four tokens, because the last one records its own 127 and then a second
// 129. The order in the expected list is part of the check.
TEST_F(PaintingOptions, EachSetterRecordsItsExtendedId)
{
    set_auto_select_layer(1);
    set_pick_up_underlying_color(1);
    set_preserve_transparency(1);
    EXPECT_TRUE(auto_select_layer_on());
    EXPECT_TRUE(pick_up_underlying_color());
    EXPECT_EQ(get_preserve_transparency(), 1);
    // Preserve transparency brings pick up underlying colour along while it is on.
    EXPECT_EQ(recorded_tokens(),
              (std::vector<RecordedToken>{
                  {6, 126, be16(1)}, {6, 129, be16(1)}, {6, 127, be16(1)}, {6, 129, be16(1)}}));
}

// Playing the token differs from calling the setter: pick up underlying colour goes off instead of
// on, and its token 129 is recorded before 127 instead of after it.
TEST_F(PaintingOptions, ReplayedPreserveTransparencySwitchesPickUpOff)
{
    // Written straight into the preferences, so that the option is on beforehand without a token
    // being recorded for it.
    general_prefs().pick_up_underlying_color = 1;
    ASSERT_TRUE(run_token(hex("0006 007F 0000000A 0001"), kScriptOpExecute));
    EXPECT_FALSE(pick_up_underlying_color());
    EXPECT_EQ(get_preserve_transparency(), 1);
    EXPECT_EQ(recorded_tokens(), (std::vector<RecordedToken>{{6, 129, be16(0)}, {6, 127, be16(1)}}));
}

// ---- played tokens

struct PlayedMethodCase {
    // One whole token in hex: a 16-bit id, a 16-bit aux word, a 32-bit length that counts the 8
    // header bytes, then the payload. A one-word payload therefore has length 0000000A.
    const char* stored;
    // Given to the player as its script version; the handler reads the same stored number
    // differently for 4 and 5.
    int16_t version;
    int16_t method; // what the floater ends with
};

using PlayedMethods = FloaterAttributesTest;

// A version 4 script stores each method one higher, so its 5 plays as 4 and its 26 (001A) as 25,
// the highest method. Version 5 numbers are used as they stand.
TEST_F(PlayedMethods, OlderScriptsNumberTheMethodsOneHigher)
{
    FloaterRecord* layer = add_image();
    make_current(layer);
    // The cases share one floater and their order matters. In the third, a version 5 script asks
    // for 26, which is out of range: the handler still answers true, and the floater keeps the 5
    // left by the second case.
    for (const PlayedMethodCase c : {PlayedMethodCase{"0006 004A 0000000A 0005", 4, 4},
                                     PlayedMethodCase{"0006 004A 0000000A 0005", 5, 5},
                                     PlayedMethodCase{"0006 004A 0000000A 001A", 5, 5},
                                     PlayedMethodCase{"0006 004A 0000000A 001A", 4, 25}}) {
        ASSERT_TRUE(run_token(hex(c.stored), kScriptOpExecute, c.version)) << c.stored;
        EXPECT_EQ(layer->composite_method, c.method) << c.stored << " v" << c.version;
    }
    // Depth 4 parses and records, and is refused when played.
    ASSERT_TRUE(run_token(hex("0006 0080 0000000A 0004"), kScriptOpExecute));
    EXPECT_EQ(layer->depth_method, 0);
}

// A value outside 1 to 3 makes the handler answer false before it touches the floater or records
// anything. FFFF covers a word that would be negative when read as signed.
TEST_F(PlayedMethods, MaskingValuesOutsideOneToThreeAreDamagedTokens)
{
    FloaterRecord* layer = add_image();
    make_current(layer);
    EXPECT_FALSE(run_token(hex("0063 0001 0000000A 0004"), kScriptOpExecute));
    EXPECT_FALSE(run_token(hex("0063 0001 0000000A 0000"), kScriptOpExecute));
    EXPECT_FALSE(run_token(hex("0063 0001 0000000A FFFF"), kScriptOpExecute));
    EXPECT_EQ(layer->mask_in_use, 0);
    EXPECT_TRUE(recorded_tokens().empty());
    // Value 2 turns the mask on and inverts it. Aux 1 is the item keyword and aux 0 the background
    // one, both under id 99 (0x63).
    ASSERT_TRUE(run_token(hex("0063 0001 0000000A 0002"), kScriptOpExecute));
    EXPECT_EQ(layer->mask_in_use, 1);
    EXPECT_EQ(layer->mask_inverted, 1);
    // The background keyword only records itself again.
    ASSERT_TRUE(run_token(hex("0063 0000 0000000A 0003"), kScriptOpExecute));
    EXPECT_EQ(layer->mask_inverted, 1);
    EXPECT_EQ(recorded_tokens(), (std::vector<RecordedToken>{{99, 1, be16(2)}, {99, 0, be16(3)}}));
}

// The length must fit the token exactly: too long for masking and open group, too short for
// opacity, shape fill and liquid ink. In the last entry the length field is consistent, but the
// string's count byte says 5 and only three characters follow.
TEST_F(PlayedMethods, TokensOfTheWrongLengthAreRefused)
{
    FloaterRecord* layer = add_image();
    make_current(layer);
    for (const char* stored :
         {"0063 0001 0000000C 0002 0000", "0062 0000 0000000A 0001", "00D2 0000 00000008",
          "005C 0001 0000000A 0000", "0145 0000 0000000C 3F800000", "005A 0000 0000000C 05414243"})
        EXPECT_FALSE(run_token(hex(stored), kScriptOpExecute)) << stored;
    EXPECT_TRUE(recorded_tokens().empty());
}

// A liquid-ink layer takes played options; a value that is no number is a damaged token.
TEST_F(PlayedMethods, LiquidInkOptionsGoToALiquidInkLayerAndRefuseNonNumbers)
{
    FloaterRecord* ink = add_head(kFloaterLiquidInk);
    make_current(ink);
    // The payload is two big-endian IEEE floats, 3FC00000 for 1.5 and 40000000 for 2.0, which with
    // the header makes length 0x10.
    ASSERT_TRUE(run_token(hex("0145 0000 00000010 3FC00000 40000000"), kScriptOpExecute));
    EXPECT_EQ(ink->liquid_ink_threshold, 1.5f);
    EXPECT_EQ(ink->liquid_ink_amount, 2.0f);
    // 7FC00000 is a NaN in the threshold, and 7F800000 on the next line is infinity in the amount.
    // That second token carries a valid threshold of 1.0, so the threshold still being 1.5
    // afterwards shows that nothing is stored until both values have passed.
    EXPECT_FALSE(run_token(hex("0145 0000 00000010 7FC00000 40000000"), kScriptOpExecute));
    EXPECT_FALSE(run_token(hex("0145 0000 00000010 3F800000 7F800000"), kScriptOpExecute));
    EXPECT_EQ(ink->liquid_ink_threshold, 1.5f);
}

TEST_F(PlayedMethods, PlayedOpacityAndGroupTokens)
{
    FloaterRecord* group = add_head(kFloaterGroup);
    FloaterRecord* layer = add_image();
    layer->selected = 1;
    make_current(layer);
    ASSERT_TRUE(run_token(hex("0062 0000 0000000C 00008000"), kScriptOpExecute));
    EXPECT_EQ(layer->opacity, 0x8000);
    // Open and close group act on the current floater, so the group has to be made current first.
    // Both use id 92 (0x5C) with no payload: aux 1 expands and aux 0 collapses.
    make_current(group);
    ASSERT_TRUE(run_token(hex("005C 0001 00000008"), kScriptOpExecute));
    EXPECT_EQ(group->expanded, 1);
    ASSERT_TRUE(run_token(hex("005C 0000 00000008"), kScriptOpExecute));
    EXPECT_EQ(group->expanded, 0);
    EXPECT_EQ(recorded_tokens(),
              (std::vector<RecordedToken>{{98, 0, be32(0x8000)}, {92, 1, {}}, {92, 0, {}}}));
}

// ---- the text form and the stored bytes

class AttributeText : public recorder_test::RecorderTest,
                      public testing::WithParamInterface<recorder_test::TextCase> {};

// Runs once for each row of the table below.
TEST_P(AttributeText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

using recorder_test::TextCase;
// Each row holds a case name, the script line, its stored bytes and the line printed back.
// Fractions are stored as 16.16 fixed point, so 2.5 becomes 00028000, except for the liquid ink
// floats. In the clamped rows the printed line shows the limit and not the typed number: 9 becomes
// 3, 1.5 becomes 1.0 and 40 becomes 26. The method limits 26 and 4 are one above what the setters
// accept, so such a token can be stored and still be refused when played.
INSTANTIATE_TEST_SUITE_P(
    Lines, AttributeText,
    testing::Values(
        TextCase{"ItemMasking", "floating_item_masking 2", "0063 0001 0000000A 0002",
                 "floating_item_masking 2\n"},
        TextCase{"BackgroundMasking", "floating_background_masking 3", "0063 0000 0000000A 0003",
                 "floating_background_masking 3\n"},
        TextCase{"MaskingClamped", "floating_item_masking 9", "0063 0001 0000000A 0003",
                 "floating_item_masking 3\n"},
        TextCase{"ShapeFill", "shape_fill is_on 1", "00D2 0000 0000000A 0001", "shape_fill is_on 1\n"},
        TextCase{"Marquee", "show_selection_marquee checked", "0006 0041 0000000A 0001",
                 "show_selection_marquee checked\n"},
        TextCase{"Opacity", "floating_opacity 0.5", "0062 0000 0000000C 00008000",
                 "floating_opacity    0.50000\n"},
        TextCase{"OpacityClamped", "floating_opacity 1.5", "0062 0000 0000000C 00010000",
                 "floating_opacity    1.00000\n"},
        TextCase{"Feather", "floating_feather 2.5", "0061 0000 0000000C 00028000",
                 "floating_feather    2.50000\n"},
        TextCase{"LineWidth", "shape_linewidth 3", "00D5 0000 0000000C 00030000",
                 "shape_linewidth    3.00000\n"},
        TextCase{"Method", "compositing_method 5", "0006 004A 0000000A 0005", "compositing_method 5\n"},
        TextCase{"MethodClamped", "compositing_method 40", "0006 004A 0000000A 001A",
                 "compositing_method 26\n"},
        TextCase{"Depth", "depth_compositing_method 4", "0006 0080 0000000A 0004",
                 "depth_compositing_method 4\n"},
        TextCase{"LiquidInk", "liquid_ink_options threshold 1.5 amount 2",
                 "0145 0000 00000010 3FC00000 40000000",
                 "liquid_ink_options threshold 1.50000 amount 2.00000\n"},
        TextCase{"Select", "floating_select \"0.1\"", "005A 0000 0000000C 03302E31",
                 "floating_select \"0.1\"\n"},
        TextCase{"OpenGroup", "floating_open_group", "005C 0001 00000008", "floating_open_group\n"},
        TextCase{"CloseGroup", "floating_close_group", "005C 0000 00000008", "floating_close_group\n"},
        TextCase{"AutoSelect", "auto_select_layer checked", "0006 007E 0000000A 0001",
                 "auto_select_layer checked\n"},
        TextCase{"Preserve", "preserve_transparency unchecked", "0006 007F 0000000A 0000",
                 "preserve_transparency unchecked\n"},
        TextCase{"PickUp", "pick_up_underlying_color checked", "0006 0081 0000000A 0001",
                 "pick_up_underlying_color checked\n"}),
    recorder_test::text_case_name);

} // namespace
