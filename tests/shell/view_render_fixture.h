// tests/shell/view_render_fixture.h: a small document in a headless window
// for the view renderer, and a reference renderer that draws it the plain
// way: for every window pixel the nearest picture pixel through the
// window-to-picture transform (the window's background colour where that
// lies outside the picture), the visible floaters blended over it one
// pixel at a time with their own row blenders.
//
// The canvas is 300 x 200; floater A (120 x 90 at 20, 30) has partly
// transparent pixels and a layer mask; floater B is hidden; floater C
// (100 x 80 at 150, 100) is opaque. The dither noise is pinned, so blends
// give the same result in any order.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "layers/mask_records.h"
#include "mosaic/clone_source.h"
#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "raster/view_mapping.h"
#include "shell/grid.h"
#include "shell/input_services.h"
#include "shell/render_services.h"
#include "shell/view_render.h"
#include "tests/layers/row_compositor_fixture.h"
#include "tests/support/window_pixels.h"

namespace view_render_test {

constexpr int16_t kPictureHeight = 200;
constexpr int16_t kPictureWidth = 300;
constexpr OktRect kContent{40, 20, 220, 280}; // global; 180 x 260
constexpr uint32_t kPaper = 0x00C0D0E0;
// Around the picture the view shows the window's background colour (white),
// which the margins are erased with, not the paper.
constexpr uint32_t kSurround = 0x00FFFFFF;
constexpr uint8_t kUntitled[] = {0};

inline uint32_t hash_word(uint32_t seed, int32_t x, int32_t y)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA6Bu ^ seed * 0xC2B2AE35u;
    h ^= h >> 15;
    return h * 0x2C1B3C6Du;
}

struct View {
    const char* name;
    double zoom;
    double degrees;
};

class ViewRenderTest : public row_compositor_test::RowCompositorTest {
  protected:
    void SetUp() override
    {
        RowCompositorTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        make_document(kPictureHeight, kPictureWidth,
                      [](int32_t x, int32_t y) { return hash_word(1, x, y) & 0x00FFFFFFu; });
        document_->paper_color = kPaper;
        floater_a_ = add_layer(&document_->floaters, 20, 30, 90, 120, [](int32_t x, int32_t y) {
            const uint32_t t =
                (x + y) % 3 == 0 ? 0xFF000000u : ((x * 7 + y) % 3 == 1 ? 0x00000000u : 0x80000000u);
            return t | (hash_word(2, x, y) & 0x00FFFFFFu);
        });
        floater_b_ = add_flat_layer(&document_->floaters, 0, 0, 200, 300, 0x0000FF00);
        floater_b_->flags |= kFloaterHidden;
        floater_c_ = add_layer(&document_->floaters, 150, 100, 80, 100,
                               [](int32_t x, int32_t y) { return hash_word(3, x, y) & 0x00FFFFFFu; });
        ASSERT_TRUE(
            tile_grid_init(&mask_.mask_pixels, nullptr, 240, 240, 0x80808080, kElementPacked, 1, 0.0, 0.0));
        mask_.layer_mask_rect = OktRect{25, 10, 265, 970};
        mask_.layer_mask_enabled = 1;
        std::vector<uint8_t> values(960);
        for (int16_t y = 0; y < 120; ++y) {
            for (size_t x = 0; x < values.size(); ++x)
                values[x] = uint8_t(hash_word(4, int32_t(x), y));
            ASSERT_TRUE(
                tile_grid_put_byte_row(&mask_.mask_pixels, y, 0, int16_t(values.size()), values.data()));
        }
        floater_a_->layer_mask = &mask_;
        window_ = OktNewCWindow(nullptr, &kContent, kUntitled, true, kOktDocumentProc, kOktInFront, false, 0);
        ASSERT_NE(window_, nullptr);
        document_->window = window_;
        set_view(View{"one", 1.0, 0.0});
    }
    void TearDown() override
    {
        g_floater_drag_offset = OktPoint{};
        g_clone_source = nullptr;
        tracing_paper_on = 0;
        reset_grid_settings();
        if (floater_a_ != nullptr)
            floater_a_->layer_mask = nullptr;
        tile_grid_free(&mask_.mask_pixels);
        if (document_ != nullptr)
            document_->window = nullptr;
        OktDisposeWindow(window_);
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
        RowCompositorTest::TearDown();
    }

    // The view centred on the picture centre at the window centre.
    void set_view(const View& view) { set_view_of(document_, view); }
    static void set_view_of(DocumentRecord* document, const View& view)
    {
        const int16_t height = kContent.bottom - kContent.top;
        const int16_t width = kContent.right - kContent.left;
        document->window_rect = OktRect{0, 0, height, width};
        document->view_height = height;
        document->view_width = width;
        document->zoom = int32_t(std::lround(view.zoom * 65536.0));
        const double radians = view.degrees * M_PI / 180.0;
        const auto fixed = [](double v) { return int32_t(std::lround(v * 65536.0)); };
        document->rotation[0] = fixed(std::cos(radians));
        document->rotation[1] = fixed(std::sin(radians));
        document->rotation[2] = -fixed(std::sin(radians));
        document->rotation[3] = fixed(std::cos(radians));
        document->picture_origin = FixedPoint{(document->width / 2) << 16, (document->height / 2) << 16};
        document->window_origin = FixedPoint{(width / 2) << 16, (height / 2) << 16};
        view_transform_set(&document->transforms, document->picture_origin, document->window_origin,
                           document->zoom, document->rotation);
        document->visible_rect = picture_rect_to_window_clip(*document, nullptr);
    }

