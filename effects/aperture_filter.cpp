// The aperture filter: the aperture cut into rows, the ring of source rows,
// the sliding window sums and the steps that turn them into pixels.
//
// The sums slide as one running total per summed lane: a row's window
// moving one pixel right adds its new pixel and takes away its old one, and
// the total moves by the sum of those differences over the aperture's rows.
// The differences of one output row are gathered a kernel row at a time over
// the whole output row (a straight run over one ring row, four pixels at a
// time), and the totals then walk the row once. The means are recomputed
// only where some window's content changed, which makes flat areas cheap.
#include "effects/aperture_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <smmintrin.h>

#include "effects/effect_frame.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "platform/okt_cursors.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "shell/alerts.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kApertureNoMemory = 11; // message of string list 1
// The tile cache is asked for memory only past this slack.
constexpr int64_t kApertureSlack = 64000;
// Larger radii are refused: a byte lane's total over the aperture stays
// within 32 bits.
constexpr float kApertureMostRadius = 1000.0f;

// ---- the pixels' lanes ---------------------------------------------------------

inline int32_t byte_at(uint32_t p, int shift)
{
    return int32_t((p >> shift) & 0xFFu);
}

inline int32_t clamp_byte(int32_t v)
{
    return std::clamp(v, 0, 255);
}

inline __m128i load4(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

inline __m128i byte4(__m128i p, int shift)
{
    return _mm_and_si128(_mm_srli_epi32(p, shift), _mm_set1_epi32(0xFF));
}

// What a step does with one filtered byte o and its mean.
struct SoftenOp {
    static int32_t apply(int32_t, int32_t mean, int32_t, int32_t) { return mean; }
};
struct HighpassOp {
    static int32_t apply(int32_t o, int32_t mean, int32_t, int32_t) { return clamp_byte(o - mean + 128); }
};
struct SharpenOp {
    // floor(d f / 256): an arithmetic shift of the product.
    static int32_t apply(int32_t o, int32_t mean, int32_t highlight, int32_t shadow)
    {
        const int32_t d = o - mean;
        return clamp_byte(o + ((d * (d > 0 ? highlight : shadow)) >> 8));
    }
};

// One byte of the pixel filtered (byte 0 a mask, 3 the transparency, 1 the
// lightness of packed HLS); the others kept.
template <int Shift, class Op> struct ByteRule {
    static constexpr int kLanes = 1;
    using Total = int32_t;
    template <int C> static int32_t lane(uint32_t p) { return byte_at(p, Shift); }
    template <int C> static __m128i lane4(__m128i p) { return byte4(p, Shift); }
    static void means(const Total* t, int32_t n, int32_t* m) { m[0] = (t[0] + n / 2) / n; }
    static uint32_t compose(const int32_t* m, uint32_t o, const ApertureRun& run)
    {
        const int32_t v = Op::apply(byte_at(o, Shift), m[0], run.highlight, run.shadow);
        return (o & ~(0xFFu << Shift)) | uint32_t(v) << Shift;
    }
};

// Red, green and blue averaged; the top byte kept.
struct RgbRule {
    static constexpr int kLanes = 3;
    using Total = int32_t;
    template <int C> static int32_t lane(uint32_t p) { return byte_at(p, 16 - 8 * C); }
    template <int C> static __m128i lane4(__m128i p) { return byte4(p, 16 - 8 * C); }
    static void means(const Total* t, int32_t n, int32_t* m)
    {
        for (int c = 0; c < 3; ++c)
            m[c] = (t[c] + n / 2) / n;
    }
    static uint32_t compose(const int32_t* m, uint32_t o, const ApertureRun&)
    {
        return (o & 0xFF000000u) | uint32_t(m[0]) << 16 | uint32_t(m[1]) << 8 | uint32_t(m[2]);
    }
};

// Red, green and blue weighted by w (the opacity 255 - top, or the top byte
// itself); the top byte from the mean weight. Lane 0 is the weight sum. A
// large aperture's weighted sums pass 32 bits, the totals are 64-bit.
template <bool Opacity> struct WeightedRule {
    static constexpr int kLanes = 4;
    using Total = int64_t;
    static int32_t weight(uint32_t p) { return Opacity ? 255 - byte_at(p, 24) : byte_at(p, 24); }
    static __m128i weight4(__m128i p)
    {
        const __m128i top = _mm_srli_epi32(p, 24);
        return Opacity ? _mm_sub_epi32(_mm_set1_epi32(255), top) : top;
    }
    template <int C> static int32_t lane(uint32_t p)
    {
        return C == 0 ? weight(p) : weight(p) * byte_at(p, 24 - 8 * C);
    }
    template <int C> static __m128i lane4(__m128i p)
    {
        return C == 0 ? weight4(p) : _mm_mullo_epi32(weight4(p), byte4(p, 24 - 8 * C));
    }
    static void means(const Total* t, int32_t n, int32_t* m)
    {
        if (t[0] == 0) {
            m[0] = m[1] = m[2] = 0;
            m[3] = Opacity ? 255 : 0;
            return;
        }
        for (int c = 0; c < 3; ++c)
            m[c] = int32_t((t[c + 1] + t[0] / 2) / t[0]);
        const int32_t mean_weight = int32_t((t[0] + n / 2) / n);
        m[3] = Opacity ? 255 - mean_weight : mean_weight;
    }
    static uint32_t compose(const int32_t* m, uint32_t o, const ApertureRun& run)
    {
        const uint32_t top = run.keep_top ? o & 0xFF000000u : uint32_t(m[3]) << 24;
        return top | uint32_t(m[0]) << 16 | uint32_t(m[1]) << 8 | uint32_t(m[2]);
    }
};

template <class Rule, std::size_t... C>
inline void lanes_add(const uint32_t* old_px, const uint32_t* new_px, int32_t* const* d, int32_t count,
                      std::index_sequence<C...>)
{
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i o = load4(old_px + x), n = load4(new_px + x);
        ((_mm_storeu_si128(reinterpret_cast<__m128i*>(d[C] + x),
                           _mm_add_epi32(load4(d[C] + x), _mm_sub_epi32(Rule::template lane4<int(C)>(n),
                                                                        Rule::template lane4<int(C)>(o))))),
         ...);
    }
    for (; x < count; ++x)
        ((d[C][x] += Rule::template lane<int(C)>(new_px[x]) - Rule::template lane<int(C)>(old_px[x])), ...);
}

