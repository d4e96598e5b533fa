// Resizing a document: the new sizes, the row callbacks, the planes of the
// canvas, a layer and a mask resampled as one undo step that undo and redo
// exchange exactly, sizes refused before any step opens, the shape points,
// and the "resize_image" token.
#include "raster/resize_image.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "layers/mask_records.h"
#include "raster/picture.h"
#include "raster/resample_rows.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "tests/raster/undo/undo_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/open_resource_files.h"

namespace {

TEST(ResizeSizes, ScaledSidesRoundHalfUpAndTheFixedFactor)
{
    struct Case {
        double factor;
        int32_t side, want;
    };
    // Adding a half and cutting gives the results: 0.5 x 101 is 50.5 and becomes 51, 0.01 x 40 is
    // 0.4 and becomes 0, while 0.01 x 50 is exactly 0.5 and becomes 1. The function itself lets 0
    // and 40000 through; the limits on a side are applied by the command.
    const Case cases[] = {
        {0.5, 101, 51}, {0.5, 51, 26},     {0.5, 1, 1}, {2.0, 100, 200}, {0.01, 40, 0},
        {0.01, 50, 1},  {100, 400, 40000}, {1.0, 7, 7}, {0.333, 3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resize_scaled_side(c.factor, c.side), c.want) << c.factor << " x " << c.side;
    // The fixed factor has 16 fraction bits, so 1.0 would be 0x10000.
    EXPECT_EQ(resize_factor_fixed(0.5), 0x8000);
    EXPECT_EQ(resize_factor_fixed(2.0), 0x20000);
    EXPECT_EQ(resize_factor_fixed(0.01), 655); // 655.36 + 0.5 truncated
}

// The source never reads past the last row; the sink writes down from the
// first row and reports count x step + start, clamped.
TEST_F(TileStoreTest, ResizeRowCallbacksClampTheSourceAndWriteInOrder)
{
    ScopedGrid grid;
    ASSERT_TRUE(tile_grid_init(&grid.grid, nullptr, 4, 3, 0, kElementPacked, 1, 0.0, 0.0));
    // The first pixel of each row holds the row's number, so row[0] tells below which row a read
    // returned.
    for (int16_t y = 0; y < 3; ++y) {
        const uint32_t row[4] = {uint32_t(y), 1, 2, 3};
        ASSERT_TRUE(tile_grid_put_row(&grid.grid, y, 0, 4, row));
    }
    ResizeRowContext source{&grid.grid, 3, 4, 0, 0, 0, 0.0f, 0.0f};
    std::vector<uint32_t> firsts;
    // Five reads of a three-row plane: the row is held at 2 from the third read on, but count
    // still rises with every call and ends at 5.
    for (int i = 0; i < 5; ++i) {
        uint32_t row[4] = {};
        resize_read_plane_row(&source, row);
        firsts.push_back(row[0]);
    }
    EXPECT_EQ(firsts, (std::vector<uint32_t>{0, 1, 2, 2, 2}));
    EXPECT_EQ(source.count, 5);

    // The fifth field is the row to start from, here 1, so the two writes land on rows 1 and 2.
    // Both progress values stay below 1 and do not affect where the rows go.
    ResizeRowContext sink{&grid.grid, 3, 4, 0, 1, 0, 0.5f, 0.25f};
    const uint32_t written[4] = {9, 9, 9, 9};
    EXPECT_EQ(resize_write_plane_row(&sink, written), 0);
    EXPECT_EQ(resize_write_plane_row(&sink, written), 0);
    EXPECT_EQ(sink.count, 2);
    uint32_t row[4] = {};
    ASSERT_TRUE(tile_grid_get_row(&grid.grid, 0, 0, 4, row));
    EXPECT_EQ(row[0], 0u) << "row 0 is above the first row written";
    ASSERT_TRUE(tile_grid_get_row(&grid.grid, 2, 0, 4, row));
    EXPECT_EQ(row[0], 9u);
}

// The byte callbacks move the mask values through the top byte only.
TEST_F(TileStoreTest, ResizeByteCallbacksGoThroughTheTopByte)
{
    // A grid two 32-bit elements wide has eight bytes to a row, room for the six mask values,
    // which run on into the second element.
    ScopedGrid mask;
    ASSERT_TRUE(tile_grid_init(&mask.grid, nullptr, 2, 2, 0, kElementPacked, 1, 0.0, 0.0));
    const uint8_t values[6] = {10, 20, 30, 40, 50, 60};
    ASSERT_TRUE(tile_grid_put_byte_row(&mask.grid, 1, 0, 6, values));
    // This source starts at row 1, where the values were put; the sink below starts at row 0, so
    // it cannot pass by finding the old bytes.
    ResizeRowContext source{&mask.grid, 1, 6, 0, 1, 0, 0.0f, 0.0f};
    uint32_t row[6] = {};
    resize_read_byte_row(&source, row);
    EXPECT_EQ(row[0], 10u << 24);
    EXPECT_EQ(row[5], 60u << 24);
    ResizeRowContext sink{&mask.grid, 1, 6, 0, 0, 0, 0.0f, 1.0f};
    // The low 24 bits are dropped and not rounded: 0x01FFFFFF comes back as 1, although it lies
    // just under 2.
    const uint32_t up[6] = {0xFF000001u, 0x7F000002u, 0, 0, 0, 0x01FFFFFFu};
    EXPECT_EQ(resize_write_byte_row(&sink, up), 0);
    uint8_t back[6] = {};
    ASSERT_TRUE(tile_grid_get_byte_row(&mask.grid, 0, 0, 6, back, 0));
    EXPECT_EQ(back[0], 255);
    EXPECT_EQ(back[1], 127);
    EXPECT_EQ(back[5], 1);
}

// Each point's words 1 to 6 are scaled; the flags word and the three after
// stay; the first point is repeated after the last.
TEST(ResizeShapePoints, SixWordsScaledAndTheFirstPointRepeated)
{
    // Ten words a point: two points are filled in, and the last ten words are room for the
    // repeated first point. A caller must therefore provide space for one point more than the
    // count it passes.
    int32_t words[30] = {};
    for (int32_t i = 0; i < 20; ++i)
        words[i] = (i + 1) * 0x10000 + 3;
    shape_scale_point_words(words, 2, 0x8000);
    for (int32_t point = 0; point < 2; ++point)
        for (int32_t w = 0; w < 10; ++w) {
            // The scaling is done in place, so the old value is rebuilt from its index. The added
            // 3 makes halving leave a remainder: word 1 is 0x20003, its half is 0x10001.8 in hex,
            // and rounding gives 0x10002 where cutting would give 0x10001.
            const int32_t before = (point * 10 + w + 1) * 0x10000 + 3;
            // OktFixMul rounds half up: (v x 0x8000 + 0x8000) >> 16.
            const int32_t want =
                w >= 1 && w <= 6 ? int32_t((int64_t(before) * 0x8000 + 0x8000) >> 16) : before;
            EXPECT_EQ(words[point * 10 + w], want) << point << " " << w;
        }
    // The repeated point equals the first one as it stands after scaling, not as it was before.
    for (int32_t w = 0; w < 10; ++w)
        EXPECT_EQ(words[20 + w], words[w]);
}

// A document 101 wide and 51 high with one image layer and a user mask on the canvas, so that a
// single resize has to carry three kinds of plane along. Both canvas sides are odd, which makes a
// factor of 0.5 exercise the rounding.
class ResizeDocumentTest : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        doc_ = picture_new_default(51, 101, nullptr, 0xFF000000u, 0);
        ASSERT_NE(doc_, nullptr);
        // The resize, undo and redo commands take no document argument; they work on the front
        // document, so the test's own document has to be put there.
        g_front_document = doc_;
        doc_->resolution = 150.0f;
        paint(&doc_->color_plane, OktRect{0, 0, 51, 101}, 7);
        layer_ = layer_new_image(30, 40, 0);
        ASSERT_NE(layer_, nullptr);
        layer_->h = 10;
        layer_->v = 6;
        paint(&layer_->color_plane, OktRect{0, 0, 30, 40}, 8);
        list_insert_after(&doc_->floaters, layer_);
        layer_update_bounds(layer_, 0);
        mask_ = add_user_mask(doc_, doc_, nullptr);
        ASSERT_NE(mask_, nullptr);
        // The largest value is 2 x 100 + 50 = 250, so the ramp never wraps in a byte and each row
        // differs from the next.
        std::vector<uint8_t> ramp(101);
        for (int16_t y = 0; y < 51; ++y) {
            for (int x = 0; x < 101; ++x)
                ramp[size_t(x)] = uint8_t(x * 2 + y);
            ASSERT_TRUE(tile_grid_put_byte_row(&mask_->mask_pixels, y, 0, 101, ramp.data()));
        }
    }
    void TearDown() override
    {
        // The base fixture's document goes back in front before anything of this one is released,
        // and before the base TearDown runs.
        g_front_document = document_;
        // The layer is taken out of the document's list before it is released, so the document is
        // not left with a link to it.
        list_unlink(layer_);
        picture_release(layer_);
        // Freeing a record must also unlink it, since the loop takes the head's next entry each
        // time until the list is empty. Both lists are emptied while the document that holds them
        // still exists.
        while (!list_is_empty(&doc_->undo_list))
            undo_record_free(doc_->undo_list.next);
        while (!list_is_empty(&doc_->redo_list))
            redo_record_free(doc_->redo_list.next);
        picture_release(doc_);
        UndoTest::TearDown();
    }

