// The shape editing commands: golden bytes and text lines of every token,
// switches clamped to 0 or 1 from a line and from a token, the rotation
// matrix as 2.30 fractions, the handle reference of control_point_wing_change
// in lines of 64 characters, damaged tokens refused, and the replays: the
// ones built change the shape and record the same token again, the ones
// whose tools are not built say so and record nothing.
#include "shapes/vector/shape_edit_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "layers/shape_floater.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/vector/shape_edit_services.h"
#include "shapes/vector/shape_point_selection.h"
#include "tests/layers/headless_screen.h"
#include "tests/layers/played_document_fixture.h"
#include "tests/support/not_available_notes.h"
#include "tests/support/silent_alerts.h"

namespace shape_edit_commands_test {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

// Fixed-point one, so n * kOne is n whole pixels.
constexpr int32_t kOne = kFixedOne;

const TextCase kTextCases[] = {
    {"curve_move", "curve_move fromx 1.0 fromy 2 tox 3.5 toy -4",
     "00C1 0000 00000018 00010000 00020000 00038000 FFFC0000",
     "curve_move fromx  1.00000 fromy  2.00000 tox  3.50000 toy -4.00000\n"},
    {"control_point_move", "control_point_move delta_x 1.5 delta_y -0.25",
     "00C4 0000 00000010 00018000 FFFFC000", "control_point_move delta_x  1.50000 delta_y -0.25000\n"},
    {"join", "join", "00C9 0000 00000008", "join\n"},
    {"make_compound_path", "make_compound_path", "00AD 0000 00000008", "make_compound_path\n"},
    {"release_compound_paths", "release_compound_paths", "00AE 0000 00000008", "release_compound_paths\n"},
    {"delete_control_points", "delete_control_points sever 1", "00C5 0000 0000000A 0001",
     "delete_control_points sever 1\n"},
    {"duplicate_shapes", "duplicate_shapes", "00CA 0000 00000008", "duplicate_shapes\n"},
    // x 5 is clamped to 1.
    {"average_points", "average_points x 5 y 0", "00CE 0000 0000000C 0001 0000", "average_points x 1 y 0\n"},
    {"pen_point", "pen_point p1x 10 p1y 20 p2x 30 p2y 40.5",
     "00BD 0000 00000018 000A0000 00140000 001E0000 00288000",
     "pen_point p1x 10.00000 p1y 20.00000 p2x 30.00000 p2y 40.50000\n"},
    {"delete_back", "delete_back", "00C0 0000 00000008", "delete_back\n"},
    {"adjust_shape_handles",
     "adjust_shape_handles x_apply 1 y_apply 0 x_factor 2 y_factor 0.5 anchor_x 10 anchor_y 20",
     "00CB 0000 0000001C 0001 0000 00020000 00008000 000A0000 00140000",
     "adjust_shape_handles x_apply 1 y_apply 0 x_factor  2.00000 y_factor  0.50000 anchor_x 10.00000 "
     "anchor_y 20.00000\n"},
    // The matrix travels as 2.30 fractions: 1.0 is 0x40000000.
    {"rotate_shapes",
     "rotate_shapes matrix_xx 1.0 matrix_xy -0.5 matrix_yx 0.5 matrix_yy 1 anchor_x 5 anchor_y 6",
     "00CC 0000 00000020 40000000 E0000000 20000000 40000000 00050000 00060000",
     "rotate_shapes matrix_xx  1.00000 matrix_xy -0.50000 matrix_yx  0.50000 matrix_yy  1.00000 "
     "anchor_x  5.00000 anchor_y  6.00000\n"},
    {"skew_shapes", "skew_shapes matrix_xx 1.0 matrix_xy 0.25 matrix_yx 0 matrix_yy 1 anchor_x 5 anchor_y 6",
     "00CD 0000 00000020 00010000 00004000 00000000 00010000 00050000 00060000",
     "skew_shapes matrix_xx  1.00000 matrix_xy  0.25000 matrix_yx  0.00000 matrix_yy  1.00000 "
     "anchor_x  5.00000 anchor_y  6.00000\n"},
    {"scissors_click", "scissors_click x 1 y 2", "00C8 0000 00000010 00010000 00020000",
     "scissors_click x  1.00000 y  2.00000\n"},
    {"control_point_add", "control_point_add x 1 y 2", "00C6 0000 00000010 00010000 00020000",
     "control_point_add x  1.00000 y  2.00000\n"},
    {"control_point_sub", "control_point_sub x 1 y 2", "00C7 0000 00000010 00010000 00020000",
     "control_point_sub x  1.00000 y  2.00000\n"},
    {"corner_click", "corner_click start_x 1 start_y 2 end_x 3 end_y 4",
     "00C2 0000 00000018 00010000 00020000 00030000 00040000",
     "corner_click start_x  1.00000 start_y  2.00000 end_x  3.00000 end_y  4.00000\n"},
};

class EditTokenText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(EditTokenText, ParsesPrintsAndParsesBackTheSame)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Commands, EditTokenText, testing::ValuesIn(kTextCases),
                         recorder_test::text_case_name);