    // The window's pixels as they show, colour bits only.
    std::vector<uint32_t> window_pixels() const { return headless_window_pixels(window_); }
    static int32_t window_width() { return kContent.right - kContent.left; }

    // The picture pixel window pixel (x, y) shows, through the view.
    static void picture_pixel(const DocumentRecord* document, int32_t x, int32_t y, int32_t* u, int32_t* v)
    {
        const FixedTransform& t = document->transforms.window_to_picture;
        const FixedPoint zero = view_window_to_picture_fixed(document->transforms, FixedPoint{});
        *u = int32_t((zero.x + int64_t(x) * t.a + int64_t(y) * t.c) >> 16);
        *v = int32_t((zero.y + int64_t(x) * t.b + int64_t(y) * t.d) >> 16);
    }

    // The reference renderer's pixel of `source` seen through `document`'s view.
    static uint32_t reference_pixel(const DocumentRecord* document, DocumentRecord* source, int32_t x,
                                    int32_t y)
    {
        int32_t u, v;
        picture_pixel(document, x, y, &u, &v);
        if (u < 0 || v < 0 || u >= source->width || v >= source->height)
            return kSurround;
        uint32_t pixel = 0;
        if ((source->flags & kFloaterHidden) != 0)
            pixel = ((x >> 3) + (y >> 3)) % 2 != 0 ? 0xFFFFFF : 0xCCCCCC;
        else
            tile_grid_get_row(&source->color_plane, int16_t(v), int16_t(u), 1, &pixel);
        for (CircularList* node = source->floaters.next; node != &source->floaters; node = node->next) {
            auto* floater = static_cast<FloaterRecord*>(node);
            if ((floater->flags & kFloaterHidden) != 0)
                continue;
            const OktPoint drag = floater->selected != 0 ? g_floater_drag_offset : OktPoint{};
            const int32_t lu = u - floater->h - drag.h;
            const int32_t lv = v - floater->v - drag.v;
            if (u < floater->bounds.left + drag.h || u >= floater->bounds.right + drag.h ||
                v < floater->bounds.top + drag.v || v >= floater->bounds.bottom + drag.v)
                continue;
            uint32_t word = 0;
            tile_grid_get_row(&floater->color_plane, int16_t(lv), int16_t(lu), 1, &word);
            if (const LayerMaskRecord* mask = applied_layer_mask(floater)) {
                uint8_t m = 0;
                tile_grid_get_byte_row(const_cast<TileGrid*>(&mask->mask_pixels),
                                       int16_t(v - drag.v - mask->GetBounds().top),
                                       int16_t(u - drag.h - mask->GetBounds().left), 1, &m, 0);
                const uint32_t t = word >> 24;
                if (t != 255)
                    word = (word & 0x00FFFFFFu) | ((255 - ((m * (255 - t)) >> 8)) << 24);
            }
            select_row_blender(floater);
            g_row_blender(&pixel, &word, 1);
        }
        return pixel & 0x00FFFFFFu;
    }

    // Compares the window's visible picture area with the reference; `combine` may change the expectation.
    template <typename Expect> void expect_window_matches(Expect expect) const
    {
        const std::vector<uint32_t> shown = window_pixels();
        const OktRect& area = document_->visible_rect;
        ASSERT_FALSE(OktEmptyRect(&area));
        int32_t mismatches = 0;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x) {
                const uint32_t expected = expect(x, y);
                const uint32_t actual = shown[size_t(y * window_width() + x)];
                if (actual != expected && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << actual
                                  << " != " << expected;
            }
        EXPECT_EQ(mismatches, 0);
    }
    void expect_window_matches_reference() const
    {
        expect_window_matches(
            [this](int32_t x, int32_t y) { return reference_pixel(document_, document_, x, y); });
    }
    // Draws the picture rectangle `rect` alone: inside its window rectangle
    // the window shows the reference, elsewhere what it showed before.
    void expect_update_draws_only(const OktRect& rect)
    {
        const std::vector<uint32_t> before = window_pixels();
        EXPECT_FALSE(render_document_view(document_, &rect, nullptr));
        const std::vector<uint32_t> after = window_pixels();
        const OktRect window = picture_rect_to_window_rect(*document_, rect);
        for (int32_t y = 0; y < kContent.bottom - kContent.top; ++y)
            for (int32_t x = 0; x < window_width(); ++x) {
                const size_t i = size_t(y * window_width() + x);
                const bool inside =
                    x >= window.left && x < window.right && y >= window.top && y < window.bottom;
                ASSERT_EQ(after[i], inside ? reference_pixel(document_, document_, x, y) : before[i])
                    << x << ", " << y;
            }
    }

    LayerMaskRecord mask_;
    FloaterRecord* floater_a_ = nullptr;
    FloaterRecord* floater_b_ = nullptr;
    FloaterRecord* floater_c_ = nullptr;
    OktWindowRecord* window_ = nullptr;
};

} // namespace view_render_test
