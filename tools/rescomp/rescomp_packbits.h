// tools/rescomp/rescomp_packbits.h: PackBits run-length packing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Appends `bytes` packed: a run of three or more equal bytes (up to 128)
// becomes a count byte 1 - n and the byte; everything else goes in literal
// runs of up to 128, a count byte n - 1 and the bytes. Never writes 0x80.
// At most n + (n + 127) / 128 bytes come out of n.
void pack_bits(const uint8_t* bytes, size_t n, std::vector<uint8_t>& out);