class EditTokens : public recorder_test::RecorderTest {};

TEST_F(EditTokens, BadLinesAreRefusedWithTheirErrors)
{
    // The lines break one rule apiece. Words must come in their fixed order, so y before x is a
    // wrong word even though both are known.
    struct Case {
        const char* line;
        int16_t error;
    } cases[] = {
        {"curve_move fromx 1 fromy 2 tox 3", kParseWordMissing},
        {"curve_move fromx 1 fromy 2 tox 3 toy", kParseValueMissing},
        {"curve_move fromx 1 fromy 2 tox 3 toy 4 5", kParseTextAfterArguments},
        {"join now", kParseTextAfterArguments},
        {"average_points y 1 x 0", kParseWrongWord},
        {"scissors_click x one y 2", kParseBadNumber},
    };
    for (const Case& c : cases) {
        // The error state outlives a line. Without clearing it, a code left by the previous case
        // could be mistaken for this one's.
        script_parse_clear();
        EXPECT_EQ(parse_line(c.line), Bytes{}) << c.line;
        EXPECT_EQ(script_parse_state().error, c.error) << c.line;
    }
}

TEST_F(EditTokens, DamagedTokensAreRefused)
{
    // In the first four rows the length field does not suit the command. In the last it is right
    // at 32, but only 16 bytes are there, so the length alone cannot be relied on.
    for (const char* bytes : {
             "00C1 0000 0000001A 00010000 00020000 00038000 FFFC0000 0000", // a word too many
             "00C1 0000 00000014 00010000 00020000 00038000",               // a value short
             "00C9 0000 0000000A 0000",                                     // join carries nothing
             "00C5 0000 00000008",                                          // sever missing
             "00CC 0000 00000020 40000000 E0000000",                        // the stream ends early
         }) {
        // Printing, describing and executing each read the token, so a damaged one has to be
        // refused on all three paths.
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe, kScriptOpExecute})
            EXPECT_EQ(run(op, hex(bytes)), 0) << bytes << " op " << op;
    }
}

TEST_F(EditTokens, SwitchesFromATokenAreZeroOrOne)
{
    // FFFF, which is -1 as a signed word, must count as on. A nonzero switch is reduced to 1 in
    // reading the token, not just in parsing text.
    EXPECT_EQ(print_tokens(hex("00C5 0000 0000000A FFFF")), "delete_control_points sever 1\n");
    EXPECT_EQ(print_tokens(hex("00CE 0000 0000000C 0005 0000")), "average_points x 1 y 0\n");
}

