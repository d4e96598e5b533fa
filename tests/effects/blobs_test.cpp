// Blobs: the layout a seed gives, a point followed through the blobs (the
// rim outside, the table's order), the picture a seed makes (the same twice),
// the three fills, the nearest pixel at subsample 1, wide sums, a cancel
// inside a supersampled pixel, a picture without undo, a layer and a canvas
// selection, and token 60 in its three lengths.
#include "effects/blobs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "effects/effect_frame.h"
#include "fileio/clipboard.h"
#include "mosaic/clone_source.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/session.h"
#include "shell/alerts.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "tests/script/stored_token_play.h"
#include "toolkit/random.h"
#include "toolkit/user_abort.h"

namespace blobs_test {
namespace {

using namespace floater_drops_test;

constexpr int64_t kModulus = 2147483647;

// The minimal standard generator, step by step.
int64_t park_miller(int64_t s)
{
    // The product can reach about 3.6 x 10^13, so the state is held in 64 bits although it fits in
    // 31.
    return 16807 * s % kModulus;
}

TEST(BlobsLayout, ThreeDrawsABlobFromTheSeed)
{
    const OktRect rect{10, 20, 110, 220}; // top, left, bottom, right
    BlobRecord table[3];
    // The sizes are diameters: 50 to 70 gives radii from 25 to 35.
    blobs_build(table, 3, rect, 50.0f, 70.0f, kBlobsZeroSeed, 0x123456);
    int64_t s = kBlobsZeroSeed;
    for (const BlobRecord& blob : table) {
        // Each blob takes its draws in the order x, y, radius, and each assignment moves the state
        // on one step. A changed order would give another layout for the same seed.
        const double r1 = double(s = park_miller(s)) / kModulus;
        const double r2 = double(s = park_miller(s)) / kModulus;
        const double r3 = double(s = park_miller(s)) / kModulus;
        const double radius = 25.0 + r3 * 10.0;
        EXPECT_FLOAT_EQ(blob.cx, float(20 + 200 * r1));
        EXPECT_FLOAT_EQ(blob.cy, float(10 + 100 * r2));
        EXPECT_FLOAT_EQ(blob.r_squared, float(radius * radius));
        EXPECT_FLOAT_EQ(blob.half_inverse, float(0.5 / radius));
        EXPECT_EQ(blob.color, 0x123456u);
    }
    // The first blob of seed 0x1234567 and the generator left 9 steps on.
    EXPECT_NEAR(table[0].cx, 20 + 200 * 0.3955514162758139, 1e-4);
    // The build leaves its last state in the shared generator, so whatever draws next continues
    // from there.
    EXPECT_EQ(g_randomState, s);
    EXPECT_EQ(g_randomSeeded, 1);
    // Equal sizes give one size.
    blobs_build(table, 3, rect, 8.0f, 8.0f, 99, 0);
    for (const BlobRecord& blob : table)
        EXPECT_FLOAT_EQ(blob.r_squared, 16.0f);
}

BlobRecord blob(float cx, float cy, float radius)
{
    // The fields follow the record's order, with the half inverse before the squared radius. For
    // radius 4 they are 0.125 and 16.
    return BlobRecord{cx, cy, 0.5f / radius, radius * radius, 0};
}

int32_t fixed(double v)
{
    // Adding a half and cutting off rounds to the nearest 16.16 value for positive positions,
    // which is what the cases hold.
    return int32_t(std::trunc(v * 65536 + 0.5));
}

// An index of -1 means the point ended outside the blobs. Then sx and sy are its 16.16 position in
// the picture; for a hit they are the position in the fill picture.
struct FindCase {
    const char* name;
    double x, y;
    int32_t index, sx, sy;
};

// Blob 0 at (10, 10), radius 4; blob 1 at (18.4, 10), radius 1; fill
// pictures of 100 x 50 pixels.
const FindCase kFindCases[] = {
    // dx 2: (2 x 0.125 + 0.5) of the 100-pixel width, the middle of its height.
    {"Inside", 12, 10, 0, int32_t(0.75 * 100 * 65536), 25 * 65536},
    // d2 = R x R is outside: moved onto the centre, then 1 / 8.4 toward blob 1's.
    {"OnTheRim", 14, 10, -1, fixed(10 + 1 / 8.4), 10 * 65536},
    // From 10 to 10 - 16 / 10 off the centre, then past blob 1 (d2 = 0.64 x 0.64 is inside it).
    {"PushedIntoTheNext", 20, 10, 1, int32_t(std::trunc((0.0 * 0.5 + 0.5) * 100 * 65536)), 25 * 65536},
    // Beyond both: to 8.4 below blob 0's centre, then 8.4 x 8.4 x 2 = d2 to 1 closer to blob 1's.
    {"PushedByBoth", 10, 20, -1, fixed(18.4 - 8.4 * (141.12 - 1) / 141.12),
     fixed(10 + 8.4 * (141.12 - 1) / 141.12)},
};

class BlobsFind : public testing::TestWithParam<FindCase> {};

// A point outside a blob is pushed along the line to its centre, from distance r to r - R x R / r,
// and the next blob in the table tests the moved point. For (20, 10) and blob 0, 10 becomes 10 -
// 16 / 10 = 8.4, which is exactly blob 1's centre, so the middle of the fill is hit. A point
// inside a blob ends the search there.
TEST_P(BlobsFind, FollowsThePointInTableOrder)
{
    const FindCase& c = GetParam();
    const BlobRecord table[] = {blob(10, 10, 4), blob(18.4f, 10, 1)};
    const BlobHit hit = blobs_find(table, 2, 100 * 65536, 50 * 65536, c.x, c.y);
    EXPECT_EQ(hit.index, c.index);
    // The tolerance of 2 / 65536 of a pixel absorbs the float rounding of values such as 18.4.
    EXPECT_NEAR(hit.sx, c.sx, 2);
    EXPECT_NEAR(hit.sy, c.sy, 2);
}

INSTANTIATE_TEST_SUITE_P(Points, BlobsFind, testing::ValuesIn(kFindCases),
                         [](const testing::TestParamInfo<FindCase>& p) { return p.param.name; });

TEST(BlobsFind, ThePointPushedByBlobZeroAloneStaysOutsideBlobOne)
{
    // Without blob 0 before it, (20, 10) lies 1.6 from blob 1's centre.
    const BlobRecord table[] = {blob(18.4f, 10, 1)};
    // No hit is expected, so the fill's size does not matter and is given as zero.
    const BlobHit hit = blobs_find(table, 1, 0, 0, 20, 10);
    EXPECT_EQ(hit.index, -1);
    // r = 1.6 becomes 1.6 - 1 / 1.6 = 0.975.
    EXPECT_NEAR(hit.sx / 65536.0, 18.4 + 0.975, 1e-4);
}

// A row of points, four at a time and the tail one by one, hits what each
// point alone hits: rims, centres, the fill's mapping and the pushed points.
TEST(BlobsFind, ARunHitsWhatEachPointHitsAlone)
{
    BlobRecord table[25];
    blobs_build(table, 25, OktRect{0, 0, 40, 60}, 4.0f, 16.0f, 2024, 0);
    table[0] = blob(20, 20, 5); // its rim passes through (25, 20), point 17 of the row at y 20
    // The counts below 4 have only a tail, 4 and 64 have none, and 5, 7 and 67 have a group and a
    // tail. Only 64 and 67 reach blob 0's centre at point 13, (3 + 13) x 1.25 = 20, and its rim at
    // point 17.
    for (const int32_t count : {0, 1, 3, 4, 5, 7, 64, 67})
        for (const double y : {20.0, 7.25, 33.5}) {
            std::vector<BlobHit> run(static_cast<size_t>(count));
            // The points lie at (3 + i) x 1.25, the same product the single call below uses.
            // Adding 1.25 repeatedly could round differently for other steps.
            blobs_find_run(table, 25, 30 * 65536, 20 * 65536, 0.0, 1.25, 3, y, count, run.data());
            for (int32_t i = 0; i < count; ++i) {
                const BlobHit one = blobs_find(table, 25, 30 * 65536, 20 * 65536, (3 + i) * 1.25, y);
                // The comparison is exact, without a tolerance: both ways must round alike, or a
                // pixel could change with its place in a group of four.
                ASSERT_EQ(run[size_t(i)].index, one.index) << count << " " << y << " " << i;
                ASSERT_EQ(run[size_t(i)].sx, one.sx) << count << " " << y << " " << i;
                ASSERT_EQ(run[size_t(i)].sy, one.sy) << count << " " << y << " " << i;
            }
        }
}

constexpr int16_t kHeight = 60, kWidth = 80;

uint32_t pattern(int32_t x, int32_t y)
{
    // On the 80 x 60 picture x x 3 reaches 237 and y x 4 reaches 236, so no colour byte spills
    // into the next and the top byte stays zero.
    return uint32_t(x * 3) << 16 | uint32_t(y * 4) << 8 | uint32_t((x * y) & 0xFF);
}

uint32_t checker(int32_t x, int32_t y)
{
    // Direct neighbours differ, so taking a pixel one step off in a row or column gives the wrong
    // colour.
    return ((x + y) & 1) != 0 ? 0xFFFFFFu : 0x000000u;
}

class BlobsTest : public FloaterDropsTest {
  protected:
    // The settings, the primary colour and the cancel flag are shared by the program. The first
    // two are saved for TearDown; the flag is cleared so that a cancel left over cannot stop the
    // first run.
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(kHeight, kWidth, 0);
        fill(document_, pattern);
        saved_ = blob_settings();
        saved_primary_ = primary_color;
        primary_color = 0x00336699;
        clear_alert_log();
        user_cancelled = 0;
    }
    void TearDown() override
    {
        blob_settings() = saved_;
        primary_color = saved_primary_;
        g_clone_source = nullptr;
        // The clipboard case leaves its picture here for the fixture to release. The pointer is
        // cleared afterwards so that it does not outlast the picture.
        if (clipboard_picture != nullptr)
            picture_release(clipboard_picture);
        clipboard_picture = nullptr;
        user_cancelled = 0;
        clear_alert_log();
        FloaterDropsTest::TearDown();
    }
    std::vector<uint32_t> plane(FloaterRecord* record)
    {
        return read_plane(&record->color_plane, record->height, record->width);
    }
    void run(int16_t n, float min_size, float max_size, int16_t subsample, int16_t method, int32_t seed)
    {
        blob_settings() = BlobSettings{n, min_size, max_size, subsample, method, seed};
        blobs_run(1);
    }
    // The table the settings give over `rect` (canvas coordinates).
    std::vector<BlobRecord> table(const OktRect& rect)
    {
        // Repeats the layout of the run just made, so call it after run(), with the rectangle that
        // run covered and a seed that is not zero. It also moves the shared random generator.
        const BlobSettings& s = blob_settings();
        std::vector<BlobRecord> out(size_t(s.n));
        blobs_build(out.data(), s.n, rect, s.min_size, s.max_size, s.seed, primary_color);
        return out;
    }
    // Plays the one token of `stored` on the front picture.
    uint8_t play(const std::vector<uint8_t>& stored)
    {
        return execute_stored_token(stored, [](const ScriptToken&) { return blobs_command; });
    }
    BlobSettings saved_;
    uint32_t saved_primary_ = 0;
};

// If a missing seed were taken as one fixed value, the first two pictures would be equal. The undo
// after each play makes all four start from the same picture, so only the layout can make them
// differ.
TEST_F(BlobsTest, APlayedSeedOfZeroGivesAFreshLayoutEachTimeAndASeedTheSame)
{
    const std::vector<uint32_t> before = plane(document_);
    // n 10, sizes 8 and 14, subsample 2, method 2: without a seed, then with 99.
    const recorder_test::Bytes fresh =
        recorder_test::hex("003C 0000 00000016 000A 41000000 41600000 0002 0002");
    const recorder_test::Bytes seeded =
        recorder_test::hex("003C 0000 0000001A 000A 41000000 41600000 0002 0002 00000063");
    std::vector<uint32_t> pictures[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(play(i < 2 ? fresh : seeded), 1);
        pictures[i] = plane(document_);
        EXPECT_NE(pictures[i], before);
        ASSERT_TRUE(undo_perform(0));
        ASSERT_EQ(plane(document_), before);
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_EQ(pictures[2], pictures[3]);
    // The seed 0x63 of the stored token ends up in the settings.
    EXPECT_EQ(blob_settings().seed, 99);
}

TEST_F(BlobsTest, TheSameSeedGivesTheSamePictureAndAnotherSeedAnother)
{
    const std::vector<uint32_t> before = plane(document_);
    run(12, 8, 16, 4, kBlobsFillColor, 777);
    const std::vector<uint32_t> first = plane(document_);
    EXPECT_NE(first, before);
    // The whole effect is a single undo step, however many blobs it draws.
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_newest_record()->label, kBlobsToken);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kBlobsToken});
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(plane(document_), before);
    // The first result has been undone, so the second run works from the same pixels and can be
    // compared exactly.
    run(12, 8, 16, 4, kBlobsFillColor, 777);
    EXPECT_EQ(plane(document_), first);
    ASSERT_TRUE(undo_perform(0));
    run(12, 8, 16, 4, kBlobsFillColor, 778);
    EXPECT_NE(plane(document_), first);
    // The colours change, but each pixel's top byte must come through the run as it was.
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(first[i] >> 24, before[i] >> 24) << "the top byte stays";
}

