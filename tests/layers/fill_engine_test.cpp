// The seed fill engine on small hand-made pictures: the mask layout, the
// span stack, the reading modes, both flood fills and the three applies,
// each worked out by hand from the weights and formulas of the fills.
#include "layers/fill_engine.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <vector>

#include "layers/channel_list.h"
#include "layers/fill_source.h"
#include "layers/mask_records.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "platform/okt_time.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "tests/layers/floater_drops_fixture.h"
#include "toolkit/user_abort.h"

namespace {

using namespace floater_drops_test;

// One level in all three colour bytes and a top byte of 0, so the mean distance between two greys
// is simply the difference of their levels: grey(128) to grey(168) is 40.
uint32_t grey(uint32_t g)
{
    return g << 16 | g << 8 | g;
}

// The engine keeps its state in globals (fill_state, fill_source, user_cancelled), so the fixture
// resets them around each test; a value left behind would steer the next fill.
class FillEngine : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        fill_state = FillState{};
        fill_source = kFillSourceColor;
        user_cancelled = 0;
    }
    void TearDown() override
    {
        // The mask and the span chunks hang from fill_state, so they are freed before the reset
        // wipes the pointers to them.
        fill_mask_free();
        fill_state = FillState{};
        // A budget of 0 lifts the limit that starve() set, so that the base class tears down with
        // memory to spare.
        OktSetMemoryBudget(0);
        OktHeadlessResetEvents();
        user_cancelled = 0;
        FloaterDropsTest::TearDown();
    }
    // The canvas from rows of words, made the fill target, its mask ready.
    void canvas(const std::vector<std::vector<uint32_t>>& rows)
    {
        // The width comes from the first row, so the picture needs at least one row and the others
        // must be as long as the first.
        const auto height = int16_t(rows.size()), width = int16_t(rows[0].size());
        make_document(height, width, [&](int32_t x, int32_t y) { return rows[size_t(y)][size_t(x)]; });
        g_front_document = document_;
        target(document_);
    }
    void target(FloaterRecord* record)
    {
        // fill_document stays the document even when the target is one of its layers; the limit is
        // in the target's own pixels, as top, left, bottom, right with the last two exclusive.
        fill_state.fill_document = document_;
        fill_state.fill_target = record;
        fill_state.fill_limit = OktRect{0, 0, record->height, record->width};
        // A failed ASSERT in a helper returns from the helper alone, so the test would run on; the
        // failure is still reported.
        ASSERT_TRUE(fill_mask_alloc());
    }
    // Leaves `spare` bytes to allocate, after the tile cache has given back
    // all it can (so that making room finds nothing more).
    static int64_t starve(int64_t spare)
    {
        // Capping the budget at what is live now leaves no headroom while the cache is emptied.
        OktSetMemoryBudget(OktLiveBytes());
        (void)tile_cache_make_room(1 << 28);
        // Read again because emptying the cache may have lowered the count. The caller gets this
        // figure to check later that a failed allocation gave everything back.
        const int64_t live = OktLiveBytes();
        OktSetMemoryBudget(live + spare);
        return live;
    }
    // The marked pixels of row y as '#' and '.'.
    static std::string marks(int16_t y)
    {
        std::string out;
        for (int16_t x = 0; x < fill_state.fill_target->width; ++x)
            out += fill_mask_marked(x, y) ? '#' : '.';
        return out;
    }
    static std::vector<uint32_t> row_of(FloaterRecord* record, int16_t y)
    {
        std::vector<uint32_t> row(size_t(record->width));
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(tile_grid_get_row(&record->color_plane, y, 0, record->width, row.data()));
        return row;
    }
    static std::vector<std::vector<uint32_t>> picture_of(FloaterRecord* record)
    {
        std::vector<std::vector<uint32_t>> rows;
        for (int16_t y = 0; y < record->height; ++y)
            rows.push_back(row_of(record, y));
        return rows;
    }
};