template <class Rule, std::size_t... C>
inline void lanes_sum(const uint32_t* px, int32_t count, typename Rule::Total* t, std::index_sequence<C...>)
{
    for (int32_t x = 0; x < count; ++x)
        ((t[C] += Rule::template lane<int(C)>(px[x])), ...);
}

// ---- the run's memory -------------------------------------------------------------

// A block of the framework's memory, freed on every way out.
template <class T> class RunBlock {
  public:
    RunBlock() = default;
    ~RunBlock() { OktDisposePtr(data_); }
    RunBlock(const RunBlock&) = delete;
    RunBlock& operator=(const RunBlock&) = delete;
    bool allocate(int64_t count)
    {
        if (count <= 0 || count * int64_t(sizeof(T)) > INT32_MAX)
            return false;
        data_ = reinterpret_cast<T*>(OktNewPtr(int32_t(count * int64_t(sizeof(T)))));
        return data_ != nullptr;
    }
    T* get() const { return data_; }

  private:
    T* data_ = nullptr;
};

// Where a run's source rows come from and its rows go to.
class ApertureSource {
  public:
    ApertureSource(FloaterRecord* target, const ChannelNode* channel, bool mask, bool blend)
        : target_(target), blend_(blend)
    {
        if (!mask || channel == nullptr)
            return;
        mask_ = static_cast<MaskRecord*>(channel->mask);
        if (channel->kind == kChannelKindLayerMask && channel->mask != nullptr) {
            const OktRect bounds = static_cast<LayerMaskRecord*>(channel->mask)->GetBounds();
            offset_ = OktPoint{int16_t(target->v - bounds.top), int16_t(target->h - bounds.left)};
        }
    }
    bool mask() const { return mask_ != nullptr; }

