// brush/spatter_brush_rows_avx2.cpp: the spray engines' row kernels over
// eight pixels at a time. Each lane repeats the portable per-pixel formula of
// spatter_brush_rows.h operation for operation in single precision (this file
// enables AVX2 only, so no multiply-add is fused), which keeps the results
// bit-identical; the last pixels of a row go through one more block, masked,
// or with no coverage in its other lanes.
#include <immintrin.h>

#include <limits>

#include "brush/spatter_brush_rows.h"

#define SPATTER_AVX2 __attribute__((target("avx2")))
// The blocks handed to the area shapes below, inlined where they are used.
#define SPATTER_AVX2_INLINE __attribute__((target("avx2"), always_inline))

namespace {

constexpr int32_t kSprayLanes = 8;

SPATTER_AVX2 inline __m256 spray_lane_columns(int32_t first)
{
    return _mm256_cvtepi32_ps(
        _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

// The weight profiles as compile-time choices, so the block loops carry no
// branch on the profile.
template <int Kind> SPATTER_AVX2 inline __m256 drop_weight8(__m256 s, __m256 radius)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 s2 = _mm256_mul_ps(s, s);
    if constexpr (Kind == 1)
        return _mm256_sub_ps(one, s2);
    else if constexpr (Kind == 2)
        return _mm256_add_ps(_mm256_sub_ps(one, _mm256_mul_ps(_mm256_set1_ps(3.0f), s2)),
                             _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(2.0f), s2), s));
    else if constexpr (Kind == 3)
        return _mm256_sub_ps(one, s);
    else if constexpr (Kind == 4)
        return _mm256_mul_ps(_mm256_sub_ps(one, s), _mm256_sub_ps(one, s));
    else if constexpr (Kind == 6)
        return _mm256_min_ps(_mm256_mul_ps(radius, _mm256_sub_ps(one, s)), one);
    else
        return s;
}

template <int Profile> SPATTER_AVX2 inline __m256 projection_weight8(__m256 t)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    if constexpr (Profile == 1)
        return _mm256_mul_ps(t, t);
    else if constexpr (Profile == 2)
        return _mm256_mul_ps(_mm256_mul_ps(t, t),
                             _mm256_sub_ps(_mm256_set1_ps(3.0f), _mm256_mul_ps(_mm256_set1_ps(2.0f), t)));
    else if constexpr (Profile == 4)
        return _mm256_sub_ps(one, _mm256_mul_ps(_mm256_sub_ps(one, t), _mm256_sub_ps(one, t)));
    else if constexpr (Profile == 5)
        return _mm256_mul_ps(_mm256_sub_ps(one, t), _mm256_sub_ps(one, t));
    else if constexpr (Profile == 6)
        return one;
    else
        return t;
}

// trunc(v x 65536 + 0.5) where `keep` is set, else 0.
SPATTER_AVX2 inline __m256i spray_coverage8(__m256 value, __m256 keep)
{
    const __m256 scaled = _mm256_add_ps(_mm256_mul_ps(value, _mm256_set1_ps(65536.0f)), _mm256_set1_ps(0.5f));
    return _mm256_and_si256(_mm256_cvttps_epi32(scaled), _mm256_castps_si256(keep));
}

// One colour channel of eight pixels moved by g: ch + ((s - ch) g + 0x8000 >> 16).
SPATTER_AVX2 inline __m256i spray_blend_channel8(__m256i pixels, __m256i colours, __m256i g, int shift)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i ch = _mm256_and_si256(_mm256_srli_epi32(pixels, shift), byte);
    const __m256i source = _mm256_and_si256(_mm256_srli_epi32(colours, shift), byte);
    const __m256i moved = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(source, ch), g), _mm256_set1_epi32(0x8000)), 16);
    return _mm256_slli_epi32(_mm256_add_epi32(ch, moved), shift);
}

// The drop's per-row constants, broadcast.
struct DropLanes {
    __m256 x, radius, inv_radius, dy2, opacity;