// A missing clipboard or clone source makes the run use the primary colour, and method_after
// checks that the setting changes with it.
struct FillCase {
    const char* name;
    int16_t method;
    uint32_t source; // the clipboard's or clone source's flat colour; 0: none
    uint32_t inside;
    int16_t method_after;
};

const FillCase kFillCases[] = {
    {"Clipboard", kBlobsFillClipboard, 0x00AA0000, 0x00AA0000, kBlobsFillClipboard},
    {"NoClipboard", kBlobsFillClipboard, 0, 0x00336699, kBlobsFillColor},
    {"Color", kBlobsFillColor, 0, 0x00336699, kBlobsFillColor},
    {"CloneSource", kBlobsFillCloneSource, 0x000000CC, 0x000000CC, kBlobsFillCloneSource},
    {"NoCloneSource", kBlobsFillCloneSource, 0, 0x00336699, kBlobsFillColor},
};

class BlobsFill : public BlobsTest, public testing::WithParamInterface<FillCase> {};

TEST_P(BlobsFill, InsideABlobIsItsFill)
{
    const FillCase& c = GetParam();
    DocumentRecord* clone = nullptr;
    if (c.source != 0 && c.method == kBlobsFillClipboard) {
        // The clipboard picture is 20 high and 30 wide, unlike the document, and its flat colour
        // makes the expected result the same wherever a point lands in it.
        clipboard_picture = layer_new_image(20, 30, c.source);
        ASSERT_NE(clipboard_picture, nullptr);
        clipboard_picture->bounds = OktRect{0, 0, 20, 30};
    }
    if (c.source != 0 && c.method == kBlobsFillCloneSource) {
        clone = picture_new_default(25, 35, nullptr, c.source, 0);
        g_clone_source = clone;
    }
    run(6, 14, 20, 2, c.method, 4321);
    EXPECT_EQ(blob_settings().method, c.method_after);
    const std::vector<BlobRecord> blobs = table(OktRect{0, 0, kHeight, kWidth});
    const std::vector<uint32_t> after = plane(document_);
    int inside = 0;
    for (int32_t y = 1; y < kHeight; ++y)
        for (int32_t x = 1; x + 1 < kWidth; ++x) {
            // Only a pixel that hits the same blob as its left, upper and upper right neighbours
            // is compared, since a pixel near a rim may be a mixture. Only the index is used here,
            // so the fill size is zero. The loop bounds keep these neighbours inside the picture.
            const int32_t index = blobs_find(blobs.data(), 6, 0, 0, x, y).index;
            const bool interior = index >= 0 && blobs_find(blobs.data(), 6, 0, 0, x - 1, y).index == index &&
                                  blobs_find(blobs.data(), 6, 0, 0, x, y - 1).index == index &&
                                  blobs_find(blobs.data(), 6, 0, 0, x + 1, y - 1).index == index;
            if (!interior)
                continue;
            ++inside;
            ASSERT_EQ(after[size_t(y * kWidth + x)] & 0x00FFFFFFu, c.inside) << x << "," << y;
        }
    // Without this count the test would pass even if no pixel qualified.
    EXPECT_GT(inside, 100);
    // The clone source is cleared before its picture is released, so the global does not point to
    // freed memory.
    g_clone_source = nullptr;
    if (clone != nullptr)
        picture_release(clone);
}

