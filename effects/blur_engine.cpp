// effects/blur_engine.cpp: the step-doubling blur of a plane (blur_engine.h).
//
// Every pass of every family is one template: the column half smooths the
// plane down its columns (with the family's margin) into the scratch plane;
// the row half reads each scratch row, smooths it and writes it into the
// plane, a last pass first mixing it with the plane's row. The families
// differ in their margins and borders, their smoothing of three pixels,
// their mix and the plane access they use.
#include "effects/blur_engine.h"

#include <algorithm>
#include <cmath>

#include <smmintrin.h>

#include "effects/blur_lines.h"
#include "layers/crop_tool.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace {

using namespace blur_lines;

constexpr uint32_t kClear = 0xFF000000u; // fully transparent black

// The run's progress: one set for the whole program.
struct RunProgress {
    BlurProgress hook = nullptr;
    float weight = 0.0f;
    float base = 0.0f;
};
RunProgress run_progress;

// A line index outside 0 .. size - 1 brought in by the border rule.
int32_t border_line(int32_t index, int32_t size, bool wrap)
{
    if (index >= 0 && index < size)
        return index;
    if (wrap)
        return (index % size + size) % size;
    return index < 0 ? 0 : size - 1;
}

// Reads `count` positions of a line of `size` from `pos` with the border
// rule; read(p, n, out) reads n positions from p inside the line.
template <class Read>
bool read_line(Read read, int32_t pos, int32_t count, int32_t size, bool wrap, uint32_t* out)
{
    if (count <= 0 || size <= 0)
        return count <= 0;
    bool ok = true;
    if (wrap) {
        while (count > 0) {
            const int32_t p = border_line(pos, size, true);
            const int32_t n = std::min(count, size - p);
            ok = read(p, n, out) && ok;
            out += n, pos += n, count -= n;
        }
        return ok;
    }
    const int32_t before = std::clamp(-pos, 0, count);
    const int32_t after = std::clamp(pos + count - size, 0, count - before);
    const int32_t inside = count - before - after;
    if (inside > 0)
        ok = read(pos + before, inside, out + before);
    if (before > 0) {
        uint32_t first = out[before];
        if (inside <= 0)
            ok = read(0, 1, &first) && ok;
        std::fill(out, out + before, first);
    }
    if (after > 0) {
        uint32_t last = out[before + inside - 1];
        if (inside <= 0)
            ok = read(size - 1, 1, &last) && ok;
        std::fill(out + count - after, out + count, last);
    }
    return ok;
}

// The part of a run of a line of `size` from `pos` that lies inside it, as
// (first, count); count <= 0 when none does.
struct Clip {
    int32_t first, count;
};
Clip clip_run(int32_t pos, int32_t count, int32_t size)
{
    const int32_t first = std::max(pos, 0);
    return {first, std::min(pos + count, size) - first};
}

// Writes the part of a run of `count` from `pos` along line `line` that lies
// inside the picture (`lines` lines of `size`) by write(first, n, from);
// nothing when the line lies outside.
template <class Write>
bool put_clipped(int32_t line, int32_t lines, int32_t pos, int32_t count, int32_t size,
                 const uint32_t* buffer, Write write)
{
    const Clip c = clip_run(pos, count, size);
    if (line < 0 || line >= lines || c.count <= 0)
        return true;
    return write(int16_t(c.first), int16_t(c.count), buffer + (c.first - pos));
}

bool wraps(const FloaterRecord* picture)
{
    return picture->wrap_on != 0;
}