TEST_F(FillEngine, TransparencyTableAndOverWhite)
{
    canvas({{0}});
    // Entry 0 stands outside the ramp: 255 - i would give it 255, next to entry 1 at 254, while
    // 0x808080 keeps opaque well apart from entry 255, which is 0.
    EXPECT_EQ(transparency_table[0], 0x808080u);
    for (uint32_t i = 1; i < 256; ++i)
        ASSERT_EQ(transparency_table[i], 255 - i) << i;
    // An opaque pixel is 128 away from a transparent one.
    EXPECT_EQ(mean_rgb_distance(transparency_table[0], transparency_table[255]), 128);
    struct OverWhite {
        uint32_t pixel, want;
    };
    // The top byte t weighs how far each colour byte is pulled to 255. In the last case t is 64,
    // and 49087 is (255 - 64) x 257; the product shifted down gives 191, and 255 - 191 = 64. The
    // top byte itself comes back unchanged.
    const OverWhite cases[] = {
        {0x80000000, 0x80808080}, // c = 0, t = 128 -> 128
        {0x00123456, 0x00123456}, // opaque: unchanged
        {0xFF000000, 0xFFFFFFFF}, // clear: white
        {0x40FF0000, 0x40FF4040}, // 255 stays; 0 -> 255 - ((255 x 49087 + 32768) >> 16) = 64
    };
    for (const OverWhite& c : cases)
        EXPECT_EQ(pixel_over_white(c.pixel), c.want) << std::hex << c.pixel;
}

TEST_F(FillEngine, DistancesAndGrey)
{
    // The top bytes 0x00 and 0xFF differ as far as they can, yet the result is 4: this distance
    // reads the three colour bytes alone.
    EXPECT_EQ(mean_rgb_distance(0x00102030, 0xFF132336), (3 + 3 + 6) / 3);
    EXPECT_EQ(mean_rgb_distance(0x00000000, 0x00000005), 1); // 5 / 3 truncates
    // The reverse of the distance above: the colours are white and black, but only the top bytes
    // count, 0x80 - 0x10.
    EXPECT_EQ(mask_byte_distance(0x10FFFFFF, 0x80000000), 0x70);
    struct Grey {
        uint32_t pixel;
        uint8_t want;
    };
    // Adding 50 before dividing by 100 rounds to nearest: pure red is 76.5 and becomes 77, pure
    // green is 150.45 and becomes 150, pure blue is 28.05 and becomes 28.
    const Grey cases[] = {
        {0x00102030, 29},  // (59 x 32 + 30 x 16 + 11 x 48 + 50) / 100 = 2946 / 100
        {0x00FFFFFF, 255}, // (25500 + 50) / 100
        {0x00FF0000, 77},  // (7650 + 50) / 100
        {0x0000FF00, 150}, // (15045 + 50) / 100
        {0x000000FF, 28},  // (2805 + 50) / 100
    };
    for (const Grey& c : cases)
        EXPECT_EQ(fill_pixel_grey(c.pixel), c.want) << std::hex << c.pixel;
}

TEST_F(FillEngine, MaskBitsAndRowBytes)
{
    // Widths on both sides of a byte boundary: 8 pixels fill one byte exactly, 9 need a second, 17
    // a third.
    for (int16_t width : {1, 7, 8, 9, 17}) {
        SCOPED_TRACE(width);
        fill_mask_free();
        picture_release(document_);
        canvas({std::vector<uint32_t>(size_t(width), 0), std::vector<uint32_t>(size_t(width), 0)});
        EXPECT_EQ(fill_state.fill_mask_row_bytes, (width + 7) / 8);
        // The bounds start as the single pixel at column 0 of row 1, so marking the last column
        // has to push the right side out to the width and leave the other three alone.
        fill_state.fill_bounds = OktRect{1, 0, 2, 1};
        fill_mask_mark(int16_t(width - 1), 1);
        const size_t byte = size_t(fill_state.fill_mask_row_bytes) + size_t((width - 1) / 8);
        // The leftmost pixel of a byte is its high bit. For width 17 the last pixel is x = 16, in
        // byte 3 + 2 = 5 of the mask, with the value 0x80; for width 7 it is x = 6, with the value
        // 0x02.
        EXPECT_EQ(fill_state.fill_mask[byte], uint8_t(1u << (7 - (width - 1) % 8)));
        EXPECT_TRUE(fill_mask_marked(int16_t(width - 1), 1));
        EXPECT_FALSE(fill_mask_marked(int16_t(width - 1), 0));
        EXPECT_EQ(fill_state.fill_bounds, (OktRect{1, 0, 2, width}));
    }
}

