// set_shape_attr (214), set_def_shape_attr (227) and the default colour
// commands (207, 208): their golden bytes and text forms, replay onto the
// selected shapes as one undo step recorded again, the defaults set without
// an open picture, the double click on the palette's colour buttons, and
// damaged tokens and lines refused.
#include "shapes/vector/shape_attr_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "layers/shape_floater.h"
#include "platform/okt_time.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shapes/vector/shape_attributes.h"
#include "shapes/vector/shape_color_tokens.h"
#include "shapes/vector/shape_colors.h"
#include "shell/front_document.h"
#include "shell/toolbox.h"
#include "tests/layers/played_document_fixture.h"
#include "tests/support/silent_alerts.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;

// Runs the shape attribute commands in both directions: text lines become token bytes, bytes
// become text, and played tokens change the selected shapes or the defaults while recorded_
// catches what is recorded again. The commands work through globals, namely the default shape,
// shape_attribute_set, shape_prefs and current_tool, so the fixture sets a known start before a
// test and restores the tool and the defaults after it.
class ShapeAttrCommands : public recorder_test::PlayedDocumentTest {
  protected:
    void SetUp() override
    {
        PlayedDocumentTest::SetUp();
        init_default_shape_attributes();
        shape_attribute_set = ShapeAttributeSet{};
        // Opened last, so that nothing done during the setup ends up in recorded_.
        target_ = recorder_test::open_recording_target(&recorded_);
    }
    // The target is closed while recorded_ still exists. shape_prefs is not reset here, so the
    // tests that check it put it back themselves.
    void TearDown() override
    {
        recorder_test::close_recording_target(target_);
        current_tool = kToolBrush;
        init_default_shape_attributes();
        PlayedDocumentTest::TearDown();
    }
    // A selected rectangle shape on top of the document.
    ShapeRecord* add_shape(int32_t stroke_width)
    {
        const OktRect rect{5, 5, 25, 30};
        ShapeRecord* shape = new_shape_floater(document_, rect, kShapeKindRectangle, 4, -1);
        EXPECT_NE(shape, nullptr);
        shape->stroke_width = stroke_width;
        // The attribute commands act on selected shapes, so a test that needs a bystander clears
        // this again.
        shape->selected = 1;
        list_insert_after(document_->floaters.previous, shape);
        return shape;
    }
    int undo_steps() const { return list_count(&document_->undo_list); }
    // Needs at least one undo step: in an empty circular list next is the head itself and not a
    // record.
    int16_t newest_label() const { return undo_record_of(document_->undo_list.next)->label; }

    Session* target_ = nullptr;
    recorder_test::ByteSink recorded_;
};

// The length 0x28 is 40 bytes: 8 of header, 13 flags of two bytes each, then a length byte and
// five letters. The last flag announces the name.
constexpr const char* kNameOnly5 =
    "00D6 0000 00000028 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0001 "
    "05 5368617065";
// Four letters and their length byte make five bytes, so a zero is added to keep the token even,
// and the total is 40 again.
constexpr const char* kNameOnly4 =
    "00D6 0000 00000028 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0001 "
    "04 52656374 00";

TEST_F(ShapeAttrCommands, ANameAloneTakesSixBytesWhateverItsParity)
{
    // The opening line yields nothing by itself; the bytes appear once end_shape_attributes closes
    // the group.
    EXPECT_EQ(parse_line("set_shape_attr recordlist 0 0 0 0 0 0 0 0 0 0 0 0 1"), Bytes{});
    EXPECT_EQ(import_text("set_shape_attr recordlist 0 0 0 0 0 0 0 0 0 0 0 0 1\r"
                          "shape_name \"Shape\"\rend_shape_attributes\r"),
              hex(kNameOnly5));
    EXPECT_EQ(import_text("set_shape_attr recordlist 0 0 0 0 0 0 0 0 0 0 0 0 1\r"
                          "shape_name \"Rect\"\rend_shape_attributes\r"),
              hex(kNameOnly4));
    EXPECT_EQ(print_tokens(hex(kNameOnly4)), "set_shape_attr recordlist 0 0 0 0 0 0 0 0 0 0 0 0 1\n"
                                             "shape_name \"Rect\"\n"
                                             "end_shape_attributes\n");
}

