// OktCopyBits and OktCopyMask: one row loop for every source depth,
// destination depth and mode. A destination row's spans are filled by
// fetching their source pixels through a column map made once per call (the
// nearest-pixel scaling rule) into a scratch row of colour words, then
// writing that row with the mode's writer for the destination's depth.
// Unscaled 32-bit copies skip the scratch row and go at memory speed, and
// unscaled 32-bit XORs inside rectangular port clips (cursor feedback, every
// mouse move) also skip building a clip region.
#include "platform/okt_pixmaps.h"

#include "platform/okt_colors.h"
#include "platform/okt_pictures_internal.h"
#include "platform/okt_pixmaps_internal.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_screen.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <emmintrin.h>

namespace {

uint32_t load_word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store_word(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

// Source kinds: the colour word (or, through an identity table, the index)
// of column x of a row.
struct Source32 {
    static uint32_t word(const uint8_t* row, int32_t x, const uint32_t*)
    {
        return load_word(row + 4 * x) & kOktColourBits;
    }
};
struct Source8 {
    static uint32_t word(const uint8_t* row, int32_t x, const uint32_t* table) { return table[row[x]]; }
};
struct Source1 {
    static uint32_t word(const uint8_t* row, int32_t x, const uint32_t* table)
    {
        return table[(row[x >> 3] >> (7 - (x & 7))) & 1];
    }
};

template <class Source>
void fetch_words(const uint8_t* row, const int32_t* cols, int32_t n, const uint32_t* table, uint32_t* out)
{
    for (int32_t i = 0; i < n; ++i)
        out[i] = Source::word(row, cols[i], table);
}

using FetchFn = void (*)(const uint8_t*, const int32_t*, int32_t, const uint32_t*, uint32_t*);

FetchFn fetch_for(int32_t depth)
{
    return depth == 32 ? &fetch_words<Source32> : depth == 8 ? &fetch_words<Source8> : &fetch_words<Source1>;
}

// Destination kinds: read and write the raw value of column x of a row.
struct Dest32 {
    static constexpr bool kIndexed = false;
    static constexpr uint32_t kInvert = kOktColourBits;
    static uint32_t load(const uint8_t* row, int32_t x) { return load_word(row + 4 * x); }
    static void store(uint8_t* row, int32_t x, uint32_t v) { store_word(row + 4 * x, v); }
};
struct Dest8 {
    static constexpr bool kIndexed = true;
    static constexpr uint32_t kInvert = 0xFF;
    static uint32_t load(const uint8_t* row, int32_t x) { return row[x]; }
    static void store(uint8_t* row, int32_t x, uint32_t v) { row[x] = uint8_t(v); }
};
struct Dest1 {
    static constexpr bool kIndexed = true;
    static constexpr uint32_t kInvert = 1;
    static uint32_t load(const uint8_t* row, int32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
    static void store(uint8_t* row, int32_t x, uint32_t v)
    {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        row[x >> 3] = uint8_t(v ? row[x >> 3] | bit : row[x >> 3] & ~bit);
    }
};

// What the writers need besides the span.
struct WriteContext {
    OktNearestIndex* nearest = nullptr;  // colour to destination index (indexed destinations)
    const OktPalette* palette = nullptr; // the destination's colours (indexed destinations)
    bool words_are_indices = false;      // the source's indices pass unchanged
    uint32_t bic_value = 0;              // the background as a destination value
    const uint32_t* mask = nullptr;      // the span's mask words (OktCopyMask)
};

template <class Dest> uint32_t value_of_colour(uint32_t colour, const WriteContext& ctx)
{
    if constexpr (Dest::kIndexed)
        return (*ctx.nearest)(colour);
    else
        return colour;
}

template <class Dest> uint32_t colour_of_value(uint32_t value, const WriteContext& ctx)
{
    if constexpr (Dest::kIndexed)
        return ctx.palette->colour[value];
    else
        return value & kOktColourBits;
}

struct ModeCopy {
    template <class Dest>
    static void write(uint8_t* row, int32_t x0, int32_t n, const uint32_t* w, WriteContext& ctx)
    {
        if (ctx.words_are_indices) {
            for (int32_t i = 0; i < n; ++i)
                Dest::store(row, x0 + i, w[i]);
            return;
        }
        for (int32_t i = 0; i < n; ++i)
            Dest::store(row, x0 + i, value_of_colour<Dest>(w[i], ctx));
    }
};

// The boolean modes act where the source pixel is set: not white.
struct ModeXor {
    template <class Dest>
    static void write(uint8_t* row, int32_t x0, int32_t n, const uint32_t* w, WriteContext&)
    {
        for (int32_t i = 0; i < n; ++i) {
            if (w[i] != kOktWhiteWord)
                Dest::store(row, x0 + i, Dest::load(row, x0 + i) ^ Dest::kInvert);
        }
    }
};

struct ModeBic {
    template <class Dest>
    static void write(uint8_t* row, int32_t x0, int32_t n, const uint32_t* w, WriteContext& ctx)
    {
        for (int32_t i = 0; i < n; ++i) {
            if (w[i] != kOktWhiteWord)
                Dest::store(row, x0 + i, ctx.bic_value);
        }
    }
};

// Each channel moves toward the source by the mask's darkness in that channel.
struct ModeMask {
    template <class Dest>
    static void write(uint8_t* row, int32_t x0, int32_t n, const uint32_t* w, WriteContext& ctx)
    {
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t m = ctx.mask[i];
            if (m == kOktWhiteWord)
                continue;
            uint32_t colour = w[i];
            if (m != 0) {
                const uint32_t d = colour_of_value<Dest>(Dest::load(row, x0 + i), ctx);
                colour = 0;
                for (int shift : {16, 8, 0}) {
                    const uint32_t weight = 255 - ((m >> shift) & 0xFF);
                    colour |= okt_mix255((d >> shift) & 0xFF, (w[i] >> shift) & 0xFF, weight) << shift;
                }
            }
            Dest::store(row, x0 + i, value_of_colour<Dest>(colour, ctx));
        }
    }
};

using WriteFn = void (*)(uint8_t*, int32_t, int32_t, const uint32_t*, WriteContext&);

template <class Mode> WriteFn writer_of(int32_t depth)
{
    return depth == 32  ? &Mode::template write<Dest32>
           : depth == 8 ? &Mode::template write<Dest8>
                        : &Mode::template write<Dest1>;
}

// Maps destination coordinates to source coordinates along one axis: the
// source pixel nearest to the destination pixel's centre.
struct AxisMap {
    int32_t src_origin = 0, src_size = 1, dst_origin = 0, dst_size = 1;

    int32_t operator()(int32_t dst) const
    {
        const int64_t d = dst - dst_origin;
        return src_origin + int32_t((2 * d + 1) * src_size / (2 * int64_t(dst_size)));
    }
    bool identity() const { return src_size == dst_size; }
};

// The first c in [first, last) with map(c) >= bound, or last: the map is monotonic.
int32_t first_reaching(const AxisMap& map, int32_t first, int32_t last, int32_t bound)
{
    while (first < last) {
        const int32_t mid = first + (last - first) / 2;
        if (map(mid) < bound)
            first = mid + 1;
        else
            last = mid;
    }
    return first;
}

// Narrows the destination run [*first, *last) to the coordinates whose
// source coordinate lies in [lo, hi).
void narrow_axis(const AxisMap& map, int32_t lo, int32_t hi, int32_t* first, int32_t* last)
{
    *first = first_reaching(map, *first, *last, lo);
    *last = first_reaching(map, *first, *last, hi);
}

// The source coordinate of each destination coordinate in [first, last),
// less `origin`.
void fill_axis(const AxisMap& map, int32_t first, int32_t last, int32_t origin, std::vector<int32_t>& out)
{
    out.resize(size_t(last - first));
    for (int32_t c = first; c < last; ++c)
        out[size_t(c - first)] = map(c) - origin;
}

// Scratch kept between calls: callers copy a row per call in loops.
struct Scratch {
    std::vector<int32_t> src_cols, src_rows, mask_cols, mask_rows;
    std::vector<uint32_t> words, mask_words;
};

Scratch& scratch()
{
    static Scratch s;
    return s;
}

uint64_t address(const uint8_t* p)
{
    return uint64_t(reinterpret_cast<uintptr_t>(p));
}

bool overlap(const OktPixelGrid& a, const OktPixelGrid& b)
{
    return address(a.first_byte()) < address(b.end_byte()) && address(b.first_byte()) < address(a.end_byte());
}

// Where pixel `col` of a row starts, in bits.
uint64_t bit_address(const uint8_t* row, int32_t col, int32_t depth)
{
    return address(row) * 8 + uint64_t(col) * uint64_t(depth);
}

// Points `grid` at a copy of its rows [top, bottom), for a source that
// overlaps its destination in a way the order of visiting cannot untangle.
bool snapshot_rows(OktPixelGrid& grid, int32_t top, int32_t bottom, std::unique_ptr<uint8_t[]>& copy)
{
    const size_t rows = size_t(bottom - top);
    copy.reset(new (std::nothrow) uint8_t[rows * size_t(grid.stride)]);
    if (!copy)
        return false;
    std::memcpy(copy.get(), grid.row(top),
                (rows - 1) * size_t(grid.stride) + grid.bytes_of(grid.box.width()));
    grid.base = copy.get();
    grid.box.top = top;
    grid.box.bottom = bottom;
    return true;
}

// Copies n 32-bit pixels keeping only their colour bits, four at a time.
// Written with SSE2 (every x86-64 has it) because the compiler's cheap
// vectorizer at -O2 leaves a loop of unknown length scalar. `dst` may equal
// `src` (clearing top bytes in place), and neither needs to be aligned.
void copy_colour_words(uint8_t* dst, const uint8_t* src, int32_t n)
{
    const __m128i colour_bits = _mm_set1_epi32(int32_t(kOktColourBits));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), _mm_and_si128(four, colour_bits));
    }
    for (; i < n; ++i)
        store_word(dst + 4 * i, load_word(src + 4 * i) & kOktColourBits);
}

