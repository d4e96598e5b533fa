// Mask records and their values: user masks of a document, the storage
// layout, bilinear and wrapped reads, and layer masks made, copied, applied,
// taken from transparency, fitted and read through their row window.
#include <vector>

#include <gtest/gtest.h>

#include "layers/mask_records.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "tests/layers/mask_fixture.h"

namespace {

// The first byte is the length, followed by the characters with no terminator, so the name takes
// five bytes.
const uint8_t kName[] = {4, 'M', 'a', 's', 'k'};

// Takes x before y, while the grid call takes the row first. A failed ASSERT ends this helper
// only; the calling test goes on.
void put_value(MaskRecord* mask, int16_t x, int16_t y, uint8_t value)
{
    ASSERT_TRUE(tile_grid_put_byte_row(&mask->mask_pixels, y, x, 1, &value));
}

using UserMasks = MaskTest;

TEST_F(UserMasks, ANewMaskHasTheDefaultsReadsZeroAndFullAfterFillingThePicture)
{
    MaskRecord* mask = add_user_mask(document_, document_, kName);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->viewMasked, 0);
    EXPECT_EQ(mask->mask_visible, 0);
    EXPECT_EQ(mask->mask_opacity, 0x8000);
    EXPECT_EQ(mask->mask_color, 0xFFFF0000u);
    EXPECT_EQ(std::vector<uint8_t>(mask->mask_name, mask->mask_name + 5),
              std::vector<uint8_t>(kName, kName + 5));
    EXPECT_EQ(user_masks_of(document_), std::vector<MaskRecord*>{mask});
    // The row starts as ones, so the zeros expected below must have been written by the read.
    std::vector<uint8_t> row(kWidth, 1);
    // Tiles are 240 rows high: row 239 is the last of the first tile, and row 240, read after the
    // fill, is the first of the next.
    for (int16_t y : {int16_t(0), int16_t(239), int16_t(kHeight - 1)}) {
        mask_read_row(mask, y, 0, kWidth, row.data());
        EXPECT_EQ(row, std::vector<uint8_t>(kWidth, 0)) << y;
    }
    fill_mask_rect_full(mask, OktRect{0, 0, kHeight, kWidth});
    for (int16_t y : {int16_t(0), int16_t(240), int16_t(kHeight - 1)}) {
        mask_read_row(mask, y, 0, kWidth, row.data());
        EXPECT_EQ(row, std::vector<uint8_t>(kWidth, 255)) << y;
    }
}

TEST_F(UserMasks, ColumnsAreFourToAnElementAndNineHundredSixtyToATile)
{
    MaskRecord* mask = add_user_mask(document_, document_, kName);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->mask_pixels.columns, 3); // (2000 + 3) / 4 = 500 elements: three tiles
    // Column 961 is 960 + 1, so it falls on the second byte of the second tile.
    put_value(mask, 961, 5, 0xAB);
    TileSlotHandle tile = tile_grid_get_tile(&mask->mask_pixels, 1, 0, 0, 0);
    ASSERT_NE(tile, nullptr);
    // The same value is read as a byte in memory and as bits 8 to 15 of its element, which pins
    // the layout to little-endian order.
    const auto* bytes = reinterpret_cast<const uint8_t*>(tile_slot_of(tile)->data);
    EXPECT_EQ(bytes[1 + 960 * 5], 0xAB); // tile column 1, byte 1 of row 5
    // Element 0 of that row, second byte from the least significant.
    EXPECT_EQ((tile_slot_of(tile)->data[240 * 5] >> 8) & 0xFF, 0xABu);
}

TEST_F(UserMasks, AThirtyThirdMaskIsRefusedWithANote)
{
    for (int i = 0; i < kMaxUserMasks; ++i)
        ASSERT_NE(add_user_mask(document_, document_, kName), nullptr) << i;
    // The log is emptied after the allowed masks are made, so the single entry expected below
    // belongs to the refused one.
    clear_alert_log();
    EXPECT_EQ(add_user_mask(document_, document_, kName), nullptr);
    EXPECT_EQ(user_masks_of(document_).size(), size_t(kMaxUserMasks));
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log().back().index, kAlertTooManyMasks);
}

