// Layers dropped on another document's window are copied into it where they
// were: the copy's pixels lie at the same picture positions as its source's,
// whatever offset the source's content has in its planes.
#include <vector>

#include <gtest/gtest.h>

#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/document_window.h"
#include "tests/raster/undo/undo_fixture.h"

namespace copy_layers_test {
namespace {

using CopyLayers = UndoTest;

// The element of the layer's colour plane that shows at picture point (y, x).
uint32_t shown_at(FloaterRecord* layer, int16_t y, int16_t x)
{
    uint32_t value = 0;
    EXPECT_TRUE(
        tile_grid_get_row(&layer->color_plane, int16_t(y - layer->v), int16_t(x - layer->h), 1, &value));
    return value;
}

TEST_F(CopyLayers, ACopyShowsItsSourcesPixelsWhereTheSourceShowsThem)
{
    DocumentRecord* source = picture_new_default(100, 100, nullptr, 0xFFFFFFFFu, 0);
    ASSERT_NE(source, nullptr);
    FloaterRecord* layer = layer_new_image(60, 60, 0xFF000000u);
    ASSERT_NE(layer, nullptr);
    // The content starts at (3, 2) in the planes and shows at (20, 30).
    layer->content_h = 3;
    layer->content_v = 2;
    layer->h = 17;
    layer->v = 28;
    layer->bounds = OktRect{30, 20, 40, 32};
    std::vector<uint32_t> row(12);
    for (int16_t y = 0; y < 10; ++y) {
        for (int16_t x = 0; x < 12; ++x)
            row[size_t(x)] = uint32_t(y * 100 + x + 1); // opaque: top byte 0
        ASSERT_TRUE(tile_grid_put_row(&layer->color_plane, int16_t(2 + y), 3, 12, row.data()));
    }
    list_insert_after(&source->floaters, layer);

    copy_layers_into_document(source, document_);
    ASSERT_FALSE(list_is_empty(&document_->floaters));
    auto* copy = static_cast<FloaterRecord*>(document_->floaters.next);
    EXPECT_NE(copy, layer);
    EXPECT_EQ(document_->current_floater, copy);
    EXPECT_EQ(copy->bounds, layer->bounds);
    for (int16_t y = 30; y < 40; ++y)
        for (int16_t x = 20; x < 32; ++x)
            ASSERT_EQ(shown_at(copy, y, x), shown_at(layer, y, x)) << y << "," << x;
    picture_release(source);
}

} // namespace
} // namespace copy_layers_test