    // A snapshot of all that a resize changes and undo must restore. The defaulted comparison
    // covers every member, resolution included, so a test that expects another resolution checks
    // it first and then overwrites it.
    struct Planes {
        int16_t doc_h, doc_w, layer_h, layer_w, layer_x, layer_y;
        std::vector<uint32_t> canvas, layer;
        std::vector<uint8_t> mask;
        float resolution;
        friend bool operator==(const Planes&, const Planes&) = default;
    };
    // The sizes are read from the records at the time of the call, so the same function serves
    // before and after a resize.
    Planes planes()
    {
        Planes p{
            doc_->height, doc_->width, layer_->height, layer_->width, layer_->h, layer_->v, {}, {}, {}, 0};
        p.canvas = read_plane(&doc_->color_plane, doc_->height, doc_->width);
        p.layer = read_plane(&layer_->color_plane, layer_->height, layer_->width);
        p.mask.resize(size_t(doc_->height) * size_t(doc_->width));
        for (int16_t y = 0; y < doc_->height; ++y)
            EXPECT_TRUE(tile_grid_get_byte_row(&mask_->mask_pixels, y, 0, doc_->width,
                                               p.mask.data() + size_t(y) * size_t(doc_->width), 0));
        p.resolution = doc_->resolution;
        return p;
    }

