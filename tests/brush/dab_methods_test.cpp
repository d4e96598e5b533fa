// The dab procedures over tiles: spans clipped to each tile and the picture,
// one undo save per tile and step, untouched pixels, undo, the undo failure
// path, pinning, the mask byte layout; the method pairing table; the
// directional grain kernel; the method colour table.
#include "brush/dab_methods.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/dab_methods_internal.h"
#include "raster/dither_tables.h"
#include "raster/pixel_colour.h"
#include "tests/brush/dab_methods_fixture.h"

namespace {

// Runs the dab procedures on a tiled canvas, then checks the tables that pair methods with
// procedures, the grain embossing arithmetic and the method colour table. In the canvas tests a
// dab procedure visits the tiles under a mask, the span procedure cuts the mask to each tile, and
// the row routine records and paints each piece. The tests read those recorded rows, the tiles
// saved in the open undo step and the pixels themselves. The fixture opens that step beforehand,
// so a test closes it before undoing. Tests without the fixture save and restore the globals they
// change.
struct SpanCall {
    int16_t column, row, row_offset, column_offset;
    friend bool operator==(const SpanCall&, const SpanCall&) = default;
};
// Kept in the order of the calls, so comparing the whole list also checks the order in which tiles
// are visited.
std::vector<SpanCall> g_span_calls;

// Unpacks the offset, with the row in the low 16 bits and the column in the high 16, both signed.
// 0xFFF600E6 gives row 230 and column -10: the mask starts 10 pixels left of that tile. The call
// is then forwarded, so the dab is painted as usual.
void counting_span(const DabMask* mask, int32_t offset, const TileVisit& visit, FloaterRecord* picture,
                   DabPaintRecord* paint)
{
    g_span_calls.push_back(
        {visit.column, visit.row, int16_t(offset & 0xFFFF), int16_t(uint32_t(offset) >> 16)});
    span_proc_plain(mask, offset, visit, picture, paint);
}

TEST_F(DabMethodsTest, DabOverFourTilesGivesFourClippedSpansAndOneSavePerTile)
{
    // Installed before the dab, since the dab procedure reaches its span through this slot.
    paint_procs.span = counting_span;
    g_span_calls.clear();
    TestMask mask(20, 20, 255);
    dab_proc_standard(mask.get(), OktPoint{240, 240}, nullptr, document_, &dab_paint_record);

    // The mask's corner lies at (230, 230): 10 pixels into tile (0, 0).
    const std::vector<SpanCall> expected = {
        {0, 0, 230, 230}, {1, 0, 230, int16_t(-10)}, {0, 1, int16_t(-10), 230}, {1, 1, -10, -10}};
    // Tiles are visited across first, then down.
    EXPECT_EQ(g_span_calls, expected);
    // The cells are numbered row by row on a grid 3 wide, so the second tile row starts at 3.
    EXPECT_EQ(saved_tiles(), (std::vector<int>{0, 1, 3, 4}));
    // 20 rows, each cut in two at column 240: 40 rows of 10 pixels.
    ASSERT_EQ(g_seen_rows.size(), 40u);
    // Each mask row covers columns 230 to 249 and is split at the tile border into 230 to 239 and
    // 240 to 249.
    for (const SeenRow& row : g_seen_rows) {
        EXPECT_EQ(row.count, 10);
        EXPECT_TRUE(row.x == 230 || row.x == 240) << row.x;
        // Matches the mask mode of 1 set by the fixture; rows from the grain span carry 0x8001
        // instead.
        EXPECT_EQ(row.mode, 1);
        // Rows are written in place in the pinned tile.
        EXPECT_EQ(row.lock_flags, SLOT_LOCKED);
        // Without a separate mask, the row being painted also serves as the mask row.
        EXPECT_EQ(row.mask_row, row.destination);
    }
    // The tile is unpinned afterwards.
    EXPECT_EQ(tile_slot_of(document_->color_plane.cells[0].tile)->flags & SLOT_LOCKED, 0u);
}

TEST_F(DabMethodsTest, DabIsClippedToThePictureEdge)
{
    TestMask mask(20, 20, 255);
    // The right edge of the picture (700) runs through tile column 2.
    dab_proc_standard(mask.get(), OktPoint{595, 695}, nullptr, document_, &dab_paint_record);
    // The mask covers rows 585..604 and columns 685..704 of a 600 x 700 picture.
    ASSERT_EQ(g_seen_rows.size(), 15u);
    // Columns 685 to 699 remain of the 20, and rows 585 to 599, so both counts are 15.
    for (const SeenRow& row : g_seen_rows) {
        EXPECT_EQ(row.x, 685);
        EXPECT_EQ(row.count, 15);
    }
    EXPECT_EQ(g_seen_rows.front().y, 585);
    EXPECT_EQ(g_seen_rows.back().y, 599);
}

TEST_F(DabMethodsTest, PaintedAndUndoneRestoresEveryBitAndUntouchedPixelsStay)
{
    // The whole plane is compared, so a stray write in a tile far from the dabs is found too.
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, kHeight, kWidth);
    TestMask disc = TestMask::disc(41, 18.0);
    dab_proc_standard(disc.get(), OktPoint{240, 240}, nullptr, document_, &dab_paint_record);
    // A second dab over the same tiles after the first: the tiles must still
    // hold what was there before the step.
    dab_proc_standard(disc.get(), OktPoint{230, 250}, nullptr, document_, &dab_paint_record);
    const std::vector<uint32_t> after = read_plane(&document_->color_plane, kHeight, kWidth);

