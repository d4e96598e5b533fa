// Thumbnails and their cache: sizes from the front document, nearest-
// neighbour sampling with halves rounded up, the checkerboard under layers,
// layers at their place in the canvas, masks as grey, the kinds the cache
// makes, rebuilding at a new size and what invalidation drops.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layers/mask_records.h"
#include "layers/row_compositor.h"
#include "palettes/thumbnail.h"
#include "platform/okt_pixmaps.h"
#include "raster/picture_changed.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"
#include "tests/raster/layer_stack_fixture.h"

namespace {

using layer_stack_test::kClear;

constexpr int16_t kHeight = 100;
constexpr int16_t kWidth = 400;
constexpr uint32_t kCheckerGrey = 0x00CCCCCC;
constexpr uint32_t kCheckerWhite = 0x00FFFFFF;

// Every canvas pixel different, the top byte too.
uint32_t canvas_word(int32_t x, int32_t y)
{
    return uint32_t(x % 251) << 24 | uint32_t(x) << 8 | uint32_t(y);
}

// The source position thumbnail position i samples: i x step rounded, halves up.
int32_t sampled(int32_t i, double step, int32_t limit)
{
    return std::min<int32_t>(int32_t(std::floor(i * step + 0.5)), limit - 1);
}

uint32_t pixel(const OktPixMap* map, int row, int column)
{
    const int width = map->bounds.right - map->bounds.left;
    return static_cast<const uint32_t*>(map->baseAddr)[row * width + column];
}

int rows_of(const OktPixMap* map)
{
    return map->bounds.bottom - map->bounds.top;
}

int columns_of(const OktPixMap* map)
{
    return map->bounds.right - map->bounds.left;
}

class ThumbnailTest : public layer_stack_test::LayerStackTest {
  protected:
    void SetUp() override
    {
        LayerStackTest::SetUp();
        ASSERT_TRUE(init_compositor_buffers());
        make_document(kHeight, kWidth, canvas_word);
        ASSERT_NE(document_->thumbnail_cache, nullptr);
        g_front_document = document_;
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        LayerStackTest::TearDown();
    }
    ThumbnailCache& cache() { return *document_->thumbnail_cache; }
};

struct SizeCase {
    int16_t size;
    int rows, columns;
};

// 400 x 100 at s: k = s / 400, rows k x 100 and columns k x 400, rounded
// halves up (14 gives 3.5 rows: 4).
TEST_F(ThumbnailTest, DimensionsFollowTheFrontDocument)
{
    for (const SizeCase& c : {SizeCase{32, 8, 32}, SizeCase{1, 0, 1}, SizeCase{14, 4, 14},
                              SizeCase{64, 16, 64}, SizeCase{96, 24, 96}}) {
        SCOPED_TRACE(c.size);
        const OktPixMap* map = cache().GetLayerThumbnail(document_, c.size);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(rows_of(map), c.rows);
        EXPECT_EQ(columns_of(map), c.columns);
    }
    EXPECT_EQ(cache().GetLayerThumbnail(document_, 0), nullptr);
    EXPECT_EQ(cache().GetLayerThumbnail(document_, -3), nullptr);
}

TEST_F(ThumbnailTest, NothingWithoutAFrontDocument)
{
    g_front_document = nullptr;
    EXPECT_EQ(cache().GetLayerThumbnail(document_, 32), nullptr);
    EXPECT_EQ(cache().GetDocumentThumbnail(document_, 32), nullptr);
}

// The canvas thumbnail is the canvas plane's words as stored, sampled at
// rows and columns i x 12.5 rounded halves up.
TEST_F(ThumbnailTest, CanvasSamplesNearestWithHalvesUp)
{
    const OktPixMap* map = cache().GetLayerThumbnail(document_, 32);
    ASSERT_NE(map, nullptr);
    const double step = 12.5;
    for (int r = 0; r < rows_of(map); ++r)
        for (int c = 0; c < columns_of(map); ++c)
            ASSERT_EQ(pixel(map, r, c), canvas_word(sampled(c, step, kWidth), sampled(r, step, kHeight)))
                << r << "," << c;
    EXPECT_EQ(pixel(map, 0, 1), canvas_word(13, 0)); // 12.5 goes up
}

// A clear layer shows the checkerboard of 4 x 4 thumbnail pixels, grey at
// the top-left; an opaque layer covers it only where its bounds lie.
TEST_F(ThumbnailTest, LayersLieOverTheCheckerboardAtTheirPlace)
{
    FloaterRecord* clear = add_flat_layer(&document_->floaters, 0, 0, kHeight, kWidth, kClear);
    FloaterRecord* red = add_flat_layer(&document_->floaters, 100, 20, 40, 200, 0x00FF0000);
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(red, nullptr);
    const OktPixMap* board = cache().GetLayerThumbnail(clear, 32);
    const OktPixMap* part = cache().GetLayerThumbnail(red, 32);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(pixel(board, 0, 0) & 0xFFFFFF, kCheckerGrey);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 32; ++c) {
            const uint32_t checker = ((r / 4 + c / 4) & 1) != 0 ? kCheckerWhite : kCheckerGrey;
            ASSERT_EQ(pixel(board, r, c) & 0xFFFFFF, checker) << r << "," << c;
            const int32_t x = sampled(c, 12.5, kWidth);
            const int32_t y = sampled(r, 12.5, kHeight);
            const bool inside = x >= 100 && x < 300 && y >= 20 && y < 60;
            ASSERT_EQ(pixel(part, r, c) & 0xFFFFFF, inside ? 0xFF0000u : checker) << r << "," << c;
        }
    }
}

