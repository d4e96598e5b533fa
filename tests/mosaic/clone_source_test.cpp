// The clone source: which documents can paint from it, what choosing and
// closing it change, and the source-point cross drawn in its window.
#include "mosaic/clone_source.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "mosaic/clone_movie.h"
#include "mosaic/clone_points.h"
#include "platform/okt_backend.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/frontview_services.h"
#include "tests/support/window_pixels.h"

namespace {

// Each row builds up to two records. A zero source_height with source_is_document false leaves no
// clone source at all, and source_is_document makes the painted document its own source whatever
// the source sizes say.
struct CanCloneCase {
    const char* name;
    int16_t source_height, source_width; // 0: no clone source
    int16_t height, width;
    bool brush_creator;
    bool has_frame_stack;
    bool source_is_document;
    bool expected;
};

class CanCloneFromSource : public testing::TestWithParam<CanCloneCase> {
  protected:
    // The test body points the global at its own local records, so it has to be null again before
    // anything later reads it.
    void TearDown() override { g_clone_source = nullptr; }
};

TEST_P(CanCloneFromSource, AnswersByFrameStackSizeAndIdentity)
{
    const CanCloneCase& c = GetParam();
    DocumentRecord document;
    DocumentRecord source;
    FrameStack stack;
    document.height = c.height;
    document.width = c.width;
    document.brush_creator_canvas = c.brush_creator ? 1 : 0;
    // The stack stays as constructed: a non-null pointer is enough for the two frame-stack rows to
    // expect true.
    document.frame_stack = c.has_frame_stack ? &stack : nullptr;
    source.height = c.source_height;
    source.width = c.source_width;
    // The global is set directly, so a row checks the question alone, without the flag and marker
    // changes that go with set_clone_source_document.
    g_clone_source = c.source_is_document ? &document : (c.source_height != 0 ? &source : nullptr);
    EXPECT_EQ(can_clone_from_source(&document), c.expected);
}

// The two near misses differ from 300 x 400 in one dimension each, so width and height are both
// shown to count. In ItselfIsNoSource the sizes agree, which leaves identity as the reason for the
// refusal. The row names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanCloneFromSource,
    testing::Values(CanCloneCase{"EqualSizes", 300, 400, 300, 400, false, false, false, true},
                    CanCloneCase{"OnePixelNarrower", 300, 399, 300, 400, false, false, false, false},
                    CanCloneCase{"OnePixelShorter", 299, 400, 300, 400, false, false, false, false},
                    CanCloneCase{"BrushCreatorTakesAnySize", 64, 64, 300, 400, true, false, false, true},
                    CanCloneCase{"ItselfIsNoSource", 300, 400, 300, 400, false, false, true, false},
                    CanCloneCase{"NoSource", 0, 0, 300, 400, false, false, false, false},
                    CanCloneCase{"FrameStackWithoutSource", 0, 0, 300, 400, false, true, false, true},
                    CanCloneCase{"FrameStackOfAnotherSize", 10, 10, 300, 400, false, true, false, true}),
    [](const auto& row) { return std::string(row.param.name); });

class CloneSourceTest : public testing::Test {
  protected:
    // These are globals shared by the whole test program. They are reset by plain assignment, so
    // the cleanup does not depend on the functions under test.
    void TearDown() override
    {
        g_clone_source = nullptr;
        clone_state_flags = 0;
        clone_point_set = 0;
        clone_marker_shown = 0;
        movie_clone_flag = 0;
    }
};

TEST_F(CloneSourceTest, ChoosingASourceMarksItAndClearsThePointByteAndMovieFlag)
{
    DocumentRecord document;
    // Both bytes start at 1 so that the zeros below can only come from choosing the source.
    clone_point_set = 1;
    movie_clone_flag = 1;
    set_clone_source_document(&document);
    EXPECT_EQ(clone_source_document(), &document);
    EXPECT_EQ(clone_state_flags & kCloneSourceChosen, kCloneSourceChosen);
    EXPECT_EQ(clone_point_set, 0);
    EXPECT_EQ(movie_clone_flag, 0);
    // Choosing null goes through the same setter and takes the chosen bit off again.
    set_clone_source_document(nullptr);
    EXPECT_EQ(clone_source_document(), nullptr);
    EXPECT_EQ(clone_state_flags & kCloneSourceChosen, 0);
}

TEST_F(CloneSourceTest, ClosingTheSourceClearsItClosingAnotherDoesNot)
{
    DocumentRecord source;
    DocumentRecord other;
    set_clone_source_document(&source);
    // The marker byte is raised by hand, since this source has no window to draw in. That makes it
    // visible which call lowers it.
    clone_marker_shown = 1;
    // Neither an unrelated document nor null may count as the source closing: the answer is false
    // and both the source and the marker stay.
    EXPECT_FALSE(clone_source_closing(&other));
    EXPECT_FALSE(clone_source_closing(nullptr));
    EXPECT_EQ(clone_source_document(), &source);
    EXPECT_EQ(clone_marker_shown, 1);
    EXPECT_TRUE(clone_source_closing(&source));
    EXPECT_EQ(clone_source_document(), nullptr);
    EXPECT_EQ(clone_state_flags & kCloneSourceChosen, 0);
    EXPECT_EQ(clone_marker_shown, 0);
    // Nothing is left that a reader could take for the closed document.
    EXPECT_FALSE(can_clone_from_source(&other));
}

// The cross in a headless window: a white window, the source shown at zoom 1
// with the picture's (0, 0) at window (10, 5).
class TracingPaperMarker : public CloneSourceTest {
  protected:
    // The order is top, left, bottom, right: 160 - 40 gives 120 rows and 220 - 20 gives 200
    // columns. The bounds in cross_at and the row length of 200 in the tests depend on these
    // numbers.
    static constexpr OktRect kContent{40, 20, 160, 220}; // global; 120 x 200
    static constexpr int16_t kWindowH = 10, kWindowV = 5;

