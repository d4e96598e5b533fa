// The image processor: the settings, the apply routine over the blur engine
// or the aperture filter, and the command routine.
#include "effects/image_processor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "effects/aperture_filter.h"
#include "effects/blur_engine.h"
#include "effects/effect_frame.h"
#include "layers/mask_records.h"
#include "layers/selection_state.h"
#include "platform/okt_cursors.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/float_grid.h"
#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

int16_t ip_operation = 0;
int16_t ip_aperture_type = 0;
float ip_amount = 3.0f;
float ip_highlight = 1.0f;
float ip_shadow = 1.0f;
uint8_t ip_sharpen_red = 1, ip_sharpen_green = 1, ip_sharpen_blue = 1;

namespace {

constexpr int16_t kImageProcessorNoMemory = 11; // message of string list 1

// The aperture filter's focus kind of each operation.
int16_t image_processor_focus_kind(int16_t operation)
{
    return operation == kImageProcessorSharpen    ? kFocusSharpen
           : operation == kImageProcessorHighpass ? kFocusHighpass
                                                  : kFocusSoften;
}

// Whether the target's colour is weighted by opacity: a layer whose mask is
// in use, preserve transparency off, the colour itself current.
bool image_processor_weighted(const EffectFrame& frame)
{
    return frame.on_floater && frame.layer->mask_in_use != 0 && get_preserve_transparency() == 0 &&
           frame.target == EffectFrameTarget::kColor;
}

// The run's progress, passed on only when the bar would move: the passes
// report every line, far more often than the bar has steps.
uint16_t g_ip_progress_shown = 0;

void image_processor_progress(float fraction)
{
    const uint16_t value = kernel_progress_value(fraction);
    if (value == g_ip_progress_shown)
        return;
    g_ip_progress_shown = value;
    (void)kernel_progress(fraction);
}

uint8_t image_processor_copy_progress(float fraction)
{
    image_processor_progress(fraction);
    return 0;
}

// The planes of a type-0 run (the target's size, uniform until written):
// the passes' scratch and the unprocessed pixels; freed with the run.
class ImageProcessorPlanes {
  public:
    ImageProcessorPlanes(const FloaterRecord* target, bool bytes)
    {
        const int16_t columns = int16_t(bytes ? (target->width + 3) / 4 : target->width);
        const uint32_t fill = bytes ? 0xFFFFFFFFu : 0xFF000000u;
        ok_ = tile_grid_init(&scratch, nullptr, columns, target->height, fill, kElementPacked, 1, 0.0, 0.0);
        ok_ =
            ok_ && tile_grid_init(&copy, nullptr, columns, target->height, fill, kElementPacked, 1, 0.0, 0.0);
    }
    ~ImageProcessorPlanes()
    {
        tile_grid_free(&scratch);
        tile_grid_free(&copy);
    }
    ImageProcessorPlanes(const ImageProcessorPlanes&) = delete;
    ImageProcessorPlanes& operator=(const ImageProcessorPlanes&) = delete;
    bool ok() const { return ok_; }
    TileGrid scratch{};
    TileGrid copy{};

  private:
    bool ok_ = false;
};

// Where a type-0 run reads and writes: the target's colour plane, or a mask
// channel's grid (its values in lane 0, the colour row under them).
struct ImageProcessorAccess {
    const EffectFrame& frame;
    MaskRecord* mask;
    OktPoint offset; // target coordinates plus this are the mask grid's

