// The flips of the canvas, of a rectangle of it and of an image floater,
// each undone and redone; the row kernels against each other; the
// checkerboard; and Fill through the area fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color/current_colors.h"
#include "layers/channel_list.h"
#include "layers/fill_flip.h"
#include "layers/fill_flip_internal.h"
#include "layers/mask_records.h"
#include "raster/undo/undo_kinds.h"
#include "raster/vector_switch.h"
#include "shapes/paths/path_record.h"
#include "shell/alerts.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/shapes/paths/path_test_support.h"
#include "tests/support/not_available_notes.h"

namespace {

using namespace floater_drops_test;

// Both odd, so each flip has a middle line that maps to itself.
constexpr int16_t kHeight = 5, kWidth = 7;

// Every colour different; the mask byte a pattern of its own.
uint32_t colour_at(int32_t x, int32_t y)
{
    // Column + 1 in the red byte and row + 1 in the green one, so a misplaced pixel tells where it
    // came from: (6, 4) is 0x070533.
    return uint32_t(0x10000 * (x + 1) + 0x100 * (y + 1) + 0x33);
}
uint32_t mask_at(int32_t x, int32_t y)
{
    // The pattern is not symmetric: in row 0 the byte is 0 at x = 0 but 0xFF at its mirror x = 6,
    // so a mask byte that moved with its colour would be noticed.
    return uint32_t((x * 3 + y * 5) % 4 == 0 ? 0 : 0xFF) << 24;
}

class Flip : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_document(kHeight, kWidth, [](int32_t x, int32_t y) { return colour_at(x, y) | mask_at(x, y); });
        g_front_document = document_;
        // Some tests count the alerts, so those of earlier tests must be gone.
        clear_alert_log();
    }
    // Whether the canvas shows colour_at(mirror(x, y)) inside `rect` and
    // colour_at(x, y) outside it, every mask byte where it was.
    void expect_canvas(OktRect rect, bool horizontal)
    {
        for (int16_t y = 0; y < kHeight; ++y)
            for (int16_t x = 0; x < kWidth; ++x) {
                // The rectangle is half open. An empty one holds no pixel, so passing OktRect{}
                // asks for the untouched canvas, whichever direction is given.
                const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                int32_t sx = x, sy = y;
                // The mirror stays within the rectangle: with left 2 and right 6, column 2 takes
                // its colour from 2 + 6 - 1 - 2 = 5 and column 5 from 2.
                if (inside && horizontal)
                    sx = rect.left + rect.right - 1 - x;
                if (inside && !horizontal)
                    sy = rect.top + rect.bottom - 1 - y;
                EXPECT_EQ(pixel(document_, x, y), colour_at(sx, sy) | mask_at(x, y)) << x << "," << y;
            }
    }
    UndoRecord* newest() const { return undo_record_of(document_->undo_list.next); }
};

TEST_F(Flip, HorizontalWithoutASelectionMirrorsTheWholeCanvas)
{
    flip_horizontal();
    expect_canvas(OktRect{0, 0, kHeight, kWidth}, true);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenFlipHorizontal});
    ASSERT_TRUE(undo_perform(0));
    expect_canvas(OktRect{}, true);
    ASSERT_TRUE(redo_perform());
    expect_canvas(OktRect{0, 0, kHeight, kWidth}, true);
}

// Five rows: the middle one stays.
TEST_F(Flip, VerticalOfAnOddHeightKeepsTheMiddleRow)
{
    flip_vertical();
    expect_canvas(OktRect{0, 0, kHeight, kWidth}, false);
    // Row 2 maps to 0 + 5 - 1 - 2 = 2, itself.
    EXPECT_EQ(pixel(document_, 3, 2), colour_at(3, 2) | mask_at(3, 2));
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenFlipVertical});
}

