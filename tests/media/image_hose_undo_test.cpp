// Image-hose dabs and undo: the tiles saved before a dab paints (240-pixel
// tile columns, 960 for 8-bit grids; nothing while undo is off or the layer
// is new), a dab undone, and the load_nozzle token recorded for the nozzle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "media/image_hose.h"
#include "media/nozzle.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "tests/raster/undo/undo_fixture.h"

namespace {

// Makes the undo fixture's document the stroke's document and turns the stroke's tile saving on,
// so that hose dabs feed the undo step a test has opened.
class HoseUndoTest : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        saved_paint_ = dab_paint_record;
        saved_variant_ = current_variant;
        // document_ belongs to the base fixture, so this must follow UndoTest::SetUp.
        stroke_document = document_;
        stroke_undo_snapshot = 1;
    }
    void TearDown() override
    {
        // Called while hose_nozzle still holds the test's picture; the line after it wipes that
        // pointer.
        nozzle_forget_current();
        hose_nozzle = HoseNozzle{};
        stroke_document = nullptr;
        stroke_undo_snapshot = 0;
        dab_paint_record = saved_paint_;
        current_variant = saved_variant_;
        UndoTest::TearDown();
    }
    // The tiles of the newest step's colour snapshot, row by row: 1 where saved.
    std::vector<int> saved_tiles()
    {
        // The list's next entry is the newest step, so a test must read this before it opens
        // another one.
        const UndoRecord* record = undo_record_of(document_->undo_list.next);
        std::vector<int> saved;
        const TileGrid& snapshot = record->colour_snapshot;
        // Cell i stands for row i / columns and column i % columns, so for three columns the
        // expected lists read as three groups of three.
        for (int i = 0; i < snapshot.rows * snapshot.columns; ++i)
            saved.push_back((snapshot.cells[i].flags & CELL_IN_UNDO) != 0);
        return saved;
    }

    DabPaintRecord saved_paint_;
    BrushVariant saved_variant_;
};

TEST_F(HoseUndoTest, SavesTheTilesTheRectangleTouches)
{
    // The rectangle is top, left, bottom, right. Rows 230 to 250 cross the tile edge at 240, and
    // columns 250 to 490 cross the one at 480. With columns of 960 the same span lies wholly in
    // column 0.
    const OktRect rect{230, 250, 250, 490}; // tile rows 0 and 1, columns 1 and 2
    const struct {
        const char* name;
        bool layer_is_new, eight_bit, snapshot, undo_off;
        std::vector<int> want;
    } cases[] = {
        {"colour", false, false, true, false, {0, 1, 1, 0, 1, 1, 0, 0, 0}},
        {"eight_bit_columns_of_960", false, true, true, false, {1, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"new_layer", true, false, true, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"undo_snapshot_off", false, false, false, false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"document_undo_off", false, false, true, true, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Each case opens its own step, so saved_tiles sees the tiles of this case alone.
        ASSERT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr)) << c.name;
        stroke_undo_snapshot = c.snapshot ? 1 : 0;
        // Raised after the step is open and lowered right after the save, so that opening and
        // closing steps still run with undo on.
        document_->undo_off = c.undo_off ? 1 : 0;
        undo_save_rect_tiles(&document_->color_plane, rect, c.layer_is_new, c.eight_bit);
        document_->undo_off = 0;
        EXPECT_EQ(saved_tiles(), c.want) << c.name;
        undo_close_step();
    }
}

TEST_F(HoseUndoTest, DabUndoesToTheCanvasBefore)
{
    DocumentRecord* nozzle = picture_new_default(50, 40, nullptr, 0x00123456, 0);
    ASSERT_NE(nozzle, nullptr);
    const std::string description = "image hose 1 items (height 50, width 40)";
    // The char in front makes this a string concatenation: a count byte of 40, then the 40
    // characters of the description.
    const std::string text = char(description.size()) + description;
    ASSERT_TRUE(parse_nozzle_description(reinterpret_cast<const uint8_t*>(text.data()), nozzle));
    hose_nozzle.picture = nozzle;
    ASSERT_TRUE(nozzle_grow_row_buffers(40));
    // The dab is painted by a direct call, so the paint globals are set by hand; TearDown puts the
    // saved ones back.
    dab_paint_record.opacity16 = 0xFFFF;
    dab_paint_record.opacity257 = 257;
    dab_paint_record.grain16 = 0xFFFF;
    dab_paint_record.mask_mode = 1;
    current_variant.grain_animator = kExpressionNone;
    current_variant.opacity_animator = kExpressionNone;
    // Painted before the step is opened, so the pattern is the state the undo has to return to and
    // not part of what it removes.
    paint(&document_->color_plane, OktRect{0, 0, kHeight, kWidth}, 5);
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, kHeight, kWidth);

    ASSERT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr));
    OktRect touched;
    // Centred on (240, 240), the cell of 50 x 40 spans rows 215 to 265 and columns 220 to 260.
    ASSERT_TRUE(
        hose_paint_dab(document_, FixedPoint{240 << 16, 240 << 16}, 0, 0, 0, 0, 0x10000, &touched, 1));
    EXPECT_EQ(touched, (OktRect{215, 220, 265, 260}));
    // The dab crosses the corner of four tiles: those four are saved.
    EXPECT_EQ(saved_tiles(), (std::vector<int>{1, 1, 0, 1, 1, 0, 0, 0, 0}));
    // Without this check a dab that painted nothing would pass the undo comparison below.
    EXPECT_NE(read_plane(&document_->color_plane, kHeight, kWidth), before);
    undo_close_step();
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), before);
}

TEST_F(HoseUndoTest, LoadNozzleIsRecordedWithTheFileName)
{
    record_load_nozzle();
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{}) << "no nozzle";
    DocumentRecord* nozzle = picture_new_default(10, 10, nullptr, 0, 0);
    ASSERT_NE(nozzle, nullptr);
    // Copies 6 bytes: the count 5 and "z.rif". The hex escape ends at the z because z is not a hex
    // digit; a name starting with a to f would be swallowed into it.
    std::memcpy(nozzle->file_name, "\x05z.rif", 6);
    hose_nozzle.picture = nozzle;
    record_load_nozzle();
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kLoadNozzleToken});
}

} // namespace