TEST_F(ShapeAttrCommands, EveryAttributeHasItsItemAndLine)
{
    // The limit of 99 is deliberately out of range: it is stored as 0x00320000, which is 50.0, and
    // prints that way.
    const std::string text = "set_shape_attr recordlist 1 1 1 1 1 1 1 1 1 1 1 1 0\r"
                             "stroke 1\r"
                             "stroke_color red 255 green 128 blue 1\r"
                             "stroke_width 10.0\r"
                             "stroke_opacity 1.000\r"
                             "cap 2\r"
                             "join 1\r"
                             "miter_limit 99\r"
                             "fill 0\r"
                             "fill_color red 0 green 0 blue 255\r"
                             "fill_opacity 0.500\r"
                             "even_odd_fill 1\r"
                             "flatness 2.6\r"
                             "end_shape_attributes\r";
    // The items follow in the order of their flags, two bytes for switches, cap and join and four
    // for the rest: 34 + 38 = 72 = 0x48. Flatness 2.6 is 170393.6 units and is rounded up to
    // 0x0002999A.
    const Bytes token =
        hex("00D6 0000 00000048 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0000 "
            "0001 00FF8001 000A0000 00010000 0002 0001 00320000 0000 000000FF 00008000 0001 "
            "0002999A");
    EXPECT_EQ(import_text(text), token);
    // Numbers are padded to a fixed width, which is why flatness has two spaces before 2.6 while
    // 10.0 fills its field.
    EXPECT_EQ(print_tokens(token), "set_shape_attr recordlist 1 1 1 1 1 1 1 1 1 1 1 1 0\n"
                                   "stroke 1\n"
                                   "stroke_color red 255 green 128 blue 1\n"
                                   "stroke_width 10.0\n"
                                   "stroke_opacity 1.000\n"
                                   "cap 2\n"
                                   "join 1\n"
                                   "miter_limit 50.0\n"
                                   "fill 0\n"
                                   "fill_color red 0 green 0 blue 255\n"
                                   "fill_opacity 0.500\n"
                                   "even_odd_fill 1\n"
                                   "flatness  2.6\n"
                                   "end_shape_attributes\n");
}

TEST_F(ShapeAttrCommands, AReplayGivesTheSelectedShapesTheValuesAsOneStepAndRecordsThem)
{
    ShapeRecord* a = add_shape(0x10000);
    ShapeRecord* b = add_shape(0x20000);
    ShapeRecord* other = add_shape(0x30000);
    // Left unselected to show that a replay passes it by.
    other->selected = 0;
    // stroke_opacity 1.0 (0x10000), flatness 2.6, the name "Rect".
    const Bytes token =
        hex("00D6 0000 00000030 0000 0000 0000 0001 0000 0000 0000 0000 0000 0000 0000 0001 0001 "
            "00010000 00029999 04 52656374 00");
    const int steps = undo_steps();
    ASSERT_TRUE(play(set_shape_attr_command, token));
    for (ShapeRecord* s : {a, b}) {
        // Opacity 1.0 is 0x10000, one more than 16 bits hold, so it is stored as 65535.
        EXPECT_EQ(s->stroke_opacity, 65535);
        // The shape keeps flatness as a whole number, so 2.6 becomes 3.
        EXPECT_EQ(s->flatness, 3);
        // The name starts with its length byte and the letters follow.
        EXPECT_EQ(s->name[0], 4);
        EXPECT_EQ(0, std::memcmp(s->name + 1, "Rect", 4));
    }
    EXPECT_EQ(a->stroke_width, 0x10000); // not carried: unchanged
    EXPECT_NE(other->name[0], 4);
    // Two shapes changed, yet one step was added, so a single undo restores both.
    EXPECT_EQ(undo_steps(), steps + 1);
    EXPECT_EQ(newest_label(), kLabelSetShapeAttr);
    // Full opacity is recorded as the stored 0x0000FFFF and prints as 1.000.
    const Bytes again =
        hex("00D6 0000 00000030 0000 0000 0000 0001 0000 0000 0000 0000 0000 0000 0000 0001 0001 "
            "0000FFFF 00029999 04 52656374 00");
    // Flatness is recorded as the 0x00029999 that came in and not as the rounded 3 in the shapes,
    // so replaying the recording does not add rounding.
    EXPECT_EQ(recorded_.got, again);
    EXPECT_EQ(print_tokens(again), "set_shape_attr recordlist 0 0 0 1 0 0 0 0 0 0 0 1 1\n"
                                   "stroke_opacity 1.000\n"
                                   "flatness  2.6\n"
                                   "shape_name \"Rect\"\n"
                                   "end_shape_attributes\n");
    // Undo puts every attribute back.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(a->stroke_opacity, 0xFFFF);
    EXPECT_EQ(a->flatness, kDefaultFlatness);
    EXPECT_NE(a->name[0], 4);
}

