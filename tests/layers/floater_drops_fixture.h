// tests/layers/floater_drops_fixture.h: a front document with floaters, the
// undo pool and a token recorder, for the drop, removal and creation tests.
#pragma once
#include <cstdint>
#include <vector>

#include "layers/floater_creation.h"
#include "layers/floater_drops.h"
#include "layers/floater_tree.h"
#include "layers/row_compositor.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "tests/raster/layer_stack_fixture.h"
#include "tests/raster/undo/undo_fixture.h"

namespace floater_drops_test {

using layer_stack_test::kClear;
using layer_stack_test::kOpaque;

class FloaterDropsTest : public layer_stack_test::LayerStackTest {
  protected:
    void SetUp() override
    {
        LayerStackTest::SetUp();
        ASSERT_TRUE(init_compositor_buffers());
        ASSERT_TRUE(undo_pool_init());
        token_recorder().attach();
        clear_recorded_tokens();
        drop_with_mask = 0;
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        g_front_current_floater = nullptr;
        token_recorder().detach();
        // The document takes its undo records, and the floaters they keep, with it.
        LayerStackTest::TearDown();
        undo_set_levels(kUndoDefaultLevels);
        undo_pool_close();
    }

    // The front document, every canvas pixel `colour`.
    void make_front_document(int16_t height, int16_t width, uint32_t colour)
    {
        make_document(height, width, [colour](int32_t, int32_t) { return colour; });
        g_front_document = document_;
    }

    static uint32_t pixel(FloaterRecord* record, int16_t x, int16_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&record->color_plane, y, x, 1, &value));
        return value;
    }

    // The child list of `container` in order.
    static std::vector<FloaterRecord*> children(FloaterRecord* container)
    {
        std::vector<FloaterRecord*> out;
        for (CircularList* node = container->floaters.next; node != &container->floaters; node = node->next)
            out.push_back(static_cast<FloaterRecord*>(node));
        return out;
    }
};

} // namespace floater_drops_test
