// media/digital_wet_diffuse_internal.h: the pieces of the diffusion pass, for
// its tests and benchmark.
#pragma once
#include <cstdint>

#include "media/digital_wet_internal.h"
#include "platform/okt_types.h"

namespace digital_wet_detail {

// One working row of the window, planar: the channels, the paper grain and
// the densities F of blue, green and red, indexed from column left - 2.
struct WetWindowRow {
    int16_t* red = nullptr;
    int16_t* green = nullptr;
    int16_t* blue = nullptr;
    int16_t* grain = nullptr;
    int16_t* density[3] = {}; // blue, green, red
};

// Where a candidate's paint goes, from the centre.
struct Receiver {
    int8_t dy = 0, dx = 0;
    friend constexpr bool operator==(const Receiver&, const Receiver&) = default;
};

// For `count` centres from window index `first` of rows[2] (rows[0] .. rows[4]
// are rows y-2 .. y+2): the candidate taken (0 up, clockwise to 7 up-left),
// or -1 to leave the pixel. Every row must be readable two entries beyond
// each centre, and the vector form eight entries beyond the last.
void choose_candidates(const WetWindowRow* const rows[5], int32_t first, int32_t count, int8_t* choice);
// The scalar reference of choose_candidates.
void choose_candidates_scalar(const WetWindowRow* const rows[5], int32_t first, int32_t count,
                              int8_t* choice);

// The receiving pixel of candidate k, a diagonal's chosen by `grain(dy, dx)`:
// the first knight's-move pixel when its grain is above the second's.
template <class Grain> Receiver receiver_for(int k, Grain grain)
{
    const auto pick = [&](int dy1, int dx1, int dy2, int dx2) {
        return grain(dy1, dx1) > grain(dy2, dx2) ? Receiver{int8_t(dy1), int8_t(dx1)}
                                                 : Receiver{int8_t(dy2), int8_t(dx2)};
    };
    switch (k & 7) {
    case 0:
        return {-2, 0};
    case 1:
        return pick(-2, 1, -1, 2);
    case 2:
        return {0, 2};
    case 3:
        return pick(1, 2, 2, 1);
    case 4:
        return {2, 0};
    case 5:
        return pick(2, -1, 1, -2);
    case 6:
        return {0, -2};
    default:
        return pick(-1, -2, -2, -1);
    }
}

// The working row from `count` pixels: fully transparent pixels taken as
// opaque white with `whiten`.
void fill_window_row(WetWindowRow* row, const uint32_t* pixels, int32_t count, bool whiten,
                     const DensityTables& tables);
// The grain origin of the pass: pixel (x, y) reads texture row y + v and
// column x + h, the position the current dab's grain rows use.
OktPoint wet_grain_origin();
// The paper grain of row y from `first_column`, shifted by the grain origin
// and wrapped to the texture; 0 without a paper.
void fill_grain_row(int16_t* grain, int32_t y, int32_t first_column, int32_t count, OktPoint origin);
// Moves three eighths of each channel's working density difference
// (centre_density[ch][jc] - receiver_density[ch][jt], when above 0) from
// *centre to *receiver through the tables; both keep their top bytes. Not 0
// when anything moved.
uint32_t move_density(uint32_t* centre, uint32_t* receiver, const int16_t* const centre_density[3],
                      const int16_t* const receiver_density[3], int32_t jc, int32_t jt,
                      const DensityTables& t);

} // namespace digital_wet_detail