// out[i] = weighted_smooth3(a[i], c[i], b[i]), four pixels at a time, one
// to a lane. The rounded quotient (sum + floor(W / 2)) / W is taken in
// floats from sum + floor(W / 2) + 1/4: a quotient's fraction is a whole
// number of 1/W, so the quarter keeps the float's error (below 2^-15 here)
// from crossing a whole number. W = 1020 gives the plain kernel and top 0
// by itself; W = 0 gives transparent black.
void weighted_lines(const uint32_t* a, const uint32_t* c, const uint32_t* b, int32_t count, uint32_t* out)
{
    const __m128i byte = _mm_set1_epi32(0xFF), full = _mm_set1_epi32(255), two = _mm_set1_epi32(2);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i ta = _mm_srli_epi32(va, 24), tc = _mm_srli_epi32(vc, 24), tb = _mm_srli_epi32(vb, 24);
        const __m128i wa = _mm_sub_epi32(full, ta), wc2 = _mm_slli_epi32(_mm_sub_epi32(full, tc), 1);
        const __m128i wb = _mm_sub_epi32(full, tb);
        const __m128i total = _mm_add_epi32(_mm_add_epi32(wa, wc2), wb);
        const __m128i rounding = _mm_srli_epi32(total, 1);
        const __m128 divisor = _mm_cvtepi32_ps(total);
        __m128i result = _mm_slli_epi32(
            _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(_mm_add_epi32(ta, _mm_slli_epi32(tc, 1)), tb), two),
                           2),
            24);
        const auto channel = [&](int shift) {
            const __m128i ca = _mm_and_si128(_mm_srli_epi32(va, shift), byte);
            const __m128i cc = _mm_and_si128(_mm_srli_epi32(vc, shift), byte);
            const __m128i cb = _mm_and_si128(_mm_srli_epi32(vb, shift), byte);
            const __m128i sum =
                _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(ca, wa), _mm_mullo_epi32(cc, wc2)),
                              _mm_add_epi32(_mm_mullo_epi32(cb, wb), rounding));
            const __m128 quotient = _mm_div_ps(_mm_add_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(0.25f)), divisor);
            return _mm_slli_epi32(_mm_cvttps_epi32(quotient), shift);
        };
        result = _mm_or_si128(result, _mm_or_si128(channel(0), _mm_or_si128(channel(8), channel(16))));
        const __m128i clear = _mm_cmpeq_epi32(total, _mm_setzero_si128());
        result = _mm_or_si128(_mm_andnot_si128(clear, result),
                              _mm_and_si128(clear, _mm_set1_epi32(int32_t(kClear))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
    }
    for (; i < count; ++i)
        out[i] = weighted_smooth3(a[i], c[i], b[i]);
}

// ---- the families
//
// Each family gives: source_row (a row of the plane as its column half sees
// it, rows beyond its reach brought in by its border), put_scratch_row (a
// row of column results), get_row and put_row (rows of the scratch and the
// plane), smooth_lines (three rows into one), smooth (a row half's run) and
// mix (a last pass's blend).

struct PlaneRowAccess {
    static bool get_row(BlurContext& c, TileGrid* g, int32_t y, int32_t x, int32_t n, uint32_t* b)
    {
        return blur_get_row(c.picture, g, y, x, n, b);
    }
    static bool put_row(BlurContext& c, TileGrid* g, int32_t y, int32_t x, int32_t n, const uint32_t* b)
    {
        return blur_put_row(c.picture, g, y, x, n, b);
    }
};

// Families that smooth and mix some whole bytes and keep the others.
struct ByteFamily {
    using Element = uint32_t;
    uint32_t bytes;
    void mix(uint32_t* in, const uint32_t* res, int32_t count, int32_t weight) const
    {
        mix_pixels(in, res, count, weight, bytes);
    }
    void smooth_lines(const uint32_t* a, const uint32_t* c, const uint32_t* b, int32_t count,
                      uint32_t* out) const
    {
        smooth_bytes(a, c, b, count, bytes, out);
    }
};

// The colour family reads `step` beyond the rectangle on every side, and
// beyond the picture by the border rule.
struct ColourFamily : ByteFamily, PlaneRowAccess {
    static constexpr bool kMargins = true;
    static bool source_row(BlurContext& c, int32_t y, int32_t x, int32_t n, uint32_t* b)
    {
        return blur_get_row(c.picture, c.plane, y, x, n, b);
    }
    // The column results beyond the picture go where the row half will read
    // them: to the opposite side with the edge mode on, nowhere with it off
    // (the row half then repeats the edge column, which this pass wrote).
    static bool put_scratch_row(BlurContext& c, int32_t y, int32_t x, int32_t n, const uint32_t* b)
    {
        bool ok = blur_put_row(c.picture, c.scratch, y, x, n, b);
        if (wraps(c.picture)) {
            const int32_t width = c.picture->width;
            ok = blur_put_row(c.picture, c.scratch, y, x + width, n, b) && ok;
            ok = blur_put_row(c.picture, c.scratch, y, x - width, n, b) && ok;
        }
        return ok;
    }
    void smooth(const uint32_t* in, uint32_t* out, int32_t count, int32_t step) const
    {
        smooth_bytes(in, in + step, in + 2 * step, count, bytes, out);
    }
};