// control_point_wing_change: its reference in string_data lines.
TEST_F(EditTokens, AWingChangeCarriesItsReferenceInLinesOf64)
{
    // The length 0x1E is 30: 22 fixed bytes and a reference of 8. The two switches take one byte
    // each here, unlike the 16-bit switches of the other commands. On import the blank inside the
    // reference is dropped and corner 3 becomes 1.
    const Bytes token = hex("00BF 0000 0000001E 00010000 FFFE0000 01 01 00000008 302F313B322E337E");
    EXPECT_EQ(import_text("control_point_wing_change delta_x 1.0 delta_y -2 corner 3 preserve 1 size 8\r"
                          "  string_data  0/1; 2.3~\r"),
              token);
    EXPECT_EQ(print_tokens(token),
              "control_point_wing_change delta_x  1.00000 delta_y -2.00000 corner 1 preserve 1 size 8\n"
              "  string_data  0/1;2.3~\n");

    // 150 characters need lines of 64, 64 and 22. The alphabet repeats after 26, which does not
    // divide 64, so the three lines differ and a swapped or repeated one is noticed.
    std::string long_reference;
    for (int i = 0; i < 150; ++i)
        long_reference.push_back(char('a' + i % 26));
    // 0xAC is 172, the 22 fixed bytes plus 150, and 0x96 is the reference's own size of 150. The
    // two have to agree.
    Bytes stored = hex("00BF 0000 000000AC 00000000 00000000 00 00 00000096");
    stored.insert(stored.end(), long_reference.begin(), long_reference.end());
    const std::string printed = print_tokens(stored);
    EXPECT_EQ(printed,
              "control_point_wing_change delta_x  0.00000 delta_y  0.00000 corner 0 preserve 0 size 150\n"
              "  string_data  " +
                  long_reference.substr(0, 64) + "\n" + "  string_data  " + long_reference.substr(64, 64) +
                  "\n" + "  string_data  " + long_reference.substr(128) + "\n");
    std::string text = printed;
    // Printing ends lines with a line feed while the import expects carriage returns, so the text
    // is converted before it is read back.
    std::replace(text.begin(), text.end(), '\n', '\r');
    EXPECT_EQ(import_text(text), stored);
}

TEST_F(EditTokens, DamagedWingChangesAreRefused)
{
    for (const char* bytes : {
             "00BF 0000 0000001E 00010000 FFFE0000 01 01 00000006 302F313B322E337E", // size not the length's
             "00BF 0000 00000014 00010000 FFFE0000 01 01",                           // shorter than 22
             "00BF 0000 0000001E 00010000 FFFE0000 01 01 00000008 302F",             // the stream ends early
         }) {
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe, kScriptOpExecute})
            EXPECT_EQ(run(op, hex(bytes)), 0) << bytes << " op " << op;
    }
    // The cases are a reference longer than its size, a second line with another command's word, a
    // control character and an odd size. The third literal is split after \x01 because the d that
    // follows is a hex digit and would otherwise be taken into the escape.
    for (const char* text : {
             "control_point_wing_change delta_x 1 delta_y 0 corner 0 preserve 0 size 4\r  string_data  "
             "abcde\r",
             "control_point_wing_change delta_x 1 delta_y 0 corner 0 preserve 0 size 4\r  floater_move  "
             "abcd\r",
             "control_point_wing_change delta_x 1 delta_y 0 corner 0 preserve 0 size 4\r  string_data  ab\x01"
             "d\r",
             // A reference of odd size could not be read back.
             "control_point_wing_change delta_x 1 delta_y 0 corner 0 preserve 0 size 3\r  string_data  abc\r",
         })
        EXPECT_EQ(import_text(text), Bytes{}) << text;
}

// ---- replays