    TileGrid* plane() const { return mask != nullptr ? &mask->mask_pixels : &frame.layer->color_plane; }
    OktRect plane_rect(const OktRect& r) const
    {
        return OktRect{int16_t(r.top + offset.v), int16_t(r.left + offset.h), int16_t(r.bottom + offset.v),
                       int16_t(r.right + offset.h)};
    }
    // The processed row: the colour, with the mask's values in lane 0.
    void ReadProcessed(int32_t y, int32_t x, int32_t count, uint32_t* row) const
    {
        (void)tile_grid_get_row(&frame.layer->color_plane, int16_t(y), int16_t(x), int16_t(count), row);
        if (mask != nullptr)
            (void)tile_grid_get_byte_row_to_lane(&mask->mask_pixels, int16_t(y + offset.v),
                                                 int16_t(x + offset.h), int16_t(count), row, 0, 0);
    }
    // The unprocessed row from the copy plane (the colour row under a mask's).
    void ReadUnprocessed(TileGrid* copy, int32_t y, int32_t x, int32_t count, uint32_t* row) const
    {
        if (mask == nullptr) {
            (void)tile_grid_get_row(copy, int16_t(y), int16_t(x), int16_t(count), row);
            return;
        }
        (void)tile_grid_get_row(&frame.layer->color_plane, int16_t(y), int16_t(x), int16_t(count), row);
        (void)tile_grid_get_byte_row_to_lane(copy, int16_t(y + offset.v), int16_t(x + offset.h),
                                             int16_t(count), row, 0, 0);
    }
    void Write(int32_t y, int32_t x, int32_t count, const uint32_t* row) const
    {
        if (mask != nullptr)
            (void)tile_grid_put_byte_row_from_lane(&mask->mask_pixels, int16_t(y + offset.v),
                                                   int16_t(x + offset.h), int16_t(count), row, 0, 0);
        else
            (void)tile_grid_put_row(&frame.layer->color_plane, int16_t(y), int16_t(x), int16_t(count), row);
    }
};

// One operation of the blur engine over `e` (plane coordinates).
bool image_processor_process(BlurContext* context, const EffectFrame& frame,
                             const ImageProcessorAccess& access, ImageProcessorPlanes* planes,
                             const OktRect& e, BlurProgress hook)
{
    FloaterRecord* picture = frame.layer;
    TileGrid* plane = access.plane();
    TileGrid* scratch = &planes->scratch;
    TileGrid* copy = &planes->copy;
    const bool mask = access.mask != nullptr;
    const bool transparency = frame.target == EffectFrameTarget::kTransparency;
    switch (ip_operation) {
    case kImageProcessorSharpen:
        if (transparency)
            return context->SharpenTransparency(picture, plane, scratch, copy, e, ip_amount, ip_highlight,
                                                ip_shadow, hook);
        if (mask)
            return context->SharpenMask(picture, plane, scratch, copy, e, ip_amount, ip_highlight, ip_shadow,
                                        hook);
        return context->Sharpen(picture, plane, scratch, copy, e, ip_amount, ip_highlight, ip_shadow,
                                ip_sharpen_red != 0, ip_sharpen_green != 0, ip_sharpen_blue != 0, hook,
                                false);
    case kImageProcessorHighpass:
        if (transparency)
            return context->HighPassTransparency(picture, plane, scratch, copy, e, ip_amount, hook);
        if (mask)
            return context->HighPassMask(picture, plane, scratch, copy, e, ip_amount, hook);
        return context->HighPass(picture, plane, scratch, copy, e, ip_amount, hook, false);
    default:
        if (transparency)
            return context->RunTransparency(picture, plane, scratch, e, ip_amount, hook);
        if (mask)
            return context->RunMask(picture, plane, scratch, e, ip_amount, hook);
        if (image_processor_weighted(frame))
            return context->RunWeighted(picture, plane, scratch, e, ip_amount, hook);
        return context->Run(picture, plane, scratch, e, ip_amount, hook, false);
    }
}

// The final pass of a real run: every row of `e` mixed with its unprocessed
// row through the selection (only when the document has one: otherwise the
// processed rows stand as they are).
void image_processor_final_pass(const EffectFrame& frame, const ImageProcessorAccess& access, TileGrid* copy,
                                const OktRect& e, uint8_t whole_word)
{
    uint8_t is_rect = 0;
    if (!doc_has_selection(frame.document, &is_rect))
        return;
    const int32_t width = e.right - e.left, height = e.bottom - e.top;
    const std::unique_ptr<uint32_t[]> processed(new (std::nothrow) uint32_t[size_t(width)]);
    const std::unique_ptr<uint32_t[]> unprocessed(new (std::nothrow) uint32_t[size_t(width)]);
    if (!processed || !unprocessed) {
        alert_message(kImageProcessorNoMemory);
        return;
    }
    for (int32_t y = e.top; y < e.bottom; ++y) {
        access.ReadProcessed(y, e.left, width, processed.get());
        access.ReadUnprocessed(copy, y, e.left, width, unprocessed.get());
        (void)layer_blend_row_with_canvas(frame.layer, int16_t(y), e.left, int16_t(width), processed.get(),
                                          unprocessed.get(), whole_word);
        access.Write(y, e.left, width, processed.get());
        image_processor_progress(float(y - e.top) / float(height));
    }
}

// The preview's rows of `rect`, blended as a run would blend them.
void image_processor_preview_rows(const EffectFrame& frame, const ImageProcessorAccess& access,
                                  TileGrid* copy, const OktRect& rect, uint8_t whole_word, uint32_t* row,
                                  uint32_t* kept, uint32_t* out)
{
    const int32_t width = rect.right - rect.left;
    int32_t filled = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y, ++filled) {
        access.ReadProcessed(y, rect.left, width, row);
        if (frame.blend) {
            access.ReadUnprocessed(copy, y, rect.left, width, kept);
            (void)layer_blend_row_with_canvas(frame.layer, int16_t(y), rect.left, int16_t(width), row, kept,
                                              whole_word);
        }
        effect_frame_row_to_preview(frame.target, row, width, out);
        out += effect_preview_finish_row(out, width);
    }
    effect_preview_compose(out, filled);
}