// The top byte of the rectangle only, its edge values repeated.
struct TransparencyFamily : ByteFamily, PlaneRowAccess {
    static constexpr bool kMargins = false;
    static bool source_row(BlurContext& c, int32_t y, int32_t x, int32_t n, uint32_t* b)
    {
        return get_row(c, c.plane, std::clamp<int32_t>(y, c.rect.top, c.rect.bottom - 1), x, n, b);
    }
    static bool put_scratch_row(BlurContext& c, int32_t y, int32_t x, int32_t n, const uint32_t* b)
    {
        return put_row(c, c.scratch, y, x, n, b);
    }
    void smooth(const uint32_t* in, uint32_t* out, int32_t count, int32_t step) const
    {
        smooth_run_bytes(in, count, step, bytes, out);
    }
};

// The mask family works on the grid's bytes as they are stored, sixteen
// positions to a vector, rather than on lane 0 of 32-bit words.
struct MaskFamily {
    using Element = uint8_t;
    static constexpr bool kMargins = false;
    static bool get_row(BlurContext&, TileGrid* g, int32_t y, int32_t x, int32_t n, uint8_t* b)
    {
        return tile_grid_get_byte_row(g, int16_t(y), int16_t(x), int16_t(n), b, 0);
    }
    static bool put_row(BlurContext&, TileGrid* g, int32_t y, int32_t x, int32_t n, const uint8_t* b)
    {
        return tile_grid_put_byte_row(g, int16_t(y), int16_t(x), int16_t(n), b);
    }
    static bool source_row(BlurContext& c, int32_t y, int32_t x, int32_t n, uint8_t* b)
    {
        return get_row(c, c.plane, std::clamp<int32_t>(y, c.rect.top, c.rect.bottom - 1), x, n, b);
    }
    static bool put_scratch_row(BlurContext& c, int32_t y, int32_t x, int32_t n, const uint8_t* b)
    {
        return put_row(c, c.scratch, y, x, n, b);
    }
    static void smooth_lines(const uint8_t* a, const uint8_t* c, const uint8_t* b, int32_t count,
                             uint8_t* out)
    {
        smooth_byte_lines(a, c, b, count, out);
    }
    static void smooth(const uint8_t* in, uint8_t* out, int32_t count, int32_t step)
    {
        smooth_byte_run(in, count, step, out);
    }
    static void mix(uint8_t* in, const uint8_t* res, int32_t count, int32_t weight)
    {
        for (int32_t i = 0; i < count; ++i)
            in[i] = uint8_t(mix_byte(in[i], res[i], weight));
    }
};

// Colour weighted by opacity; fully transparent black beyond the rectangle.
struct WeightedFamily : PlaneRowAccess {
    using Element = uint32_t;
    static constexpr bool kMargins = false;
    static bool source_row(BlurContext& c, int32_t y, int32_t x, int32_t n, uint32_t* b)
    {
        if (y >= c.rect.top && y < c.rect.bottom)
            return get_row(c, c.plane, y, x, n, b);
        std::fill(b, b + n, kClear);
        return true;
    }
    static bool put_scratch_row(BlurContext& c, int32_t y, int32_t x, int32_t n, const uint32_t* b)
    {
        return put_row(c, c.scratch, y, x, n, b);
    }
    static void smooth_lines(const uint32_t* a, const uint32_t* c, const uint32_t* b, int32_t count,
                             uint32_t* out)
    {
        weighted_lines(a, c, b, count, out);
    }
    static void smooth(const uint32_t* in, uint32_t* out, int32_t count, int32_t step)
    {
        smooth_run_lines(
            in, count, step, weighted_smooth3, [](uint32_t) { return kClear; }, weighted_lines, out);
    }
    // The top byte mixes as any byte; the colour of a pixel that ends fully
    // transparent is 0, of one that was, the smoothed colour, and of one the
    // smoothing made fully transparent, the pixel's own.
    static void mix(uint32_t* in, const uint32_t* res, int32_t count, int32_t weight)
    {
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t p = in[i], r = res[i];
            const uint32_t top = mix_byte(p >> 24, r >> 24, weight);
            uint32_t colour;
            if (top == 255)
                colour = 0;
            else if (p >> 24 == 255)
                colour = r & kColourBytes;
            else if (r >> 24 == 255)
                colour = p & kColourBytes;
            else
                colour = mix_pixel(p, r, weight, kColourBytes) & kColourBytes;
            in[i] = top << 24 | colour;
        }
    }
};

