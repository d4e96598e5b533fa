// media/digital_wet_diffuse.cpp: the diffusion pass of the wet-paint object
// and its unused alternative.
//
// Every wet cell scores the eight pixels two steps away and moves three
// eighths of the density difference (in the blend tables) from itself to the
// pixel its best candidate names. Scores and shares are taken from the
// working rows, the owner as it was when the rows entered the five-row
// window; every change goes to the new rows, written back once no later
// centre can reach them.
#include <algorithm>
#include <cstring>
#include <memory>
#include <smmintrin.h>

#include "materials/grain_lookup.h"
#include "materials/paper_grain.h"
#include "media/digital_wet.h"
#include "media/digital_wet_diffuse_internal.h"
#include "media/digital_wet_internal.h"
#include "plugins/host/brush_services.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"

namespace digital_wet_detail {

namespace {

// Candidate k: the scored pixel (dy, dx) from the centre, clockwise from up.
constexpr int8_t kScoredDy[8] = {-2, -2, 0, 2, 2, 2, 0, -2};
constexpr int8_t kScoredDx[8] = {0, 2, 2, 2, 0, -2, -2, -2};

inline int16_t score_of(const WetWindowRow* const rows[5], int32_t j, int k, int16_t cr, int16_t cg,
                        int16_t cb, int16_t cgrain)
{
    const WetWindowRow& n = *rows[kScoredDy[k] + 2];
    const int32_t i = j + kScoredDx[k];
    const int16_t colour =
        std::max({int16_t(n.red[i] - cr), int16_t(n.green[i] - cg), int16_t(n.blue[i] - cb)});
    return int16_t(colour + int16_t(int16_t(n.grain[i] - cgrain) >> 1));
}

} // namespace

void choose_candidates_scalar(const WetWindowRow* const rows[5], int32_t first, int32_t count, int8_t* choice)
{
    const WetWindowRow& c = *rows[2];
    for (int32_t n = 0; n < count; ++n) {
        const int32_t j = first + n;
        const int16_t cr = c.red[j], cg = c.green[j], cb = c.blue[j], cgrain = c.grain[j];
        int16_t straight = -256, diagonal = -256;
        int8_t straight_k = -1, diagonal_k = -1;
        for (int k : {0, 2, 4, 6}) {
            const int16_t s = score_of(rows, j, k, cr, cg, cb, cgrain);
            if (s > straight) {
                straight = s;
                straight_k = int8_t(k);
            }
        }
        for (int k : {7, 1, 3, 5}) {
            const int16_t s = score_of(rows, j, k, cr, cg, cb, cgrain);
            if (s > diagonal) {
                diagonal = s;
                diagonal_k = int8_t(k);
            }
        }
        choice[n] = 4 * int32_t(diagonal) > 5 * int32_t(straight) ? diagonal_k : straight_k;
    }
}

namespace {

inline __m128i load8(const int16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store8(int16_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

inline __m128i score8(const WetWindowRow* const rows[5], int32_t j, int k, __m128i cr, __m128i cg, __m128i cb,
                      __m128i cgrain)
{
    const WetWindowRow& n = *rows[kScoredDy[k] + 2];
    const int32_t i = j + kScoredDx[k];
    const __m128i colour = _mm_max_epi16(
        _mm_max_epi16(_mm_sub_epi16(load8(n.red + i), cr), _mm_sub_epi16(load8(n.green + i), cg)),
        _mm_sub_epi16(load8(n.blue + i), cb));
    return _mm_add_epi16(colour, _mm_srai_epi16(_mm_sub_epi16(load8(n.grain + i), cgrain), 1));
}

} // namespace

void choose_candidates(const WetWindowRow* const rows[5], int32_t first, int32_t count, int8_t* choice)
{
    const WetWindowRow& c = *rows[2];
    int32_t n = 0;
    for (; n + 8 <= count; n += 8) {
        const int32_t j = first + n;
        const __m128i cr = load8(c.red + j), cg = load8(c.green + j), cb = load8(c.blue + j);
        const __m128i cgrain = load8(c.grain + j);
        __m128i straight = _mm_set1_epi16(-256), straight_k = _mm_set1_epi16(-1);
        for (int k : {0, 2, 4, 6}) {
            const __m128i s = score8(rows, j, k, cr, cg, cb, cgrain);
            const __m128i better = _mm_cmpgt_epi16(s, straight);
            straight = _mm_max_epi16(straight, s);
            straight_k = _mm_blendv_epi8(straight_k, _mm_set1_epi16(int16_t(k)), better);
        }
        __m128i diagonal = _mm_set1_epi16(-256), diagonal_k = _mm_set1_epi16(-1);
        for (int k : {7, 1, 3, 5}) {
            const __m128i s = score8(rows, j, k, cr, cg, cb, cgrain);
            const __m128i better = _mm_cmpgt_epi16(s, diagonal);
            diagonal = _mm_max_epi16(diagonal, s);
            diagonal_k = _mm_blendv_epi8(diagonal_k, _mm_set1_epi16(int16_t(k)), better);
        }
        // Scores lie within -383 .. 382, so 5 x score stays inside 16 bits.
        const __m128i four_d = _mm_slli_epi16(diagonal, 2);
        const __m128i five_s = _mm_add_epi16(_mm_slli_epi16(straight, 2), straight);
        const __m128i pick = _mm_blendv_epi8(straight_k, diagonal_k, _mm_cmpgt_epi16(four_d, five_s));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(choice + n), _mm_packs_epi16(pick, pick));
    }
    if (n < count)
        choose_candidates_scalar(rows, first + n, count - n, choice + n);
}

void fill_window_row(WetWindowRow* row, const uint32_t* pixels, int32_t count, bool whiten,
                     const DensityTables& tables)
{
    const __m128i low_byte = _mm_set1_epi32(0xFF), white = _mm_set1_epi32(0x00FFFFFF);
    const __m128i clear = _mm_set1_epi32(0xFF);
    const auto whitened = [&](__m128i p) {
        return whiten ? _mm_blendv_epi8(p, white, _mm_cmpeq_epi32(_mm_srli_epi32(p, 24), clear)) : p;
    };
    const auto channel = [&](__m128i a, __m128i b, int shift) {
        return _mm_packus_epi32(_mm_and_si128(_mm_srli_epi32(a, shift), low_byte),
                                _mm_and_si128(_mm_srli_epi32(b, shift), low_byte));
    };
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i a = whitened(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i)));
        const __m128i b = whitened(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i + 4)));
        store8(row->red + i, channel(a, b, 16));
        store8(row->green + i, channel(a, b, 8));
        store8(row->blue + i, channel(a, b, 0));
        alignas(16) uint32_t p[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(p), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(p + 4), b);
        for (int k = 0; k < 8; ++k)
            for (int ch = 0; ch < 3; ++ch)
                row->density[ch][i + k] = int16_t(tables.f(p[k], 8 * ch));
    }
    for (; i < count; ++i) {
        uint32_t p = pixels[i];
        if (whiten && (p >> 24) == 0xFF)
            p = 0x00FFFFFF;
        row->red[i] = int16_t((p >> 16) & 0xFF);
        row->green[i] = int16_t((p >> 8) & 0xFF);
        row->blue[i] = int16_t(p & 0xFF);
        for (int ch = 0; ch < 3; ++ch)
            row->density[ch][i] = int16_t(tables.f(p, 8 * ch));
    }
}

