// layers/area_fills.cpp: what every area fill starts with: the clipping of
// the area, the opacity weight, the layer paint rule, and the frame that
// holds a fill's buffers, source and undo step (or its preview); and the
// binding of the fill source command.
#include "layers/area_fills.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "layers/area_fills_internal.h"
#include "layers/fill_engine.h"
#include "layers/fill_source.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/vector_switch.h"
#include "script/command_dispatch.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "toolkit/user_abort.h"

namespace area_fills_detail {

namespace {

// The old colour as seen over white: with transparency t > 0 each channel
// moves toward white by t.
constexpr int32_t over_white_channel(int32_t c, int32_t t)
{
    return 255 - (((255 - c) * 257 * (255 - t) + 32768) >> 16);
}

} // namespace

bool clip_fill_area(const FloaterRecord* target, const DocumentRecord* document, OktRect* area)
{
    OktRect r = *area;
    r.top = std::max<int16_t>(r.top, 0);
    r.left = std::max<int16_t>(r.left, 0);
    r.bottom = std::min<int16_t>(r.bottom, target->height);
    r.right = std::min<int16_t>(r.right, target->width);
    if (target != document && document != nullptr) {
        // The document's rectangle in the layer's coordinates, computed
        // wide so that an origin far off the document cannot wrap.
        const int32_t top = -int32_t(target->v), left = -int32_t(target->h);
        const int32_t bottom = top + document->height, right = left + document->width;
        r.top = int16_t(std::max<int32_t>(r.top, top));
        r.left = int16_t(std::max<int32_t>(r.left, left));
        r.bottom = int16_t(std::min<int32_t>(r.bottom, bottom));
        r.right = int16_t(std::min<int32_t>(r.right, right));
    }
    if (r.bottom <= r.top || r.right <= r.left) {
        *area = OktRect{r.top, r.left, r.top, r.left};
        return false;
    }
    *area = r;
    return true;
}

bool opacity_weight(double opacity, uint32_t* weight)
{
    if (!std::isfinite(opacity) || opacity < 0.0 || opacity > 1.0)
        return false;
    *weight = std::min<uint32_t>(uint32_t(std::floor(65536.0 * opacity + 0.5)), kFullWeight);
    return true;
}

void layer_paint_row_scalar(uint32_t* __restrict row, const uint32_t* __restrict source, int32_t count,
                            int32_t j)
{
    if (count <= 0)
        return;
    // A run of one old pixel under one source colour (a plain layer under
    // the fill colour) costs a comparison a pixel.
    uint32_t last_old = ~row[0], last_source = source[0], last = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t o = row[i], s = source[i];
        if (o != last_old || s != last_source) {
            last_old = o;
            last_source = s;
            last = layer_paint_pixel(o, s, j);
        }
        row[i] = last;
    }
}

void layer_paint_row(uint32_t* __restrict row, const uint32_t* __restrict source, int32_t count, int32_t j)
{
    if (cpu_has_avx2())
        layer_paint_row_avx2(row, source, count, j);
    else
        layer_paint_row_scalar(row, source, count, j);
}