// Inverts the colour bits of each of n 32-bit destination pixels whose
// source pixel is set (not white), four at a time; the top bytes stay. The
// same rule as the XOR writer, without the scratch row. No overlap.
void xor_colour_words(uint8_t* __restrict dst, const uint8_t* __restrict src, int32_t n)
{
    const __m128i colour_bits = _mm_set1_epi32(int32_t(kOktColourBits));
    const __m128i white = _mm_set1_epi32(int32_t(kOktWhiteWord));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
        const __m128i is_white = _mm_cmpeq_epi32(_mm_and_si128(from, colour_bits), white);
        const __m128i flip = _mm_andnot_si128(is_white, colour_bits);
        __m128i* to = reinterpret_cast<__m128i*>(dst + 4 * i);
        _mm_storeu_si128(to, _mm_xor_si128(_mm_loadu_si128(to), flip));
    }
    for (; i < n; ++i) {
        if ((load_word(src + 4 * i) & kOktColourBits) != kOktWhiteWord)
            store_word(dst + 4 * i, load_word(dst + 4 * i) ^ kOktColourBits);
    }
}

// Whether a clip limit is absent or a single rectangle (or empty), and so
// can be met by narrowing a box instead of intersecting regions.
bool rectangular_limit(const OktRegion* limit)
{
    return limit == nullptr || limit->bands.empty() ||
           (limit->bands.size() == 1 && limit->bands[0].count == 1);
}