    DocumentRecord* doc_ = nullptr;
    FloaterRecord* layer_ = nullptr;
    MaskRecord* mask_ = nullptr;
};

// What resample_rows makes of a plane held in memory: the reference for the
// planes the command resamples through its own callbacks.
struct MemoryRows {
    // One struct serves both ends of the resampling: the reading side uses source and row, the
    // writing side appends to out. In each, width is the row length of its own side.
    const std::vector<uint32_t>* source;
    int32_t width, row = 0;
    std::vector<uint32_t>* out;
};
void memory_source(void* context, uint32_t* row)
{
    auto& m = *static_cast<MemoryRows*>(context);
    std::copy_n(m.source->begin() + m.row * m.width, m.width, row);
    ++m.row;
}
int16_t memory_sink(void* context, const uint32_t* row)
{
    auto& m = *static_cast<MemoryRows*>(context);
    m.out->insert(m.out->end(), row, row + m.width);
    return 0;
}
std::vector<uint32_t> resampled(const std::vector<uint32_t>& pixels, int16_t h, int16_t w, int16_t nh,
                                int16_t nw, uint8_t cubic = 1)
{
    std::vector<uint32_t> out;
    // The source context has the old width and the sink context the new one; the result is packed
    // row after row, the same layout the plane snapshots are compared in.
    MemoryRows in{&pixels, w, 0, nullptr}, sink{nullptr, nw, 0, &out};
    ResampleRequest request;
    request.cubic = cubic;
    request.source_height = h;
    request.source_width = w;
    request.destination_height = nh;
    request.destination_width = nw;
    request.source = memory_source;
    request.source_context = &in;
    request.sink = memory_sink;
    request.sink_context = &sink;
    // EXPECT is used because ASSERT can only stand in a function that returns void.
    EXPECT_EQ(resample_rows(request), kResampleDone);
    return out;
}

