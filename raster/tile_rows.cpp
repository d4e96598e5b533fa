/*
 * Moves runs of 32-bit elements between plain buffers and tiled grids. A run call picks a layout
 * (Row32 or Column32) and a mover that holds the buffer and the way elements are combined, and
 * passes both to move_run, or to read_clipped where positions outside the grid read as fill. The
 * claim calls take tiles ahead of a caller's row writes. The kernels at the end turn big-endian
 * words into machine order. They may stream past the cache without fencing, so the writer that
 * asked for streaming fences once its run is done.
 */
#include "raster/tile_rows.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "raster/stream_copy_internal.h"
#include "raster/tile_run_internal.h"
#include "raster/tile_store.h"
#include "raster/vector_switch.h"
#include "toolkit/be_io.h"

namespace {

using namespace tile_run;

// Reads the part of the run that lies inside the grid and `fill` elsewhere; no hints.
template <class L, class Mover>
bool read_clipped(TileGrid* grid, int16_t y, int16_t x, int16_t count, const Mover& mover)
{
    if (grid == nullptr || grid->valid == 0)
        return false;
    if (count <= 0)
        return true;
    const int32_t along = L::kRow ? x : y;
    const int32_t fixed = L::kRow ? y : x;
    // The run lies wholly beside the grid, so no tile is touched.
    if (fixed < 0 || fixed >= L::fixed_extent(grid)) {
        mover.uniform(grid->fill, 0, count);
        return true;
    }
    // With an extent of 240, a run at -10 of 300 positions gives from = 10 and to = 250: positions
    // 0 to 9 and 250 to 299 get fill, and 240 come from tiles. Using `from` as the lower limit of
    // `to` makes both equal when the run misses the grid on either side.
    const int32_t from = std::clamp<int32_t>(-along, 0, count); // run index of the first inside position
    const int32_t to = std::clamp<int32_t>(L::along_extent(grid) - along, from, count);
    mover.uniform(grid->fill, 0, from);
    mover.uniform(grid->fill, to, count - to);
    if (to == from)
        return true;
    // The mover is advanced by `from`, so that the inside part lands at its own place in the
    // buffer.
    Mover inside = mover.from(from);
    return move_tiles<L>(grid, along + from, fixed, to - from, inside, kNoHints);
}

} // namespace

bool tile_grid_get_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination)
{
    return move_run<Row32>(grid, y, x, count, Elements<false>{destination}, kReaderHints);
}

bool tile_grid_get_column(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination)
{
    return move_run<Column32>(grid, y, x, count, Elements<false>{destination}, kReaderHints);
}

bool tile_grid_put_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source)
{
    // The null test comes first because streams_writes looks at the grid; move_run is left to
    // answer for a null one.
    if (grid == nullptr || !streams_writes(grid))
        return move_run<Row32>(grid, y, x, count, Elements<true>{source}, kWriterHints);
    const bool moved = move_run<Row32>(grid, y, x, count, Elements<true>{source, true}, kWriterHints);
    // Streamed stores are weakly ordered, so the fence is needed before later stores may count on
    // them. It runs even when `moved` is false, since other parts of the run may have been
    // streamed.
    stream_fence();
    return moved;
}