TEST_F(UserMasks, RemovingAndFreeingEmptyTheListAndGiveTheMemoryBack)
{
    free_channels_and_masks(document_); // the new document's composite node goes too
    // The baseline is taken after the composite's node is gone, so later frees can't hide a leak.
    const int64_t before = OktLiveBytes();
    MaskRecord* first = add_user_mask(document_, document_, kName);
    MaskRecord* second = add_user_mask(document_, document_, kName);
    ASSERT_NE(second, nullptr);
    // Removing the first mask must leave the second linked, and removing both has to return the
    // records and their grids to reach the baseline again.
    remove_user_mask(document_, first);
    EXPECT_EQ(user_masks_of(document_), std::vector<MaskRecord*>{second});
    remove_user_mask(document_, second);
    EXPECT_EQ(OktLiveBytes(), before);
    ASSERT_NE(add_user_mask(document_, document_, kName), nullptr);
    free_channels_and_masks(document_);
    EXPECT_TRUE(user_masks_of(document_).empty());
    EXPECT_TRUE(list_is_empty(&document_->channels)) << "the composite's node too";
    EXPECT_EQ(document_->current_channel, nullptr);
}

TEST_F(UserMasks, NoMemoryForTheGridMakesNothing)
{
    const int64_t before = OktLiveBytes();
    // The budget has room for the record and 8 bytes more, so the record can be made but its grid
    // can't. The failure then has to undo a half-made mask.
    OktSetMemoryBudget(before + int64_t(sizeof(MaskRecord)) + 8);
    EXPECT_EQ(add_user_mask(document_, document_, kName), nullptr);
    // Zero lifts the limit. It is done before the checks so that nothing after this line runs
    // short of memory.
    OktSetMemoryBudget(0);
    EXPECT_TRUE(user_masks_of(document_).empty());
    EXPECT_EQ(OktLiveBytes(), before);
}

// Coordinates are 16.16 and a pixel's own value lies at its centre, n + 0x8000. At 10.75 the
// distance from the centre of column 10 is a quarter, so values 0 and 100 give 25.
TEST_F(UserMasks, BilinearSamplesBetweenPixelCentresWithTheLowFractionBitDropped)
{
    MaskRecord* mask = add_user_mask(document_, document_, kName);
    ASSERT_NE(mask, nullptr);
    put_value(mask, 10, 10, 0);
    put_value(mask, 11, 10, 100);
    put_value(mask, 10, 11, 200);
    put_value(mask, 11, 11, 255);
    struct Case {
        int32_t x, y;
        uint32_t value;
    };
    const Case cases[] = {
        {(10 << 16) + 0x8000, (10 << 16) + 0x8000, 0},   // the centre of A
        {(11 << 16) + 0x8000, (10 << 16) + 0x8000, 100}, // the centre of B
        {(10 << 16) + 0xC000, (10 << 16) + 0x8000, 25},  // a quarter towards B
        {(10 << 16) + 0x8000, (11 << 16) + 0x0000, 100}, // half way towards C
        // Half way each way: left 100, right 100 + 77, 100 + (77 x 0x8000 >> 16).
        {11 << 16, 11 << 16, 138},
    };
    // The result carries the value in its top byte, and the comparison also requires the lower 24
    // bits to be zero.
    for (const Case& c : cases)
        EXPECT_EQ(sample_mask_bilinear(document_, mask, c.x, c.y), c.value << 24) << c.x << "," << c.y;
}