class EditReplays : public recorder_test::PlayedDocumentTest {
  protected:
    void SetUp() override
    {
        PlayedDocumentTest::SetUp();
        // A fatal check, because the replays cannot be judged if the curve buffer could not be set
        // up.
        ASSERT_TRUE(init_bezier_buffer());
        // With zoom one and an identity matrix, view and document coordinates coincide. The
        // positions in the tokens can then be compared directly with the anchors.
        document_->zoom = kOne;
        static constexpr int32_t kIdentity[4] = {kOne, 0, 0, kOne};
        view_transform_set(&document_->transforms, FixedPoint{}, FixedPoint{}, kOne, kIdentity);
        target_ = recorder_test::open_recording_target(&recorded_);
        clear_alert_log();
    }
    void TearDown() override
    {
        recorder_test::close_recording_target(target_);
        // These axes are global and the average_points replay sets them, so they are cleared for
        // the next test.
        average_points_axes = {};
        PlayedDocumentTest::TearDown();
    }
    // A closed square of straight segments, side 20 at (10, 10).
    ShapeRecord* add_square()
    {
        // Points run from the top left to the top right, bottom right and bottom left, with y
        // growing downwards. Point 2 is (30,30), and segment 0 is the top edge.
        const FixedPoint c[4] = {
            {10 * kOne, 10 * kOne}, {30 * kOne, 10 * kOne}, {30 * kOne, 30 * kOne}, {10 * kOne, 30 * kOne}};
        ShapeRecord* shape = alloc_shape_record();
        EXPECT_EQ(alloc_shape_points(shape, 4), 0);
        ShapePoint* p = shape_points(shape);
        for (int i = 0; i < 4; ++i) {
            p[i].flags = kShapePointCubic | kShapePointCornerBit;
            // Both handles lie on the ends of their segment, so the cubic is a straight line;
            // second_control sits on the anchor of the next point.
            p[i].anchor = p[i].first_control = c[i];
            p[i].second_control = c[(i + 1) % 4];
        }
        // Copied after point 0 is complete, so that the outline closes on an identical point.
        p[4] = p[0];
        shape->point_count = 4;
        shape->flags = kFloaterFillOn;
        compute_shape_bounds(shape);
        list_insert_after(document_->floaters.previous, shape);
        return shape;
    }

    Session* target_ = nullptr;
    recorder_test::ByteSink recorded_;
};

TEST_F(EditReplays, ControlPointMoveMovesTheSelectedPointsAndRecordsItself)
{
    ShapeRecord* shape = add_square();
    // Only this point is marked, so the deltas of 2 and -1 may move nothing but point 2 and the
    // handles that belong to it: (30,30) becomes (32,29).
    shape_points(shape)[2].flags |= kShapePointSelected;
    const Bytes token = hex("00C4 0000 00000010 00020000 FFFF0000");
    ASSERT_TRUE(play(shape_edit_command<kTokenControlPointMove>, token));
    const ShapePoint* p = shape_points(shape);
    EXPECT_EQ(p[2].anchor.x, 32 * kOne);
    EXPECT_EQ(p[2].anchor.y, 29 * kOne);
    // The handle arriving at point 2 is stored with point 1. It has to move along, or the straight
    // edge would bend, while the anchor of point 1 stays where it was.
    EXPECT_EQ(p[1].second_control.x, 32 * kOne); // the handle arriving at it
    EXPECT_EQ(p[1].anchor.x, 30 * kOne);
    EXPECT_EQ(recorded_.got, token);
}

TEST_F(EditReplays, CurveMoveReplaysTheDragAndRecordsItAgain)
{
    ShapeRecord* shape = add_square();
    // A drag from (20,10), the middle of the top edge, to (20,12). Grabbing a straight segment
    // moves it as a whole, so both of its anchors go down by 2.
    const Bytes token = hex("00C1 0000 00000018 00140000 000A0000 00140000 000C0000");
    ASSERT_TRUE(play(shape_edit_command<kTokenCurveMove>, token));
    const ShapePoint* p = shape_points(shape);
    EXPECT_EQ(p[0].anchor.y, 12 * kOne);
    EXPECT_EQ(p[1].anchor.y, 12 * kOne);
    // The handle arriving at point 0 is stored with point 3 and must follow the anchor, although
    // the last segment was not the one dragged.
    EXPECT_EQ(p[3].second_control.y, 12 * kOne);
    // The undo step is labelled with the command's own token number.
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->label, kTokenCurveMove);
    EXPECT_EQ(recorded_.got, token);
}