OktPixelBox limit_box(const OktPixelBox& box, const OktRegion* limit)
{
    return limit == nullptr ? box : okt_box_sect(box, okt_box_of(limit->bounds));
}

enum class CopyMode { Copy, Xor, Bic, Mask };

WriteFn writer_for(CopyMode mode, int32_t depth)
{
    switch (mode) {
    case CopyMode::Copy:
        return writer_of<ModeCopy>(depth);
    case CopyMode::Xor:
        return writer_of<ModeXor>(depth);
    case CopyMode::Bic:
        return writer_of<ModeBic>(depth);
    case CopyMode::Mask:
        return writer_of<ModeMask>(depth);
    }
    return nullptr;
}

// One input of a copy (the source, or the mask of OktCopyMask): its pixels,
// the colour of each pixel value, and per destination column and row of the
// copied box the input's column (from its left edge) and row.
struct Input {
    const OktPixMap* map = nullptr;
    OktPixelBox rect;
    OktPixelGrid grid;
    AxisMap x, y;
    std::vector<int32_t>* cols = nullptr;
    std::vector<int32_t>* rows = nullptr;
    std::array<uint32_t, 256> table{};
    FetchFn fetch = nullptr;
    std::unique_ptr<uint8_t[]> snapshot;

    bool open(const OktPixMap* m, const OktRect* r)
    {
        map = m;
        if (!r || !okt_pixel_grid(m, &grid))
            return false;
        rect = okt_box_of(*r);
        fetch = fetch_for(grid.depth);
        return !rect.empty();
    }
    void aim_at(const OktPixelBox& dst_rect)
    {
        x = AxisMap{rect.left, rect.width(), dst_rect.left, dst_rect.width()};
        y = AxisMap{rect.top, rect.height(), dst_rect.top, dst_rect.height()};
    }
    void narrow(OktPixelBox& box) const
    {
        narrow_axis(x, grid.box.left, grid.box.right, &box.left, &box.right);
        narrow_axis(y, grid.box.top, grid.box.bottom, &box.top, &box.bottom);
    }
    void map_box(const OktPixelBox& box)
    {
        fill_axis(x, box.left, box.right, grid.box.left, *cols);
        fill_axis(y, box.top, box.bottom, 0, *rows);
    }
    // 1-bit inputs are drawn in the port's colours when colourized, else in
    // black (set) and white; deeper ones through their colour table.
    void set_colours(bool colourize, const OktPort& port)
    {
        if (grid.depth == 1) {
            table[0] = colourize ? OktColorToPixel32(port.rgbBkColor) : kOktWhiteWord;
            table[1] = colourize ? OktColorToPixel32(port.rgbFgColor) : 0;
            return;
        }
        OktPalette palette;
        okt_palette_of(map, grid.depth, &palette);
        table = palette.colour;
    }
    bool take_snapshot() { return snapshot_rows(grid, rows->front(), rows->back() + 1, snapshot); }
    const uint8_t* row_for(int32_t at) const { return grid.row((*rows)[size_t(at)]); }
};