uint8_t image_processor_apply_engine(const EffectFrame& frame, const OktRect& rect, uint8_t preview)
{
    const int32_t width = rect.right - rect.left;
    if (width <= 0 || rect.bottom <= rect.top)
        return 1;
    const ImageProcessorAccess access{frame, effect_frame_mask(frame), effect_frame_mask_offset(frame)};
    if (frame.target == EffectFrameTarget::kMask && access.mask == nullptr)
        return 1;
    BlurContext context;
    context.Init();
    struct ContextRelease {
        BlurContext* c;
        ~ContextRelease() { c->Free(); }
    } release{&context};
    ImageProcessorPlanes planes(frame.layer, access.mask != nullptr);
    const std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(width)]);
    const std::unique_ptr<uint32_t[]> kept(new (std::nothrow) uint32_t[size_t(width)]);
    // Without its planes or rows the run ends silently, the picture as it was.
    if (!planes.ok() || !row || !kept)
        return 1;
    uint32_t* out = nullptr;
    BlurProgress hook = nullptr;
    if (preview) {
        out = effect_preview_load_source();
        if (out == nullptr)
            return 1;
    } else {
        if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
            OktSetCursor(watch);
        uint8_t title[256] = {};
        OktGetIndString(title, kGeneralMessagesList, kImageProcessorProgressTitle);
        progress_begin(title);
        hook = image_processor_progress;
    }
    kernel_progress_scale = 1.0f / 3.0f;
    kernel_progress_offset = 0.0f;
    g_ip_progress_shown = 0;
    const OktRect e = effect_frame_grown(frame, rect, int32_t(std::trunc(ip_amount)));
    const OktRect plane_e = access.plane_rect(e);
    const uint8_t bytes = access.mask != nullptr ? 1 : 0;
    // The unprocessed pixels of E, which the preview gives back to the
    // picture and the selection's mix blends with (unused otherwise).
    uint8_t is_rect = 0;
    if (preview || doc_has_selection(frame.document, &is_rect))
        (void)grid_copy_rect(access.plane(), &planes.copy, plane_e,
                             hook != nullptr ? image_processor_copy_progress : nullptr, bytes);
    kernel_progress_offset += 1.0f / 3.0f;
    (void)image_processor_process(&context, frame, access, &planes, plane_e, hook);
    kernel_progress_offset += 1.0f / 3.0f;
    const uint8_t whole_word =
        image_processor_weighted(frame) || frame.target == EffectFrameTarget::kTransparency ? 1 : 0;
    if (preview) {
        image_processor_preview_rows(frame, access, &planes.copy, rect, whole_word, row.get(), kept.get(),
                                     out);
        // The picture exactly as before the preview.
        (void)grid_copy_rect(&planes.copy, access.plane(), plane_e, nullptr, bytes);
        return 1;
    }
    image_processor_final_pass(frame, access, &planes.copy, e, whole_word);
    progress_end();
    return 1;
}

} // namespace