TEST_F(ThumbnailTest, TheCacheMakesTheKindOfTheRecord)
{
    auto* group =
        add_record<FloaterRecord>(&document_->floaters, kFloaterGroup, OktRect{0, 0, kHeight, kWidth});
    FloaterRecord* layer = add_flat_layer(&document_->floaters, 0, 0, 10, 10, 0);
    EXPECT_EQ(cache().GetLayerThumbnail(group, 32), nullptr);
    EXPECT_EQ(cache().GetLayerThumbnail(nullptr, 32), nullptr);
    EXPECT_TRUE(cache().NeedsThumbnail(group, 32));
    EXPECT_FALSE(cache().NeedsThumbnail(nullptr, 32));
    ASSERT_NE(cache().GetLayerThumbnail(document_, 32), nullptr);
    ASSERT_NE(cache().GetLayerThumbnail(layer, 32), nullptr);
    EXPECT_NE(dynamic_cast<CCanvasThumbnail*>(cache().Lookup(document_, 32)), nullptr);
    EXPECT_NE(dynamic_cast<CLayerThumbnail*>(cache().Lookup(layer, 32)), nullptr);
    EXPECT_FALSE(cache().NeedsThumbnail(layer, 32));
    EXPECT_TRUE(cache().NeedsThumbnail(layer, 64));
}

// The composited document is what the compositor gives for the sampled rows.
TEST_F(ThumbnailTest, DocumentThumbnailIsTheCompositeSampled)
{
    add_flat_layer(&document_->floaters, 50, 10, 50, 120, 0x80336699);
    const OktPixMap* map = cache().GetDocumentThumbnail(document_, 32);
    ASSERT_NE(map, nullptr);
    std::vector<uint32_t> row(kWidth);
    for (int r = 0; r < rows_of(map); ++r) {
        composite_row(document_, int16_t(sampled(r, 12.5, kHeight)), 0, kWidth, row.data(), 0);
        for (int c = 0; c < columns_of(map); ++c)
            ASSERT_EQ(pixel(map, r, c), row[size_t(sampled(c, 12.5, kWidth))]) << r << "," << c;
    }
    EXPECT_EQ(cache().GetDocumentThumbnail(document_, 32), map);
    EXPECT_EQ(cache().GetDocumentThumbnail(nullptr, 64), nullptr);
}

// A layer mask's values as opaque grey, offset by its origin: 0 black, 255 white.
TEST_F(ThumbnailTest, LayerMaskShowsItsValuesAsGrey)
{
    LayerMaskRecord mask;
    ASSERT_TRUE(tile_grid_init(&mask.mask_pixels, nullptr, 240, 240, 0, kElementPacked, 1, 0.0, 0.0));
    mask.layer_mask_rect = OktRect{0, 200, 240, 1160};
    const std::vector<uint8_t> white(kWidth, 255);
    for (int16_t y = 0; y < kHeight; ++y)
        ASSERT_TRUE(tile_grid_put_byte_row(&mask.mask_pixels, y, 0, 100, white.data()));
    const OktPixMap* map = cache().GetLayerMaskThumbnail(&mask, 32);
    ASSERT_NE(map, nullptr);
    for (int c = 0; c < 32; ++c) {
        const int32_t x = sampled(c, 12.5, kWidth);
        ASSERT_EQ(pixel(map, 3, c), x >= 200 && x < 300 ? 0xFFFFFFFFu : 0xFF000000u) << c;
    }
    cache().Invalidate(&mask);
    tile_grid_free(&mask.mask_pixels);
}