    void SetUp() override
    {
        // The backend has to be in place before the window is made.
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        static constexpr uint8_t kUntitled[] = {0};
        window_ = OktNewCWindow(nullptr, &kContent, kUntitled, true, kOktDocumentProc, kOktInFront, false, 0);
        ASSERT_NE(window_, nullptr);
        source_.height = 100;
        source_.width = 180;
        source_.window = window_;
        // Zoom is 16.16 fixed point, so 0x10000 is 1.0 and one picture pixel covers one window
        // pixel.
        source_.zoom = 0x10000;
        source_.window_rect = OktRect{0, 0, 120, 200};
        static constexpr int32_t kIdentity[4] = {0x10000, 0, 0, 0x10000};
        // The origin is also 16.16, horizontal first. Picture point (100, 50) therefore lands on
        // window point (110, 55).
        view_transform_set(&source_.transforms, FixedPoint{}, FixedPoint{kWindowH << 16, kWindowV << 16},
                           0x10000, kIdentity);
        g_clone_source = &source_;
        clone_points() = ClonePoints{};
    }
    // The points and the source go first, so no global still refers to source_ when its window is
    // disposed of. The window in turn goes while the backend is still installed.
    void TearDown() override
    {
        clone_points() = ClonePoints{};
        g_clone_source = nullptr;
        OktDisposeWindow(window_);
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
        CloneSourceTest::TearDown();
    }
    std::vector<uint32_t> pixels() const { return headless_window_pixels(window_); }
    // The window pixels (x, y) that differ between two captures.
    static std::set<std::pair<int, int>> changed(const std::vector<uint32_t>& a,
                                                 const std::vector<uint32_t>& b, int width)
    {
        std::set<std::pair<int, int>> out;
        // The pixels lie row by row: at width 200, index 11110 is x 110, y 55. The loop runs over
        // the size of a, so b must be at least as long.
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                out.insert({int(i) % width, int(i) / width});
        return out;
    }
    static void set_source_point(int16_t h, int16_t v)
    {
        ClonePoints& points = clone_points();
        // A point carries its position both as integers and as doubles, and the two are kept equal
        // here.
        points.source[0] = ClonePoint{h, v, double(h), double(v)};
        points.source_count = 1;
    }
    // The 17 x 17 cross centred on window point (x, y), clipped to the window.
    static std::set<std::pair<int, int>> cross_at(int x, int y)
    {
        std::set<std::pair<int, int>> out;
        // Both arms pass through d = 0, but the set keeps the centre once, so an unclipped cross
        // has 33 points.
        for (int d = -8; d <= 8; ++d) {
            for (const std::pair<int, int>& p : {std::pair{x + d, y}, std::pair{x, y + d}})
                if (p.first >= 0 && p.first < 200 && p.second >= 0 && p.second < 120)
                    out.insert(p);
        }
        return out;
    }

    OktWindowRecord* window_ = nullptr;
    DocumentRecord source_;
};

TEST_F(TracingPaperMarker, CrossInvertsAroundTheSourcePointAndTwiceRestores)
{
    set_source_point(100, 50);
    const std::vector<uint32_t> before = pixels();
    draw_tracing_paper();
    EXPECT_EQ(clone_marker_shown, 1);
    const std::vector<uint32_t> marked = pixels();
    EXPECT_EQ(changed(before, marked, 200), cross_at(100 + kWindowH, 50 + kWindowV));
    // Every pixel of the cross is inverted once, the centre too.
    EXPECT_EQ(marked[size_t(55 * 200 + 110)], before[size_t(55 * 200 + 110)] ^ 0x00FFFFFFu);
    // Inverting the same pixels a second time gives back the old values, so the second call
    // removes the cross exactly.
    draw_tracing_paper();
    EXPECT_EQ(clone_marker_shown, 0);
    EXPECT_EQ(pixels(), before);
}

TEST_F(TracingPaperMarker, CrossIsClippedToTheViewArea)
{
    set_source_point(-7, -1); // window (3, 4): the arms reach past the top-left corner
    const std::vector<uint32_t> before = pixels();
    draw_tracing_paper();
    // Of the horizontal arm x 0 to 11 remains and of the vertical arm y 0 to 12, which makes 24
    // pixels with the shared centre counted once.
    EXPECT_EQ(changed(before, pixels(), 200), cross_at(3, 4));
    draw_tracing_paper();
    EXPECT_EQ(pixels(), before);
}

TEST_F(TracingPaperMarker, NothingIsDrawnWithoutASourcePointOrWindow)
{
    const std::vector<uint32_t> before = pixels();
    draw_tracing_paper();
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(clone_marker_shown, 0);
    set_source_point(100, 50);
    // A source point exists by now, so the missing window is the one thing that can stop the
    // drawing.
    source_.window = nullptr;
    draw_tracing_paper();
    EXPECT_EQ(clone_marker_shown, 0);
    source_.window = window_;
    EXPECT_EQ(pixels(), before);
}

// Choosing another source takes the cross off the old source's window.
TEST_F(TracingPaperMarker, ChoosingAnotherSourceErasesTheCross)
{
    set_source_point(100, 50);
    const std::vector<uint32_t> before = pixels();
    draw_tracing_paper();
    // This local stays the clone source until TearDown clears the pointer. It has no window, so
    // the pixels compared below are those of the old source's window.
    DocumentRecord other;
    set_clone_source_document(&other);
    EXPECT_EQ(clone_marker_shown, 0);
    EXPECT_EQ(pixels(), before);
}

} // namespace
