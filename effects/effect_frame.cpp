// The effect frame: scope, undo step, rows through the selection, progress
// with cancel, the preview's rows, redraw, and the road of a whole effect.
#include "effects/effect_frame.h"

#include <algorithm>
#include <cstring>

#include <immintrin.h>

#include "brush/brushtool_services.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "layers/operation_scope.h"
#include "platform/okt_cursors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shell/alerts.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kFrameNoMemory = 11; // message of string list 1

// A layer that must be committed to pixels before its pixels can change.
bool frame_needs_commit(const FloaterRecord* floater)
{
    return floater->type != kFloaterImage || floater->transform_kind != kTransformNone;
}

// The mask a mask channel's rows come from, or null.
MaskRecord* frame_mask(const EffectFrame& frame)
{
    if (frame.target != EffectFrameTarget::kMask || frame.channel == nullptr)
        return nullptr;
    return static_cast<MaskRecord*>(frame.channel->mask);
}

// Target coordinates plus this offset are the mask's: a document mask and a
// floater's own mask share their owner's, a layer mask starts at its bounds.
OktPoint frame_mask_offset(const EffectFrame& frame)
{
    if (frame.channel == nullptr || frame.channel->kind != kChannelKindLayerMask ||
        frame.channel->mask == nullptr)
        return OktPoint{0, 0};
    const OktRect bounds = static_cast<LayerMaskRecord*>(frame.channel->mask)->GetBounds();
    return OktPoint{int16_t(frame.layer->v - bounds.top), int16_t(frame.layer->h - bounds.left)};
}

// A layer mask can only change where it has values: the rectangle is cut to
// its bounds (in target coordinates).
bool frame_clip_to_layer_mask(EffectFrame* frame)
{
    if (frame->channel == nullptr || frame->channel->kind != kChannelKindLayerMask)
        return true;
    if (frame->channel->mask == nullptr)
        return false;
    OktRect bounds = static_cast<LayerMaskRecord*>(frame->channel->mask)->GetBounds();
    OktOffsetRect(&bounds, int16_t(-frame->layer->h), int16_t(-frame->layer->v));
    OktRect clipped{};
    if (!OktSectRect(&frame->rect, &bounds, &clipped))
        return false;
    frame->rect = clipped;
    return true;
}

// The two rows of a run, freed on every way out.
class FrameRows {
  public:
    FrameRows(int32_t width, bool keep)
        : row_(reinterpret_cast<uint32_t*>(OktNewPtr(width * 4))),
          kept_(keep ? reinterpret_cast<uint32_t*>(OktNewPtr(width * 4)) : nullptr), keep_(keep)
    {
    }
    ~FrameRows()
    {
        OktDisposePtr(reinterpret_cast<char*>(row_));
        OktDisposePtr(reinterpret_cast<char*>(kept_));
    }
    FrameRows(const FrameRows&) = delete;
    FrameRows& operator=(const FrameRows&) = delete;
    bool ok() const { return row_ != nullptr && (!keep_ || kept_ != nullptr); }
    uint32_t* row() const { return row_; }
    uint32_t* kept() const { return kept_; }

  private:
    uint32_t* row_;
    uint32_t* kept_;
    bool keep_;
};

void frame_watch_cursor()
{
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
}

// The document rectangle a run changed: the whole picture for a mask outside
// a plain rectangle (the mask view shows all of it).
OktRect frame_redraw_rect(const EffectFrame& frame)
{
    if (frame.target == EffectFrameTarget::kMask && frame.blend)
        return OktRect{0, 0, frame.document->height, frame.document->width};
    OktRect redraw = frame.rect;
    if (frame.on_floater)
        OktOffsetRect(&redraw, frame.layer->h, frame.layer->v);
    return redraw;
}

// The class of a canvas pixel's selection byte: 0 selected, 2 not selected,
// 1 partly.
int frame_selection_class(uint32_t pixel)
{
    const uint32_t weight = pixel >> 24;
    return weight == 0 ? 0 : weight == 0xFF ? 2 : 1;
}