void image_processor_reset_settings()
{
    ip_operation = 0;
    ip_aperture_type = 0;
    ip_amount = 3.0f;
    ip_highlight = 1.0f;
    ip_shadow = 1.0f;
    ip_sharpen_red = ip_sharpen_green = ip_sharpen_blue = 1;
}

int16_t image_processor_dialog_id(int16_t operation)
{
    return int16_t(534 + std::clamp<int16_t>(operation, 0, 2));
}

int16_t image_processor_undo_label(int16_t operation)
{
    return operation == kImageProcessorSharpen ? 20 : operation == kImageProcessorHighpass ? 22 : 21;
}

uint8_t image_processor_apply(const EffectFrame& frame, const OktRect& rect, uint8_t preview)
{
    if (ip_aperture_type == kImageProcessorAperture)
        return focus_filter_run(image_processor_focus_kind(ip_operation), frame.layer, rect, ip_amount,
                                ip_highlight, ip_shadow, frame.blend, preview);
    return image_processor_apply_engine(frame, rect, preview);
}

void image_processor(int16_t operation, uint8_t from_script)
{
    EffectFrame frame;
    if (!effect_frame_scope(g_front_document,
                            from_script ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk, &frame))
        return;
    ip_operation = operation;
    if (!from_script && !image_processor_dialog(frame))
        return;
    if (OktWindowRecord* window = front_document_window())
        OktSetPort(window);
    user_cancelled = 0;
    const bool grows = (frame.on_floater && frame.layer->mask_in_use != 0 &&
                        frame.target == EffectFrameTarget::kColor && get_preserve_transparency() == 0) ||
                       frame.target == EffectFrameTarget::kTransparency;
    EffectFrame step = frame;
    if (operation == kImageProcessorSoften && grows)
        step.rect = effect_frame_grown(frame, frame.rect, blur_reach(ip_amount));
    // The run grows only without a selection; the step always.
    uint8_t is_rect = 0;
    EffectFrame run = step;
    if (doc_has_selection(frame.document, &is_rect))
        run.rect = frame.rect;
    if (!effect_frame_begin_undo(step, image_processor_undo_label(operation))) {
        alert_message(kImageProcessorNoMemory);
        return;
    }
    UndoRecord* opened = undo_newest_record();
    const uint8_t done = image_processor_apply(run, run.rect, 0);
    if (!done || user_cancelled) {
        // Whatever was written goes with the step; a filter that took its
        // own step back already has left an older one newest.
        if (undo_newest_record() == opened)
            (void)undo_perform(1);
        user_cancelled = 0;
        return;
    }
    if (step.on_floater && grows)
        layer_update_bounds(step.layer, 0);
    effect_frame_finish(step);
    image_processor_record();
}

void bind_image_processor_commands()
{
    bind_command_routine("focus_effect_dialog", [](const CommandCall& call) {
        int operation = 0;
        if (call.row.arguments == nullptr || std::sscanf(call.row.arguments, "%d", &operation) != 1)
            operation = 0;
        image_processor(int16_t(std::clamp(operation, 0, 2)), 0);
        return true;
    });
}