TEST_F(ResizeDocumentTest, HalfOfA101By51CanvasIsOneStepThatUndoAndRedoExchangeExactly)
{
    const Planes before = planes();
    ASSERT_TRUE(resize_document_command(0.5));
    EXPECT_EQ(doc_->width, 51);
    EXPECT_EQ(doc_->height, 26);
    // The rectangle is top, left, bottom, right, so the height of 26 comes before the width of 51.
    EXPECT_TRUE(doc_->bounds == (OktRect{0, 0, 26, 51}));
    EXPECT_EQ(layer_->width, 20);
    EXPECT_EQ(layer_->height, 15);
    EXPECT_EQ(layer_->h, 5);
    EXPECT_EQ(layer_->v, 3);
    EXPECT_EQ(mask_->mask_pixels.columns, 1);
    EXPECT_NE(doc_->changed, 0);
    ASSERT_FALSE(list_is_empty(&doc_->undo_list));
    const UndoRecord* step = undo_record_of(doc_->undo_list.next);
    EXPECT_EQ(step->kind, UNDO_RESIZE);
    EXPECT_EQ(step->label, kResizeUndoLabel);
    EXPECT_EQ(step->saved_resolution, 150.0);
    EXPECT_EQ(list_count(&step->layer_entries), 3) << "the canvas, its mask and the layer";

    const Planes after = planes();
    // The expected pixels are made from the snapshot taken before the command, independently of
    // the planes it replaced.
    EXPECT_EQ(after.canvas, resampled(before.canvas, 51, 101, 26, 51));
    EXPECT_EQ(after.layer, resampled(before.layer, 30, 40, 15, 20));

    doc_->resolution = 300.0f; // what the step holds comes back, not the live value
    ASSERT_TRUE(undo_perform(0));
    Planes undone = planes();
    EXPECT_EQ(undone.resolution, 150.0f);
    undone.resolution = before.resolution;
    EXPECT_TRUE(undone == before) << "every plane, size and place as before";
    EXPECT_TRUE(doc_->bounds == (OktRect{0, 0, 51, 101}));

    ASSERT_TRUE(redo_perform());
    Planes redone = planes();
    // Undo exchanged the values instead of just restoring: it put back 150 and kept the live 300,
    // which redo now returns.
    EXPECT_EQ(redone.resolution, 300.0f);
    redone.resolution = after.resolution;
    EXPECT_TRUE(redone == after);
}

// A factor that would make a side 0 or pass 32767 is refused before any step
// opens, and the message says so.
TEST_F(ResizeDocumentTest, SidesOutside1To32767AreRefusedBeforeTheStepOpens)
{
    const Planes before = planes();
    // At 0.01 the canvas would still be 1 x 1 (1.01 and 0.51 round to 1), but the layer's 40
    // becomes 0, so one layer is enough to refuse the whole resize. At 400 the canvas width would
    // be 40400.
    for (double factor : {0.01, 400.0, std::nan("")}) { // a layer side 0, sides past 32767, no number
        clear_alert_log();
        EXPECT_FALSE(resize_document_command(factor)) << factor;
        EXPECT_TRUE(list_is_empty(&doc_->undo_list)) << factor;
        EXPECT_TRUE(planes() == before) << factor;
    }
    clear_alert_log();
    // Only the width is too large here: 101 x 330 is 33330, while 51 x 330 is 16830.
    EXPECT_FALSE(resize_document_command(330.0)) << "101 x 330 passes 32767";
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kAlertResizeTooLarge);
}

// A water-colour layer's colour plane is interpolated cubically, its other
// planes linearly; the two differ when enlarging.
TEST_F(ResizeDocumentTest, AWaterColourLayersExtraPlanesResizeLinearly)
{
    layer_->type = kFloaterWaterColor;
    ASSERT_TRUE(tile_grid_init_like(&layer_->second_plane, layer_, 40, 30, &layer_->color_plane));
    paint(&layer_->second_plane, OktRect{0, 0, 30, 40}, 9);
    // Both planes are read before the command, which resamples them in place of the old ones.
    const std::vector<uint32_t> colour = read_plane(&layer_->color_plane, 30, 40);
    const std::vector<uint32_t> second = read_plane(&layer_->second_plane, 30, 40);
    ASSERT_TRUE(resize_document_command(2.0));
    ASSERT_EQ(layer_->width, 80);
    ASSERT_EQ(layer_->height, 60);
    const std::vector<uint32_t> linear = resampled(second, 30, 40, 60, 80, 0);
    // Were the two results equal, the checks below would pass whichever interpolation the command
    // had used.
    ASSERT_NE(linear, resampled(second, 30, 40, 60, 80, 1)) << "the two interpolations must differ here";
    EXPECT_EQ(read_plane(&layer_->second_plane, 60, 80), linear);
    EXPECT_EQ(read_plane(&layer_->color_plane, 60, 80), resampled(colour, 30, 40, 60, 80, 1));
}

