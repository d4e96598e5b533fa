// The drops: the parent-drop mix, a floater dropped into its parent image
// floater and into the canvas, Drop All, and each undone and redone.
#include <gtest/gtest.h>

#include <vector>

#include "layers/floater_drops.h"
#include "raster/blend_tables.h"
#include "raster/undo/undo_kinds.h"
#include "raster/vector_switch.h"
#include "shapes/vector/shape_record.h"
#include "shell/alerts.h"
#include "tests/layers/floater_drops_fixture.h"

namespace {

using namespace floater_drops_test;

// ---- the parent-drop mix -------------------------------------------------------

struct MixCase {
    const char* name;
    uint32_t source, dest;
    uint16_t opacity;
    uint32_t expected;
};

// The expected pixels are worked out by hand from the mix's rules.
const MixCase kMixCases[] = {
    // W = ((255 - 0) x 0xFFFF + 256) >> 9 = 32640, C = 255: the result is opaque.
    {"OpaqueFullOverHalfTransparentIsOpaque", 0x00FF0000, 0x80000000, 0xFFFF, 0x00FE0000},
    // W = 16320 over an opaque pixel: each channel d + ((s - d) x W >> 15).
    {"HalfOpacityOverOpaqueMixesLinearly", 0x00FFFFFF, 0x00000000, 0x8000, 0x007F7F7F},
    // C = 127 over E = 128: G = 255 - 64 - 127 = 64, the colour taken back from over white.
    {"HalfOverHalfTransparent", 0x00FF0000, 0x80000000, 0x8000, 0x40AA0000},
    {"PartlyTransparentBoth", 0x00336699, 0x40CCAA88, 0xC000, 0x10517395},
    // A fully transparent destination takes the source exactly, mask byte included.
    {"TransparentDestinationTakesTheSource", 0x40123456, 0xFF000000, 0x8000, 0x40123456},
    {"TransparentDestinationAtLowOpacity", 0x00ABCDEF, 0xFF000000, 0x0100, 0x00ABCDEF},
    // W = 0: a transparent source, or opacity 0, leaves the destination.
    {"TransparentSourceLeavesTheDestination", 0xFF123456, 0x00000000, 0xFFFF, 0x00000000},
    {"OpacityZeroLeavesTheDestination", 0x00123456, 0x00ABCDEF, 0, 0x00ABCDEF},
    // W = (1 x 65000 + 256) >> 9 = 127 has coverage 0, though the linear mix would darken.
    {"WeightBelowCoverageOneLeavesTheDestination", 0xFE000000, 0x00808080, 65000, 0x00808080},
    // W = (1 x 0xFF00 + 256) >> 9 = 128: 0x80 + ((0 - 0x80) x 128 >> 15) = 0x7F.
    {"WeightAtCoverageOneMixes", 0xFE000000, 0x00808080, 0xFF00, 0x007F7F7F},
};

class ParentDropMix : public testing::TestWithParam<MixCase> {};

TEST_P(ParentDropMix, GivesThePixelTheRulesGive)
{
    const MixCase& c = GetParam();
    // A row of eleven, the pixel at every even place between clear source
    // pixels: mixed alone, whatever its neighbours, in the eights and the tail.
    constexpr int32_t kCount = 11;
    uint32_t source[kCount], dest[kCount];
    for (int32_t i = 0; i < kCount; ++i) {
        source[i] = i % 2 == 0 ? c.source : 0xFF000000;
        dest[i] = i % 2 == 0 ? c.dest : 0x00445566;
    }
    mix_parent_drop_row(source, dest, kCount, c.opacity, false);
    for (int32_t i = 0; i < kCount; ++i)
        EXPECT_EQ(dest[i], i % 2 == 0 ? c.expected : 0x00445566u) << i << " " << std::hex << dest[i];
}

// The AVX2 mix gives the portable mix's pixels bit for bit: random rows over
// opaque, clear and partly clear destinations, in runs and mixed, at lengths
// about the eight, with clear, opaque and partly clear sources.
TEST(ParentDropMixKernels, VectorEqualsPortable)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2";
    uint32_t state = 0x2545F491;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const auto random_top = [&next](uint32_t kind) {
        return kind == 0 ? 0u : kind == 1 ? 255u : next() >> 24;
    };
    std::vector<uint32_t> source(64), dest(64);
    std::vector<int32_t> counts;
    for (int32_t count = 1; count <= 17; ++count)
        counts.push_back(count);
    counts.push_back(64);
    for (int round = 0; round < 40; ++round) {
        for (int32_t count : counts) {
            for (uint16_t opacity : {uint16_t(0), uint16_t(0x8000), uint16_t(0xB333), uint16_t(0xFFFF)}) {
                // Destination kinds 0..2 fill the row; kind 3 changes every pixel.
                const uint32_t row_kind = uint32_t(round) % 4;
                for (size_t i = 0; i < dest.size(); ++i) {
                    const uint32_t kind = row_kind == 3 ? next() % 3 : row_kind;
                    dest[i] = (next() & 0x00FFFFFFu) | random_top(kind) << 24;
                    source[i] = (next() & 0x00FFFFFFu) | random_top((uint32_t(round) / 4 + i / 8) % 3) << 24;
                }
                std::vector<uint32_t> portable = dest;
                std::vector<uint32_t> vector = dest;
                const bool saved = set_kernels_allow_avx2(false);
                mix_parent_drop_row(source.data(), portable.data(), count, opacity, false);
                set_kernels_allow_avx2(true);
                ASSERT_TRUE(kernels_use_avx2());
                mix_parent_drop_row(source.data(), vector.data(), count, opacity, false);
                set_kernels_allow_avx2(saved);
                ASSERT_EQ(vector, portable)
                    << "round " << round << " count " << count << " opacity " << opacity;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pixels, ParentDropMix, testing::ValuesIn(kMixCases),
                         [](const testing::TestParamInfo<MixCase>& param) {
                             return std::string(param.param.name);
                         });

class ParentDropLogMix : public layer_stack_test::LayerStackTest {};

// Method 1 adds densities: a white source adds none, so every destination
// channel comes back as it was; a black one darkens.
TEST_F(ParentDropLogMix, WhiteAddsNoDensityAndBlackDarkens)
{
    ASSERT_TRUE(load_blend_tables());
    const uint32_t source[2] = {0x00FFFFFF, 0x00000000};
    uint32_t dest[2] = {0x00806040, 0x00806040};
    mix_parent_drop_row(source, dest, 2, 0xFFFF, true);
    EXPECT_EQ(dest[0], 0x00806040u);
    for (int shift : {0, 8, 16})
        EXPECT_LT((dest[1] >> shift) & 0xFF, (0x00806040u >> shift) & 0xFF) << shift;
}

// ---- the drop into the parent floater ---------------------------------------------

class ParentDrop : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(40, 40, 0x00FFFFFF);
        // The parent: half-transparent black over (10, 10) .. (30, 30).
        parent_ = add_flat_layer(&document_->floaters, 10, 10, 20, 20, 0x80000000);
        // The child, opaque red over (15, 15) .. (25, 25), sticks out of nothing.
        child_ = add_flat_layer(&parent_->floaters, 15, 15, 10, 10, 0x00FF0000);
        set_current_floater(document_, child_);
    }
    FloaterRecord* parent_ = nullptr;
    FloaterRecord* child_ = nullptr;
};

TEST_F(ParentDrop, MixesIntoTheParentRemovesTheFloaterAndUndoes)
{
    ASSERT_TRUE(drop_floater_into_parent_layer(document_, nullptr, 0));
    EXPECT_EQ(pixel(parent_, 7, 7), 0x00FE0000u); // (17, 17): opaque red over half black
    EXPECT_EQ(pixel(parent_, 2, 2), 0x80000000u); // beside the child: as it was
    EXPECT_TRUE(children(parent_).empty());
    EXPECT_EQ(document_->current_floater, parent_);
    EXPECT_EQ(pixel(document_, 17, 17), 0x00FFFFFFu); // the canvas is not touched

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(pixel(parent_, 7, 7), 0x80000000u);
    EXPECT_EQ(children(parent_), std::vector<FloaterRecord*>{child_});
    EXPECT_EQ(document_->current_floater, child_);

    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(pixel(parent_, 7, 7), 0x00FE0000u);
    EXPECT_TRUE(children(parent_).empty());
}

TEST_F(ParentDrop, OpacityZeroChangesNothingButRemoves)
{
    child_->opacity = 0;
    ASSERT_TRUE(drop_floater_into_parent_layer(document_, child_, 0));
    EXPECT_EQ(pixel(parent_, 7, 7), 0x80000000u);
    EXPECT_TRUE(children(parent_).empty());
}

// The floater's bounds are narrowed to the parent for the drop and put back.
TEST_F(ParentDrop, KeepLeavesTheFloaterWithItsBounds)
{
    child_->h = 25;
    child_->bounds = OktRect{15, 25, 25, 35}; // reaches 5 pixels beyond the parent
    ASSERT_TRUE(drop_floater_into_parent_layer(document_, child_, 1));
    EXPECT_EQ(children(parent_), std::vector<FloaterRecord*>{child_});
    EXPECT_EQ(child_->bounds.left, 25);
    EXPECT_EQ(child_->bounds.right, 35);
    EXPECT_EQ(pixel(parent_, 19, 7), 0x00FE0000u); // (29, 17)
}

TEST_F(ParentDrop, RefusedWithoutAnImageParent)
{
    EXPECT_FALSE(drop_floater_into_parent_layer(nullptr, child_, 0));
    EXPECT_FALSE(drop_floater_into_parent_layer(document_, parent_, 0)); // its parent is the document
    parent_->type = kFloaterGroup;
    EXPECT_FALSE(drop_floater_into_parent_layer(document_, child_, 0));
    parent_->type = kFloaterImage;
    child_->type = kFloaterWaterColor;
    EXPECT_FALSE(drop_floater_into_parent_layer(document_, child_, 0));
    child_->type = kFloaterImage;
    EXPECT_EQ(children(parent_).size(), 1u);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
}

// ---- drops into the canvas --------------------------------------------------------------

class CanvasDrop : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(30, 30, 0x00FFFFFF);
        back_ = add_flat_layer(&document_->floaters, 0, 0, 10, 10, 0x00000000);
        middle_ = add_flat_layer(&document_->floaters, 20, 20, 5, 5, 0x000000FF);
        front_ = add_flat_layer(&document_->floaters, 5, 5, 10, 10, 0x0000FF00);
    }
    std::vector<FloaterRecord*> initial() const { return {back_, middle_, front_}; }

    FloaterRecord* back_ = nullptr;
    FloaterRecord* middle_ = nullptr;
    FloaterRecord* front_ = nullptr;
};