    SPATTER_AVX2 explicit DropLanes(const DropRow& drop)
        : x(_mm256_set1_ps(drop.x)), radius(_mm256_set1_ps(drop.radius)),
          inv_radius(_mm256_set1_ps(drop.inv_radius)), dy2(_mm256_set1_ps(drop.dy * drop.dy)),
          opacity(_mm256_set1_ps(drop.opacity))
    {
    }
};

// dx^2 of eight columns of a drop: ((column - x) / r)^2, by the reciprocal.
SPATTER_AVX2 inline __m256 drop_dx2(const DropLanes& drop, __m256 columns)
{
    const __m256 dx = _mm256_mul_ps(_mm256_sub_ps(columns, drop.x), drop.inv_radius);
    return _mm256_mul_ps(dx, dx);
}

// The coverage of a drop at eight pixels, each lane's dx^2 and dy^2 given.
// The kernels of small drops work out dx^2 once for all rows: it depends on
// the column alone, and fewer live values keep the loops out of the stack.
template <int Kind>
SPATTER_AVX2 inline __m256i drop_coverage_lanes(const DropLanes& drop, __m256 dx2, __m256 dy2)
{
    const __m256 d2 = _mm256_add_ps(dx2, dy2);
    const __m256 inside = _mm256_cmp_ps(d2, _mm256_set1_ps(1.0f), _CMP_LT_OQ);
    // Lanes outside the disc take the root of a value at least 1; their
    // result is masked off.
    const __m256 weight = drop_weight8<Kind>(_mm256_sqrt_ps(d2), drop.radius);
    return spray_coverage8(_mm256_mul_ps(weight, drop.opacity), inside);
}

// The coverage of eight pixels of one row of a drop from `column`.
template <int Kind> SPATTER_AVX2 inline __m256i drop_coverage8(const DropLanes& drop, int32_t column)
{
    return drop_coverage_lanes<Kind>(drop, drop_dx2(drop, spray_lane_columns(column)), drop.dy2);
}

// Eight pixels moved toward their colours by coverage g, as blend_coverage_plain.
[[gnu::always_inline]] SPATTER_AVX2 inline __m256i spray_blend8(__m256i p, __m256i c, __m256i g,
                                                                int32_t mask_mode)
{
    if (mask_mode != 1) {
        __m256i top = _mm256_srli_epi32(p, 24);
        if (mask_mode != 2)
            top = _mm256_sub_epi32(_mm256_set1_epi32(255), top);
        g = _mm256_mullo_epi32(g, top);
        g = _mm256_srai_epi32(_mm256_add_epi32(g, _mm256_srai_epi32(g, 8)), 8);
    }
    __m256i result = _mm256_and_si256(p, _mm256_set1_epi32(int32_t(0xFF000000u)));
    result = _mm256_or_si256(result, spray_blend_channel8(p, c, g, 0));
    result = _mm256_or_si256(result, spray_blend_channel8(p, c, g, 8));
    return _mm256_or_si256(result, spray_blend_channel8(p, c, g, 16));
}

// Lanes 0 .. n - 1 of a block (all when n is 8 or more).
SPATTER_AVX2 inline __m256i spray_lanes_below(int32_t n)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Blends a row's last, partial block at `at` (coverage `g` already cut to
// the lanes in `keep`): loaded and stored whole where `room` pixels of the
// tile's memory allow (the other lanes are written back as they were),
// masked only at the very end of that memory, as a masked store costs far
// more.
[[gnu::always_inline]] SPATTER_AVX2 inline void
spray_blend_last_block(uint32_t* at, int32_t room, __m256i keep, __m256i c, __m256i g, int32_t mask_mode)
{
    if (room >= kSprayLanes) {
        auto* block = reinterpret_cast<__m256i*>(at);
        _mm256_storeu_si256(block, spray_blend8(_mm256_loadu_si256(block), c, g, mask_mode));
        return;
    }
    auto* lanes = reinterpret_cast<int*>(at);
    _mm256_maskstore_epi32(lanes, keep, spray_blend8(_mm256_maskload_epi32(lanes, keep), c, g, mask_mode));
}

