// Shape floaters: the outlines of rectangles and ovals, the default shape
// and new shapes made from it, numbered names per document, the change
// queue, freeing a shape tree, and make_shape (176) as text, bytes and
// played into a document with its undo.
#include "layers/shape_floater.h"
#include "shapes/vector/shape_colors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "script/player.h"
#include "shapes/shapes_services.h"
#include "shell/alerts.h"
#include "tests/layers/played_document_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace shape_floater_test {
namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

// Converts 16.16 fixed point to pixels. Dividing by a power of two is exact in a double, so whole
// and half pixels can be compared with EXPECT_EQ.
double pixels(int32_t fixed)
{
    return fixed / 65536.0;
}

// The name holds its length in byte 0 and the text from byte 1. The length is passed explicitly,
// so no terminating zero is needed.
std::string name_of(const FloaterRecord* floater)
{
    return std::string(reinterpret_cast<const char*>(floater->name + 1), floater->name[0]);
}

// ---- outlines ----

TEST(ShapeOutline, RectangleCornersRunStraightAndClose)
{
    // Room for four corners and the closing fifth point, which has its own test below.
    ShapePoint points[5];
    const int32_t x0 = 10 << 16, y0 = 20 << 16, x1 = 30 << 16, y1 = 60 << 16;
    rectangle_points(points, x0, y0, x1, y1);
    // The corners run from top left to bottom left, bottom right and top right, in x, y order,
    // unlike the top, left order of OktRect.
    const FixedPoint corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i].flags, 0x110000u) << i;
        EXPECT_EQ(points[i].anchor.x, corners[i].x) << i;
        EXPECT_EQ(points[i].anchor.y, corners[i].y) << i;
        // Each segment's controls sit on its two ends: a straight line.
        EXPECT_EQ(points[i].first_control.x, corners[i].x) << i;
        EXPECT_EQ(points[i].first_control.y, corners[i].y) << i;
        // A point's second control belongs to the far end of the segment it starts, so it is
        // compared with the next corner. The modulo takes the fourth segment back to the first
        // corner.
        EXPECT_EQ(points[i].second_control.x, corners[(i + 1) % 4].x) << i;
        EXPECT_EQ(points[i].second_control.y, corners[(i + 1) % 4].y) << i;
    }
}

TEST(ShapeOutline, OvalControlsBesideTheTopPoint)
{
    ShapePoint points[5];
    // The box is 100 wide and 50 high, so the radii are 50 and 25 and a mix-up of the axes would
    // show in the numbers.
    oval_points(points, 0, 0, 100 << 16, 50 << 16);
    // Bottom, right, top, left midpoints.
    const double anchors[4][2] = {{50, 50}, {100, 25}, {50, 0}, {0, 25}};
    for (int i = 0; i < 4; ++i) {
        // The rectangle's points carry 0x110000; the oval's lack the 0x100000 bit.
        EXPECT_EQ(points[i].flags, 0x10000u) << i;
        EXPECT_EQ(pixels(points[i].anchor.x), anchors[i][0]) << i;
        EXPECT_EQ(pixels(points[i].anchor.y), anchors[i][1]) << i;
    }
    // The segment from the right point ends beside the top at x = 50 + 27.59,
    // the one to the left point starts at x = 50 - 27.59, both at y = 0.
    EXPECT_NEAR(pixels(points[1].second_control.x), 50 + 27.59, 0.005);
    EXPECT_EQ(points[1].second_control.y, 0);
    EXPECT_NEAR(pixels(points[2].first_control.x), 50 - 27.59, 0.005);
    EXPECT_EQ(points[2].first_control.y, 0);
    // And the right side's controls move in y only: 25 -/+ 13.795.
    EXPECT_EQ(pixels(points[1].first_control.x), 100);
    // The right point is at y = 25, so its outgoing control is at 11.205, toward the top. The
    // segment arriving from the bottom point ends beside it at 38.795. The offset is the same
    // 0.5518, here of the radius 25.
    EXPECT_NEAR(pixels(points[1].first_control.y), 25 - 13.795, 0.01);
    EXPECT_NEAR(pixels(points[0].second_control.y), 25 + 13.795, 0.01);
}