INSTANTIATE_TEST_SUITE_P(Methods, BlobsFill, testing::ValuesIn(kFillCases),
                         [](const testing::TestParamInfo<FillCase>& p) { return p.param.name; });

TEST_F(BlobsTest, AtSubsampleOneAnEdgeTakesTheNearestPixel)
{
    fill(document_, checker);
    run(8, 10, 18, 1, kBlobsFillColor, 2468);
    const std::vector<BlobRecord> blobs = table(OktRect{0, 0, kHeight, kWidth});
    const std::vector<uint32_t> after = plane(document_);
    int edges = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 1; x < kWidth; ++x) {
            const BlobHit hit = blobs_find(blobs.data(), 8, 0, 0, x, y);
            // Keeps points outside the blobs whose left neighbour hits one. This point's own index
            // is -1, so any difference means the neighbour is inside.
            if (hit.index >= 0 || blobs_find(blobs.data(), 8, 0, 0, x - 1, y).index == hit.index)
                continue;
            ++edges;
            // Adding 0x8000 before the shift rounds to the nearest pixel: 10.5 gives 11 and 10.4
            // gives 10. A position pushed beyond the picture is held to its edge pixel.
            const int32_t nx = std::clamp((hit.sx + 0x8000) >> 16, 0, kWidth - 1);
            const int32_t ny = std::clamp((hit.sy + 0x8000) >> 16, 0, kHeight - 1);
            ASSERT_EQ(after[size_t(y * kWidth + x)], checker(nx, ny)) << x << "," << y;
        }
    EXPECT_GT(edges, 20);
}