TEST_F(FillEngine, SpanStackGrowsByChunksAndShrinksBack)
{
    canvas({{0}});
    EXPECT_EQ(span_chunk_count(), 1);
    EXPECT_TRUE(span_stack_empty());
    // A chunk holds 1000 records, so 1001 is the smallest count that needs a second. The index is
    // stored so that it can be read back as first_x and as row.
    for (int16_t i = 0; i < 1001; ++i)
        span_push(SpanRecord{i, i, 0, 0, i, 1});
    EXPECT_EQ(span_chunk_count(), 2) << "the 1001st span opens a second chunk";
    EXPECT_EQ(fill_state.span_greatest_depth, 1001);
    SpanRecord span{};
    ASSERT_TRUE(span_pop(&span));
    EXPECT_EQ(span.first_x, 1000);
    EXPECT_EQ(span_chunk_count(), 1) << "emptied, the second chunk goes";
    // Counting down from 999 checks that the order is last in, first out, and that letting the
    // second chunk go left the first one whole.
    for (int16_t i = 999; i >= 0; --i) {
        ASSERT_TRUE(span_pop(&span));
        ASSERT_EQ(span.row, i);
    }
    EXPECT_FALSE(span_pop(&span));
    EXPECT_EQ(span_chunk_count(), 1) << "the first chunk stays until the mask is freed";
    fill_mask_free();
    EXPECT_EQ(span_chunk_count(), 0);
}

TEST_F(FillEngine, RefusedChunkDropsTheSpanAndSetsOverflow)
{
    canvas({{0}});
    // Fills the first chunk to its last record, so the next push can't go on without a new
    // allocation.
    for (int16_t i = 0; i < 1000; ++i)
        span_push(SpanRecord{i, i, 0, 0, 0, 1});
    (void)starve(1000);
    // span_push returns nothing; a refused allocation shows in span_overflow alone, and the depth
    // and the records already stacked stay as they were.
    span_push(SpanRecord{7, 7, 0, 0, 0, 1});
    EXPECT_EQ(fill_state.span_overflow, 1);
    EXPECT_EQ(span_chunk_count(), 1);
    EXPECT_EQ(fill_state.span_depth, 1000);
    SpanRecord span{};
    ASSERT_TRUE(span_pop(&span));
    EXPECT_EQ(span.first_x, 999) << "the dropped record never reached the stack";
}

TEST_F(FillEngine, FailedAllocationLeavesNothing)
{
    // 64 pixels make a mask of 8 bytes, which is what the two spare amounts below are measured
    // against: 4 is too little for it, 8 + 2000 covers it but not the chunk that follows.
    canvas({std::vector<uint32_t>(64, 0)});
    fill_mask_free();
    // No room for the mask; then room for the mask but not the first chunk.
    for (int64_t spare : {int64_t(4), int64_t(8 + 2000)}) {
        SCOPED_TRACE(spare);
        const int64_t live = starve(spare);
        EXPECT_FALSE(fill_mask_alloc());
        // In the second round the mask had already been allocated when the chunk was refused, so
        // it must be released again; the live byte count would show it if it were not.
        EXPECT_EQ(fill_state.fill_mask, nullptr);
        EXPECT_EQ(span_chunk_count(), 0);
        EXPECT_EQ(OktLiveBytes(), live);
    }
    OktSetMemoryBudget(0);
    // With the budget lifted the same call succeeds, so the two failures left nothing in
    // fill_state that blocks a later attempt.
    EXPECT_TRUE(fill_mask_alloc());
}

// A row of greys from the seed 128: distances 0, 40, 48, 49 and 60.
const std::vector<uint32_t> kGreyRow = {grey(128), grey(168), grey(176), grey(177), grey(188)};

