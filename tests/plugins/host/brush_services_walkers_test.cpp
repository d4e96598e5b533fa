// The dab walkers: the dab's rectangle at a position, and the rows of a dab
// clipped to a rectangle, with the callbacks seeing exactly the clipped part.
#include "plugins/host/brush_services.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/dab_builder.h"
#include "raster/picture.h"

namespace brush_services_walkers_test {

// A 5-row, 4-column dab centred on row 2, column 1, whose coverage byte is
// 10 x row + column + 1, so every byte names its place.
struct TestDab {
    // The walkers receive only the header's address and find the coverage bytes behind it, so
    // coverage must stay the member directly after it.
    DabMask header{5, 4, 2, 1};
    uint8_t coverage[20];
    TestDab()
    {
        // Bytes are stored row by row without padding, 4 to a row; row 2, column 3 holds 24.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c)
                coverage[r * 4 + c] = uint8_t(10 * r + c + 1);
    }
};

// Collects what the callbacks report. It travels through the walker as the user pointer, and each
// callback casts it back.
struct Calls {
    int rect_calls = 0;
    OktRect absolute{}, relative{};
    OktPoint top_left{};
    std::vector<int16_t> begun_rows;
    std::vector<std::string> rows; // "row first count: bytes"
};

// Copies both rectangles by value so the test can compare them after the walk has returned.
void on_rect(const OktRect* absolute, const OktRect* relative, OktPoint top_left, int32_t, int32_t,
             void* user)
{
    Calls* calls = static_cast<Calls*>(user);
    ++calls->rect_calls;
    calls->absolute = *absolute;
    calls->relative = *relative;
    calls->top_left = top_left;
}
void on_row_begin(int16_t row, void* user)
{
    static_cast<Calls*>(user)->begun_rows.push_back(row);
}
// The coverage pointer already stands at first_column, so it is indexed from 0. The recorded text
// is the row, the first column and then the bytes, as in "1 1: 12 13 14"; the count shows only as
// the number of bytes.
void on_row(const uint8_t* coverage, int16_t count, int16_t first_column, int16_t row, void* user)
{
    std::string text = std::to_string(row) + " " + std::to_string(first_column) + ":";
    for (int16_t i = 0; i < count; ++i)
        text += " " + std::to_string(coverage[i]);
    static_cast<Calls*>(user)->rows.push_back(text);
}

TEST(BrushWalkers, TheDabRectangleIsPlacedByItsCentre)
{
    const TestDab dab;
    OktRect rect;
    ASSERT_EQ(klwMapDabRect(&dab.header, OktPoint{100, 50}, &rect), kKlwNoError);
    // Top and left are 100 - 2 and 50 - 1; bottom and right add the 5 rows and 4 columns and are
    // exclusive.
    EXPECT_EQ(rect, (OktRect{98, 49, 103, 53}));
    EXPECT_EQ(klwMapDabRect(nullptr, OktPoint{}, &rect), kKlwParamError);
}

// The absolute rectangle is in the coordinates of the position and clip, the relative one in the
// dab's own rows and columns. An empty rows list means that nothing of the dab is visible.
struct RowsCase {
    const char* name;
    OktPoint position; // v, h
    OktRect clip;
    OktRect absolute, relative; // expected
    std::vector<std::string> rows;
};

class DabRowsClipping : public testing::TestWithParam<RowsCase> {};

TEST_P(DabRowsClipping, CallbacksSeeTheClippedPartOnly)
{
    const RowsCase& c = GetParam();
    const TestDab dab;
    Calls calls;
    ASSERT_EQ(klwForDabRows(&dab.header, c.position, &c.clip, &calls, on_rect, on_row_begin, on_row),
              kKlwNoError);
    // A dab entirely clipped away is a success without callbacks, so code that prepares its work
    // in the rectangle callback cannot count on being called.
    if (c.rows.empty()) {
        EXPECT_EQ(calls.rect_calls, 0);
        EXPECT_TRUE(calls.begun_rows.empty());
        EXPECT_TRUE(calls.rows.empty());
        return;
    }
    EXPECT_EQ(calls.rect_calls, 1);
    EXPECT_EQ(calls.absolute, c.absolute);
    EXPECT_EQ(calls.relative, c.relative);
    // The corner handed over is that of the unclipped dab and may lie outside the clip: position
    // {1, 0} gives {-1, -1}.
    EXPECT_EQ(calls.top_left, (OktPoint{int16_t(c.position.v - 2), int16_t(c.position.h - 1)}));
    std::vector<int16_t> expected_rows;
    // Row numbers count from the dab's top, not from the clip's.
    for (int16_t r = c.relative.top; r < c.relative.bottom; ++r)
        expected_rows.push_back(r);
    EXPECT_EQ(calls.begun_rows, expected_rows);
    EXPECT_EQ(calls.rows, c.rows);
}

// For the top left cut, position {1, 0} places the dab at {-1, -1, 4, 3}. Clipping leaves {0, 0,
// 4, 3}, and subtracting the corner gives the relative {1, 1, 5, 4}. OneLeftOfTheClip covers
// columns -4..-1, so its exclusive right edge 0 only touches the clip, which is not an overlap.
INSTANTIATE_TEST_SUITE_P(
    Cases, DabRowsClipping,
    testing::Values(
        RowsCase{
            "Inside",
            {10, 10},
            {0, 0, 240, 240},
            {8, 9, 13, 13},
            {0, 0, 5, 4},
            {"0 0: 1 2 3 4", "1 0: 11 12 13 14", "2 0: 21 22 23 24", "3 0: 31 32 33 34", "4 0: 41 42 43 44"}},
        RowsCase{"CutAtTheTopLeftCorner",
                 {1, 0},
                 {0, 0, 240, 240},
                 {0, 0, 4, 3},
                 {1, 1, 5, 4},
                 {"1 1: 12 13 14", "2 1: 22 23 24", "3 1: 32 33 34", "4 1: 42 43 44"}},
        RowsCase{"CutAtATileEdgeBottomRight",
                 {239, 239},
                 {0, 0, 240, 240},
                 {237, 238, 240, 240},
                 {0, 0, 3, 2},
                 {"0 0: 1 2", "1 0: 11 12", "2 0: 21 22"}},
        RowsCase{"ClipInsideTheDab", {50, 50}, {49, 50, 50, 51}, {49, 50, 50, 51}, {1, 1, 2, 2}, {"1 1: 12"}},
        RowsCase{"OneLeftOfTheClip", {10, -3}, {0, 0, 240, 240}, {}, {}, {}},
        RowsCase{"BelowTheClip", {243, 10}, {0, 0, 240, 240}, {}, {}, {}},
        RowsCase{"EmptyClip", {10, 10}, {10, 10, 10, 20}, {}, {}, {}}),
    [](const testing::TestParamInfo<RowsCase>& row) { return std::string(row.param.name); });

TEST(BrushWalkers, NullCallbacksAreSkippedAndBadRequestsRefused)
{
    const TestDab dab;
    const OktRect clip{0, 0, 240, 240};
    Calls calls;
    // Leaving out the first two callbacks must not stop the rows from being delivered.
    ASSERT_EQ(klwForDabRows(&dab.header, OktPoint{10, 10}, &clip, &calls, nullptr, nullptr, on_row),
              kKlwNoError);
    EXPECT_EQ(calls.rows.size(), 5u);
    EXPECT_EQ(calls.rect_calls, 0);
    EXPECT_EQ(klwForDabRows(nullptr, OktPoint{}, &clip, &calls, on_rect, on_row_begin, on_row),
              kKlwParamError);
    EXPECT_EQ(klwForDabRows(&dab.header, OktPoint{}, nullptr, &calls, on_rect, on_row_begin, on_row),
              kKlwParamError);
}

// This walker takes no clip: centre {-1, 300} yields {-3, 299, 2, 303}, negative top included, so
// limiting the span to the target is left to the callback.
TEST(BrushWalkers, TheSpanWalkerHandsOnThePlacedRectangle)
{
    const TestDab dab;
    FloaterRecord target;
    struct Seen {
        int calls = 0;
        OktRect span{};
        FloaterRecord* target = nullptr;
    } seen;
    // Without captures the lambda can be passed as a plain function pointer, which is why its
    // results go through the user pointer.
    auto on_span = [](const DabMask*, OktPoint, const OktRect* span, FloaterRecord* to, void* user) {
        Seen* s = static_cast<Seen*>(user);
        ++s->calls;
        s->span = *span;
        s->target = to;
    };
    ASSERT_EQ(klwForDabSpans(&target, &dab.header, OktPoint{-1, 300}, &seen, on_span), kKlwNoError);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.span, (OktRect{-3, 299, 2, 303}));
    EXPECT_EQ(seen.target, &target);
    EXPECT_EQ(klwForDabSpans(nullptr, &dab.header, OktPoint{}, &seen, on_span), kKlwParamError);
    EXPECT_EQ(klwForDabSpans(&target, &dab.header, OktPoint{}, &seen, nullptr), kKlwParamError);
}

} // namespace brush_services_walkers_test