void mix_source_into_old(const uint32_t* old_row, uint32_t* source, int32_t count, uint32_t weight)
{
    if (weight >= kFullWeight) {
        for (int32_t i = 0; i < count; ++i)
            source[i] &= 0x00FFFFFF;
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        source[i] = mix_colors_dithered(old_row[i], source[i], weight);
}

DocumentRecord* document_of(FloaterRecord* target)
{
    if (target != nullptr && target->is_document)
        return static_cast<DocumentRecord*>(target);
    return front_document();
}

// ---- the frame

AreaFillFrame::AreaFillFrame(DocumentRecord* document, FloaterRecord* target, uint8_t document_sources,
                             uint8_t preview)
    : target_(target), document_(document), on_canvas_(target == document), preview_(preview)
{
    place_.dh = on_canvas_ ? 0 : target->h;
    place_.dv = on_canvas_ ? 0 : target->v;
    place_.at_document = document_sources;
}

AreaFillFrame::~AreaFillFrame()
{
    if (source_started_)
        end_fill_source(source_);
    if (!compose_)
        return;
    const int32_t rows = preview_visible_.bottom - preview_visible_.top;
    const int32_t used = preview_visible_.right - preview_visible_.left;
    uint32_t* row = preview_base_;
    for (int32_t r = 0; r < rows; ++r)
        row += effect_preview_finish_row(row, used);
    effect_preview_compose(row, rows);
}

AreaFillFrame::Start AreaFillFrame::begin(OktRect area, int buffers, bool (*undo)(AreaFillFrame&, int16_t),
                                          int16_t label)
{
    if (target_ == nullptr || document_ == nullptr)
        return Start::kFailed;
    // The source (a weave, say) is laid from the corner of the whole fill,
    // also when the preview draws only the part in its pane: the pane then
    // shows what the fill will lay there.
    OktRect source_area = area;
    if (preview_) {
        FloaterRecord* layer = nullptr;
        effect_preview_visible_rect(&layer, &preview_visible_);
        if (layer != target_)
            return Start::kFailed;
        preview_base_ = effect_preview_load_source();
        preview_step_ = effect_preview_finish_row(nullptr, 0);
        if (preview_base_ == nullptr)
            return Start::kFailed;
        // Rows outside the pane are not drawn: the preview shows only them.
        compose_ = true;
        OktRect shown{};
        if (!OktSectRect(&area, &preview_visible_, &shown))
            return Start::kEmpty;
        area = shown;
    }
    area_ = area;
    if (!clip_fill_area(target_, document_, &area_))
        return Start::kEmpty;
    buffers_.reset(new (std::nothrow) uint32_t[size_t(buffers) * size_t(width())]);
    if (buffers_ == nullptr) {
        compose_ = false;
        return Start::kFailed;
    }
    source_ = get_fill_source();
    if (!clip_fill_area(target_, document_, &source_area))
        source_area = area_;
    if (!begin_fill_source(source_, source_area, place_)) {
        compose_ = false;
        return Start::kFailed;
    }
    source_started_ = true;
    if (!preview_) {
        user_cancelled = 0;
        // Without a step the fill could not be taken back; a document that
        // keeps no undo opens none and is filled all the same.
        if (!undo(*this, label) && !document_->undo_off)
            return Start::kFailed;
    }
    fill_state.fill_color &= 0x00FFFFFF;
    return Start::kReady;
}

uint32_t* AreaFillFrame::preview_pixels(int16_t y, int16_t x) const
{
    return preview_base_ + int64_t(y - preview_visible_.top) * preview_step_ + (x - preview_visible_.left);
}

void AreaFillFrame::old_row(int16_t y, int16_t x, int16_t count, uint32_t* out) const
{
    if (preview_) {
        std::copy_n(preview_pixels(y, x), count, out);
        return;
    }
    // A tile that cannot be read leaves its part as the caller's buffer.
    (void)tile_grid_get_row(&target_->color_plane, y, x, count, out);
}

void AreaFillFrame::source_row(int16_t y, int16_t x, int16_t count, uint32_t* out) const
{
    render_fill_source_row(source_, x, y, count, out, place_);
}

void AreaFillFrame::put_row(int16_t y, int16_t x, int16_t count, const uint32_t* row) const
{
    if (preview_) {
        std::copy_n(row, count, preview_pixels(y, x));
        return;
    }
    (void)tile_grid_put_row(&target_->color_plane, y, x, count, row);
}

void AreaFillFrame::put_row_color(int16_t y, int16_t x, int16_t count, const uint32_t* row) const
{
    if (preview_) {
        uint32_t* to = preview_pixels(y, x);
        for (int16_t i = 0; i < count; ++i)
            to[i] = (to[i] & 0xFF000000) | (row[i] & 0x00FFFFFF);
        return;
    }
    (void)tile_grid_put_row_color(&target_->color_plane, y, x, count, row);
}

bool open_area_step(AreaFillFrame& frame, int16_t label)
{
    const OktRect area = frame.area();
    return frame.on_canvas() ? undo_begin_canvas_area(frame.document(), &area, label)
                             : undo_begin_layer_area(frame.document(), &area, label);
}

bool open_mask_area_step(AreaFillFrame& frame, int16_t label)
{
    const OktRect area = frame.area();
    return frame.target() == frame.document()->current_floater
               ? undo_begin_layer_area_ex(frame.document(), &area, 1, label)
               : undo_begin_canvas_area_ex(frame.document(), &area, 1, label);
}

} // namespace area_fills_detail

uint32_t layer_paint_pixel(uint32_t o, uint32_t s, int32_t j)
{
    if (j <= 0)
        return o;
    if (j >= 255)
        return s & 0x00FFFFFF;
    const int32_t t = int32_t(o >> 24);
    int32_t big_t = 0;
    if (t == 255)
        big_t = 255 - j;
    else if (t > 0)
        big_t = 255 - j - (((255 - j) * (255 - t) * 257 + 32768) >> 16);
    const int32_t u = (j * 257) >> 1;
    int32_t c[3];
    for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        int32_t old = int32_t((o >> shift) & 0xFF);
        if (t > 0)
            old = area_fills_detail::over_white_channel(old, t);
        const int32_t src = int32_t((s >> shift) & 0xFF);
        c[k] = old + (((src - old) * u + 16384) >> 15);
    }
    if (big_t > 0 && big_t < 255) {
        big_t = std::min({big_t, c[0], c[1], c[2]});
        const int32_t scale = area_fills_detail::kUnpremultiply[size_t(big_t)];
        for (int32_t& channel : c)
            channel = ((channel - big_t) * scale + 16384) >> 15;
    }
    return uint32_t(big_t) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
}

namespace {

// Commands 397 "Set Fill With" (the palette control's choice) and 680
// (Reset Paint Bucket, 0) both end here.
bool set_fill_source_routine(const CommandCall& call)
{
    if (call.value < kFillSourceColor || call.value > kFillSourceWeave)
        return true;
    set_fill_source(int16_t(call.value));
    return true;
}

} // namespace

void bind_area_fill_commands()
{
    bind_command_routine("set_fill_source", &set_fill_source_routine);
}
