// fileio/quantizer_dither.cpp: maps rows of pixels to table indices through
// the inverse table, diffusing each pixel's error (12-bit channels) to its
// neighbours on this row and the two rows below.
#include <algorithm>
#include <cstring>

#include "fileio/color_quantizer.h"
#include "platform/okt_memory.h"

namespace {

// The size is checked against this before the bit count is read out of the table, so a tiny handle
// is refused unread.
constexpr int32_t kMinInverseBytes = 1000;
constexpr int32_t kDitherMaxWidth = 32767;
constexpr int32_t kRowPad = 4; // elements beyond the width
constexpr int32_t kLead = 2;   // pixel x sits at element x + 2, so x - 1 and x + 1 stay inside

// One run's state: dither_map_begin fills it, each dither_map_row consumes and rotates it,
// dither_map_end clears it. The inverse handle is only borrowed and must outlive the run; block is
// owned, and rows merely point into it.
struct DitherState {
    int32_t width = 0;
    int32_t stride = 0;
    int16_t bits = 0;
    OktHandle inverse = nullptr;
    int16_t* block = nullptr;      // 9 error rows: 3 rows (this, next, after) x 3 channels
    int16_t* rows[3][3] = {};      // [row][channel]
    uint16_t colours[256][3] = {}; // the table's colours, 12 bits a channel
};

DitherState g_dither;

int16_t inverse_bits(OktHandle inverse)
{
    int16_t bits = 0;
    std::memcpy(&bits, *inverse + kInverseBitsOffset, sizeof bits);
    return bits;
}

} // namespace

bool dither_map_begin(int32_t width, OktColorTableHandle table, OktHandle inverse)
{
    // Ending an earlier run first means that a begin that fails leaves block null, and
    // dither_map_row then does nothing.
    dither_map_end();
    if (width <= 0 || width > kDitherMaxWidth || table == nullptr || *table == nullptr || inverse == nullptr)
        return false;
    const int32_t size = OktGetHandleSize(inverse);
    if (size < kMinInverseBytes || *inverse == nullptr)
        return false;
    const int16_t bits = inverse_bits(inverse);
    // The bit count comes from the handle's own data, so the size must cover what it implies: 4
    // bits need 4096 cells plus the extra bytes.
    if (bits < kQuantizerMinBits || bits > kQuantizerMaxBits || size < (1 << (3 * bits)) + kInverseExtraBytes)
        return false;
    const int32_t stride = width + kRowPad;
    auto* block = reinterpret_cast<int16_t*>(OktNewPtrClear(9 * stride * int32_t(sizeof(int16_t))));
    if (block == nullptr)
        return false;
    g_dither.width = width;
    g_dither.stride = stride;
    g_dither.bits = bits;
    g_dither.inverse = inverse;
    g_dither.block = block;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            g_dither.rows[row][c] = block + (row * 3 + c) * stride;
    std::memset(g_dither.colours, 0, sizeof g_dither.colours);
    // ctSize is the entry count less one. Entries past the table stay black from the memset.
    const int32_t colours = std::min(int32_t((*table)->ctSize) + 1, 256);
    for (int32_t i = 0; i < colours; ++i) {
        const OktRGBColor& rgb = (*table)->ctTable[i].rgb;
        g_dither.colours[i][0] = uint16_t(rgb.red >> 4);
        g_dither.colours[i][1] = uint16_t(rgb.green >> 4);
        g_dither.colours[i][2] = uint16_t(rgb.blue >> 4);
    }
    return true;
}

// Rows must come in picture order, since each call uses the errors left by the previous ones. The
// rows rotate even when count is 0.
void dither_map_row(const uint32_t* pixels, uint8_t* indices, int32_t count)
{
    DitherState& s = g_dither;
    if (s.block == nullptr || pixels == nullptr || indices == nullptr)
        return;
    count = std::min(count, s.width);
    const int shift = 12 - s.bits;
    const int32_t top = (1 << s.bits) - 1;
    // The cap shrinks as cells get finer: at 4 bits it is 384, one and a half cells of 256.
    const int32_t limit = 6144 >> s.bits;
    for (int c = 0; c < 3; ++c) {
        // The row already holds the error carried down to it; the pixel is added on the same
        // 12-bit scale, 255 becoming 4080.
        int16_t* current = s.rows[0][c] + kLead;
        const int channel_shift = 16 - 8 * c;
        for (int32_t x = 0; x < count; ++x)
            current[x] = int16_t(current[x] + 16 * int32_t((pixels[x] >> channel_shift) & 0xFF));
    }
    const uint8_t* cells = reinterpret_cast<const uint8_t*>(*s.inverse) + kInverseCellsOffset;
    for (int32_t x = 0; x < count; ++x) {
        int32_t cell = 0;
        // Carried error can push a value outside 0 to 4095, so the cell index is clamped: at 4
        // bits, 4200 >> 8 gives 16, which becomes 15.
        for (int c = 0; c < 3; ++c)
            cell = (cell << s.bits) | std::clamp(int32_t(s.rows[0][c][x + kLead]) >> shift, 0, top);
        const uint8_t index = cells[cell];
        indices[x] = index;
        for (int c = 0; c < 3; ++c) {
            int16_t* current = s.rows[0][c] + kLead + x;
            int16_t* next = s.rows[1][c] + kLead + x;
            int16_t* after = s.rows[2][c] + kLead + x;
            const int32_t error = std::clamp(int32_t(*current) - int32_t(s.colours[index][c]), -limit, limit);
            // The shares add up to about 31/32 of the error: 64 spreads as 16 right, 14, 16 and 8
            // on the next row, and 8 on the row after.
            const int32_t quarter = error >> 2;
            const int32_t eighth = error >> 3;
            current[1] = int16_t(current[1] + quarter);
            next[-1] = int16_t(next[-1] + error * 7 / 32);
            next[0] = int16_t(next[0] + quarter);
            next[1] = int16_t(next[1] + eighth);
            after[1] = int16_t(after[1] + eighth);
        }
    }
    // The finished row is cleared and reused as the furthest one, because rows are added to and
    // must start at zero.
    for (int c = 0; c < 3; ++c) {
        int16_t* done = s.rows[0][c];
        s.rows[0][c] = s.rows[1][c];
        s.rows[1][c] = s.rows[2][c];
        s.rows[2][c] = done;
        std::memset(done, 0, size_t(s.stride) * sizeof(int16_t));
    }
}

void dither_map_end()
{
    OktDisposePtr(g_dither.block);
    g_dither = DitherState{};
}