TEST_F(UserMasks, BilinearClampsToTheDocumentAndToZeroOnAOnePixelPicture)
{
    MaskRecord* mask = add_user_mask(document_, document_, kName);
    ASSERT_NE(mask, nullptr);
    put_value(mask, kWidth - 1, kHeight - 1, 77);
    // Clamped to 1998 + 0xFFFF / 65536 on both axes, the dropped low bit
    // keeps it just short of the corner: 77 x 0xFFFE >> 16 twice.
    EXPECT_EQ(sample_mask_bilinear(document_, mask, kWidth << 16, kHeight << 16) >> 24, 75u);
    put_value(mask, 0, 0, 90);
    // A position left of and above the picture is clamped to its first pixel with no fraction, so
    // 90 comes back exactly.
    EXPECT_EQ(sample_mask_bilinear(document_, mask, -5 << 16, -5 << 16) >> 24, 90u);

    DocumentRecord* narrow = picture_new_default(1, 1, nullptr, 0x00FFFFFF, 0);
    ASSERT_NE(narrow, nullptr);
    MaskRecord* dot = add_user_mask(narrow, narrow, kName);
    ASSERT_NE(dot, nullptr);
    put_value(dot, 0, 0, 140);
    // The tile is larger than the picture, so these values can be stored. A sample that blended
    // past the edge would fall below 140.
    put_value(dot, 1, 0, 10); // beyond the picture: never read
    put_value(dot, 0, 1, 10);
    // The same number serves for both axes and runs from far left of the single pixel to far right
    // of it.
    for (int32_t x : {-100000, 0, 0x8000, 0xFFFF, 0x40000})
        EXPECT_EQ(sample_mask_bilinear(narrow, dot, x, x) >> 24, 140u) << x;
    picture_release(narrow);
}

TEST_F(UserMasks, WrappedReadsClampOrWrapByTheEdgeMode)
{
    MaskRecord* mask = add_user_mask(document_, document_, kName);
    ASSERT_NE(mask, nullptr);
    put_value(mask, 0, 0, 11);
    put_value(mask, kWidth - 1, kHeight - 1, 22);
    put_value(mask, 5, 7, 33);
    // With wrapping off, positions outside are held at the nearest corner, here the first pixel
    // and then the last.
    EXPECT_EQ(read_mask_value_wrapped(document_, mask, -3, -9) >> 24, 11u);
    EXPECT_EQ(read_mask_value_wrapped(document_, mask, 30000, 30000) >> 24, 22u);
    document_->wrap_on = 1;
    document_->wrap_kind = 1;
    // One width too far right and one height too far up wrap back to column 5, row 7.
    EXPECT_EQ(read_mask_value_wrapped(document_, mask, 5 + kWidth, 7 - kHeight) >> 24, 33u);
    EXPECT_EQ(read_mask_value_wrapped(document_, mask, -1, -1) >> 24, 22u);
    // Without a mask the read gives 0 instead of failing.
    EXPECT_EQ(read_mask_value_wrapped(document_, nullptr, 0, 0), 0u);
}

using LayerMasks = MaskTest;

TEST_F(LayerMasks, ANewMaskCoversBothRectanglesRelativeToItsFloater)
{
    // The rectangle is top, left, bottom, right, so the floater starts 20 rows above the canvas
    // and 30 columns into it.
    FloaterRecord* floater = add_floater(OktRect{-20, 30, 80, 130});
    ASSERT_TRUE(create_layer_mask_over_floater(floater, OktRect{0, 0, kHeight, kWidth}, 255));
    EXPECT_FALSE(create_layer_mask_over_floater(floater, OktRect{0, 0, 1, 1}, 0)) << "one layer mask only";
    auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    // The mask spans the union of the floater and the given rectangle: the floater supplies the
    // top of -20, the canvas the other sides.
    EXPECT_EQ(mask->GetBounds(), (OktRect{-20, 0, kHeight, kWidth}));
    EXPECT_EQ(mask->layer_mask_fit_bounds, floater->bounds);
    // The rectangle is kept relative to the floater's corner at row -20, column 30: the top is -20
    // + 20 = 0 and the left 0 - 30 = -30.
    EXPECT_EQ(mask->layer_mask_rect, (OktRect{0, -30, kHeight + 20, kWidth - 30}));
    // This is the reverse view, the floater inside the mask's own coordinates, where the mask's
    // corner is 0, 0.
    EXPECT_EQ(mask->GetOriginRect(), (OktRect{0, 30, 100, 130}));
    EXPECT_EQ(mask->layer_mask_flag, 1);
    EXPECT_EQ(mask->layer_mask_enabled, 1);
    EXPECT_EQ(mask->layer_mask_fill, 255);
    EXPECT_EQ(mask->viewMasked, 1);
    EXPECT_EQ(mask->mask_opacity, 0x8000);
    EXPECT_EQ(mask->mask_color, 0xFFFF0000u);
    EXPECT_EQ(layer_mask_at(floater, 50, 50), 255);
    EXPECT_EQ(applied_layer_mask(floater), mask);
    // Switching the mask off keeps the record; the lookup for drawing just no longer returns it.
    mask->layer_mask_enabled = 0;
    EXPECT_EQ(applied_layer_mask(floater), nullptr);
}