TEST_F(CanvasDrop, DropsTheSelectedFloatersAsOneStep)
{
    back_->selected = 1;
    front_->selected = 1;
    set_current_floater(document_, front_);
    EXPECT_EQ(drop_current_floater(document_), 1);
    // Opaque floaters at full opacity replace the canvas; the front one last.
    EXPECT_EQ(pixel(document_, 2, 2) & 0x00FFFFFF, 0x000000u);
    EXPECT_EQ(pixel(document_, 7, 7) & 0x00FFFFFF, 0x00FF00u);
    EXPECT_EQ(pixel(document_, 22, 22) & 0x00FFFFFF, 0xFFFFFFu); // the unselected one stays a floater
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{middle_});
    EXPECT_EQ(document_->current_floater, nullptr);
    // The nested drops recorded nothing.
    EXPECT_TRUE(recorded_tokens().empty());

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(children(document_), initial());
    EXPECT_EQ(pixel(document_, 7, 7) & 0x00FFFFFF, 0xFFFFFFu);
    EXPECT_EQ(document_->current_floater, front_);
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{middle_});
    EXPECT_EQ(pixel(document_, 7, 7) & 0x00FFFFFF, 0x00FF00u);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(children(document_), initial());
}

// With drop with mask on, the canvas's mask takes the dropped floater's opaque
// area: the canvas starts unselected (mask byte 255) everywhere.
TEST_F(CanvasDrop, DropWithMaskSelectsTheDroppedArea)
{
    fill(document_, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    front_->selected = 1;
    set_current_floater(document_, front_);
    drop_with_mask = 1;
    EXPECT_EQ(drop_current_floater(document_), 1);
    drop_with_mask = 0;
    EXPECT_EQ(pixel(document_, 7, 7), 0x0000FF00u);  // under the floater: selected, green
    EXPECT_EQ(pixel(document_, 20, 3), 0xFFFFFFFFu); // beside it: as it was
    EXPECT_EQ(document_->marquee_traced, 1);
}

TEST_F(CanvasDrop, DropAllCompositesEveryFloaterAndUndoes)
{
    middle_->flags |= kFloaterHidden;
    drop_all_floaters(document_);
    EXPECT_TRUE(children(document_).empty());
    EXPECT_EQ(pixel(document_, 2, 2) & 0x00FFFFFF, 0x000000u);
    EXPECT_EQ(pixel(document_, 12, 12) & 0x00FFFFFF, 0x00FF00u);
    // A hidden floater is removed without being composited.
    EXPECT_EQ(pixel(document_, 22, 22) & 0x00FFFFFF, 0xFFFFFFu);

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(children(document_), initial());
    EXPECT_EQ(pixel(document_, 12, 12) & 0x00FFFFFF, 0xFFFFFFu);
    ASSERT_TRUE(redo_perform());
    EXPECT_TRUE(children(document_).empty());
}

// An empty group and no non-group floater at all take share 0; a shape that
// cannot be rendered is removed all the same and comes back on undo.
TEST_F(CanvasDrop, DropAllOfGroupsAndAnUnrenderedShape)
{
    for (FloaterRecord* floater : initial()) {
        list_unlink(floater);
        picture_release(floater);
    }
    FloaterRecord* group = add_record<FloaterRecord>(&document_->floaters, kFloaterGroup, OktRect{});
    auto* shape = add_record<ShapeRecord>(&document_->floaters, kFloaterShape, OktRect{0, 0, 10, 10});
    shape->flags |= kFloaterFillOn;
    shape->point_count = 4;
    drop_all_floaters(document_);
    EXPECT_TRUE(children(document_).empty());
    EXPECT_EQ(pixel(document_, 5, 5), 0x00FFFFFFu);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(children(document_), (std::vector<FloaterRecord*>{group, shape}));
}

// No floater but an empty group: every share is 0, nothing is composited,
// and the group still goes into the step and comes back.
TEST_F(CanvasDrop, AnEmptyGroupAloneDropsWithShareZero)
{
    for (FloaterRecord* floater : initial()) {
        list_unlink(floater);
        picture_release(floater);
    }
    FloaterRecord* group = add_record<FloaterRecord>(&document_->floaters, kFloaterGroup, OktRect{});
    group->selected = 1;
    set_current_floater(document_, group);
    EXPECT_EQ(drop_current_floater(document_), 1);
    EXPECT_TRUE(children(document_).empty());
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{group});
    drop_all_floaters(document_);
    EXPECT_TRUE(children(document_).empty());
    EXPECT_EQ(pixel(document_, 5, 5), 0x00FFFFFFu);
}

