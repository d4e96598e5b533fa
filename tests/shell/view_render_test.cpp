// The document view drawn into a headless window, pixel for pixel against the
// reference renderer: zooms and a rotation, the hidden canvas, dragged
// floaters, tracing paper, updates outside the picture, interruption by
// typing, and a shown mask alone in grey or as a coloured overlay.
#include "tests/shell/view_render_fixture.h"

#include <cstdlib>

#include "layers/channel_list.h"
#include "media/impasto_settings.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_source.h"
#include "platform/okt_geometry.h"
#include "platform/okt_input.h"
#include "shell/front_document.h"
#include "shell/grid.h"
#include "shell/toolbox.h"

namespace view_render_test {
namespace {

struct ViewCase {
    View view;
    bool hidden_canvas;
};

class ViewRenderViews : public ViewRenderTest, public testing::WithParamInterface<ViewCase> {};

// The canvas, the masked and the opaque floater, the hidden one absent; with
// the canvas hidden, the checkerboard in window coordinates under the floaters.
TEST_P(ViewRenderViews, DrawsLikeTheReference)
{
    set_view(GetParam().view);
    if (GetParam().hidden_canvas)
        document_->flags |= kFloaterHidden;
    EXPECT_FALSE(render_document_view(document_, nullptr, nullptr));
    expect_window_matches_reference();
}

// An update of a picture rectangle at every zoom and turn: its window area
// alone is drawn, as the reference draws it.
TEST_P(ViewRenderViews, AnUpdateRectangleDrawsOnlyItsArea)
{
    set_view(GetParam().view);
    if (GetParam().hidden_canvas)
        document_->flags |= kFloaterHidden;
    expect_update_draws_only(OktRect{37, 41, 83, 110});
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, ViewRenderViews,
    testing::Values(ViewCase{{"full", 1.0, 0.0}, false}, ViewCase{{"half", 0.5, 0.0}, false},
                    ViewCase{{"triple", 3.0, 0.0}, false}, ViewCase{{"rotated", 1.0, 30.0}, false},
                    ViewCase{{"third_rotated", 0.33, -30.0}, false}, ViewCase{{"quarter", 0.25, 0.0}, false},
                    ViewCase{{"third", 0.33, 0.0}, false}, ViewCase{{"odd_reduced", 0.37, 0.0}, false},
                    ViewCase{{"odd_enlarged", 1.7, 0.0}, false}, ViewCase{{"turned_45", 1.0, 45.0}, false},
                    ViewCase{{"turned_90", 1.0, 90.0}, false}, ViewCase{{"turned_180", 1.0, 180.0}, false},
                    ViewCase{{"turned_270", 1.0, 270.0}, false},
                    ViewCase{{"quarter_turned", 0.25, 135.0}, false},
                    ViewCase{{"turned_135", 1.0, 135.0}, false}, ViewCase{{"odd_turn", 1.0, 17.0}, false},
                    ViewCase{{"quarter_turned_30", 0.25, 30.0}, false},
                    ViewCase{{"triple_turned_45", 3.0, 45.0}, false},
                    ViewCase{{"half_turned_270", 0.5, 270.0}, false},
                    ViewCase{{"odd_enlarged_odd_turn", 1.7, 133.7}, false},
                    ViewCase{{"odd_reduced_odd_turn", 0.37, -61.0}, false},
                    ViewCase{{"triple_turned_90", 3.0, 90.0}, false},
                    ViewCase{{"full_hidden", 1.0, 0.0}, true}, ViewCase{{"triple_hidden", 3.0, 0.0}, true}),
    [](const testing::TestParamInfo<ViewCase>& param_info) {
        return std::string(param_info.param.view.name);
    });

// An update of a picture rectangle draws that part alone.
TEST_F(ViewRenderTest, AnUpdateRectangleDrawsOnlyItsArea)
{
    expect_update_draws_only(OktRect{50, 60, 70, 90});
}

TEST_F(ViewRenderTest, AnUpdateOutsideThePictureDrawsNothing)
{
    const std::vector<uint32_t> before = window_pixels();
    const OktRect outside{-80, -90, -40, -30};
    EXPECT_FALSE(render_document_view(document_, &outside, nullptr));
    EXPECT_EQ(window_pixels(), before);
}

// The drag code moves dragged floaters out of sight with an offset of 16000.
TEST_F(ViewRenderTest, DragOffsetOf16000HidesTheDraggedFloaters)
{
    floater_c_->selected = 1;
    g_floater_drag_offset = OktPoint{kFloaterDragHidden, kFloaterDragHidden};
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    expect_window_matches_reference();
    // The reference leaves floater C out there: its area shows the canvas and floater A.
    int32_t x = 0, y = 0;
    const OktPoint inside_c = picture_to_window_point(*document_, OktPoint{150, 220});
    x = inside_c.h, y = inside_c.v;
    uint32_t canvas = 0;
    int32_t u, v;
    picture_pixel(document_, x, y, &u, &v);
    tile_grid_get_row(&document_->color_plane, int16_t(v), int16_t(u), 1, &canvas);
    EXPECT_EQ(window_pixels()[size_t(y * window_width() + x)], canvas & 0x00FFFFFFu);
}

// A smaller drag moves the floater and its layer mask together.
TEST_F(ViewRenderTest, DraggedFloatersMoveWithTheirMasks)
{
    floater_a_->selected = 1;
    g_floater_drag_offset = OktPoint{7, -5};
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    expect_window_matches_reference();
}

// A layer mask laid on the floater's own tiles is read from its tiles
// directly: here the floater's tile is the second of the four a mask tile
// holds side by side.
TEST_F(ViewRenderTest, ALayerMaskOnTheFloatersTilesMatchesTheReference)
{
    mask_.layer_mask_rect = OktRect{floater_a_->v, int16_t(floater_a_->h - 240), int16_t(floater_a_->v + 240),
                                    int16_t(floater_a_->h + 720)};
    set_view(View{"rotated", 1.5, 30.0});
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    expect_window_matches_reference();
}

// Impasto lights every pixel from the height differences to its left and
// upper neighbours: a flat surface shades each colour with the normal
// straight up; a ridge one picture column wide slopes the columns on both
// of its sides and nothing else.
TEST_F(ViewRenderTest, ImpastoLightsTheViewFromTheHeights)
{
    ASSERT_TRUE(tile_grid_init(&document_->third_plane, document_, kPictureWidth, kPictureHeight, 0x8000,
                               kElementInt32, 1, 0.0, 0.0));
    constexpr int32_t kRidge = 150;
    std::vector<uint32_t> heights(kPictureWidth, 0x8000);
    heights[kRidge] = 0x8000 + 4000;
    for (int16_t y = 0; y < kPictureHeight; ++y)
        ASSERT_TRUE(tile_grid_put_row(&document_->third_plane, y, 0, kPictureWidth, heights.data()));
    document_->impasto_settings = new ImpastoSettings;
    document_->impasto_shown = 1;
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    const ImpastoSettings& settings = *document_->impasto_settings;
    ASSERT_NE(settings.lightMap, nullptr);

    const auto flat = [&settings](uint32_t colour) {
        const int16_t colour12[3] = {int16_t(((colour >> 16) & 0xFF) * 16),
                                     int16_t(((colour >> 8) & 0xFF) * 16), int16_t((colour & 0xFF) * 16)};
        return settings.ShadePixel(0, 0, settings.Surface(), colour12, nullptr) & 0xFFFFFF;
    };
    const std::vector<uint32_t> shown = window_pixels();
    const OktRect& area = document_->visible_rect;
    int32_t sloped = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) {
            int32_t u, v;
            picture_pixel(document_, x, y, &u, &v);
            const uint32_t lit_flat = flat(reference_pixel(document_, document_, x, y));
            const uint32_t actual = shown[size_t(y * window_width() + x)];
            if (u == kRidge || u == kRidge + 1) {
                sloped += actual != lit_flat ? 1 : 0;
                continue;
            }
            ASSERT_EQ(actual, lit_flat) << x << ", " << y;
        }
    // Both columns beside the ridge turn away from the flat shading (a
    // colour may clamp to the same value either way, so not every pixel must).
    EXPECT_GT(sloped, area.bottom - area.top);
}

class TracingPaperTest : public ViewRenderTest {
  protected:
    void SetUp() override
    {
        ViewRenderTest::SetUp();
        clone_ = picture_new_default(kPictureHeight, kPictureWidth, nullptr, 0, 0);
        ASSERT_NE(clone_, nullptr);
        fill(clone_, [](int32_t x, int32_t y) { return hash_word(9, x, y) & 0x00FFFFFFu; });
        g_clone_source = clone_;
        tracing_paper_on = 1;
        current_clone_type = 0;
    }
    void TearDown() override
    {
        g_clone_source = nullptr;
        picture_release(clone_);
        ViewRenderTest::TearDown();
    }
    void expect_traced()
    {
        expect_window_matches([this](int32_t x, int32_t y) {
            const uint32_t own = reference_pixel(document_, document_, x, y);
            const uint32_t traced = reference_pixel(document_, clone_, x, y);
            return (((own >> 1) & 0x7F7F7F7Fu) + ((traced >> 1) & 0x7F7F7F7Fu)) & 0x00FFFFFFu;
        });
    }
    DocumentRecord* clone_ = nullptr;
};

TEST_F(TracingPaperTest, HalvesTheViewWithTheCloneSource)
{
    set_view(View{"rotated", 1.0, 30.0});
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    expect_traced();
}

// With tracing paper, impasto is not drawn even when the document shows it.
TEST_F(TracingPaperTest, TurnsTheImpastoPassOff)
{
    ASSERT_TRUE(tile_grid_init(&document_->third_plane, document_, kPictureWidth, kPictureHeight, 0x8000,
                               kElementInt32, 1, 0.0, 0.0));
    std::vector<uint32_t> heights(kPictureWidth);
    for (int16_t y = 0; y < kPictureHeight; ++y) {
        for (int32_t x = 0; x < kPictureWidth; ++x)
            heights[size_t(x)] = 0x8000 + uint32_t((x * 37 + y * 11) % 5000);
        ASSERT_TRUE(tile_grid_put_row(&document_->third_plane, y, 0, kPictureWidth, heights.data()));
    }
    document_->impasto_settings = new ImpastoSettings;
    document_->impasto_shown = 1;
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    expect_traced();
}

TEST_F(TracingPaperTest, ACloneSourceOfAnotherSizeShowsNoTracing)
{
    DocumentRecord* small = picture_new_default(100, 100, nullptr, 0x00123456, 0);
    ASSERT_NE(small, nullptr);
    g_clone_source = small;
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    expect_window_matches_reference();
    // The brush-creator canvas traces a source of any size.
    document_->brush_creator_canvas = 1;
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    expect_window_matches([this, small](int32_t x, int32_t y) {
        const uint32_t own = reference_pixel(document_, document_, x, y);
        const uint32_t traced = reference_pixel(document_, small, x, y);
        return (((own >> 1) & 0x7F7F7F7Fu) + ((traced >> 1) & 0x7F7F7F7Fu)) & 0x00FFFFFFu;
    });
    g_clone_source = nullptr;
    picture_release(small);
}

// Typing into a text layer interrupts a call that has a pending region: no
// band reaches the window and every undrawn tile's window area is pending.
class ViewInterruptionTest : public ViewRenderTest {
  protected:
    void SetUp() override
    {
        ViewRenderTest::SetUp();
        text_ = add_record<FloaterRecord>(&document_->floaters, kFloaterText, OktRect{0, 0, 10, 10});
        document_->current_floater = text_;
        g_front_document = document_;
        saved_tool_ = current_tool;
        current_tool = kTextToolNumber;
        ASSERT_TRUE(OktHeadlessPostKey(kOktKeyA, 'a', 0, true));
    }
    void TearDown() override
    {
        current_tool = saved_tool_;
        g_front_document = nullptr;
        document_->current_floater = nullptr;
        ViewRenderTest::TearDown();
    }
    FloaterRecord* text_ = nullptr;
    int16_t saved_tool_ = 0;
};

TEST_F(ViewInterruptionTest, LeavesTheUndrawnAreaInThePendingRegion)
{
    const std::vector<uint32_t> before = window_pixels();
    OktRegion* pending = OktNewRgn();
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(render_document_view(document_, nullptr, pending));
    EXPECT_EQ(window_pixels(), before);
    OktRect bounds;
    OktGetRegionBounds(pending, &bounds);
    EXPECT_EQ(bounds, document_->visible_rect);
    OktDisposeRgn(pending);
}

TEST_F(ViewInterruptionTest, WithoutAPendingRegionTypingDoesNotInterrupt)
{
    EXPECT_FALSE(render_document_view(document_, nullptr, nullptr));
    expect_window_matches_reference();
}

// The grid is drawn over the picture along its lines only.
TEST_F(ViewRenderTest, TheGridDrawsAlongItsLines)
{
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    const std::vector<uint32_t> plain = window_pixels();
    grid_shown = 1;
    screen_grid_settings.kind = 3; // horizontal lines, every 12 picture rows from 0
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    screen_grid_settings.kind = 1;
    const std::vector<uint32_t> grid = window_pixels();
    const OktRect& area = document_->visible_rect;
    int32_t lines = 0;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        int32_t u, v;
        picture_pixel(document_, area.left, y, &u, &v);
        const bool near_line = v % 12 == 0 || v % 12 == 11;
        bool changed = false;
        for (int32_t x = area.left; x < area.right; ++x)
            changed |= grid[size_t(y * window_width() + x)] != plain[size_t(y * window_width() + x)];
        if (!near_line) {
            EXPECT_FALSE(changed) << "row " << y;
        }
        lines += changed ? 1 : 0;
    }
    EXPECT_GE(lines, (area.bottom - area.top) / 12);
}

