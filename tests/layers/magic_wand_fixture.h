// tests/layers/magic_wand_fixture.h: a 40 x 60 front document on a headless
// screen with its undo pool, the wand's cubes made and its settings at
// known values, and helpers that paint patches, click and read mask bytes.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "layers/color_cube.h"
#include "layers/fill_engine.h"
#include "layers/magic_wand.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/view_navigation.h"
#include "tests/layers/headless_screen.h"
#include "tests/layers/magic_wand_input.h"
#include "tests/layers/selection_fixture.h"
#include "tests/raster/tile_store_fixture.h"

class MagicWandTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        ASSERT_TRUE(undo_pool_init());
        document_ = picture_new_default(kHeight, kWidth, nullptr, 0xFF000000u | kGrey, 0);
        ASSERT_NE(document_, nullptr);
        g_front_document = document_;
        // Window and picture coordinates coincide at 100%.
        document_->window_origin = document_->picture_origin = FixedPoint{0, 0};
        recompute_view(document_, 0);
        recorder_.attach();
        init_wand_color_tables();
        wand_clear_color_selection();
        set_wand_tolerance(0);
        set_wand_color_feather(0);
        toggle_wand_antialias(0);
        toggle_wand_contiguous(1);
        magic_wand.mode = kWandModeNew;
        fill_state.channel_target = 0;
    }
    void TearDown() override
    {
        wand_release_document(document_);
        wand_tracking = 0;
        g_front_document = nullptr;
        g_front_current_floater = nullptr;
        recorder_.detach();
        picture_release(document_);
        undo_pool_close();
        TileStoreTest::TearDown();
    }

    // Colours with zero low bits, so that a colour sits on its cube cell's corner.
    static constexpr uint32_t kGrey = 0x808080;
    static constexpr uint32_t kPatch = 0x404040;

    // Paints `rgb` over the canvas rectangle with mask byte `mask`.
    void paint(const OktRect& rect, uint32_t rgb, uint8_t mask = 255)
    {
        for (int16_t y = rect.top; y < rect.bottom; ++y)
            for (int16_t x = rect.left; x < rect.right; ++x) {
                const uint32_t value = (uint32_t(mask) << 24) | rgb;
                ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, x, 1, &value));
            }
    }
    uint32_t canvas_at(int16_t x, int16_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&document_->color_plane, y, x, 1, &value));
        return value;
    }
    uint8_t mask_at(int16_t x, int16_t y) { return uint8_t(canvas_at(x, y) >> 24); }
    // Every mask byte inside `rect` is `inside`, every other `outside`.
    void expect_mask(const OktRect& rect, uint8_t inside, uint8_t outside, const char* what)
    {
        int wrong = 0;
        for (int16_t y = 0; y < kHeight; ++y)
            for (int16_t x = 0; x < kWidth; ++x) {
                const bool in = y >= rect.top && y < rect.bottom && x >= rect.left && x < rect.right;
                if (mask_at(x, y) != (in ? inside : outside) && wrong++ < 3)
                    ADD_FAILURE() << what << ": mask byte at (" << x << ", " << y << ") is "
                                  << int(mask_at(x, y));
            }
        EXPECT_EQ(wrong, 0) << what;
    }
    // A press and a rectangle drag at window (= picture) points.
    static void click(int16_t x, int16_t y, int16_t mode, uint16_t modifiers = 0)
    {
        wand_click(x, y, mode, modifiers);
    }
    static void drag(OktPoint from, OktPoint to) { wand_drag(from, to); }

    static constexpr int16_t kHeight = 40;
    static constexpr int16_t kWidth = 60;
    HeadlessScreen screen_;
    DocumentRecord* document_ = nullptr;
    HeaderRecorder recorder_;
};