// Stores a row of coverage block by block, the last block masked to the row.
template <class Block>
SPATTER_AVX2 inline void spray_store_coverage(int32_t first, int32_t count, int32_t* coverage, Block block)
{
    int32_t i = 0;
    for (; i + kSprayLanes <= count; i += kSprayLanes)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(coverage + i), block(first + i));
    if (i < count)
        _mm256_maskstore_epi32(coverage + i, spray_lanes_below(count - i), block(first + i));
}

// ---- The shapes of area both kinds of mark are laid in: `coverage` gives
// a block's coverage, and every lane past the area is cut off here.

// `count` pixels of one row from `pixels`, blended block by block with
// coverage(i) of the block i pixels on; the last few in one more block whose
// other lanes get no coverage (see spray_blend_last_block for `room`).
template <class Coverage>
[[gnu::always_inline]] SPATTER_AVX2 inline void spray_blend_span(uint32_t* pixels, int32_t count,
                                                                 int32_t room, __m256i c, int32_t mask_mode,
                                                                 Coverage coverage)
{
    int32_t i = 0;
    for (; i + kSprayLanes <= count; i += kSprayLanes) {
        auto* at = reinterpret_cast<__m256i*>(pixels + i);
        _mm256_storeu_si256(at, spray_blend8(_mm256_loadu_si256(at), c, coverage(i), mask_mode));
    }
    if (i == count)
        return;
    const __m256i keep = spray_lanes_below(count - i);
    spray_blend_last_block(pixels + i, room - i, keep, c, _mm256_and_si256(coverage(i), keep), mask_mode);
}

// An area at most one block wide: each row is one block from the area's left
// column, coverage(row) its coverage, with no span worked out; at the very
// end of the tile's memory the block is masked.
template <class Coverage>
[[gnu::always_inline]] SPATTER_AVX2 inline void spray_blend_narrow(uint32_t* tile, int32_t left, int32_t top,
                                                                   int32_t right, int32_t bottom, __m256i c,
                                                                   int32_t mask_mode, Coverage coverage)
{
    constexpr int32_t kTilePixels = kDropTileSide * kDropTileSide;
    const __m256i keep = spray_lanes_below(right - left);
    for (int32_t i = top; i < bottom; ++i) {
        const int32_t at = i * kDropTileSide + left;
        spray_blend_last_block(tile + at, kTilePixels - at, keep, c, _mm256_and_si256(coverage(i), keep),
                               mask_mode);
    }
}

// The lanes of a block that two rows share: four columns from the area's
// left, the upper row in the low half.
SPATTER_AVX2 inline __m256i spray_pair_lanes()
{
    return _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3);
}

// An area at most four pixels wide: two rows share a block, four lanes
// each, loaded and stored a row at a time; coverage(row) is the block of
// rows `row` and `row + 1` (the lower half unused on the last row of an
// odd count). The caller makes sure four pixels from the area's left column
// lie inside the tile's memory on every row.
template <class Coverage>
[[gnu::always_inline]] SPATTER_AVX2 inline void spray_blend_pairs(uint32_t* tile, int32_t left, int32_t top,
                                                                  int32_t right, int32_t bottom, __m256i c,
                                                                  int32_t mask_mode, Coverage coverage)
{
    const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(right - left), spray_pair_lanes());
    for (int32_t i = top; i < bottom; i += 2) {
        const bool pair = i + 1 < bottom;
        const __m256i g = _mm256_and_si256(coverage(i), keep);
        uint32_t* const first = tile + i * kDropTileSide + left;
        auto* row0 = reinterpret_cast<__m128i*>(first);
        auto* row1 = pair ? reinterpret_cast<__m128i*>(first + kDropTileSide) : nullptr;
        const __m128i high = pair ? _mm_loadu_si128(row1) : _mm_setzero_si128();
        const __m256i result = spray_blend8(_mm256_set_m128i(high, _mm_loadu_si128(row0)), c, g, mask_mode);
        _mm_storeu_si128(row0, _mm256_castsi256_si128(result));
        if (pair)
            _mm_storeu_si128(row1, _mm256_extracti128_si256(result, 1));
    }
}