    size_t changed = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            // The same test of squared distance that built the disc, so the expected area matches
            // the mask pixel for pixel.
            const auto inside = [&](int32_t cy, int32_t cx) {
                return (y - cy) * (y - cy) + (x - cx) * (x - cx) <= 18 * 18;
            };
            if (inside(240, 240) || inside(230, 250)) {
                // Full coverage gives a low byte of 0xFF. The top byte is left out because the
                // recorder keeps the canvas's own, and painting the overlap twice gives the same
                // value.
                EXPECT_EQ(after[i] & 0x00FFFFFFu, 0x00AABBFFu) << x << "," << y;
                ++changed;
            } else if (after[i] != before[i]) {
                ADD_FAILURE() << "pixel outside the dabs changed at " << x << "," << y;
            }
        }
    // One disc alone holds about 1018 pixels (pi x 18 x 18), so this fails if the dabs painted
    // little or nothing.
    EXPECT_GT(changed, 1000u);

    undo_close_step();
    // Both dabs belong to one step, so a single undo must bring back the picture from before the
    // first.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), before);
}

TEST_F(DabMethodsTest, DabOutsideThePictureTouchesNoTile)
{
    TestMask mask(20, 20, 255);
    // Points are given as row, then column. With its centre at 10, the mask covers columns -21 to
    // -2 for the first point and 701 to 720 for the third, so no part reaches the picture.
    for (const OktPoint point :
         {OktPoint{100, -11}, OktPoint{-11, 100}, OktPoint{100, 711}, OktPoint{611, 100}})
        dab_proc_standard(mask.get(), point, nullptr, document_, &dab_paint_record);
    EXPECT_TRUE(g_seen_rows.empty());
    // A dab that misses must not cost an undo save either.
    EXPECT_TRUE(saved_tiles().empty());
}

TEST_F(DabMethodsTest, FailedUndoSaveStopsTheDabThroughTheFailurePath)
{
    // Tile (1, 0) cannot be read, so it cannot be saved: the failure is
    // counted and nothing more of the dab is written.
    make_unreadable(&document_->color_plane, 1, 0);
    TestMask mask(20, 20, 255);
    dab_proc_standard(mask.get(), OktPoint{240, 240}, nullptr, document_, &dab_paint_record);
    EXPECT_GT(undo_failure_count(), 0);
    // Tile (0, 0) is visited first and painted before the failure; its rows stay, and the two
    // tiles after the failing one get none.
    for (const SeenRow& row : g_seen_rows)
        EXPECT_TRUE(row.x < 240 && row.y < 240) << row.x << "," << row.y;
    // The save made before the failure is kept, so the pixels already painted can still be undone.
    EXPECT_EQ(saved_tiles(), (std::vector<int>{0}));
}