class CopyJob {
  public:
    CopyJob(CopyMode mode, const OktRegion* mask_rgn) : mode_(mode), mask_rgn_(mask_rgn) {}
    void run(const OktPixMap* src, const OktRect* src_rect, const OktPixMap* mask, const OktRect* mask_rect,
             const OktPixMap* dst, const OktRect* dst_rect);

  private:
    bool plan(const OktRect* dst_rect);
    bool fits_xor_rows();
    bool untangle();
    void prepare_writing();
    void write_rows();
    void xor_rows();
    void xor_row(int32_t y, std::span<const OktRgnSpan> spans);

    CopyMode mode_;
    const OktRegion* mask_rgn_;
    bool masked_ = false;
    Input src_, mask_;
    const OktPixMap* dst_map_ = nullptr;
    OktPixelGrid dst_;
    OktPixelBox box_; // the destination pixels written, before clipping by regions
    OktPort* port_ = nullptr;
    OktRegionPtr clip_;
    bool backwards_ = false; // visit from the last pixel to the first
    bool direct_ = false;    // an unscaled 32-bit copy: no scratch row
    bool xor_rows_ = false;  // an unscaled 32-bit XOR inside one rectangle
    OktPixelBox xor_box_;    // that rectangle
    OktPalette palette_;     // an indexed destination's colours
    WriteContext ctx_;
    WriteFn write_ = nullptr;
};

void CopyJob::run(const OktPixMap* src, const OktRect* src_rect, const OktPixMap* mask,
                  const OktRect* mask_rect, const OktPixMap* dst, const OktRect* dst_rect)
{
    masked_ = mode_ == CopyMode::Mask;
    dst_map_ = dst;
    OktGetPort(&port_);
    // A port's view of the screen follows the framebuffer, which may have
    // been made anew since the caller fetched it.
    OktGetPortPixMap(port_);
    if (!src_.open(src, src_rect) || (masked_ && !mask_.open(mask, mask_rect)))
        return;
    if (!plan(dst_rect))
        return;
    if (xor_rows_) {
        xor_rows();
    } else {
        if (!untangle())
            return;
        prepare_writing();
        write_rows();
    }
    OktScreenNoteDrawn(dst_map_, okt_rect_of(box_));
}

