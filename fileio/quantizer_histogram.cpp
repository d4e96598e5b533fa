// fileio/quantizer_histogram.cpp: the process-wide colour histogram.
#include "fileio/color_quantizer.h"

#include "fileio/color_quantizer_internal.h"
#include "platform/okt_memory.h"

namespace {

// The writable pointer to the block that g_histogram.cells also points to; the two are set and
// reset together.
uint16_t* g_histogram_cells = nullptr;
QuantizerHistogram g_histogram;

constexpr uint16_t kCellFull = 0xFFFF;

} // namespace

const QuantizerHistogram& quantizer_histogram()
{
    return g_histogram;
}

bool histogram_alloc(int16_t bits)
{
    // The old histogram goes even if the new request is then refused.
    histogram_free();
    if (bits < kQuantizerMinBits || bits > kQuantizerMaxBits)
        return false;
    // Two bytes for each of 2^(3 x bits) cells: 65536 bytes at 5 bits.
    const int32_t bytes = int32_t(sizeof(uint16_t)) << (3 * bits);
    g_histogram_cells = reinterpret_cast<uint16_t*>(OktNewPtrClear(bytes));
    if (g_histogram_cells == nullptr)
        return false;
    g_histogram.cells = g_histogram_cells;
    g_histogram.bits = bits;
    g_histogram.total = 0;
    return true;
}

void histogram_add_pixels(const uint32_t* pixels, int32_t count, int16_t bits)
{
    // Pixels are dropped silently if the caller's bits differ from those allocated, since the cell
    // index would not match the layout.
    if (g_histogram_cells == nullptr || bits != g_histogram.bits || pixels == nullptr)
        return;
    const int shift = 8 - bits;
    uint64_t counted = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        const int32_t cell = g_histogram.index(int32_t((p >> 16) & 0xFF) >> shift,
                                               int32_t((p >> 8) & 0xFF) >> shift, int32_t(p & 0xFF) >> shift);
        // A full cell stays at 65535 rather than wrapping to 0, and the pixel is left out of total
        // too, so total remains the sum of the cells.
        if (g_histogram_cells[cell] == kCellFull)
            continue;
        ++g_histogram_cells[cell];
        ++counted;
    }
    g_histogram.total += counted;
}

void histogram_free()
{
    OktDisposePtr(g_histogram_cells);
    g_histogram_cells = nullptr;
    g_histogram = QuantizerHistogram{};
}