// s x s x 255 passes 32 bits from s = 4105: a white picture under white
// blobs stays white only when the sums are wide enough.
TEST_F(BlobsTest, WideSumsKeepAWhitePictureWhite)
{
    make_front_document(1, 6, 0x00FFFFFF);
    primary_color = 0x00FFFFFF;
    // 4200 x 4200 x 255 is 4,498,200,000, above the 4,294,967,295 that 32 bits hold, so a narrow
    // sum would wrap and darken the edge pixels.
    run(1, 3, 3, 4200, kBlobsFillColor, 97);
    const std::vector<BlobRecord> blobs = table(OktRect{0, 0, 1, 6});
    int edges = 0;
    // Counts the places where neighbouring pixels hit different things. If there were none, no rim
    // would cross the row and the wide sums would go untested.
    for (int32_t x = 1; x < 6; ++x)
        edges += blobs_find(blobs.data(), 1, 0, 0, x, 0).index !=
                 blobs_find(blobs.data(), 1, 0, 0, x - 1, 0).index;
    ASSERT_GT(edges, 0) << "the seed must put an edge in the row";
    EXPECT_EQ(plane(document_), std::vector<uint32_t>(6, 0x00FFFFFFu));
}

TEST_F(BlobsTest, ACancelLeavesPictureUndoAndRecordingAsBefore)
{
    // One finished run leaves a step in the undo list, so the cancelled runs can be shown neither
    // to remove it nor to add another.
    run(4, 10, 12, 2, kBlobsFillColor, 5);
    UndoRecord* earlier = undo_newest_record();
    clear_recorded_tokens();
    const std::vector<uint32_t> before = plane(document_);
    // The second: row 0 crosses a blob's rim, and each pixel there takes
    // 9 x 10^8 points; the cancel is seen inside the first of them.
    for (const int16_t subsample : {int16_t(4), kBlobsMostSubsample}) {
        // The key press is queued before the run, so the run itself has to notice it. The release
        // follows so that the key does not stay down for the next round.
        ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true));
        ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, false));
        run(3, 40, 60, subsample, kBlobsFillColor, 11);
        EXPECT_EQ(plane(document_), before);
        ASSERT_EQ(list_count(&document_->undo_list), 1);
        EXPECT_EQ(undo_newest_record(), earlier) << "the earlier step is still the newest";
        // The cancelled step must be dropped and not moved to the redo list, where it could be
        // played forward.
        EXPECT_TRUE(list_is_empty(&document_->redo_list));
        EXPECT_TRUE(recorded_tokens().empty());
        // This run clears the cancel flag itself, so the second round starts with it at zero.
        EXPECT_EQ(user_cancelled, 0);
    }
    // The settings of the last cancelled run are still in place, so this gives its layout and
    // proves that row 0 does cross a rim.
    const std::vector<BlobRecord> blobs = table(OktRect{0, 0, kHeight, kWidth});
    int32_t edges = 0;
    for (int32_t x = 1; x < kWidth; ++x)
        edges += blobs_find(blobs.data(), 3, 0, 0, x, 0).index !=
                 blobs_find(blobs.data(), 3, 0, 0, x - 1, 0).index;
    EXPECT_GT(edges, 0);
}