TEST_F(FillEngine, SoftFillWeightsByDistance)
{
    struct Soft {
        const char* name;
        int16_t anti_alias;
        const char* marked; // after the flood fill
        uint32_t want[5];   // black laid at the weights
    };
    // Worked through: black at weight 128 of 256 turns 168 into 84. Anti-aliased, 247 leaves 168 x
    // 9 / 256 = 5, 238 leaves 176 x 18 / 256 = 12 and 237 leaves 177 x 19 / 256 = 13, all
    // truncated.
    const Soft cases[] = {
        // Tolerance 32, feather 16: d 40 -> w = 128, 48 -> 0 (kept), 49 unmarked.
        {"feathered", 0, "###..", {0, grey(84), grey(176), grey(177), grey(188)}},
        // Anti-aliased, every pixel an edge of a one-row fill: w = 256 +
        // ((32 - d) x 256) / 224 at most 256: d 40 -> 247, 48 -> 238, and the
        // dilation brings in 49 -> 237; 60 stays outside.
        {"anti_aliased", 1, "###..", {0, grey(5), grey(12), grey(13), grey(188)}},
    };
    for (const Soft& c : cases) {
        SCOPED_TRACE(c.name);
        fill_mask_free();
        picture_release(document_);
        canvas({kGreyRow});
        fill_state.tolerance = 32;
        fill_state.feather = 16;
        fill_state.anti_alias = c.anti_alias;
        fill_state.test_mode = kFillTestDistance;
        fill_state.fill_color = 0xFF000000; // the top byte is not laid
        flood_fill_generic(0, 0);
        // Read before the apply, because the dilation happens inside apply_fill_soft. That is why
        // both cases show the same three marks although the anti-aliased one goes on to change a
        // fourth pixel.
        EXPECT_EQ(marks(0), c.marked);
        // The flood fill reaches as far as tolerance plus feather, 32 + 16; a pixel at exactly 48
        // is still marked.
        EXPECT_EQ(fill_state.fill_threshold, 48);
        ASSERT_TRUE(apply_fill_soft());
        const std::vector<uint32_t> row = row_of(document_, 0);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(row[i], c.want[i]) << i;
        // Closes the step that the apply recorded before the next case releases the document.
        undo_close_step();
    }
}

TEST_F(FillEngine, TransparentSeedFillsThroughTheTable)
{
    make_front_document(1, 6, 0x00FFFFFF);
    // Clear pixels of any colour read as 0 and are one region; the opaque
    // pixel reads 0x808080 and stops the fill.
    FloaterRecord* layer = add_layer(&document_->floaters, 0, 0, 1, 6, [](int32_t x, int32_t) {
        return x == 3 ? 0x00102030u : (x == 1 ? 0xFA00FF00u : 0xFF445566u);
    });
    document_->current_floater = layer;
    target(layer);
    fill_state.transparency_table_mode = 1;
    // Between the two distances that occur here: the 0xFA pixel reads 255 - 250 = 5, which is 5 /
    // 3 = 1 from the seed, and the opaque one is 128 away.
    fill_state.tolerance = 100;
    fill_state.test_mode = kFillTestDistance;
    fill_state.fill_color = 0x00C00000;
    flood_fill_generic(0, 0);
    EXPECT_EQ(marks(0), "###...");
    ASSERT_TRUE(apply_fill_hard());
    const std::vector<uint32_t> row = row_of(layer, 0);
    EXPECT_EQ(row[0], 0x00C00000u) << "laid opaque";
    EXPECT_EQ(row[1], 0x00C00000u);
    EXPECT_EQ(row[2], 0x00C00000u);
    EXPECT_EQ(row[3], 0x00102030u);
    // As clear as the seed, but the opaque pixel lies between them and the fill only spreads
    // through connected pixels.
    EXPECT_EQ(row[4], 0xFF445566u);
}

