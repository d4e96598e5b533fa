/*
 * Checks how BuildOutline turns a font's outline calls into a glyph's tree of closed cubic
 * contours and its fixed-point advance. A scripted source replays chosen moves, lines and curves
 * through the procedures it is handed, so a test can state the exact points, fail on demand or
 * leave a contour unclosed. The captured contours are flipped to y downward, scaled by the glyph
 * matrix over the font size, given a direction and nested by enclosure. The last test runs the
 * same path with a real system font.
 */
#include "text/outline_capture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/plat_fonts.h"
#include "shapes/raster/scan_converter.h"
#include "tests/support/silent_alerts.h"
#include "text/glyph_contour.h"
#include "text/glyphs/float_affine.h"
#include "text/glyphs/font_manager.h"
#include "text/placed_glyph.h"
#include "toolkit/font_list.h"
#include "toolkit/mb_chars.h"
#include "toolkit/qz_string.h"

namespace outline_capture_test {
namespace {

// One call of an outline procedure, in font units.
struct Step {
    // The kind fixes how many points are read: one for a move or a line, two for a quadratic,
    // three for a cubic, none for a close. The last point is the new position.
    enum Kind { kMove, kLine, kQuadratic, kCubic, kClose } kind;
    std::vector<QZOutlinePoint> points;
};
using Script = std::vector<Step>;

// A font that delivers a fixed sequence of procedure calls, answering `result`.
class ScriptedSource final : public OutlineSource {
  public:
    // With size 1 and the identity matrix, captured coordinates equal the script's apart from the
    // sign of y.
    explicit ScriptedSource(Script steps, float size = 1) : steps_(std::move(steps)), size_(size) {}
    float Size() override { return size_; }
    QZResult Walk(const QZOutlineProcs& procs, uint32_t code, QZGlyphMetrics* metrics, void* context) override
    {
        // Kept so that a test can see which code reached the font after any conversion.
        walked_code = code;
        // The replay goes on even after a procedure asks it to stop, so the capture itself must
        // keep refusing later calls. A move gives no answer, so indices into answers count lines,
        // curves and closes only.
        for (const Step& s : steps_) {
            const auto& p = s.points;
            switch (s.kind) {
            case Step::kMove:
                procs.moveTo(p[0], 0, context);
                break;
            case Step::kLine:
                answers.push_back(procs.lineTo(p[0], context));
                break;
            case Step::kQuadratic:
                answers.push_back(procs.quadratic(p[0], p[1], context));
                break;
            case Step::kCubic:
                answers.push_back(procs.cubic(p[0], p[1], p[2], context));
                break;
            case Step::kClose:
                answers.push_back(procs.close(context));
                break;
            }
        }
        // The metrics are filled in even when the result reports a failure, so a caller that
        // ignored the result would pick up this advance.
        metrics->horizontalAdvance = advance_x;
        metrics->verticalAdvance = advance_y;
        return result;
    }

    // Tests change these before BuildOutline, because they are read during the walk.
    float advance_x = 0.5f, advance_y = 0;
    QZResult result = 0;
    uint32_t walked_code = 0;
    std::vector<int32_t> answers;

