// The Color Mask and Color Select dialog (139) and the run it starts: the
// target, the new mask channel of Color Mask, the six sliders, invert, the
// dropper over the picture and the preview pane, then one undo step.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "color/color_mask.h"
#include "color/current_colors.h"
#include "effects/effect_frame.h"
#include "layers/channel_list.h"
#include "layers/channel_list_internal.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "layers/selection_marquee.h"
#include "layers/selection_state.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/layer_stack_sampling.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/selection_services.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/app_cursors.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kMaskSliderLabels = 2;
constexpr int16_t kMaskSliderCount = 6;
constexpr int16_t kMaskModeAfterSelect = 2;
constexpr int16_t kMaskFillSource = 1;
constexpr int16_t kMaskDropperCursor = 204;
constexpr int16_t kMaskAskMaskNoMemory = kColorMaskNoMemory;

// Where a run applies: the layer (the document itself for the canvas), its
// rectangle in its own coordinates and the same in picture coordinates.
struct MaskScope {
    DocumentRecord* document = nullptr;
    FloaterRecord* layer = nullptr;
    OktRect rect{};
    OktRect picture_rect{};
    bool on_floater = false;
};

// The mask Color Mask made in step 2, taken away again when it is not kept.
struct NewMask {
    MaskRecord* mask = nullptr;
    ChannelNode* node = nullptr;
};

struct MaskDialogState {
    OktDialogRecord* dialog = nullptr;
    DialogSlider* sliders[kMaskSliderCount] = {};
    OktFixed values[kMaskSliderCount] = {};
    MaskScope scope;
    uint8_t make_selection = 0;
};
MaskDialogState g_mask_dialog;

// Frees the weight tables on every way out of a command.
struct WeightTablesGuard {
    WeightTablesGuard() = default;
    WeightTablesGuard(const WeightTablesGuard&) = delete;
    WeightTablesGuard& operator=(const WeightTablesGuard&) = delete;
    ~WeightTablesGuard() { free_color_weights(); }
};

// Step 1: the target; a floater of another kind is made an image layer
// first (asking unless replaying), a group or a refusal ends the command.
bool mask_scope(DocumentRecord* document, bool replaying, MaskScope* out)
{
    EffectFrame frame;
    if (!effect_frame_scope(document, replaying ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk,
                            &frame, EffectFrameClip::kPicture))
        return false;
    MaskScope scope;
    scope.document = frame.document;
    scope.layer = frame.layer;
    scope.on_floater = frame.on_floater;
    scope.rect = frame.rect;
    scope.picture_rect = frame.rect;
    if (scope.on_floater)
        OktOffsetRect(&scope.picture_rect, scope.layer->h, scope.layer->v);
    *out = scope;
    return true;
}

// Step 2: a new document mask, listed. It becomes the current channel when
// the run starts: while the dialog is up the preview reads the picture,
// which it would not with a mask current (it would show the new mask).
bool make_new_mask(DocumentRecord* document, NewMask* out)
{
    MaskRecord* mask = add_user_mask(document, document, nullptr);
    if (mask == nullptr)
        return false;
    ChannelNode* node = add_channel_node(document, document, kChannelKindDocumentMask, mask->mask_name, mask);
    if (node == nullptr) {
        remove_user_mask(document, mask);
        alert_message(kMaskAskMaskNoMemory);
        return false;
    }
    fill_mask_from_source(document, node, kMaskFillSource);
    channel_list::redraw_channel_list();
    *out = NewMask{mask, node};
    return true;
}

void remove_new_mask(DocumentRecord* document, const NewMask& made)
{
    if (made.node != nullptr)
        remove_channel_node(document, made.node);
    if (made.mask != nullptr)
        remove_user_mask(document, made.mask);
    select_channel(document, get_channel_by_row(document, 0));
    set_mask_view_flags();
    picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
}

// ---- the dialog

void slider_values_from_settings(OktFixed* values)
{
    const ColorMaskSettings& s = color_mask_settings();
    const double from[kMaskSliderCount] = {s.hue_extent,  s.hue_feather,  s.sat_extent,
                                           s.sat_feather, s.light_extent, s.light_feather};
    for (int i = 0; i < kMaskSliderCount; ++i)
        values[i] = OktFixed(std::lround(from[i] * 65536.0));
}

void settings_from_slider_values(const OktFixed* values)
{
    ColorMaskSettings& s = color_mask_settings();
    double* to[kMaskSliderCount] = {&s.hue_extent,  &s.hue_feather,  &s.sat_extent,
                                    &s.sat_feather, &s.light_extent, &s.light_feather};
    for (int i = 0; i < kMaskSliderCount; ++i)
        *to[i] = double(values[i]) / 65536.0;
}

void mask_draw_preview_item(OktDialogRecord*, int16_t)
{
    const MaskScope& scope = g_mask_dialog.scope;
    if (!color_mask_apply(scope.layer, scope.rect, g_mask_dialog.make_selection, 1))
        effect_preview_show_source();
    effect_preview_draw();
}

