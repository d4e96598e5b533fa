// Paths rendered into the selection mask: exact sub-sample coverage, the
// fill rules, inverted paths, paths skipped by their flags, clipping at the
// picture's edges, and the feathered merge.
#include "shapes/paths/path_mask.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shapes/paths/path_record.h"
#include "tests/shapes/paths/path_test_support.h"
#include "tests/support/front_picture.h"

namespace path_mask_test {
namespace {

using path_test::PathList;

// The mask is the top byte of the picture's colour plane, where 255 means not selected and 0 fully
// selected. Each test gets a new 40 by 40 picture whose fill has 255 there, so nothing is selected
// at the start.
class PathMaskTest : public ::testing::Test {
  protected:
    void SetUp() override { picture.open(40, 40, 0xFF808080); }
    void TearDown() override { picture.close(); }

    // Fetches a single pixel. The row call takes y before x, the other way round from this helper.
    uint32_t mask(int x, int y)
    {
        uint32_t v = 0;
        EXPECT_TRUE(tile_grid_get_row(&picture.document->color_plane, int16_t(y), int16_t(x), 1, &v));
        return v >> 24;
    }
    OktRect render(PathList& list)
    {
        OktRect changed{};
        make_selection_from_paths(picture.document, &list.head, &changed);
        return changed;
    }
    // Counts partly selected pixels as well as full ones.
    int selected_count()
    {
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                n += mask(x, y) != 255;
        return n;
    }

    FrontPicture picture;
};

TEST_F(PathMaskTest, OnePixelAndHalfAPixel)
{
    PathList list;
    list.add(path_test::square(3, 4, 4, 5));
    // Covers the upper half of the single pixel (10, 10).
    list.add(path_test::square(10, 10, 11, 10.5));
    const OktRect changed = render(list);
    EXPECT_EQ(mask(3, 4), 0u);
    // Half coverage leaves 127: (255 * 127 + 127) / 255 = 32512 / 255, rounded down.
    EXPECT_EQ(mask(10, 10), (255u * 127 + 127) / 255);
    EXPECT_EQ(mask(2, 4), 255u);
    EXPECT_EQ(mask(4, 4), 255u);
    EXPECT_EQ(mask(3, 5), 255u);
    EXPECT_EQ(mask(3, 3), 255u);
    EXPECT_EQ(selected_count(), 2);
    // The rectangle joins both paths, with bottom and right one past the last pixel. The
    // half-covered pixel in row 10 counts whole, giving 11.
    EXPECT_EQ(changed.top, 4);
    EXPECT_EQ(changed.left, 3);
    EXPECT_EQ(changed.bottom, 11);
    EXPECT_EQ(changed.right, 11);
    EXPECT_EQ(mask(3, 4), 0u);
}

TEST_F(PathMaskTest, LaterInvertedPathsCutHolesAndUnionsAdd)
{
    PathList list;
    list.add(path_test::square(0, 0, 10, 10));
    list.add(path_test::square(5, 0, 15, 10));
    // Paths are applied in list order, so this one has to come last to cut into the two before it.
    // Its pixel (5, 5) was covered by both of them, and one inverted path still clears it.
    list.add(path_test::square(4, 4, 6, 6, kPathActive | kPathInverted));
    render(list);
    EXPECT_EQ(mask(1, 1), 0u);
    EXPECT_EQ(mask(12, 1), 0u);
    EXPECT_EQ(mask(4, 4), 255u);
    EXPECT_EQ(mask(5, 5), 255u);
    EXPECT_EQ(mask(16, 1), 255u);
}

TEST_F(PathMaskTest, TheStarWithAndWithoutWinding)
{
    const auto star = [](uint16_t flags) {
        // Joining every second tip makes the outline cross itself and wind twice round the middle
        // but once round each tip. Two is even, so the even-odd rule leaves the middle out, while
        // the nonzero rule takes it in.
        return path_test::polygon({{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}}, flags);
    };
    PathList even_odd;
    even_odd.add(star(kPathActive));
    render(even_odd);
    EXPECT_EQ(mask(20, 20), 255u) << "even-odd leaves the middle";
    EXPECT_EQ(mask(20, 8), 0u);
    PathList winding;
    winding.add(star(kPathActive | kPathWinding));
    render(winding);
    EXPECT_EQ(mask(20, 20), 0u) << "nonzero fills it";
}

TEST_F(PathMaskTest, SkippedPathsLeaveTheMask)
{
    // One case for each reason to skip: not active, still held as control points, and transient.
    for (uint16_t flags :
         {uint16_t(0), uint16_t(kPathActive | kPathControlPoints), uint16_t(kPathActive | kPathTransient)}) {
        PathList list;
        list.add(path_test::square(1, 1, 5, 5, flags));
        const OktRect changed = render(list);
        EXPECT_EQ(selected_count(), 0) << flags;
        // With nothing rendered the changed rectangle has no height.
        EXPECT_EQ(changed.bottom, changed.top);
    }
}

TEST_F(PathMaskTest, PathsOutsideThePictureAreClipped)
{
    PathList list;
    list.add(path_test::square(-10, -10, 5, 5));
    list.add(path_test::square(35, 35, 60, 60));
    const OktRect changed = render(list);
    EXPECT_EQ(mask(0, 0), 0u);
    EXPECT_EQ(mask(39, 39), 0u);
    // Each square keeps a 5 by 5 corner inside the picture: 0 to 5 from the first, 35 to 40 from
    // the second.
    EXPECT_EQ(selected_count(), 25 + 25);
    EXPECT_EQ(changed.right, 40);
    EXPECT_EQ(changed.bottom, 40);
}

TEST_F(PathMaskTest, AFeatheredPathLeavesTheMaskOutsideItsRectangle)
{
    PathList list;
    PathRecord* path = path_test::square(15, 15, 25, 25);
    path->feather_radius = path_test::fx(2);
    list.add(path);
    const OktRect changed = render(list);
    EXPECT_EQ(mask(20, 20), 0u);
    // A pixel just inside the path's left edge has to be partly selected, which shows that the
    // feathering took place.
    EXPECT_LT(mask(15, 20), 255u);
    EXPECT_GT(mask(15, 20), 0u);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Outside the reported rectangle the mask must be untouched, so the rectangle has to
            // include the soft border beyond the path's own edges.
            if (y < changed.top || y >= changed.bottom || x < changed.left || x >= changed.right) {
                ASSERT_EQ(mask(x, y), 255u) << x << "," << y;
            }
        }
    }
}

