/*
 * Checks how glyph outlines become drawing calls, first on contours built by hand and then on
 * glyphs of a real font. The procedures in kRecordingProcs write each delivery as text into the
 * Recorder passed as the context pointer, so a test compares a whole walk, order included, with a
 * list of strings. The GlyphContourWalk tests feed walk_glyph_contours directly or through
 * walk_contours; the FontOutline tests go through a TQZFont made afresh for each test. Their
 * expected numbers are those of DejaVu Sans, so that face has to be installed.
 */
#include "toolkit/glyph_outline.h"

#include "toolkit/qz_font.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every delivery, as text: "M x y flag", "L x y", "Q cx cy x y", "C ...", "Z".
struct Recorder {
    std::vector<std::string> calls;
    // The default -1 matches no call, since indexes start at 0, so each line-to then answers 0 and
    // the walk goes on.
    int32_t line_answer_at = -1; // the index of the call whose line-to answers 1
};

std::string coord_text(float v)
{
    char buffer[32];
    // Ten significant digits without trailing zeros: 15 prints as "15", and 0.017578125 still
    // comes out in full.
    std::snprintf(buffer, sizeof buffer, "%.10g", double(v));
    return buffer;
}

std::string point_text(QZOutlinePoint p)
{
    return coord_text(p.x) + " " + coord_text(p.y);
}

Recorder& recorder_of(void* context)
{
    // The context has to point at a Recorder; the cast cannot check it.
    return *static_cast<Recorder*>(context);
}

const QZOutlineProcs kRecordingProcs{
    [](QZOutlinePoint p, int32_t flag, void* c) {
        recorder_of(c).calls.push_back("M " + point_text(p) + " " + std::to_string(flag));
    },
    [](QZOutlinePoint p, void* c) {
        Recorder& r = recorder_of(c);
        r.calls.push_back("L " + point_text(p));
        // The call was pushed just above, so size minus 1 is its own index, counted among all
        // deliveries and not among the line-tos alone.
        return int32_t(int32_t(r.calls.size()) - 1 == r.line_answer_at ? 1 : 0);
    },
    [](QZOutlinePoint control, QZOutlinePoint end, void* c) {
        recorder_of(c).calls.push_back("Q " + point_text(control) + " " + point_text(end));
        return int32_t(0);
    },
    [](QZOutlinePoint c1, QZOutlinePoint c2, QZOutlinePoint end, void* c) {
        recorder_of(c).calls.push_back("C " + point_text(c1) + " " + point_text(c2) + " " + point_text(end));
        return int32_t(0);
    },
    [](void* c) {
        recorder_of(c).calls.push_back("Z");
        return int32_t(0);
    },
};

PlatFixedPoint fixed_at(int32_t x, int32_t y)
{
    // In 16.16 fixed point 1 is 65536, so only whole numbers from -32768 to 32767 fit; beyond them
    // the product overflows int32_t.
    return PlatFixedPoint{x * 65536, y * 65536};
}

PlatOutlineContour outline_contour(PlatFixedPoint start, std::vector<PlatOutlineRecord> records)
{
    return PlatOutlineContour{start, std::move(records)};
}

std::vector<std::string> walk_contours(const std::vector<PlatOutlineContour>& contours, double scale = 1.0,
                                       int32_t line_answer_at = -1)
{
    PlatGlyphOutline outline;
    outline.contours = contours;
    Recorder r;
    r.line_answer_at = line_answer_at;
    walk_glyph_contours(outline, scale, kRecordingProcs, &r);
    return r.calls;
}

using Calls = std::vector<std::string>;

TEST(GlyphContourWalk, QuadraticRecordEndsEachPieceButTheLastAtAMidpoint)
{
    const auto q =
        PlatOutlineRecord{PlatCurveKind::kQuadratic, {fixed_at(10, 0), fixed_at(20, 10), fixed_at(0, 0)}};
    // Two control points in a row imply an on-curve point halfway: (10, 0) and (20, 10) give (15,
    // 5). The last point of the record is a real end point, here the start of the contour, so no
    // closing line follows.
    EXPECT_EQ(walk_contours({outline_contour(fixed_at(0, 0), {q})}),
              (Calls{"M 0 0 0", "Q 10 0 15 5", "Q 20 10 0 0", "Z"}));
}

TEST(GlyphContourWalk, ContourEndingAwayFromItsStartGetsOneClosingLine)
{
    const auto lines = PlatOutlineRecord{PlatCurveKind::kLine, {fixed_at(4, 0), fixed_at(4, 4)}};
    EXPECT_EQ(walk_contours({outline_contour(fixed_at(0, 0), {lines})}),
              (Calls{"M 0 0 0", "L 4 0", "L 4 4", "L 0 0", "Z"}));
    const auto back =
        PlatOutlineRecord{PlatCurveKind::kLine, {fixed_at(4, 0), fixed_at(4, 4), fixed_at(0, 0)}};
    // These points already return to the start, and the calls are the same as above: the closing
    // line is not added a second time.
    EXPECT_EQ(walk_contours({outline_contour(fixed_at(0, 0), {back})}),
              (Calls{"M 0 0 0", "L 4 0", "L 4 4", "L 0 0", "Z"}));
}