OktPoint wet_grain_origin()
{
    // As the dabs see it: the paper's own position less the dab's offset.
    const CurrentPaper& paper = current_paper();
    const OktPoint dab = dab_grain_offset();
    return OktPoint{int16_t(paper.offset_row - dab.v), int16_t(paper.offset_column - dab.h)};
}

void fill_grain_row(int16_t* grain, int32_t y, int32_t first_column, int32_t count, OktPoint origin)
{
    const GrainLookup& g = paper_grain_detail::lookup;
    if (g.grain == nullptr) {
        std::fill_n(grain, count, int16_t(0));
        return;
    }
    const uint8_t* texture_row = g.grain + size_t(g.rows.of(y + origin.v)) * g.stride;
    for (int32_t i = 0; i < count; ++i)
        grain[i] = texture_row[g.columns.of(first_column + i + origin.h)];
}

void plan_moves_scalar(const WetWindowRow* const rows[5], int32_t first, int32_t count, const int8_t* choice,
                       const MovePlan& plan, int32_t at)
{
    const WetWindowRow& c = *rows[2];
    for (int32_t n = at; n < count; ++n) {
        const int k = choice[n];
        if (k < 0) {
            plan.slot[n] = -1;
            continue;
        }
        const int32_t j = first + n;
        const ReceiverPair& pair = kReceiverPairs[k];
        const bool first_pixel = rows[pair.first.dy + 2]->grain[j + pair.first.dx] >
                                 rows[pair.second.dy + 2]->grain[j + pair.second.dx];
        const Receiver t = first_pixel ? pair.first : pair.second;
        const WetWindowRow& r = *rows[t.dy + 2];
        const int32_t jt = j + t.dx;
        plan.slot[n] = int16_t(t.dy + 2);
        plan.dx[n] = t.dx;
        for (int ch = 0; ch < 3; ++ch) {
            const int32_t d = std::max(0, int32_t(c.density[ch][j]) - int32_t(r.density[ch][jt]));
            plan.moved[ch][n] = int16_t(((d * 6) >> 4) & 0xFFFF);
        }
    }
}