TEST(ShapeOutline, FifthPointCopiesTheFirst)
{
    struct Case {
        int16_t kind;
        OktRect rect;
    };
    // The last case has a negative top and an odd width of 37, so its centre falls on half a
    // pixel.
    const Case cases[] = {{kShapeKindRectangle, {0, 0, 50, 100}},
                          {kShapeKindOval, {0, 0, 50, 100}},
                          {kShapeKindOval, {-7, 3, 9, 40}}};
    for (const Case& c : cases) {
        ShapeRecord* shape = alloc_shape_record();
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape_outline_for_kind(shape, &c.rect, 4, c.kind), 0);
        // Four points are asked for and five are allocated, at 40 bytes each.
        ASSERT_EQ(OktGetHandleSize(shape->points), 5 * 40);
        const ShapePoint* p = shape_points(shape);
        // The whole record is compared, so flags and both controls of the closing point must match
        // as well as its anchor.
        EXPECT_EQ(std::memcmp(&p[4], &p[0], sizeof(ShapePoint)), 0) << c.kind;
        free_shape_floater(shape);
    }
}

// Kinds without an outline leave the points zero; no rectangle gives the
// rectangle's corners all at (0, 0).
TEST(ShapeOutline, OtherKindsAndNoRectangle)
{
    const OktRect rect{1, 2, 30, 40};
    struct Case {
        const OktRect* rect;
        int16_t kind;
        uint32_t flags;
    };
    // A line and the default kind still succeed and get their points allocated, but nothing is
    // written into them. A rectangle without a rect keeps its flags 0x110000 while every
    // coordinate is 0.
    const Case cases[] = {
        {&rect, kShapeKindLine, 0}, {&rect, kShapeKindDefault, 0}, {nullptr, kShapeKindRectangle, 0x110000}};
    for (const Case& c : cases) {
        ShapeRecord* shape = alloc_shape_record();
        ASSERT_EQ(shape_outline_for_kind(shape, c.rect, 4, c.kind), 0);
        // Value initialisation zeroes every field, so the flags are the one thing that differs
        // between the cases.
        ShapePoint expected{};
        expected.flags = c.flags;
        const ShapePoint* p = shape_points(shape);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(std::memcmp(&p[i], &expected, sizeof expected), 0) << c.kind << " point " << i;
        free_shape_floater(shape);
    }
}

TEST(ShapePoints, CountAndHandleSizeOrFailure)
{
    ShapeRecord* shape = alloc_shape_record();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->type, kFloaterShape);
    // A new record's child list must already be linked to itself, since an empty circular list
    // points at its own head.
    EXPECT_TRUE(list_is_empty(&shape->floaters));
    EXPECT_EQ(alloc_shape_points(shape, 7), 0);
    EXPECT_EQ(shape->point_count, 7);
    // Seven points take 8 * 40 = 320 bytes, again one more than the count for the closing point.
    EXPECT_EQ(OktGetHandleSize(shape->points), 8 * 40);
    // After a failed allocation the shape must not keep the earlier count of 7 or its points.
    // Count and pointer are both reset, so the record is consistent and can still be freed.
    EXPECT_EQ(alloc_shape_points(shape, -2), -1);
    EXPECT_EQ(shape->point_count, 0);
    EXPECT_EQ(shape->points, nullptr);
    free_shape_floater(shape);
}

// ---- the default shape and new shapes ----

class ShapeDocument : public recorder_test::PlayedDocumentTest {
  protected:
    // The shape template and the change queue are globals shared by all tests, and some tests edit
    // them, so both start afresh here.
    void SetUp() override
    {
        PlayedDocumentTest::SetUp();
        init_default_shape_attributes();
        shape_change_queue = ShapeChangeQueue{};
        clear_alert_log();
    }
    void TearDown() override
    {
        // Queue entries point at shapes, so they are dropped before the base class takes the
        // document down.
        shape_change_queue = ShapeChangeQueue{};
        PlayedDocumentTest::TearDown();
    }
    // The top floater is the last in the list. An empty circular list has itself as its previous
    // entry, which is no shape, hence the null. The cast does not check the record's type.
    ShapeRecord* top_floater() const
    {
        if (list_is_empty(&document_->floaters))
            return nullptr;
        return static_cast<ShapeRecord*>(document_->floaters.previous);
    }
};