TEST(GlyphContourWalk, CubicRecordDeliversThreePointsAtATime)
{
    const auto c = PlatOutlineRecord{
        PlatCurveKind::kCubic,
        {fixed_at(1, 2), fixed_at(3, 4), fixed_at(5, 6), fixed_at(7, 8), fixed_at(9, 10), fixed_at(0, 0)}};
    // Six points make two curves, the second starting where the first ended, at (5, 6). It ends on
    // the contour's start, so only the close follows.
    EXPECT_EQ(walk_contours({outline_contour(fixed_at(0, 0), {c})}),
              (Calls{"M 0 0 0", "C 1 2 3 4 5 6", "C 7 8 9 10 0 0", "Z"}));
}

TEST(GlyphContourWalk, NonZeroLineToEndsItsContourOnlyAndTheNextIsWalked)
{
    const auto lines =
        PlatOutlineRecord{PlatCurveKind::kLine, {fixed_at(4, 0), fixed_at(4, 4), fixed_at(0, 4)}};
    // Used twice: as a later record of the stopped contour, where its point must not appear, and
    // as the only record of the next contour, where it must.
    const auto more = PlatOutlineRecord{PlatCurveKind::kLine, {fixed_at(9, 9)}};
    // Call 2 is the line-to (4, 4): no further line, no closing line, no close.
    EXPECT_EQ(walk_contours(
                  {outline_contour(fixed_at(0, 0), {lines, more}), outline_contour(fixed_at(8, 8), {more})},
                  1.0, 2),
              (Calls{"M 0 0 0", "L 4 0", "L 4 4", "M 8 8 0", "L 9 9", "L 8 8", "Z"}));
}

TEST(GlyphContourWalk, CoordinatesAreSixteenDotSixteenTimesTheScale)
{
    // Size 72 over an em of 2048.
    const auto line =
        PlatOutlineRecord{PlatCurveKind::kLine, {fixed_at(1024, -2048), PlatFixedPoint{0x8000, 0}}};
    // The scale is 0.03515625: 1024 becomes 36, -2048 becomes -72 with its sign kept, and 0x8000,
    // which is one half, becomes 0.017578125.
    EXPECT_EQ(walk_contours({outline_contour(fixed_at(0, 0), {line})}, 72.0 / 2048.0),
              (Calls{"M 0 0 0", "L 36 -72", "L 0.017578125 0", "L 0 0", "Z"}));
}

TEST(GlyphContourWalk, NullProceduresArePassedOver)
{
    PlatGlyphOutline outline;
    outline.contours = {
        outline_contour(fixed_at(0, 0), {PlatOutlineRecord{PlatCurveKind::kLine, {fixed_at(1, 1)}}})};
    Recorder r;
    // Value initialisation leaves the procedures null, and only the line-to is filled in. The
    // closing line still arrives, because it goes through that same procedure.
    QZOutlineProcs only_lines{};
    only_lines.lineTo = kRecordingProcs.lineTo;
    walk_glyph_contours(outline, 1.0, only_lines, &r);
    EXPECT_EQ(r.calls, (Calls{"L 1 1", "L 0 0"}));
}

class FontOutline : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // No size is set here: the tests that do not call SetSize rely on a new font being at 72.
        new_font(&font_);
        ASSERT_TRUE(font_);
        font_->SetFaceName(TQZString31("DejaVu Sans"));
        font_->SetStyle(0);
        font_->SetFontClass(kQZFontClassSystem);
        font_->SetSource(kQZFontSourceSystem);
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp fails, and font_ may then still be null.
        if (font_)
            font_->Release();
    }
    QZResult walk_code(uint32_t code)
    {
        return font_->WalkGlyphOutline(kRecordingProcs, code, &metrics_, &recorder_);
    }
    TQZFont* font_ = nullptr;
    Recorder recorder_;
    // Start values that a walk would not produce, so that a test can tell a field that was written
    // from one left alone.
    QZGlyphMetrics metrics_{0xABCD, -1.0f, -1.0f};
};

TEST_F(FontOutline, GlyphIsDeliveredInTheFontsSizeUnits)
{
    // "l" is the rectangle 193..377 x 0..1556 of a 2048 em, advance 569; at 72.
    ASSERT_EQ(walk_code('l'), kQZNoError);
    // Each coordinate is font units x 72 / 2048: 193 gives 6.78515625, 377 gives 13.25390625 and
    // 1556 gives 54.703125. The y axis points up, as in the font.
    EXPECT_EQ(recorder_.calls, (Calls{"M 6.78515625 54.703125 0", "L 13.25390625 54.703125",
                                      "L 13.25390625 0", "L 6.78515625 0", "L 6.78515625 54.703125", "Z"}));
    EXPECT_EQ(metrics_.reserved, 0xABCDu);
    EXPECT_EQ(metrics_.horizontalAdvance, 20.00390625f);
    EXPECT_EQ(metrics_.verticalAdvance, 0.0f);
}