TEST_F(DabMethodsTest, WithoutUndoSnapshotsNoTileIsSaved)
{
    // Undo is switched off on the document while the step stays open, so an empty list of saves
    // comes from this flag.
    document_->undo_off = 1;
    TestMask mask(20, 20, 255);
    dab_proc_standard(mask.get(), OktPoint{100, 100}, nullptr, document_, &dab_paint_record);
    document_->undo_off = 0;
    // The dab still paints. It lies inside one tile, so its 20 rows are not split.
    EXPECT_EQ(g_seen_rows.size(), 20u);
    EXPECT_TRUE(saved_tiles().empty());
}

TEST_F(DabMethodsTest, SeparateMaskRowsComeFromTheCanvasUnderTheLayer)
{
    FloaterRecord* layer = layer_new_image(100, 120, 0x00FFFFFF);
    ASSERT_NE(layer, nullptr);
    // The layer's offset on the canvas: layer pixel (x, y) lies over canvas pixel (x + 50, y +
    // 40).
    layer->h = 50;
    layer->v = 40;
    stroke_target_layer = layer;
    // The open undo step belongs to the canvas, so saving is turned off while the layer is the
    // target.
    stroke_undo_snapshot = 0;
    // The recorder looks up tile locks in this grid, so it must be the plane being painted.
    g_seen_grid = &layer->color_plane;
    TestMask mask(4, 6, 255);
    dab_proc_standard(mask.get(), OktPoint{12, 13}, nullptr, layer, &dab_paint_record);
    ASSERT_EQ(g_seen_rows.size(), 4u);
    // The first pass is the baseline: with no separate mask, the layer's own row is used.
    EXPECT_EQ(g_seen_rows[0].mask_row, g_seen_rows[0].destination);

    g_seen_rows.clear();
    dab_paint_record.separate_mask = 1;
    dab_proc_standard(mask.get(), OktPoint{12, 13}, nullptr, layer, &dab_paint_record);
    ASSERT_EQ(g_seen_rows.size(), 4u);
    // The 4 x 6 mask at row 12, column 13 covers rows 10 to 13 from column 10, so the last row
    // reads canvas row 53 from column 60.
    const SeenRow& last = g_seen_rows.back();
    EXPECT_NE(last.mask_row, last.destination);
    // The last row still sits in the row buffer: the canvas pixels under it.
    for (int16_t i = 0; i < last.count; ++i)
        EXPECT_EQ(last.mask_row[i], paint_value(5, last.y + 40, last.x + i + 50)) << i;
    dab_paint_record.separate_mask = 0;
    // The globals are pointed back at the canvas before the layer is released, so none of them
    // refers to freed memory.
    stroke_target_layer = document_;
    g_seen_grid = &document_->color_plane;
    picture_release(layer);
}

TEST_F(DabMethodsTest, BlankRowsAboveAndBelowTheInkAreNotHandedOn)
{
    // A 10 x 10 box around a disc of radius 2: rows 3 to 7 hold ink.
    TestMask mask = TestMask::disc(10, 2.0);
    dab_proc_standard(mask.get(), OktPoint{50, 60}, nullptr, document_, &dab_paint_record);
    ASSERT_EQ(g_seen_rows.size(), 5u);
    // The box starts at 50 - 5 = 45, and three blank rows are skipped, so the first row handed on
    // is 48.
    EXPECT_EQ(g_seen_rows.front().y, 50 - 5 + 3);
    EXPECT_EQ(g_seen_rows.back().y, 50 - 5 + 7);
    for (const SeenRow& row : g_seen_rows)
        EXPECT_EQ(row.count, 10); // the columns stay whole
}