// ---- removal --------------------------------------------------------------------------

TEST_F(CanvasDrop, RemoveFloaterLeavesAnExpandedGroupAndUndoes)
{
    FloaterRecord* group = add_record<FloaterRecord>(&document_->floaters, kFloaterGroup, OktRect{});
    group->expanded = 1;
    remove_floater(document_, group, true);
    EXPECT_EQ(children(document_).back(), group);

    set_current_floater(document_, middle_);
    document_->current_masking_transparency = 1;
    remove_floater(document_, middle_, true);
    EXPECT_EQ(children(document_), (std::vector<FloaterRecord*>{back_, front_, group}));
    EXPECT_EQ(document_->current_floater, nullptr);
    EXPECT_EQ(document_->current_masking_transparency, 0);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenDeleteFloatingSelection});
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(children(document_), (std::vector<FloaterRecord*>{back_, middle_, front_, group}));
}

struct NextCase {
    const char* name;
    int removed; // index into back, middle, front
    int16_t behind_depth;
    int16_t ahead_depth;
    int expected; // index, or -1 for the canvas
};

const NextCase kNextCases[] = {
    {"BackmostGivesTheCanvas", 0, 1, 1, -1},         {"TheOneBehind", 1, 1, 1, 0},
    {"TheOneAheadWhenBehindIsUnwalked", 1, 0, 1, 2}, {"TheCanvasWhenNeitherIsWalked", 1, 0, 0, -1},
    {"FrontmostTakesTheOneBehind", 2, 1, 1, 1},
};

