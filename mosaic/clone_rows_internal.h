// mosaic/clone_rows_internal.h: the two halves of a transformed clone row,
// shared by the row readers and their tests: the 16.16 walk of the mapped
// positions and the bilinear sampler over the source's tiles.
#pragma once
#include <cstdint>

#include "mosaic/clone_transform.h"

struct TileGrid;

// A transformed row is walked in chunks of this many pixels, each started
// exactly from the mapping, so that the incremental steps never drift.
constexpr int kCloneWalkChunk = 64;

// The source positions (16.16, saturated) of the centres of destination
// pixels (x + i, y), i < count (count <= kCloneWalkChunk), under an affine,
// bilinear or perspective mapping: an incremental walk with 32 fraction
// bits, and one division a pixel for the perspective map. Positions beyond
// the horizon are the most negative value.
void clone_walk_positions(const CloneMapping& mapping, int32_t x, int32_t y, int count, int32_t* u,
                          int32_t* v);

// Bilinear samples of a width x height source at 16.16 positions: the four
// pixels around the point half a pixel up and left, with 8-bit fractions, the
// taps clamped to the source's edge. A position whose pixel lies outside the
// source takes *outside, or is left as it is when `outside` is null.
// `Taps` reads the four words (see CloneTileTaps).
template <class Taps>
void clone_sample_positions(Taps& taps, int32_t width, int32_t height, const int32_t* u, const int32_t* v,
                            int count, uint32_t* out, const uint32_t* outside);

// 2 x 2 taps straight out of the tiles of a plane; one tile is held at a time
// and dropped when the next is asked for, so that loading a tile can never
// page out one in use. A tile that cannot be had reads 0.
class CloneTileTaps {
  public:
    explicit CloneTileTaps(TileGrid* grid) : grid_(grid) {}
    // Columns x0 <= x1 <= x0 + 1 and rows y0 <= y1 <= y0 + 1 inside the grid.
    void fetch(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint32_t taps[4]);

  private:
    void hold(int32_t column, int32_t row);
    uint32_t word(int32_t x, int32_t y);

    TileGrid* grid_;
    const uint32_t* data_ = nullptr; // the held tile's elements; null for a uniform one
    uint32_t uniform_ = 0;
    int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0; // the held tile, empty when none
};

// 2 x 2 taps out of a packed block of rows (rows `stride` elements apart,
// element 0 at source position (left, top)).
struct ClonePackedTaps {
    const uint32_t* base = nullptr;
    int32_t left = 0, top = 0, stride = 0;
    void fetch(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint32_t taps[4]) const
    {
        const uint32_t* row0 = base + (y0 - top) * stride - left;
        const uint32_t* row1 = base + (y1 - top) * stride - left;
        taps[0] = row0[x0];
        taps[1] = row0[x1];
        taps[2] = row1[x0];
        taps[3] = row1[x1];
    }
};

// The packed pixels p and q mixed as p (256 - f) + q f over 256, rounded,
// two channels at a time.
inline uint32_t clone_lerp_pixel(uint32_t p, uint32_t q, uint32_t f)
{
    constexpr uint32_t kPairs = 0x00FF00FF;
    const uint32_t g = 256 - f;
    const uint32_t low = (((p & kPairs) * g + (q & kPairs) * f + 0x00800080) >> 8) & kPairs;
    const uint32_t high = ((((p >> 8) & kPairs) * g + ((q >> 8) & kPairs) * f + 0x00800080) >> 8) & kPairs;
    return low | (high << 8);
}

template <class Taps>
void clone_sample_positions(Taps& taps, int32_t width, int32_t height, const int32_t* u, const int32_t* v,
                            int count, uint32_t* out, const uint32_t* outside)
{
    for (int i = 0; i < count; ++i) {
        const int32_t px = u[i] >> 16, py = v[i] >> 16;
        if (px < 0 || px >= width || py < 0 || py >= height) {
            if (outside != nullptr)
                out[i] = *outside;
            continue;
        }
        // Inside, so the half-pixel shift cannot overflow.
        const int32_t ax = u[i] - 0x8000, ay = v[i] - 0x8000;
        const int32_t x0 = ax >> 16, y0 = ay >> 16; // -1 at the first half pixel
        const int32_t left = x0 < 0 ? 0 : x0, right = x0 + 1 < width ? x0 + 1 : width - 1;
        const int32_t top = y0 < 0 ? 0 : y0, bottom = y0 + 1 < height ? y0 + 1 : height - 1;
        uint32_t t[4];
        taps.fetch(left, right, top, bottom, t);
        const uint32_t fx = uint32_t(ax >> 8) & 0xFF, fy = uint32_t(ay >> 8) & 0xFF;
        out[i] = clone_lerp_pixel(clone_lerp_pixel(t[0], t[1], fx), clone_lerp_pixel(t[2], t[3], fx), fy);
    }
}