TEST_F(Flip, ARectangularSelectionStaysWhereItIs)
{
    // Top, left, bottom, right: rows 1 to 3 and columns 2 to 5, away from every edge so that
    // spilling over any side would show.
    const OktRect rect{1, 2, 4, 6};
    document_->selection_rect = rect;
    document_->rect_selection = 1;
    document_->has_selection = 1;
    flip_horizontal();
    expect_canvas(rect, true);
    EXPECT_EQ(document_->selection_rect, rect);
    // Undo brings back the pixels and the selection remains in force, so the vertical flip starts
    // from the original picture and works on the same rectangle.
    ASSERT_TRUE(undo_perform(0));
    flip_vertical();
    expect_canvas(rect, false);
}

TEST_F(Flip, AnImageFloaterIsReplacedByItsMirror)
{
    FloaterRecord* layer = add_layer(&document_->floaters, 2, 1, 3, 4, [](int32_t x, int32_t y) {
        return x == 0 ? 0xFF000000u : uint32_t(0x100 * x + y);
    });
    ASSERT_NE(layer, nullptr);
    layer->selected = 1;
    set_current_floater(document_, layer);
    // Leaves the flip's own token as the only one to be counted below.
    clear_recorded_tokens();
    flip_horizontal();
    const std::vector<FloaterRecord*> after = children(document_);
    ASSERT_EQ(after.size(), 1u);
    FloaterRecord* copy = after[0];
    // The flip makes a new record and puts it in the list, so a pointer to the floater taken
    // before a flip no longer names what is in the document.
    EXPECT_NE(copy, layer);
    EXPECT_EQ(document_->current_floater, copy);
    EXPECT_EQ(copy->bounds, layer->bounds);
    EXPECT_EQ(newest()->kind, UNDO_OBJECTS);
    // Layer column x shows at column 3 - x, its transparency with it.
    for (int16_t y = 1; y < 4; ++y)
        for (int16_t x = 2; x < 6; ++x) {
            uint32_t value = 0;
            // Reads at document coordinates less the copy's own h and v, so the check holds
            // wherever the copy's origin lies.
            ASSERT_TRUE(
                tile_grid_get_row(&copy->color_plane, int16_t(y - copy->v), int16_t(x - copy->h), 1, &value));
            // The layer starts at document column 2 and is four wide: column 5 shows layer column
            // 0, the clear one, and column 2 shows layer column 3.
            const int32_t lx = 3 - (x - 2), ly = y - 1;
            EXPECT_EQ(value, lx == 0 ? 0xFF000000u : uint32_t(0x100 * lx + ly)) << x << "," << y;
        }
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenFlipHorizontal});
    ASSERT_TRUE(undo_perform(0));
    // The pointers are compared, not the contents: Undo puts back the very record that was
    // replaced and Redo the very copy, so the step has to keep the absent one alive.
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{layer});
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(children(document_), std::vector<FloaterRecord*>{copy});
}

// A group of image floaters flips child by child, each about its own bounds.
TEST_F(Flip, AGroupOfImageFloatersFlipsEachChild)
{
    FloaterRecord* group = add_record<FloaterRecord>(&document_->floaters, kFloaterGroup, OktRect{});
    FloaterRecord* a =
        add_layer(&group->floaters, 0, 0, 1, 2, [](int32_t x, int32_t) { return uint32_t(x + 1); });
    FloaterRecord* b =
        add_layer(&group->floaters, 3, 2, 1, 3, [](int32_t x, int32_t) { return uint32_t(x + 10); });
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    group->selected = 1;
    set_current_floater(document_, group);
    clear_recorded_tokens();
    flip_horizontal();
    const std::vector<FloaterRecord*> kids = children(group);
    ASSERT_EQ(kids.size(), 2u);
    // Child a held 1, 2 and now starts with 2 at its old place. Mirrored about the six columns
    // that both children span, it would have landed in columns 4 and 5 instead.
    EXPECT_EQ(pixel(kids[0], int16_t(0 - kids[0]->h), int16_t(0 - kids[0]->v)), 2u);
    EXPECT_EQ(pixel(kids[1], int16_t(3 - kids[1]->h), int16_t(2 - kids[1]->v)), 12u);
    EXPECT_EQ(pixel(kids[1], int16_t(5 - kids[1]->h), int16_t(2 - kids[1]->v)), 10u);
    // One token for the whole group, not one for each child.
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenFlipHorizontal});
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(children(group), (std::vector<FloaterRecord*>{a, b}));
}