// Whether an area `width` pixels wide and `bottom` rows deep from `left` may
// be laid as pairs of rows: four pixels from its left column lie inside the
// tile's memory on every row.
inline bool spray_pairs_fit(int32_t left, int32_t width, int32_t bottom)
{
    return width <= kSprayLanes / 2 &&
           (bottom - 1) * kDropTileSide + left + kSprayLanes / 2 <= kDropTileSide * kDropTileSide;
}

// Calls f.template operator()<Kind>() with the drop's weight profile as a
// compile-time constant (0 for the kinds drop_weight takes as s itself), so
// the block loops carry no branch on it.
template <class F> SPATTER_AVX2 inline void with_drop_kind(int32_t kind, F&& f)
{
    switch (kind) {
    case 1:
        return f.template operator()<1>();
    case 2:
        return f.template operator()<2>();
    case 3:
        return f.template operator()<3>();
    case 4:
        return f.template operator()<4>();
    case 6:
        return f.template operator()<6>();
    default:
        return f.template operator()<0>();
    }
}

// The same for a projection's profile (3 for those projection_weight takes as 3).
template <class F> SPATTER_AVX2 inline void with_projection_profile(int32_t profile, F&& f)
{
    switch (profile) {
    case 1:
        return f.template operator()<1>();
    case 2:
        return f.template operator()<2>();
    case 4:
        return f.template operator()<4>();
    case 5:
        return f.template operator()<5>();
    case 6:
        return f.template operator()<6>();
    default:
        return f.template operator()<3>();
    }
}

// Calls f(mask_mode) with mask mode 1 (no mask), the usual one, as a
// constant: no branch on it, and fewer live values, in the row loops.
template <class F> [[gnu::always_inline]] SPATTER_AVX2 inline void with_mask_mode(int32_t mask_mode, F&& f)
{
    if (mask_mode == 1)
        f(1);
    else
        f(mask_mode);
}

// ---- Soft round drops

template <int Kind>
SPATTER_AVX2 void drop_blocks(const DropRow& drop, int32_t first, int32_t count, int32_t* coverage)
{
    const DropLanes lanes(drop);
    spray_store_coverage(first, count, coverage, [&lanes](int32_t column) SPATTER_AVX2 {
        return drop_coverage8<Kind>(lanes, column);
    });
}

// One row of the drop from column `first`.
template <int Kind>
SPATTER_AVX2 inline void drop_blend_span(const DropLanes& lanes, int32_t first, int32_t count,
                                         uint32_t* pixels, int32_t room, __m256i c, int32_t mask_mode)
{
    spray_blend_span(pixels, count, room, c, mask_mode,
                     [&](int32_t i) SPATTER_AVX2_INLINE { return drop_coverage8<Kind>(lanes, first + i); });
}

