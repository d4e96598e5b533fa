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

// The two pixels that may receive candidate k's paint: a straight
// candidate's scored pixel twice, a diagonal's two knight's-move pixels that
// flank it.
struct ReceiverPair {
    Receiver first, second;
};
inline constexpr ReceiverPair kReceiverPairs[8] = {
    {{-2, 0}, {-2, 0}}, {{-2, 1}, {-1, 2}}, {{0, 2}, {0, 2}},   {{1, 2}, {2, 1}},
    {{2, 0}, {2, 0}},   {{2, -1}, {1, -2}}, {{0, -2}, {0, -2}}, {{-1, -2}, {-2, -1}},
};

// The receiving pixel of candidate k, a diagonal's chosen by `grain(dy, dx)`:
// the first knight's-move pixel when its grain is above the second's.
template <class Grain> Receiver receiver_for(int k, Grain grain)
{
    const ReceiverPair& pair = kReceiverPairs[k & 7];
    return grain(pair.first.dy, pair.first.dx) > grain(pair.second.dy, pair.second.dx) ? pair.first
                                                                                       : pair.second;
}

// The centres' moves as far as the working rows decide them, one entry per
// centre: the receiver's row slot (0 .. 4 for y-2 .. y+2; -1: no
// candidate), its column offset, and the density each channel moves (blue,
// green, red). 16-bit entries: stores of byte types would alias every
// pointer of the loops that read them.
struct MovePlan {
    int16_t* slot = nullptr;
    int16_t* dx = nullptr;
    int16_t* moved[3] = {};
};
// The moves of `count` centres from window index `first`, from their
// choices. With tables that load_blend_tables accepts every density
// difference times 6 fits 16 bits.
void plan_moves(const WetWindowRow* const rows[5], int32_t first, int32_t count, const int8_t* choice,
                const MovePlan& plan);
// The scalar reference of plan_moves.
void plan_moves_scalar(const WetWindowRow* const rows[5], int32_t first, int32_t count, const int8_t* choice,
                       const MovePlan& plan, int32_t at = 0);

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
} // namespace digital_wet_detail
