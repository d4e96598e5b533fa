// The clone source as the reflection picture of impasto lighting.
#include "mosaic/clone_reflection.h"

#include <gtest/gtest.h>

#include "mosaic/clone_source.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "tests/raster/tile_store_fixture.h"

namespace clone_reflection_test {
namespace {

using CloneReflection = TileStoreTest;

TEST_F(CloneReflection, MirrorsTheCloneSourceInTwelveBitChannelsAndNothingWithoutOne)
{
    // With no source set, the null sample function is what tells a caller there is no reflection.
    set_clone_source_document(nullptr);
    EXPECT_EQ(clone_source_reflection().sample, nullptr);

    // Height comes before width here: 40 rows of 60 pixels, as the size checks below confirm.
    DocumentRecord* source = picture_new_default(40, 60, nullptr, 0xFF000000u, 0);
    ASSERT_NE(source, nullptr);
    // Left half 0x204080, right half 0x60A0E0.
    std::vector<uint32_t> row(60);
    for (int x = 0; x < 60; ++x)
        row[size_t(x)] = x < 30 ? 0xFF204080u : 0xFF60A0E0u;
    for (int16_t y = 0; y < 40; ++y)
        ASSERT_TRUE(tile_grid_put_row(&source->color_plane, y, 0, 60, row.data()));
    set_clone_source_document(source);

    const ReflectionSource reflection = clone_source_reflection();
    ASSERT_NE(reflection.sample, nullptr);
    EXPECT_EQ(reflection.width, 60);
    EXPECT_EQ(reflection.height, 40);
    struct Case {
        int32_t x16, y16;
        int16_t rgb12[3];
    };
    // Positions are 16.16; channels run red, green, blue, each the 8-bit value times 16, so 0x20
    // becomes 0x200. Both points lie well away from the colour change at x = 30, so mixing
    // neighbouring pixels would not alter the result.
    const Case cases[] = {
        {10 << 16, 20 << 16, {0x20 * 16, 0x40 * 16, 0x80 * 16}},
        {50 << 16, 5 << 16, {0x60 * 16, 0xA0 * 16, 0xE0 * 16}},
    };
    for (const Case& c : cases) {
        int16_t rgb[3] = {};
        reflection.sample(reflection.context, c.x16, c.y16, rgb);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(rgb[i], c.rgb12[i]) << "channel " << i << " at " << (c.x16 >> 16);
    }
    // Unset the source before releasing the picture, so the clone source is not left pointing at a
    // released document.
    set_clone_source_document(nullptr);
    picture_release(source);
}

} // namespace
} // namespace clone_reflection_test