template <int Kind>
[[gnu::always_inline]] SPATTER_AVX2 inline void drop_blend_area(const DropShape& shape, const DropArea& drop,
                                                                const DropTile& in, int32_t mask_mode)
{
    DropArea area;
    if (!drop_area_in_tile(drop, in, &area))
        return;
    uint32_t* tile = in.pixels;
    constexpr int32_t kTilePixels = kDropTileSide * kDropTileSide;
    // Below this radius an area one block wide is narrow enough to skip the
    // chord, which only spares pixels the formula gives no coverage: outside
    // it by its pixel of margin, d^2 exceeds 1 by at least 1 / r^2 (far beyond
    // rounding for a drop this small), and on a row off the disc dy^2 alone
    // reaches 1.
    constexpr float kNarrowRadius = 4.0f;
    DropRow row = drop_row_of(shape, area);
    const __m256i c = _mm256_set1_epi32(int32_t(area.colour));
    const int32_t left = area.left, top = area.top, right = area.right, bottom = area.bottom;
    DropLanes lanes(row);
    // dy^2 of row i.
    const auto dy2 = [&](int32_t i) SPATTER_AVX2_INLINE {
        const float dy = (float(i) - area.y) * row.inv_radius;
        return dy * dy;
    };
    if (shape.radius <= kNarrowRadius && spray_pairs_fit(left, right - left, bottom)) {
        const __m256 dx2 = drop_dx2(
            lanes, _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(left), spray_pair_lanes())));
        return spray_blend_pairs(
            tile, left, top, right, bottom, c, mask_mode, [&](int32_t i) SPATTER_AVX2_INLINE {
                return drop_coverage_lanes<Kind>(
                    lanes, dx2, _mm256_set_m128(_mm_set1_ps(dy2(i + 1)), _mm_set1_ps(dy2(i))));
            });
    }
    if (shape.radius <= kNarrowRadius && right - left <= kSprayLanes) {
        const __m256 dx2 = drop_dx2(lanes, spray_lane_columns(left));
        return spray_blend_narrow(tile, left, top, right, bottom, c, mask_mode,
                                  [&](int32_t i) SPATTER_AVX2_INLINE {
                                      return drop_coverage_lanes<Kind>(lanes, dx2, _mm256_set1_ps(dy2(i)));
                                  });
    }
    for (int32_t i = top; i < bottom; ++i) {
        int32_t first = 0, end = 0;
        if (!drop_row_span(&row, area.y, i, left, right, &first, &end))
            continue;
        lanes.dy2 = _mm256_set1_ps(row.dy * row.dy);
        const int32_t at = i * kDropTileSide + first;
        drop_blend_span<Kind>(lanes, first, end - first, tile + at, kTilePixels - at, c, mask_mode);
    }
}

template <int Kind>
SPATTER_AVX2 void drop_blend_all(const DropShape& shape, const DropArea* areas, int32_t count,
                                 const DropTile& tile, int32_t mask_mode)
{
    if (count <= 0)
        return;
    with_mask_mode(mask_mode, [&](int32_t mode) SPATTER_AVX2_INLINE {
        // Each drop is read before the drop ahead of it stores its pixels: a
        // load queued behind those stores can be held up by them for an
        // address that only looks alike.
        DropArea next = areas[0];
        for (int32_t i = 0; i < count; ++i) {
            const DropArea drop = next;
            if (i + 1 < count)
                next = areas[i + 1];
            drop_blend_area<Kind>(shape, drop, tile, mode);
        }
    });
}

// ---- Projection cones

// The cone's constants, broadcast.
struct ProjectionLanes {
    __m256 x, rz2, dot_z, ax, cos_a, inv_span, opacity;

    SPATTER_AVX2 explicit ProjectionLanes(const ProjectionRow& cone)
        : x(_mm256_set1_ps(cone.x)), rz2(_mm256_set1_ps(cone.rz * cone.rz)),
          dot_z(_mm256_set1_ps(cone.rz * cone.axis[2])), ax(_mm256_set1_ps(cone.axis[0])),
          cos_a(_mm256_set1_ps(cone.cos_a)), inv_span(_mm256_set1_ps(cone.inv_span)),
          opacity(_mm256_set1_ps(cone.opacity))
    {
    }
};

// The parts of eight rays that depend on the column alone: rx^2 and
// rx x axis.x. Kernels of small areas work them out once for all rows.
struct ProjectionColumns {
    __m256 rx2, dot_x;
};

SPATTER_AVX2 inline ProjectionColumns projection_columns(const ProjectionLanes& cone, __m256 columns)
{
    const __m256 rx = _mm256_sub_ps(columns, cone.x);
    return {_mm256_mul_ps(rx, rx), _mm256_mul_ps(rx, cone.ax)};
}

