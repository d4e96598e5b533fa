// Canvas size on a real document: rows and columns added and removed on the
// canvas and on floaters, what moves with the canvas, the undo entries and
// their exchange both ways, the refusals that leave everything as it was,
// the dialog's removal limit and trimming.
#include "layers/canvas_size.h"

#include <gtest/gtest.h>

#include "layers/floater_arrangement.h"
#include "layers/mask_records.h"
#include "platform/okt_memory.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_kinds.h"
#include "shapes/paths/path_record.h"
#include "shell/alerts.h"
#include "tests/layers/floater_moves_fixture.h"
#include "tests/shapes/paths/path_test_support.h"

namespace {

constexpr uint32_t kPaper = 0x00FFFFFFu;
constexpr uint32_t kMark = 0xFF0000FFu;  // an unselected blue canvas pixel
constexpr uint32_t kClear = 0xFF000000u; // a fully transparent floater pixel

class CanvasSize : public FloaterMovesTest {
  protected:
    void SetUp() override
    {
        FloaterMovesTest::SetUp();
        document_->paper_color = kPaper;
        clear_alert_log();
    }
    void undo() { ASSERT_TRUE(undo_perform(0)); }
    void redo() { ASSERT_TRUE(redo_perform()); }
    static uint32_t element(TileGrid* grid, int16_t x, int16_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(grid, y, x, 1, &value));
        return value;
    }
    static uint8_t mask_byte(MaskRecord* mask, int16_t x, int16_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_byte_row_to_lane(&mask->mask_pixels, y, x, 1, &value, 3, 0));
        return uint8_t(value >> 24);
    }
    int32_t entries_of_newest() const
    {
        const UndoRecord* step = newest_step();
        return step == nullptr || step->layer_entries.next == nullptr ? 0 : list_count(&step->layer_entries);
    }
    int16_t last_alert() const { return alert_log().empty() ? 0 : alert_log().back().index; }
};

// Ten rows on top: the kept pixels and every floater move ten rows down, the
// new rows hold the paper colour (unselected), the view follows, and undo
// and redo exchange it all back and forth.
TEST_F(CanvasSize, TenRowsOnTopMoveTheCanvasFloatersAndView)
{
    put_canvas(7, 0, kMark);
    put_canvas(499, 299, kMark);
    FloaterRecord* a = image("A", OktRect{20, 30, 40, 60}, 0x00AA0000u);
    put_pixel(a, 31, 21, 0x00123456u);
    document_->selection_rect = OktRect{5, 5, 50, 50};
    const FixedPoint origin = document_->picture_origin;

    ASSERT_TRUE(change_canvas_size(true, 10, 0, 0, 0));
    EXPECT_EQ(document_->height, 310);
    EXPECT_EQ(document_->width, 500);
    EXPECT_EQ(document_->bounds, (OktRect{0, 0, 310, 500}));
    EXPECT_EQ(canvas_at(7, 10), kMark);
    EXPECT_EQ(canvas_at(499, 309), kMark);
    for (int16_t y : {0, 9})
        EXPECT_EQ(canvas_at(0, y), kPaper | 0xFF000000u) << y;
    EXPECT_EQ(a->v, 30);
    EXPECT_EQ(a->h, 30);
    EXPECT_EQ(a->bounds, (OktRect{30, 30, 50, 60}));
    EXPECT_EQ(pixel_of(a, 31, 31), 0x00123456u);
    EXPECT_EQ(document_->selection_rect, (OktRect{15, 5, 60, 50}));
    EXPECT_EQ(document_->picture_origin.y, origin.y + 10 * 65536);
    EXPECT_EQ(document_->picture_origin.x, origin.x);
    ASSERT_NE(newest_step(), nullptr);
    EXPECT_EQ(newest_step()->kind, kCanvasSizeUndoKind);
    EXPECT_EQ(newest_step()->label, kCanvasSizeLabelAdd);
    EXPECT_EQ(recorded(), (std::vector<RecordedHeader>{{kCanvasSizeToken, 0}}));

    undo();
    EXPECT_EQ(document_->height, 300);
    EXPECT_EQ(document_->bounds, (OktRect{0, 0, 300, 500}));
    EXPECT_EQ(canvas_at(7, 0), kMark);
    EXPECT_EQ(canvas_at(499, 299), kMark);
    EXPECT_EQ(a->v, 20);
    EXPECT_EQ(a->bounds, (OktRect{20, 30, 40, 60}));
    EXPECT_EQ(pixel_of(a, 31, 21), 0x00123456u);
    EXPECT_EQ(document_->picture_origin.y, origin.y);
    redo();
    EXPECT_EQ(document_->height, 310);
    EXPECT_EQ(canvas_at(7, 10), kMark);
    EXPECT_EQ(a->v, 30);
    EXPECT_EQ(pixel_of(a, 31, 31), 0x00123456u);
    undo();
    EXPECT_EQ(a->v, 20);
    EXPECT_EQ(canvas_at(7, 0), kMark);
}

