// tests/raster/raster_sampling_fixture.h: pictures of known content for the
// sampling tests, and a scope that pins the formula switch.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"
#include "raster/vector_switch.h"
#include "tests/raster/tile_store_fixture.h"

namespace sampling_test {

inline constexpr int32_t kCentre = 0x8000;

inline int32_t centre_of(int32_t i)
{
    return i * 0x10000 + kCentre;
}

// Pins the formula switch for one scope.
class PinnedFormula {
  public:
    explicit PinnedFormula(bool vector) : saved_(g_mmx_available) { g_mmx_available = vector ? 1 : 0; }
    ~PinnedFormula() { g_mmx_available = saved_; }
    PinnedFormula(const PinnedFormula&) = delete;
    PinnedFormula& operator=(const PinnedFormula&) = delete;

  private:
    uint8_t saved_;
};

inline uint32_t sampling_word(uint32_t seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed ^ (seed >> 13) * 0x9E3779B1u;
}

class SamplingTest : public TileStoreTest {
  protected:
    void TearDown() override
    {
        release();
        TileStoreTest::TearDown();
    }
    void release()
    {
        if (picture_ != nullptr)
            picture_->type = kFloaterImage; // the decoding tests borrow other type codes
        picture_release(picture_);
        picture_ = nullptr;
    }
    // A picture of height x width holding word(x, y).
    template <typename Word> void make(int16_t height, int16_t width, Word word)
    {
        release();
        picture_ = layer_new_image(height, width, 0);
        ASSERT_NE(picture_, nullptr);
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int16_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x)
                row[size_t(x)] = word(x, y);
            ASSERT_TRUE(tile_grid_put_row(&picture_->color_plane, y, 0, width, row.data()));
        }
    }
    void make_random(int16_t height, int16_t width)
    {
        // No top byte 255, which the transparency rule reads as an empty tap.
        make(height, width,
             [](int32_t x, int32_t y) { return sampling_word(uint32_t(y * 7919 + x)) & 0xFEFFFFFFu; });
    }
    void set_wrap(int16_t kind, int16_t offset)
    {
        picture_->wrap_on = 1;
        picture_->wrap_kind = kind;
        picture_->wrap_offset = offset;
    }
    uint32_t at(int32_t x, int32_t y) { return layer_get_color_pixel(picture_, int16_t(x), int16_t(y)); }

    FloaterRecord* picture_ = nullptr;
};

} // namespace sampling_test