    // Row y (clamped into the target) from column x, `count` pixels: the
    // columns left of the target repeat the first pixel read, those beyond
    // it the last.
    void read_clamped(int32_t y, int32_t x, int32_t count, uint32_t* buffer) const
    {
        const int32_t height = target_->height, width = target_->width;
        if (height <= 0 || width <= 0 || count <= 0)
            return;
        const int16_t row = int16_t(std::clamp(y, 0, height - 1));
        const int32_t from = std::clamp(x, 0, width - 1);
        const int32_t to = std::clamp(x + count, from + 1, width);
        uint32_t* inside = buffer + (from - x);
        read_run(row, int16_t(from), int16_t(to - from), inside);
        std::fill(buffer, inside, inside[0]);
        std::fill(inside + (to - from), buffer + count, inside[to - from - 1]);
    }
    void write(int16_t y, int16_t x, int16_t count, const uint32_t* row) const
    {
        if (mask_ != nullptr)
            mask_write_row_from_lane(mask_, int16_t(y + offset_.v), int16_t(x + offset_.h), count, row, 0);
        else
            (void)tile_grid_put_row(&target_->color_plane, y, x, count, row);
    }

  private:
    void read_run(int16_t y, int16_t x, int16_t count, uint32_t* buffer) const
    {
        if (mask_ == nullptr || blend_)
            (void)tile_grid_get_row(&target_->color_plane, y, x, count, buffer);
        if (mask_ != nullptr)
            mask_read_row_to_lane(mask_, int16_t(y + offset_.v), int16_t(x + offset_.h), count, buffer, 0);
    }

    FloaterRecord* target_;
    MaskRecord* mask_ = nullptr;
    OktPoint offset_{0, 0};
    bool blend_;
};

// The memory check: false (message 11) when even the tile cache's spare
// memory would not cover the need.
bool aperture_memory_available(int32_t r, int32_t width)
{
    const int64_t need = aperture_memory_need(r, width) - OktFreeMem();
    if (need <= 0)
        return true;
    if (tile_cache_spare_bytes() < need - kApertureSlack) {
        alert_message(kApertureNoMemory);
        return false;
    }
    (void)tile_cache_release(int32_t(std::min<int64_t>(need, INT32_MAX)));
    return true;
}

void aperture_watch_cursor()
{
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
}

// Everything one run holds.
struct ApertureState {
    FloaterRecord* target = nullptr;
    OktRect rect{};
    int32_t width = 0;
    ApertureShape shape;
    int32_t ring_width = 0;
    RunBlock<KernelRow> kernel;
    RunBlock<uint32_t> output;
    RunBlock<uint32_t> centre_copy;
    RunBlock<uint32_t> ring;
    RunBlock<int32_t> deltas;
};

uint32_t* ring_slot(const ApertureState& s, int32_t slot)
{
    return s.ring.get() + int64_t(slot) * s.ring_width;
}

void load_ring_slot(const ApertureState& s, const ApertureSource& source, const ApertureRun& run,
                    int32_t slot, int32_t y)
{
    uint32_t* row = ring_slot(s, slot);
    source.read_clamped(y, s.rect.left + s.shape.min_first, s.ring_width, row);
    if (run.source_conversion != nullptr)
        run.source_conversion(row, s.ring_width);
}

// One output row from the ring: the windows set on their ring rows, the
// totals at the first pixel from scratch, then the totals moved along the
// row by the differences each kernel row contributes.
template <class Rule>
void aperture_filter_row(const ApertureState& s, const ApertureRun& run, int32_t head, const uint32_t* centre,
                         uint32_t* out)
{
    constexpr int L = Rule::kLanes;
    constexpr auto lanes = std::make_index_sequence<L>{};
    const int32_t nrows = s.shape.rows, width = s.width;
    KernelRow* kernel = s.kernel.get();
    int32_t* d[L];
    for (int c = 0; c < L; ++c)
        d[c] = s.deltas.get() + int64_t(c) * width;
    std::memset(s.deltas.get(), 0, size_t(width) * L * sizeof(int32_t));
    typename Rule::Total t[L] = {};
    for (int32_t k = 0; k < nrows; ++k) {
        KernelRow& row = kernel[k];
        row.window = ring_slot(s, (head + k) % nrows) + (row.first - s.shape.min_first);
        lanes_sum<Rule>(row.window, row.width, t, lanes);
        int32_t* shifted[L];
        for (int c = 0; c < L; ++c)
            shifted[c] = d[c] + 1;
        lanes_add<Rule>(row.window, row.window + row.width, shifted, width - 1, lanes);
    }
    int32_t m[4] = {};
    Rule::means(t, s.shape.n, m);
    out[0] = Rule::compose(m, centre[0], run);
    for (int32_t x = 1; x < width; ++x) {
        int32_t changed = 0;
        for (int c = 0; c < L; ++c) {
            t[c] += d[c][x];
            changed |= d[c][x];
        }
        if (changed != 0)
            Rule::means(t, s.shape.n, m);
        out[x] = Rule::compose(m, centre[x], run);
    }
}