// The end of the run from `i` whose top bytes all equal `top` (0 or
// 0xFF000000), four pixels at a time: runs inside and outside a selection
// are long, its soft edge is short.
int32_t frame_same_top_run_end(const uint32_t* row, int32_t i, int32_t count, uint32_t top)
{
    const __m128i mask = _mm_set1_epi32(int32_t(0xFF000000u));
    const __m128i want = _mm_set1_epi32(int32_t(top));
    for (; i + 4 <= count; i += 4) {
        const __m128i tops = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), mask);
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(tops, want)));
        if (same != 0xF)
            return i + __builtin_ctz(unsigned(~same) & 0xFu);
    }
    while (i < count && (row[i] & 0xFF000000u) == top)
        ++i;
    return i;
}

int32_t frame_selection_run_end(const uint32_t* row, int32_t i, int32_t count, int kind)
{
    if (kind == 0)
        return frame_same_top_run_end(row, i, count, 0);
    if (kind == 2)
        return frame_same_top_run_end(row, i, count, 0xFF000000u);
    while (i < count && frame_selection_class(row[i]) == 1)
        ++i;
    return i;
}

// One row changed through the selection. On a floater: the whole row changed
// and mixed back toward its copy by the canvas mask under it. On the canvas
// the row's own top byte is the selection: where it is 0 the changed pixel
// stands and where it is 255 the pixel stays, exactly as the mix would give
// them, so the operation runs on the selected runs alone and only the
// partly selected runs are mixed.
void frame_change_row_through_selection(const EffectFrame& frame, EffectRowOperation operation, void* context,
                                        int16_t y, int16_t x, int16_t count, uint32_t* row, uint32_t* kept,
                                        uint8_t changed_low)
{
    if (frame.on_floater) {
        std::memcpy(kept, row, size_t(count) * 4);
        operation(context, row, count, y, x, frame.target);
        (void)layer_blend_row_with_canvas(frame.layer, y, x, count, row, kept, changed_low);
        return;
    }
    int32_t i = 0;
    while (i < count) {
        const int kind = frame_selection_class(row[i]);
        const int32_t j = frame_selection_run_end(row, i + 1, count, kind);
        const int16_t run = int16_t(j - i);
        if (kind == 0) {
            operation(context, row + i, run, y, int16_t(x + i), frame.target);
        } else if (kind == 1) {
            std::memcpy(kept + i, row + i, size_t(run) * 4);
            operation(context, row + i, run, y, int16_t(x + i), frame.target);
            (void)layer_blend_row_with_canvas(frame.layer, y, int16_t(x + i), run, row + i, kept + i,
                                              changed_low);
        }
        i = j;
    }
}

// Where a frame's rows come from and go to: the target's colour plane, or a
// mask channel's values in the lowest byte of each word (with the colour row
// under them when blending: it gives the selection and transparency).
class FrameRowAccess {
  public:
    explicit FrameRowAccess(const EffectFrame& frame)
        : frame_(frame), mask_(frame_mask(frame)), offset_(frame_mask_offset(frame))
    {
    }
    uint8_t changed_low() const { return frame_.target == EffectFrameTarget::kColor ? 0 : 1; }
    void read(int16_t y, uint32_t* row) const
    {
        const int16_t x = frame_.rect.left;
        const int16_t width = int16_t(frame_.rect.right - frame_.rect.left);
        if (mask_ == nullptr || frame_.blend)
            (void)tile_grid_get_row(&frame_.layer->color_plane, y, x, width, row);
        if (mask_ != nullptr)
            mask_read_row_to_lane(mask_, int16_t(y + offset_.v), int16_t(x + offset_.h), width, row, 0);
    }
    void write(int16_t y, const uint32_t* row) const
    {
        const int16_t x = frame_.rect.left;
        const int16_t width = int16_t(frame_.rect.right - frame_.rect.left);
        if (mask_ != nullptr)
            mask_write_row_from_lane(mask_, int16_t(y + offset_.v), int16_t(x + offset_.h), width, row, 0);
        else
            (void)tile_grid_put_row(&frame_.layer->color_plane, y, x, width, row);
    }

  private:
    const EffectFrame& frame_;
    MaskRecord* mask_;
    OktPoint offset_;
};