// One pass of a family at `step`; a last pass (weight >= 0, 16.16) mixes its
// row results into the plane's rows.
//
// The column half is formed a row at a time, which gives the same values as
// column by column and reads the tiles along their rows: row y of the
// scratch from rows y - step, y and y + step of the plane. The row buffer
// holds two runs (the rows above and at y), the result buffer two more (the
// row below, then the results). They are reserved first, so a pass either
// runs whole or touches nothing.
template <class Family>
bool run_pass(BlurContext& ctx, const Family& family, int32_t step, int32_t weight, BlurProgress progress)
{
    const OktRect& r = ctx.rect;
    const int32_t height = r.bottom - r.top, width = r.right - r.left;
    const int32_t margin = Family::kMargins ? step : 0;
    const int32_t span = width + 2 * margin;
    if (!ctx.Reserve(2 * span))
        return false;
    const int32_t total = 2 * height;
    int32_t done = 0;
    const auto report = [&] {
        if (progress != nullptr)
            progress(float(done) / float(total));
        ++done;
    };
    const int32_t x = r.left - margin;
    using Element = typename Family::Element;
    auto* const row = reinterpret_cast<Element*>(ctx.row_buffer);
    auto* const result = reinterpret_cast<Element*>(ctx.result_buffer);
    Element *const above = row, *const centre = row + span, *const below = result + span,
                   *const column = result;
    bool ok = true;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        ok = Family::source_row(ctx, y - step, x, span, above) && ok;
        ok = Family::source_row(ctx, y, x, span, centre) && ok;
        ok = Family::source_row(ctx, y + step, x, span, below) && ok;
        family.smooth_lines(above, centre, below, span, column);
        ok = Family::put_scratch_row(ctx, y, x, span, column) && ok;
        report();
    }
    for (int32_t y = r.top; y < r.bottom; ++y) {
        ok = Family::get_row(ctx, ctx.scratch, y, x, span, row) && ok;
        family.smooth(row, result, width, step);
        const Element* out = result;
        if (weight >= 0) {
            ok = Family::get_row(ctx, ctx.plane, y, r.left, width, row) && ok;
            family.mix(row, result, width, weight);
            out = row;
        }
        ok = Family::put_row(ctx, ctx.plane, y, r.left, width, out) && ok;
        report();
    }
    return ok;
}

template <class Family> Family family_of(uint32_t bytes)
{
    Family family;
    family.bytes = bytes;
    return family;
}

ColourFamily colour_family(bool transparency)
{
    return family_of<ColourFamily>(transparency ? ~0u : kColourBytes);
}

// A whole run: Setup, then the passes of the radius with progress over them.
template <class Whole, class Last>
bool run_blur(BlurContext& ctx, FloaterRecord* picture, TileGrid* plane, TileGrid* scratch,
              const OktRect& rect, float radius, BlurProgress hook, Whole whole, Last last)
{
    if (!ctx.Setup(picture, plane, scratch, rect))
        return false;
    const BlurPlan passes = blur_plan(radius, rect.bottom - rect.top, rect.right - rect.left);
    if (!passes.run)
        return true;
    blur_progress_begin(hook, passes.whole + 1);
    return blur_run_passes(passes, whole, last);
}

} // namespace

BlurPlan blur_plan(float radius, int32_t height, int32_t width)
{
    const float half = std::min(float(height) / 2.0f, float(width) / 2.0f);
    // A side under 2 leaves no whole step to take: nothing is done.
    if (radius == 0.0f || !(half >= 1.0f) || !(radius > 0.0f))
        return {};
    const auto limit = int16_t(std::floor(std::log2(half)));
    const float t = std::max(std::log2(radius), 0.0f);
    const auto whole = int16_t(std::min(std::floor(t), float(limit)));
    // Past the limit the weight would mix beyond the smoothed value.
    return {true, whole, std::min(t - float(whole), 1.0f)};
}

int16_t blur_reach(float radius)
{
    return radius == 0.0f ? int16_t(0) : int16_t(int32_t(std::floor(1.25f * radius)) + 1);
}

void blur_progress_begin(BlurProgress hook, int32_t stages)
{
    run_progress = {hook, 1.0f / float(stages), 0.0f};
}

void blur_progress_next_stage()
{
    run_progress.base += run_progress.weight;
}

void blur_pass_progress(float fraction)
{
    if (run_progress.hook != nullptr)
        run_progress.hook(run_progress.weight * fraction + run_progress.base);
}

