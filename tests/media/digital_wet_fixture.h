// tests/media/digital_wet_fixture.h: a small white picture as the front
// document with a recording target, plain linear density tables (F(b) =
// 255 - b, back(s) = 255 - s, 0 beyond 255) so that every expected value can
// be worked out by hand, no paper grain, and the variant's wet settings
// restored after each test.
#pragma once
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "brush/variant_record.h"
#include "layers/floater_tree.h"
#include "materials/grain_lookup.h"
#include "media/digital_wet.h"
#include "raster/blend_tables.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/front_picture.h"

class WetPictureTest : public recorder_test::RecordingTest {
  protected:
    static constexpr int16_t kSide = 9;

    void SetUp() override
    {
        RecordingTest::SetUp();
        front_.open(kSide, kSide, 0x00FFFFFF);
        document_ = front_.document;
        saved_tables_ = g_blend_tables;
        for (int b = 0; b < 256; ++b)
            forward_[size_t(b)] = int16_t(255 - b);
        for (size_t s = 0; s < back_.size(); ++s)
            back_[s] = s <= 255 ? uint8_t(255 - s) : 0;
        g_blend_tables = BlendTables{forward_.data(), back_.data(), int32_t(back_.size())};
        saved_grain_ = paper_grain_detail::lookup;
        paper_grain_detail::lookup.grain = nullptr;
        saved_fringe_ = current_variant.wet_fringe;
        saved_passes_ = current_variant.post_diffuse;
    }
    void TearDown() override
    {
        current_variant.wet_fringe = saved_fringe_;
        current_variant.post_diffuse = saved_passes_;
        paper_grain_detail::lookup = saved_grain_;
        g_blend_tables = saved_tables_;
        front_.close();
        RecordingTest::TearDown();
    }

    static uint32_t pixel(FloaterRecord* picture, int16_t x, int16_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&picture->color_plane, y, x, 1, &value));
        return value;
    }
    static void set_pixel(FloaterRecord* picture, int16_t x, int16_t y, uint32_t value)
    {
        ASSERT_TRUE(tile_grid_put_row(&picture->color_plane, y, x, 1, &value));
    }
    static void fill(FloaterRecord* picture, uint32_t value)
    {
        for (int16_t y = 0; y < picture->height; ++y)
            for (int16_t x = 0; x < picture->width; ++x)
                set_pixel(picture, x, y, value);
    }
    // The canvas's wet-paint object, made as the tile driver makes it.
    DigitalWet& canvas_wet()
    {
        EXPECT_TRUE(ensure_digital_wet(document_));
        return *document_->wet_paint;
    }
    // Wets the middle pixel, (4, 4), of `wet` and runs `passes` limited
    // passes of Diffuse from it alone over `owner`; the area they changed.
    OktRect diffuse_from_middle(DigitalWet& wet, FloaterRecord* owner, int32_t passes = 1)
    {
        wet.MarkWet(4, 4);
        OktRect rect{4, 4, 4, 4};
        wet.Diffuse(owner, document_, &rect, passes, true);
        return rect;
    }

    FrontPicture front_;
    DocumentRecord* document_ = nullptr;
    std::array<int16_t, 256> forward_{};
    std::array<uint8_t, kBlendBackCapacity> back_{};
    BlendTables saved_tables_{};
    GrainLookup saved_grain_;
    float saved_fringe_ = 0;
    int16_t saved_passes_ = 0;
};