// With a document mask the current channel, the mask flips, not the picture.
TEST_F(Flip, TheCurrentMaskChannelFlipsInsteadOfThePicture)
{
    // A length byte followed by the characters. The mask and its channel node are given the same
    // name.
    static const uint8_t kName[] = {1, 'M'};
    MaskRecord* mask = add_user_mask(document_, document_, kName);
    ASSERT_NE(mask, nullptr);
    ChannelNode* node = add_channel_node(document_, document_, kChannelKindDocumentMask, kName, mask);
    ASSERT_NE(node, nullptr);
    select_channel(document_, node);
    uint32_t row[kWidth];
    for (int16_t x = 0; x < kWidth; ++x)
        row[x] = uint32_t(x * 10);
    // The values sit in the low byte of each word, so lane 0 is read; they go to row 1 of the
    // mask.
    mask_write_row_from_lane(mask, 1, 0, kWidth, row, 0);
    flip_horizontal();
    uint8_t values[kWidth] = {};
    mask_read_row(mask, 1, 0, kWidth, values);
    // Column 0 now holds 60, which was written at column 6.
    for (int16_t x = 0; x < kWidth; ++x)
        EXPECT_EQ(values[x], (kWidth - 1 - x) * 10) << x;
    expect_canvas(OktRect{}, true);
    ASSERT_TRUE(undo_perform(0));
    mask_read_row(mask, 1, 0, kWidth, values);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[kWidth - 1], (kWidth - 1) * 10);
}

// The depth plane mirrors with the colours, whole values.
TEST_F(Flip, TheDepthPlaneMirrorsWithTheColours)
{
    ASSERT_TRUE(tile_grid_init(&document_->third_plane, document_, kWidth, kHeight, 0x8000, kElementInt32, 1,
                               0.0, 0.0));
    for (int16_t y = 0; y < kHeight; ++y)
        for (int16_t x = 0; x < kWidth; ++x) {
            // The row and the column are packed into the value, so one reading tells which element
            // arrived.
            const uint32_t depth = uint32_t(0xAB000000u | (y << 8) | x);
            ASSERT_TRUE(tile_grid_put_row(&document_->third_plane, y, x, 1, &depth));
        }
    ASSERT_TRUE(flip_canvas_area(document_, OktRect{0, 0, kHeight, kWidth}, false));
    ASSERT_TRUE(flip_canvas_area(document_, OktRect{0, 0, kHeight, kWidth}, true));
    uint32_t depth = 0;
    ASSERT_TRUE(tile_grid_get_row(&document_->third_plane, 1, 2, 1, &depth));
    // Both directions are applied one after the other, so a single element checks both: (2, 1) now
    // holds what was at column 4, row 3.
    EXPECT_EQ(depth, uint32_t(0xAB000000u | ((kHeight - 2) << 8) | (kWidth - 3)));
}

// A mask-shaped selection floats first; the floater is what flips.
TEST_F(Flip, AMaskShapedSelectionFlipsAsAFloatingSelection)
{
    // The selection is set up as a traced marquee, without the rectangular flag, so the flip can't
    // simply mirror a rectangle of the canvas.
    document_->marquee_bounds = OktRect{0, 0, kHeight, kWidth};
    document_->marquee_traced = 1;
    document_->has_selection = 1;
    document_->paper_color = 0x00FFFFFF;
    flip_horizontal();
    ASSERT_EQ(children(document_).size(), 1u);
    EXPECT_NE(document_->current_floater, nullptr);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenFlipHorizontal}) << "the float records nothing";
}

// ---- the row kernels -------------------------------------------------------------------

