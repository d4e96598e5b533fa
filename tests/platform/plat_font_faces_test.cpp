// Design faces read from the DejaVu fonts the set-up installs
// (fonts-dejavu-core). Expected values are the fonts' own: points and
// advances from their 'glyf' and 'hmtx' tables, kerning from their 'kern'
// tables, all in font units of a 2048-unit em.
#include "platform/plat_fonts.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A request gives the family name, the weight and whether the face is italic.
constexpr PlatFaceRequest kSans{"DejaVu Sans", 400, false};
constexpr PlatFaceRequest kSansBold{"DejaVu Sans", 700, false};
constexpr PlatFaceRequest kSansMono{"DejaVu Sans Mono", 400, false};
constexpr PlatFaceRequest kMissing{"No Such Face Anywhere", 400, false};

// Turns whole font units into 16.16 fixed point, so expected points can be written as they stand
// in the font.
PlatFixedPoint fx(int32_t x, int32_t y)
{
    return PlatFixedPoint{x * 65536, y * 65536};
}

struct ListedFace {
    const char* face;
    const char* style;
    const char* full;
    const char* postscript;
    int32_t weight;
};

TEST(PlatFaceList, ListsEachCoreDejaVuFaceOnceWithItsNames)
{
    const std::vector<PlatFaceInfo> faces = plat_list_outline_faces();
    // The rows are in the order the list must keep, by face name and then weight; the position
    // check at the end relies on that.
    const ListedFace expected[] = {
        {"DejaVu Sans", "Book", "DejaVu Sans", "DejaVuSans", 400},
        {"DejaVu Sans", "Bold", "DejaVu Sans Bold", "DejaVuSans-Bold", 700},
        {"DejaVu Sans Mono", "Book", "DejaVu Sans Mono", "DejaVuSansMono", 400},
        {"DejaVu Sans Mono", "Bold", "DejaVu Sans Mono Bold", "DejaVuSansMono-Bold", 700},
        {"DejaVu Serif", "Book", "DejaVu Serif", "DejaVuSerif", 400},
        {"DejaVu Serif", "Bold", "DejaVu Serif Bold", "DejaVuSerif-Bold", 700},
    };
    // Only the order of these six faces among themselves is checked, so other installed fonts may
    // stand between them.
    std::vector<size_t> positions;
    for (const ListedFace& want : expected) {
        SCOPED_TRACE(want.full);
        auto is_it = [&](const PlatFaceInfo& f) { return f.full_name == want.full; };
        // Exactly one match is required: two would mean a face listed twice, and none would leave
        // the search below with nothing to point at.
        ASSERT_EQ(std::count_if(faces.begin(), faces.end(), is_it), 1);
        const auto found = std::find_if(faces.begin(), faces.end(), is_it);
        EXPECT_EQ(found->face_name, want.face);
        EXPECT_EQ(found->style_name, want.style);
        EXPECT_EQ(found->postscript_name, want.postscript);
        EXPECT_EQ(found->weight, want.weight);
        EXPECT_FALSE(found->italic);
        positions.push_back(size_t(found - faces.begin()));
    }
    // By face name, then weight.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

TEST(PlatGlyphOutline, StraightGlyphIsOneRunOfLinesClosedImplicitly)
{
    // "l": the rectangle 193..377 x 0..1556, advance 569.
    PlatGlyphOutline outline;
    ASSERT_EQ(plat_glyph_outline(kSans, 'l', &outline), PlatOutlineStatus::kOk);
    EXPECT_EQ(outline.em_square, 2048);
    EXPECT_EQ(outline.advance_x, 569);
    EXPECT_EQ(outline.advance_y, 0);
    // The counts are asserted before the first contour and record are used, since indexing an
    // empty list is undefined.
    ASSERT_EQ(outline.contours.size(), 1u);
    const PlatOutlineContour& contour = outline.contours[0];
    EXPECT_EQ(contour.start, fx(193, 1556));
    ASSERT_EQ(contour.records.size(), 1u);
    EXPECT_EQ(contour.records[0].kind, PlatCurveKind::kLine);
    // The line back to the start is left to the walk.
    EXPECT_EQ(contour.records[0].points, (std::vector{fx(377, 1556), fx(377, 0), fx(193, 0)}));
}

TEST(PlatGlyphOutline, QuadraticRunsEndAtOnCurvePointsAndTheLastReturnsToTheStart)
{
    PlatGlyphOutline outline;
    ASSERT_EQ(plat_glyph_outline(kSans, 'o', &outline), PlatOutlineStatus::kOk);
    EXPECT_EQ(outline.advance_x, 1253);
    ASSERT_EQ(outline.contours.size(), 2u);
    const PlatOutlineContour& inner = outline.contours[0];
    EXPECT_EQ(inner.start, fx(627, 991));
    // Each run holds two controls and the on-curve point that ends it. TrueType implies a point
    // midway between two controls, (393, 875.5) in the first run, but the run keeps the controls
    // alone. The last run ends at the start point, (627, 991): a closing curve has to be recorded
    // because it needs its controls, while a closing line can be left out.
    const std::vector<std::vector<PlatFixedPoint>> runs = {
        {fx(479, 991), fx(307, 760), fx(307, 559)},
        {fx(307, 358), fx(478, 127), fx(627, 127)},
        {fx(774, 127), fx(946, 359), fx(946, 559)},
        {fx(946, 758), fx(774, 991), fx(627, 991)},
    };
    ASSERT_EQ(inner.records.size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(inner.records[i].kind, PlatCurveKind::kQuadratic) << i;
        EXPECT_EQ(inner.records[i].points, runs[i]) << i;
    }
    EXPECT_EQ(outline.contours[1].start, fx(627, 1147));
}

// An outline used for another glyph before is rebuilt whole: nothing of the last glyph stays.
TEST(PlatGlyphOutline, BlankGlyphHasAnAdvanceAndNoContours)
{
    PlatGlyphOutline outline;
    ASSERT_EQ(plat_glyph_outline(kSans, 'o', &outline), PlatOutlineStatus::kOk);
    ASSERT_EQ(plat_glyph_outline(kSans, ' ', &outline), PlatOutlineStatus::kOk);
    EXPECT_EQ(outline.advance_x, 651);
    EXPECT_TRUE(outline.contours.empty());
}

TEST(PlatGlyphOutline, AReusedOutlineEqualsAFreshOne)
{
    PlatGlyphOutline fresh, reused;
    // Another glyph goes in first so that 'B' is built over its contours and records. Comparing
    // with a fresh outline then needs no expected values from the font.
    ASSERT_EQ(plat_glyph_outline(kSans, '%', &reused), PlatOutlineStatus::kOk);
    ASSERT_EQ(plat_glyph_outline(kSans, 'B', &reused), PlatOutlineStatus::kOk);
    ASSERT_EQ(plat_glyph_outline(kSans, 'B', &fresh), PlatOutlineStatus::kOk);
    ASSERT_EQ(reused.contours.size(), fresh.contours.size());
    for (size_t c = 0; c < fresh.contours.size(); ++c) {
        EXPECT_EQ(reused.contours[c].start, fresh.contours[c].start) << c;
        // The counts are asserted at each level before the loop inside indexes both outlines with
        // the same number.
        ASSERT_EQ(reused.contours[c].records.size(), fresh.contours[c].records.size()) << c;
        for (size_t r = 0; r < fresh.contours[c].records.size(); ++r) {
            EXPECT_EQ(reused.contours[c].records[r].kind, fresh.contours[c].records[r].kind);
            EXPECT_EQ(reused.contours[c].records[r].points, fresh.contours[c].records[r].points);
        }
    }
}

// A request is matched by its name's text, not by where the text lies.
TEST(PlatGlyphOutline, TheSameNameBufferWithAnotherNameFindsThatFace)
{
    char name[32] = "DejaVu Sans";
    // The request keeps a pointer to the buffer, so rewriting the buffer changes the name it asks
    // for although the request is const. A face remembered by address alone would still be found
    // after the first rewrite.
    const PlatFaceRequest request{name, 400, false};
    PlatGlyphOutline outline;
    ASSERT_EQ(plat_glyph_outline(request, 'l', &outline), PlatOutlineStatus::kOk);
    std::snprintf(name, sizeof name, "%s", kMissing.face_name);
    EXPECT_EQ(plat_glyph_outline(request, 'l', &outline), PlatOutlineStatus::kNoFont);
    // Going back to the first name shows that the failure in between is not remembered for this
    // buffer either.
    std::snprintf(name, sizeof name, "%s", kSans.face_name);
    EXPECT_EQ(plat_glyph_outline(request, 'l', &outline), PlatOutlineStatus::kOk);
}

TEST(PlatGlyphOutline, NoFaceOfThatFamilyLeavesTheOutlineAlone)
{
    PlatGlyphOutline outline;
    // A value no call here would set, so that any write to the outline during the failures shows.
    outline.advance_x = 12345;
    EXPECT_EQ(plat_glyph_outline(kMissing, 'l', &outline), PlatOutlineStatus::kNoFont);
    // A request left at its defaults names no face and gets the same answer as an unknown name.
    EXPECT_EQ(plat_glyph_outline(PlatFaceRequest{}, 'l', &outline), PlatOutlineStatus::kNoFont);
    EXPECT_EQ(outline.advance_x, 12345);
}

// The two characters are codes in the system set, not Unicode, which is why the opening quotation
// mark is 0x93.
struct KernCase {
    const char* name;
    PlatFaceRequest face;
    uint16_t first, second;
    int32_t amount; // 0: not in the table
};

std::vector<KernCase> pair_cases()
{
    // A negative amount draws the pair together. At 16 pixels to the em, -348 comes to -348 * 16 /
    // 2048, about -2.7 pixels.
    return {
        {"sans_T_o", kSans, 'T', 'o', -348},
        {"sans_A_V", kSans, 'A', 'V', -131},
        {"sans_a_v_unkerned", kSans, 'a', 'v', 0},
        {"bold_T_o", kSansBold, 'T', 'o', -272},
        // 0x93 is the system set's left double quotation mark.
        {"bold_left_quote_A", kSansBold, 0x93, 'A', -264},
    };
}

class PlatKerningPairs : public ::testing::TestWithParam<KernCase> {};

TEST_P(PlatKerningPairs, AmountIsTheKernTablesInTwoThousandFortyEighthsOfAnEm)
{
    const KernCase& c = GetParam();
    std::vector<PlatKerningPair> pairs;
    ASSERT_TRUE(plat_kerning_pairs(c.face, &pairs));
    // Without this check the unkerned case would also pass on an empty list, since a pair that is
    // not found counts as 0.
    ASSERT_FALSE(pairs.empty());
    const auto found = std::find_if(pairs.begin(), pairs.end(), [&](const PlatKerningPair& p) {
        return p.first == c.first && p.second == c.second;
    });
    EXPECT_EQ(found == pairs.end() ? 0 : found->amount, c.amount);
}

INSTANTIATE_TEST_SUITE_P(DejaVu, PlatKerningPairs, ::testing::ValuesIn(pair_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(PlatKerningPairsOrder, PairsAreOrderedByFirstThenSecondAndNeverZero)
{
    std::vector<PlatKerningPair> pairs;
    ASSERT_TRUE(plat_kerning_pairs(kSans, &pairs));
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_NE(pairs[i].amount, 0);
        if (i > 0) {
            // First and second fit in one byte each, so first * 256 + second orders the pairs:
            // 'T', 'o' gives 84 * 256 + 111 = 21615. The comparison is strict, so a pair listed
            // twice fails as well.
            EXPECT_LT(pairs[i - 1].first * 256 + pairs[i - 1].second, pairs[i].first * 256 + pairs[i].second);
        }
    }
}

TEST(PlatKerningPairsOrder, FaceWithoutAKernTableHasNoPairsAndMissingFaceFails)
{
    // The made-up pair must be gone after both calls. The return value alone tells a face without
    // kerning (true) from a missing face (false), as the list is empty either way.
    std::vector<PlatKerningPair> pairs{{1, 2, 3}};
    EXPECT_TRUE(plat_kerning_pairs(kSansMono, &pairs));
    EXPECT_TRUE(pairs.empty());
    pairs = {{1, 2, 3}};
    EXPECT_FALSE(plat_kerning_pairs(kMissing, &pairs));
    EXPECT_TRUE(pairs.empty());
}

TEST(PlatFaceMetrics, MatchTheInterfaceFontsMetricsForTheSameFaceAndSize)
{
    PlatFontMetrics design, interface;
    ASSERT_TRUE(plat_face_metrics(kSansBold, 16, &design));
    // The interface request asks for bold with a flag where the face request gives weight 700.
    // Both must lead to the same face, and at the same 16 pixels to the same numbers.
    ASSERT_TRUE(plat_font_metrics(PlatFontRequest{"DejaVu Sans", true, false, 16}, &interface));
    EXPECT_EQ(design.ascent, interface.ascent);
    EXPECT_EQ(design.descent, interface.descent);
    EXPECT_EQ(design.max_advance, interface.max_advance);
    EXPECT_EQ(design.leading, interface.leading);
}

TEST(PlatFaceMetrics, RefusedSizeOrMissingFaceLeavesTheRecordAlone)
{
    // The first and last fields, 1 and 4, are checked afterwards to show that a refused call
    // writes nothing.
    PlatFontMetrics metrics{1, 2, 3, 4};
    EXPECT_FALSE(plat_face_metrics(kSans, 0, &metrics));
    // The first size above the limit; with 0 above, both ends of the accepted range are tried.
    EXPECT_FALSE(plat_face_metrics(kSans, kPlatMaxPixelSize + 1, &metrics));
    EXPECT_FALSE(plat_face_metrics(kMissing, 16, &metrics));
    EXPECT_EQ(metrics.ascent, 1);
    EXPECT_EQ(metrics.leading, 4);
}

} // namespace