class NextCurrent : public CanvasDrop, public testing::WithParamInterface<NextCase> {};

TEST_P(NextCurrent, ChoosesTheFloaterTheRulesName)
{
    const NextCase& c = GetParam();
    const std::vector<FloaterRecord*> floaters = initial();
    FloaterRecord* removed = floaters[size_t(c.removed)];
    if (c.removed > 0)
        floaters[size_t(c.removed - 1)]->depth = c.behind_depth;
    if (c.removed < 2)
        floaters[size_t(c.removed + 1)]->depth = c.ahead_depth;
    set_current_floater(document_, removed);
    note_floater_deletion = 0;
    unlink_floater_choose_next(removed);
    EXPECT_EQ(document_->current_floater, c.expected < 0 ? nullptr : floaters[size_t(c.expected)]);
    EXPECT_EQ(g_front_current_floater, document_->current_floater);
    EXPECT_EQ(children(document_).size(), 2u);
    picture_release(removed);
}

INSTANTIATE_TEST_SUITE_P(Cases, NextCurrent, testing::ValuesIn(kNextCases),
                         [](const testing::TestParamInfo<NextCase>& param) {
                             return std::string(param.param.name);
                         });

// The selected floaters leave the tree into one object step (whose exchange
// is the undo engine's), an expanded group staying.
TEST_F(CanvasDrop, DeleteFloatingSelectionNotesEveryFloaterInOneStep)
{
    FloaterRecord* group = add_record<FloaterRecord>(&document_->floaters, kFloaterGroup, OktRect{});
    group->expanded = 1;
    group->selected = 1;
    back_->selected = 1;
    front_->selected = 1;
    delete_floating_selection(document_);
    EXPECT_EQ(children(document_), (std::vector<FloaterRecord*>{middle_, group}));
    ASSERT_FALSE(list_is_empty(&document_->undo_list));
    UndoRecord* record = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(record->kind, UNDO_OBJECTS);
    EXPECT_EQ(list_count(&record->object_entries), 2);
    EXPECT_EQ(document_->undo_list.next->next, &document_->undo_list);
}

// ---- the floating selection's drop -------------------------------------------------------

TEST_F(CanvasDrop, DropFloatingSelectionPastesColourOrBlends)
{
    set_current_floater(document_, front_);
    front_->opacity = 0x8000;
    document_->selection_rect = OktRect{0, 0, 30, 30};
    // The canvas mask byte of (7, 7) is 0x40: the paste keeps it.
    uint32_t marked = 0x40FFFFFF;
    ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, 7, 7, 1, &marked));
    drop_floating_selection(document_, false);
    EXPECT_EQ(pixel(document_, 7, 7), 0x4000FF00u);
    EXPECT_EQ(children(document_).size(), 3u);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenDropFloatingSelection});
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(pixel(document_, 7, 7), 0x40FFFFFFu);

    drop_floating_selection(document_, true);
    const uint32_t blended = pixel(document_, 12, 12);
    EXPECT_GT((blended >> 16) & 0xFF, 0x70u); // half green over white
    EXPECT_LT((blended >> 16) & 0xFF, 0x90u);
    EXPECT_EQ((blended >> 8) & 0xFF, 0xFFu);
}

} // namespace
