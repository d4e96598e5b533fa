// The drop shadow: its defaults, the elliptical kernel, the blur against a
// plain sum over the kernel, and the shadow grouped with its layer as one
// undo step (a group: every member), collapsed on request.
#include "media/drop_shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layers/floater_lifecycle.h"
#include "platform/okt_memory.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "shapes/vector/shape_record.h"
#include "shell/alerts.h"
#include "tests/layers/group_collapse_fixture.h"
#include "toolkit/be_io.h"

namespace drop_shadow_test {
namespace {

using group_collapse_test::GroupCollapseTest;
using layer_stack_test::kClear;

// The name field is a length-prefixed string: name[0] holds the byte count and the text starts at
// name[1]. The length is passed explicitly, so no terminating zero is needed.
std::string name_of(const FloaterRecord* floater)
{
    return std::string(reinterpret_cast<const char*>(floater->name + 1), floater->name[0]);
}

// Walks the circular list whose head is embedded in the container, so the loop ends on coming back
// to that head, and an empty container gives an empty vector. The order is the list's own: a
// shadow comes before the layer it lies behind.
std::vector<FloaterRecord*> children(FloaterRecord* container)
{
    std::vector<FloaterRecord*> result;
    for (CircularList* node = container->floaters.next; node != &container->floaters; node = node->next)
        result.push_back(static_cast<FloaterRecord*>(node));
    return result;
}

// Coordinates are relative to the layer, not the document. A failed read is reported but does not
// stop the test, and 0 comes back, which as a pixel is opaque black: the top byte holds
// transparency, not opacity.
uint32_t pixel_at(FloaterRecord* layer, int32_t x, int32_t y)
{
    uint32_t value = 0;
    EXPECT_TRUE(tile_grid_get_row(&layer->color_plane, int16_t(y), int16_t(x), 1, &value));
    return value;
}

TEST(DropShadowSettingsDefaults, AreFiveRightSevenDownAtFiveEighthsOpacity)
{
    const DropShadowSettings defaults;
    EXPECT_EQ(defaults.x_offset, 5);
    EXPECT_EQ(defaults.y_offset, 7);
    // Opacity is a fraction of 65536: 0xA000 is 40960, and 40960 / 65536 = 0.625.
    EXPECT_EQ(defaults.opacity, 0xA000);
    EXPECT_EQ(defaults.radius, 10.0f);
    EXPECT_EQ(defaults.angle, 2.0f);
    EXPECT_EQ(defaults.thinness, 0.45f);
    EXPECT_EQ(defaults.collapse, 0);
    EXPECT_DOUBLE_EQ(defaults.opacity / 65536.0, 0.625);
}

struct KernelCase {
    const char* name;
    float radius, angle, thinness;
    // Top, left, bottom, right of the offsets, with inclusive maxima: the round kernel of radius 2
    // runs from -2 to 2 both ways. Empty rows do not widen it: the flat kernel of radius 4 has
    // nine rows but bounds of only -2 to 2 vertically.
    OktRect bounds;
    int32_t area;
    // The span {-1, 0} is a marker for a row without offsets, not a range to compare. In the flat
    // case row 3 gives h = 16 - 4 x 9 = -20, so no offset fits there, while row 2 gives h = 0 and
    // keeps the single offset 0.
    std::vector<std::pair<int32_t, int32_t>> spans; // left, right per row from the top
};

// Radius 0: one row of one offset. Thinness 1: round, each row
// floor(-sqrt(h)) to floor(sqrt(h)), h = r^2 - y^2. Angle 0 at thinness 0.5:
// h = r^2 - 4 y^2, half as tall as wide.
const KernelCase kKernelCases[] = {
    {"RadiusZero", 0.0f, 2.0f, 0.45f, OktRect{0, 0, 0, 0}, 1, {{0, 0}}},
    {"RoundOfTwo", 2.0f, 0.0f, 1.0f, OktRect{-2, -2, 2, 2}, 15, {{0, 0}, {-2, 1}, {-2, 2}, {-2, 1}, {0, 0}}},
    {"FlatOfFour",
     4.0f,
     0.0f,
     0.5f,
     OktRect{-2, -4, 2, 4},
     1 + 8 + 9 + 8 + 1,
     {{-1, 0}, {-1, 0}, {0, 0}, {-4, 3}, {-4, 4}, {-4, 3}, {0, 0}, {-1, 0}, {-1, 0}}},
};

class DropShadowKernel : public testing::TestWithParam<KernelCase> {};

TEST_P(DropShadowKernel, HasTheRowsBoundsAndAreaOfItsEllipse)
{
    const KernelCase& c = GetParam();
    // Starts at values no case expects, so the check on the bounds fails if the call leaves them
    // unwritten, even for radius 0, where all four must be 0.
    OktRect bounds{1, 1, 1, 1};
    EXPECT_EQ(drop_shadow_kernel(c.radius, c.angle, c.thinness, &bounds), c.area);
    EXPECT_EQ(bounds, c.bounds);
    const std::vector<DropShadowKernelRow> rows = drop_shadow_kernel_rows(c.radius, c.angle, c.thinness);
    ASSERT_EQ(rows.size(), c.spans.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // The row count is odd and the middle row is offset 0, so with five rows the index 0 to 4
        // maps to y = -2 to 2. Empty rows keep their place in the vector; dropping them would
        // shift every later y.
        EXPECT_EQ(rows[i].y, int32_t(i) - int32_t(rows.size() / 2));
        if (c.spans[i] == std::pair<int32_t, int32_t>{-1, 0}) {
            // An empty row only has to have its right end below its left, which makes a loop from
            // left to right run zero times. Its exact ends are left open.
            EXPECT_LT(rows[i].right, rows[i].left) << "row " << i << " is empty";
            continue;
        }
        EXPECT_EQ(rows[i].left, c.spans[i].first) << "row " << i;
        EXPECT_EQ(rows[i].right, c.spans[i].second) << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DropShadowKernel, testing::ValuesIn(kKernelCases),
                         [](const testing::TestParamInfo<KernelCase>& param_info) {
                             return param_info.param.name;
                         });

// Every offset of a kernel lies in its ellipse but for the floor of the
// left end, which may reach one column past it.
TEST(DropShadowKernelShape, TheDefaultKernelFollowsItsEllipse)
{
    // The thinness is widened from the float constant, so the reference ellipse uses the same
    // rounded value that the kernel receives, not the double 0.45.
    const double r = 10.0, a = 2.0, t = double(0.45f);
    int32_t area = 0;
    // Starting at left + 1 leaves out the one column that the floor may put outside the ellipse.
    // Empty rows are passed over as well, since their left + 1 is already beyond right.
    for (const DropShadowKernelRow& row : drop_shadow_kernel_rows(10.0f, 2.0f, 0.45f))
        for (int32_t x = row.left + 1; x <= row.right; ++x, ++area) {
            // The offset is turned into the axes of the ellipse: u runs along the thin axis and is
            // stretched by 1 / t, v along the long one. At angle 0 this is u = y / t and v = x, so
            // thinness 0.5 gives the x^2 + 4 y^2 <= r^2 of the flat case.
            const double u = (x * std::sin(a) + row.y * std::cos(a)) / t;
            const double v = x * std::cos(a) - row.y * std::sin(a);
            // The factor 1.0001 allows for float rounding in the kernel at offsets that lie right
            // on the rim.
            EXPECT_LE(u * u + v * v, r * r * 1.0001) << x << "," << row.y;
        }
    // Without this the test would pass on a kernel with no offsets, because the loop above would
    // check nothing.
    EXPECT_GT(area, 0);
}

// q = 0 or a kernel that cannot be formed: nothing to average over.
TEST(DropShadowKernelShape, AnEmptyKernelHasNoAreaAndNoBounds)
{
    for (const auto& [radius, thinness] : std::vector<std::pair<float, float>>{
             {NAN, 0.45f}, {-1.0f, 0.45f}, {10.0f, 0.0f}, {10.0f, NAN}, {2000.0f, 0.5f}}) {
        // Filled with 3 beforehand, so the comparison with a zero rectangle shows that a refused
        // kernel clears the caller's bounds instead of leaving them as they were.
        OktRect bounds{3, 3, 3, 3};
        EXPECT_EQ(drop_shadow_kernel(radius, 1.0f, thinness, &bounds), 0) << radius << " " << thinness;
        EXPECT_EQ(bounds, OktRect{}) << radius << " " << thinness;
    }
}

// Gives each test a fresh front document and default shadow settings. The settings are one shared
// object that drop_shadow_apply reads, so a test changes them before the call and both SetUp and
// TearDown reset them.
class DropShadowLayers : public GroupCollapseTest {
  protected:
    void SetUp() override
    {
        GroupCollapseTest::SetUp();
        drop_shadow_settings() = DropShadowSettings{};
        make_front_document(40, 50, 0x00FFFFFF);
    }
    void TearDown() override
    {
        // Freeing a record has to unlink it from the list, otherwise this loop would not end. Both
        // lists are emptied while document_ is still there, before the base class takes its
        // fixture down.
        while (!list_is_empty(&document_->undo_list))
            undo_record_free(document_->undo_list.next);
        while (!list_is_empty(&document_->redo_list))
            redo_record_free(document_->redo_list.next);
        drop_shadow_settings() = DropShadowSettings{};
        GroupCollapseTest::TearDown();
    }
    // Places an opaque, single-coloured layer with its left edge at h and its top at v; note that
    // height comes before width. Returns null if the layer could not be made, so callers assert on
    // the result.
    FloaterRecord* named_layer(CircularList* parent, int16_t h, int16_t v, int16_t height, int16_t width,
                               const char* name)
    {
        FloaterRecord* layer = add_flat_layer(parent, h, v, height, width, 0x00C02010);
        if (layer != nullptr) {
            // Writes the length-prefixed form that name_of reads. The length must fit in one byte,
            // and the text must fit in the record's name field, as nothing here cuts it short.
            layer->name[0] = uint8_t(std::strlen(name));
            std::memcpy(layer->name + 1, name, layer->name[0]);
        }
        return layer;
    }
};

// The reference: every pixel the rounded mean of the transparency bytes
// under the kernel (rows clamped, transparent beside the layer).
std::vector<uint32_t> blurred_by_sums(const std::vector<uint32_t>& source, int32_t height, int32_t width,
                                      float radius, float angle, float thinness)
{
    // Visits every offset for every pixel, which is slow but simple enough to serve as the
    // yardstick for the real blur. Empty rows add nothing to the sum. The kernel must have an area
    // above 0, since the sum is divided by it.
    const std::vector<DropShadowKernelRow> rows = drop_shadow_kernel_rows(radius, angle, thinness);
    const int32_t area = drop_shadow_kernel(radius, angle, thinness, nullptr);
    std::vector<uint32_t> result(source.size());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            int64_t sum = 0;
            for (const DropShadowKernelRow& row : rows)
                for (int32_t dx = row.left; dx <= row.right; ++dx) {
                    // Above and below the layer the nearest row is repeated, while columns beside
                    // it count as fully transparent (255). The two directions differ, so swapping
                    // them would change the pixels near the edges.
                    const int32_t sy = std::clamp(y + row.y, 0, height - 1);
                    const int32_t sx = x + dx;
                    sum += (sx < 0 || sx >= width) ? 255 : source[size_t(sy * width + sx)] >> 24;
                }
            // Adding half the area before the integer division rounds to nearest: with area 15, a
            // sum of 3570 gives (3570 + 7) / 15 = 238.
            const auto alpha = uint32_t((sum + area / 2) / area);
            // Only the transparency byte is averaged; the colour bits stay those of the pixel
            // itself.
            result[size_t(y * width + x)] = alpha << 24 | (source[size_t(y * width + x)] & 0xFFFFFF);
        }
    return result;
}

TEST_F(DropShadowLayers, TheBlurIsTheRoundedMeanUnderTheKernel)
{
    constexpr int16_t kH = 23, kW = 29;
    FloaterRecord* layer = layer_new_image(kH, kW, kClear);
    ASSERT_NE(layer, nullptr);
    // The pattern varies both the transparency byte and the lowest colour byte, so a blur that
    // also smeared or cleared colour would be noticed.
    std::vector<uint32_t> source(size_t(kH * kW));
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint32_t((i * 2654435761u) >> 5) & 0xFF0000FFu;
    for (int16_t y = 0; y < kH; ++y)
        ASSERT_TRUE(tile_grid_put_row(&layer->color_plane, y, 0, kW, &source[size_t(y * kW)]));
    // The last kernel, of radius 0, has the single offset 0 and area 1, so its expected result is
    // the source itself.
    for (const auto& [radius, angle, thinness] : std::vector<std::tuple<float, float, float>>{
             {4.0f, 2.0f, 0.45f}, {2.5f, 0.3f, 1.0f}, {0.0f, 0.f, 1.f}}) {
        // The blur works in place, so the source has to be written again before each kernel;
        // otherwise the second would blur the output of the first.
        for (int16_t y = 0; y < kH; ++y)
            ASSERT_TRUE(tile_grid_put_row(&layer->color_plane, y, 0, kW, &source[size_t(y * kW)]));
        // The rectangle is top, left, bottom, right with exclusive maxima, so {0, 0, kH, kW} is
        // the whole layer, unlike the inclusive bounds of a kernel.
        ASSERT_TRUE(drop_shadow_render(layer, OktRect{0, 0, kH, kW}, radius, angle, thinness));
        const std::vector<uint32_t> expected = blurred_by_sums(source, kH, kW, radius, angle, thinness);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                ASSERT_EQ(pixel_at(layer, x, y), expected[size_t(y * kW + x)])
                    << radius << " at " << x << "," << y;
    }
    (void)free_floater(layer);
}

// One opaque pixel under the 15-offset round kernel of radius 2: its
// transparency becomes (14 x 255 + 0 + 7) / 15 = 238.
TEST_F(DropShadowLayers, OneOpaquePixelIsSpreadOverTheKernelArea)
{
    FloaterRecord* layer = layer_new_image(9, 9, kClear);
    ASSERT_NE(layer, nullptr);
    // Zero in the top byte means opaque, so this is solid black on a clear layer.
    const uint32_t black = 0;
    ASSERT_TRUE(tile_grid_put_row(&layer->color_plane, 4, 4, 1, &black));
    ASSERT_TRUE(drop_shadow_render(layer, OktRect{0, 0, 9, 9}, 2.0f, 0.0f, 1.0f));
    EXPECT_EQ(pixel_at(layer, 4, 4), 238u << 24);
    // This pixel reaches the opaque one through offset -2 in the kernel's middle row, which spans
    // -2 to 2, and gets the same 238 because every offset weighs the same.
    EXPECT_EQ(pixel_at(layer, 6, 4), 238u << 24) << "(2, 0) is in the kernel";
    // Offset -3 would be needed here. All 15 offsets find clear pixels, and (15 x 255 + 7) / 15 is
    // still 255: the rounding does not tint untouched areas.
    EXPECT_EQ(pixel_at(layer, 7, 4), kClear) << "(3, 0) is not";
    EXPECT_EQ(pixel_at(layer, 0, 0), kClear);
    (void)free_floater(layer);
}

TEST_F(DropShadowLayers, AnEmptyKernelBlursNothing)
{
    FloaterRecord* layer = layer_new_image(6, 6, kClear);
    ASSERT_NE(layer, nullptr);
    const uint32_t half = 0x80000000u;
    ASSERT_TRUE(tile_grid_put_row(&layer->color_plane, 2, 2, 1, &half));
    // Having nothing to average counts as success: the call returns true, leaves the pixels alone
    // and shows no alert, so a thinness of 0 or NaN never leads to a division by the zero area.
    for (float thinness : {0.0f, NAN})
        EXPECT_TRUE(drop_shadow_render(layer, OktRect{0, 0, 6, 6}, 3.0f, 1.0f, thinness));
    EXPECT_EQ(pixel_at(layer, 2, 2), half);
    EXPECT_EQ(pixel_at(layer, 3, 2), kClear);
    EXPECT_TRUE(alert_log().empty());
    (void)free_floater(layer);
}

TEST_F(DropShadowLayers, RowsReadClampedAndClearBesideTheLayer)
{
    // Each pixel holds y * 16 + x, so a value read back tells which row and column it came from.
    FloaterRecord* layer = add_layer(&document_->floaters, 0, 0, 3, 4,
                                     [](int32_t x, int32_t y) { return uint32_t(y * 16 + x); });
    ASSERT_NE(layer, nullptr);
    uint32_t row[8] = {};
    // The arguments are row, first column and count. Row -5 is read as row 0, and columns -2, -1,
    // 4 and 5 are clear. canvas_get_row_clamped differs here: it repeats the edge pixels sideways
    // too.
    layer_get_row_clamped(layer, -5, -2, 8, row);
    EXPECT_EQ(std::vector<uint32_t>(row, row + 8),
              (std::vector<uint32_t>{kClear, kClear, 0, 1, 2, 3, kClear, kClear}));
    // Row 9 is read as the last row, 2, so column 1 gives 2 * 16 + 1 = 33.
    layer_get_row_clamped(layer, 9, 1, 3, row);
    EXPECT_EQ(std::vector<uint32_t>(row, row + 3), (std::vector<uint32_t>{33, 34, 35}));
}

// Radius 0 leaves the silhouette sharp: the shadow is the layer's
// transparency moved by (5, 7), black, at the shadow's opacity; the group
// takes the layer's place and name, the shadow first (behind).
TEST_F(DropShadowLayers, TheShadowIsGroupedWithTheLayerInItsPlace)
{
    // The kernel then has the single offset 0, so the shadow keeps the layer's size and its pixels
    // can be compared exactly.
    drop_shadow_settings().radius = 0.0f;
    FloaterRecord* below = named_layer(&document_->floaters, 0, 0, 4, 4, "Below");
    FloaterRecord* layer = named_layer(&document_->floaters, 6, 3, 5, 8, "Tree");
    FloaterRecord* above = named_layer(&document_->floaters, 30, 20, 4, 4, "Above");
    ASSERT_TRUE(below && layer && above);
    const uint32_t clear = kClear;
    // Punches one clear pixel at column 3, row 2, so that the loop below can tell a shadow cut
    // from the layer's transparency from a plain rectangle.
    ASSERT_TRUE(tile_grid_put_row(&layer->color_plane, 2, 3, 1, &clear));
    set_current_floater(document_, layer);
    ASSERT_TRUE(drop_shadow_apply(layer, true));

    const std::vector<FloaterRecord*> top = children(document_);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0], below);
    EXPECT_EQ(top[2], above);
    FloaterRecord* group = top[1];
    ASSERT_EQ(group->type, kFloaterGroup);
    EXPECT_EQ(name_of(group), "Tree and shadow");
    // The layer was current before the call; the group that replaces it at the top level takes
    // over that role.
    EXPECT_EQ(document_->current_floater, group);
    const std::vector<FloaterRecord*> members = children(group);
    ASSERT_EQ(members.size(), 2u);
    FloaterRecord* shadow = members[0];
    EXPECT_EQ(members[1], layer);
    EXPECT_EQ(name_of(shadow), "Shadow");
    EXPECT_EQ(shadow->opacity, 0xA000);
    EXPECT_EQ(shadow->mask_in_use, 1);
    EXPECT_EQ(shadow->h, 6 + 5);
    EXPECT_EQ(shadow->v, 3 + 7);
    EXPECT_EQ(shadow->height, 5);
    EXPECT_EQ(shadow->width, 8);
    // Top 3 + 7 = 10 and left 6 + 5 = 11; adding height 5 and width 8 gives the exclusive bottom
    // 15 and right 19.
    EXPECT_EQ(shadow->bounds, (OktRect{10, 11, 15, 19}));
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(pixel_at(shadow, x, y), (x == 3 && y == 2) ? kClear : 0u) << x << "," << y;
    // The union of the layer's {3, 6, 8, 14} and the shadow's {10, 11, 15, 19}.
    EXPECT_EQ(group->bounds, (OktRect{3, 6, 15, 19}));
    // In a circular list with a single record, the head's next and previous both point to that
    // record.
    EXPECT_EQ(document_->undo_list.next, document_->undo_list.previous) << "one undo step";
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(DropShadowLayers, UndoPutsTheLayerBackAloneAndRedoGroupsItAgain)
{
    FloaterRecord* layer = named_layer(&document_->floaters, 6, 3, 5, 8, "Tree");
    ASSERT_NE(layer, nullptr);
    set_current_floater(document_, layer);
    ASSERT_TRUE(drop_shadow_apply(layer, true));
    FloaterRecord* group = children(document_)[0];
    ASSERT_TRUE(undo_perform(0));
    // The comparison is by pointer: undo must put the same layer record back at the top level, not
    // a copy of it.
    EXPECT_EQ(children(document_), (std::vector<FloaterRecord*>{layer}));
    EXPECT_EQ(document_->current_floater, layer);
    ASSERT_TRUE(redo_perform());
    // Redo must bring back the very group made by the first call, so that record has to outlive
    // the undo.
    ASSERT_EQ(children(document_), (std::vector<FloaterRecord*>{group}));
    const std::vector<FloaterRecord*> members = children(group);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1], layer);
    EXPECT_EQ(name_of(members[0]), "Shadow");
}