void plan_moves(const WetWindowRow* const rows[5], int32_t first, int32_t count, const int8_t* choice,
                const MovePlan& plan)
{
    const WetWindowRow& c = *rows[2];
    const __m128i six = _mm_set1_epi16(6);
    int32_t n = 0;
    for (; n + 8 <= count; n += 8) {
        const int32_t j = first + n;
        const __m128i pick = _mm_cvtepi8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(choice + n)));
        const __m128i centre[3] = {load8(c.density[0] + j), load8(c.density[1] + j), load8(c.density[2] + j)};
        // The receiver's densities picked lane by lane, then one difference:
        // no branch on the candidates a step happens to hold.
        __m128i slot = _mm_set1_epi16(-1), dx = _mm_setzero_si128();
        __m128i r[3] = {centre[0], centre[1], centre[2]};
        for (int k = 0; k < 8; ++k) {
            const __m128i taken = _mm_cmpeq_epi16(pick, _mm_set1_epi16(int16_t(k)));
            const ReceiverPair& pair = kReceiverPairs[k];
            const WetWindowRow& one = *rows[pair.first.dy + 2];
            const int32_t i1 = j + pair.first.dx;
            __m128i k_slot = _mm_set1_epi16(int16_t(pair.first.dy + 2));
            __m128i k_dx = _mm_set1_epi16(pair.first.dx);
            __m128i kr[3] = {load8(one.density[0] + i1), load8(one.density[1] + i1),
                             load8(one.density[2] + i1)};
            if ((k & 1) != 0) {
                const WetWindowRow& two = *rows[pair.second.dy + 2];
                const int32_t i2 = j + pair.second.dx;
                const __m128i higher = _mm_cmpgt_epi16(load8(one.grain + i1), load8(two.grain + i2));
                for (int ch = 0; ch < 3; ++ch)
                    kr[ch] = _mm_blendv_epi8(load8(two.density[ch] + i2), kr[ch], higher);
                k_slot = _mm_blendv_epi8(_mm_set1_epi16(int16_t(pair.second.dy + 2)), k_slot, higher);
                k_dx = _mm_blendv_epi8(_mm_set1_epi16(pair.second.dx), k_dx, higher);
            }
            for (int ch = 0; ch < 3; ++ch)
                r[ch] = _mm_blendv_epi8(r[ch], kr[ch], taken);
            slot = _mm_blendv_epi8(slot, k_slot, taken);
            dx = _mm_blendv_epi8(dx, k_dx, taken);
        }
        __m128i d[3];
        for (int ch = 0; ch < 3; ++ch)
            d[ch] = _mm_max_epi16(_mm_sub_epi16(centre[ch], r[ch]), _mm_setzero_si128());
        store8(plan.slot + n, slot);
        store8(plan.dx + n, dx);
        for (int ch = 0; ch < 3; ++ch)
            store8(plan.moved[ch] + n, _mm_srli_epi16(_mm_mullo_epi16(d[ch], six), 4));
    }
    plan_moves_scalar(rows, first, count, choice, plan, n);
}

} // namespace digital_wet_detail

