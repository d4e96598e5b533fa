// mosaic/clone_rows_internal.h: what the clone row readers and their tests
// share: the straight runs of the offset classes, and the two halves of a
// transformed row, the 16.16 walk of the mapped positions and the bilinear
// sampler over the source's tiles.
#pragma once
#include <cstdint>

#include "mosaic/clone_transform.h"

struct DocumentRecord;
struct TileGrid;

// Where a read takes the clone source's pixels from: its own plane, or
// composited with its layers.
struct CloneSourceReader {
    DocumentRecord* source = nullptr;
    bool composited = false;
    int32_t width = 0, height = 0;

    // A run that lies inside the source.
    void run(int32_t y, int32_t x, int32_t count, uint32_t* out) const;
};

// Fills `count` pixels with *outside; nothing when `outside` is null.
void clone_fill_outside(uint32_t* out, int32_t count, const uint32_t* outside);
// The offset classes: the run at destination (x, y) copied straight from
// the mapped position; outside the source *outside (or left as it is), or
// for a pattern source every position wrapped into it by its wrap mode.
void clone_read_offset_run(const CloneSourceReader& reader, int32_t y, int32_t x, int32_t count,
                           uint32_t* out, const uint32_t* outside);
// The same run at source position (sx, sy) as given, without the mapping; a
// reader without pixels (0 wide or high) is wholly outside.
void clone_read_source_run(const CloneSourceReader& reader, int32_t sy, int32_t sx, int32_t count,
                           uint32_t* out, const uint32_t* outside);

// The side of a tile (raster/tile_store.h's kTileSide), for the inline taps.
constexpr int32_t kCloneTileSide = 240;

// A transformed row is walked in chunks of this many pixels, each started
// exactly from the mapping, so that the incremental steps never drift.
constexpr int kCloneWalkChunk = 64;
// Samples ask for the taps this many pixels ahead while they mix the
// current ones: a turned row crosses the source's rows, and the next rows
// are rarely in the cache.
constexpr int kClonePrefetchDistance = 16;

// The source positions (16.16, saturated) of the centres of destination
// pixels (x + i, y), i < count (count <= kCloneWalkChunk), under an affine,
// bilinear or perspective mapping: an incremental walk with 32 fraction
// bits, and one division a pixel for the perspective map. Positions beyond
// the horizon are the most negative value.
void clone_walk_positions(const CloneMapping& mapping, int32_t x, int32_t y, int count, int32_t* u,
                          int32_t* v);

// Bilinear samples of a width x height source at 16.16 positions (count up
// to kCloneSampleBlock): the four pixels around the point half a pixel up
// and left, with 8-bit fractions, the taps clamped to the source's edge. A
// position whose pixel lies outside the source takes *outside, or is left as
// it is when `outside` is null. `Taps` reads the four words (CloneTileTaps,
// ClonePackedTaps).
template <class Taps>
void clone_sample_positions(Taps& taps, int32_t width, int32_t height, const int32_t* u, const int32_t* v,
                            int count, uint32_t* out, const uint32_t* outside);

// The taps at columns x0, x1 of two rows.
inline void clone_read_taps(const uint32_t* row0, const uint32_t* row1, int32_t x0, int32_t x1,
                            uint32_t taps[4])
{
    taps[0] = row0[x0];
    taps[1] = row0[x1];
    taps[2] = row1[x0];
    taps[3] = row1[x1];
}

// 2 x 2 taps straight out of the tiles of a plane; one tile is held at a time
// and dropped when the next is asked for, so that loading a tile can never
// page out one in use. A tile that cannot be had reads 0.
class CloneTileTaps {
  public:
    explicit CloneTileTaps(TileGrid* grid) : grid_(grid) {}
    // Columns x0 <= x1 <= x0 + 1 and rows y0 <= y1 <= y0 + 1 inside the grid.
    void fetch(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint32_t taps[4])
    {
        if (data_ != nullptr && x0 >= left_ && x1 < right_ && y0 >= top_ && y1 < bottom_) {
            const uint32_t* rows = data_ - left_;
            clone_read_taps(rows + (y0 - top_) * kCloneTileSide, rows + (y1 - top_) * kCloneTileSide, x0, x1,
                            taps);
            return;
        }
        fetch_elsewhere(x0, x1, y0, y1, taps);
    }
    // The taps (x0, y0) to (x0 + 1, y0 + 1) when all four lie in the held
    // tile; false, nothing read, when they do not.
    bool interior(int32_t x0, int32_t y0, uint32_t taps[4]) const
    {
        const auto tx = uint32_t(x0 - left_), ty = uint32_t(y0 - top_);
        if (data_ == nullptr || tx >= uint32_t(kCloneTileSide - 1) || ty >= uint32_t(kCloneTileSide - 1))
            return false;
        const uint32_t* p = data_ + ty * kCloneTileSide + tx;
        clone_read_taps(p, p + kCloneTileSide, 0, 1, taps);
        return true;
    }
    // Starts loading the cache lines of the taps at (x, y) and (x, y + 1)
    // when they lie in the held tile; no tile is asked for.
    void prefetch(int32_t x, int32_t y) const
    {
        if (data_ != nullptr && x >= left_ && x < right_ && y >= top_ && y + 1 < bottom_) {
            const uint32_t* p = data_ + (y - top_) * kCloneTileSide + (x - left_);
            __builtin_prefetch(p);
            __builtin_prefetch(p + kCloneTileSide);
        }
    }