// Without the masking attribute the layer's whole rectangle casts the
// shadow; the blur widens it by the kernel on every side.
TEST_F(DropShadowLayers, AnUnmaskedLayerCastsABlurredRectangle)
{
    drop_shadow_settings().radius = 2.0f;
    drop_shadow_settings().angle = 0.0f;
    drop_shadow_settings().thinness = 1.0f;
    // Every pixel of this layer is clear. With mask_in_use switched off below, that transparency
    // is ignored; with it on, there would be no silhouette to cast.
    FloaterRecord* layer = add_flat_layer(&document_->floaters, 10, 10, 6, 7, kClear);
    ASSERT_NE(layer, nullptr);
    layer->mask_in_use = 0;
    ASSERT_TRUE(drop_shadow_apply(layer, true));
    FloaterRecord* shadow = children(children(document_)[0])[0];
    // The kernel reaches 2 pixels each way, which adds 4 to both sizes and moves the origin back
    // by 2, after the offset of (5, 7).
    EXPECT_EQ(shadow->height, 6 + 4);
    EXPECT_EQ(shadow->width, 7 + 4);
    EXPECT_EQ(shadow->h, 10 + 5 - 2);
    EXPECT_EQ(shadow->v, 10 + 7 - 2);
    EXPECT_EQ(pixel_at(shadow, 5, 5), 0u) << "inside, opaque";
    // The rectangle starts at (2, 2) inside the shadow. Only offset (2, 2) would reach it from the
    // corner, and the kernel's row 2 holds nothing but offset 0.
    EXPECT_EQ(pixel_at(shadow, 0, 0), kClear) << "the corner lies outside the kernel's reach";
    // One column left of the rectangle, 4 of the 15 offsets land on it: 1 and 2 in the middle row,
    // and 1 in each row beside it. The mean is then (11 x 255 + 7) / 15 = 187, strictly between
    // opaque and clear.
    const uint32_t edge = pixel_at(shadow, 1, 5) >> 24;
    EXPECT_GT(edge, 0u);
    EXPECT_LT(edge, 255u);
}