using namespace digital_wet_detail;

namespace {

template <class T> using FrameworkArray = std::unique_ptr<T[], DigitalWet::BlockDeleter>;

// A pixel of a new row: the densities of blue, green and red, and the top byte.
struct FreshPixel {
    int16_t d[3];
    uint16_t top;
};

// The window of one call: five working rows (planar), five new rows and
// five canvas rows, each `span` pixels from column left - 2, plus headroom
// for the eight-wide scoring. The new rows are kept as the densities of
// their channels and their top bytes: every change to a channel is
// back(F(channel) +- moved), and a byte b is back(F(b)) again, so a channel
// is carried as F(back(sum)) between changes and written as back of it.
struct DiffuseWindow {
    int32_t span = 0;
    FrameworkArray<uint32_t> pixel_block;   // canvas rows and the row read or written
    FrameworkArray<int16_t> plane_block;    // the working rows' planes, the new rows' densities
    FrameworkArray<FreshPixel> fresh_block; // the new rows
    FrameworkArray<int8_t> choice;
    FrameworkArray<int16_t> plan_block;
    MovePlan plan;
    WetWindowRow rows[5];
    FreshPixel* fresh[5] = {};
    uint32_t* canvas[5] = {};
    uint32_t* scratch = nullptr;

    bool allocate(int32_t width)
    {
        span = width;
        const size_t stride = size_t(width) + kWetWindowHeadroom + 8;
        pixel_block = framework_array<uint32_t>(stride * 6);
        plane_block = framework_array<int16_t>(stride * 7 * 5);
        fresh_block = framework_array<FreshPixel>(stride * 5);
        choice = framework_array<int8_t>(stride);
        plan_block = framework_array<int16_t>(stride * 5);
        if (pixel_block == nullptr || plane_block == nullptr || fresh_block == nullptr || choice == nullptr ||
            plan_block == nullptr)
            return false;
        std::fill_n(plane_block.get(), stride * 7 * 5, int16_t(0));
        scratch = pixel_block.get() + stride * 5;
        plan.slot = plan_block.get();
        plan.dx = plan_block.get() + stride;
        for (int ch = 0; ch < 3; ++ch)
            plan.moved[ch] = plan_block.get() + stride * (2 + ch);
        for (int s = 0; s < 5; ++s) {
            canvas[s] = pixel_block.get() + stride * s;
            fresh[s] = fresh_block.get() + stride * s;
            int16_t* base = plane_block.get() + stride * 7 * s;
            rows[s].red = base;
            rows[s].green = base + stride;
            rows[s].blue = base + stride * 2;
            rows[s].grain = base + stride * 3;
            for (int ch = 0; ch < 3; ++ch)
                rows[s].density[ch] = base + stride * (4 + ch);
        }
        return true;
    }
    // Slot 0 (the row that leaves) becomes slot 4.
    void rotate()
    {
        std::rotate(rows, rows + 1, rows + 5);
        std::rotate(fresh, fresh + 1, fresh + 5);
        std::rotate(canvas, canvas + 1, canvas + 5);
    }
    // The new row of `slot` as pixels, into `scratch`.
    void pack(int slot, const DensityTables& t) const
    {
        const FreshPixel* row = fresh[slot];
        for (int32_t i = 0; i < span; ++i) {
            const FreshPixel& p = row[i];
            scratch[i] = uint32_t(p.top) << 24 | t.b(p.d[2]) << 16 | t.b(p.d[1]) << 8 | t.b(p.d[0]);
        }
    }
};

// A new pixel turned opaque white: its densities F(255), its top byte 0.
inline void whiten_fresh(FreshPixel& p, int16_t white)
{
    if (p.top != 0xFF)
        return;
    p = FreshPixel{{white, white, white}, 0};
}

// The area passes over `rect` may change: grown by 2 x passes and clipped to
// the owner, with `passes` first clamped to 0 .. kWetMaxPasses (so 32 bits
// hold every side). False when there is nothing to diffuse: no owner, no
// rectangle, no wet paint, an empty area, or wet bounds with min above max.
bool pass_area(const FloaterRecord* owner, const OktRect* rect, int32_t& passes, OktRect* out)
{
    if (owner == nullptr || rect == nullptr || owner->wet_paint == nullptr)
        return false;
    passes = std::clamp(passes, 0, kWetMaxPasses);
    if (rect->bottom < rect->top || rect->right < rect->left)
        return false;
    const int32_t grow = 2 * passes;
    const int32_t top = std::max<int32_t>(rect->top - grow, 0);
    const int32_t left = std::max<int32_t>(rect->left - grow, 0);
    const int32_t bottom = std::min<int32_t>(rect->bottom + grow, owner->height);
    const int32_t right = std::min<int32_t>(rect->right + grow, owner->width);
    if (bottom <= top || right <= left)
        return false;
    *out = OktRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    return true;
}

} // namespace