using ApertureRowFn = void (*)(const ApertureState&, const ApertureRun&, int32_t, const uint32_t*, uint32_t*);

ApertureRowFn aperture_row_fn(ApertureStep step)
{
    switch (step) {
    case ApertureStep::kSoftenLow:
        return aperture_filter_row<ByteRule<0, SoftenOp>>;
    case ApertureStep::kHighpassLow:
        return aperture_filter_row<ByteRule<0, HighpassOp>>;
    case ApertureStep::kSharpenLow:
        return aperture_filter_row<ByteRule<0, SharpenOp>>;
    case ApertureStep::kSoftenTop:
        return aperture_filter_row<ByteRule<24, SoftenOp>>;
    case ApertureStep::kHighpassTop:
        return aperture_filter_row<ByteRule<24, HighpassOp>>;
    case ApertureStep::kSharpenTop:
        return aperture_filter_row<ByteRule<24, SharpenOp>>;
    case ApertureStep::kSoftenRgb:
        return aperture_filter_row<RgbRule>;
    case ApertureStep::kSoftenRgbOpacity:
        return aperture_filter_row<WeightedRule<true>>;
    case ApertureStep::kSoftenRgbTransparency:
        return aperture_filter_row<WeightedRule<false>>;
    case ApertureStep::kHighpassLightness:
        return aperture_filter_row<ByteRule<8, HighpassOp>>;
    case ApertureStep::kSharpenLightness:
        return aperture_filter_row<ByteRule<8, SharpenOp>>;
    }
    return aperture_filter_row<RgbRule>;
}

int32_t aperture_lanes(ApertureStep step)
{
    switch (step) {
    case ApertureStep::kSoftenRgb:
        return 3;
    case ApertureStep::kSoftenRgbOpacity:
    case ApertureStep::kSoftenRgbTransparency:
        return 4;
    case ApertureStep::kSoftenLow:
    case ApertureStep::kHighpassLow:
    case ApertureStep::kSharpenLow:
    case ApertureStep::kSoftenTop:
    case ApertureStep::kHighpassTop:
    case ApertureStep::kSharpenTop:
    case ApertureStep::kHighpassLightness:
    case ApertureStep::kSharpenLightness:
        return 1;
    }
    return 4;
}