TEST_F(DropShadowLayers, EveryMemberOfAGroupGetsItsShadowAndTheGroupStaysOne)
{
    drop_shadow_settings().radius = 1.0f;
    // The outer group holds layer A and an inner group, which holds layer B, so the call has to
    // descend two levels.
    FloaterRecord* outer = add_group(&document_->floaters);
    FloaterRecord* first = named_layer(&outer->floaters, 2, 2, 4, 4, "A");
    FloaterRecord* inner = add_group(&outer->floaters);
    FloaterRecord* second = named_layer(&inner->floaters, 20, 10, 4, 4, "B");
    ASSERT_TRUE(outer && first && inner && second);
    ASSERT_TRUE(drop_shadow_apply(outer, true));
    // Groups are not wrapped themselves: outer stays the only top-level record and inner keeps its
    // place in it. Only the layers A and B are each replaced by a group of shadow and layer.
    EXPECT_EQ(children(document_), (std::vector<FloaterRecord*>{outer}));
    const std::vector<FloaterRecord*> members = children(outer);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(name_of(members[0]), "A and shadow");
    EXPECT_EQ(children(members[0])[1], first);
    EXPECT_EQ(members[1], inner);
    ASSERT_EQ(children(inner).size(), 1u);
    EXPECT_EQ(name_of(children(inner)[0]), "B and shadow");
    EXPECT_EQ(children(children(inner)[0])[1], second);
    EXPECT_EQ(document_->undo_list.next, document_->undo_list.previous) << "one undo step";
}

