// brush/brush_packing.h: the packed brush, one block holding the current
// variant and its whole dab table, as the cache file stores it.
//
// Layout (little-endian; offsets from the block's start):
//   0    632  the variant record, version 7, dab-flags | NewFormat | SaveRestoreMouseParams
//   632  4    u32 offset of the item table (644)
//   636  2    s16 C, the number of dab sets
//   638  2    s16 size steps
//   640  2    s16 angle steps
//   642  2    zero
//   644  4 C  u32 offsets of the C items
//   then the items, each directly after the previous one:
//     0    280  the set header: size, rotation[4] (16.16), s16 profile,
//               s16 grid side n at 22, 64 u32 slots from 24 (slot k < n x n:
//               the offset of master pointer k; the others 0)
//     280  4 n²  master pointers: u32 offset of mask block k (0: no mask)
//     then the mask blocks: s16 height, width, centre row, centre column,
//     then height x width coverage bytes.
//
// The block is never rewritten with memory addresses: after an unpack the
// dab table's sets and master pointers live in a separate block beside it
// and point at the mask blocks inside it, so the block stays byte-for-byte
// what the file holds. That block is the live packed handle
// (current_dab_table.packed_dab_handle) until the table is freed.
//
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

constexpr int32_t kPackedVersion = 7;
constexpr int32_t kPackedTableOffsetField = 632;
constexpr int32_t kPackedItemTable = 644;
constexpr int32_t kPackedSetHeaderBytes = 280;
constexpr int32_t kPackedSetSlots = 64;
constexpr int32_t kPackedSideAt = 22;      // the grid side's offset in a set header
constexpr int32_t kPackedSlotsAt = 24;     // the slots' offset in a set header
constexpr uint32_t kPackedDabFlags = 0x42; // NewFormat | SaveRestoreMouseParams

// Packs the current variant and current_dab_table into a handle, or null
// when memory cannot be had. `live` is set when the handle returned is the
// live packed handle itself (its first 632 bytes rewritten, the rest
// unchanged): it stays owned by the dab table and must not be disposed.
// Otherwise the caller owns the new handle.
OktHandle PenPack(bool& live);

// True when the handle's bytes form a packed brush whose every count,
// offset, slot and mask block lies inside it (C >= 0 and equal to size steps
// x angle steps, n of 1, 2, 4 or 8, every mask at least 1 x 1 with its
// centre inside it).
bool packed_brush_is_sound(OktHandle handle);

// Makes the packed brush current: the variant (named current_variant_name),
// a dab table pointing into the block, the dab bounds, last_built_variant.
// Takes the handle: it becomes the live packed handle. False when the block
// does not check out (an outdated record): nothing changes then and the
// caller keeps the handle. Unpacking the live handle again only re-points
// the table; it is never freed while in use.
bool unpack_brush_record(OktHandle handle);