void DigitalWet::Diffuse(FloaterRecord* o, DocumentRecord* document, OktRect* rect, int32_t passes,
                         bool limited)
{
    OktRect area;
    if (!pass_area(o, rect, passes, &area))
        return;
    const int32_t top = area.top, left = area.left, bottom = area.bottom, right = area.right;
    if (passes == 0) {
        *rect = area;
        return;
    }
    const bool layer = o != static_cast<FloaterRecord*>(document);
    if (document != nullptr) {
        // On command the pass is a step of its own; during a stroke its area
        // joins the stroke's step, so that undoing the stroke takes the bleed
        // back too.
        if (!limited)
            (void)(layer ? undo_begin_layer(document, o, 0, kWetDiffuseUndoLabel, nullptr)
                         : undo_begin_canvas(document, 0, kWetDiffuseUndoLabel, nullptr));
        (void)undo_save_area(document, o, area, 0);
    }
    (void)CellIndex(0, 0); // a resized owner gets fresh cells first
    DiffuseWindow window;
    const int32_t span = right - left + kWetWindowHeadroom;
    const DensityTables tables;
    auto settle = framework_array<int16_t>(size_t(tables.last) + 1);
    if (!window.allocate(span) || settle == nullptr) {
        alert_message(kWetNoMemoryMessage);
    } else if (cells_ != nullptr) {
        // F(back(s)): what a channel that took the sum s reads as afterwards.
        for (int32_t sum = 0; sum <= tables.last; ++sum)
            settle[size_t(sum)] = int16_t(tables.forward[tables.back[sum]]);
        const int16_t* settled = settle.get();
        const int32_t last = tables.last;
        const int16_t white = int16_t(tables.forward[255]);
        const bool masking = document != nullptr && o->background_masking_on != 0;
        const uint32_t unselected = o->background_masking_inverted != 0 ? 255 : 0;
        const int32_t dh = layer ? o->h : 0, dv = layer ? o->v : 0;
        const OktPoint origin = wet_grain_origin();
        const int32_t x0 = left - 2;
        const auto read_row = [&](int slot, int32_t y) {
            uint32_t* pixels = window.scratch;
            if (!canvas_get_row_clamped(o, y, x0, span, pixels))
                std::fill_n(pixels, span, layer ? 0xFF000000u : 0x00FFFFFFu);
            // The working row after the whitening, the new row before it: the
            // same densities but where a clear pixel was whitened.
            WetWindowRow& work = window.rows[slot];
            fill_window_row(&work, pixels, span, layer, tables);
            FreshPixel* fresh = window.fresh[slot];
            for (int32_t i = 0; i < span; ++i) {
                const uint32_t p = pixels[i];
                fresh[i] = FreshPixel{{work.density[0][i], work.density[1][i], work.density[2][i]},
                                      uint16_t(p >> 24)};
            }
            if (layer)
                for (int32_t i = 0; i < span; ++i)
                    if ((pixels[i] >> 24) == 0xFF)
                        for (int ch = 0; ch < 3; ++ch)
                            fresh[i].d[ch] = int16_t(tables.f(pixels[i], 8 * ch));
            fill_grain_row(window.rows[slot].grain, y, x0, span, origin);
            if (masking && !canvas_get_row_clamped(document, y + dv, x0 + dh, span, window.canvas[slot]))
                std::fill_n(window.canvas[slot], span, unselected << 24);
        };
        const auto write_row = [&](int slot, int32_t y) {
            if (y < 0 || y >= o->height)
                return;
            window.pack(slot, tables);
            canvas_put_row_clipped(o, y, x0, span, window.scratch);
        };
        for (int32_t pass = 0; pass < passes; ++pass) {
            for (int32_t k = 0; k < 4; ++k)
                read_row(k + 1, top - 2 + k);
            for (int32_t y = top; y < bottom; ++y) {
                window.rotate();
                read_row(4, y + 2);
                const WetWindowRow* rows[5] = {&window.rows[0], &window.rows[1], &window.rows[2],
                                               &window.rows[3], &window.rows[4]};
                choose_candidates(rows, 2, right - left, window.choice.get());
                plan_moves(rows, 2, right - left, window.choice.get(), window.plan);
                const uint32_t* cells = cells_.get();
                const uint32_t* cell_row = cells + size_t(y) * size_t(width);
                FreshPixel* const fresh_rows[5] = {window.fresh[0], window.fresh[1], window.fresh[2],
                                                   window.fresh[3], window.fresh[4]};
                const int16_t* plan_slot = window.plan.slot;
                const int16_t* plan_dx = window.plan.dx;
                const int16_t* const plan_moved[3] = {window.plan.moved[0], window.plan.moved[1],
                                                      window.plan.moved[2]};
                const uint32_t* canvas_row = window.canvas[2];
                for (int32_t x = left; x < right; ++x) {
                    // Wetness is read here, as the moves go: a cell wetted
                    // earlier in this pass gives paint too.
                    const int32_t n = x - left;
                    const int32_t slot = plan_slot[n];
                    if (slot < 0 || (cell_row[x] & kWetCellWetBit) == 0)
                        continue;
                    const int32_t j = x - x0;
                    if (masking && (canvas_row[j] >> 24) == unselected)
                        continue;
                    const int32_t dx = plan_dx[n];
                    FreshPixel& centre = fresh_rows[2][j];
                    FreshPixel& receiver = fresh_rows[slot][j + dx];
                    if (layer) {
                        whiten_fresh(centre, white);
                        whiten_fresh(receiver, white);
                    }
                    const int32_t m0 = plan_moved[0][n], m1 = plan_moved[1][n], m2 = plan_moved[2][n];
                    // Nothing to move (flat paint): every density stays, as it
                    // is already a table's own value.
                    for (int ch = 0; (m0 | m1 | m2) != 0 && ch < 3; ++ch) {
                        const int32_t moved = uint16_t(plan_moved[ch][n]);
                        // A centre never gives more than it holds, and a
                        // receiver never takes more than the table's end;
                        // each sum is still kept inside the table.
                        centre.d[ch] = settled[std::clamp(centre.d[ch] - moved, 0, last)];
                        receiver.d[ch] = settled[std::clamp(receiver.d[ch] + moved, 0, last)];
                    }
                    const int32_t tx = x + dx, ty = y + slot - 2;
                    const bool inside = tx >= 0 && ty >= 0 && tx < width && ty < height;
                    if (inside && (cells[size_t(ty) * size_t(width) + size_t(tx)] & kWetCellWetBit) == 0) {
                        MarkWet(tx, ty);
                        SetColor(tx, ty,
                                 tables.b(receiver.d[2]) << 16 | tables.b(receiver.d[1]) << 8 |
                                     tables.b(receiver.d[0]));
                    }
                }
                write_row(0, y - 2);
            }
            for (int s = 1; s < 5; ++s)
                write_row(s, bottom - 3 + s);
        }
    }
    *rect = area;
    if (!limited && document != nullptr)
        undo_close_step();
}