TEST_F(ShapeDocument, DefaultShapeValues)
{
    // SetUp has just initialised the template, so these are the starting values and not leftovers
    // of another test.
    const ShapeRecord& t = default_shape_template;
    EXPECT_EQ(t.type, kFloaterShape);
    EXPECT_EQ(t.depth, 1);
    EXPECT_EQ(t.selected, 0);
    EXPECT_EQ(t.flags, 0x2u);
    EXPECT_EQ(t.shape_kind, 100);
    EXPECT_EQ(t.stroke_ends, 0x11);
    // Widths and the miter limit are 16.16 fixed point: 3 and 7.
    EXPECT_EQ(t.stroke_width, 3 << 16);
    EXPECT_EQ(t.miter_limit, 7 << 16);
    EXPECT_EQ(t.flatness, 1);
    EXPECT_EQ(t.fill_opacity, 0xFFFF);
    EXPECT_EQ(t.stroke_opacity, 0xFFFF);
    EXPECT_EQ(t.fill_color, 0u);
    EXPECT_EQ(default_shape_fill_color(), 0u);
    EXPECT_EQ(default_shape_stroke_color(), 0u);
}

TEST_F(ShapeDocument, NewShapeCopiesTheTemplateAndAddsItsBits)
{
    // The bit 0x100000 stands apart from the bits that are added back, so it tells whether the
    // template's flags were kept whole.
    default_shape_template.flags = kFloaterFillOn | 0x100000; // a fill method too
    default_shape_template.fill_color = 0x00123456;
    struct Case {
        int16_t flags;
        uint32_t expected;
    };
    // Given flags replace the template's, whose fill, stroke and even-odd bits
    // are added back; -1 keeps the template's.
    const Case cases[] = {{-1, 0x100002u}, {0, 0x2u}, {0x0001, 0x3u}, {0x0004, 0x6u}};
    for (const Case& c : cases) {
        const OktRect rect{5, 10, 25, 50};
        ShapeRecord* shape = new_shape_floater(document_, rect, kShapeKindRectangle, 4, c.flags);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->flags, c.expected) << c.flags;
        EXPECT_EQ(shape->shape_kind, kShapeKindRectangle);
        EXPECT_EQ(shape->point_count, 4);
        EXPECT_EQ(shape->fill_color, 0x00123456u);
        EXPECT_EQ(shape->stroke_width, 3 << 16);
        // The shape is copied from the template, but its child list must be its own. Copied links
        // would lead to the template's list.
        EXPECT_TRUE(list_is_empty(&shape->floaters));
        // The first corner is left 10, top 5, shifted into 16.16.
        EXPECT_EQ(shape_points(shape)[0].anchor.x, 10 << 16);
        EXPECT_EQ(shape_points(shape)[0].anchor.y, 5 << 16);
        free_shape_floater(shape);
    }
}

TEST_F(ShapeDocument, NamesCountPerDocument)
{
    DocumentRecord* other = picture_new_default(10, 10, nullptr, 0xFFFFFFFFu, 0);
    ASSERT_NE(other, nullptr);
    struct Case {
        DocumentRecord* document;
        int16_t kind;
        const char* name;
    };
    // The counter belongs to the document and is shared by all kinds: the oval after "Rectangle 1"
    // is "Oval 2", while the other document starts at 1. A kind without a name of its own, such as
    // 999, is called "Shape".
    const Case cases[] = {
        {document_, kShapeKindRectangle, "Rectangle 1"},
        {document_, kShapeKindOval, "Oval 2"},
        {other, kShapeKindOval, "Oval 1"},
        {document_, kShapeKindLine, "Line 3"},
        {other, kShapeKindDefault, "Shape 2"},
        {other, 999, "Shape 3"},
    };
    const OktRect rect{0, 0, 10, 10};
    for (const Case& c : cases) {
        ShapeRecord* shape = new_shape_floater(c.document, rect, c.kind, 4, -1);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(name_of(shape), c.name);
        // Freeing a shape does not give its number back, so the next one still counts on.
        free_shape_floater(shape);
    }
    EXPECT_EQ(document_->shape_counter, 3);
    EXPECT_EQ(other->shape_counter, 3);
    picture_release(other);
}

