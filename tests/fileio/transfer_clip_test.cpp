// Clipping a rectangle transfer between two pictures.
#include "fileio/transfer_clip.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of transfers through clip_transfer_rects, which rewrites six values in place, and
// compares them with the expected ones. Each row holds the input first and the wanted result after
// it, judged against the picture sizes passed in the one call.
struct TransferCase {
    const char* name;
    // The source start is top then left, but the destination start is left then top.
    int16_t top, left, width, height, dest_left, dest_top; // in
    int16_t want_top, want_left, want_width, want_height, want_dest_left, want_dest_top;
};

// Source 10 x 8 (width x height), destination 6 x 5.
constexpr TransferCase kCases[] = {
    {"inside both", 1, 2, 3, 2, 1, 1, 1, 2, 3, 2, 1, 1},
    {"negative source start moves both", -2, -1, 4, 4, 0, 0, 0, 0, 3, 2, 1, 2},
    {"negative destination start moves both", 0, 0, 5, 3, -2, -1, 1, 2, 3, 2, 0, 0},
    {"cut at the destination's far edges", 0, 0, 10, 8, 3, 2, 0, 0, 3, 3, 3, 2},
    {"cut at the source's far edges", 6, 8, 5, 5, 0, 0, 6, 8, 2, 2, 0, 0},
    {"nothing left", 0, 0, 4, 4, 6, 0, 0, 0, 0, 4, 6, 0},
    {"empty stays empty", 0, 0, 0, -3, 0, 0, 0, 0, 0, 0, 0, 0},
};

TEST(TransferClip, BothRectanglesMoveTogetherAndStayInside)
{
    for (const TransferCase& c : kCases) {
        SCOPED_TRACE(c.name);
        int16_t top = c.top, left = c.left, width = c.width, height = c.height;
        int16_t dest_left = c.dest_left, dest_top = c.dest_top;
        // A start of top -2, left -1 loses two rows and one column, so 4 x 4 becomes 3 x 2.
        clip_transfer_rects(&top, &left, &width, &height, &dest_left, &dest_top, 10, 8, 6, 5);
        EXPECT_EQ(top, c.want_top);
        EXPECT_EQ(left, c.want_left);
        EXPECT_EQ(width, c.want_width);
        EXPECT_EQ(height, c.want_height);
        EXPECT_EQ(dest_left, c.want_dest_left);
        EXPECT_EQ(dest_top, c.want_dest_top);
    }
}

} // namespace