// A pending reset of the perspective grid places its points at a quarter and
// three quarters of the picture before the grid is drawn.
TEST_F(ViewRenderTest, ThePerspectiveGridPlacesItsPointsOnReset)
{
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    const std::vector<uint32_t> plain = window_pixels();
    const PerspectiveGrid saved = perspective_grid;
    grid_shown = 1;
    grid_perspective_mode = 1;
    perspective_grid.reset_pending = 1;
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    EXPECT_EQ(perspective_grid.reset_pending, 0);
    EXPECT_EQ(perspective_grid.point_a, (OktPoint{50, 75}));
    EXPECT_EQ(perspective_grid.point_b, (OktPoint{150, 225}));
    EXPECT_NE(window_pixels(), plain);
    perspective_grid = saved;
}

// ---- shown masks

// A document mask of the picture's size whose value at (x, y) is value(x, y).
class MaskViewTest : public ViewRenderTest {
  protected:
    void SetUp() override
    {
        ViewRenderTest::SetUp();
        ASSERT_TRUE(tile_grid_init(&user_mask_.mask_pixels, nullptr, (kPictureWidth + 3) / 4, kPictureHeight,
                                   0, kElementPacked, 1, 0.0, 0.0));
        list_insert_after(document_->user_masks.previous, &user_mask_);
        g_front_document = document_;
        rebuild_channel_list();
    }
    void TearDown() override
    {
        list_unlink(&user_mask_);
        rebuild_channel_list();
        g_front_document = nullptr;
        tile_grid_free(&user_mask_.mask_pixels);
        ViewRenderTest::TearDown();
    }
    template <typename Value> void set_values(Value value)
    {
        std::vector<uint8_t> row(kPictureWidth);
        for (int16_t y = 0; y < kPictureHeight; ++y) {
            for (int32_t x = 0; x < kPictureWidth; ++x)
                row[size_t(x)] = value(x, y);
            ASSERT_TRUE(tile_grid_put_byte_row(&user_mask_.mask_pixels, y, 0, kPictureWidth, row.data()));
        }
    }
    MaskRecord user_mask_;
};