// A pixel at the rectangle's edge is sampled between it and the one beyond,
// which lies in a tile of its own here: the step must keep that one too.
TEST_F(BlobsTest, TheStepKeepsThePixelsJustOutsideARectangle)
{
    make_front_document(100, 480, 0);
    fill(document_, [](int32_t, int32_t) { return 0x00FFFFFFu; });
    primary_color = 0x00FFFFFF;
    document_->has_selection = 1;
    document_->rect_selection = 1;
    // The rectangle covers the right half, so the pixels at x = 239 lie just outside it and are
    // still read for its left edge.
    document_->selection_rect = OktRect{0, 240, 100, 480};
    run(1, 0.2f, 0.2f, 2, kBlobsFillColor, 321);
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    // Picture and blob are both white, so an average of proper pixels is white, and any other
    // value comes from a pixel that was not kept.
    EXPECT_EQ(plane(document_), std::vector<uint32_t>(100 * 480, 0x00FFFFFFu));
}

TEST_F(BlobsTest, WithoutUndoNothingChangesAndTheMessageSaysWhy)
{
    // With undo switched off the run gives an alert and stops before it changes or records
    // anything.
    document_->undo_off = 1;
    const std::vector<uint32_t> before = plane(document_);
    run(4, 10, 12, 2, kBlobsFillColor, 5);
    EXPECT_EQ(plane(document_), before);
    EXPECT_TRUE(recorded_tokens().empty());
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kBlobsNoUndoAlert);
}