DialogSlider* slider_of_item(int16_t item)
{
    const int index = item - kColorMaskItemHueExtent;
    if (index < 0 || index >= kMaskSliderCount)
        return nullptr;
    return g_mask_dialog.sliders[index];
}

void mask_draw_slider_item(OktDialogRecord*, int16_t item)
{
    if (DialogSlider* slider = slider_of_item(item))
        slider_draw(slider, nullptr, slider->position);
}

// A slider moved: the settings follow, the weights and the preview too.
void mask_slider_changed(DialogSlider*)
{
    settings_from_slider_values(g_mask_dialog.values);
    color_mask_set_weights();
    effect_preview_invalidate();
}

void mask_show_invert(OktDialogRecord* dialog)
{
    if (OktControl* box = dialog_item_control(dialog, kColorMaskItemInvert))
        OktSetControlValue(box, color_mask_settings().invert ? 1 : 0);
}

// The picture point under a global point in the front document's window,
// false elsewhere.
bool point_over_front_picture(OktPoint global, DocumentRecord** document, OktPoint* picture_point)
{
    DocumentRecord* front = front_document();
    OktWindowRecord* window = front_document_window();
    if (front == nullptr || window == nullptr)
        return false;
    OktWindowRecord* hit = nullptr;
    if (OktFindWindow(global, &hit) != kOktInContent || hit != window)
        return false;
    const OktPoint p = picture_window_to_picture_point(*front, OktGlobalToLocalIn(window, global));
    if (p.h < 0 || p.v < 0 || p.h >= front->width || p.v >= front->height)
        return false;
    *document = front;
    *picture_point = p;
    return true;
}

// The dropper: the composited pixel becomes the primary colour and the
// selection colour.
void take_selection_color(DocumentRecord* document, OktPoint p)
{
    const uint32_t rgb = composite_pixel(document, p.h, p.v) & 0x00FFFFFFu;
    store_slot_color(true, rgb);
    if (primary_slot_active())
        apply_current_color(kApplyPrimary);
    color_mask_settings().color = rgb;
    color_mask_set_weights();
    effect_preview_invalidate();
}

bool mask_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    DocumentRecord* document = nullptr;
    OktPoint p{};
    if (event != nullptr && event->what == kOktMouseDown &&
        point_over_front_picture(event->where, &document, &p)) {
        take_selection_color(document, p);
        return false;
    }
    if (effect_preview_filter(dialog, event, item))
        return true;
    if (event != nullptr && event->what == kOktNullEvent &&
        point_over_front_picture(event->where, &document, &p))
        if (const OktCursor* dropper = load_cursor(kMaskDropperCursor))
            OktSetCursor(dropper);
    return standard_dialog_filter(dialog, event, item);
}

// The dialog's own parts, let go when it closes.
void mask_release_dialog()
{
    for (DialogSlider*& slider : g_mask_dialog.sliders)
        slider_dispose(slider);
    g_mask_dialog = MaskDialogState{};
}

void make_sliders(OktDialogRecord* dialog)
{
    static constexpr int16_t kLabels[kMaskSliderCount] = {
        kColorMaskHueExtentLabel,  kColorMaskHueFeatherLabel,  kColorMaskSatExtentLabel,
        kColorMaskSatFeatherLabel, kColorMaskLightExtentLabel, kColorMaskLightFeatherLabel};
    slider_values_from_settings(g_mask_dialog.values);
    for (int16_t i = 0; i < kMaskSliderCount; ++i) {
        const int16_t item = int16_t(kColorMaskItemHueExtent + i);
        OktRect box{};
        OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
        OktSetDialogItem(dialog, item, kOktUserItem, &mask_draw_slider_item, &box);
        uint8_t label[256] = {};
        OktGetIndString(label, kMaskSliderLabels, kLabels[i]);
        char text[256];
        const OktFixed maximum = i % 2 == 0 ? 2 * 0x10000 : 0x10000;
        g_mask_dialog.sliders[i] =
            slider_new(box, 0, maximum, &g_mask_dialog.values[i], dialog, mask_slider_changed,
                       pstr_to_cstr(label, text), format_real2_value, 0x10000 / 256, true);
    }
}