TEST_F(ShapeAttrCommands, NoFlagsStillMakesAStepAndRecordsALength34Token)
{
    add_shape(0x10000);
    // The length 0x22 is 34, the 8 header bytes and 13 flags of two bytes. It is the shortest
    // valid token.
    const Bytes token =
        hex("00D6 0000 00000022 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000");
    const int steps = undo_steps();
    ASSERT_TRUE(play(set_shape_attr_command, token));
    EXPECT_EQ(undo_steps(), steps + 1);
    EXPECT_EQ(recorded_.got, token);
}

TEST_F(ShapeAttrCommands, BinaryValuesGetTheTextRanges)
{
    ShapeRecord* s = add_shape(0x10000);
    // width 80.0, cap 7, a colour with a high byte.
    const Bytes token =
        hex("00D6 0000 0000002C 0000 0001 0001 0000 0001 0000 0000 0000 0000 0000 0000 0000 0000 "
            "AA123456 00500000 0007");
    ASSERT_TRUE(play(set_shape_attr_command, token));
    // A colour uses the low three bytes, so the high byte 0xAA is dropped.
    EXPECT_EQ(s->stroke_color, 0x00123456u);
    // Width 80.0 is brought down to the upper limit of 50.0, and cap 7 to 2 below.
    EXPECT_EQ(s->stroke_width, 50 << 16);
    // The cap is in the low four bits of stroke_ends, so the mask leaves the join out.
    EXPECT_EQ(s->stroke_ends & 0xF, 2);
}