// The rows of the rectangle; false on a cancel (progress closed, the rows
// written taken back).
bool aperture_rows(ApertureState& s, const ApertureSource& source, const ApertureRun& run)
{
    const ApertureRowFn filter_row = aperture_row_fn(run.step);
    const int32_t nrows = s.shape.rows, height = s.rect.bottom - s.rect.top;
    uint32_t* position = run.preview ? effect_preview_load_source() : nullptr;
    if (run.preview && position == nullptr)
        return false;
    if (!run.preview) {
        aperture_watch_cursor();
        uint8_t title[256] = {};
        OktGetIndString(title, kGeneralMessagesList, run.progress_title);
        progress_begin(title);
    }
    const uint8_t whole_word = run.weighted || run.step == ApertureStep::kSoftenTop ||
                               run.step == ApertureStep::kHighpassTop ||
                               run.step == ApertureStep::kSharpenTop;
    int32_t head = 0;
    for (int32_t y = s.rect.top; y < s.rect.bottom; ++y) {
        uint32_t* out = run.preview ? position : s.output.get();
        const uint32_t* centre = ring_slot(s, (head - s.shape.dy_top) % nrows) - s.shape.min_first;
        filter_row(s, run, head, centre, out);
        if (run.output_conversion != nullptr) {
            // The ring keeps its converted row for the rows that still read it.
            std::memcpy(s.centre_copy.get(), centre, size_t(s.width) * 4);
            run.output_conversion(s.centre_copy.get(), s.width);
            run.output_conversion(out, s.width);
            centre = s.centre_copy.get();
        }
        if (run.blend_with_selection)
            (void)layer_blend_row_with_canvas(s.target, int16_t(y), s.rect.left, int16_t(s.width), out,
                                              centre, whole_word);
        if (run.preview) {
            if (run.preview_conversion != nullptr)
                run.preview_conversion(out, s.width);
            position += effect_preview_finish_row(out, s.width);
        } else {
            source.write(int16_t(y), s.rect.left, int16_t(s.width), out);
        }
        load_ring_slot(s, source, run, head, y + s.shape.dy_bottom + 1);
        head = (head + 1) % nrows;
        if (run.preview)
            continue;
        const int64_t fraction = std::min<int64_t>(int64_t(y - s.rect.top) * 65536 / height, 0xFFFF);
        if (progress_update(uint16_t(fraction), 1)) {
            progress_end();
            (void)undo_perform(1);
            user_cancelled = 0;
            return false;
        }
    }
    if (run.preview)
        effect_preview_compose(position, height);
    else
        progress_end();
    return true;
}

} // namespace

bool aperture_build_kernel(float radius, float angle, float thinness, KernelRow* rows, ApertureShape* shape)
{
    // A thinness past 1 would widen the rows beyond the radius, one of 0 or
    // less leaves no ellipse.
    if (!std::isfinite(radius) || !std::isfinite(angle) || !(thinness > 0.0f && thinness <= 1.0f) ||
        radius < 0.0f || radius > kApertureMostRadius)
        return false;
    const int32_t r = int32_t(std::floor(radius));
    const float s = std::sin(angle), c = std::cos(angle);
    const float g = 1.0f / thinness;
    const float k = g * g * s * s + c * c;
    if (!(k > 0.0f) || !std::isfinite(k))
        return false;
    const float b = -s * c * (g * g - 1.0f) / k;
    const float a = g * g / (k * k);
    const float cc = radius * radius / k;
    ApertureShape out;
    bool any = false;
    int32_t min_first = 0, max_last = 0;
    for (int32_t dy = -r; dy <= r; ++dy) {
        const float p = cc - float(dy * dy) * a;
        if (p < 0.0f)
            continue;
        const float h = std::sqrt(p), m = float(dy) * b;
        const int32_t first = int32_t(std::floor(m - h)), last = int32_t(std::floor(m + h));
        rows[out.rows] = KernelRow{int16_t(first), nullptr, int16_t(last - first + 1)};
        ++out.rows;
        out.n += last - first + 1;
        min_first = any ? std::min(min_first, first) : first;
        max_last = any ? std::max(max_last, last) : last;
        if (!any)
            out.dy_top = int16_t(dy);
        out.dy_bottom = int16_t(dy);
        any = true;
    }
    if (!any)
        return false;
    out.min_first = int16_t(min_first);
    out.max_last = int16_t(max_last);
    *shape = out;
    return true;
}

int64_t aperture_memory_need(int32_t r, int32_t width)
{
    return 8 * (2 * int64_t(r) + 1) * (int64_t(r) + 4) + 8 * int64_t(width) + 129024;
}

void row_rgb_to_hls(uint32_t* row, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        row[i] = rgb_to_hls(row[i]);
}

void row_hls_to_rgb(uint32_t* row, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        row[i] = hls_to_rgb(row[i]);
}

void row_low_to_grey(uint32_t* row, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        row[i] = (row[i] & 0xFFu) * 0x010101u;
}

void row_top_to_grey(uint32_t* row, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        row[i] = (row[i] >> 24) * 0x010101u;
}