// Which step and token each kind of change makes: no positive amount is a
// crop with the cuts, any positive one canvas_size with the amounts as given.
struct RecordCase {
    const char* name;
    CanvasAmounts amounts;
    int16_t height, width;
    int16_t label, token;
};
const RecordCase kRecordCases[] = {
    {"CutsOnlyAreACrop", {-5, -6, -7, -8}, 288, 486, kCanvasSizeLabelCut, kCropToken},
    {"MixedIsCanvasSize", {-5, 0, 5, 0}, 300, 500, kCanvasSizeLabelAdd, kCanvasSizeToken},
    {"AddsOnly", {1, 2, 3, 4}, 304, 506, kCanvasSizeLabelAdd, kCanvasSizeToken},
};

class CanvasSizeRecords : public CanvasSize, public testing::WithParamInterface<RecordCase> {};

TEST_P(CanvasSizeRecords, OpensTheStepAndRecordsTheToken)
{
    const RecordCase& c = GetParam();
    ASSERT_TRUE(change_canvas_size(true, c.amounts.top, c.amounts.left, c.amounts.bottom, c.amounts.right));
    EXPECT_EQ(document_->height, c.height);
    EXPECT_EQ(document_->width, c.width);
    ASSERT_NE(newest_step(), nullptr);
    EXPECT_EQ(newest_step()->label, c.label);
    ASSERT_EQ(recorded().size(), 1u);
    EXPECT_EQ(recorded()[0].id, c.token);
    // The payload: the amounts, or for a crop the cuts (the amounts negated).
    const std::vector<uint8_t>& bytes = recorder_.bytes();
    ASSERT_EQ(bytes.size(), size_t(kCanvasSizeTokenLength));
    const int sign = c.token == kCropToken ? -1 : 1;
    const int16_t want[4] = {c.amounts.top, c.amounts.left, c.amounts.bottom, c.amounts.right};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(int16_t(load_be16(&bytes[8 + 2 * k])), sign * want[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(Kinds, CanvasSizeRecords, testing::ValuesIn(kRecordCases),
                         [](const testing::TestParamInfo<RecordCase>& case_info) {
                             return case_info.param.name;
                         });

// Each rebuilt plane set is one entry of the step holding the replaced grid
// and the old size: the canvas's colour plane and each user mask.
TEST_F(CanvasSize, EachPlaneSetAndMaskGetsItsOwnEntryWithTheOldGeometry)
{
    MaskRecord* mask = add_user_mask(document_, document_, nullptr);
    ASSERT_NE(mask, nullptr);
    uint32_t lane = 0x7F000000u;
    ASSERT_TRUE(tile_grid_put_byte_row_from_lane(&mask->mask_pixels, 0, 3, 1, &lane, 3, 0));
    const uint32_t mask_fill = mask->mask_pixels.fill;
    put_canvas(7, 0, kMark);

    ASSERT_TRUE(change_canvas_size(true, 4, 2, 0, 0));
    EXPECT_EQ(entries_of_newest(), 2);
    const UndoRecord* step = newest_step();
    bool saw_canvas = false, saw_mask = false;
    for (CircularList* node = step->layer_entries.next; node != &step->layer_entries; node = node->next) {
        const auto* entry = reinterpret_cast<const UndoLayerEntry*>(node);
        EXPECT_EQ(entry->layer, document_);
        EXPECT_EQ(entry->dh, 2);
        EXPECT_EQ(entry->dv, 4);
        EXPECT_EQ(entry->height, 300);
        EXPECT_EQ(entry->width, 500);
        // The replaced grid, with the pixels where they were.
        auto* kept = const_cast<TileGrid*>(&entry->colour);
        if (entry->mask == nullptr) {
            saw_canvas = true;
            EXPECT_EQ(element(kept, 7, 0), kMark);
            EXPECT_EQ(entry->extend_flag, 1);
        } else {
            saw_mask = entry->mask == mask;
            uint32_t value = 0;
            EXPECT_TRUE(tile_grid_get_byte_row_to_lane(kept, 0, 3, 1, &value, 3, 0));
            EXPECT_EQ(value >> 24, 0x7Fu);
        }
    }
    EXPECT_TRUE(saw_canvas && saw_mask);
    // The mask's value moved with the canvas; the new rows take its fill.
    EXPECT_EQ(canvas_at(9, 4), kMark);
    EXPECT_EQ(canvas_at(1, 200), kPaper | 0xFF000000u); // a new column beside kept rows
    EXPECT_EQ(mask_byte(mask, 5, 4), 0x7F);
    EXPECT_EQ(mask_byte(mask, 0, 0), uint8_t(mask_fill));
    undo();
    EXPECT_EQ(mask_byte(mask, 3, 0), 0x7F);
    EXPECT_EQ(canvas_at(7, 0), kMark);
}

// Rows cut off the canvas take the floaters that end up off it with them,
// in an object step of their own after the canvas step.
TEST_F(CanvasSize, CutsRemoveTheFloatersLeftOffTheCanvas)
{
    image("Gone", OktRect{0, 0, 10, 10});
    image("Kept", OktRect{100, 100, 110, 110});
    ASSERT_TRUE(change_canvas_size(true, -20, 0, 0, 0));
    EXPECT_EQ(tree(), "Kept");
    EXPECT_EQ(undo_steps(), 2);
    EXPECT_EQ(newest_step()->label, kRemoveOutsideLabel);
    undo();
    EXPECT_EQ(tree(), "Gone Kept");
    EXPECT_EQ(document_->height, 280);
    undo();
    EXPECT_EQ(document_->height, 300);
    EXPECT_EQ(static_cast<FloaterRecord*>(document_->floaters.next)->bounds, (OktRect{0, 0, 10, 10}));
}

// Paths left wholly off a cut canvas go, in a selection step of their own,
// and come back with its undo; the paths still on it move with the cut.
TEST_F(CanvasSize, CutsRemoveThePathsLeftOffTheCanvas)
{
    list_insert_after(document_->paths.previous, path_test::square(2, 2, 8, 8));
    list_insert_after(document_->paths.previous, path_test::square(100, 100, 110, 110));
    ASSERT_TRUE(change_canvas_size(true, -20, 0, 0, 0));
    ASSERT_EQ(list_count(&document_->paths), 1);
    EXPECT_EQ(as_path(document_->paths.next)->bounds.top, path_test::fx(80));
    EXPECT_EQ(newest_step()->label, 251);
    undo();
    EXPECT_EQ(list_count(&document_->paths), 2);
}

// The current floater is the target: its planes grow and shrink with their
// own fill while its pixels keep their place on the canvas.
TEST_F(CanvasSize, TheCurrentFloaterIsRebuiltInPlace)
{
    FloaterRecord* a = image("A", OktRect{50, 60, 70, 90}, 0x00AA0000u);
    put_pixel(a, 63, 52, 0x00010203u);
    put_pixel(a, 89, 69, 0x00040506u);
    const uint32_t fill = a->color_plane.fill;
    document_->current_floater = a;

    ASSERT_TRUE(change_canvas_size(true, 2, 3, -1, -4));
    EXPECT_EQ(a->height, 21);
    EXPECT_EQ(a->width, 29);
    EXPECT_EQ(a->h, 57);
    EXPECT_EQ(a->v, 48);
    EXPECT_EQ(pixel_of(a, 63, 52), 0x00010203u);
    EXPECT_EQ(element(&a->color_plane, 0, 0), fill);
    EXPECT_EQ(element(&a->color_plane, 2, 10), fill); // new columns beside kept rows
    EXPECT_EQ(element(&a->color_plane, 28, 20), 0x00AA0000u);
    EXPECT_EQ(document_->height, 300);
    EXPECT_EQ(recorded(), (std::vector<RecordedHeader>{{kCanvasSizeToken, 0}}));
    undo();
    EXPECT_EQ(a->height, 20);
    EXPECT_EQ(a->width, 30);
    EXPECT_EQ(a->h, 60);
    EXPECT_EQ(a->v, 50);
    EXPECT_EQ(pixel_of(a, 63, 52), 0x00010203u);
    EXPECT_EQ(pixel_of(a, 89, 69), 0x00040506u);
    redo();
    EXPECT_EQ(a->width, 29);
    EXPECT_EQ(a->h, 57);
    EXPECT_EQ(pixel_of(a, 63, 52), 0x00010203u);
}

// Amounts a dialog could not have given (no row or column left, or a side
// past 16382), shapes, text and a movie canvas: refused before any step
// opens, nothing recorded, the target as it was.
TEST_F(CanvasSize, RefusedChangesOpenNoStepAndChangeNothing)
{
    FloaterRecord* a = image("A", OktRect{0, 0, 20, 30});
    struct Refusal {
        const char* name;
        FloaterRecord* current;
        int16_t type;
        CanvasAmounts amounts;
    };
    const Refusal refusals[] = {
        {"FloaterLeftWithoutRows", a, kFloaterImage, {-10, 0, -10, 0}},
        {"FloaterLeftWithoutColumns", a, kFloaterImage, {0, -31, 0, 0}},
        {"CanvasPastTheLargestSide", nullptr, kFloaterImage, {16000, 0, 100, 0}},
        {"CanvasWithoutRows", nullptr, kFloaterImage, {-150, 0, -150, 0}},
        {"Shape", a, kFloaterShape, {5, 5, 5, 5}},
        {"Text", a, kFloaterText, {5, 5, 5, 5}},
    };
    for (const Refusal& r : refusals) {
        a->type = r.type;
        document_->current_floater = r.current;
        EXPECT_FALSE(
            change_canvas_size(true, r.amounts.top, r.amounts.left, r.amounts.bottom, r.amounts.right))
            << r.name;
        EXPECT_EQ(undo_steps(), 0) << r.name;
        EXPECT_TRUE(recorded().empty()) << r.name;
        EXPECT_EQ(a->height, 20) << r.name;
        EXPECT_EQ(document_->height, 300) << r.name;
    }
    a->type = kFloaterImage;
    document_->current_floater = nullptr;
    document_->frame_stack = reinterpret_cast<FrameStack*>(document_); // any non-null: a movie
    EXPECT_FALSE(change_canvas_size(true, 5, 0, 0, 0));
    document_->frame_stack = nullptr;
    EXPECT_EQ(document_->height, 300);
    EXPECT_EQ(undo_steps(), 0);
}

// Every new grid, the mask's too, is made before any is exchanged: at every
// memory budget short of success the canvas, its mask and the step's
// entries are exactly as they were.
TEST_F(CanvasSize, OutOfMemoryAnywhereLeavesEverythingAsItWas)
{
    MaskRecord* mask = add_user_mask(document_, document_, nullptr);
    ASSERT_NE(mask, nullptr);
    put_canvas(1, 1, kMark);
    bool done = false;
    int attempts = 0;
    for (int64_t extra = 0; !done && extra < 1 << 20; extra += 64, ++attempts) {
        const TileCell* cells = document_->color_plane.cells;
        const TileCell* mask_cells = mask->mask_pixels.cells;
        OktSetMemoryBudget(OktLiveBytes() + 1 + extra);
        done = change_canvas_size(true, 3, 0, 0, 0);
        OktSetMemoryBudget(0);
        if (done)
            break;
        ASSERT_EQ(document_->height, 300) << extra;
        ASSERT_EQ(document_->color_plane.cells, cells) << extra;
        ASSERT_EQ(mask->mask_pixels.cells, mask_cells) << extra;
        ASSERT_EQ(canvas_at(1, 1), kMark) << extra;
        ASSERT_TRUE(last_alert() == kAlertCanvasNoMemory || last_alert() == kAlertCanvasNoPlanes) << extra;
        ASSERT_EQ(entries_of_newest(), 0) << extra;
        ASSERT_TRUE(recorded().empty()) << extra;
    }
    ASSERT_TRUE(done);
    EXPECT_GT(attempts, 1); // some budget failed part-way
    EXPECT_EQ(document_->height, 303);
    EXPECT_EQ(canvas_at(1, 4), kMark);
}

// The dialog's OK keeps one row or column of a floater: the larger removal
// gives way.
struct LimitCase {
    const char* name;
    CanvasAmounts asked;
    int32_t height, width;
    CanvasAmounts want;
};
const LimitCase kLimitCases[] = {
    {"SixtyAndFiftyOfAHundredRemoveNinetyNine", {-60, 0, -50, 0}, 100, 100, {-49, 0, -50, 0}},
    {"EqualRemovalsGiveWayAtTheTop", {-60, 0, -60, 0}, 100, 100, {-39, 0, -60, 0}},
    {"ColumnsTheSameWay", {0, -10, 0, -30}, 100, 30, {0, -10, 0, -19}},
    {"ExactlyAllButOneStays", {-50, 0, -49, 0}, 100, 100, {-50, 0, -49, 0}},
    {"AddsCountNothing", {20, 0, -150, 0}, 100, 100, {20, 0, -99, 0}},
};

class CanvasSizeLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(CanvasSizeLimit, ReducesTheLargerRemoval)
{
    const LimitCase& c = GetParam();
    EXPECT_EQ(canvas_size_limit_removals(c.asked, c.height, c.width), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasSizeLimit, testing::ValuesIn(kLimitCases),
                         [](const testing::TestParamInfo<LimitCase>& case_info) {
                             return case_info.param.name;
                         });

TEST(CanvasSizeSide, WorksIn32BitsAndRefusesWhatLiesOutside1To16382)
{
    EXPECT_EQ(canvas_size_new_side(100, -60, -39), 1);
    EXPECT_EQ(canvas_size_new_side(100, -60, -40), 0);
    EXPECT_EQ(canvas_size_new_side(16000, 382, 0), 16382);
    EXPECT_EQ(canvas_size_new_side(16000, 383, 0), 0);
    EXPECT_EQ(canvas_size_new_side(32767, 32767, 32767), 0); // would wrap in 16 bits
}

// Trim: whole transparent rows and columns go from each side, the pixels
// keep their place; a floater transparent everywhere stays as it is.
TEST_F(CanvasSize, TrimKeepsTheOpaquePixelsInPlace)
{
    FloaterRecord* a = image("A", OktRect{10, 20, 40, 60}, kClear);
    put_pixel(a, 27, 15, 0x00112233u);
    put_pixel(a, 32, 18, 0x00445566u);
    document_->current_floater = a;
    trim_floater();
    EXPECT_EQ(a->height, 4);
    EXPECT_EQ(a->width, 6);
    EXPECT_EQ(a->h, 27);
    EXPECT_EQ(a->v, 15);
    EXPECT_EQ(pixel_of(a, 27, 15), 0x00112233u);
    EXPECT_EQ(pixel_of(a, 32, 18), 0x00445566u);
    ASSERT_NE(newest_step(), nullptr);
    EXPECT_EQ(newest_step()->label, kTrimFloaterLabel);
    undo();
    EXPECT_EQ(a->height, 30);
    EXPECT_EQ(a->h, 20);
    EXPECT_EQ(pixel_of(a, 32, 18), 0x00445566u);
}

TEST_F(CanvasSize, TrimmingAFloaterTransparentEverywhereChangesNothing)
{
    FloaterRecord* a = image("A", OktRect{10, 20, 40, 60}, kClear);
    document_->current_floater = a;
    trim_floater();
    EXPECT_EQ(a->height, 30);
    EXPECT_EQ(a->width, 40);
    EXPECT_EQ(undo_steps(), 0);
    CanvasAmounts margins;
    EXPECT_FALSE(count_transparent_margins(a, &margins));
}

} // namespace