TEST_F(LayerMasks, ApplyingScalesTransparencyWithAShiftSoFullWhiteLeavesOne)
{
    FloaterRecord* floater = add_floater(OktRect{0, 0, 10, 10});
    // The top byte is transparency, with 0 opaque and 255 clear.
    put_pixel(floater, 1, 0, 0x80123456);
    put_pixel(floater, 2, 0, 0xFF123456);
    ASSERT_TRUE(create_layer_mask_over_floater(floater, floater->bounds, 255));
    put_layer_mask(floater, 3, 0, 128);
    put_layer_mask(floater, 4, 0, 0);
    ASSERT_TRUE(apply_layer_mask_to_pixels(floater));
    // The result is 255 - ((255 - transparency) x mask >> 8). Shifting by 8 divides by 256, not
    // 255, so 255 x 255 >> 8 is 254 and an opaque pixel under a full mask ends at 1.
    EXPECT_EQ(pixel_at(floater, 0, 0), 0x01336699u) << "opaque under 255: transparency 1";
    EXPECT_EQ(pixel_at(floater, 1, 0) >> 24, 255u - ((127u * 255u) >> 8));
    EXPECT_EQ(pixel_at(floater, 2, 0), 0xFF123456u) << "clear stays clear";
    // Opaque under mask 128: 255 x 128 >> 8 = 127, so the transparency becomes 128.
    EXPECT_EQ(pixel_at(floater, 3, 0) >> 24, 255u - ((255u * 128u) >> 8));
    EXPECT_EQ(pixel_at(floater, 4, 0) >> 24, 255u);
    FloaterRecord* bare = add_floater(OktRect{0, 0, 4, 4});
    // A floater with no layer mask has nothing to apply, and the call reports that as false.
    EXPECT_FALSE(apply_layer_mask_to_pixels(bare));
}

TEST_F(LayerMasks, FromTransparencyTakesTheInverseAndMakesTheFloaterOpaque)
{
    FloaterRecord* floater = add_floater(OktRect{5, 5, 15, 15});
    put_pixel(floater, 6, 5, 0x80123456);
    put_pixel(floater, 7, 5, 0xFF123456);
    ASSERT_TRUE(layer_mask_from_transparency(floater, floater, document_->bounds, true));
    EXPECT_EQ(static_cast<LayerMaskRecord*>(floater->layer_mask)->layer_mask_fill, 0);
    // The mask value is 255 minus the transparency: 255 - 128 = 127. The pixel then becomes
    // opaque, since the mask now carries the transparency.
    EXPECT_EQ(layer_mask_at(floater, 6, 5), 127);
    EXPECT_EQ(pixel_at(floater, 6, 5), 0x00123456u);
    EXPECT_EQ(layer_mask_at(floater, 7, 5), 0);
    // A fully clear pixel is the exception: it gets mask 0 and keeps its own transparency of 255.
    EXPECT_EQ(pixel_at(floater, 7, 5), 0xFF123456u);
    EXPECT_EQ(layer_mask_at(floater, 5, 5), 255);
    EXPECT_EQ(layer_mask_at(floater, 100, 100), 0) << "outside the floater: the fill";
}