TEST_F(MaskViewTest, TheMaskAloneShowsAsGreyInPlaceOfThePictureAndTheLayers)
{
    set_values([](int32_t x, int32_t y) { return uint8_t(hash_word(5, x, y)); });
    set_channel_visibility(document_, get_channel_by_row(document_, 1), true);
    set_channel_visibility(document_, get_channel_by_row(document_, 0), false);
    ASSERT_EQ(document_->composite_hidden, 1);
    set_view(View{"turned", 1.7, 20.0});
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    expect_window_matches([this](int32_t x, int32_t y) {
        int32_t u, v;
        picture_pixel(document_, x, y, &u, &v);
        if (u < 0 || v < 0 || u >= kPictureWidth || v >= kPictureHeight)
            return kSurround;
        return uint32_t(uint8_t(hash_word(5, u, v))) * 0x010101u;
    });
}

TEST_F(MaskViewTest, AShownMaskIsOverlaidInItsColourWhereItIsNotFull)
{
    // Left of column 150 the mask is 0 (the overlay at its strongest), right of it 255 (none).
    set_values([](int32_t x, int32_t) { return uint8_t(x < 150 ? 0 : 255); });
    user_mask_.mask_color = 0x0020C040;
    user_mask_.mask_opacity = 0xFFFF;
    set_channel_visibility(document_, get_channel_by_row(document_, 1), true);
    ASSERT_EQ(document_->mask_overlay, 1);
    ASSERT_FALSE(render_document_view(document_, nullptr, nullptr));
    const std::vector<uint32_t> shown = window_pixels();
    const OktRect& area = document_->visible_rect;
    int32_t overlaid = 0, plain = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) {
            int32_t u, v;
            picture_pixel(document_, x, y, &u, &v);
            if (u < 0 || v < 0 || u >= kPictureWidth || v >= kPictureHeight)
                continue;
            const uint32_t pixel = shown[size_t(y * window_width() + x)];
            if (u >= 150) {
                plain += pixel == reference_pixel(document_, document_, x, y);
                continue;
            }
            // A weight of (255 x 0xFFFF + 0x8000) >> 8 of 65535: each channel within 2 of the colour.
            bool near = true;
            for (int shift : {0, 8, 16})
                near =
                    near && std::abs(int((pixel >> shift) & 0xFF) - int((0x0020C040u >> shift) & 0xFF)) <= 2;
            overlaid += near;
        }
    EXPECT_GT(overlaid, 0);
    EXPECT_GT(plain, 0);
    int32_t picture_pixels = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) {
            int32_t u, v;
            picture_pixel(document_, x, y, &u, &v);
            picture_pixels += u >= 0 && v >= 0 && u < kPictureWidth && v < kPictureHeight;
        }
    EXPECT_EQ(overlaid + plain, picture_pixels);
}

} // namespace
} // namespace view_render_test
