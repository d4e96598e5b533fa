// A water-colour layer in the native file: its four planes come back
// element for element into a layer with all its planes, and a second save
// gives the same bytes.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "media/watercolor_layer.h"
#include "tests/fileio/document_file_fixture.h"

namespace watercolor_layer_file_test {
namespace {

// Words that differ at every pixel, pigment words within their 10-bit channels.
void fill_words(TileGrid* grid, int16_t height, int16_t width, uint32_t seed, uint32_t mask)
{
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int16_t y = 0; y < height; ++y) {
        for (int16_t x = 0; x < width; ++x)
            row[size_t(x)] = ((uint32_t(y) * 0x9E3779B1u) ^ (uint32_t(x) * 0x85EBCA6Bu) ^ seed) & mask;
        ASSERT_TRUE(tile_grid_put_row(grid, y, 0, width, row.data()));
    }
}

class WaterColorLayerFile : public DocumentFileTest {};

TEST_F(WaterColorLayerFile, AllFourPlanesRoundTripByteForByte)
{
    DocumentRecord* document = make_document(40, 50);
    const OktRect rect{3, 4, 33, 45};
    WaterColorLayer* layer = watercolor_layer_new_for_rect(document, &rect);
    ASSERT_NE(layer, nullptr);
    layer->name[0] = 4;
    std::memcpy(layer->name + 1, "Wash", 4);
    list_insert_after(document->floaters.previous, layer);
    const int16_t height = 30, width = 41;
    fill_words(&layer->color_plane, height, width, 1, 0xFFFFFFFFu);
    fill_words(&layer->third_plane, height, width, 2, 0x3FFFFFFFu);
    fill_words(&layer->fourth_plane, height, width, 3, 0x3FFFFFFFu);
    // Water: small floats of every sign bit pattern a wet pixel may hold.
    std::vector<uint32_t> water(static_cast<size_t>(width));
    for (int16_t y = 0; y < height; ++y) {
        for (int16_t x = 0; x < width; ++x) {
            const float value = float(x * 3 + y) * 0.125f;
            std::memcpy(&water[size_t(x)], &value, sizeof value);
        }
        ASSERT_TRUE(tile_grid_put_row(&layer->second_plane, y, 0, width, water.data()));
    }

    const std::vector<uint8_t> first = save(document);
    ASSERT_FALSE(first.empty());
    DocumentRecord* back = open();
    ASSERT_NE(back, nullptr);
    auto* read = static_cast<FloaterRecord*>(back->floaters.next);
    ASSERT_NE(read, static_cast<FloaterRecord*>(&back->floaters));
    ASSERT_EQ(read->type, kFloaterWaterColor);
    EXPECT_EQ(read->bounds, rect);
    EXPECT_EQ(read->water_color_dry, 1);
    EXPECT_EQ(read->third_plane.element_type, kElementRgb10);
    EXPECT_EQ(read->fourth_plane.element_type, kElementRgb10);
    EXPECT_EQ(read->second_plane.element_type, kElementFloat);
    for (TileGrid FloaterRecord::*plane : {&FloaterRecord::color_plane, &FloaterRecord::second_plane,
                                           &FloaterRecord::third_plane, &FloaterRecord::fourth_plane})
        EXPECT_EQ(plane_pixels(&(read->*plane), height, width),
                  plane_pixels(&(layer->*plane), height, width));
    set_name(back, "again.rif");
    EXPECT_EQ(save(back), first);
}

} // namespace
} // namespace watercolor_layer_file_test