TEST_F(FillEngine, ThresholdFillScalesByTheMaskByte)
{
    canvas({{0xFF000000, 0x80FFFFFF, 0x40000000, 0x00000000, 0xFF000000}});
    fill_state.test_mode = kFillTestMaskThreshold;
    // The comparison is strict: with a threshold of 0, a top byte of 0x40 is filled and one of 0
    // is a barrier, which also cuts off the last pixel.
    fill_state.mask_threshold = 0;
    fill_state.fill_color = 0x77C86432;
    flood_fill_spans(0, 0);
    EXPECT_EQ(marks(0), "###..") << "top byte 0 is not above the threshold";
    ASSERT_TRUE(apply_fill_threshold());
    const std::vector<uint32_t> row = row_of(document_, 0);
    // 255 -> the source; 128 -> (c x 128 x 257) >> 16: 200 -> 100, 100 -> 50,
    // 50 -> 25; 64 -> 200 -> 50, 100 -> 25, 50 -> 12. The canvas keeps its
    // mask bytes.
    EXPECT_EQ(row[0], 0xFFC86432u);
    // This pixel was white and the next one black, yet neither shows in the result: the old colour
    // is replaced by the scaled source and not blended with it.
    EXPECT_EQ(row[1], 0x80643219u);
    EXPECT_EQ(row[2], 0x4032190Cu);
    EXPECT_EQ(row[3], 0x00000000u);
    EXPECT_EQ(row[4], 0xFF000000u);
}

TEST_F(FillEngine, ChannelTargetTakesTheGrey)
{
    canvas({std::vector<uint32_t>(4, 0x00FFFFFF), std::vector<uint32_t>(4, 0x00FFFFFF)});
    MaskRecord* mask = add_user_mask(document_, document_, nullptr);
    ASSERT_NE(mask, nullptr);
    // The mask bytes sit in the top byte of each word, which is lane 3 in the call below. The 0x40
    // at x = 2 is the one obstacle in the row.
    const std::vector<uint32_t> values = {0x00u << 24, 0x00u << 24, 0x40u << 24, 0x00u << 24};
    mask_write_row_from_lane(mask, 0, 0, 4, values.data(), 3);
    // The node is a local that fill_state refers to by address, so it has to live through both the
    // flood fill and the apply.
    ChannelNode node;
    node.kind = kChannelKindDocumentMask;
    node.owner = document_;
    node.mask = mask;
    fill_state.channel_target = 1;
    fill_state.channel = &node;
    fill_state.test_mode = kFillTestExact;
    fill_state.fill_color = 0x00102030;
    flood_fill_generic(0, 0);
    // The pixel at x = 3 is cut off within its own row and is reached by way of row 1, which also
    // shows that the fill reads the mask and not the white canvas.
    EXPECT_EQ(marks(0), "##.#");
    EXPECT_EQ(marks(1), "####");
    ASSERT_TRUE(apply_fill_hard());
    std::vector<uint8_t> got(4);
    mask_read_row(mask, 0, 0, 4, got.data());
    EXPECT_EQ(got, (std::vector<uint8_t>{29, 29, 0x40, 29}));
    mask_read_row(mask, 1, 0, 4, got.data());
    EXPECT_EQ(got, (std::vector<uint8_t>{29, 29, 29, 29}));
    EXPECT_EQ(row_of(document_, 0), std::vector<uint32_t>(4, 0x00FFFFFF)) << "the colours stay";
}

TEST_F(FillEngine, DilationGrowsWithinTheLimitAndMovesTheBounds)
{
    canvas(std::vector<std::vector<uint32_t>>(6, std::vector<uint32_t>(6, 0)));
    fill_state.fill_limit = OktRect{0, 0, 6, 5};
    fill_state.fill_bounds = OktRect{2, 4, 3, 5};
    fill_mask_mark(4, 2);
    fill_mask_mark(0, 5);
    // Marking (0, 5) had widened the bounds. They are put back to the one pixel at (4, 2) to show
    // that the dilation is not held to them: the mark at (0, 5) still grows below.
    fill_state.fill_bounds = OktRect{2, 4, 3, 5};
    fill_mask_dilate();
    // The growth is a cross of four neighbours; the diagonal at x = 3 stays clear.
    EXPECT_EQ(marks(1), "....#.");
    EXPECT_EQ(marks(2), "...##.") << "nothing past the limit's right";
    EXPECT_EQ(marks(3), "....#.");
    EXPECT_EQ(marks(4), "#.....");
    EXPECT_EQ(marks(5), "##....");
    // Each side moves out by two; a side at one pixel from the edge of the
    // target goes to the edge, so that what the dilation marked there is in.
    struct Bounds {
        OktRect before, after;
    };
    // For example {3, 4, 7, 6} goes to 3 - 2, 4 - 2, 7 + 2 and 6 + 2, while the 1 in {1, 1, 9, 9}
    // would pass the edge and stops at 0.
    const Bounds cases[] = {
        {{5, 5, 6, 6}, {3, 3, 8, 8}},     {{2, 2, 8, 8}, {0, 0, 10, 10}}, {{1, 1, 9, 9}, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {0, 0, 10, 10}}, {{3, 4, 7, 6}, {1, 2, 9, 8}},
    };
    fill_mask_free();
    picture_release(document_);
    canvas(std::vector<std::vector<uint32_t>>(10, std::vector<uint32_t>(10, 0)));
    for (const Bounds& c : cases) {
        // Nothing is marked on this canvas, so the bounds move by rule alone, whatever the mask
        // holds.
        fill_state.fill_bounds = c.before;
        fill_mask_dilate();
        EXPECT_EQ(fill_state.fill_bounds, c.after);
    }
}