bool tile_grid_copy_row(TileGrid* from, int16_t from_y, int16_t from_x, TileGrid* to, int16_t to_y,
                        int16_t to_x, int16_t count)
{
    if (from == nullptr || from->valid == 0 || to == nullptr || to->valid == 0)
        return false;
    if (count <= 0)
        return true;
    // Just the source is checked here. The target run is left to move_run, piece by piece.
    if (!run_inside<Row32>(from, from_x, from_y, count))
        return false;
    // A piece is written straight from its source tile, which is locked
    // meanwhile so that the target's tiles cannot take its slot; with a
    // minimal cache there may be no other slot, and the piece goes through a
    // buffer that stays in the first-level cache instead.
    const bool direct = !tile_cache_minimal();
    uint32_t piece[kTileSide];
    const int32_t band = from_y / kTileSide, row_in_tile = from_y % kTileSide;
    // From column 200, 300 elements end at column 499, so with a side of 240 tiles 0 to 2 are
    // visited with pieces of 40, 240 and 20.
    const int32_t first = from_x / kTileSide, last = (from_x + count - 1) / kTileSide;
    // Streamed pieces are fenced once, after the whole row.
    const bool stream = streams_writes(to);
    bool all_moved = true;
    int32_t at = 0;
    for (int32_t t = first; t <= last; ++t) {
        const int32_t start = t == first ? from_x % kTileSide : 0;
        const int32_t end = t == last ? (from_x + count - 1) % kTileSide : kTileSide - 1;
        const auto n = int16_t(end - start + 1);
        TileCell* cell = Row32::cell(from, t, band);
        const auto target_x = int16_t(to_x + at);
        // Advanced before any `continue`, so a piece that cannot be read leaves a gap and the
        // later pieces still land at their own columns.
        at += n;
        const auto write = [&](const uint32_t* source) {
            // Source and target columns need not be aligned alike, so one piece may cross two
            // target tiles; move_run splits it.
            return move_run<Row32>(to, to_y, target_x, n, Elements<true>{source, stream}, kWriterHints);
        };
        if ((cell->flags & CELL_UNIFORM) != 0) {
            std::fill_n(piece, n, cell->value);
            // The write stands before && so that it still runs after an earlier piece has failed.
            all_moved = write(piece) && all_moved;
            continue;
        }
        TileSlot* slot = tile_for_reading(from, cell, int16_t(t), int16_t(band));
        if (slot == nullptr) {
            all_moved = false;
            continue;
        }
        const uint32_t* part = slot->data + Row32::offset(start, row_in_tile);
        prefetch_next_tile_row<Row32, false>(part, row_in_tile, n);
        if (!direct) {
            std::copy_n(part, n, piece);
            all_moved = write(piece) && all_moved;
            continue;
        }
        // The slot may already be locked by someone else. Its earlier lock state is put back
        // afterwards, and the other flags keep whatever the write made of them.
        const uint32_t was_locked = slot->flags & SLOT_LOCKED;
        slot->flags |= SLOT_LOCKED;
        all_moved = write(part) && all_moved;
        slot->flags = (slot->flags & ~SLOT_LOCKED) | was_locked;
    }
    if (stream)
        stream_fence();
    return all_moved;
}

bool tile_grid_put_row_big_endian(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint8_t* source,
                                  uint32_t* ored)
{
    const bool stream = grid != nullptr && streams_writes(grid);
    const bool moved =
        move_run<Row32>(grid, y, x, count, BigEndianWords<true>{source, stream, ored}, kWriterHints);
    if (stream)
        stream_fence();
    return moved;
}

bool tile_grid_put_column(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source)
{
    // Column writes do not ask for streaming, so no fence is needed here.
    return move_run<Column32>(grid, y, x, count, Elements<true>{source}, kWriterHints);
}

bool tile_grid_put_row_mask(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source)
{
    return move_run<Row32>(grid, y, x, count, Elements<true, 0xFF000000u>{source}, kWriterHints);
}

bool tile_grid_xor_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t bits)
{
    return move_run<Row32>(grid, y, x, count, XorBits{bits}, kWriterHints);
}

bool tile_grid_put_row_color(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source)
{
    return move_run<Row32>(grid, y, x, count, Elements<true, 0x00FFFFFFu>{source}, kWriterHints);
}

namespace {

// Puts `value` into the part of a tile outside its first `rows` rows' first
// `columns` elements.
void fill_tile_outside(uint32_t* tile, int32_t columns, int32_t rows, uint32_t value)
{
    for (int32_t row = 0; row < kTileSide; ++row) {
        uint32_t* line = tile + size_t(row) * kTileSide;
        // Rows inside the covered part are filled from `columns` on, the others entirely. With 60
        // columns and 100 rows, rows 0 to 99 get elements 60 to 239 and rows 100 to 239 get all
        // 240.
        const int32_t from = row < rows ? columns : 0;
        std::fill(line + from, line + kTileSide, value);
    }
}

} // namespace