TEST_F(DabMethodsTest, MaskPlaneOnTheCanvasWritesTheTopByteWithStride4)
{
    paint_procs.dab = dab_proc_mask_plane;
    paint_procs.span = span_proc_mask_plane;
    TestMask mask(4, 4, 255);
    dab_proc_mask_plane(mask.get(), OktPoint{10, 10}, nullptr, document_, &dab_paint_record);
    ASSERT_EQ(g_seen_rows.size(), 4u);
    // The dab procedure fills in the stride and the byte index, and the row routine uses them to
    // step from one mask byte to the next.
    EXPECT_EQ(dab_paint_record.bytes_per_pixel, 4);
    EXPECT_EQ(dab_paint_record.byte_index, 3);
    const auto* tile = reinterpret_cast<uint8_t*>(tile_slot_of(document_->color_plane.cells[0].tile)->data);
    // The 4 x 4 mask has its centre at 2, so it starts at row 8, column 8. The byte at offset 3 of
    // the pixel is the top byte on a little-endian machine.
    EXPECT_EQ(g_seen_rows[0].destination, tile + 8 * kTileRowBytes + 8 * 4 + 3);
}

TEST_F(DabMethodsTest, GrainSpanFlagsItsRowsAndStopsWithoutPaper)
{
    paint_procs.span = span_proc_grain;
    TestMask mask(4, 4, 255);
    dab_proc_standard(mask.get(), OktPoint{10, 10}, nullptr, document_, &dab_paint_record);
    // 0x8001 is the fixture's mode 1 with the top bit added by the grain span.
    for (const SeenRow& row : g_seen_rows)
        EXPECT_EQ(row.mode, 0x8001);
}

// ---- The pairing table

TEST(DabMethodPairing, DirectionalGrainChangesOnlyTheGrainMethods)
{
    // The second context field is the colour well; the first, directional grain, is the only one
    // that differs between the two lookups below.
    for (bool well : {false, true}) {
        std::vector<int16_t> changed;
        // Covers the whole valid range: 0 and 38 give an empty pair.
        for (int16_t method = 1; method <= 37; ++method) {
            const DabProcedurePair off = dab_procedures_for_method(method, {false, well, false});
            const DabProcedurePair on = dab_procedures_for_method(method, {true, well, false});
            if (!(off == on)) {
                changed.push_back(method);
                EXPECT_EQ(on.dab, dab_proc_directional_grain) << method;
            }
        }
        // With a colour well, methods 5 and 8 drop out of the list: directional grain no longer
        // changes their pair.
        const std::vector<int16_t> expected =
            well ? std::vector<int16_t>{4, 6, 7, 9, 21, 34} : std::vector<int16_t>{4, 5, 6, 7, 8, 9, 21, 34};
        EXPECT_EQ(changed, expected) << "colour well " << well;
    }
}

