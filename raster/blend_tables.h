// raster/blend_tables.h: the pair of density tables through which the brush's
// subtractive deposits and span compositors build up paint, the table mixes
// (mix_colors_linear and its kin in pixel_colour.h) and the linear-add
// compositing method add a colour's density to another's, and the averaging
// samplers average densities.
//
// The forward table F maps a channel byte to a density (256 signed 16-bit
// values, growing as the byte falls); the back table maps a sum or a mean of
// densities back to a channel byte. They are the program's resources 'DTAB' 1
// (F, 256 big-endian 16-bit values) and 'DTAB' 2 (the back table, at most
// 10240 bytes), loaded once at start. Our own values (resources/
// blend_tables.rtext, made by tools/make_blend_tables.py, which says where each
// rule comes from): F is the optical density of the byte's reflectance scaled
// to F[0] = 1137, F[255] = 0; the back table is F's nearest inverse, 0 from
// F[0] on.
//
// load_blend_tables refuses tables that break a rule the readers rely on, so
// that every index a reader forms from loaded tables lies inside the back
// table: F never negative and falling at every byte, the back table falling
// and giving every byte back from its own density, and long enough for the
// largest sum, F[0] + ((F[0] x 0xFFFF) >> 13) (the times-eight mix at full
// weight; the deposits' F[c] + F[p] is smaller). The brush's row kernels index
// the back table directly on that ground; blend_back also clamps, for readers
// whose sums can fall below 0 (density removed past white).
// User-interface thread only.
#pragma once
#include <algorithm>
#include <cstdint>

constexpr int32_t kBlendForwardEntries = 256;
constexpr int32_t kBlendBackCapacity = 10240; // bytes the back table may have

struct BlendTables {
    // Both point into one block: the back table at its start, the forward
    // table (in native byte order) at byte kBlendBackCapacity. Before
    // load_blend_tables they point at a table of zeros.
    const int16_t* forward; // kBlendForwardEntries values
    const uint8_t* back;    // back_size bytes
    int32_t back_size;      // 1 .. kBlendBackCapacity
};
extern BlendTables g_blend_tables;

// F of a channel byte (only the low 8 bits of `channel` count).
inline int32_t blend_forward(uint32_t channel)
{
    return g_blend_tables.forward[channel & 0xFF];
}
// The back table at `index`, clamped to the table.
inline uint32_t blend_back(int32_t index)
{
    return g_blend_tables.back[std::clamp(index, 0, g_blend_tables.back_size - 1)];
}

// Reads 'DTAB' 1 and 2 through the resource chain (the program's resource file
// must be open) into a new block and makes them the tables. False, with the
// tables as they were, when either resource is missing or unloaded, the
// forward table has fewer than 512 bytes, the back table is empty, the tables
// break one of the rules above, or the block cannot be had; start-up stops
// then. A back table beyond 10240 bytes is taken up to there.
[[nodiscard]] bool load_blend_tables();