TEST_F(FillEngine, LimitNarrowerThanTheTarget)
{
    struct Limited {
        const char* name;
        bool spans;
        int16_t seed_x, seed_y;
        std::vector<std::string> want;
    };
    const Limited cases[] = {
        {"spans", true, 2, 3, {"......", "......", ".###..", ".###..", ".###..", "......"}},
        // The seed row is not held to the limit's rows, only to its columns.
        {"spans_seed_row", true, 2, 0, {".###..", "......", "......", "......", "......", "......"}},
        {"generic", false, 2, 3, {"......", "......", ".###..", ".###..", ".###..", "......"}},
        {"generic_seed_outside", false, 2, 0, {"......", "......", "......", "......", "......", "......"}},
    };
    for (const Limited& c : cases) {
        SCOPED_TRACE(c.name);
        fill_mask_free();
        picture_release(document_);
        canvas(std::vector<std::vector<uint32_t>>(6, std::vector<uint32_t>(6, 0x123456)));
        // Rows 2 to 4 and columns 1 to 3 of a flat picture, so the limit is the one thing that can
        // stop either fill.
        fill_state.fill_limit = OktRect{2, 1, 5, 4};
        fill_state.test_mode = kFillTestExact;
        c.spans ? flood_fill_spans(c.seed_x, c.seed_y) : flood_fill_generic(c.seed_x, c.seed_y);
        for (int16_t y = 0; y < 6; ++y)
            EXPECT_EQ(marks(y), c.want[size_t(y)]) << y;
    }
}

TEST_F(FillEngine, SeedOutsideTheTargetMarksNothing)
{
    canvas(std::vector<std::vector<uint32_t>>(3, std::vector<uint32_t>(3, 0)));
    fill_state.test_mode = kFillTestExact;
    // A limit reaching past the target does not carry the fill out of it.
    fill_state.fill_limit = OktRect{-5, -5, 20, 20};
    // One seed just past each of the four sides; in a 3 x 3 target, 3 is the first coordinate
    // outside.
    for (OktPoint seed : {OktPoint{-1, 0}, OktPoint{0, 3}, OktPoint{3, 0}, OktPoint{0, -1}}) {
        flood_fill_spans(seed.h, seed.v);
        flood_fill_generic(seed.h, seed.v);
        for (int16_t y = 0; y < 3; ++y)
            EXPECT_EQ(marks(y), "...");
    }
    flood_fill_spans(1, 1);
    // The same oversized limit with a seed inside: the bounds end at the target's edges and not at
    // the limit's.
    EXPECT_EQ(fill_state.fill_bounds, (OktRect{0, 0, 3, 3}));
}

// A one-pixel serpentine: rows of corridor joined at alternate ends.
std::vector<std::vector<uint32_t>> serpentine(int16_t height, int16_t width, size_t* corridor)
{
    std::vector<std::vector<uint32_t>> rows(size_t(height), std::vector<uint32_t>(size_t(width), 0x000000));
    *corridor = 0;
    for (int16_t y = 0; y < height; ++y)
        for (int16_t x = 0; x < width; ++x) {
            // Even rows are wholly open; an odd row has a single opening, at the right end in rows
            // 1, 5, 9 and at the left in rows 3, 7, 11. The way through therefore runs the length
            // of each row in turn.
            const bool open = y % 2 == 0 || x == ((y / 2) % 2 == 0 ? width - 1 : 0);
            rows[size_t(y)][size_t(x)] = open ? 0xFFFFFF : 0;
            *corridor += open ? 1 : 0;
        }
    return rows;
}

