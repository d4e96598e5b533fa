// tests/raster/layer_stack_fixture.h: a small document with floaters built
// through the picture record's API, for the layer-stack sampler tests.
//
// Layers blend with the normal method at full opacity, their top byte read
// as transparency: a top byte of 0 covers, 255 leaves what is under it, so
// results are exact whatever the dither noise.
#pragma once
#include <cstdint>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "brush/stroke_state.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/row_blenders.h"
#include "raster/tile_rows.h"
#include "raster/vector_switch.h"
#include "tests/raster/tile_store_fixture.h"
#include "toolkit/circular_list.h"

namespace layer_stack_test {

constexpr uint32_t kOpaque = 0x00000000;
constexpr uint32_t kClear = 0xFF000000;

class LayerStackTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        saved_mmx_ = g_mmx_available;
        saved_avx2_ = set_kernels_allow_avx2(false);
        saved_blender_ = g_row_blender;
        saved_opacity_ = g_row_blender_opacity;
        g_mmx_available = 0;
    }
    void TearDown() override
    {
        picture_release(document_);
        document_ = nullptr;
        stroke_target_layer = nullptr;
        stroke_document = nullptr;
        stroke_selection = nullptr;
        stroke_pick_up_underlying = 0;
        stroke_sample_over_white = 0;
        g_mmx_available = saved_mmx_;
        set_kernels_allow_avx2(saved_avx2_);
        g_row_blender = saved_blender_;
        g_row_blender_opacity = saved_opacity_;
        TileStoreTest::TearDown();
    }

    // The document, every canvas pixel word(x, y).
    template <typename Word> void make_document(int16_t height, int16_t width, Word word)
    {
        document_ = picture_new_default(height, width, nullptr, 0, 0);
        ASSERT_NE(document_, nullptr);
        fill(document_, word);
    }

    template <typename Word> static void fill(FloaterRecord* picture, Word word)
    {
        std::vector<uint32_t> row(size_t(picture->width));
        for (int16_t y = 0; y < picture->height; ++y) {
            for (int32_t x = 0; x < picture->width; ++x)
                row[size_t(x)] = word(x, y);
            ASSERT_TRUE(tile_grid_put_row(&picture->color_plane, y, 0, picture->width, row.data()));
        }
    }

    // Links `floater` in front of the others of `parent` (the last is the frontmost).
    static void append(CircularList* parent, FloaterRecord* floater)
    {
        list_insert_after(parent->previous, floater);
    }

    // An image layer of height x width at origin (h, v), its bounds its whole
    // area, every pixel word(x, y) in layer pixels, in front of `parent`'s list.
    template <typename Word>
    FloaterRecord* add_layer(CircularList* parent, int16_t h, int16_t v, int16_t height, int16_t width,
                             Word word)
    {
        FloaterRecord* layer = layer_new_image(height, width, kClear);
        EXPECT_NE(layer, nullptr);
        if (layer == nullptr)
            return nullptr;
        fill(layer, word);
        make_blend_normally(layer);
        layer->h = h;
        layer->v = v;
        layer->bounds = OktRect{v, h, int16_t(v + height), int16_t(h + width)};
        append(parent, layer);
        return layer;
    }
    FloaterRecord* add_flat_layer(CircularList* parent, int16_t h, int16_t v, int16_t height, int16_t width,
                                  uint32_t color)
    {
        return add_layer(parent, h, v, height, width, [color](int32_t, int32_t) { return color; });
    }

    static void make_blend_normally(FloaterRecord* layer)
    {
        layer->opacity = 0xFFFF;
        layer->composite_method = 0;
        layer->mask_in_use = 1; // the top byte is transparency
        layer->mask_inverted = 0;
    }

    // A head-only record of a derived floater type (group, shape, text), freed with the document.
    template <typename Record> Record* add_record(CircularList* parent, int16_t type, OktRect bounds)
    {
        void* memory = OktNewPtrClear(int32_t(sizeof(Record)));
        EXPECT_NE(memory, nullptr);
        auto* record = new (memory) Record{};
        record->type = type;
        record->bounds = bounds;
        list_init(&record->floaters);
        list_init(&record->paths);
        list_init(&record->annotations);
        list_init(&record->user_masks);
        append(parent, record);
        return record;
    }

    DocumentRecord* document_ = nullptr;

  private:
    uint8_t saved_mmx_ = 0;
    bool saved_avx2_ = false;
    RowBlender saved_blender_ = nullptr;
    uint16_t saved_opacity_ = 0;
};

} // namespace layer_stack_test