  private:
    Script steps_;
    float size_;
};

// A closed polygon: a move, a line to each further point, and a line back unless `no_return`.
Script polygon(const std::vector<QZOutlinePoint>& p, bool no_return = false)
{
    // Needs at least one point, since the first is read unconditionally.
    Script s{{Step::kMove, {p[0]}}};
    for (size_t i = 1; i < p.size(); ++i)
        s.push_back({Step::kLine, {p[i]}});
    if (!no_return)
        s.push_back({Step::kLine, {p[0]}});
    s.push_back({Step::kClose, {}});
    return s;
}

// Joins two scripts in drawing order. The left one is taken by value, so the caller's script stays
// unchanged.
Script operator+(Script a, const Script& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Font-unit squares running clockwise once y is flipped downward, as outer contours run.
Script square(float left, float bottom, float side)
{
    return polygon(
        {{left, bottom}, {left, bottom + side}, {left + side, bottom + side}, {left + side, bottom}});
}

// The glyph matrix that keeps font units, y flipped downward.
const FloatAffine kIdentity{};

void expect_point(const FloatVector2& p, float x, float y, const char* what)
{
    EXPECT_FLOAT_EQ(p.x, x) << what;
    EXPECT_FLOAT_EQ(p.y, y) << what;
}

TEST(OutlineCapture, SquareBecomesFourCubicsWithControlsAtThirdsAndTheClosingCopy)
{
    // With the return line the font itself comes back to the first point; without it the capture
    // has to close the gap. Both must give four segments.
    for (bool no_return : {false, true}) {
        PlacedGlyph g;
        ScriptedSource font(polygon({{0, 0}, {0, 3}, {3, 3}, {3, 0}}, no_return));
        ASSERT_TRUE(BuildOutline(&g, 'A', kIdentity, font));
        ASSERT_EQ(g.shapes.Count(), 1u);
        const GlyphContour& c = *g.shapes[0];
        ASSERT_EQ(c.count, 4);
        // The fifth segment repeats the first and is not included in count, so code that reads the
        // end of a segment can look at the next entry without wrapping round.
        ASSERT_EQ(c.segments.Count(), 5u);
        EXPECT_FALSE(c.IsOpen());
        for (const ContourSegment& s : c.segments)
            EXPECT_EQ(s.flags, kContourSegmentCubic);
        // (0, 0) up to (0, 3) in font units: down the screen to (0, -3).
        expect_point(c.segments[0].anchor, 0, 0, "anchor 0");
        expect_point(c.segments[0].control_1, 0, -1, "control 1 at a third");
        expect_point(c.segments[0].control_2, 0, -2, "control 2 at two thirds");
        expect_point(c.segments[2].anchor, 3, -3, "anchor 2");
        const ContourSegment& last = c.segments[3];
        expect_point(last.anchor, 3, 0, "anchor 3");
        if (no_return) {
            // Closed by the capture: its controls on its own anchor and the first.
            expect_point(last.control_1, 3, 0, "last control 1");
            expect_point(last.control_2, 0, 0, "last control 2");
        } else {
            // The font's own return line from (3, 0) to (0, 0) has its controls at thirds like the
            // other lines.
            expect_point(last.control_1, 2, 0, "last control 1");
            expect_point(last.control_2, 1, 0, "last control 2");
        }
        EXPECT_EQ(c.segments[4].anchor, c.segments[0].anchor);
        EXPECT_EQ(c.segments[4].control_1, c.segments[0].control_1);
        EXPECT_EQ(c.bounds, (FloatRect{0, -3, 3, 0}));
        EXPECT_EQ(g.shapes[0]->Orientation(), 0);
    }
}

TEST(OutlineCapture, TheInnerContourOfAnONestsUnderTheOuterInEitherOrder)
{
    // The inner square runs the opposite way round to the outer one, as a counter does.
    const Script outer = square(0, 0, 10), inner = polygon({{3, 3}, {7, 3}, {7, 7}, {3, 7}});
    // When the inner contour comes first it already stands at the top level, so the outer one must
    // take it in when it arrives.
    for (const Script& order : {outer + inner, inner + outer}) {
        PlacedGlyph g;
        ScriptedSource font(order);
        ASSERT_TRUE(BuildOutline(&g, 'O', kIdentity, font));
        ASSERT_EQ(g.shapes.Count(), 1u);
        GlyphContour* o = g.shapes[0];
        EXPECT_EQ(o->bounds, (FloatRect{0, -10, 10, 0}));
        ASSERT_EQ(o->children.Count(), 1u);
        EXPECT_EQ(o->children[0]->bounds, (FloatRect{3, -7, 7, -3}));
        EXPECT_EQ(o->Orientation(), 0);
        EXPECT_EQ(o->children[0]->Orientation(), 1);
        // (1, -5) lies in the ring between the squares, (5, -5) in the hole, which the child takes
        // out of its parent.
        EXPECT_TRUE(o->ContainsPoint({1, -5}));
        EXPECT_FALSE(o->ContainsPoint({5, -5}));
    }
}

TEST(OutlineCapture, QuadraticBecomesTheCubicThroughTwoThirdsOfItsControl)
{
    // y stays as it is through this matrix, so the controls read as in font units.
    FloatAffine flip;
    // This matrix negates y and the capture flips it again, so the two cancel.
    flip.Set(1, 0, 0, -1, 0, 0);
    PlacedGlyph g;
    ScriptedSource font({{Step::kMove, {{0, 0}}}, {Step::kQuadratic, {{3, 3}, {6, 0}}}, {Step::kClose, {}}});
    ASSERT_TRUE(BuildOutline(&g, 'Q', flip, font));
    ASSERT_EQ(g.shapes.Count(), 1u);
    const GlyphContour& c = *g.shapes[0];
    // One segment is the curve, the other the straight way back, which the capture adds since the
    // script closes at (6, 0).
    ASSERT_EQ(c.count, 2);
    // Reversed to run clockwise: the curve now leaves (6, 0) for (0, 0).
    const ContourSegment& curve = c.segments[0];
    expect_point(curve.anchor, 6, 0, "curve start");
    // From the end, (6, 0) + 2/3 x ((3, 3) - (6, 0)) = (4, 2); from the start, 2/3 x (3, 3) = (2,
    // 2). The reversal swaps which comes first.
    expect_point(curve.control_1, 4, 2, "control at two thirds");
    expect_point(curve.control_2, 2, 2, "control at one third");
}

TEST(OutlineCapture, PointsPassTheGlyphMatrixOverTheFontSize)
{
    FloatAffine layout;
    layout.Set(36, 0, 0, 36, 100, 50);
    PlacedGlyph g;
    ScriptedSource font(square(0, 0, 24), 24);
    font.advance_x = 12;
    ASSERT_TRUE(BuildOutline(&g, 'A', layout, font));
    ASSERT_EQ(g.shapes.Count(), 1u);
    // 24 units over size 24 is one em, or 36 layout units: x runs from 100 to 136, and y from 50
    // up to 50 - 36 = 14.
    EXPECT_EQ(g.shapes[0]->bounds, (FloatRect{100, 14, 136, 50}));
    // Half the em is 18 layout units.
    EXPECT_EQ(g.advance, (FixedPoint{18 << 16, 0}));
}

TEST(OutlineCapture, AdvanceIsRoundedToSixteenDotSixteenThenMapped)
{
    FloatAffine layout;
    layout.Set(36, 0, 0, 36, 0, 0);
    // The second case tells the order of the steps: mapped first, a third of 1/65536 times 36
    // would come out as 12 units of 1/65536 instead of 0.
    const struct {
        float x, y;
        FixedPoint want;
    } cases[] = {
        {0.5f, 0, {36 * 32768, 0}}, {1.0f / 65536 / 3, 0, {0, 0}}, // rounds to nothing before mapping
        {0, 1, {0, -36 * 65536}},                                  // y upward becomes y downward
        {NAN, INFINITY, {0, 0}},                                   // non-finite advances are none
        {1e30f, 0, {INT32_MAX, 0}},                                // held within 32 bits
    };
    for (const auto& c : cases) {
        PlacedGlyph g;
        ScriptedSource font(square(0, 0, 1));
        font.advance_x = c.x;
        font.advance_y = c.y;
        ASSERT_TRUE(BuildOutline(&g, 'A', layout, font));
        EXPECT_EQ(g.advance, c.want) << c.x << ", " << c.y;
        // A newly built outline leaves the glyph's bounds to be worked out again.
        EXPECT_EQ(g.bounds_valid, 0);
    }
}

TEST(OutlineCapture, StoredCodesAreConvertedToTheSystemSetBelow256Only)
{
    // One-byte codes go through the conversion, which leaves 'A' as it is. A two-byte code such as
    // 0x8E41 passes whole, although its high byte alone would be converted.
    for (const auto& [code, walked] :
         {std::pair<uint32_t, uint32_t>{0x8E, 0xE9}, {'A', 'A'}, {0x8E41, 0x8E41}}) {
        PlacedGlyph g;
        // An empty script also shows that a glyph without contours, such as a space, is a success
        // and not a failure.
        ScriptedSource font({});
        ASSERT_TRUE(BuildOutline(&g, code, kIdentity, font));
        EXPECT_EQ(font.walked_code, walked) << code;
        EXPECT_EQ(g.shapes.Count(), 0u);
    }
}

TEST(OutlineCapture, FailuresAreReportedAndKeepWhatWasFinished)
{
    // A font's own failure: the first contour stays, the advance keeps its old value.
    {
        PlacedGlyph g;
        // A recognisable old value, so that an advance written despite the failure would show.
        g.advance = {7, 7};
        ScriptedSource font(square(0, 0, 1));
        font.result = 0x80010002;
        EXPECT_FALSE(BuildOutline(&g, 'A', kIdentity, font));
        EXPECT_EQ(g.shapes.Count(), 1u);
        EXPECT_EQ(g.advance, (FixedPoint{7, 7}));
    }
    // 40,000 segments cannot be counted: refused like memory that cannot be had, though the
    // font's walk itself answers 0.
    {
        Script many{{Step::kMove, {{0, 0}}}};
        // x alternates between 0 and 1 while y climbs, so consecutive points always differ.
        for (int i = 1; i <= 40000; ++i)
            many.push_back({Step::kLine, {{float(i % 2), float(i)}}});
        many.push_back({Step::kClose, {}});
        PlacedGlyph g;
        ScriptedSource font(square(20, 0, 1) + many);
        EXPECT_FALSE(BuildOutline(&g, 'A', kIdentity, font));
        EXPECT_EQ(g.shapes.Count(), 1u); // the square before it
        // The last answer belongs to the close: once the capture has refused a segment, it goes on
        // refusing.
        EXPECT_EQ(font.answers.back(), kOutlineCaptureStop);
        EXPECT_EQ(font.answers[32767 + 4 - 1], 0); // the line that makes segment 32,767
        EXPECT_EQ(font.answers[32767 + 4], kOutlineCaptureStop);
    }
    // A contour the font never closes is dropped.
    {
        PlacedGlyph g;
        Script open = square(0, 0, 1);
        // Removes the close, leaving a contour whose lines are complete but which was never
        // finished.
        open.pop_back();
        ScriptedSource font(open);
        EXPECT_TRUE(BuildOutline(&g, 'A', kIdentity, font));
        EXPECT_EQ(g.shapes.Count(), 0u);
    }
}

// Height of a contour's tree, counting the contour itself: 1 without children, otherwise one more
// than its tallest child.
int32_t levels(const GlyphContour& c)
{
    int32_t most = 0;
    for (const GlyphContour* child : c.children)
        most = std::max(most, levels(*child));
    return most + 1;
}

TEST(OutlineCapture, EachEnclosingContourTakesInTheLastButTreesStopAtThirtyTwoLevels)
{
    // Forty squares, each around the one before.
    Script nested;
    // Square i spans -i to i + 1 both ways, so each one arrives after the squares it encloses.
    for (int i = 0; i < 40; ++i)
        nested = nested + square(-float(i), -float(i), 2.0f * float(i) + 1);
    PlacedGlyph g;
    ScriptedSource font(nested);
    ASSERT_TRUE(BuildOutline(&g, 'A', kIdentity, font));
    // The first 32 squares fill one tree. The next one encloses it but may not take it in, so it
    // starts a second tree, which reaches 40 - 32 = 8 levels.
    ASSERT_EQ(g.shapes.Count(), 2u);
    EXPECT_EQ(levels(*g.shapes[0]), 32);
    EXPECT_EQ(levels(*g.shapes[1]), 8);
    // Inside 31 of the squares, then inside all 32: the innermost is a hole.
    EXPECT_TRUE(g.shapes[0]->ContainsPoint({1.5f, -1.5f}));
    // Nesting alternates between ink and hole: 31 enclosing squares are odd and give ink, 32 are
    // even and give a hole.
    EXPECT_FALSE(g.shapes[0]->ContainsPoint({0.5f, -0.5f}));
}

TEST(OutlineCapture, OffsetMovesTheGlyphAndItsContoursAndFreeEmptiesIt)
{
    PlacedGlyph g;
    ScriptedSource font(square(0, 0, 10) + polygon({{3, 3}, {7, 3}, {7, 7}, {3, 7}}));
    ASSERT_TRUE(BuildOutline(&g, 'O', kIdentity, font));
    // Marked valid by hand, so that the check below shows the move clearing it.
    g.bounds_valid = 1;
    ASSERT_TRUE(OffsetGlyph(&g, {2, -3}));
    EXPECT_EQ(g.position, (FloatVector2{2, -3}));
    EXPECT_EQ(g.bounds_valid, 0);
    EXPECT_EQ(g.shapes[0]->bounds, (FloatRect{2, -13, 12, -3}));
    EXPECT_TRUE(g.shapes[0]->ContainsPoint({3, -8}));
    // The hole, 3..7 by -7..-3, has moved to 5..9 by -10..-6.
    EXPECT_FALSE(g.shapes[0]->ContainsPoint({7, -8})); // the moved hole
    const uint32_t capacity = g.shapes.Capacity();
    FreeShapes(&g);
    EXPECT_EQ(g.shapes.Count(), 0u);
    // The array keeps its storage, so the glyph can be filled again without a new allocation.
    EXPECT_EQ(g.shapes.Capacity(), capacity);
}

TEST(OutlineCapture, ASystemFontsOHasItsCounterAsAChild)
{
    // This flag is global to the program, so its old value is put back at the end for the tests
    // that follow.
    const int8_t saved_japanese = g_isJapanese;
    g_isJapanese = 0;
    ASSERT_TRUE(make_shared_scan_converter());
    FontManager manager(font_list_instance(), g_scan_converter);
    CFont* font = manager.FindFont(TQZString255("DejaVu Sans"));
    ASSERT_NE(font, nullptr);
    PlatGlyphOutline o;
    // Asks the platform for the glyph directly, giving an advance and em size to compare with that
    // do not come from the capture.
    ASSERT_EQ(plat_glyph_outline(font->toolkit_font()->SystemFace(), 'O', &o), PlatOutlineStatus::kOk);
    FloatAffine layout;
    layout.Set(36, 0, 0, 36, 0, 0);
    PlacedGlyph g;
    ASSERT_TRUE(BuildOutline(&g, 'O', layout, font));
    ASSERT_EQ(g.shapes.Count(), 1u);
    ASSERT_EQ(g.shapes[0]->children.Count(), 1u);
    EXPECT_EQ(g.shapes[0]->Orientation(), 0);
    EXPECT_EQ(g.shapes[0]->children[0]->Orientation(), 1);
    // The advance is 36 layout units to the em; the O stands on the baseline, above it.
    EXPECT_NEAR(g.advance.x / 65536.0, 36.0 * o.advance_x / o.em_square, 2.0 / 65536);
    const FloatRect& b = g.shapes[0]->bounds;
    // y runs downward, so the top of the letter is negative. A round letter may dip slightly past
    // the baseline, hence a bottom within one unit of 0.
    EXPECT_LT(b.top, -20);
    EXPECT_GT(b.bottom, -1);
    EXPECT_LT(b.bottom, 1);
    EXPECT_GT(g.shapes[0]->children[0]->bounds.left, b.left);
    manager.Clear();
    g_isJapanese = saved_japanese;
}

} // namespace
} // namespace outline_capture_test