// One row of the frame changed by the operation, through the selection when
// the frame blends.
void frame_change_row(const EffectFrame& frame, EffectRowOperation operation, void* context, int16_t y,
                      uint32_t* row, uint32_t* kept, uint8_t changed_low)
{
    const int16_t x = frame.rect.left;
    const int16_t width = int16_t(frame.rect.right - frame.rect.left);
    if (frame.blend)
        frame_change_row_through_selection(frame, operation, context, y, x, width, row, kept, changed_low);
    else
        operation(context, row, width, y, x, frame.target);
}

// A changed row as the pane shows it: a mask's values and a layer's
// transparency as grey.
void frame_row_to_preview(EffectFrameTarget target, const uint32_t* row, int32_t width, uint32_t* out)
{
    if (target == EffectFrameTarget::kColor) {
        std::memcpy(out, row, size_t(width) * 4);
        return;
    }
    const int shift = target == EffectFrameTarget::kMask ? 0 : 24;
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t grey = (row[i] >> shift) & 0xFFu;
        out[i] = (row[i] & 0xFF000000u) | grey << 16 | grey << 8 | grey;
    }
}

} // namespace

MaskRecord* effect_frame_mask(const EffectFrame& frame)
{
    return frame_mask(frame);
}

OktPoint effect_frame_mask_offset(const EffectFrame& frame)
{
    return frame_mask_offset(frame);
}

void effect_frame_row_to_preview(EffectFrameTarget target, const uint32_t* row, int32_t width, uint32_t* out)
{
    frame_row_to_preview(target, row, width, out);
}

EffectFrameTarget effect_frame_target_of(const ChannelNode* channel)
{
    if (channel == nullptr)
        return EffectFrameTarget::kColor;
    switch (channel->kind) {
    case kChannelKindUnused:
        return EffectFrameTarget::kTransparency;
    case kChannelKindDocumentMask:
    case kChannelKindFloaterMask:
    case kChannelKindLayerMask:
        return EffectFrameTarget::kMask;
    case kChannelKindComposite:
        return EffectFrameTarget::kColor;
    }
    return EffectFrameTarget::kColor;
}

bool effect_frame_scope(DocumentRecord* document, EffectFrameCommit commit, EffectFrame* out,
                        EffectFrameClip clip)
{
    if (document == nullptr)
        return false;
    uint8_t rect_only = 0, on_floater = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 0);
    EffectFrame frame;
    frame.document = document;
    frame.layer = document;
    FloaterRecord* floater = document->current_floater;
    if (on_floater && floater != nullptr) {
        if (floater->type == kFloaterGroup)
            return false;
        if (frame_needs_commit(floater)) {
            const bool converted = commit == EffectFrameCommit::kSilent ? commit_layers_to_image(floater)
                                                                        : confirm_commit_layer(floater);
            floater = document->current_floater;
            if (!converted || floater == nullptr || frame_needs_commit(floater))
                return false;
        }
        frame.layer = floater;
        frame.on_floater = true;
    }
    frame.blend = rect_only ? 0 : 1;
    if (clip == EffectFrameClip::kPicture) {
        OktRect area = frame.layer->operation_rect;
        if (frame.on_floater)
            OktOffsetRect(&area, frame.layer->h, frame.layer->v);
        const OktRect picture{0, 0, document->height, document->width};
        OktRect inside{};
        if (!OktSectRect(&area, &picture, &inside))
            return false;
        if (frame.on_floater)
            OktOffsetRect(&inside, int16_t(-frame.layer->h), int16_t(-frame.layer->v));
        frame.rect = inside;
        *out = frame;
        return true;
    }
    if (clip == EffectFrameClip::kChannel) {
        frame.channel = get_current_channel(document);
        frame.target = effect_frame_target_of(frame.channel);
        // The transparency is a layer's: on the canvas the colour is meant.
        if (frame.target == EffectFrameTarget::kTransparency && !frame.on_floater)
            frame.target = EffectFrameTarget::kColor;
        // A mask channel without its values has nothing to change.
        if (frame.target == EffectFrameTarget::kMask && frame_mask(frame) == nullptr)
            return false;
    }
    OktRect bounds{0, 0, frame.layer->height, frame.layer->width};
    OktRect clipped{};
    if (!OktSectRect(&frame.layer->operation_rect, &bounds, &clipped))
        return false;
    frame.rect = clipped;
    if (!frame_clip_to_layer_mask(&frame))
        return false;
    *out = frame;
    return true;
}