// The parts that depend on the row alone: ry^2 and ry x axis.y, each lane's.
struct ProjectionRowLanes {
    __m256 ry2, dot_y;
};

SPATTER_AVX2 inline ProjectionRowLanes projection_row_lanes(const ProjectionRow& cone, float ry)
{
    return {_mm256_set1_ps(ry * ry), _mm256_set1_ps(ry * cone.axis[1])};
}

// The coverage of the cone at eight pixels.
template <int Profile>
SPATTER_AVX2 inline __m256i projection_coverage_lanes(const ProjectionLanes& cone,
                                                      const ProjectionColumns& column,
                                                      const ProjectionRowLanes& row)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 length2 = _mm256_add_ps(_mm256_add_ps(column.rx2, row.ry2), cone.rz2);
    const __m256 has_length = _mm256_cmp_ps(length2, zero, _CMP_GT_OQ);
    const __m256 dot = _mm256_add_ps(_mm256_add_ps(column.dot_x, row.dot_y), cone.dot_z);
    const __m256 k = _mm256_div_ps(dot, _mm256_sqrt_ps(length2));
    const __m256 inside = _mm256_and_ps(has_length, _mm256_cmp_ps(k, cone.cos_a, _CMP_GT_OQ));
    const __m256 t = _mm256_mul_ps(_mm256_sub_ps(k, cone.cos_a), cone.inv_span);
    const __m256 value = _mm256_mul_ps(cone.opacity, projection_weight8<Profile>(t));
    const __m256 painted = _mm256_and_ps(inside, _mm256_cmp_ps(value, zero, _CMP_GT_OQ));
    return spray_coverage8(_mm256_min_ps(value, _mm256_set1_ps(1.0f)), painted);
}

template <int Profile>
SPATTER_AVX2 void projection_blocks(const ProjectionRow& row, int32_t first, int32_t count, int32_t* coverage)
{
    const ProjectionLanes cone(row);
    const ProjectionRowLanes lanes = projection_row_lanes(row, row.ry);
    spray_store_coverage(first, count, coverage, [&](int32_t column) SPATTER_AVX2 {
        return projection_coverage_lanes<Profile>(cone, projection_columns(cone, spray_lane_columns(column)),
                                                  lanes);
    });
}

// `count` pixels of one row of a projection from column `first`.
template <int Profile>
[[gnu::always_inline]] SPATTER_AVX2 inline void
projection_blend_span(const ProjectionLanes& cone, const ProjectionRowLanes& row, int32_t first,
                      int32_t count, uint32_t* pixels, int32_t room, __m256i c, int32_t mask_mode)
{
    spray_blend_span(pixels, count, room, c, mask_mode, [&](int32_t i) SPATTER_AVX2_INLINE {
        return projection_coverage_lanes<Profile>(
            cone, projection_columns(cone, spray_lane_columns(first + i)), row);
    });
}

