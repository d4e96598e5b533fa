// tests/layers/mask_fixture.h: a real front document with its tile cache and
// undo pool, image floaters over it, and helpers to read and write mask values.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "layers/floater_tree.h"
#include "layers/mask_records.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "tests/layers/picture_document_fixture.h"
#include "tests/support/silent_alerts.h"

// Puts image floaters over a real front document and reads or writes single values at picture
// coordinates. add_floater makes its floater current, so the commands under test act on it; the
// pixel and mask helpers then turn a picture position into a row and column of the right tile
// grid. Pixels are placed relative to the floater, layer mask values relative to the mask's own
// bounds.
class MaskTest : public PictureDocumentTest<300, 2000> {
  protected:
    // An opaque image floater over `rect`, the document's current one, every
    // pixel `pixel`.
    FloaterRecord* add_floater(const OktRect& rect, uint32_t pixel = 0x00336699)
    {
        FloaterRecord* floater = layer_new_for_rect(document_, rect, pixel);
        EXPECT_NE(floater, nullptr);
        floater->bounds = rect;
        // h and v are the floater's picture position, which the pixel helpers subtract, so they
        // must agree with bounds.
        floater->h = rect.left;
        floater->v = rect.top;
        // Inserting after the list's last entry puts the new floater at the end.
        list_insert_after(document_->floaters.previous, floater);
        document_->current_floater = floater;
        return floater;
    }
    static uint32_t pixel_at(FloaterRecord* floater, int16_t x, int16_t y)
    {
        uint32_t pixel = 0;
        // The grid takes row before column, the reverse of this helper's x, y. With the floater at
        // h 20, v 10, picture point (25, 15) is row 5, column 5.
        EXPECT_TRUE(tile_grid_get_row_clipped(&floater->color_plane, int16_t(y - floater->v),
                                              int16_t(x - floater->h), 1, &pixel));
        return pixel;
    }
    static void put_pixel(FloaterRecord* floater, int16_t x, int16_t y, uint32_t pixel)
    {
        ASSERT_TRUE(tile_grid_put_row(&floater->color_plane, int16_t(y - floater->v), int16_t(x - floater->h),
                                      1, &pixel));
    }
    // A layer mask value at picture (x, y).
    static uint8_t layer_mask_at(const FloaterRecord* floater, int16_t x, int16_t y)
    {
        auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
        // The mask's bounds can differ from the floater's, as a new layer mask covers the whole
        // document, so h and v would give the wrong place.
        const OktRect bounds = mask->GetBounds();
        uint8_t value = 0;
        EXPECT_TRUE(tile_grid_get_byte_row(&mask->mask_pixels, int16_t(y - bounds.top),
                                           int16_t(x - bounds.left), 1, &value, 0));
        return value;
    }
    static void put_layer_mask(FloaterRecord* floater, int16_t x, int16_t y, uint8_t value)
    {
        auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
        const OktRect bounds = mask->GetBounds();
        ASSERT_TRUE(tile_grid_put_byte_row(&mask->mask_pixels, int16_t(y - bounds.top),
                                           int16_t(x - bounds.left), 1, &value));
    }
};