void DigitalWet::PassB(FloaterRecord* o, DocumentRecord* document, OktRect* rect, int32_t passes)
{
    OktRect area;
    if (!pass_area(o, rect, passes, &area))
        return;
    const int32_t top = area.top, left = area.left, bottom = area.bottom, right = area.right;
    const bool layer = o != static_cast<FloaterRecord*>(document);
    // The whole area with a two-pixel border, read once per pass.
    const int32_t w = right - left + 4, h = bottom - top + 4;
    auto before = framework_array<uint32_t>(size_t(w) * size_t(h));
    auto after = framework_array<uint32_t>(size_t(w) * size_t(h));
    auto grain = framework_array<int16_t>(size_t(w) * size_t(h));
    if (before == nullptr || after == nullptr || grain == nullptr) {
        alert_message(kWetNoMemoryMessage);
        *rect = area;
        return;
    }
    const OktPoint origin = wet_grain_origin();
    const auto at = [w](int32_t y, int32_t x) { return size_t(y) * size_t(w) + size_t(x); };
    for (int32_t pass = 0; pass < passes; ++pass) {
        for (int32_t r = 0; r < h; ++r) {
            if (!canvas_get_row_clamped(o, top - 2 + r, left - 2, w, before.get() + at(r, 0)))
                std::fill_n(before.get() + at(r, 0), w, 0u);
            fill_grain_row(grain.get() + at(r, 0), top - 2 + r, left - 2, w, origin);
        }
        std::memcpy(after.get(), before.get(), size_t(w) * size_t(h) * sizeof(uint32_t));
        for (int32_t y = top; y < bottom; ++y) {
            for (int32_t x = left; x < right; ++x) {
                const int32_t r = y - top + 2, c = x - left + 2;
                const uint32_t centre = before[at(r, c)];
                if (!IsWet(x, y) || (layer ? (centre >> 24) == 0xFF : (centre & 0x00FFFFFF) == 0))
                    continue;
                int best = -1;
                int16_t best_score = 2; // a candidate must score above 2
                for (int k = 0; k < 8; ++k) {
                    const uint32_t n = before[at(r + kScoredDy[k], c + kScoredDx[k])];
                    const int16_t colour =
                        std::max({int16_t(int((n >> 16) & 0xFF) - int((centre >> 16) & 0xFF)),
                                  int16_t(int((n >> 8) & 0xFF) - int((centre >> 8) & 0xFF)),
                                  int16_t(int(n & 0xFF) - int(centre & 0xFF))});
                    const int16_t pull = int16_t(
                        int16_t(grain[at(r + kScoredDy[k], c + kScoredDx[k])] - grain[at(r, c)]) >> 1);
                    const int16_t s = int16_t(colour + (colour > 4 ? pull : 0));
                    if (s > best_score) {
                        best_score = s;
                        best = k;
                    }
                }
                if (best < 0)
                    continue;
                const Receiver t =
                    receiver_for(best, [&](int dy, int dx) { return grain[at(r + dy, c + dx)]; });
                const int32_t tr = r + t.dy, tc = c + t.dx;
                uint32_t& a = after[at(r, c)];
                uint32_t& b = after[at(tr, tc)];
                const uint32_t target = before[at(tr, tc)];
                if (layer ? (target >> 24) == 0xFF : (target & 0x00FFFFFF) == 0)
                    continue;
                // Three eighths of the way towards each other.
                const uint32_t mixed_a = mix_colors_dithered(a, target, 0x6000);
                const uint32_t mixed_b = mix_colors_dithered(b, centre, 0x6000);
                a = (a & 0xFF000000) | mixed_a;
                b = (b & 0xFF000000) | mixed_b;
                if (!IsWet(x + tc - c, y + tr - r)) {
                    MarkWet(x + tc - c, y + tr - r);
                    SetColor(x + tc - c, y + tr - r, b);
                }
            }
        }
        for (int32_t r = 0; r < h; ++r)
            canvas_put_row_clipped(o, top - 2 + r, left - 2, w, after.get() + at(r, 0));
    }
    *rect = area;
}
