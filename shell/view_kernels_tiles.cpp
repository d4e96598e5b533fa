// shell/view_kernels_tiles.cpp: the onion-skin tile blenders, tile
// subsampling, the reduced-tile kernels and the row mixers.
#include "raster/pixel_colour.h"
#include "shell/view_kernels.h"

namespace {

// Pixels in one row of a full tile. onion_blend and subsample_tile step through their sources by
// it, while reduced_tile takes its source stride from the caller.
constexpr int32_t kViewTileSide = 240;

// Halves the four bytes of a word in one operation. The mask clears the bit that the shift moves
// down from the neighbouring byte: the byte pair 01 FF shifts to 00 FF and is masked to 00 7F. Two
// such halves add up to at most FE per byte, so their sum never carries into the next byte.
uint32_t onion_half(uint32_t pixel)
{
    return (pixel >> 1) & 0x7F7F7F7F;
}

// The blend of `frames` frames; the earlier frames of a two-frame blend are
// halved here, those of longer stacks come halved already.
template <int frames>
void onion_blend(const uint32_t* current, const uint32_t* const* earlier, uint32_t* output,
                 int32_t output_stride, int32_t step, const OktRect& rect)
{
    // Output places count from the tile's corner, not the rectangle's: with step 2, source row 10
    // lands in output row 5 whatever rect.top is.
    for (int32_t r = rect.top; r < rect.bottom; r += step) {
        const int32_t row = r * kViewTileSide;
        uint32_t* out = output + (r / step) * output_stride;
        for (int32_t c = rect.left; c < rect.right; c += step) {
            uint32_t sum = onion_half(current[row + c]);
            if constexpr (frames == 2) {
                sum += onion_half(earlier[0][row + c]);
            } else {
                // These words are added whole, with no mask between the bytes. The current frame
                // brings up to 127 per byte, so the earlier frames together may bring at most 128,
                // or a carry would spill into the next channel.
                for (int f = 0; f < frames - 1; ++f)
                    sum += earlier[f][row + c];
            }
            out[c / step] = sum;
        }
    }
}

// ---- reduced tiles

uint32_t reduced_translate(const DisplayTables& t, uint32_t pixel)
{
    // The source's top byte does not enter the result, so reduced_tile reads t from the raw word
    // before translating.
    return uint32_t(t.red[(pixel >> 16) & 0xFF]) << 16 | uint32_t(t.green[(pixel >> 8) & 0xFF]) << 8 |
           t.blue[pixel & 0xFF];
}

// The weight is the paper's share in 65536ths. Under kA it falls as t rises (t = 128 gives 65535 -
// 32896 = 32639, about half) and kC runs the other way. kB and kD follow the same directions but
// stop at half paper: 129 * 255 would be 32895, so the end case is set to 0x8000 instead.
uint32_t reduced_paper(PaperRule rule, uint32_t pixel, uint32_t t, uint32_t paper)
{
    switch (rule) {
    case PaperRule::kNone:
        return pixel;
    case PaperRule::kA:
        return t == 0 ? paper : t == 255 ? pixel : mix_colors_dithered(pixel, paper, 0xFFFF - 257 * t);
    case PaperRule::kB:
        return t == 255 ? pixel : mix_colors_dithered(pixel, paper, t == 0 ? 0x8000 : 32895 - 129 * t);
    case PaperRule::kC:
        return t == 255 ? paper : t == 0 ? pixel : mix_colors_dithered(pixel, paper, 257 * t);
    case PaperRule::kD:
        return t == 0 ? pixel : mix_colors_dithered(pixel, paper, t == 255 ? 0x8000 : 129 * t);
    }
    return pixel;
}

// The three choices are template arguments, so the tests on source and colour are settled at
// compile time and cost nothing per pixel. For each sampled pixel the order is fixed: fetch or
// average, take t, recolour, then apply the paper rule.
template <ReducedSource source, ReducedColour colour, PaperRule paper>
void reduced_tile(const ReducedTileCell& cell, uint32_t* output, int32_t source_stride, int32_t output_stride,
                  int32_t step, const OktRect& rect)
{
    const uint32_t* a = cell.tiles[0];
    // Read through only by the kTwoTilesAveraged kinds.
    const uint32_t* b = cell.tiles[1];
    for (int32_t r = rect.top; r < rect.bottom; r += step) {
        // Output rows and columns count from the rectangle's corner, unlike onion_blend: with step
        // 3 and rect.top 30, source row 36 lands in output row 2.
        uint32_t* out = output + ((r - rect.top) / step) * output_stride;
        for (int32_t c = rect.left; c < rect.right; c += step) {
            const int32_t at = r * source_stride + c;
            uint32_t raw = a[at];
            if constexpr (source == ReducedSource::kTwoTilesAveraged)
                raw = onion_half(raw) + onion_half(b[at]);
            // Taken after the averaging, where it is at most 127 + 127 = 254.
            const uint32_t t = raw >> 24;
            uint32_t pixel = raw;
            if constexpr (colour == ReducedColour::kTables) {
                pixel = reduced_translate(*cell.tables, raw);
            } else if constexpr (colour == ReducedColour::kTablesOverRaw) {
                const uint32_t translated = reduced_translate(*cell.tables, raw);
                // 257 * t widens a byte to 16 bits (255 would give 65535), so the raw colour gains
                // on the translated one as t rises.
                pixel = t == 0 ? translated : t == 255 ? raw : mix_colors_dithered(translated, raw, 257 * t);
            } else if constexpr (colour == ReducedColour::kTopByteGrey) {
                pixel = t * 0x010101;
            } else if constexpr (colour == ReducedColour::kTopByteGreyTable) {
                pixel = cell.tables->alpha[t] * 0x010101u;
            }
            out[(c - rect.left) / step] = reduced_paper(paper, pixel, t, cell.paper);
        }
    }
}

// The one list behind both tables below. A row's position is its kernel index, so (kOneTile,
// kTablesOverRaw, kNone) is 5; moving a row renumbers the kernels after it, and adding one needs
// kReducedTileKernelCount raised.
#define REDUCED_TILE_KINDS(X)                                                                                \
    X(kOneTile, kTables, kNone)                                                                              \
    X(kOneTile, kTables, kA)                                                                                 \
    X(kOneTile, kTables, kB)                                                                                 \
    X(kOneTile, kTables, kC)                                                                                 \
    X(kOneTile, kTables, kD)                                                                                 \
    X(kOneTile, kTablesOverRaw, kNone)                                                                       \
    X(kOneTile, kRaw, kA)                                                                                    \
    X(kOneTile, kRaw, kB)                                                                                    \
    X(kOneTile, kRaw, kC)                                                                                    \
    X(kOneTile, kRaw, kD)                                                                                    \
    X(kTwoTilesAveraged, kRaw, kA)                                                                           \
    X(kTwoTilesAveraged, kRaw, kB)                                                                           \
    X(kTwoTilesAveraged, kRaw, kC)                                                                           \
    X(kTwoTilesAveraged, kRaw, kD)                                                                           \
    X(kOneTile, kTopByteGrey, kNone)                                                                         \
    X(kOneTile, kTopByteGreyTable, kNone)

#define REDUCED_TILE_KERNEL(s, c, p) &reduced_tile<ReducedSource::s, ReducedColour::c, PaperRule::p>,
constexpr ReducedTileKernel kReducedTileKernels[kReducedTileKernelCount] = {
    REDUCED_TILE_KINDS(REDUCED_TILE_KERNEL)};
#undef REDUCED_TILE_KERNEL

} // namespace

