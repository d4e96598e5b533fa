// fileio/band_claims.h: the tiles of a plane claimed band by band by a
// reader that fills the plane top to bottom in whole rows.
// User-interface thread only.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/tile_rows.h"
#include "raster/tile_store.h"

// A 32-bit plane is read top to bottom in whole rows, so the tiles a band of
// up to 240 rows covers, whole or in part, are claimed before its first row
// and never filled with the plane's value only to be overwritten. When the
// reading stops inside a claimed band, the rows it still owes get that
// value, as the tiles would have held.
class BandClaims {
  public:
    BandClaims(TileGrid* grid, int32_t width, int32_t height) : grid_(grid), width_(width), height_(height) {}

    void before_row(int32_t row)
    {
        if (grid_ == nullptr || row % kTileSide != 0)
            return;
        const int32_t rows = std::min<int32_t>(kTileSide, height_ - row);
        claimed_ = tile_grid_claim_band(grid_, int16_t(row), int16_t(width_), int16_t(rows));
        end_ = row + rows;
    }

    // Puts the plane's value into rows `row` to the band's end of the claimed tiles.
    void stop_at(int32_t row) const
    {
        if (claimed_ == 0 || row >= end_)
            return;
        const std::vector<uint32_t> fill(size_t(std::min<int32_t>(claimed_ * kTileSide, width_)),
                                         grid_->fill);
        for (; row < end_; ++row)
            (void)tile_grid_put_row(grid_, int16_t(row), 0, int16_t(fill.size()), fill.data());
    }

  private:
    TileGrid* grid_;
    int32_t width_, height_;
    int16_t claimed_ = 0;
    int32_t end_ = 0;
};