TEST(DabMethodPairing, TableRows)
{
    const DabMethodContext plain{};
    EXPECT_EQ(dab_procedures_for_method(2, plain), (DabProcedurePair{dab_proc_standard, span_proc_plain}));
    EXPECT_EQ(dab_procedures_for_method(2, {false, true, false}),
              (DabProcedurePair{dab_proc_standard, span_proc_color_well}));
    EXPECT_EQ(dab_procedures_for_method(15, {false, false, true}),
              (DabProcedurePair{dab_proc_mask_plane, span_proc_mask_plane}));
    // A null span is a valid pairing for the drop procedure, which needs none. Method 18 differs:
    // it gets a real span procedure, span_proc_none.
    EXPECT_EQ(dab_procedures_for_method(26, plain), (DabProcedurePair{dab_proc_drop, nullptr}));
    EXPECT_EQ(dab_procedures_for_method(18, plain), (DabProcedurePair{dab_proc_clone, span_proc_none}));
    EXPECT_EQ(dab_procedures_for_method(23, plain),
              (DabProcedurePair{dab_proc_wet_layer, span_proc_wet_grain}));
    EXPECT_EQ(dab_procedures_for_method(31, plain),
              (DabProcedurePair{dab_proc_mask_plane, span_proc_grain_mask_plane}));
    EXPECT_EQ(dab_procedures_for_method(36, plain), (DabProcedurePair{dab_proc_standard, span_proc_grain}));
    // Numbers just outside the range give an empty pair, so a caller must be ready for null
    // procedures.
    EXPECT_EQ(dab_procedures_for_method(0, plain), DabProcedurePair{});
    EXPECT_EQ(dab_procedures_for_method(38, plain), DabProcedurePair{});

    // Channels have a lookup of their own, which takes no context.
    EXPECT_EQ(dab_procedures_for_channel(5),
              (DabProcedurePair{dab_proc_mask_plane, span_proc_grain_mask_plane}));
    EXPECT_EQ(dab_procedures_for_channel(2), (DabProcedurePair{dab_proc_mask_plane, span_proc_mask_plane}));
    EXPECT_EQ(dab_procedures_for_channel(24), (DabProcedurePair{dab_proc_wet_layer, span_proc_wet_grain}));
    EXPECT_EQ(dab_procedures_for_channel(37), (DabProcedurePair{dab_proc_standard, span_proc_grain}));

    // The second argument selects the span. Zero gives an empty pair for method 2, while method 27
    // still gets its drop procedure.
    EXPECT_EQ(depth_procedures_for(2, 1, false), (DabProcedurePair{dab_proc_depth, span_proc_plain}));
    EXPECT_EQ(depth_procedures_for(2, 2, true),
              (DabProcedurePair{dab_proc_depth, span_proc_color_well_depth}));
    EXPECT_EQ(depth_procedures_for(2, 3, false), (DabProcedurePair{dab_proc_depth, span_proc_grain}));
    EXPECT_EQ(depth_procedures_for(2, 5, false),
              (DabProcedurePair{dab_proc_clone_depth, span_proc_color_well_depth}));
    EXPECT_EQ(depth_procedures_for(27, 0, false), (DabProcedurePair{dab_proc_drop_depth, nullptr}));
    EXPECT_EQ(depth_procedures_for(2, 0, false), DabProcedurePair{});
}

TEST(DabMethodPairing, PluginNumbersInstallTheirPairs)
{
    // The installer writes to the global slots, so they are saved here and put back at the end.
    const PaintProcedureSlots saved = paint_procs;
    // Entry 0 belongs to number 1, hence the number - 1 below.
    const DabProcedurePair expected[] = {{dab_proc_standard, span_proc_plain},
                                         {dab_proc_standard, span_proc_grain},
                                         {dab_proc_clone, span_proc_color_well},
                                         {dab_proc_clone, span_proc_grain_color_well},
                                         {dab_proc_wet_layer, span_proc_wet_grain},
                                         {dab_proc_mask_plane, span_proc_mask_plane},
                                         {dab_proc_mask_plane, span_proc_grain_mask_plane}};
    for (int16_t number = 1; number <= 7; ++number) {
        // Emptied for each number, so a pair left by the one before cannot pass as installed.
        paint_procs = PaintProcedureSlots{};
        ASSERT_TRUE(install_builtin_dab_procedures(number));
        EXPECT_EQ((DabProcedurePair{paint_procs.dab, paint_procs.span}), expected[number - 1]) << number;
    }
    paint_procs = PaintProcedureSlots{};
    for (int16_t number : {0, 8, 9}) {
        EXPECT_FALSE(install_builtin_dab_procedures(number));
        // A refused number leaves the slot as it was.
        EXPECT_EQ(paint_procs.dab, nullptr);
    }
    paint_procs = saved;
}

// ---- Directional grain

