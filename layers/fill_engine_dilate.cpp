// layers/fill_engine_dilate.cpp: growing the marked pixels by one before a
// soft fill, so that the anti-aliased edge reaches past the region's rim.
#include "layers/fill_engine.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "layers/color_cube.h"
#include "layers/fill_engine_internal.h"
#include "raster/picture.h"

using namespace fill_engine_detail;

namespace {

struct FreeBytes {
    void operator()(uint8_t* p) const { std::free(p); }
};
using ByteRow = std::unique_ptr<uint8_t, FreeBytes>;

void copy_mask_row(uint8_t* out, int16_t y, const OktRect& limit, size_t bytes)
{
    if (y >= limit.bottom) {
        std::memset(out, 0, bytes);
        return;
    }
    std::memcpy(out, fill_state.fill_mask + size_t(y) * bytes, bytes);
}

// Each side of fill_bounds moves out by two where the dilation could have
// marked beyond it; a side one pixel from the target's edge moves to the
// edge, so that the pixels the dilation marks there are filled too.
void widen_bounds()
{
    const FloaterRecord* target = fill_state.fill_target;
    OktRect& b = fill_state.fill_bounds;
    if (b.top > 1)
        b.top = int16_t(b.top - 2);
    else
        b.top = 0;
    if (b.left > 1)
        b.left = int16_t(b.left - 2);
    else
        b.left = 0;
    if (b.bottom < target->height - 1)
        b.bottom = int16_t(b.bottom + 2);
    else
        b.bottom = target->height;
    if (b.right < target->width - 1)
        b.right = int16_t(b.right + 2);
    else
        b.right = target->width;
}

} // namespace

void fill_mask_dilate()
{
    if (fill_state.fill_mask == nullptr || fill_state.fill_target == nullptr)
        return;
    const OktRect limit = effective_limit();
    const size_t bytes = size_t(fill_state.fill_mask_row_bytes);
    ByteRow rows[7];
    for (ByteRow& row : rows) {
        row.reset(static_cast<uint8_t*>(std::malloc(bytes)));
        if (row == nullptr)
            return; // the mask is left as it is
    }
    uint8_t* previous = rows[0].get();
    uint8_t* current = rows[1].get();
    uint8_t* next = rows[2].get();
    uint8_t* shifted = rows[3].get();
    uint8_t* grown = rows[4].get();
    uint8_t* inside = rows[5].get();
    uint8_t* scratch = rows[6].get();
    std::memset(inside, 0, bytes);
    for (int32_t x = limit.left; x < limit.right; ++x)
        inside[x >> 3] |= uint8_t(0x80u >> (x & 7));
    const auto length = int32_t(bytes);
    if (limit.top < limit.bottom) {
        std::memset(previous, 0, bytes);
        copy_mask_row(current, limit.top, limit, bytes);
        copy_mask_row(next, int16_t(limit.top + 1), limit, bytes);
        for (int16_t y = limit.top; y < limit.bottom; ++y) {
            std::memcpy(grown, current, bytes);
            shift_bit_row(current, shifted, scratch, length, -1);
            or_bytes(shifted, grown, length);
            shift_bit_row(current, shifted, scratch, length, 1);
            or_bytes(shifted, grown, length);
            or_bytes(previous, grown, length);
            or_bytes(next, grown, length);
            and_bytes(inside, grown, length);
            std::memcpy(fill_state.fill_mask + size_t(y) * bytes, grown, bytes);
            uint8_t* spent = previous;
            previous = current;
            current = next;
            next = spent;
            copy_mask_row(next, int16_t(y + 2), limit, bytes);
        }
    }
    widen_bounds();
}