// A name text holding conversions is copied as text: nothing reads the
// counter through it, and the counter still follows.
TEST_F(ShapeDocument, NameTextIsNeverAFormat)
{
    ShapeRecord* shape = alloc_shape_record();
    // A starting value of 41 makes the next number 42, which could not come from a fresh counter.
    document_->shape_counter = 41;
    // Item 1 of list 25 is a result-code format with four %c conversions.
    const int16_t kFormatItem = 1;
    // The shape names and the result-code formats must share one string list, or item 1 read below
    // would say nothing about the texts used for naming.
    static_assert(kShapeNamesList == kResultCodeFormatsList);
    uint8_t format[256];
    OktGetIndString(format, kShapeNamesList, kFormatItem);
    // Checks the premise of the test: if the list held no text with conversions, the name check
    // would prove nothing.
    ASSERT_NE(std::string(reinterpret_cast<char*>(format + 1), format[0]).find("%c"), std::string::npos);
    name_new_shape(document_, shape, kShapeKindRectangle);
    EXPECT_EQ(name_of(shape), "Rectangle 42");
    free_shape_floater(shape);
}

// ---- the change queue ----

TEST_F(ShapeDocument, AThirdShapeFlushesTheFirstTwo)
{
    const OktRect rect{2, 4, 12, 24};
    ShapeRecord* shapes[3];
    for (ShapeRecord*& s : shapes) {
        s = new_shape_floater(document_, rect, kShapeKindRectangle, 4, -1);
        ASSERT_NE(s, nullptr);
        // Emptied so that a later bounds value of `rect` can have come from nothing but a flush.
        s->bounds = OktRect{};
    }
    document_->changed = 0;
    // The two values after the shape mark its bounds and its redraw. The next asks for a flush of
    // what is queued already, and the last lets a flush recompute the bounds.
    note_shape_changed(shapes[0], 0, 1, 0, 1);
    // The same shape again keeps one entry; marks add up and are never cleared.
    note_shape_changed(shapes[0], 1, 0, 0, 1);
    ASSERT_EQ(shape_change_queue.count, 1);
    EXPECT_EQ(shape_change_queue.entries[0].bounds_mark, 1);
    EXPECT_EQ(shape_change_queue.entries[0].redraw_mark, 1);
    note_shape_changed(shapes[1], 1, 0, 0, 1);
    // Two entries fill the queue. Up to here nothing has been applied: the document is unchanged
    // and the bounds are still empty.
    ASSERT_EQ(shape_change_queue.count, 2);
    EXPECT_EQ(document_->changed, 0);
    EXPECT_EQ(shapes[0]->bounds, OktRect{});

    // The queue is full, so the first two entries are flushed although no flush is asked for, and
    // the third shape then takes slot 0.
    note_shape_changed(shapes[2], 0, 0, 0, 1);
    ASSERT_EQ(shape_change_queue.count, 1);
    EXPECT_EQ(shape_change_queue.entries[0].shape, shapes[2]);
    // The slot held marks for the first shape; the new entry must not inherit them.
    EXPECT_EQ(shape_change_queue.entries[0].bounds_mark, 0);
    // The flush recomputed the marked shapes' bounds and marked the document.
    EXPECT_EQ(shapes[0]->bounds, rect);
    EXPECT_EQ(shapes[1]->bounds, rect);
    // The third shape has just been queued and not flushed, so its bounds stay empty.
    EXPECT_EQ(shapes[2]->bounds, OktRect{});
    EXPECT_EQ(document_->changed, 1);

    // A flush that does not ask for bounds leaves them.
    shapes[0]->bounds = OktRect{};
    // The flush asked for here empties the queue before this shape is added, so the count is 1 and
    // not 2.
    note_shape_changed(shapes[0], 1, 0, 1, 0);
    EXPECT_EQ(shape_change_queue.count, 1);
    // A null shape adds no entry and just flushes. The queued shape has its bounds mark set, yet
    // its bounds stay empty because the last argument is 0.
    note_shape_changed(nullptr, 0, 0, 1, 0);
    EXPECT_EQ(shape_change_queue.count, 0);
    EXPECT_EQ(shapes[0]->bounds, OktRect{});
    for (ShapeRecord* s : shapes)
        free_shape_floater(s);
}