// ---- plane access

bool blur_get_row(FloaterRecord* picture, TileGrid* plane, int32_t y, int32_t x, int32_t count,
                  uint32_t* buffer)
{
    const auto line = int16_t(border_line(y, picture->height, wraps(picture)));
    const auto read = [&](int32_t p, int32_t n, uint32_t* out) {
        return tile_grid_get_row(plane, line, int16_t(p), int16_t(n), out);
    };
    return read_line(read, x, count, picture->width, wraps(picture), buffer);
}

bool blur_get_column(FloaterRecord* picture, TileGrid* plane, int32_t y, int32_t x, int32_t count,
                     uint32_t* buffer)
{
    const auto line = int16_t(border_line(x, picture->width, wraps(picture)));
    const auto read = [&](int32_t p, int32_t n, uint32_t* out) {
        return tile_grid_get_column(plane, int16_t(p), line, int16_t(n), out);
    };
    return read_line(read, y, count, picture->height, wraps(picture), buffer);
}

bool blur_put_row(FloaterRecord* picture, TileGrid* plane, int32_t y, int32_t x, int32_t count,
                  const uint32_t* buffer)
{
    return put_clipped(y, picture->height, x, count, picture->width, buffer,
                       [&](int16_t first, int16_t n, const uint32_t* from) {
                           return tile_grid_put_row(plane, int16_t(y), first, n, from);
                       });
}

bool blur_put_column(FloaterRecord* picture, TileGrid* plane, int32_t y, int32_t x, int32_t count,
                     const uint32_t* buffer)
{
    return put_clipped(x, picture->width, y, count, picture->height, buffer,
                       [&](int16_t first, int16_t n, const uint32_t* from) {
                           return tile_grid_put_column(plane, first, int16_t(x), n, from);
                       });
}

bool blur_get_mask_row(FloaterRecord*, TileGrid* grid, int32_t y, int32_t x, int32_t count, uint32_t* buffer)
{
    return tile_grid_get_byte_row_to_lane(grid, int16_t(y), int16_t(x), int16_t(count), buffer, 0, 0);
}

bool blur_get_mask_column(FloaterRecord*, TileGrid* grid, int32_t y, int32_t x, int32_t count,
                          uint32_t* buffer)
{
    return tile_grid_get_byte_column_to_lane(grid, int16_t(y), int16_t(x), int16_t(count), buffer, 0);
}

bool blur_put_mask_row(FloaterRecord* picture, TileGrid* grid, int32_t y, int32_t x, int32_t count,
                       const uint32_t* buffer)
{
    return put_clipped(y, picture->height, x, count, picture->width, buffer,
                       [&](int16_t first, int16_t n, const uint32_t* from) {
                           return tile_grid_put_byte_row_from_lane(grid, int16_t(y), first, n, from, 0, 0);
                       });
}

bool blur_put_mask_column(FloaterRecord* picture, TileGrid* grid, int32_t y, int32_t x, int32_t count,
                          const uint32_t* buffer)
{
    return put_clipped(x, picture->width, y, count, picture->height, buffer,
                       [&](int16_t first, int16_t n, const uint32_t* from) {
                           return tile_grid_put_byte_column_from_lane(grid, first, int16_t(x), n, from, 0);
                       });
}

// ---- weighted smoothing

uint32_t weighted_smooth3(uint32_t a, uint32_t c, uint32_t b)
{
    const uint32_t wa = 255 - (a >> 24), wc = 255 - (c >> 24), wb = 255 - (b >> 24);
    const uint32_t total = wa + 2 * wc + wb;
    if (total == 1020)
        return smooth3(a, c, b) & kColourBytes;
    if (total == 0)
        return kClear;
    uint32_t out = ((a >> 24) + 2 * (c >> 24) + (b >> 24) + 2) >> 2 << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sum =
            (a >> shift & 0xFFu) * wa + 2 * (c >> shift & 0xFFu) * wc + (b >> shift & 0xFFu) * wb;
        out |= (sum + total / 2) / total << shift;
    }
    return out;
}

// ---- the context

void BlurContext::Init()
{
    row_buffer = result_buffer = nullptr;
    capacity = 0;
}

void BlurContext::Free()
{
    OktDisposePtr(row_buffer);
    OktDisposePtr(result_buffer);
    row_buffer = result_buffer = nullptr;
    capacity = 0;
}