bool aperture_filter(FloaterRecord* target, const OktRect& rect, const ApertureRun& run)
{
    if (target == nullptr || rect.right <= rect.left || rect.bottom <= rect.top)
        return true;
    if (!std::isfinite(run.radius) || run.radius < 0.0f || run.radius > kApertureMostRadius)
        return false;
    ApertureState s;
    s.target = target;
    s.rect = rect;
    s.width = rect.right - rect.left;
    const int32_t r = int32_t(std::floor(run.radius));
    if (!aperture_memory_available(r, s.width))
        return false;
    if (!s.kernel.allocate(2 * int64_t(r) + 1) || !s.output.allocate(s.width)) {
        alert_message(kApertureNoMemory);
        return false;
    }
    if (!aperture_build_kernel(run.radius, run.angle, run.thinness, s.kernel.get(), &s.shape))
        return false;
    s.ring_width = s.width + s.shape.max_last - s.shape.min_first + 1;
    if (!s.ring.allocate(int64_t(s.shape.rows) * s.ring_width) || !s.centre_copy.allocate(s.width) ||
        !s.deltas.allocate(int64_t(s.width) * aperture_lanes(run.step))) {
        alert_message(kApertureNoMemory);
        return false;
    }
    const ChannelNode* channel = get_current_channel(g_front_document);
    const bool mask = effect_frame_target_of(channel) == EffectFrameTarget::kMask;
    const ApertureSource source(target, channel, mask, run.blend_with_selection != 0);
    for (int32_t i = 0; i < s.shape.rows; ++i)
        load_ring_slot(s, source, run, i, rect.top + s.shape.dy_top + i);
    return aperture_rows(s, source, run);
}

bool focus_filter_run(int16_t kind, FloaterRecord* target, const OktRect& rect, float radius, float a,
                      float b, uint8_t blend_with_selection, uint8_t preview)
{
    // By kind: soften, highpass, sharpen, motion blur.
    constexpr int16_t kTitles[] = {kFocusSoftenTitle, kFocusHighpassTitle, kFocusSharpenTitle,
                                   kFocusMotionBlurTitle};
    // By what is filtered (a mask's byte 0, the top byte, the lightness) and
    // by kind (soften and motion blur, highpass, sharpen).
    constexpr ApertureStep kSteps[3][3] = {
        {ApertureStep::kSoftenLow, ApertureStep::kHighpassLow, ApertureStep::kSharpenLow},
        {ApertureStep::kSoftenTop, ApertureStep::kHighpassTop, ApertureStep::kSharpenTop},
        {ApertureStep::kSoftenRgb, ApertureStep::kHighpassLightness, ApertureStep::kSharpenLightness},
    };
    if (kind < kFocusSoften || kind > kFocusMotionBlur)
        return false;
    const int column = kind == kFocusHighpass ? 1 : kind == kFocusSharpen ? 2 : 0;
    ApertureRun run;
    run.radius = radius;
    run.blend_with_selection = blend_with_selection;
    run.preview = preview;
    run.progress_title = kTitles[kind];
    if (kind == kFocusMotionBlur) {
        run.angle = a;
        run.thinness = b;
    }
    if (kind == kFocusSharpen) {
        run.highlight = int32_t(a * 256.0f);
        run.shadow = int32_t(b * 256.0f);
    }
    const ChannelNode* channel = get_current_channel(g_front_document);
    EffectFrameTarget mode = effect_frame_target_of(channel);
    // The transparency is a layer's: on the canvas the colour is meant.
    if (mode == EffectFrameTarget::kTransparency && target == g_front_document)
        mode = EffectFrameTarget::kColor;
    switch (mode) {
    case EffectFrameTarget::kMask:
        run.step = kSteps[0][column];
        run.preview_conversion = row_low_to_grey;
        break;
    case EffectFrameTarget::kTransparency:
        run.step = kSteps[1][column];
        run.preview_conversion = row_top_to_grey;
        break;
    case EffectFrameTarget::kColor:
        run.step = kSteps[2][column];
        if (column != 0) {
            run.source_conversion = row_rgb_to_hls;
            run.output_conversion = row_hls_to_rgb;
        } else if (target != nullptr && target->mask_in_use) {
            // Weighted by opacity, or by the top byte itself when the
            // layer's masking is inverted.
            run.weighted = 1;
            run.keep_top = get_preserve_transparency();
            run.step = target->mask_inverted ? ApertureStep::kSoftenRgbTransparency
                                             : ApertureStep::kSoftenRgbOpacity;
        }
        break;
    }
    return aperture_filter(target, rect, run);
}