TEST_F(LayerMasks, ACopyLandsAtTheSourcePlaceAndSharingIsNothingToDo)
{
    FloaterRecord* source = add_floater(OktRect{10, 10, 30, 30});
    ASSERT_TRUE(create_layer_mask_over_floater(source, document_->bounds, 200));
    put_layer_mask(source, 12, 14, 9);
    FloaterRecord* copy = add_floater(OktRect{10, 10, 30, 30});
    ASSERT_TRUE(copy_layer_mask(source, copy, document_->bounds));
    // The copy owns its own record, so a later change to one floater's mask doesn't touch the
    // other's.
    ASSERT_NE(copy->layer_mask, source->layer_mask);
    EXPECT_EQ(layer_mask_at(copy, 12, 14), 9);
    EXPECT_EQ(layer_mask_at(copy, 13, 14), 200);
    // A wider rectangle reaching up and left: rows land at their own place.
    FloaterRecord* wide = add_floater(OktRect{10, 10, 30, 30});
    // The copy's mask begins 50 rows and 40 columns before the source's, so the value at column
    // 12, row 14 has to land at column 52, row 64 of the new grid. Rows copied without that shift
    // would show up at the wrong place.
    ASSERT_TRUE(copy_layer_mask(source, wide, OktRect{-50, -40, 20, 20}));
    EXPECT_EQ(static_cast<LayerMaskRecord*>(wide->layer_mask)->GetBounds(),
              (OktRect{-50, -40, kHeight, kWidth}));
    EXPECT_EQ(layer_mask_at(wide, 12, 14), 9);
    // Source and target are the same floater here, which counts as done; a source without a mask,
    // below, is a failure.
    EXPECT_TRUE(copy_layer_mask(copy, copy, document_->bounds));
    FloaterRecord* bare = add_floater(OktRect{0, 0, 4, 4});
    EXPECT_FALSE(copy_layer_mask(bare, copy, document_->bounds));
}

TEST_F(LayerMasks, APureMoveKeepsTheValuesWithTheFloaterAndGrowsOverTheCanvas)
{
    FloaterRecord* floater = add_floater(OktRect{10, 10, 50, 50});
    ASSERT_TRUE(create_layer_mask_over_floater(floater, document_->bounds, 255));
    put_layer_mask(floater, 20, 30, 5);
    // The floater moves 10 right and 20 down with its size unchanged, so a value at 20, 30 must be
    // found at 30, 50 after the fit.
    OktOffsetRect(&floater->bounds, 10, 20);
    floater->h += 10;
    floater->v += 20;
    ASSERT_TRUE(fit_layer_mask_to_bounds(floater, document_->bounds));
    auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    EXPECT_EQ(layer_mask_at(floater, 30, 50), 5);
    EXPECT_EQ(mask->layer_mask_fit_bounds, floater->bounds);
    const OktRect bounds = mask->GetBounds();
    // After the move the mask would start at column 10, row 20, so it has to grow back to the
    // canvas corner while keeping the part that now sticks out on the right.
    EXPECT_TRUE(bounds.left <= 0 && bounds.top <= 0 && bounds.right >= kWidth + 10 &&
                bounds.bottom >= kHeight);
    EXPECT_EQ(layer_mask_at(floater, 0, 0), 255) << "the grown part reads the fill";
    EXPECT_TRUE(fit_layer_mask_to_bounds(floater, document_->bounds)) << "fitted already";
}

TEST_F(LayerMasks, AGrownFloaterGetsWholeTilesAndAFailedFitChangesNothing)
{
    FloaterRecord* floater = add_floater(OktRect{10, 10, 50, 50});
    ASSERT_TRUE(create_layer_mask_over_floater(floater, floater->bounds, 255));
    put_layer_mask(floater, 20, 30, 5);
    auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    // A plain copy of the record, kept to compare its rectangles and its grid pointer after the
    // failed fit.
    const LayerMaskRecord before = *mask;
    // The right edge goes past the 960 columns that one tile holds, so the grid must gain tiles.
    floater->bounds = OktRect{10, 10, 50, 1200};
    const int64_t live = OktLiveBytes();
    // Sixteen bytes are too few for new tiles, so the fit fails and must leave the rectangles and
    // the grid as they were.
    OktSetMemoryBudget(live + 16);
    EXPECT_FALSE(fit_layer_mask_to_bounds(floater, document_->bounds));
    OktSetMemoryBudget(0);
    EXPECT_EQ(mask->layer_mask_rect, before.layer_mask_rect);
    EXPECT_EQ(mask->layer_mask_fit_bounds, before.layer_mask_fit_bounds);
    EXPECT_EQ(mask->mask_pixels.cells, before.mask_pixels.cells);
    ASSERT_TRUE(fit_layer_mask_to_bounds(floater, document_->bounds));
    const OktRect bounds = mask->GetBounds();
    EXPECT_EQ(bounds.left, 10);
    // The bound is checked with "at least" because growth goes by whole tiles and may end beyond
    // 1200.
    EXPECT_GE(bounds.right, 1200);
    EXPECT_EQ(layer_mask_at(floater, 20, 30), 5);
    // Grown to the left: a new grid, the values at their place.
    floater->bounds = OktRect{10, -500, 50, 1200};
    ASSERT_TRUE(fit_layer_mask_to_bounds(floater, document_->bounds));
    EXPECT_EQ(mask->GetBounds().left, -500);
    EXPECT_EQ(layer_mask_at(floater, 20, 30), 5);
}