// Steps 4 to 6; true with the settings stored for OK.
bool run_mask_dialog(const MaskScope& scope, uint8_t make_selection)
{
    ColorMaskSettings& settings = color_mask_settings();
    const ColorMaskSettings saved = settings;
    EffectDialogFrame frame(kDialogColorMask, &mask_release_dialog);
    OktDialogRecord* dialog = frame.get();
    if (dialog == nullptr) {
        alert_message(kColorMaskNoMemory);
        return false;
    }
    g_mask_dialog.dialog = dialog;
    g_mask_dialog.scope = scope;
    g_mask_dialog.make_selection = make_selection;

    uint8_t title[256] = {};
    OktGetIndString(title, kColorMaskTitleList, make_selection ? kColorMaskTitleSelect : kColorMaskTitleMask);
    if (title[0] != 0)
        OktSetWTitle(dialog, title);

    settings.color = primary_slot.rgb & 0x00FFFFFFu;
    if (!alloc_color_weights()) {
        alert_message(kColorMaskNoMemory);
        return false;
    }
    color_mask_set_weights();

    effect_preview_open_in_item(dialog, kColorMaskItemPreview, &mask_draw_preview_item, scope.layer,
                                scope.rect, 0, make_selection ? 0 : 1);
    make_sliders(dialog);
    mask_show_invert(dialog);

    OktInitCursor();
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    disable_menus_for_modal(true);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(mask_filter, &item);
        if (item == kColorMaskItemOk) {
            settings_from_slider_values(g_mask_dialog.values);
            return true;
        }
        if (item == kColorMaskItemCancel || item <= 0) {
            settings = saved;
            return false;
        }
        if (item == kColorMaskItemInvert) {
            settings.invert = !settings.invert;
            mask_show_invert(dialog);
            color_mask_set_weights();
            effect_preview_invalidate();
        } else if (DialogSlider* slider = slider_of_item(item)) {
            slider_track_item_press(slider);
        }
    }
}

// ---- step 7

// Opens the selection's step; `opened` tells whether a record was made (not
// with undo off), so that a cancel takes back this step and no earlier one.
bool mask_begin_selection_step(const MaskScope& scope, bool* opened)
{
    const UndoRecord* before = undo_newest_record();
    if (!undo_begin_canvas_with_paths(scope.document, &scope.picture_rect, kColorMaskUndoLabel)) {
        alert_message(kColorMaskNoMemory);
        return false;
    }
    *opened = undo_newest_record() != before;
    clear_marquee();
    return true;
}

void mask_finish(const MaskScope& scope, uint8_t make_selection)
{
    DocumentRecord* document = scope.document;
    // The mode switch shows the marquee, which traces the mask: only once
    // the new selection is in it.
    if (make_selection) {
        set_mask_mode(kMaskModeAfterSelect);
        update_selection_marquee(&scope.picture_rect);
    } else
        picture_invalidate_rect(document, scope.picture_rect);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    color_mask_record(make_selection);
    update_menus();
    undo_close_step();
}

void mask_apply(const MaskScope& scope, uint8_t make_selection, const NewMask& made)
{
    DocumentRecord* document = scope.document;
    user_cancelled = 0;
    if (color_weight_tables() == nullptr) {
        if (!alloc_color_weights()) {
            alert_message(kColorMaskNoMemory);
            if (!make_selection)
                remove_new_mask(document, made);
            return;
        }
        color_mask_set_weights();
    }
    bool step_opened = false;
    if (make_selection) {
        if (!mask_begin_selection_step(scope, &step_opened))
            return;
    } else {
        deselect(document);
        select_channel(document, made.node);
    }
    const bool finished = color_mask_apply(scope.layer, scope.rect, make_selection, 0);
    if (!finished) {
        // What the run wrote into the selection goes back at once, and the
        // step with it, not kept for Redo: a stopped run leaves nothing. A
        // new mask's step opens only after its run, so for a mask nothing is
        // undone and the mask goes whole.
        if (step_opened)
            (void)undo_perform(1);
        if (!make_selection)
            remove_new_mask(document, made);
        else
            picture_invalidate_rect(document, scope.picture_rect);
        user_cancelled = 0;
        return;
    }
    if (!make_selection &&
        !undo_begin_mask_added(document, document, made.mask, kColorMaskNewMaskUndoLabel)) {
        alert_message(kColorMaskUndoFailedAlert);
        remove_new_mask(document, made);
        return;
    }
    mask_finish(scope, make_selection);
}

} // namespace

void color_mask_dialog(uint8_t without_dialog, uint8_t make_selection)
{
    WeightTablesGuard tables;
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    deselect(document);
    MaskScope scope;
    if (!mask_scope(document, without_dialog != 0, &scope))
        return;
    NewMask made;
    if (!make_selection && !make_new_mask(document, &made))
        return;
    if (!without_dialog && !run_mask_dialog(scope, make_selection)) {
        if (!make_selection)
            remove_new_mask(document, made);
        return;
    }
    mask_apply(scope, make_selection, made);
}

void bind_color_mask_commands()
{
    bind_command_routine("color_mask_dialog", [](const CommandCall& call) {
        // The rows pass (run without dialog, make a selection): "0, 0" or "0, 1".
        int without_dialog = 0, make_selection = 0;
        if (std::sscanf(call.row.arguments, "%d, %d", &without_dialog, &make_selection) != 2)
            return false;
        color_mask_dialog(without_dialog != 0 ? 1 : 0, make_selection != 0 ? 1 : 0);
        return true;
    });
}