// Freeing a shape takes it, and each child shape freed with it, out of the
// queue first, so that a later flush never reaches a freed record.
TEST_F(ShapeDocument, FreedShapesLeaveTheQueue)
{
    const OktRect rect{0, 0, 10, 10};
    ShapeRecord* parent = new_shape_floater(document_, rect, kShapeKindOval, 4, -1);
    ShapeRecord* child = new_shape_floater(document_, rect, kShapeKindOval, 4, -1);
    ShapeRecord* other = new_shape_floater(document_, rect, kShapeKindOval, 4, -1);
    ASSERT_TRUE(parent && child && other);
    // Inserting after the head's previous entry appends at the end, and from here on the parent
    // owns the child.
    list_insert_after(parent->floaters.previous, child);
    note_shape_changed(child, 1, 1, 0, 1);
    note_shape_changed(other, 1, 1, 0, 1);
    // The parent itself was never queued. Its child is, in slot 0, so freeing the parent has to
    // remove that entry and move `other` down from slot 1.
    free_shape_floater(parent);
    ASSERT_EQ(shape_change_queue.count, 1);
    EXPECT_EQ(shape_change_queue.entries[0].shape, other);
    free_shape_floater(other);
    EXPECT_EQ(shape_change_queue.count, 0);
    // The pointer is cleared along with the count, so no address of a freed record stays behind.
    EXPECT_EQ(shape_change_queue.entries[0].shape, nullptr);
}

TEST_F(ShapeDocument, SelectedFloatersBoundsUnite)
{
    // Filled with ones so that the empty rectangle expected after the refusal must have been
    // written by the call.
    OktRect out{1, 1, 1, 1};
    EXPECT_FALSE(selected_floaters_bounds(&out));
    EXPECT_EQ(out, OktRect{});
    const OktRect a{2, 3, 10, 20}, b{5, -4, 30, 8};
    for (const OktRect& r : {a, b}) {
        ShapeRecord* shape = new_shape_floater(document_, r, kShapeKindRectangle, 4, -1);
        // The bounds are computed and the shape marked as selected before it joins the document,
        // since both feed the union.
        compute_shape_bounds(shape);
        shape->selected = 1;
        list_insert_after(document_->floaters.previous, shape);
    }
    document_->current_floater = top_floater();
    EXPECT_TRUE(selected_floaters_bounds(&out));
    // The smallest top and left are 2 and -4, the largest bottom and right 30 and 20, so each
    // input supplies two of the edges.
    EXPECT_EQ(out, (OktRect{2, -4, 30, 20}));
    // Reset so that the teardown does not meet a current floater.
    document_->current_floater = nullptr;
}

// ---- make_shape (176) ----

class MakeShapeText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

// The bytes are token 176 (0x00B0), aux 0 and length 0x14 = 20, which is the 8-byte header and six
// 2-byte values: type, top, left, bottom, right, flags. In the clamped cases type 150 is stored as
// 0x66 (102) and type 3 as 0x65 (101), and the printed line shows the clamped value.
TEST_P(MakeShapeText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MakeShapeText,
    testing::Values(TextCase{"Rectangle", "make_shape type 101 top 1 left 2 bottom 30 right 40 flags 0",
                             "00B0 0000 00000014 0065 0001 0002 001E 0028 0000",
                             "make_shape type 101 top 1 left 2 bottom 30 right 40 flags 0\n"},
                    // The coordinates and flags have no limits; the type is clamped.
                    TextCase{"OvalNegative", "make_shape type 102 top -5 left -6 bottom 7 right 8 flags -1",
                             "00B0 0000 00000014 0066 FFFB FFFA 0007 0008 FFFF",
                             "make_shape type 102 top -5 left -6 bottom 7 right 8 flags -1\n"},
                    TextCase{"TypeClampedHigh", "make_shape type 150 top 0 left 0 bottom 1 right 1 flags 6",
                             "00B0 0000 00000014 0066 0000 0000 0001 0001 0006",
                             "make_shape type 102 top 0 left 0 bottom 1 right 1 flags 6\n"},
                    TextCase{"TypeClampedLow", "make_shape type 3 top 0 left 0 bottom 1 right 1 flags 0",
                             "00B0 0000 00000014 0065 0000 0000 0001 0001 0000",
                             "make_shape type 101 top 0 left 0 bottom 1 right 1 flags 0\n"}),
    recorder_test::text_case_name);