// The destination pixels in reach: inside the destination and its rectangle,
// with source (and mask) pixels to read, then cut by the clip regions.
bool CopyJob::plan(const OktRect* dst_rect)
{
    if (!dst_rect || !okt_pixel_grid(dst_map_, &dst_))
        return false;
    const OktPixelBox dst_box = okt_box_of(*dst_rect);
    if (dst_box.empty())
        return false;
    box_ = okt_box_sect(dst_box, dst_.box);
    src_.aim_at(dst_box);
    src_.narrow(box_);
    if (masked_) {
        mask_.aim_at(dst_box);
        mask_.narrow(box_);
    }
    if (box_.empty())
        return false;
    if ((xor_rows_ = fits_xor_rows()))
        return true;
    Scratch& s = scratch();
    src_.cols = &s.src_cols;
    src_.rows = &s.src_rows;
    src_.map_box(box_);
    if (masked_) {
        mask_.cols = &s.mask_cols;
        mask_.rows = &s.mask_rows;
        mask_.map_box(box_);
    }
    bool failed = false;
    clip_ = okt_draw_clip(box_, port_->portPixMap == dst_map_ ? port_ : nullptr, mask_rgn_, &failed);
    return !failed;
}

// An XOR between separate unscaled 32-bit maps whose port clips are
// rectangles (the usual case for cursor feedback drawn every mouse move)
// skips building the clip region: the mask region's own spans are cut to
// the rectangle row by row.
bool CopyJob::fits_xor_rows()
{
    if (mode_ != CopyMode::Xor || src_.grid.depth != 32 || dst_.depth != 32 || !src_.x.identity() ||
        !src_.y.identity() || overlap(src_.grid, dst_))
        return false;
    const OktPort* port = port_->portPixMap == dst_map_ ? port_ : nullptr;
    const OktRegion* vis = port ? port->visRgn : nullptr;
    const OktRegion* clip = port ? port->clipRgn : nullptr;
    if (!rectangular_limit(vis) || !rectangular_limit(clip))
        return false;
    xor_box_ = limit_box(limit_box(box_, vis), clip);
    return true;
}

void CopyJob::xor_rows()
{
    const OktPixelBox& box = xor_box_;
    if (box.empty())
        return;
    if (mask_rgn_ == nullptr) {
        const OktRgnSpan whole{int16_t(box.left), int16_t(box.right)};
        for (int32_t y = box.top; y < box.bottom; ++y)
            xor_row(y, {&whole, 1});
        return;
    }
    for (const OktRgnBand& band : mask_rgn_->bands) {
        const int32_t top = std::max<int32_t>(band.top, box.top);
        const int32_t bottom = std::min<int32_t>(band.bottom, box.bottom);
        for (int32_t y = top; y < bottom; ++y)
            xor_row(y, mask_rgn_->spans_of(band));
    }
}

// XORs the parts of `spans` inside the rectangle on destination row y.
void CopyJob::xor_row(int32_t y, std::span<const OktRgnSpan> spans)
{
    // Unscaled: the axis maps are plain offsets, so no column or row tables.
    uint8_t* dst_row = dst_.row(y);
    const uint8_t* src_row = src_.grid.row(src_.y(y));
    for (const OktRgnSpan& span : spans) {
        const int32_t left = std::max<int32_t>(span.left, xor_box_.left);
        const int32_t right = std::min<int32_t>(span.right, xor_box_.right);
        if (left >= right)
            continue;
        xor_colour_words(dst_row + 4 * (left - dst_.box.left),
                         src_row + 4 * (src_.x(left) - src_.grid.box.left), right - left);
    }
}

// Inputs that share memory with the destination: an unscaled copy between
// maps of one layout is untangled by visiting pixels away from where they
// are going; anything else reads a snapshot of the input rows.
bool CopyJob::untangle()
{
    const bool unscaled = src_.x.identity() && src_.y.identity() && !masked_;
    if (overlap(src_.grid, dst_)) {
        if (unscaled && src_.grid.depth == dst_.depth && src_.grid.stride == dst_.stride) {
            const int32_t depth = dst_.depth;
            const uint64_t from = bit_address(src_.row_for(0), (*src_.cols)[0], depth);
            const uint64_t to = bit_address(dst_.row(box_.top), box_.left - dst_.box.left, depth);
            backwards_ = to > from;
        } else if (!src_.take_snapshot()) {
            return false;
        }
    }
    if (masked_ && overlap(mask_.grid, dst_) && !mask_.take_snapshot())
        return false;
    direct_ = unscaled && mode_ == CopyMode::Copy && src_.grid.depth == 32 && dst_.depth == 32;
    return true;
}