  private:
    // Outside the held tile, or the held tile is uniform.
    void fetch_elsewhere(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint32_t taps[4]);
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
    void prefetch(int32_t, int32_t) const {}
    bool interior(int32_t x0, int32_t y0, uint32_t taps[4]) const
    {
        fetch(x0, x0 + 1, y0, y0 + 1, taps);
        return true;
    }
    void fetch(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint32_t taps[4]) const
    {
        clone_read_taps(base + (y0 - top) * stride - left, base + (y1 - top) * stride - left, x0, x1, taps);
    }
};

// The most positions a call of clone_sample_positions takes.
constexpr int kCloneSampleBlock = 256;

// The four taps and the two 8-bit fractions of each sample of a block.
struct CloneTapBlock {
    alignas(32) int32_t x0[kCloneSampleBlock], y0[kCloneSampleBlock]; // top-left tap
    alignas(32) uint32_t a[kCloneSampleBlock], b[kCloneSampleBlock];  // top row
    alignas(32) uint32_t c[kCloneSampleBlock], d[kCloneSampleBlock];  // bottom row
    alignas(32) uint32_t fx[kCloneSampleBlock], fy[kCloneSampleBlock];
    alignas(32) uint32_t mixed[kCloneSampleBlock];
    // 0 outside the source, 1 next to its edge (the taps clamped), 2 with all four taps inside.
    alignas(32) int32_t where[kCloneSampleBlock];
};

// Fills the tap positions, fractions and `where` of each position.
void clone_place_taps(CloneTapBlock& block, int32_t width, int32_t height, const int32_t* u, const int32_t* v,
                      int count);
// mixed[i] := the taps of sample i mixed across by fx, then down by fy, each
// byte as p (256 - f) + q f over 256, rounded: four samples at a time in
// SSE lanes, the rest by the scalar kernel, which is the reference.
void clone_mix_taps(CloneTapBlock& block, int count);
// The scalar kernel alone, for samples first .. count - 1.
void clone_mix_taps_scalar(CloneTapBlock& block, int first, int count);

template <class Taps>
void clone_sample_positions(Taps& taps, int32_t width, int32_t height, const int32_t* u, const int32_t* v,
                            int count, uint32_t* out, const uint32_t* outside)
{
    static CloneTapBlock block;
    clone_place_taps(block, width, height, u, v, count);
    for (int i = 0; i < count; ++i) {
        if (i + kClonePrefetchDistance < count)
            taps.prefetch(block.x0[i + kClonePrefetchDistance], block.y0[i + kClonePrefetchDistance]);
        uint32_t t[4] = {0, 0, 0, 0};
        const int32_t x0 = block.x0[i], y0 = block.y0[i];
        if (block.where[i] == 2) {
            if (!taps.interior(x0, y0, t))
                taps.fetch(x0, x0 + 1, y0, y0 + 1, t);
        } else if (block.where[i] == 1) {
            // x0 or y0 is -1 or the last column or row: the taps clamp to the edge.
            const int32_t left = x0 < 0 ? 0 : x0, right = x0 + 1 < width ? x0 + 1 : width - 1;
            const int32_t top = y0 < 0 ? 0 : y0, bottom = y0 + 1 < height ? y0 + 1 : height - 1;
            taps.fetch(left, right, top, bottom, t);
        }
        block.a[i] = t[0];
        block.b[i] = t[1];
        block.c[i] = t[2];
        block.d[i] = t[3];
    }
    clone_mix_taps(block, count);
    for (int i = 0; i < count; ++i)
        if (block.where[i] != 0)
            out[i] = block.mixed[i];
        else if (outside != nullptr)
            out[i] = *outside;
}