// The spans of projection_row_span for the four rows from `row`, in the same
// double-precision operations, four rows to a vector; the rows whose roots
// are not numbers keep [left, right).
SPATTER_AVX2 inline void projection_spans4(const ProjectionArea& area, int32_t row, int32_t* first,
                                           int32_t* end)
{
    const ProjectionConic& q = area.conic;
    const __m128 ry = _mm_sub_ps(
        _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(row), _mm_setr_epi32(0, 1, 2, 3))), _mm_set1_ps(area.y));
    const __m256d py = _mm256_cvtps_pd(ry);
    const __m256d a1 = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(q.b), py), _mm256_set1_pd(q.d));
    const __m256d a0 = _mm256_add_pd(
        _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(q.c), py), _mm256_set1_pd(q.e)), py),
        _mm256_set1_pd(q.f));
    const __m256d discriminant =
        _mm256_sub_pd(_mm256_mul_pd(a1, a1), _mm256_mul_pd(_mm256_set1_pd(4.0 * q.a), a0));
    // max(0, v) is std::max(v, 0.0), a value that is not a number included.
    const __m256d root = _mm256_sqrt_pd(_mm256_max_pd(_mm256_setzero_pd(), discriminant));
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d minus_a1 = _mm256_xor_pd(a1, sign);
    const __m256d two_a = _mm256_set1_pd(2.0 * q.a);
    const __m256d r1 = _mm256_div_pd(_mm256_sub_pd(minus_a1, root), two_a);
    const __m256d r2 = _mm256_div_pd(_mm256_add_pd(minus_a1, root), two_a);
    // min(r2, r1) and max(r2, r1) are std::min(r1, r2) and std::max(r1, r2).
    const __m256d low = _mm256_sub_pd(_mm256_min_pd(r2, r1), _mm256_set1_pd(2.0));
    const __m256d high = _mm256_add_pd(_mm256_max_pd(r2, r1), _mm256_set1_pd(2.0));
    const __m256d infinity = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    const __m256d finite = _mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, low), infinity, _CMP_LT_OQ),
                                         _mm256_cmp_pd(_mm256_andnot_pd(sign, high), infinity, _CMP_LT_OQ));
    const __m256d x = _mm256_set1_pd(double(area.cone.x));
    const __m256d left = _mm256_set1_pd(double(area.left)), right = _mm256_set1_pd(double(area.right));
    // Clamped as std::clamp clamps a finite value; a row whose roots are not
    // finite takes `otherwise`.
    const auto column = [&](__m256d v, __m256d otherwise) SPATTER_AVX2 {
        const __m256d clamped = _mm256_min_pd(_mm256_max_pd(v, left), right);
        return _mm256_cvttpd_epi32(_mm256_blendv_pd(otherwise, clamped, finite));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(first), column(_mm256_floor_pd(_mm256_add_pd(x, low)), left));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end), column(_mm256_ceil_pd(_mm256_add_pd(x, high)), right));
}

// Below this width every row of an area is tested whole: working out its
// span costs more than the pixels it spares. Areas one block wide or less
// are laid with no span at all (columns off the span get no coverage).
constexpr int32_t kProjectionSpanWidth = 24;

template <int Profile>
[[gnu::always_inline]] SPATTER_AVX2 inline void projection_blend_rect(const ProjectionArea& area,
                                                                      uint32_t* tile, int32_t mask_mode)
{
    constexpr int32_t kTilePixels = kDropTileSide * kDropTileSide;
    const __m256i c = _mm256_set1_epi32(int32_t(area.colour));
    const int32_t left = area.left, top = area.top, right = area.right, bottom = area.bottom;
    const int32_t width = right - left;
    const ProjectionLanes cone(area.cone);
    if (spray_pairs_fit(left, width, bottom)) {
        const ProjectionColumns columns = projection_columns(
            cone, _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(left), spray_pair_lanes())));
        const float ay = area.cone.axis[1];
        return spray_blend_pairs(
            tile, left, top, right, bottom, c, mask_mode, [&](int32_t j) SPATTER_AVX2_INLINE {
                const float ry0 = float(j) - area.y, ry1 = float(j + 1) - area.y;
                const ProjectionRowLanes rows{_mm256_set_m128(_mm_set1_ps(ry1 * ry1), _mm_set1_ps(ry0 * ry0)),
                                              _mm256_set_m128(_mm_set1_ps(ry1 * ay), _mm_set1_ps(ry0 * ay))};
                return projection_coverage_lanes<Profile>(cone, columns, rows);
            });
    }
    if (width <= kSprayLanes) {
        const ProjectionColumns columns = projection_columns(cone, spray_lane_columns(left));
        return spray_blend_narrow(tile, left, top, right, bottom, c, mask_mode,
                                  [&](int32_t j) SPATTER_AVX2_INLINE {
                                      return projection_coverage_lanes<Profile>(
                                          cone, columns, projection_row_lanes(area.cone, float(j) - area.y));
                                  });
    }
    if (width <= kProjectionSpanWidth) {
        for (int32_t j = top; j < bottom; ++j) {
            const int32_t at = j * kDropTileSide + left;
            projection_blend_span<Profile>(cone, projection_row_lanes(area.cone, float(j) - area.y), left,
                                           width, tile + at, kTilePixels - at, c, mask_mode);
        }
        return;
    }
    for (int32_t j = top; j < bottom; j += 4) {
        int32_t first[4], end[4];
        projection_spans4(area, j, first, end);
        for (int32_t k = 0; k < 4 && j + k < bottom; ++k) {
            if (first[k] >= end[k])
                continue;
            const int32_t at = (j + k) * kDropTileSide + first[k];
            projection_blend_span<Profile>(cone, projection_row_lanes(area.cone, float(j + k) - area.y),
                                           first[k], end[k] - first[k], tile + at, kTilePixels - at, c,
                                           mask_mode);
        }
    }
}