TEST_F(BlobsTest, OnALayerTheSelectionDoesNotMixAndTheCanvasStays)
{
    // The top byte varies with x, up to 245 at x = 49, so the loop below would notice a changed
    // transparency.
    FloaterRecord* layer = add_layer(&document_->floaters, 10, 5, 40, 50, [](int32_t x, int32_t y) {
        return uint32_t(x * 5) << 24 | pattern(x, y);
    });
    ASSERT_NE(layer, nullptr);
    layer->selected = 1;
    set_current_floater(document_, layer);
    // Everything outside a band of the canvas masked off.
    fill(document_, [](int32_t x, int32_t y) { return pattern(x, y) | (x < 30 ? 0u : 0xFF000000u); });
    document_->has_selection = 1;
    document_->marquee_traced = 1;
    document_->marquee_bounds = OktRect{0, 0, kHeight, 30};
    const std::vector<uint32_t> canvas = plane(document_);
    const std::vector<uint32_t> before = plane(layer);
    run(10, 6, 12, 2, kBlobsFillColor, 31337);
    const std::vector<uint32_t> after = plane(layer);
    EXPECT_EQ(plane(document_), canvas);
    int filled = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i] >> 24, before[i] >> 24) << "the transparency stays";
        // Counts pixels that took exactly the primary colour, which shows that the run reached the
        // layer and did not merely leave everything alone.
        filled += (after[i] & 0x00FFFFFFu) == 0x00336699u;
    }
    EXPECT_GT(filled, 50);
}