void CopyJob::prepare_writing()
{
    src_.set_colours(mode_ == CopyMode::Copy || mode_ == CopyMode::Mask, *port_);
    if (masked_)
        mask_.set_colours(false, *port_);
    if (dst_.depth != 32)
        okt_palette_of(dst_map_, dst_.depth, &palette_);
    ctx_.palette = &palette_;
    // Indexed maps that share a colour table copy their indices.
    if (mode_ == CopyMode::Copy && src_.grid.depth == 8 && dst_.depth == 8 &&
        src_.map->pmTable == dst_map_->pmTable) {
        for (uint32_t i = 0; i < 256; ++i)
            src_.table[i] = i;
        ctx_.words_are_indices = true;
    }
    write_ = writer_for(mode_, dst_.depth);
}

void CopyJob::write_rows()
{
    OktNearestIndex nearest(palette_);
    ctx_.nearest = &nearest;
    const uint32_t background = OktColorToPixel32(port_->rgbBkColor);
    ctx_.bic_value = dst_.depth == 32 ? background : nearest(background);
    const bool shared = overlap(src_.grid, dst_);
    Scratch& s = scratch();
    s.words.resize(size_t(box_.width()));
    s.mask_words.resize(masked_ ? size_t(box_.width()) : 0);
    ctx_.mask = s.mask_words.data();

    OktRgnSpan whole_row;
    for (int32_t j = 0; j < box_.height(); ++j) {
        const int32_t at = backwards_ ? box_.height() - 1 - j : j;
        const int32_t y = box_.top + at;
        uint8_t* dst_row = dst_.row(y);
        const uint8_t* src_row = src_.row_for(at);
        const uint8_t* mask_row = masked_ ? mask_.row_for(at) : nullptr;
        const std::span<const OktRgnSpan> spans = okt_clip_row(clip_.get(), box_, y, &whole_row);
        for (size_t k = 0; k < spans.size(); ++k) {
            const OktRgnSpan& span = spans[backwards_ ? spans.size() - 1 - k : k];
            const int32_t i0 = span.left - box_.left;
            const int32_t n = span.right - span.left;
            const int32_t x0 = span.left - dst_.box.left;
            if (direct_) {
                uint8_t* to = dst_row + 4 * x0;
                const uint8_t* from = src_row + 4 * (*src_.cols)[size_t(i0)];
                if (shared) {
                    std::memmove(to, from, size_t(n) * 4);
                    copy_colour_words(to, to, n);
                } else {
                    copy_colour_words(to, from, n);
                }
                continue;
            }
            src_.fetch(src_row, src_.cols->data() + i0, n, src_.table.data(), s.words.data());
            if (masked_)
                mask_.fetch(mask_row, mask_.cols->data() + i0, n, mask_.table.data(), s.mask_words.data());
            write_(dst_row, x0, n, s.words.data(), ctx_);
        }
    }
}

} // namespace

void OktCopyBits(const OktPixMap* src, const OktPixMap* dst, const OktRect* srcRect, const OktRect* dstRect,
                 int16_t mode, const OktRegion* maskRgn)
{
    okt_pictures_internal::note_copy_bits(src, dst, srcRect, dstRect, mode);
    CopyMode copy_mode = CopyMode::Copy;
    switch (mode) {
    case kOktSrcCopy:
    case kOktDitherCopy:
        break;
    case kOktSrcXor:
        copy_mode = CopyMode::Xor;
        break;
    case kOktSrcBic:
        copy_mode = CopyMode::Bic;
        break;
    default:
        return;
    }
    CopyJob(copy_mode, maskRgn).run(src, srcRect, nullptr, nullptr, dst, dstRect);
}

void OktCopyMask(const OktPixMap* src, const OktPixMap* mask, const OktPixMap* dst, const OktRect* srcRect,
                 const OktRect* maskRect, const OktRect* dstRect)
{
    CopyJob(CopyMode::Mask, nullptr).run(src, srcRect, mask, maskRect, dst, dstRect);
}