template <int Profile>
SPATTER_AVX2 void projection_blend_modes(const ProjectionArea& area, uint32_t* tile, int32_t mask_mode)
{
    with_mask_mode(mask_mode, [&](int32_t mode)
                                  SPATTER_AVX2_INLINE { projection_blend_rect<Profile>(area, tile, mode); });
}

} // namespace

SPATTER_AVX2 void drop_coverage_row_avx2(const DropRow& drop, int32_t first, int32_t count, int32_t* coverage)
{
    with_drop_kind(drop.kind,
                   [&]<int Kind>() SPATTER_AVX2_INLINE { drop_blocks<Kind>(drop, first, count, coverage); });
}

SPATTER_AVX2 void projection_coverage_row_avx2(const ProjectionRow& row, int32_t first, int32_t count,
                                               int32_t* coverage)
{
    with_projection_profile(row.profile, [&]<int Profile>() SPATTER_AVX2_INLINE {
        projection_blocks<Profile>(row, first, count, coverage);
    });
}

SPATTER_AVX2 void projection_blend_area_avx2(const ProjectionArea& area, uint32_t* tile, int32_t mask_mode)
{
    with_projection_profile(area.cone.profile, [&]<int Profile>() SPATTER_AVX2_INLINE {
        projection_blend_modes<Profile>(area, tile, mask_mode);
    });
}

SPATTER_AVX2 void drop_blend_areas_avx2(const DropShape& shape, const DropArea* areas, int32_t count,
                                        const DropTile& tile, int32_t mask_mode)
{
    with_drop_kind(shape.kind, [&]<int Kind>() SPATTER_AVX2_INLINE {
        drop_blend_all<Kind>(shape, areas, count, tile, mask_mode);
    });
}

SPATTER_AVX2 void blend_plain_row_avx2(uint32_t* pixels, const int32_t* coverage, int32_t count,
                                       uint32_t colour, const uint32_t* colours, int32_t mask_mode,
                                       int32_t room)
{
    const __m256i constant = _mm256_set1_epi32(int32_t(colour));
    int32_t i = 0;
    for (; i + kSprayLanes <= count; i += kSprayLanes) {
        auto* at = reinterpret_cast<__m256i*>(pixels + i);
        const __m256i g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coverage + i));
        const __m256i c =
            colours != nullptr ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + i)) : constant;
        _mm256_storeu_si256(at, spray_blend8(_mm256_loadu_si256(at), c, g, mask_mode));
    }
    if (i == count)
        return;
    // The last pixels: coverage and colours by masked loads (no coverage past
    // the row); the pixels whole where the buffer has room, the pixels past
    // the row written back as they were, else masked (a masked store costs
    // far more).
    const __m256i keep = spray_lanes_below(count - i);
    const __m256i g = _mm256_maskload_epi32(coverage + i, keep);
    const __m256i c = colours != nullptr
                          ? _mm256_maskload_epi32(reinterpret_cast<const int*>(colours + i), keep)
                          : constant;
    spray_blend_last_block(pixels + i, room - i, keep, c, g, mask_mode);
}
