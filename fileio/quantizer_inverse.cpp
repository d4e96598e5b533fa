// fileio/quantizer_inverse.cpp: the inverse table, the nearest colour of
// every histogram cell, grown breadth-first from the colours' own cells.
#include <cstring>

#include "fileio/color_quantizer.h"
#include "fileio/color_quantizer_internal.h"
#include "platform/okt_memory.h"

namespace {

// Above every colour index (at most 255) and different from the unassigned mark, so one comparison
// with it tells whether a colour holds a cell.
constexpr uint16_t kBorderCell = 0x7FFF;
constexpr uint16_t kUnassignedCell = 0x8000;

// Owns a scratch block and disposes of it on every return path. data can be null, which the user
// must check; copying is deleted because two owners would dispose of the same block.
template <class T> struct PtrBlock {
    T* data;
    explicit PtrBlock(int64_t count)
        : data(reinterpret_cast<T*>(OktNewPtr(int32_t(count * int64_t(sizeof(T))))))
    {
    }
    ~PtrBlock() { OktDisposePtr(data); }
    PtrBlock(const PtrBlock&) = delete;
    PtrBlock& operator=(const PtrBlock&) = delete;
};

// The work grid: (levels + 2)^3 cells with a one-cell border.
struct WorkGrid {
    int32_t side;
    uint16_t* cells;

    // Takes histogram indices and adds one to each to step over the border: with side 18, cell (0,
    // 0, 0) is element 343.
    int32_t at(int32_t r, int32_t g, int32_t b) const { return ((r + 1) * side + g + 1) * side + b + 1; }

    void clear() const
    {
        const int32_t inner_last = side - 2;
        for (int32_t r = 0; r < side; ++r)
            for (int32_t g = 0; g < side; ++g)
                for (int32_t b = 0; b < side; ++b) {
                    const bool border =
                        r == 0 || g == 0 || b == 0 || r > inner_last || g > inner_last || b > inner_last;
                    cells[(r * side + g) * side + b] = border ? kBorderCell : kUnassignedCell;
                }
    }
};

} // namespace

bool make_inverse_table(OktColorTableHandle table, OktHandle inverse, int16_t bits)
{
    if (table == nullptr || *table == nullptr || inverse == nullptr || bits < kQuantizerMinBits ||
        bits > kQuantizerMaxBits)
        return false;
    const int32_t colours = int32_t((*table)->ctSize) + 1;
    if (colours < 1 || colours > 256)
        return false;
    const int32_t levels = 1 << bits;
    const int32_t cell_count = levels * levels * levels;
    const int32_t side = levels + 2;
    PtrBlock<uint16_t> work(int64_t(side) * side * side);
    // One slot per cell is enough, as a cell is queued only when it stops being unassigned.
    PtrBlock<int32_t> queue(cell_count);
    if (work.data == nullptr || queue.data == nullptr)
        return false;
    // Resized only after both scratch blocks are secured, so running out of memory for those
    // leaves the caller's table untouched.
    OktSetHandleSize(inverse, cell_count + kInverseExtraBytes);
    if (OktMemError() != 0)
        return false;

    const WorkGrid grid{side, work.data};
    grid.clear();
    uint8_t links[256] = {};
    uint16_t shared = 0;
    int32_t tail = 0;
    const int shift = 16 - bits;
    for (int32_t i = 0; i < colours; ++i) {
        const OktRGBColor& rgb = (*table)->ctTable[i].rgb;
        const int32_t at = grid.at(rgb.red >> shift, rgb.green >> shift, rgb.blue >> shift);
        const uint16_t held = work.data[at];
        // The first colour keeps the cell and later ones are linked and counted, not queued. If
        // colours 3 and 7 meet, the cell stays 3, links[7] is 3, links[3] is 7 and shared rises by
        // one.
        if (held < kBorderCell) {
            links[i] = uint8_t(held);
            links[held] = uint8_t(i);
            ++shared;
            continue;
        }
        work.data[at] = uint16_t(i);
        queue.data[tail++] = at;
    }
    const int32_t steps[6] = {-side * side, side * side, -side, side, -1, 1};
    // tail grows while the loop runs. Cells are handled in order of their distance in single-axis
    // steps, so the first colour to arrive is the nearest by that measure, and a tie goes to the
    // lower index.
    for (int32_t head = 0; head < tail; ++head) {
        const int32_t at = queue.data[head];
        // No bounds test is needed: queued cells are inner ones, and the border never equals the
        // unassigned mark.
        for (int32_t step : steps)
            if (work.data[at + step] == kUnassignedCell) {
                work.data[at + step] = work.data[at];
                queue.data[tail++] = at + step;
            }
    }

    // Dereferenced after the resize, which may have moved the block.
    uint8_t* out = reinterpret_cast<uint8_t*>(*inverse);
    const int32_t seed = (*table)->ctSeed;
    std::memcpy(out + kInverseSeedOffset, &seed, sizeof seed);
    std::memcpy(out + kInverseBitsOffset, &bits, sizeof bits);
    uint8_t* cell = out + kInverseCellsOffset;
    // With at least one colour the spread has reached every inner cell, so each value fits a byte.
    for (int32_t r = 0; r < levels; ++r)
        for (int32_t g = 0; g < levels; ++g)
            for (int32_t b = 0; b < levels; ++b)
                *cell++ = uint8_t(work.data[grid.at(r, g, b)]);
    const uint32_t zero = 0;
    // cell now points just past the last cell, and the offsets below count from there.
    std::memcpy(cell, &zero, sizeof zero);
    std::memcpy(cell + kInverseDuplicateCountOffset, &shared, sizeof shared);
    std::memcpy(cell + kInverseLinksOffset, links, sizeof links);
    return true;
}