TEST_F(LayerMasks, TheRowWindowHoldsTheMaskWhereItReachesAndTheFillElsewhere)
{
    FloaterRecord* floater = add_floater(OktRect{100, 100, 140, 140});
    ASSERT_TRUE(create_layer_mask(floater, floater->bounds, floater->bounds, 40));
    put_layer_mask(floater, 100, 100, 7);
    auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    // The fill is changed after the mask was made with 40, so a 90 in the window can only come
    // from outside the mask.
    mask->layer_mask_fill = 90;
    // The arguments are the row and then the column of the window's first value. Column 100, row
    // 100 is then at row 10, place 20 of the window.
    const uint8_t* window = mask->GetRow(90, 80);
    EXPECT_EQ(window[0], 90);
    EXPECT_EQ(window[10 * 960 + 20], 7);
    EXPECT_EQ(window[10 * 960 + 21], 40);
    // Row 50 of the window is row 140, the first below the mask, so it holds the fill.
    EXPECT_EQ(window[50 * 960 + 20], 90);
    const uint8_t* again = mask->GetRow(100, 100);
    // The second call overwrites what the first one returned, so a caller must finish with a
    // window before asking for the next.
    EXPECT_EQ(again, window) << "one shared window";
    EXPECT_EQ(again[0], 7);
}

// The window is 960 values wide and 240 rows deep: a mask that covers it
// fills every row of it, down to the last value of its last row.
TEST_F(LayerMasks, TheRowWindowHoldsAllItsRows)
{
    // At 300 rows by 1000 columns the mask is larger than the window both ways, so no fill shows
    // in it.
    FloaterRecord* floater = add_floater(OktRect{0, 0, 300, 1000});
    ASSERT_TRUE(create_layer_mask(floater, floater->bounds, floater->bounds, 40));
    // Row 235 lies near the end and row 239 is the last, so a window filled short of its depth
    // would miss them.
    put_layer_mask(floater, 700, 235, 9);
    put_layer_mask(floater, 959, 239, 11);
    const uint8_t* window = static_cast<LayerMaskRecord*>(floater->layer_mask)->GetRow(0, 0);
    EXPECT_EQ(window[235 * 960 + 700], 9);
    EXPECT_EQ(window[239 * 960 + 959], 11);
    // The neighbour keeps the mask's own 40, so the value before was placed exactly and not
    // smeared.
    EXPECT_EQ(window[239 * 960 + 958], 40);
}

TEST_F(LayerMasks, ResizingScalesBothRectanglesToTheNearest)
{
    LayerMaskRecord mask;
    mask.layer_mask_fit_bounds = OktRect{3, 5, 11, 21};
    mask.layer_mask_rect = OktRect{-1, -3, 7, 9};
    mask.Resize(1.5);
    // Halves round away from zero: 3 x 1.5 = 4.5 gives 5, and 5 x 1.5 = 7.5 gives 8.
    EXPECT_EQ(mask.layer_mask_fit_bounds, (OktRect{5, 8, 17, 32}));
    // Negative sides follow the same rule: -1.5 gives -2 and -4.5 gives -5, where adding a half
    // and rounding down would give -1 and -4.
    EXPECT_EQ(mask.layer_mask_rect, (OktRect{-2, -5, 11, 14}));
}

} // namespace