// Build keeps one pixel map: the same size returns it without rendering,
// another size renders again, and so does the first size after it.
TEST_F(ThumbnailTest, ANewSizeRendersAgain)
{
    CCanvasThumbnail thumbnail(document_);
    OktPixMap* first = thumbnail.Build(32);
    ASSERT_NE(first, nullptr);
    const uint32_t before = pixel(first, 0, 0);
    const uint32_t changed = 0x00123456;
    ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, 0, 0, 1, &changed));
    EXPECT_EQ(thumbnail.Build(32), first);
    EXPECT_EQ(pixel(first, 0, 0), before);
    OktPixMap* larger = thumbnail.Build(64);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(columns_of(larger), 64);
    EXPECT_EQ(thumbnail.size, 64);
    OktPixMap* again = thumbnail.Build(32);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(pixel(again, 0, 0), changed);
}

// A thumbnail asked for while one renders (the compositor's rows in use) is none.
class NestingThumbnail : public CThumbnail {
  public:
    using CThumbnail::CThumbnail;
    void RenderRow(int16_t, int16_t, int16_t count, uint32_t* buffer) override
    {
        std::fill_n(buffer, count, 0u);
        if (inner != nullptr)
            inner_result = inner->Build(8);
    }
    CThumbnail* inner = nullptr;
    OktPixMap* inner_result = reinterpret_cast<OktPixMap*>(1);
};

TEST_F(ThumbnailTest, NoThumbnailIsBuiltInsideAnother)
{
    CCanvasThumbnail inner(document_);
    NestingThumbnail outer(document_);
    outer.inner = &inner;
    ASSERT_NE(outer.Build(16), nullptr);
    EXPECT_EQ(outer.inner_result, nullptr);
    EXPECT_NE(inner.Build(8), nullptr);
}

TEST_F(ThumbnailTest, InvalidationDropsWhatChanged)
{
    FloaterRecord* a = add_flat_layer(&document_->floaters, 0, 0, 10, 10, 0);
    FloaterRecord* b = add_flat_layer(&document_->floaters, 0, 0, 10, 10, 0);
    for (FloaterRecord* record : {a, b, static_cast<FloaterRecord*>(document_)})
        for (int16_t size : {32, 64})
            ASSERT_NE(cache().GetLayerThumbnail(record, size), nullptr);
    ASSERT_NE(cache().GetDocumentThumbnail(document_, 32), nullptr);

    cache().Invalidate(a);
    EXPECT_TRUE(cache().NeedsThumbnail(a, 32));
    EXPECT_TRUE(cache().NeedsThumbnail(a, 64));
    EXPECT_FALSE(cache().NeedsThumbnail(b, 32));
    EXPECT_EQ(cache().objects.count(a), 1u); // its inner map stays, empty
    EXPECT_EQ(cache().composites.size(), 1u);

    // Painting on the selected layer b: the composites and b's thumbnails go.
    b->selected = 1;
    document_->current_floater = b;
    (void)set_picture_changed(&document_->changed, &kPictureChanged);
    EXPECT_TRUE(cache().composites.empty());
    EXPECT_TRUE(cache().NeedsThumbnail(b, 64));
    EXPECT_FALSE(cache().NeedsThumbnail(document_, 32));

    // Painting on the canvas drops the canvas's.
    document_->current_floater = nullptr;
    (void)set_picture_changed(&document_->changed, &kPictureChanged);
    EXPECT_TRUE(cache().NeedsThumbnail(document_, 32));

    ASSERT_NE(cache().GetLayerThumbnail(a, 32), nullptr);
    cache().Clear();
    EXPECT_TRUE(cache().objects.empty());
    EXPECT_TRUE(cache().NeedsThumbnail(a, 32));
}

// A freed layer leaves no thumbnail behind for a record later made at its address.
TEST_F(ThumbnailTest, AFreedLayerIsForgotten)
{
    FloaterRecord* layer = add_flat_layer(&document_->floaters, 0, 0, 10, 10, 0);
    ASSERT_NE(cache().GetLayerThumbnail(layer, 32), nullptr);
    list_unlink(layer);
    picture_release(layer);
    EXPECT_EQ(cache().objects.count(layer), 0u);
}

} // namespace