TEST_F(MakeShapeText, BadLinesAndDamagedTokensAreRefused)
{
    // In turn: the flags are missing, a word follows the last value, and the first keyword is
    // wrong.
    for (const char* line : {"make_shape type 101 top 1 left 2 bottom 3 right 4",
                             "make_shape type 101 top 1 left 2 bottom 3 right 4 flags 0 more",
                             "make_shape kind 101 top 1 left 2 bottom 3 right 4 flags 0"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
    // The length must be exactly 20. These tokens have 18 (no flags), 22 (one value too many) and
    // 8 (the bare header).
    for (const char* stored : {"00B0 0000 00000012 0065 0001 0002 001E 0028",
                               "00B0 0000 00000016 0065 0001 0002 001E 0028 0000 0000", "00B0 0000 00000008"})
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

// Plays stored tokens into a document while a recording is open, so a test can compare what was
// made with what was recorded.
class MakeShapePlayed : public ShapeDocument {
  protected:
    void SetUp() override
    {
        ShapeDocument::SetUp();
        target_ = recorder_test::open_recording_target(&recorded_);
    }
    void TearDown() override
    {
        // The recording target writes into recorded_, so it is closed while that member still
        // exists, and before the document goes.
        recorder_test::close_recording_target(target_);
        ShapeDocument::TearDown();
    }
    bool play_stored(const char* stored)
    {
        // A fresh player for each token, so nothing carries over from one call to the next.
        ScriptPlayer player;
        return play(script_cmd_make_shape, hex(stored), ScriptContext{nullptr, &player});
    }

    Session* target_ = nullptr;
    recorder_test::ByteSink recorded_;
};

TEST_F(MakeShapePlayed, MakesAFilledShapeOnTopAndRecordsItsOwnFlags)
{
    // Type 0x65 is the rectangle, with top 2, left 3, bottom 20, right 40 and flags 4.
    ASSERT_TRUE(play_stored("00B0 0000 00000014 0065 0002 0003 0014 0028 0004"));
    ShapeRecord* shape = top_floater();
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->type, kFloaterShape);
    EXPECT_EQ(name_of(shape), "Rectangle 1");
    // The recorded flags 4 are not applied: the default fill decides.
    EXPECT_EQ(shape->flags, kFloaterFillOn);
    EXPECT_EQ(shape->bounds, (OktRect{2, 3, 20, 40}));
    EXPECT_EQ(document_->current_floater, shape);
    EXPECT_EQ(shape->selected, 1);
    EXPECT_EQ(document_->changed, 1);
    // The token is recorded with the flags it was played with, 4, although the shape itself
    // carries the fill bit alone.
    EXPECT_EQ(recorded_.got, hex("00B0 0000 00000014 0065 0002 0003 0014 0028 0004"));

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(top_floater(), nullptr);
    ASSERT_TRUE(redo_perform());
    // Redo brings back the very same record, not a copy: the undone shape is kept alive by the
    // history, so the pointer remains valid.
    EXPECT_EQ(top_floater(), shape);
}

TEST_F(MakeShapePlayed, ABinaryKindOutsideTheTwoIsRefused)
{
    // 0x64 = 100 and 0x67 = 103 lie just outside the kinds 101 and 102. The text form clamps such
    // values, whereas a stored token is refused.
    for (const char* stored : {"00B0 0000 00000014 0064 0000 0000 0001 0001 0000",
                               "00B0 0000 00000014 0067 0000 0000 0001 0001 0000"})
        EXPECT_FALSE(play_stored(stored)) << stored;
    EXPECT_EQ(top_floater(), nullptr);
    // The counter has not moved, so a refused token uses up no number and the next shape is still
    // number 1.
    EXPECT_EQ(document_->shape_counter, 0);
}

TEST_F(MakeShapePlayed, ADraggedShapeRecordsFlagsZeroAndOpensAStep)
{
    const OktRect rect{0, 0, 50, 100};
    // Called directly as for a mouse drag, without a played token, so both the recording and the
    // undo step must come from this call.
    ASSERT_TRUE(create_dragged_shape(rect, kShapeKindOval));
    ShapeRecord* shape = top_floater();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(name_of(shape), "Oval 1");
    EXPECT_EQ(shape->point_count, 4);
    EXPECT_EQ(shape->bounds, rect);
    // 0x66 is the oval, 0x32 and 0x64 are bottom 50 and right 100, and the last value is the flags
    // 0.
    EXPECT_EQ(recorded_.got, hex("00B0 0000 00000014 0066 0000 0000 0032 0064 0000"));
    ASSERT_FALSE(list_is_empty(&document_->undo_list));
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(top_floater(), nullptr);
}

} // namespace
} // namespace shape_floater_test