TEST_F(ShapeAttrCommands, DamagedTokensAndLinesAreRefused)
{
    // With a selected shape present, a refusal cannot be put down to having nothing to change.
    add_shape(0x10000);
    for (const char* stored : {
             // the name flag without the name
             "00D6 0000 00000022 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0001",
             // a width announced, two bytes given
             "00D6 0000 00000024 0000 0000 0001 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0001",
             // two bytes past the items
             "00D6 0000 00000024 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000",
             // a name longer than the token
             "00D6 0000 00000024 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0001 09 41",
             // shorter than its flags
             "00D6 0000 00000010 0000 0000 0000 0000",
             // 227 of 44 bytes
             "00E3 0000 0000002C 0001 00FF0000 00030000 00010000 0000 0000 00070000 0001 0000FF00 00010000 "
             "0000 "
             "0001",
         }) {
        // A damaged token must fail on both paths: it prints as nothing and its execution returns
        // 0.
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
    EXPECT_TRUE(recorded_.got.empty());
    // In order: an announced width without its line, a width line without a value, one with two
    // values, a missing recordlist, twelve flags instead of thirteen, no closing line, and a
    // defaults group with just the first of its four lines.
    for (const char* text : {
             "set_shape_attr recordlist 0 0 1 0 0 0 0 0 0 0 0 0 0\rend_shape_attributes\r",
             "set_shape_attr recordlist 0 0 1 0 0 0 0 0 0 0 0 0 0\rstroke_width\rend_shape_attributes\r",
             "set_shape_attr recordlist 0 0 1 0 0 0 0 0 0 0 0 0 0\rstroke_width 2 3\rend_shape_attributes\r",
             "set_shape_attr 0 0 1 0 0 0 0 0 0 0 0 0 0\rstroke_width 2\rend_shape_attributes\r",
             "set_shape_attr recordlist 0 0 1 0 0 0 0 0 0 0 0 0\rstroke_width 2\rend_shape_attributes\r",
             "set_shape_attr recordlist 0 0 1 0 0 0 0 0 0 0 0 0 0\rstroke_width 2\r",
             "set_def_shape_attr stroke 1 s_color red 1 green 2 blue 3\rend_def_shape_attr\r",
         })
        EXPECT_TRUE(import_text(text).empty()) << text;
}

// Unlike token 214 this one has no flags and carries the twelve values in a fixed layout: 8 + 38 =
// 46 = 0x2E bytes. 0x00028000 is the width 2.5 and 0x00070000 the miter limit 7.0.
constexpr const char* kDefaults =
    "00E3 0000 0000002E 0001 00010203 00028000 00010000 0001 0002 00070000 0000 "
    "00040506 00008000 0001 00030000";
constexpr const char* kDefaultsText =
    "set_def_shape_attr stroke 1 s_color red 1 green 2 blue 3\n"
    "set_def_shape_attr2 s_width  2.5 s_opacity 1.000 cap 1 join 2 m_limit  7.0 "
    "fill 0\n"
    "set_def_shape_attr3 f_color red 4 green 5 blue 6\n"
    "set_def_shape_attr4 f_opacity 0.500 eo_fill 1 flatness   3\n"
    "end_def_shape_attr\n";

TEST_F(ShapeAttrCommands, TheDefaultsTokenReadsBackThroughItsFourLines)
{
    // Printing ends lines with a newline while importing expects a carriage return, so one
    // constant serves both directions after this exchange.
    std::string imported = kDefaultsText;
    for (char& c : imported)
        if (c == '\n')
            c = '\r';
    EXPECT_EQ(import_text(imported), hex(kDefaults));
    EXPECT_EQ(print_tokens(hex(kDefaults)), kDefaultsText);
}

TEST_F(ShapeAttrCommands, TheDefaultsReplayWithoutAPictureAndRecordAgain)
{
    EXPECT_EQ(script_token_entry(kTokenSetDefShapeAttr)->registration_flags & kTokenNeedsPicture, 0);
    EXPECT_NE(script_token_entry(kTokenSetShapeAttr)->registration_flags & kTokenNeedsPicture, 0);
    // Without a front document the command can work on the global defaults alone. The pointer is
    // put back right after the replay, because later code needs it.
    g_front_document = nullptr;
    // The tool decides where the fill and stroke switches go; with the rectangle tool they are
    // bits of the default shape.
    current_tool = kRectangleShapeTool;
    ASSERT_TRUE(play(set_def_shape_attr_command, hex(kDefaults)));
    g_front_document = document_;
    const ShapeRecord& d = default_shape_template;
    EXPECT_EQ(d.stroke_color, 0x00010203u);
    EXPECT_EQ(d.fill_color, 0x00040506u);
    EXPECT_EQ(d.stroke_width, 0x28000);
    EXPECT_EQ(d.stroke_opacity, 0xFFFF);
    EXPECT_EQ(d.fill_opacity, 0x8000);
    // Cap and join share one byte: join 2 in the upper four bits and cap 1 in the lower four give
    // 0x21.
    EXPECT_EQ(d.stroke_ends, 0x21);
    EXPECT_EQ(d.flatness, 3);
    EXPECT_NE(d.flags & kShapeEvenOddFill, 0u);
    // The rectangle tool's switches are the default shape's bits.
    EXPECT_NE(d.flags & kFloaterStrokeOn, 0u);
    EXPECT_EQ(d.flags & kFloaterFillOn, 0u);
    EXPECT_EQ(shape_prefs.fill_opacity, 0x8000);
    // The preferences hold full opacity as -1, while one half stays 0x8000.
    EXPECT_EQ(shape_prefs.stroke_opacity, -1);
    // The same token except for the stroke opacity, which came in as 0x00010000 and is recorded as
    // the stored 0x0000FFFF.
    EXPECT_EQ(recorded_.got, hex("00E3 0000 0000002E 0001 00010203 00028000 0000FFFF 0001 0002 00070000 0000 "
                                 "00040506 00008000 0001 00030000"));
    shape_prefs = ShapePrefs{};
}

TEST_F(ShapeAttrCommands, ADoubleClickGivesEverySelectedShapeTheDefaultStrokeInOneStep)
{
    ShapeRecord* a = add_shape(0x10000);
    ShapeRecord* b = add_shape(0x10000);
    a->fill_color = b->fill_color = 0x00ABCDEF;
    // Setting the default leaves existing shapes alone; they take it on the double click.
    set_default_shape_stroke_color(0x00FF0000);
    const int steps = undo_steps();
    EXPECT_TRUE(apply_default_stroke_on_double_click());
    // Long after any earlier click: a single click changes nothing.
    EXPECT_EQ(a->stroke_color, 0u);
    EXPECT_EQ(undo_steps(), steps);
    // The second call follows at once, inside the double-click time, and so completes the pair.
    EXPECT_TRUE(apply_default_stroke_on_double_click());
    EXPECT_EQ(a->stroke_color, 0x00FF0000u);
    EXPECT_EQ(b->stroke_color, 0x00FF0000u);
    EXPECT_EQ(a->fill_color, 0x00ABCDEFu);
    EXPECT_EQ(undo_steps(), steps + 1);
    EXPECT_EQ(newest_label(), kLabelShapeStrokeColor);
    // Token 208 is a bare header of eight bytes. It carries no colour, so a replay applies
    // whatever default is set at that moment.
    EXPECT_EQ(recorded_.got, hex("00D0 0000 00000008"));
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(a->stroke_color, 0u);
    EXPECT_EQ(b->stroke_color, 0u);
}

TEST_F(ShapeAttrCommands, ShapeStrokeColorIsToken208)
{
    EXPECT_EQ(parse_line("shape_stroke_color"), hex("00D0 0000 00000008"));
    EXPECT_EQ(parse_line("shape_fill_color"), hex("00CF 0000 00000008"));
    EXPECT_EQ(print_tokens(hex("00D0 0000 00000008")), "shape_stroke_color\n");
    // Two extra bytes make the length 10, and since the token has no data it is refused.
    EXPECT_EQ(print_tokens(hex("00D0 0000 0000000A 0000")), "");
    ShapeRecord* s = add_shape(0x10000);
    // The default must be set before the replay, as the token itself does not name the colour.
    set_default_shape_fill_color(0x00123456);
    ASSERT_TRUE(play(script_cmd_shape_fill_color, hex("00CF 0000 00000008")));
    EXPECT_EQ(s->fill_color, 0x00123456u);
    EXPECT_EQ(newest_label(), kLabelShapeFillColor);
    EXPECT_EQ(recorded_.got, hex("00CF 0000 00000008"));
}

TEST_F(ShapeAttrCommands, MixedWidthsAreMarkedAndAnotherChangeKeepsThem)
{
    ShapeRecord* a = add_shape(0x10000);
    ShapeRecord* b = add_shape(0x20000);
    // Gathers the selected shapes' values into shape_attribute_set and marks those that differ:
    // the widths are 1.0 and 2.0, the colours are equal.
    ASSERT_TRUE(collect_selected_shape_attributes());
    EXPECT_TRUE(shape_attribute_set.mixed[kShapeAttrStrokeWidth]);
    EXPECT_FALSE(shape_attribute_set.mixed[kShapeAttrStrokeColor]);
    shape_attribute_set.stroke_color = 0x00FF0000;
    // Writes just the attribute named. Copying the whole set would give both shapes one width and
    // lose the mixed values.
    apply_shape_attribute(kShapeAttrStrokeColor);
    EXPECT_EQ(a->stroke_width, 0x10000);
    EXPECT_EQ(b->stroke_width, 0x20000);
    EXPECT_EQ(b->stroke_color, 0x00FF0000u);
}

TEST_F(ShapeAttrCommands, StoredValuesRoundAndSaturate)
{
    EXPECT_EQ(stored_shape_opacity(0x10000), 65535);
    EXPECT_EQ(stored_shape_opacity(0x8000), 0x8000);
    // Flatness goes to the nearest whole number: 2.6 gives 3 and 2.4 gives 2.
    EXPECT_EQ(stored_shape_flatness(int32_t(2.6 * 65536)), 3);
    EXPECT_EQ(stored_shape_flatness(int32_t(2.4 * 65536)), 2);
}

TEST_F(ShapeAttrCommands, TheDefaultSwitchesBelongToTheCurrentTool)
{
    shape_prefs = ShapePrefs{};
    current_tool = kRectangleShapeTool;
    set_default_fill_switch(0);
    EXPECT_EQ(default_shape_template.flags & kFloaterFillOn, 0u);
    // With the rectangle tool the fill switch went to the default shape, and the pen's switches in
    // the preferences keep their 6.
    EXPECT_EQ(shape_prefs.new_shape_switches, 6);
    current_tool = kPenShapeTool;
    set_default_fill_switch(0);
    // With the pen the same call clears bit 4, taking 6 to 2; the stroke switch then clears bit 2
    // and leaves 0.
    EXPECT_EQ(shape_prefs.new_shape_switches, 2);
    set_default_stroke_switch(0);
    EXPECT_EQ(shape_prefs.new_shape_switches, 0);
    reset_shape_tool();
    // The reset gives 0xA: the stroke bit 2 is on again, the fill bit 4 stays off, and bit 8 is
    // set as well.
    EXPECT_EQ(shape_prefs.new_shape_switches, 0xA);
    shape_prefs = ShapePrefs{};
}

TEST_F(ShapeAttrCommands, ThePrimaryColourGoesWhereTheToolSays)
{
    ShapeRecord* s = add_shape(0x10000);
    current_tool = kOvalShapeTool;
    // With a drawing tool the colour becomes the default stroke for new shapes, and the selected
    // shape keeps its own.
    apply_primary_color_to_shapes(0x00112233);
    EXPECT_EQ(default_shape_stroke_color(), 0x00112233u);
    EXPECT_EQ(s->stroke_color, 0u);
    current_tool = 14; // a shape selection tool
    // With a selection tool it is the other way round: the selected shape changes and the default
    // stays at the earlier colour.
    apply_primary_color_to_shapes(0x00445566);
    EXPECT_EQ(s->stroke_color, 0x00445566u);
    EXPECT_EQ(default_shape_stroke_color(), 0x00112233u);
    current_tool = kToolBrush;
    // The secondary colour belongs to the fill. With the brush current it reaches neither the
    // selected shape nor the default.
    apply_secondary_color_to_shapes(0x00778899);
    EXPECT_EQ(s->fill_color, 0u);
    EXPECT_EQ(default_shape_fill_color(), 0u);
}

} // namespace