TEST_F(EditReplays, CommandsOfToolsNotBuiltSayNotAvailableAndRecordNothing)
{
    add_square();
    document_->current_floater = static_cast<FloaterRecord*>(document_->floaters.next);
    struct Case {
        ScriptHandler handler;
        const char* bytes;
    } cases[] = {
        {shape_edit_command<kTokenJoin>, "00C9 0000 00000008"},
        {shape_edit_command<kTokenMakeCompoundPath>, "00AD 0000 00000008"},
        {shape_edit_command<kTokenReleaseCompoundPaths>, "00AE 0000 00000008"},
        {shape_edit_command<kTokenDeleteControlPoints>, "00C5 0000 0000000A 0001"},
        {shape_edit_command<kTokenDuplicateShapes>, "00CA 0000 00000008"},
        {shape_edit_command<kTokenAveragePoints>, "00CE 0000 0000000C 0001 0000"},
        {shape_edit_command<kTokenAdjustShapeHandles>,
         "00CB 0000 0000001C 0001 0000 00020000 00008000 000A0000 00140000"},
        {shape_edit_command<kTokenRotateShapes>,
         "00CC 0000 00000020 40000000 00000000 00000000 40000000 00050000 00060000"},
        {shape_edit_command<kTokenSkewShapes>,
         "00CD 0000 00000020 00010000 00004000 00000000 00010000 00050000 00060000"},
        {shape_edit_command<kTokenScissorsClick>, "00C8 0000 00000010 00010000 00020000"},
        {shape_edit_command<kTokenControlPointAdd>, "00C6 0000 00000010 00010000 00020000"},
        {shape_edit_command<kTokenControlPointSub>, "00C7 0000 00000010 00010000 00020000"},
    };
    HeadlessScreen screen;
    for (const Case& c : cases) {
        // A new collector for each case, so the count of one note belongs to that command alone.
        NotAvailableNotes notes;
        // The command counts as handled although its tool is not there: play returns true and the
        // user gets a note.
        EXPECT_TRUE(play(c.handler, hex(c.bytes))) << c.bytes;
        EXPECT_EQ(NotAvailableNotes::texts().size(), 1u) << c.bytes;
        EXPECT_TRUE(recorded_.got.empty()) << c.bytes;
    }
    // average_points x 1 y 0 averages horizontally only.
    EXPECT_TRUE(average_points_axes.horizontal);
    EXPECT_FALSE(average_points_axes.vertical);
}

TEST_F(EditReplays, AWingChangeWhoseReferenceNamesNothingChangesNothing)
{
    ShapeRecord* shape = add_square();
    // Five points are kept: the four corners and the closing copy, which must not change either.
    const std::vector<ShapePoint> before(shape_points(shape), shape_points(shape) + 5);
    // The token is the well-formed one from the text tests, but its reference leads to no point of
    // this document. The replay therefore fails instead of falling back on another point.
    EXPECT_FALSE(play(control_point_wing_change_command,
                      hex("00BF 0000 0000001E 00010000 FFFE0000 01 01 00000008 302F313B322E337E")));
    EXPECT_EQ(0, std::memcmp(before.data(), shape_points(shape), 5 * sizeof(ShapePoint)));
    EXPECT_TRUE(recorded_.got.empty());
}

