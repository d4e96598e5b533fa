// The focus effects' command routines: the scope, the growth of a layer's
// area, the undo step, the aperture filter's run, the finish and the token.
#include "effects/focus_effects.h"

#include <cmath>

#include "effects/aperture_filter.h"
#include "effects/effect_frame.h"
#include "layers/selection_state.h"
#include "platform/okt_geometry.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "script/command_dispatch.h"
#include "script/token_payload.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "toolkit/user_abort.h"

float soften_radius = 0.0f;
float highpass_radius = 0.0f;
float sharpen_radius = 0.0f, sharpen_highlight = 0.0f, sharpen_shadow = 0.0f;
float motion_blur_radius = 10.0f, motion_blur_angle = 0.0f, motion_blur_thinness = 0.1f;

namespace {

// One focus effect's own values on the common road.
struct FocusEffect {
    int16_t kind = kFocusSoften;
    int16_t token = 0;
    float radius = 0.0f, a = 1.0f, b = 1.0f;
    void (*record)() = nullptr;
};

// `r` grown by m on every side and clipped to `limit`.
OktRect grown_within(OktRect r, int16_t m, const OktRect& limit)
{
    OktInsetRect(&r, int16_t(-m), int16_t(-m));
    OktRect clipped{};
    (void)OktSectRect(&r, &limit, &clipped);
    return clipped;
}

// The layer's rectangles grown by m so that a blurred edge has room beyond
// its old area: its operation rectangle and bounds within its extent, the
// document's operation rectangle within the document.
void grow_layer_area(DocumentRecord* document, FloaterRecord* layer, int16_t m)
{
    const OktRect extent{0, 0, layer->height, layer->width};
    layer->operation_rect = grown_within(layer->operation_rect, m, extent);
    OktRect on_canvas = extent;
    OktOffsetRect(&on_canvas, layer->h, layer->v);
    layer->bounds = grown_within(layer->bounds, m, on_canvas);
    const OktRect picture{0, 0, document->height, document->width};
    document->operation_rect = grown_within(document->operation_rect, m, picture);
}

// Soften's growth: on a masked layer whose colour is softened (preserve
// transparency off), or on the layer's transparency.
bool soften_grows(const EffectFrame& frame)
{
    if (!frame.on_floater)
        return false;
    if (frame.target == EffectFrameTarget::kTransparency)
        return true;
    return frame.layer->mask_in_use && frame.target == EffectFrameTarget::kColor &&
           !get_preserve_transparency();
}

void focus_run(const FocusEffect& effect, EffectFrame frame)
{
    DocumentRecord* document = frame.document;
    uint8_t rectangular = 0;
    const bool selection = doc_has_selection(document, &rectangular);
    const int16_t m = int16_t(std::min(std::ceil(effect.radius), 32000.0f));
    bool update_bounds = false;
    if (effect.kind == kFocusSoften && soften_grows(frame)) {
        if (!selection)
            frame.rect = grown_within(frame.rect, m, OktRect{0, 0, frame.layer->height, frame.layer->width});
        grow_layer_area(document, frame.layer, m);
        update_bounds = true;
    } else if (effect.kind == kFocusMotionBlur && frame.on_floater) {
        grow_layer_area(document, frame.layer, m);
        frame.rect = frame.layer->operation_rect;
        update_bounds = true;
    }
    if (OktWindowRecord* window = front_document_window())
        OktSetPort(window);
    if (!effect_frame_begin_undo(frame, effect.token))
        return;
    UndoRecord* step = undo_newest_record();
    if (!focus_filter_run(effect.kind, frame.layer, frame.rect, effect.radius, effect.a, effect.b,
                          frame.blend, 0)) {
        // Out of memory nothing was written: the empty step goes. A cancel
        // has taken back its rows and dropped the step already.
        if (step != nullptr && undo_newest_record() == step)
            undo_record_free(&step->link);
        user_cancelled = 0;
        return;
    }
    if (update_bounds)
        layer_update_bounds(frame.layer, 0);
    effect_frame_finish(frame);
    effect.record();
    user_cancelled = 0;
}

// The road of the three script-only effects: the scope (a layer to convert
// converted silently), the run, the token.
void focus_script_effect(const FocusEffect& effect, uint8_t from_script)
{
    EffectFrame frame;
    if (!effect_frame_scope(g_front_document,
                            from_script ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk, &frame))
        return;
    user_cancelled = 0;
    focus_run(effect, frame);
}

void focus_record_values(int16_t token, std::initializer_list<float> values)
{
    ScriptTokenSink sink(nullptr);
    bool ok = sink.header(token, 0, int32_t(kScriptTokenHeaderSize + 4 * values.size()));
    for (float v : values)
        ok = ok && sink.put(&v, sizeof v, kItemLong32);
}

} // namespace

void soften_effect(uint8_t from_script)
{
    focus_script_effect({kFocusSoften, kSoftenToken, soften_radius, 1.0f, 1.0f, soften_record}, from_script);
}

void highpass_effect(uint8_t from_script)
{
    focus_script_effect({kFocusHighpass, kHighpassToken, highpass_radius, 1.0f, 1.0f, highpass_record},
                        from_script);
}

void sharpen_effect(uint8_t from_script)
{
    focus_script_effect(
        {kFocusSharpen, kSharpenToken, sharpen_radius, sharpen_highlight, sharpen_shadow, sharpen_record},
        from_script);
}

void motion_blur(uint8_t from_script)
{
    EffectFrame frame;
    if (!effect_frame_scope(g_front_document,
                            from_script ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk, &frame))
        return;
    // On a layer any selection of the document blends, rectangular or not.
    if (frame.on_floater) {
        uint8_t rectangular = 0;
        frame.blend = doc_has_selection(frame.document, &rectangular) ? 1 : 0;
    }
    if (!from_script &&
        !focus_dialog(frame, &motion_blur_radius, &motion_blur_angle, &motion_blur_thinness, frame.blend))
        return;
    user_cancelled = 0;
    focus_run({kFocusMotionBlur, kMotionBlurToken, motion_blur_radius, motion_blur_angle,
               motion_blur_thinness, motion_blur_record},
              frame);
}

void soften_record()
{
    focus_record_values(kSoftenToken, {soften_radius});
}

void highpass_record()
{
    focus_record_values(kHighpassToken, {highpass_radius});
}

void sharpen_record()
{
    focus_record_values(kSharpenToken, {sharpen_radius, sharpen_highlight, sharpen_shadow});
}

void motion_blur_record()
{
    focus_record_values(kMotionBlurToken, {motion_blur_radius, motion_blur_angle, motion_blur_thinness});
}

void bind_focus_effects_commands()
{
    bind_command_routine("motion_blur", [](const CommandCall&) {
        motion_blur(0);
        return true;
    });
}
