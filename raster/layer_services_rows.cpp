/*
 * Mixes rows of packed four-byte pixels in place. The functions differ in where the weight comes
 * from and in which byte is copied from the source afterwards; mix_bytes does the arithmetic for
 * all of them, one byte at a time.
 */
#include "raster/layer_services_rows.h"

namespace {

// Moves each byte of `bytes` of a toward b by w / 65536, rounded at the midpoint.
uint32_t mix_bytes(uint32_t a, uint32_t b, uint32_t w, uint32_t bytes)
{
    // Halves the weight to 15 bits, so 0xFFFF becomes 32767, just short of one.
    const int32_t w15 = int32_t((w & 0xFFFF) >> 1);
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Bytes left out come back as zero, so callers can OR the source's byte into the gap.
        if (((bytes >> shift) & 0xFF) == 0)
            continue;
        const int32_t ac = int32_t((a >> shift) & 0xFF);
        const int32_t bc = int32_t((b >> shift) & 0xFF);
        // Adding 16384 makes full weight exact: from 0 to 255, (255 * 32767 + 16384) >> 15 = 255.
        // With a mask byte of 128, w15 is 16448 and 100 moves toward 200 as far as 150.
        result |= uint32_t(ac + (((bc - ac) * w15 + 16384) >> 15)) << shift;
    }
    return result;
}

constexpr uint32_t kColour = 0x00FFFFFF;
constexpr uint32_t kWhole = 0xFFFFFFFF;

// Multiplying by 257 stretches 0..255 over the full 0..65535, as 255 * 257 = 65535.
uint32_t top_weight(uint32_t element)
{
    return (element >> 24) * 257;
}

} // namespace

void blend_row_by_mask_row(uint32_t* destination, const uint32_t* source, const uint32_t* mask, int16_t count)
{
    for (int32_t i = 0; i < count; ++i)
        destination[i] = mix_bytes(destination[i], source[i], top_weight(mask[i]), kColour) | (source[i] & 0xFF000000);
}

void blend_row_by_mask_row_low(uint32_t* destination, const uint32_t* source, const uint32_t* mask,
                               int16_t count)
{
    for (int32_t i = 0; i < count; ++i)
        destination[i] = mix_bytes(destination[i], source[i], top_weight(mask[i]), kWhole);
}

// The mask row must reach index 2 * (count - 1), nearly twice the length of the other rows.
void blend_row_by_mask_keep_low(uint32_t* destination, const uint32_t* source, const uint32_t* mask,
                                int16_t count)
{
    for (int32_t i = 0; i < count; ++i)
        destination[i] = (mix_bytes(destination[i], source[i], top_weight(mask[2 * i]), kWhole) & ~0xFFu) |
                         (source[i] & 0xFF);
}

void blend_row_by_source_alpha(uint32_t* destination, const uint32_t* source, int16_t count)
{
    for (int32_t i = 0; i < count; ++i)
        destination[i] = mix_bytes(destination[i], source[i], top_weight(source[i]), kColour) | (source[i] & 0xFF000000);
}

// The source's low byte is both the weight and the byte stored, so the mixed low byte is masked
// off first.
void blend_row_by_source_low(uint32_t* destination, const uint32_t* source, int16_t count)
{
    for (int32_t i = 0; i < count; ++i)
        destination[i] = (mix_bytes(destination[i], source[i], (source[i] & 0xFF) * 257, kWhole) & ~0xFFu) |
                         (source[i] & 0xFF);
}
