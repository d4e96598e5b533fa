// Blobs: the layout from the seed, following a point through the blobs, the
// rows with their supersampled edges, and the command routine.
#include "effects/blobs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <immintrin.h>

#include "color/current_colors.h"
#include "effects/effect_frame.h"
#include "fileio/clipboard.h"
#include "mosaic/clone_source.h"
#include "platform/okt_cursors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/progress.h"
#include "toolkit/circular_list.h"
#include "toolkit/random.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kBlobsNoMemory = 11; // message of string list 1
constexpr double kFixedOne = 65536.0;
// Inside the supersampling the cancel is looked for again once this many
// blob steps have been taken since the last look: one edge pixel at the
// largest subsample follows 9 x 10^8 points. Reading a point's colour
// counts as so many steps of its own, for few blobs.
constexpr int64_t kStepsBetweenPolls = int64_t(1) << 22;
constexpr int64_t kStepsPerPointRead = 64;
// The supersampling points of a row followed together.
constexpr int32_t kPointsAtOnce = 64;

BlobSettings g_blobs;

// `v` truncated toward zero and held to 32 bits.
int32_t truncated(double v)
{
    return int32_t(std::clamp(std::trunc(v), double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

// The 16.16 value of `v`: trunc(v x 65536 + 0.5).
int32_t fixed_of(double v)
{
    return truncated(v * kFixedOne + 0.5);
}

// The whole pixel nearest a 16.16 value.
int16_t nearest_pixel(int64_t v)
{
    return int16_t(std::clamp<int64_t>((v + 0x8000) >> 16, INT16_MIN, INT16_MAX));
}

// `v` held to 32 bits.
int32_t held_fixed(int64_t v)
{
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A point inside blob k, (dx, dy) from its centre: the disc mapped onto the
// whole of a fill picture of sw x sh (16.16).
BlobHit inside_hit(const BlobRecord& blob, int32_t k, double dx, double dy, int32_t sw, int32_t sh)
{
    const double half_inverse = blob.half_inverse;
    return BlobHit{k, truncated((dx * half_inverse + 0.5) * sw), truncated((dy * half_inverse + 0.5) * sh)};
}

// A point inside no blob, pushed to (x, y) of the canvas.
BlobHit outside_hit(double x, double y)
{
    return BlobHit{-1, fixed_of(x), fixed_of(y)};
}

// The four lanes of two vectors, in order.
void store_lanes(double out[4], __m128d low, __m128d high)
{
    _mm_storeu_pd(out, low);
    _mm_storeu_pd(out + 2, high);
}

// blobs_find for four points of one row, two to a vector: the same
// operations in the same order, so the same hits, with four independent
// chains of divisions in flight instead of one.
void find_four(const BlobRecord* table, int32_t n, int32_t sw, int32_t sh, const double x[4], double y,
               BlobHit out[4])
{
    __m128d xa = _mm_loadu_pd(x), xb = _mm_loadu_pd(x + 2);
    __m128d ya = _mm_set1_pd(y), yb = ya;
    unsigned done = 0;
    for (int32_t k = 0; k < n && done != 0xFu; ++k) {
        const BlobRecord& blob = table[k];
        const __m128d cx = _mm_set1_pd(blob.cx), cy = _mm_set1_pd(blob.cy), r2 = _mm_set1_pd(blob.r_squared);
        const __m128d dxa = _mm_sub_pd(xa, cx), dya = _mm_sub_pd(ya, cy);
        const __m128d dxb = _mm_sub_pd(xb, cx), dyb = _mm_sub_pd(yb, cy);
        const __m128d d2a = _mm_add_pd(_mm_mul_pd(dxa, dxa), _mm_mul_pd(dya, dya));
        const __m128d d2b = _mm_add_pd(_mm_mul_pd(dxb, dxb), _mm_mul_pd(dyb, dyb));
        const unsigned inside =
            unsigned(_mm_movemask_pd(_mm_cmplt_pd(d2a, r2)) | _mm_movemask_pd(_mm_cmplt_pd(d2b, r2)) << 2) &
            ~done;
        if (inside != 0) {
            alignas(16) double dx[4], dy[4];
            store_lanes(dx, dxa, dxb);
            store_lanes(dy, dya, dyb);
            for (int lane = 0; lane < 4; ++lane)
                if (inside & (1u << lane))
                    out[lane] = inside_hit(blob, k, dx[lane], dy[lane], sw, sh);
            done |= inside;
        }
        // Points already inside go on as well; what they become is not used.
        const __m128d ma = _mm_div_pd(_mm_sub_pd(d2a, r2), d2a), mb = _mm_div_pd(_mm_sub_pd(d2b, r2), d2b);
        xa = _mm_add_pd(cx, _mm_mul_pd(dxa, ma));
        ya = _mm_add_pd(cy, _mm_mul_pd(dya, ma));
        xb = _mm_add_pd(cx, _mm_mul_pd(dxb, mb));
        yb = _mm_add_pd(cy, _mm_mul_pd(dyb, mb));
    }
    alignas(16) double px[4], py[4];
    store_lanes(px, xa, xb);
    store_lanes(py, ya, yb);
    for (int lane = 0; lane < 4; ++lane)
        if (!(done & (1u << lane)))
            out[lane] = outside_hit(px[lane], py[lane]);
}

template <class T> std::unique_ptr<T[]> try_array(int32_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[size_t(count)]);
}

// One run of the render: the table, the rows and where the colours come from.
class BlobRender {
  public:
    BlobRender(const EffectFrame& frame, BlobSettings* settings)
        : frame_(frame), width_(frame.rect.right - frame.rect.left), n_(settings->n), s_(settings->subsample)
    {
        if (frame.on_floater) {
            h_ = frame.layer->h;
            v_ = frame.layer->v;
        }
        choose_fill(settings);
        table_ = try_array<BlobRecord>(n_);
        row_ = try_array<uint32_t>(width_);
        if (frame.blend)
            kept_ = try_array<uint32_t>(width_);
        index_ = try_array<int16_t>(width_);
        hits_ = try_array<BlobHit>(width_);
        step_ = 1.0 / s_;
        start_ = step_ / 2 - 0.5;
        count_ = uint64_t(s_) * uint64_t(s_);
    }

    bool allocated() const { return table_ && row_ && index_ && hits_ && (!frame_.blend || kept_); }

    void build(const BlobSettings& settings)
    {
        OktRect canvas = frame_.rect;
        OktOffsetRect(&canvas, h_, v_);
        blobs_build(table_.get(), n_, canvas, settings.min_size, settings.max_size, settings.seed,
                    current_paint_pixel());
    }

    // The rows; false when the user cancelled.
    bool rows()
    {
        std::fill_n(index_.get(), width_, int16_t(-1));
        const OktRect& r = frame_.rect;
        const int32_t height = r.bottom - r.top;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            fraction_ =
                uint16_t(std::min<uint32_t>(uint32_t(y - r.top) * 0x10000u / uint32_t(height), 0xFFFF));
            if (!row(y) || cancelled())
                return false;
        }
        return true;
    }

  private:
    // A missing fill picture makes the method 2.
    void choose_fill(BlobSettings* settings)
    {
        if (settings->method == kBlobsFillClipboard && clipboard_picture != nullptr &&
            clipboard_picture->type == kFloaterImage)
            source_ = clipboard_picture;
        else if (settings->method == kBlobsFillCloneSource)
            source_ = clone_source_document();
        if (source_ == nullptr) {
            settings->method = kBlobsFillColor;
            return;
        }
        sw_ = int32_t(source_->bounds.right - source_->bounds.left) * 0x10000;
        sh_ = int32_t(source_->bounds.bottom - source_->bounds.top) * 0x10000;
    }

    // The hits of `count` points of a row from the `first` one: x0, x0 +
    // step ...
    void find_run(double x0, double step, int32_t first, double y, int32_t count, BlobHit* out) const
    {
        blobs_find_run(table_.get(), n_, sw_, sh_, x0, step, first, y, count, out);
    }

    // A 16.16 canvas coordinate in the target's coordinates.
    static int64_t in_target(int32_t v, int16_t origin) { return int64_t(v) - int64_t(origin) * 0x10000; }

    // The colour at the centre of a pixel: the picture as the step saved it,
    // or the fill, sampled between pixels.
    uint32_t centre_colour(const BlobHit& hit) const
    {
        if (hit.index < 0)
            return undo_sample_bilinear(frame_.document, held_fixed(in_target(hit.sx, h_)),
                                        held_fixed(in_target(hit.sy, v_)));
        if (source_ != nullptr)
            return layer_sample_bilinear_any(source_, hit.sx, hit.sy);
        return table_[size_t(hit.index)].color;
    }

    // The colour of one supersampling point: the nearest pixel.
    uint32_t point_colour(const BlobHit& hit) const
    {
        if (hit.index < 0)
            return undo_get_pixel(frame_.document, nearest_pixel(in_target(hit.sx, h_)),
                                  nearest_pixel(in_target(hit.sy, v_)));
        if (source_ != nullptr)
            return layer_get_color_pixel(source_, nearest_pixel(hit.sx), nearest_pixel(hit.sy));
        return table_[size_t(hit.index)].color;
    }

    // The mean colour of the pixel's s x s points; false when the user
    // cancelled. The sums take 64 bits: s x s x 255 passes 32 bits from
    // s = 4105.
    bool supersample(double x, double y, uint32_t* colour)
    {
        uint64_t red = 0, green = 0, blue = 0;
        for (int32_t j = 0; j < s_; ++j) {
            const double py = y + start_ + j * step_;
            for (int32_t i = 0; i < s_; i += kPointsAtOnce) {
                const int32_t count = std::min(kPointsAtOnce, s_ - i);
                find_run(x + start_, step_, i, py, count, points_.data());
                for (int32_t k = 0; k < count; ++k) {
                    const uint32_t c = point_colour(points_[size_t(k)]);
                    red += (c >> 16) & 0xFF;
                    green += (c >> 8) & 0xFF;
                    blue += c & 0xFF;
                }
                if ((steps_ += int64_t(count) * (n_ + kStepsPerPointRead)) >= kStepsBetweenPolls &&
                    cancelled())
                    return false;
            }
        }
        const uint64_t half = count_ / 2;
        *colour = uint32_t((red + half) / count_) << 16 | uint32_t((green + half) / count_) << 8 |
                  uint32_t((blue + half) / count_);
        return true;
    }

    // Whether the user cancelled, looked for again now.
    bool cancelled()
    {
        steps_ = 0;
        return progress_update(fraction_, 1);
    }

    // Whether the pixel at column i lies on an edge: its blob differs from
    // the left neighbour's in this row, or from the one above or above right.
    bool on_edge(int32_t i, int32_t y, int32_t index) const
    {
        if (i > 0 && index != index_[size_t(i - 1)])
            return true;
        if (y == frame_.rect.top)
            return false;
        return index != index_[size_t(i)] || (i < width_ - 1 && index != index_[size_t(i + 1)]);
    }

    bool row(int32_t y)
    {
        const int16_t left = frame_.rect.left;
        uint32_t* row = row_.get();
        (void)tile_grid_get_row(&frame_.layer->color_plane, int16_t(y), left, int16_t(width_), row);
        if (frame_.blend)
            std::memcpy(kept_.get(), row, size_t(width_) * 4);
        const double cy = double(y) + v_;
        BlobHit* hits = hits_.get();
        find_run(double(left) + h_, 1.0, 0, cy, width_, hits);
        for (int32_t i = 0; i < width_; ++i) {
            const BlobHit& hit = hits[i];
            uint32_t colour = centre_colour(hit);
            if (on_edge(i, y, hit.index) && !supersample(double(left + i) + h_, cy, &colour))
                return false;
            row[i] = (row[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
            index_[size_t(i)] = int16_t(hit.index);
        }
        if (frame_.blend)
            (void)layer_blend_row_with_canvas(frame_.layer, int16_t(y), left, int16_t(width_), row,
                                              kept_.get(), 0);
        (void)tile_grid_put_row(&frame_.layer->color_plane, int16_t(y), left, int16_t(width_), row);
        return true;
    }

    const EffectFrame& frame_;
    int32_t width_;
    int32_t n_, s_;
    int16_t h_ = 0, v_ = 0;
    FloaterRecord* source_ = nullptr;
    int32_t sw_ = 0, sh_ = 0;
    std::unique_ptr<BlobRecord[]> table_;
    std::unique_ptr<uint32_t[]> row_, kept_;
    std::unique_ptr<int16_t[]> index_;
    std::unique_ptr<BlobHit[]> hits_;           // the centres of a row
    std::array<BlobHit, kPointsAtOnce> points_; // a run of supersampling points
    double step_ = 1, start_ = 0;
    uint64_t count_ = 1;
    uint16_t fraction_ = 0;
    int64_t steps_ = 0;
};

// The step keeps a pixel more on every side than the rectangle: the samples
// of a pixel at its edge reach the one beyond.
bool blobs_begin_undo(const EffectFrame& frame)
{
    EffectFrame kept = frame;
    OktInsetRect(&kept.rect, -1, -1);
    const OktRect target{0, 0, frame.layer->height, frame.layer->width};
    (void)OktSectRect(&kept.rect, &target, &kept.rect);
    if (!effect_frame_begin_undo(kept, kBlobsToken))
        return false;
    DocumentRecord* document = frame.document;
    return !list_is_empty(&document->undo_list) &&
           undo_record_of(document->undo_list.next)->label == kBlobsToken;
}

void drop_empty_step(DocumentRecord* document)
{
    if (!list_is_empty(&document->undo_list))
        undo_record_free(document->undo_list.next);
}

} // namespace

BlobSettings& blob_settings()
{
    return g_blobs;
}

double blobs_random_unit()
{
    return double(random_next()) * 4.656612875245797e-10;
}

void blobs_build(BlobRecord* table, int32_t n, const OktRect& rect, float min_size, float max_size,
                 int32_t seed, uint32_t color)
{
    g_randomState = seed;
    g_randomSeeded = 1;
    const double width = rect.right - rect.left, height = rect.bottom - rect.top;
    const double least = double(min_size) / 2, most = double(max_size) / 2;
    for (int32_t k = 0; k < n; ++k) {
        const double r1 = blobs_random_unit(), r2 = blobs_random_unit(), r3 = blobs_random_unit();
        const double radius = least + r3 * (most - least);
        BlobRecord& blob = table[k];
        blob.cx = float(rect.left + width * r1);
        blob.cy = float(rect.top + height * r2);
        blob.half_inverse = float(0.5 / radius);
        blob.r_squared = float(radius * radius);
        blob.color = color;
    }
}

BlobHit blobs_find(const BlobRecord* table, int32_t n, int32_t sw, int32_t sh, double x, double y)
{
    for (int32_t k = 0; k < n; ++k) {
        const BlobRecord& blob = table[k];
        const double cx = blob.cx, cy = blob.cy, r_squared = blob.r_squared;
        const double dx = x - cx, dy = y - cy;
        const double d2 = dx * dx + dy * dy;
        if (d2 < r_squared)
            return inside_hit(blob, k, dx, dy, sw, sh);
        const double m = (d2 - r_squared) / d2;
        x = cx + dx * m;
        y = cy + dy * m;
    }
    return outside_hit(x, y);
}

void blobs_find_run(const BlobRecord* table, int32_t n, int32_t sw, int32_t sh, double x0, double step,
                    int32_t first, double y, int32_t count, BlobHit* out)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        double x[4];
        for (int32_t lane = 0; lane < 4; ++lane)
            x[lane] = x0 + double(first + i + lane) * step;
        find_four(table, n, sw, sh, x, y, out + i);
    }
    for (; i < count; ++i)
        out[i] = blobs_find(table, n, sw, sh, x0 + double(first + i) * step, y);
}

BlobsResult blobs_render(const EffectFrame& frame, BlobSettings* settings)
{
    BlobRender render(frame, settings);
    if (!render.allocated()) {
        alert_message(kBlobsNoMemory);
        return BlobsResult::kNoMemory;
    }
    render.build(*settings);
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
    uint8_t title[256] = {};
    OktGetIndString(title, kGeneralMessagesList, kBlobsProgressTitle);
    progress_begin(title);
    const bool completed = render.rows();
    progress_end();
    OktInitCursor();
    if (completed)
        return BlobsResult::kDone;
    // Taken back at once and dropped: nothing goes to the redo list.
    (void)undo_perform(1);
    user_cancelled = 0;
    OktRect redraw = frame.rect;
    if (frame.on_floater)
        OktOffsetRect(&redraw, frame.layer->h, frame.layer->v);
    picture_invalidate_rect(frame.document, redraw);
    return BlobsResult::kCancelled;
}

void blobs_run(uint8_t from_script)
{
    EffectFrame frame;
    if (!effect_frame_scope(g_front_document,
                            from_script ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk, &frame,
                            EffectFrameClip::kLayer))
        return;
    if (!from_script) {
        BlobSettings edited = g_blobs;
        edited.seed = random_next();
        if (!blobs_settings_dialog(&edited))
            return;
        g_blobs = edited;
    }
    if (OktWindowRecord* window = front_document_window())
        OktSetPort(window);
    // On a layer the selection only bounds the rectangle.
    if (frame.on_floater)
        frame.blend = 0;
    user_cancelled = 0;
    if (!blobs_begin_undo(frame)) {
        alert_message(kBlobsNoUndoAlert);
        return;
    }
    switch (blobs_render(frame, &g_blobs)) {
    case BlobsResult::kDone:
        effect_frame_finish(frame);
        blobs_record(g_blobs);
        return;
    case BlobsResult::kNoMemory:
        // Nothing changed: the empty step goes and nothing is recorded.
        drop_empty_step(frame.document);
        return;
    case BlobsResult::kCancelled:
        return;
    }
}

void bind_blobs_commands()
{
    bind_command_routine("blobs_dialog", [](const CommandCall&) {
        blobs_run(0);
        return true;
    });
}