int16_t tile_grid_claim_band(TileGrid* grid, int16_t y, int16_t width, int16_t rows)
{
    if (grid == nullptr || grid->valid == 0 || y < 0 || y % kTileSide != 0 || y / kTileSide >= grid->rows ||
        rows < 1 || rows > kTileSide)
        return 0;
    const auto band = int16_t(y / kTileSide);
    // The width is held between 0 and the grid's own width. In a grid of at least 3 tile columns,
    // width 500 gives 3 tiles, the last with 500 - 480 = 20 covered columns.
    const int32_t covered =
        std::min<int32_t>(std::max<int32_t>(width, 0), int32_t(grid->columns) * kTileSide);
    const int32_t tiles = (covered + kTileSide - 1) / kTileSide;
    int16_t claimed = 0;
    for (; claimed < tiles; ++claimed) {
        const TileCell* cell = &grid->cells[band * grid->columns + claimed];
        // The cell must be uniform, with neither the shared nor the swap bit set. Anything else
        // has content or a stored copy that skipping the fill would lose track of.
        const bool plain_fill =
            (cell->flags & (CELL_UNIFORM | CELL_SHARED | CELL_HAS_SWAP)) == CELL_UNIFORM &&
            cell->value == grid->fill;
        if (cell->tile != nullptr || !plain_fill)
            break;
        // The last argument is 1 here, where tile_grid_save_cell_to_snapshot passes 0: the
        // elements are not set to the cell's value, so they are stale until written.
        const TileSlotHandle tile = tile_grid_get_tile(grid, claimed, band, 1, 1);
        if (tile == nullptr)
            break;
        const int32_t columns = std::min<int32_t>(kTileSide, covered - claimed * kTileSide);
        // A tile the rows cover whole is left unfilled, since the caller replaces every element of
        // it.
        if (columns < kTileSide || rows < kTileSide)
            fill_tile_outside(tile_slot_of(tile)->data, columns, rows, grid->fill);
    }
    return claimed;
}

int16_t tile_grid_claim_rows(TileGrid* grid, int16_t y, int16_t width)
{
    // Rounding down drops a partly covered last tile: width 500 becomes 480, which claims at most
    // two tiles. With full rows as well, no tile needs its outside filled.
    return tile_grid_claim_band(grid, y, int16_t(std::max<int32_t>(width, 0) / kTileSide * kTileSide),
                                kTileSide);
}

bool tile_grid_get_row_clipped(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination)
{
    return read_clipped<Row32>(grid, y, x, count, Elements<false>{destination});
}

bool tile_grid_get_row_clipped_big_endian(TileGrid* grid, int16_t y, int16_t x, int16_t count,
                                          uint8_t* destination)
{
    return read_clipped<Row32>(grid, y, x, count, BigEndianWords<false>{destination});
}

bool tile_grid_get_column_clipped(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination)
{
    return read_clipped<Column32>(grid, y, x, count, Elements<false>{destination});
}

// ---- The byte-swapping copy of big-endian runs ---------------------------------