bool effect_frame_begin_undo(const EffectFrame& frame, int16_t label)
{
    const bool mask = frame.target == EffectFrameTarget::kMask;
    bool opened = false;
    if (frame.on_floater) {
        // A floater's mask step keeps the whole layer: a layer mask's
        // rectangle is not the floater's.
        opened = undo_begin_layer_area_ex(frame.document, mask ? nullptr : &frame.rect, mask ? 1 : 0, label);
    } else if (mask) {
        // A document mask's step keeps that mask's tiles over the rectangle.
        opened = undo_begin_canvas(frame.document, 1, label, frame.channel);
        if (opened && !undo_save_canvas_area(frame.document, &frame.rect, 1)) {
            undo_record_free(frame.document->undo_list.next);
            opened = false;
        }
    } else {
        opened = undo_begin_canvas_area_ex(frame.document, &frame.rect, 0, label);
    }
    if (!opened)
        return false;
    if (frame.target == EffectFrameTarget::kTransparency)
        if (UndoRecord* step = undo_newest_record())
            step->selection_step = 1;
    return true;
}

EffectFrameResult effect_frame_rows(const EffectFrame& frame, EffectRowOperation operation, void* context,
                                    int16_t progress_title)
{
    const int32_t width = frame.rect.right - frame.rect.left;
    const int32_t height = frame.rect.bottom - frame.rect.top;
    if (width <= 0 || height <= 0)
        return EffectFrameResult::kDone;
    FrameRows rows(width, frame.blend != 0);
    if (!rows.ok()) {
        alert_message(kFrameNoMemory);
        return EffectFrameResult::kNoMemory;
    }
    const FrameRowAccess access(frame);
    frame_watch_cursor();
    uint8_t title[256] = {};
    OktGetIndString(title, kGeneralMessagesList, progress_title);
    progress_begin(title);
    bool cancelled = false;
    for (int32_t y = frame.rect.top; y < frame.rect.bottom; ++y) {
        uint32_t* row = rows.row();
        access.read(int16_t(y), row);
        frame_change_row(frame, operation, context, int16_t(y), row, rows.kept(), access.changed_low());
        access.write(int16_t(y), row);
        const uint32_t reached =
            std::min<uint32_t>(uint32_t(y - frame.rect.top) * 0x10000u / uint32_t(height), 0xFFFF);
        if (progress_update(uint16_t(reached), 1)) {
            cancelled = true;
            break;
        }
    }
    progress_end();
    if (!cancelled)
        return EffectFrameResult::kDone;
    // Taken back at once and dropped: a cancelled command leaves no step to
    // redo and records nothing (not even the undo). The latch stays set.
    (void)undo_perform(1);
    user_cancelled = 1;
    picture_invalidate_rect(frame.document, frame_redraw_rect(frame));
    return EffectFrameResult::kCancelled;
}

void effect_frame_read_row(const EffectFrame& frame, int16_t y, uint32_t* row)
{
    FrameRowAccess(frame).read(y, row);
}

bool effect_frame_preview(const EffectFrame& frame, EffectRowOperation operation, void* context)
{
    FloaterRecord* layer = nullptr;
    OktRect visible{};
    effect_preview_visible_rect(&layer, &visible);
    uint32_t* out = effect_preview_load_source();
    if (out == nullptr || layer != frame.layer)
        return false;
    OktRect shown{};
    if (!OktSectRect(&visible, &frame.rect, &shown))
        return false;
    const int32_t width = shown.right - shown.left;
    FrameRows rows(width, frame.blend != 0);
    if (!rows.ok())
        return false;
    EffectFrame part = frame;
    part.rect = shown;
    const FrameRowAccess access(part);
    int32_t filled = 0;
    for (int32_t y = shown.top; y < shown.bottom; ++y, ++filled) {
        uint32_t* row = rows.row();
        access.read(int16_t(y), row);
        frame_change_row(part, operation, context, int16_t(y), row, rows.kept(), access.changed_low());
        frame_row_to_preview(frame.target, row, width, out);
        out += effect_preview_finish_row(out, width);
    }
    effect_preview_compose(out, filled);
    return true;
}