TEST_F(DropShadowLayers, CollapseLeavesOneImageLayerInTheLayersPlace)
{
    drop_shadow_settings().radius = 0.0f;
    drop_shadow_settings().collapse = 1;
    FloaterRecord* layer = named_layer(&document_->floaters, 6, 3, 5, 8, "Tree");
    ASSERT_NE(layer, nullptr);
    set_current_floater(document_, layer);
    ASSERT_TRUE(drop_shadow_apply(layer, true));
    const std::vector<FloaterRecord*> top = children(document_);
    ASSERT_EQ(top.size(), 1u);
    FloaterRecord* merged = top[0];
    // The group is gone and a single image layer stands in its place, with the group's name and
    // the bounds of layer and shadow together.
    EXPECT_EQ(merged->type, kFloaterImage);
    EXPECT_EQ(name_of(merged), "Tree and shadow");
    EXPECT_EQ(document_->current_floater, merged);
    EXPECT_EQ(merged->bounds, (OktRect{3, 6, 15, 19}));
    // One undo goes straight back to the original layer, so grouping and collapsing belong to the
    // same step.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(children(document_), (std::vector<FloaterRecord*>{layer}));
}

// Token 130 from the session read back: the settings it carries are stored,
// the same shadow is made and the token is recorded again.
TEST_F(DropShadowLayers, TheRecordedTokenReplaysToTheSameShadowAndRecordsItAgain)
{
    // Four fields differ from the defaults, so a replay that ignored the token's payload would
    // give another shadow.
    DropShadowSettings recorded_settings;
    recorded_settings.x_offset = -3;
    recorded_settings.y_offset = 4;
    recorded_settings.radius = 1.5f;
    recorded_settings.opacity = 0x8000;
    FloaterRecord* layer = named_layer(&document_->floaters, 10, 8, 6, 9, "Tree");
    ASSERT_NE(layer, nullptr);
    set_current_floater(document_, layer);
    drop_shadow_settings() = recorded_settings;
    ASSERT_TRUE(drop_shadow_apply(layer, true));
    FloaterRecord* first = children(children(document_)[0])[0];
    // The pixels and bounds are copied before the undo, so the later comparison does not depend on
    // the first shadow's record.
    std::vector<uint32_t> made;
    for (int32_t y = 0; y < first->height; ++y)
        for (int32_t x = 0; x < first->width; ++x)
            made.push_back(pixel_at(first, x, y));
    const OktRect made_bounds = first->bounds;
    ASSERT_TRUE(undo_perform(1));
    ASSERT_EQ(children(document_), (std::vector<FloaterRecord*>{layer}));

    // An eight-byte header comes first: the token as a big-endian 16-bit number at offset 0, bytes
    // 2 and 3 left zero, and the payload length as a big-endian 32-bit number at offset 4. The
    // payload follows directly.
    std::vector<uint8_t> stored(8);
    store_be16(&stored[0], uint16_t(kDropShadowToken));
    store_be32(&stored[4], uint32_t(kDropShadowTokenLength));
    const std::vector<uint8_t> payload = drop_shadow_payload(recorded_settings);
    stored.insert(stored.end(), payload.begin(), payload.end());
    auto* session = new Session;
    session->kind = kSessionNetworkStream;
    session->buffer = OktNewHandle(int32_t(stored.size()));
    ASSERT_NE(session->buffer, nullptr);
    std::memcpy(*session->buffer, stored.data(), stored.size());
    // The buffer is a handle, a pointer to the pointer to the bytes, so it is dereferenced once
    // for the cursor. The cursor and the available count must describe the same bytes, as reads
    // are served from them.
    session->cursor = reinterpret_cast<uint8_t*>(*session->buffer);
    session->available = int32_t(stored.size());
    session->flags = kSessionLastChunk | kSessionOwnsBuffer;
    ScriptToken header;
    // Takes the header off the stream first, because the handler gets it as a separate argument
    // and reads on from the payload.
    ASSERT_EQ(session_get_bytes(session, &header, sizeof header, kItemHeader), kSessionReadDone);
    // Back to defaults, so that the check on the settings below can only pass if the handler
    // stored those from the token.
    drop_shadow_settings() = DropShadowSettings{};
    EXPECT_EQ(script_create_drop_shadow(kScriptOpExecute, session, &header, ScriptContext{}, 0), 1);
    session_free(session);

    EXPECT_EQ(drop_shadow_payload(drop_shadow_settings()), payload) << "the token's settings are kept";
    FloaterRecord* again = children(children(document_)[0])[0];
    EXPECT_EQ(again->bounds, made_bounds);
    std::vector<uint32_t> replayed;
    for (int32_t y = 0; y < again->height; ++y)
        for (int32_t x = 0; x < again->width; ++x)
            replayed.push_back(pixel_at(again, x, y));
    EXPECT_EQ(replayed, made);
    const std::vector<RecordedHeader> headers = recorded();
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers.back().id, kDropShadowToken);
}

// A layer that is not an image layer asks to be converted first; the
// conversion does not exist yet, so nothing is made.
TEST_F(DropShadowLayers, ALayerThatCannotBeConvertedGetsNoShadow)
{
    FloaterRecord* shape = add_record<ShapeRecord>(&document_->floaters, kFloaterShape, OktRect{1, 1, 5, 5});
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(drop_shadow_apply(shape, true));
    EXPECT_EQ(children(document_), (std::vector<FloaterRecord*>{shape}));
    // A refused layer must leave the undo list as empty as it was, or the user would get an undo
    // that does nothing.
    EXPECT_TRUE(list_is_empty(&document_->undo_list)) << "no empty step is left";
}

} // namespace
} // namespace drop_shadow_test