// The largest factor and then the smallest bring a small picture back to its size.
TEST_F(ResizeDocumentTest, ByTheLargestFactorAndBackByTheSmallest)
{
    // Three rows of four pixels: 100 times gives 400 x 300, and 0.01 of that is 4 x 3 again. Only
    // the sizes are checked, not the pixels.
    DocumentRecord* small = picture_new_default(3, 4, nullptr, 0xFF000000u, 0);
    ASSERT_NE(small, nullptr);
    g_front_document = small;
    ASSERT_TRUE(resize_document_command(kResizeFactorMaximum));
    EXPECT_EQ(small->width, 400);
    EXPECT_EQ(small->height, 300);
    ASSERT_TRUE(resize_document_command(kResizeFactorMinimum));
    EXPECT_EQ(small->width, 4);
    EXPECT_EQ(small->height, 3);
    while (!list_is_empty(&small->undo_list))
        undo_record_free(small->undo_list.next);
    // The fixture's document returns to the front before the small one is released, so the global
    // never points at a released record.
    g_front_document = doc_;
    picture_release(small);
}

TEST(ResizeSizeText, KilobytesUpToOneMegabyteThenMegabytes)
{
    struct Case {
        double width, height;
        const char* want;
    };
    // 4 bytes a pixel; ceil(bytes / 1024) "K" up to 0x100000 bytes.
    const Case cases[] = {
        {10, 10, "1K"},      {16, 16, "1K"},    {17, 16, "2K"},
        {512, 512, "1024K"}, {513, 512, "2MB"}, {1024, 1024, "4MB"},
    };
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
    ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
    for (const Case& c : cases) {
        uint8_t text[256] = {};
        resize_dialog_size_text(text, c.width, c.height);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), c.want)
            << c.width << " x " << c.height;
    }
    close_open_resource_files();
    unsetenv("LUMARTI_RESOURCE_DIR");
}

// ---- the script command ----

using recorder_test::hex;
using recorder_test::TextCase;

class ResizeTokenText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(ResizeTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

// The factor is a 12-byte real after the header of length 20 (0x14).
INSTANTIATE_TEST_SUITE_P(Lines, ResizeTokenText,
                         testing::Values(TextCase{"Half", "resize_image scale 0.5",
                                                  "004F 0000 00000014 3FFE 3FFE 8000 0000 0000 0000",
                                                  "resize_image scale  0.50000\n"},
                                         TextCase{"Double", "resize_image scale 2",
                                                  "004F 0000 00000014 4000 4000 8000 0000 0000 0000",
                                                  "resize_image scale  2.00000\n"},
                                         TextCase{"HeldToTheMaximum", "resize_image scale 500",
                                                  "004F 0000 00000014 4005 4005 C800 0000 0000 0000",
                                                  "resize_image scale 100.00000\n"}),
                         recorder_test::text_case_name);

TEST_F(ResizeTokenText, BadLinesWriteNothingAndDamagedTokensAreRefused)
{
    for (const char* line :
         {"resize_image", "resize_image scale", "resize_image 0.5", "resize_image scale 0.5 x"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
    for (const char* stored : {"004F 0000 00000008", "004F 0000 00000016 3FFE 3FFE 8000 0000 0000 0000 0000",
                               "004F 0000 00000010 3FFE 3FFE 8000 0000"})
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

// A played factor the dialog could never give is refused: outside 0.01 .. 100
// or no number.
TEST_F(ResizeTokenText, PlayedFactorsOutsideTheRangeAreRefused)
{
    for (const char* stored : {"004F 0000 00000014 4007 4007 C800 0000 0000 0000",  // 400
                               "004F 0000 00000014 3FF7 3FF7 8000 0000 0000 0000",  // 2^-8
                               "004F 0000 00000014 43FF 43FF C000 0000 0000 0000"}) // NaN
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
}

} // namespace
