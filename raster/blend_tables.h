// raster/blend_tables.h: the pair of tables through which the table mixes
// (mix_colors_linear and its kin in pixel_colour.h), the linear-add
// compositing method and the averaging samplers add and average colours in
// linear light rather than in the gamma-encoded channel bytes.
//
// The forward table F maps a channel byte to a linear-light value (256 signed
// 16-bit values); the back table maps a sum or a mean of forward values back to
// a channel byte. They are the program's resources 'DTAB' 1 (F, 256 big-endian
// 16-bit values) and 'DTAB' 2 (the back table, at most 10240 bytes), loaded
// once at start. Our own values (resources/blend_tables.rtext, made by
// tools/make_blend_tables.py): F is a 2.2 power law scaled to F[255] = 1137,
// with a toe of one level per code where the power law's steps are finer, so
// that every byte keeps a level of its own; the back table is F's nearest
// inverse, 255 from F[255] on. 1137 keeps F[a] + 8 F[b] (the times-eight mix at
// full weight) inside the back table.
//
// Every back-table index is clamped to the table's real size, so a damaged or
// short table gives wrong colours, never a read out of range.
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
// forward table has fewer than 512 bytes, the back table is empty, or the
// block cannot be had; start-up stops then. A back table beyond 10240 bytes is
// taken up to there.
[[nodiscard]] bool load_blend_tables();