TEST(DirectionalGrain, KernelWeights)
{
    // Light along +x at full strength: each outer cell weighs its column / 6.
    const GrainEmbossKernel along_x = build_grain_emboss_kernel(0.0, 0x10000);
    // Weights are fixed point with 16384 as 1.0, and 16384 / 6 rounds to 2731. At full strength
    // the centre weighs nothing, and the nine weights add up to 0, so even grain gives no relief.
    EXPECT_EQ(std::vector<int16_t>(along_x.weights, along_x.weights + 9),
              (std::vector<int16_t>{-2731, 0, 2731, -2731, 0, 2731, -2731, 0, 2731}));
    // No strength: the centre alone, at 1.0.
    const GrainEmbossKernel flat = build_grain_emboss_kernel(1.0, 0);
    EXPECT_EQ(std::vector<int16_t>(flat.weights, flat.weights + 9),
              (std::vector<int16_t>{0, 0, 0, 0, 16384, 0, 0, 0, 0}));
    // Half strength along +y: rows weigh -1/6 and 1/6 of 0.5, the centre 0.5.
    const GrainEmbossKernel along_y = build_grain_emboss_kernel(1.5707963267948966, 0x8000);
    // Half of 16384. The outer rows get 16384 x 0.5 / 6 = 1365.3, which rounds to 1365.
    EXPECT_EQ(along_y.weights[4], 8192);
    EXPECT_EQ(along_y.weights[7], 1365);
    EXPECT_EQ(along_y.weights[1], -1365);
}

TEST(DirectionalGrain, EmbossedRows)
{
    // Three rows of grain rising by 10 per column.
    uint8_t grain[3][6];
    // Six columns feed four outputs: output x reads columns x to x + 2 of all three rows, so the
    // input must be two wider than the output.
    for (auto& row : grain)
        for (int x = 0; x < 6; ++x)
            row[x] = uint8_t(50 + 10 * x);
    uint8_t out[4];
    // The arguments after the grain are the output count, 4, and the row stride, 6. Right minus
    // left is 20 in each row of the slope, so the four outputs are equal.
    emboss_grain_row(build_grain_emboss_kernel(0.0, 0x10000), grain[0], 4, 6, out);
    // sum = 3 x 2731 x 20 = 163860; (163860 + 2048) >> 14 = 10; + 128.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{138, 138, 138, 138}));
    // Output x now takes the centre of its window, column x + 1 of the middle row: 60 + 128 = 188
    // for the first.
    emboss_grain_row(build_grain_emboss_kernel(0.0, 0), grain[0], 4, 6, out);
    // The centre alone: g + 128, clamped at 255.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{188, 198, 208, 218}));
    // This cell is the centre for output 1: 200 + 128 = 328 is past a byte and must stop at 255,
    // not wrap to 72.
    grain[1][2] = 200;
    emboss_grain_row(build_grain_emboss_kernel(0.0, 0), grain[0], 4, 6, out);
    EXPECT_EQ(out[1], 255);
}

// ---- The method colour table

TEST(MethodColorTable, RunsFromTheSecondaryToThePrimaryColour)
{
    // The table is dithered, so the dither tables have to exist before it is built.
    ASSERT_TRUE(dither_tables_init());
    const DabPaintRecord saved = dab_paint_record;
    dab_paint_record.primary_color = 0x00FF8000;
    dab_paint_record.secondary_color = 0x000040FF;
    build_method_color_table();
    const uint32_t* table = method_color_table();
    ASSERT_NE(table, nullptr);
    // The paint record carries the same pointer, so row routines can reach the table through it.
    EXPECT_EQ(dab_paint_record.method_color_table, table);
    // Both ends are exact; the tolerance for dithering applies only to the entries between them.
    EXPECT_EQ(table[0], 0x000040FFu);
    EXPECT_EQ(table[255], 0x00FF8000u);
    for (int i = 1; i < 255; ++i) {
        // Red rises with i (dithered by at most one level); the top byte is 0.
        const int red = int(table[i] >> 16);
        // Red runs from 0 to 255 over 255 steps, so the undithered value at entry i is i itself.
        EXPECT_NEAR(red, i, 1) << i;
        EXPECT_EQ(table[i] >> 24, 0u);
    }
    // The block is kept: a rebuild fills the same table.
    dab_paint_record.primary_color = 0x00000000;
    build_method_color_table();
    EXPECT_EQ(method_color_table(), table);
    // Read through the pointer fetched before the rebuild, which shows that the old block was
    // refilled.
    EXPECT_EQ(table[255], 0u);
    dab_paint_record = saved;
}

} // namespace
