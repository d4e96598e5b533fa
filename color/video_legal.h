// color/video_legal.h: the colour machinery of the "Video Legal Colors"
// effect: nine lookup tables that turn a pixel into the luminance and two
// chrominance components of the NTSC or PAL system on a gamma-encoded 13-bit
// scale (8192 = 1.0), the limits the system allows, and the row pass that
// scales an illegal pixel back inside them.
//
// The effect allocates the tables when it starts, builds them for its system
// (again when the system changes), passes every row through
// apply_channel_tables and frees them at the end. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

constexpr int16_t kVideoSystemNtsc = 1; // also any id other than 2
constexpr int16_t kVideoSystemPal = 2;
constexpr int32_t kVideoLegalTableCount = 9;
constexpr int32_t kVideoLegalTableSize = 256;

// The nine tables in their order in the block: Y, then C1 (I or U), then C2
// (Q or V), each for red, green and blue.
enum VideoLegalTable : int32_t {
    kTableYRed,
    kTableYGreen,
    kTableYBlue,
    kTableC1Red,
    kTableC1Green,
    kTableC1Blue,
    kTableC2Red,
    kTableC2Green,
    kTableC2Blue,
};

// Values v of the row pass whose scale factor is remembered once worked out,
// for each of the two limits (every v the tables can give lies below).
constexpr int32_t kVideoLegalScaleCache = 32768;

// The state the row pass reads: the block of 9 x 256 entries (null before
// video_legal_tables_alloc and after video_legal_tables_free), the table
// pointers into it, the luminance-plus-chrominance limit L, the chrominance
// limit C with C squared, and the gamma as 16.16.
struct VideoLegalTables {
    int16_t* block = nullptr; // owned: 9 x 256 entries
    int16_t* table[kVideoLegalTableCount] = {};
    int16_t limit_l = 0;
    int16_t limit_c = 0;
    int32_t limit_c_squared = 0;
    OktFixed gamma16 = 0;
    // Owned, allocated with the block: the factor (limit / v)^gamma for v
    // against L (first half) and against C (second half); 0 until first
    // needed, emptied by every build.
    OktFixed* scale_cache = nullptr;
};
const VideoLegalTables& video_legal_tables();

// Frees an existing block and allocates a new one (zeroed); false when memory
// is short (there are then no tables).
[[nodiscard]] bool video_legal_tables_alloc();
// Fills the tables and limits for a system (1 NTSC, 2 PAL, other ids NTSC);
// nothing without tables.
void build_video_legal_tables(int16_t system);
// Frees the block and forgets it.
void video_legal_tables_free();
// Copies `count` pixels from `source` to `destination`, scaling each illegal
// one back to the limit (its top byte kept). The two may be the same row, but
// must not otherwise overlap. Without tables the destination is untouched.
void apply_channel_tables(const uint32_t* source, uint32_t* destination, int32_t count);
// The 16-bit square root of the row pass: a table estimate and one Newton
// step, rounding rather than flooring (26,817,061 gives 5,179); 0 for v <= 0.
uint16_t integer_sqrt(int32_t v);