uint32_t stream_copy_detail::copy_swapped_words_portable(void* to, const void* from, int32_t n, bool stream)
{
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    uint32_t ored = 0;
    const auto swap_one = [&](int32_t at) {
        uint32_t word;
        // memcpy allows a source at any byte address. The word is read in full before it is
        // stored, so the target may be the source itself.
        std::memcpy(&word, in + 4 * at, 4);
        store_be32(out + 4 * at, word);
        ored |= __builtin_bswap32(word);
    };
    int32_t i = 0;
#if defined(__SSSE3__)
    // Reverses the bytes within each of the four words: bytes 12 34 56 78 in memory become the
    // element 0x12345678.
    const __m128i reverse = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    // _mm_stream_si128 needs a 16-byte aligned target, so single words are stored up to the
    // boundary: three for an address 4 past it. A target that is not a multiple of 4 never reaches
    // one, and all words go singly.
    if (stream)
        for (; i < n && (reinterpret_cast<uintptr_t>(out + 4 * i) & 15) != 0; ++i)
            swap_one(i);
    __m128i vector_ored = _mm_setzero_si128();
    // Each load comes before its store, so in place is safe.
    for (; i + 4 <= n; i += 4) {
        const __m128i v =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i)), reverse);
        vector_ored = _mm_or_si128(vector_ored, v);
        if (stream)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + 4 * i), v);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), v);
    }
    // Folds the four lanes into one: the upper pair is ORed onto the lower, then lane 1 onto lane
    // 0.
    vector_ored = _mm_or_si128(vector_ored, _mm_shuffle_epi32(vector_ored, _MM_SHUFFLE(1, 0, 3, 2)));
    vector_ored = _mm_or_si128(vector_ored, _mm_shuffle_epi32(vector_ored, _MM_SHUFFLE(2, 3, 0, 1)));
    ored |= uint32_t(_mm_cvtsi128_si32(vector_ored));
#else
    (void)stream;
#endif
    // Takes the up to three words left by the vector loop, or all of them where that loop is not
    // built.
    for (; i < n; ++i)
        swap_one(i);
    return ored;
}

// Eight words a step, streamed from the first 32-byte boundary of the target on.
__attribute__((target("avx2"))) uint32_t
stream_copy_detail::copy_swapped_words_avx2(void* to, const void* from, int32_t n, bool stream)
{
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
    int32_t i = 0;
    uint32_t ored = 0;
    if (stream) {
        // Counts the words before the boundary: a target 8 bytes past one needs 24 more, so 6
        // words go to the portable copy unstreamed. A run that ends earlier is copied there whole.
        while (i < n && (reinterpret_cast<uintptr_t>(out + 4 * i) & 31) != 0)
            ++i;
        i = i < n ? i : n;
        ored = copy_swapped_words_portable(out, in, i, false);
    }
    // The 256-bit shuffle works within each 128-bit half, so the pattern is given twice.
    const __m256i reverse = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0,
                                             7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    __m256i vector_ored = _mm256_setzero_si256();
    // Each load comes before its store, so in place is safe.
    for (; i + 8 <= n; i += 8) {
        const __m256i v =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 4 * i)), reverse);
        vector_ored = _mm256_or_si256(vector_ored, v);
        if (stream)
            _mm256_stream_si256(reinterpret_cast<__m256i*>(out + 4 * i), v);
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), v);
    }
    const __m128i half =
        _mm_or_si128(_mm256_castsi256_si128(vector_ored), _mm256_extracti128_si256(vector_ored, 1));
    const __m128i quarter = _mm_or_si128(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128i word = _mm_or_si128(quarter, _mm_shuffle_epi32(quarter, _MM_SHUFFLE(2, 3, 0, 1)));
    ored |= uint32_t(_mm_cvtsi128_si32(word));
    // At most 7 words remain. When streaming, the target is still 32-byte aligned here, so the
    // portable copy can stream four of them at once without a lead-in.
    return ored | copy_swapped_words_portable(out + 4 * i, in + 4 * i, n - i, stream);
}

uint32_t copy_swapped_words(void* to, const void* from, int32_t n, bool stream)
{
    // The AVX2 kernel may run only where the processor has those instructions, hence the test on
    // each call. Both kernels store the same words and return the same OR; neither fences, so a
    // caller that passes `stream` must.
    if (kernels_use_avx2())
        return stream_copy_detail::copy_swapped_words_avx2(to, from, n, stream);
    return stream_copy_detail::copy_swapped_words_portable(to, from, n, stream);
}