TEST(FlipRows, TheAvx2ReversalGivesTheScalarOne)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2";
    // Counts on both sides of the multiples of eight, the number of pixels in one AVX2 register,
    // and counts too short to fill one, down to none.
    for (int32_t count : {0, 1, 2, 7, 8, 9, 15, 16, 17, 24, 31, 33, 100}) {
        std::vector<uint32_t> scalar(static_cast<size_t>(count)), eights(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            scalar[size_t(i)] = eights[size_t(i)] = uint32_t(i) * 0x01030507u;
        fill_flip_detail::reverse_colours_keep_mask_scalar(scalar.data(), count);
        fill_flip_detail::reverse_colours_keep_mask_avx2(eights.data(), count);
        EXPECT_EQ(eights, scalar) << count;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t original = uint32_t(i) * 0x01030507u,
                           mirrored = uint32_t(count - 1 - i) * 0x01030507u;
            // Checked against the definition as well, since two kernels that agree could still be
            // wrong in the same way: the top byte stays in place and the colours come from the
            // other end.
            EXPECT_EQ(scalar[size_t(i)], (original & 0xFF000000u) | (mirrored & 0x00FFFFFFu))
                << count << " " << i;
        }
    }
}

TEST(FlipRows, ExchangedRowsKeepTheirMaskBytes)
{
    using Kernel = void (*)(uint32_t*, uint32_t*, int32_t);
    // The scalar kernel is tested on every machine, the AVX2 one only where the processor can run
    // it.
    std::vector<Kernel> kernels{fill_flip_detail::exchange_colours_keep_mask_scalar};
    if (cpu_has_avx2())
        kernels.push_back(fill_flip_detail::exchange_colours_keep_mask_avx2);
    for (Kernel kernel : kernels)
        for (int32_t count : {0, 1, 7, 8, 9, 17}) {
            std::vector<uint32_t> a(static_cast<size_t>(count)), b(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                a[size_t(i)] = uint32_t(i) * 0x01010101u;
                // The complement is taken before the product, so the rows differ in their top
                // bytes too: for i = 0, a holds 0 and b holds 0xFFFCFAF9, and after the exchange
                // they must be 0x00FCFAF9 and 0xFF000000.
                b[size_t(i)] = ~uint32_t(i) * 0x00030507u;
            }
            const std::vector<uint32_t> a0 = a, b0 = b;
            kernel(a.data(), b.data(), count);
            for (size_t i = 0; i < size_t(count); ++i) {
                EXPECT_EQ(a[i], (a0[i] & 0xFF000000u) | (b0[i] & 0x00FFFFFFu)) << count << " " << i;
                EXPECT_EQ(b[i], (b0[i] & 0xFF000000u) | (a0[i] & 0x00FFFFFFu)) << count << " " << i;
            }
        }
}

// ---- the checkerboard ------------------------------------------------------------------

TEST_F(Flip, ACheckerboardOfEightStartsWithSevenPixelsOfA)
{
    constexpr uint32_t kA = 0x00111111, kB = 0x00EEEEEE;
    fill_checkerboard(document_, 0, kA, kB, 8);
    // The canvas, 7 wide and 5 high, lies wholly inside the first square. The full word is
    // compared, so the checkerboard replaces the mask bytes that the flips keep.
    for (int16_t y = 0; y < kHeight; ++y)
        for (int16_t x = 0; x < kWidth; ++x)
            EXPECT_EQ(pixel(document_, x, y), kA) << x << "," << y;
    FloaterRecord* wide = add_flat_layer(&document_->floaters, 0, 0, 9, 16, 0);
    ASSERT_NE(wide, nullptr);
    fill_checkerboard(wide, 0, kA, kB, 8);
    // The expected colours follow the sum (x + 1) / 8 + (y + 1) / 8, kA where it is even: (6, 6)
    // gives 0, (7, 0) gives 1, (7, 7) gives 2 and (15, 0) gives 2.
    EXPECT_EQ(pixel(wide, 6, 6), kA);
    EXPECT_EQ(pixel(wide, 7, 0), kB);
    EXPECT_EQ(pixel(wide, 6, 7), kB);
    EXPECT_EQ(pixel(wide, 7, 7), kA);
    EXPECT_EQ(pixel(wide, 15, 0), kA);
}

TEST_F(Flip, ACheckerboardBelowSizeOneDrawsNothing)
{
    // Zero and a negative size are both refused before anything is written, mask bytes included.
    for (int16_t size : {0, -3})
        fill_checkerboard(document_, 0, 0x00111111, 0x00EEEEEE, size);
    expect_canvas(OktRect{}, true);
}