TEST_F(BlobsTest, OnTheCanvasTheMaskKeepsWhatItCovers)
{
    fill(document_, [](int32_t x, int32_t y) { return pattern(x, y) | (x < 40 ? 0u : 0xFF000000u); });
    document_->has_selection = 1;
    document_->marquee_traced = 1;
    document_->marquee_bounds = OktRect{0, 0, kHeight, 40};
    const std::vector<uint32_t> before = plane(document_);
    run(10, 10, 16, 2, kBlobsFillColor, 8080);
    const std::vector<uint32_t> after = plane(document_);
    int changed = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y * kWidth + x);
            // From x = 40 the mask is full and the whole pixel must stay. To the left of it,
            // changes are only counted, because a pushed point can land on an equal colour.
            if (x >= 40)
                ASSERT_EQ(after[i], before[i]) << x << "," << y;
            else
                changed += after[i] != before[i];
        }
    // Proves that the run did something in the selected part, as an effect that did nothing would
    // pass the loop.
    EXPECT_GT(changed, 100);
}

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"WithSeed", "blobs n 40 min_size 50 max_size 70 subsample 4 method 2 seed 12345",
     "003C 0000 0000001A 0028 42480000 428C0000 0004 0002 00003039",
     "blobs n 40 min_size   50.00000 max_size   70.00000 subsample 4 method 2 seed 12345\n"},
    {"WithMethod", "blobs n 1 min_size 0.5 max_size 1000 subsample 1 method 3",
     "003C 0000 00000016 0001 3F000000 447A0000 0001 0003",
     "blobs n 1 min_size    0.50000 max_size 1000.00000 subsample 1 method 3\n"},
};
// clang-format on

class BlobsTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// The two cases cover the long form with a seed, 0x1A = 26 bytes, and the form with a method only,
// 0x16 = 22 bytes. Both lengths count the eight bytes before the payload.
TEST_P(BlobsTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, BlobsTokenText, testing::ValuesIn(kTextCases), text_case_name);

TEST_F(RecorderTest, BlobsTextIsClampedTheShortFormPrintsMethodOneAndDamagedTokensAreRefused)
{
    // Without method and seed the line holds method 1; a seed of 0 is not kept.
    EXPECT_EQ(parse_line("blobs n 40 min_size 50 max_size 70 subsample 4"),
              hex("003C 0000 00000016 0028 42480000 428C0000 0004 0001"));
    EXPECT_EQ(parse_line("blobs n 40 min_size 50 max_size 70 subsample 4 method 2 seed 0"),
              hex("003C 0000 00000016 0028 42480000 428C0000 0004 0002"));
    // Each value is held to its range: n 0 becomes 1, the largest size 5000 becomes 1000,
    // subsample 31000 becomes 30000 and method 9 becomes 3. The seed -5 is dropped like a 0, which
    // gives the shorter token.
    EXPECT_EQ(parse_line("blobs n 0 min_size 0 max_size 5000 subsample 31000 method 9 seed -5"),
              hex("003C 0000 00000016 0001 3DCC985F 447A0000 7530 0003"));
    // Refused are a line without a subsample, a seed without the method before it, and a word
    // after the seed.
    for (const char* line :
         {"blobs n 40 min_size 50 max_size 70", "blobs n 40 min_size 50 max_size 70 subsample 4 seed 3",
          "blobs n 40 min_size 50 max_size 70 subsample 4 method 2 seed 3 more"}) {
        // The parser is cleared before each line, so one refused line cannot affect the next.
        script_parse_clear();
        EXPECT_TRUE(parse_line(line).empty()) << line;
    }
    // The shortest form, 20 bytes, ends after the subsample, and its missing method prints as 1.
    EXPECT_EQ(print_tokens(hex("003C 0000 00000014 0028 42480000 428C0000 0004")),
              "blobs n 40 min_size   50.00000 max_size   70.00000 subsample 4 method 1\n");
    // Only 20, 22 and 26 bytes are whole tokens. These are 18, without a subsample; 24, with half
    // a seed; 28, with two bytes too many; and 8, with no payload. Printing, playing and
    // describing must each refuse them.
    for (const char* stored :
         {"003C 0000 00000012 0028 42480000 428C0000",
          "003C 0000 00000018 0028 42480000 428C0000 0004 0002 0000",
          "003C 0000 0000001C 0028 42480000 428C0000 0004 0002 00003039 0000", "003C 0000 00000008"}) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpDescribe, hex(stored)), 0) << stored;
    }
    // A size that is not a number is not played.
    EXPECT_EQ(run(kScriptOpExecute, hex("003C 0000 00000016 0028 7FC00000 428C0000 0004 0002")), 0);
    const ScriptTokenEntry* entry = script_token_entry(kBlobsToken);
    // The entry is read on the next line, so a missing registration has to end the test here.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->registration_flags, kBlobsTokenFlags);
}

} // namespace
} // namespace blobs_test