void effect_frame_draw_preview(const EffectFrame& frame, EffectRowOperation operation, void* context)
{
    frame_watch_cursor();
    if (!effect_frame_preview(frame, operation, context))
        effect_preview_show_source();
    OktInitCursor();
    effect_preview_draw();
}

void effect_frame_draw_preview_by(const EffectFrame& frame,
                                  bool (*run)(const EffectFrame& frame, const OktRect& shown))
{
    frame_watch_cursor();
    FloaterRecord* layer = nullptr;
    OktRect visible{}, shown{};
    effect_preview_visible_rect(&layer, &visible);
    if (layer != frame.layer || !OktSectRect(&visible, &frame.rect, &shown) || !run(frame, shown))
        effect_preview_show_source();
    OktInitCursor();
    effect_preview_draw();
}

OktRect effect_frame_grown(const EffectFrame& frame, const OktRect& rect, int32_t margin)
{
    return OktRect{int16_t(std::max<int32_t>(rect.top - margin, 0)),
                   int16_t(std::max<int32_t>(rect.left - margin, 0)),
                   int16_t(std::min<int32_t>(rect.bottom + margin, frame.layer->height)),
                   int16_t(std::min<int32_t>(rect.right + margin, frame.layer->width))};
}

void effect_frame_finish(const EffectFrame& frame)
{
    undo_close_step();
    picture_invalidate_rect(frame.document, frame_redraw_rect(frame));
    (void)set_picture_changed(&frame.document->changed, &kPictureChanged);
    update_menus();
}

EffectFrameResult run_effect_frame(int16_t label, int16_t progress_title, EffectRowOperation operation,
                                   void* context, EffectFrameCommit commit, bool* ran)
{
    if (ran != nullptr)
        *ran = false;
    EffectFrame frame;
    if (!effect_frame_scope(g_front_document, commit, &frame))
        return EffectFrameResult::kNoMemory;
    if (ran != nullptr)
        *ran = true;
    if (!effect_frame_begin_undo(frame, label)) {
        alert_message(kFrameNoMemory);
        return EffectFrameResult::kNoMemory;
    }
    const EffectFrameResult result = effect_frame_rows(frame, operation, context, progress_title);
    switch (result) {
    case EffectFrameResult::kDone:
        effect_frame_finish(frame);
        break;
    case EffectFrameResult::kNoMemory: {
        // No row changed: the empty step goes.
        UndoRecord* step = undo_newest_record();
        if (step != nullptr)
            undo_record_free(&step->link);
        break;
    }
    case EffectFrameResult::kCancelled:
        break;
    }
    return result;
}

bool run_effect(const EffectRoad& road, uint8_t from_script)
{
    EffectFrame frame;
    const bool silent = from_script && !road.confirm_always;
    if (!effect_frame_scope(g_front_document, silent ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk,
                            &frame, road.clip))
        return false;
    if (!from_script && road.dialog != nullptr && !road.dialog(frame))
        return false;
    if (road.adjust != nullptr)
        road.adjust(&frame);
    if (OktWindowRecord* window = front_document_window())
        OktSetPort(window);
    user_cancelled = 0;
    if (road.prepare != nullptr)
        road.prepare(road.context);
    if (!effect_frame_begin_undo(frame, road.token)) {
        alert_message(kFrameNoMemory);
        return false;
    }
    switch (effect_frame_rows(frame, road.operation, road.context, road.progress_title)) {
    case EffectFrameResult::kDone:
        effect_frame_finish(frame);
        if (road.record != nullptr)
            road.record();
        return true;
    case EffectFrameResult::kNoMemory:
        // No row changed: the empty step goes and nothing is recorded.
        if (UndoRecord* step = undo_newest_record())
            undo_record_free(&step->link);
        return false;
    case EffectFrameResult::kCancelled:
        user_cancelled = 0;
        return false;
    }
    return false;
}