// ---- Fill ------------------------------------------------------------------------------

// Fill lays the primary colour over the whole canvas (no selection) as one
// step with its own label, each position keeping its mask byte, and records
// its token; Undo takes it back.
TEST_F(Flip, AFillLaysThePrimaryColourAsOneStep)
{
    // primary_slot is a global; it is put back right after the command, ahead of the assertions
    // that could end the test early.
    const ColorSlot kept = primary_slot;
    primary_slot.rgb = 0x00A0B0C0;
    fill_source = kFillSourceColor;
    fill_opacity = 1.0;
    fill_command(kFillSourceColor, 1);
    primary_slot = kept;
    for (int16_t y = 0; y < kHeight; ++y)
        for (int16_t x = 0; x < kWidth; ++x)
            EXPECT_EQ(pixel(document_, x, y), 0x00A0B0C0u | mask_at(x, y)) << x << "," << y;
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenOpacityFill3});
    ASSERT_NE(newest(), nullptr);
    EXPECT_EQ(newest()->label, 48);
    EXPECT_TRUE(alert_log().empty());
    ASSERT_TRUE(undo_perform(0));
    expect_canvas(OktRect{}, true);
}

// A weave fill with no current weave says so, rather than that memory ran
// out: nothing changes, nothing is recorded, no step is left.
TEST_F(Flip, AFillThatCannotBeLaidChangesNothingAndSaysSo)
{
    fill_source = kFillSourceWeave;
    {
        // The texts are read while the collecting object is still alive, inside this block.
        NotAvailableNotes notes;
        fill_command(kFillSourceWeave, 1);
        EXPECT_EQ(NotAvailableNotes::texts(),
                  std::vector<std::string>{"There is no current weave to fill with. Choose a weave first."});
    }
    // The source is a global too, and the tests that follow expect a colour.
    fill_source = kFillSourceColor;
    expect_canvas(OktRect{}, true);
    EXPECT_TRUE(recorded_tokens().empty());
    EXPECT_TRUE(undo_newest_record() == nullptr);
    // Exactly one alert: the failure is reported once, with the reason given in the note above.
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log().back().index, 720);
}

// Paths mirror about the rectangle's centre with their holes and control
// points; their bounds follow.
TEST(MirrorPaths, MirrorAboutTheCentreWithTheirHolesAndBounds)
{
    path_test::PathList list;
    PathRecord* outer = path_test::square(1, 2, 5, 6);
    path_test::add_child(outer, path_test::square(2, 3, 3, 4));
    list.add(outer);
    // The rectangle is 10 high and 20 wide, so x becomes 20 - x: the edges 1 and 5 turn into 19
    // and 15 and change roles, the old right becoming the new left.
    mirror_paths(&list.head, OktRect{0, 0, 10, 20}, true); // centre x 10
    EXPECT_EQ(outer->bounds.left, path_test::fx(15));
    EXPECT_EQ(outer->bounds.right, path_test::fx(19));
    EXPECT_EQ(outer->bounds.top, path_test::fx(2));
    const PathRecord* hole = as_path(outer->children.next);
    // The hole mirrors about the centre of the rectangle too and not about its own: its first
    // point goes from 2 to 20 - 2 = 18.
    EXPECT_EQ(path_points(hole)[0].x, path_test::fx(18));
    // Works on the result of the first mirror. Now y becomes 10 - y, so 2 and 6 turn into 8 and 4,
    // and x is left alone.
    mirror_paths(&list.head, OktRect{0, 0, 10, 20}, false); // centre y 5
    EXPECT_EQ(outer->bounds.top, path_test::fx(4));
    EXPECT_EQ(outer->bounds.bottom, path_test::fx(8));
    // The largest picture's centre doubled stays in range.
    mirror_paths(&list.head, OktRect{0, 0, 16382, 16382}, true);
    // x becomes 16382 - x, and the left edge comes from the former right edge, 19.
    EXPECT_EQ(outer->bounds.left, path_test::fx(16382 - 19));
}

} // namespace