TEST_F(EditReplays, AWingChangeMovesTheHandleAndItsOpposite)
{
    // An open smooth outline: point 1's handles point along x.
    struct Case {
        const char* name;
        int16_t kind;
        bool corner, preserve;
        // The first handle goes from (25,20) to (25,24), which is (5,4) from the anchor (20,20).
        // Mirrored, the opposite lands on (15,16). With its length of 10 kept, it is 10 x (5,4) /
        // 6.4031 = (7.8087, 6.2470) on the other side, at (12.1913, 13.7530). As a corner it stays
        // at (10,20).
        double dragged_x, dragged_y, opposite_x, opposite_y; // pixels
    } cases[] = {
        {"first_handle_mirrored", kWingFirstHandle, false, false, 25, 24, 15, 16},
        // Length 10, pointing away from (5, 4) off the anchor.
        {"first_handle_kept_length", kWingFirstHandle, false, true, 25, 24, 12.1913, 13.7530},
        {"first_handle_corner", kWingFirstHandle, true, false, 25, 24, 10, 20},
        {"second_handle_mirrored", kWingSecondHandle, false, false, 40, 24, 40, 16},
    };
    for (const Case& c : cases) {
        ShapeRecord* shape = alloc_shape_record();
        ASSERT_EQ(alloc_shape_points(shape, 3), 0);
        ShapePoint* p = shape_points(shape);
        const auto at = [](int32_t x, int32_t y) { return FixedPoint{x * kOne, y * kOne}; };
        // The outline is built by hand in the order flags, anchor, first control, second control;
        // the empty braces zero the reserved words. The handle arriving at point 1 is 10 long and
        // the one leaving it 5, so mirroring and keeping the length give different results.
        p[0] = {kShapePointCubic, at(0, 20), at(5, 20), at(10, 20), {}};
        p[1] = {kShapePointCubic, at(20, 20), at(25, 20), at(40, 20), {}};
        p[2] = {kShapePointCubic, at(40, 20), at(45, 20), at(50, 20), {}};
        p[3] = p[0];
        shape->point_count = 3;
        shape->flags = kFloaterFillOn;
        compute_shape_bounds(shape);
        list_insert_after(document_->floaters.previous, shape);
        ASSERT_TRUE(apply_wing_change(shape, 1, c.kind, c.corner, c.preserve, at(0, 4))) << c.name;
        // The first handle belongs to point 1, and its opposite is the arriving handle stored with
        // point 0. The second handle of point 1 arrives at point 2, so it pivots on (40,20) and
        // its opposite is the first control of point 2.
        const FixedPoint dragged = c.kind == kWingFirstHandle ? p[1].first_control : p[1].second_control;
        const FixedPoint opposite = c.kind == kWingFirstHandle ? p[0].second_control : p[2].first_control;
        // The dragged handle is moved by a whole number of pixels and must match exactly. The
        // opposite one may go through a square root, so it gets a tolerance of a hundredth.
        EXPECT_EQ(dragged.x / 65536.0, c.dragged_x) << c.name;
        EXPECT_EQ(dragged.y / 65536.0, c.dragged_y) << c.name;
        EXPECT_NEAR(opposite.x / 65536.0, c.opposite_x, 0.01) << c.name;
        EXPECT_NEAR(opposite.y / 65536.0, c.opposite_y, 0.01) << c.name;
        // The busy mark must be off once the change is complete.
        EXPECT_EQ(shape->flags & kShapeBusy, 0u) << c.name;
        // Taken out of the document before it is freed, so that the list does not keep a node that
        // is gone and the next case starts afresh.
        list_unlink(shape);
        free_shape_floater(shape);
    }
}

TEST_F(EditReplays, AWingChangeOutsideTheOutlineIsRefused)
{
    ShapeRecord* shape = add_square();
    const std::vector<ShapePoint> before(shape_points(shape), shape_points(shape) + 5);
    // Valid indices are 0 to 3. Index 4 is the closing copy, which cannot be edited on its own,
    // and 40000 would turn negative if it were narrowed to 16 bits.
    for (int32_t index : {-1, 4, 40000})
        EXPECT_FALSE(apply_wing_change(shape, index, kWingFirstHandle, false, false, {kOne, 0})) << index;
    // The index is valid here, so the refusal comes from the handle kind, which is neither of the
    // two used above.
    EXPECT_FALSE(apply_wing_change(shape, 0, 4, false, false, {kOne, 0}));
    EXPECT_EQ(0, std::memcmp(before.data(), shape_points(shape), 5 * sizeof(ShapePoint)));
}

} // namespace shape_edit_commands_test