size_t marked_count()
{
    // Counts over the whole target and not within fill_bounds, so a mark outside the bounds would
    // be counted too.
    size_t n = 0;
    for (int16_t y = 0; y < fill_state.fill_target->height; ++y)
        for (int16_t x = 0; x < fill_state.fill_target->width; ++x)
            n += fill_mask_marked(x, y) ? 1 : 0;
    return n;
}

TEST_F(FillEngine, MazeFillsOnASmallStack)
{
    size_t corridor = 0;
    // 151 open rows of 40 pixels and 150 joints make a corridor of 6190 pixels.
    canvas(serpentine(301, 40, &corridor));
    fill_state.test_mode = kFillTestExact;
    for (bool spans : {true, false}) {
        SCOPED_TRACE(spans);
        // The marks of the first fill are wiped, or the second would find its whole corridor
        // marked already.
        std::memset(fill_state.fill_mask, 0, size_t(fill_state.fill_mask_row_bytes) * 301);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // Recursing once for each of the 6190 pixels would leave about 10 bytes a call in 64 KiB,
        // so the fill can finish here only if its pending work lives in the span chunks and not on
        // the thread's stack.
        ASSERT_EQ(pthread_attr_setstacksize(&attributes, 64 * 1024), 0);
        pthread_t thread;
        // The unary plus turns each captureless lambda into a plain function pointer, which gives
        // both branches one type and suits pthread_create.
        auto run = spans ? +[](void*) -> void* {
            flood_fill_spans(0, 0);
            return nullptr;
        }
        : +[](void*) -> void* {
              flood_fill_generic(0, 0);
              return nullptr;
          };
        ASSERT_EQ(pthread_create(&thread, &attributes, run, nullptr), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        EXPECT_EQ(marked_count(), corridor);
        // A dropped span would set this flag, so 0 means that the full count was reached with
        // nothing lost.
        EXPECT_EQ(fill_state.span_overflow, 0);
    }
}

TEST_F(FillEngine, EscapeMidFillFillsWhatWasMarked)
{
    struct Escape {
        const char* name;
        bool spans;
    };
    for (const Escape& c : {Escape{"spans", true}, Escape{"generic", false}}) {
        SCOPED_TRACE(c.name);
        fill_mask_free();
        picture_release(document_);
        // A corridor two pixels wide: one run a row, two pops a row.
        canvas(std::vector<std::vector<uint32_t>>(6000, std::vector<uint32_t>(2, 0x00FFFFFF)));
        fill_state.test_mode = kFillTestExact;
        fill_state.fill_color = 0x00000000;
        // The key is queued before the fill starts, so the fill meets it the first time it looks
        // for events.
        ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true));
        c.spans ? flood_fill_spans(0, 0) : flood_fill_generic(0, 0);
        OktHeadlessResetEvents();
        // The span fill asks after its 4096th pop; the scan-line fill's run
        // counter is never reset, so it asks within its first 1024 runs.
        const size_t marked = marked_count();
        // At two pops a row, 4096 pops cover about 2048 rows, or 4096 of the 12000 pixels. The
        // scan-line fill takes a run a row, at most about 1024 rows; its counter may stand
        // anywhere at the start, so its lower limit is just above 0.
        EXPECT_GT(marked, c.spans ? 1000u : 0u);
        EXPECT_LE(marked, c.spans ? 2u * 4100u : 2u * 1026u) << "stopped early";
        // Cancelling ends the search and not the fill: what was marked by then is still laid, and
        // the loop below checks that exactly those pixels changed.
        ASSERT_TRUE(apply_fill_hard());
        size_t black = 0;
        for (int16_t y = 0; y < 6000; ++y) {
            const std::vector<uint32_t> row = row_of(document_, y);
            for (int16_t x = 0; x < 2; ++x) {
                ASSERT_EQ(row[size_t(x)], fill_mask_marked(x, y) ? 0u : 0x00FFFFFFu) << x << "," << y;
                black += row[size_t(x)] == 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(black, marked);
        undo_close_step();
        // The Escape leaves this global set, and the next case has to start uncancelled.
        user_cancelled = 0;
    }
}

TEST_F(FillEngine, UndoOfEachApplyRestoresThePixels)
{
    struct Apply {
        const char* name;
        bool (*apply)();
        int16_t mode;
        bool layer;
    };
    const Apply cases[] = {
        {"hard_canvas", apply_fill_hard, kFillTestExact, false},
        {"soft_canvas", apply_fill_soft, kFillTestDistance, false},
        {"threshold_canvas", apply_fill_threshold, kFillTestMaskThreshold, false},
        {"hard_layer", apply_fill_hard, kFillTestExact, true},
        {"soft_layer", apply_fill_soft, kFillTestDistance, true},
        {"threshold_layer", apply_fill_threshold, kFillTestMaskThreshold, true},
    };
    for (const Apply& c : cases) {
        SCOPED_TRACE(c.name);
        fill_mask_free();
        picture_release(document_);
        make_front_document(4, 5, 0x80404040);
        FloaterRecord* record = document_;
        if (c.layer) {
            record = add_flat_layer(&document_->floaters, 1, 0, 4, 4, 0x80404040);
            document_->current_floater = record;
        }
        target(record);
        fill_state.test_mode = c.mode;
        fill_state.anti_alias = 1;
        fill_state.feather = 10;
        fill_state.fill_color = 0x00FF0000;
        flood_fill_spans(1, 1);
        // Taken after the flood fill, which touches only the mask, so this is the picture that the
        // apply starts from.
        const auto before = picture_of(record);
        ASSERT_TRUE(c.apply());
        // The step has to be closed before it can be undone as one.
        undo_close_step();
        // Guards the last check: if the apply had changed nothing, the comparison after Undo would
        // pass without proving anything.
        ASSERT_NE(picture_of(record), before) << "the fill changed something";
        ASSERT_TRUE(undo_perform(0));
        EXPECT_EQ(picture_of(record), before);
    }
}

TEST_F(FillEngine, WeaveSourceFailsBeforeAPixelChanges)
{
    canvas({std::vector<uint32_t>(3, 0)});
    fill_state.test_mode = kFillTestExact;
    // Done while the source is still a colour, so there are marked pixels to lay and a refusal
    // below can only come from the weave.
    flood_fill_spans(0, 0);
    fill_source = kFillSourceWeave;
    const auto before = picture_of(document_);
    // Each apply must find out that the source can't be had before it opens an undo step; a step
    // left behind would raise this count.
    const int32_t steps = list_count(&document_->undo_list);
    for (bool (*apply)() : {apply_fill_hard, apply_fill_soft, apply_fill_threshold}) {
        EXPECT_FALSE(apply());
        EXPECT_EQ(picture_of(document_), before);
        EXPECT_EQ(list_count(&document_->undo_list), steps);
    }
}

} // namespace

namespace {

TEST_F(FillEngine, BusyDialogShowsAfterTwoSecondsOnce)
{
    canvas({{0}});
    fill_busy_dialog_check(OktTickCount());
    EXPECT_EQ(fill_state.busy_dialog, nullptr) << "not before 120 ticks";
    // The argument is the tick at which the fill began, so subtracting 121 pretends that it has
    // run one tick past the limit.
    fill_busy_dialog_check(OktTickCount() - 121);
    ASSERT_NE(fill_state.busy_dialog, nullptr);
    OktDialogRecord* shown = fill_state.busy_dialog;
    fill_busy_dialog_check(OktTickCount() - 500);
    EXPECT_EQ(fill_state.busy_dialog, shown) << "shown once";
    fill_busy_dialog_close();
    EXPECT_EQ(fill_state.busy_dialog, nullptr);
    // Closing clears the flag along with the pointer, so a later fill can show the dialog again.
    EXPECT_EQ(fill_state.busy_shown, 0);
}

} // namespace