TEST_F(FontOutline, QuadraticGlyphAtTheEmSizeGivesFontUnits)
{
    // With the size equal to the em the scale is 1, so coordinates come out in font units. The
    // halves are implied midpoints: (479, 991) and (307, 760) give (393, 875.5).
    font_->SetSize(2048.0f);
    ASSERT_EQ(walk_code('o'), kQZNoError);
    const Calls inner = {"M 627 991 0",       "Q 479 991 393 875.5",
                         "Q 307 760 307 559", "Q 307 358 392.5 242.5",
                         "Q 478 127 627 127", "Q 774 127 860 243",
                         "Q 946 359 946 559", "Q 946 758 860 874.5",
                         "Q 774 991 627 991", "Z"};
    // Stops here if there are fewer calls than the range copied below needs.
    ASSERT_GE(recorder_.calls.size(), inner.size());
    EXPECT_EQ(Calls(recorder_.calls.begin(), recorder_.calls.begin() + ptrdiff_t(inner.size())), inner);
    EXPECT_EQ(recorder_.calls[inner.size()], "M 627 1147 0");
    EXPECT_EQ(recorder_.calls.back(), "Z");
    EXPECT_EQ(metrics_.horizontalAdvance, 1253.0f);
}

TEST_F(FontOutline, BlankGlyphWritesItsAdvanceOnly)
{
    ASSERT_EQ(walk_code(' '), kQZNoError);
    EXPECT_TRUE(recorder_.calls.empty());
    EXPECT_EQ(metrics_.horizontalAdvance, 651.0f * 72.0f / 2048.0f);
}

TEST_F(FontOutline, FontThatCannotBeHadDeliversNothingAndKeepsTheAdvance)
{
    font_->SetFaceName(TQZString31("No Such Face Anywhere"));
    // A missing face is no error to the caller; only the untouched advance of -1 tells it apart
    // from a blank glyph, which writes its advance.
    EXPECT_EQ(walk_code('l'), kQZNoError);
    EXPECT_TRUE(recorder_.calls.empty());
    EXPECT_EQ(metrics_.horizontalAdvance, -1.0f);
}

TEST_F(FontOutline, FontWithoutAnOutlineSourceAnswersNoOutline)
{
    struct Case {
        int32_t fontClass, source;
    };
    // The face is still DejaVu Sans, so the class and source pair alone decides the answer. The
    // last pair shows that a matching class and source are not enough.
    for (const Case c : {Case{kQZFontClassTypeManager, kQZFontSourceSystem}, Case{kQZFontClassSystem, -1},
                         Case{kQZFontClassNotSet, kQZFontSourceSystem},
                         Case{kQZFontClassTypeManager, kQZFontSourceTypeManager}}) {
        font_->SetFontClass(c.fontClass);
        font_->SetSource(c.source);
        EXPECT_EQ(walk_code('l'), kQZNoOutline) << c.fontClass << " " << c.source;
    }
    EXPECT_TRUE(recorder_.calls.empty());
    EXPECT_EQ(metrics_.horizontalAdvance, -1.0f);
}

TEST_F(FontOutline, WalkLeavesNoProceduresInstalled)
{
    ASSERT_EQ(walk_code('l'), kQZNoError);
    // Drops the six calls of the walk itself, so anything recorded afterwards comes from
    // GetGlyphOutline.
    recorder_.calls.clear();
    EXPECT_EQ(font_->GetGlyphOutline('l', &metrics_, &recorder_), kQZNoError);
    EXPECT_TRUE(recorder_.calls.empty());
    font_->SetOutlineProcs(kRecordingProcs);
    EXPECT_EQ(font_->GetGlyphOutline('l', &metrics_, &recorder_), kQZNoError);
    // One move-to, four line-tos and one close.
    EXPECT_EQ(recorder_.calls.size(), 6u);
}

TEST_F(FontOutline, TextMetricsAreTheFacesAtTheSizesWholePixels)
{
    // The fraction is dropped, not rounded: 16.9 asks for 16 pixels, the size the expected values
    // are fetched at.
    font_->SetSize(16.9f);
    QZTextMetrics metrics{-1, -1, -1, -1};
    EXPECT_EQ(font_->GetTextMetrics(metrics), kQZNoError);
    PlatFontMetrics expected;
    ASSERT_TRUE(plat_face_metrics(PlatFaceRequest{"DejaVu Sans", 400, false}, 16, &expected));
    EXPECT_EQ(metrics.ascent, expected.ascent);
    EXPECT_EQ(metrics.descent, expected.descent);
    EXPECT_EQ(metrics.maxCharWidth, expected.max_advance);
    EXPECT_EQ(metrics.externalLeading, expected.leading);

    const QZTextMetrics before{1, 2, 3, 4};
    // 0.5 has no whole pixel and 1e30 is far beyond int32_t. Both answer no error yet leave the
    // metrics as they were, seen here by the first and last fields.
    for (float size : {0.5f, 1e30f}) {
        metrics = before;
        font_->SetSize(size);
        EXPECT_EQ(font_->GetTextMetrics(metrics), kQZNoError);
        EXPECT_EQ(metrics.ascent, 1);
        EXPECT_EQ(metrics.externalLeading, 4);
    }
}

} // namespace