TEST_F(PathMaskTest, ALayerWithoutAMaskGetsOneFromItsOwnPaths)
{
    FloaterRecord* layer = layer_new_for_rect(picture.document, OktRect{0, 0, 20, 20}, 0xFF000000);
    ASSERT_NE(layer, nullptr);
    const auto top = [&](int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(tile_grid_get_row(&layer->color_plane, int16_t(y), int16_t(x), 1, &v));
        return v >> 24;
    };
    paths_to_floater_mask(picture.document, layer); // no paths: nothing
    EXPECT_EQ(layer->mask_built, 0);
    // In the circular list, inserting after the head's previous link appends at the end.
    list_insert_after(layer->paths.previous, path_test::square(2, 2, 6, 6));
    // With a path present, the painted flag alone must stop the rendering; clearing it below lets
    // the same call go through.
    layer->painted_mask = 1; // a painted mask is kept
    paths_to_floater_mask(picture.document, layer);
    EXPECT_EQ(top(3, 3), 255u);
    layer->painted_mask = 0;
    paths_to_floater_mask(picture.document, layer);
    EXPECT_EQ(layer->mask_built, 1);
    EXPECT_EQ(top(2, 2), 0u);
    EXPECT_EQ(top(5, 5), 0u);
    EXPECT_EQ(top(6, 6), 255u);
    EXPECT_EQ(top(1, 3), 255u);
    // Once built, the mask is not rendered again.
    uint32_t clear = 0xFF000000;
    // Marks a selected pixel as unselected. If the next call rendered the mask again, the pixel
    // would go back to 0.
    ASSERT_TRUE(tile_grid_put_row(&layer->color_plane, 3, 3, 1, &clear));
    paths_to_floater_mask(picture.document, layer);
    EXPECT_EQ(top(3, 3), 255u);
    free_path_list(&layer->paths);
    release_floater(layer);
}

TEST_F(PathMaskTest, MergeFeatheredMaskTable)
{
    TileGrid* plane = &picture.document->color_plane;
    TileGrid scratch{};
    // The scratch grid takes its element type and ranges from the picture's plane so that rows of
    // both have the same layout.
    ASSERT_TRUE(tile_grid_init(&scratch, picture.document, 40, 40, 0xFF000000, plane->element_type,
                               plane->in_use, plane->range_min, plane->range_max));
    struct Case {
        // s is the feathered value, where 0 is full coverage, and t the mask already there. For s
        // = 128 the coverage is 255 - 128 = 127: the normal merge gives 200 - 99 = 101, moving
        // towards 0, and the inverted one 200 + 27 = 227, moving towards 255. With s = 255 both
        // leave t alone.
        uint32_t s, t, normal, inverted;
    } cases[] = {
        {0, 200, 0, 255}, {255, 200, 200, 200}, {128, 200, 200 - 200 * 127 / 255, 200 + 55 * 127 / 255}};
    for (const Case& c : cases) {
        // The low 24 bits carry a marker colour that the merge must leave as it is.
        uint32_t sv = c.s << 24, tv = c.t << 24 | 0x123456;
        (void)tile_grid_put_row(&scratch, 0, 0, 1, &sv);
        // The target pixel is written again for both runs, since the merge before has changed it.
        for (bool inverted : {false, true}) {
            (void)tile_grid_put_row(plane, 0, 0, 1, &tv);
            PathRecord* path = path_test::square(0, 0, 1, 1, inverted ? kPathInverted : 0);
            merge_feathered_mask(&scratch, plane, OktRect{0, 0, 1, 1}, path);
            uint32_t out = 0;
            (void)tile_grid_get_row(plane, 0, 0, 1, &out);
            EXPECT_EQ(out >> 24, inverted ? c.inverted : c.normal) << c.s;
            EXPECT_EQ(out & 0xFFFFFF, 0x123456u);
            free_path(path);
        }
    }
    tile_grid_free(&scratch);
}

} // namespace
} // namespace path_mask_test