// Expands the same list as the kernel table, so entry i describes kernel i.
#define REDUCED_TILE_KIND(s, c, p) {ReducedSource::s, ReducedColour::c, PaperRule::p},
const ReducedTileKind kReducedTileKinds[kReducedTileKernelCount] = {REDUCED_TILE_KINDS(REDUCED_TILE_KIND)};
#undef REDUCED_TILE_KIND
#undef REDUCED_TILE_KINDS

// Gives null for an index outside the table, negative ones included.
ReducedTileKernel reduced_tile_kernel(int index)
{
    return index >= 0 && index < kReducedTileKernelCount ? kReducedTileKernels[index] : nullptr;
}

void onion_blend_2(const uint32_t* current, const uint32_t* const* earlier, uint32_t* output,
                   int32_t output_stride, int32_t step, const OktRect& rect)
{
    onion_blend<2>(current, earlier, output, output_stride, step, rect);
}
void onion_blend_3(const uint32_t* current, const uint32_t* const* earlier, uint32_t* output,
                   int32_t output_stride, int32_t step, const OktRect& rect)
{
    onion_blend<3>(current, earlier, output, output_stride, step, rect);
}
void onion_blend_4(const uint32_t* current, const uint32_t* const* earlier, uint32_t* output,
                   int32_t output_stride, int32_t step, const OktRect& rect)
{
    onion_blend<4>(current, earlier, output, output_stride, step, rect);
}
void onion_blend_5(const uint32_t* current, const uint32_t* const* earlier, uint32_t* output,
                   int32_t output_stride, int32_t step, const OktRect& rect)
{
    onion_blend<5>(current, earlier, output, output_stride, step, rect);
}

// The count includes the current frame, so 3 picks a blender that reads earlier[0] and earlier[1].
// Counts outside 2 to 5 give null.
OnionBlender onion_blender(int16_t frames)
{
    switch (frames) {
    case 2:
        return &onion_blend_2;
    case 3:
        return &onion_blend_3;
    case 4:
        return &onion_blend_4;
    case 5:
        return &onion_blend_5;
    default:
        return nullptr;
    }
}

// Keeps the top-left pixel of each step by step block, without averaging. The output is packed
// with side words per row: step 3 fills 80 by 80. When step does not divide 240 the remainder is
// dropped, so step 7 gives 34 columns, the last read from column 231.
void subsample_tile(const uint32_t* tile, uint32_t* output, int32_t step)
{
    const int32_t side = kViewTileSide / step;
    for (int32_t r = 0; r < side; ++r) {
        const uint32_t* in = tile + r * step * kViewTileSide;
        uint32_t* out = output + r * side;
        for (int32_t c = 0; c < side; ++c)
            out[c] = in[c * step];
    }
}

// Works in place: a is overwritten and b only read, with one weight for the whole row.
void mix_rows_dithered(uint32_t* a, const uint32_t* b, int32_t count, uint32_t weight)
{
    for (int32_t i = 0; i < count; ++i)
        a[i] = mix_colors_dithered(a[i], b[i], weight);
}

void mix_rows_dithered_keep_alpha(uint32_t* a, const uint32_t* b, int32_t count, uint32_t weight)
{
    // The right side reads a[i] before the store, so the top byte put back is the old one. The OR
    // can only add bits, so this relies on the mix leaving none of its own there.
    for (int32_t i = 0; i < count; ++i)
        a[i] = mix_colors_dithered(a[i], b[i], weight) | (a[i] & 0xFF000000);
}