bool BlurContext::Setup(FloaterRecord* picture_, TileGrid* plane_, TileGrid* scratch_, const OktRect& rect_)
{
    picture = picture_;
    plane = plane_;
    scratch = scratch_;
    rect = rect_;
    return Reserve(std::max(rect.bottom - rect.top, rect.right - rect.left) + 200);
}

bool BlurContext::Reserve(int32_t n)
{
    if (capacity >= n)
        return true;
    Free();
    row_buffer = reinterpret_cast<uint32_t*>(OktNewPtr(4 * n));
    result_buffer = reinterpret_cast<uint32_t*>(OktNewPtr(4 * n));
    if (row_buffer == nullptr || result_buffer == nullptr) {
        Free();
        return false;
    }
    capacity = n;
    return true;
}

bool BlurContext::Run(FloaterRecord* picture_, TileGrid* plane_, TileGrid* scratch_, const OktRect& rect_,
                      float radius, BlurProgress hook, bool transparency)
{
    return run_blur(
        *this, picture_, plane_, scratch_, rect_, radius, hook,
        [&](int32_t step) { return ColorPass(step, blur_pass_progress, transparency); },
        [&](int32_t step, float weight) {
            return ColorPassFraction(step, weight, blur_pass_progress, transparency);
        });
}

bool BlurContext::RunMask(FloaterRecord* picture_, TileGrid* grid, TileGrid* scratch_, const OktRect& rect_,
                          float radius, BlurProgress hook)
{
    return run_blur(
        *this, picture_, grid, scratch_, rect_, radius, hook,
        [&](int32_t step) { return MaskPass(step, blur_pass_progress); },
        [&](int32_t step, float weight) { return MaskPassFraction(step, weight, blur_pass_progress); });
}

bool BlurContext::RunTransparency(FloaterRecord* picture_, TileGrid* plane_, TileGrid* scratch_,
                                  const OktRect& rect_, float radius, BlurProgress hook)
{
    return run_blur(
        *this, picture_, plane_, scratch_, rect_, radius, hook,
        [&](int32_t step) { return TransparencyPass(step, blur_pass_progress); },
        [&](int32_t step, float weight) {
            return TransparencyPassFraction(step, weight, blur_pass_progress);
        });
}

bool BlurContext::RunWeighted(FloaterRecord* picture_, TileGrid* plane_, TileGrid* scratch_,
                              const OktRect& rect_, float radius, BlurProgress hook)
{
    return run_blur(
        *this, picture_, plane_, scratch_, rect_, radius, hook,
        [&](int32_t step) { return WeightedPass(step, blur_pass_progress); },
        [&](int32_t step, float weight) { return WeightedPassFraction(step, weight, blur_pass_progress); });
}

bool BlurContext::ColorPass(int32_t step, BlurProgress progress, bool transparency)
{
    return run_pass(*this, colour_family(transparency), step, -1, progress);
}

bool BlurContext::ColorPassFraction(int32_t step, float weight, BlurProgress progress, bool transparency)
{
    return run_pass(*this, colour_family(transparency), step, weight_16_16(weight), progress);
}

bool BlurContext::MaskPass(int32_t step, BlurProgress progress)
{
    return run_pass(*this, MaskFamily{}, step, -1, progress);
}

bool BlurContext::MaskPassFraction(int32_t step, float weight, BlurProgress progress)
{
    return run_pass(*this, MaskFamily{}, step, weight_16_16(weight), progress);
}

bool BlurContext::TransparencyPass(int32_t step, BlurProgress progress)
{
    return run_pass(*this, family_of<TransparencyFamily>(kTopByte), step, -1, progress);
}

bool BlurContext::TransparencyPassFraction(int32_t step, float weight, BlurProgress progress)
{
    return run_pass(*this, family_of<TransparencyFamily>(kTopByte), step, weight_16_16(weight), progress);
}

bool BlurContext::WeightedPass(int32_t step, BlurProgress progress)
{
    return run_pass(*this, WeightedFamily{}, step, -1, progress);
}

bool BlurContext::WeightedPassFraction(int32_t step, float weight, BlurProgress progress)
{
    return run_pass(*this, WeightedFamily{}, step, weight_16_16(weight), progress);
}

// ---- the crop module's block

void free_crop_state(DocumentRecord* document)
{
    if (document == nullptr)
        return;
    delete document->crop_rect_record;
    document->crop_rect_record = nullptr;
}
