// The cloning state the mapping reads, set per test and put back after it.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "brush/variant_record.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_points.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

struct PointPair {
    double dx, dy; // destination
    double sx, sy; // source
};

// A source picture's pixel (x, y): every byte changes along both axes,
// steeply enough that a tap taken from the wrong pixel or the wrong tile shows.
inline uint32_t clone_test_pixel(int32_t x, int32_t y)
{
    const auto byte = [](int32_t v) { return uint32_t(v) & 0xFF; };
    return byte(7 * x + 11 * y) << 24 | byte(5 * x) << 16 | byte(3 * y) << 8 | byte(x + 2 * y);
}

// A width x height document painted with clone_test_pixel, or null.
inline DocumentRecord* clone_test_source(int16_t width, int16_t height)
{
    DocumentRecord* source = picture_new_default(height, width, nullptr, 0, 0);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int16_t y = 0; source != nullptr && y < height; ++y) {
        for (int16_t x = 0; x < width; ++x)
            row[size_t(x)] = clone_test_pixel(x, y);
        if (!tile_grid_put_row(&source->color_plane, y, 0, width, row.data())) {
            picture_release(source);
            return nullptr;
        }
    }
    return source;
}

// Clone type `type` with the given point pairs and first offset pair.
inline void use_clone_points(uint8_t type, const std::vector<PointPair>& pairs, CloneOffset offset = {})
{
    set_clone_type(type, 1);
    ClonePoints& points = clone_points();
    points = ClonePoints{};
    for (const PointPair& p : pairs) {
        points.destination[points.destination_count++] = {int16_t(p.dx), int16_t(p.dy), p.dx, p.dy};
        points.source[points.source_count++] = {int16_t(p.sx), int16_t(p.sy), p.sx, p.sy};
    }
    clone_offsets[0] = offset;
    update_clone_mapping();
}

// No points, no offsets, clone type 0.
inline void reset_clone_state()
{
    clone_points() = ClonePoints{};
    clone_offsets[0] = clone_offsets[1] = CloneOffset{};
    set_clone_type(0, 1);
}

class CloneMappingFixture : public testing::Test {
  protected:
    void SetUp() override { reset_clone_state(); }
    void TearDown() override { reset_clone_state(); }

    static void use(uint8_t type, const std::vector<PointPair>& pairs, CloneOffset offset = {})
    {
        use_clone_points(type, pairs, offset);
    }
};
