// The Colour Overlay dialog (17) and the run it starts: where the overlay
// applies, the preview pane, the slider, the source pop-up and the model
// radio buttons, then one undo step around the render.
#include <cmath>

#include "effects/effect_frame.h"
#include "layers/channel_list.h"
#include "mosaic/clone_source.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/color_overlay.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/popup_binding.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

// Runs the Colour Overlay command from choosing its area to one finished undo step.
// color_overlay_dialog settles the scope, shows the dialog unless it is replaying, and hands the
// same scope to overlay_apply for the real render. The item callbacks get no settings or scope
// passed to them, so the open dialog's parts sit in g_overlay_dialog. The pop-up, radio buttons
// and slider edit the shared color_overlay_settings directly, which is why leaving the dialog
// without OK has to put a saved copy back.
enum : int16_t {
    kOverlayItemPreview = 3,
    kOverlayItemOpacity = 4,
    kOverlayItemUsingLabel = 5,
    kOverlayItemUsing = 6,
    kOverlayItemTableBlend = 7,
    kOverlayItemDithered = 8,
};

constexpr int16_t kOverlaySliderLabels = 2;
constexpr int16_t kOverlayPreviewDraw = 3;
constexpr int16_t kOverlayPreviewSlider = 4;

// Where a run applies: the layer (the document itself for the canvas), its
// operation rectangle in its own coordinates, and whether it is a floater.
using OverlayScope = EffectFrame;

// The open dialog's parts, for the callbacks of its items.
struct OverlayDialogState {
    OktDialogRecord* dialog = nullptr;
    DialogSlider* slider = nullptr;
    OverlayScope scope;
};
// Filled by overlay_run_dialog and emptied by overlay_release_dialog. A null slider means that no
// slider exists yet or any more, and the callbacks test for that.
OverlayDialogState g_overlay_dialog;

// Step 2: the operation area; a group ends the command, any other kind of
// floater is made an image layer first (asking unless replaying).
bool overlay_scope(DocumentRecord* document, bool replaying, OverlayScope* out)
{
    return effect_frame_scope(document, replaying ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk, out,
                              EffectFrameClip::kLayer);
}

// Step 6: one undo step around the render; nothing is kept or recorded when
// the run changes nothing or is cancelled.
void overlay_apply(const OverlayScope& scope)
{
    ColorOverlaySettings& settings = color_overlay_settings();
    settings.blend_through_selection = scope.blend;
    DocumentRecord* document = scope.document;
    // The rectangle is in the layer's own coordinates, so the undo step has to be opened on the
    // same surface the render writes to: the layer for a floater, the canvas otherwise.
    const bool opened = scope.on_floater
                            ? undo_begin_layer_area(document, &scope.rect, kColorOverlayUndoLabel)
                            : undo_begin_canvas_area(document, &scope.rect, kColorOverlayUndoLabel);
    if (!opened) {
        alert_message(kColorOverlayNoMemory);
        return;
    }
    // Remembered so the failure path can tell whether this step still exists. If another record is
    // the newest by then, the step has already been taken back and freeing it here would free it
    // twice.
    UndoRecord* step = undo_newest_record();
    if (!color_overlay_render(scope.layer, scope.rect, settings.using_source, scope.blend, 0)) {
        // A cancel took the step back already; a run that stopped before any
        // row was written leaves an empty step, which goes too.
        if (step != nullptr && undo_newest_record() == step)
            undo_record_free(&step->link);
        return;
    }
    // Only a render that finished gets here, so a cancelled run or one without a source is not
    // recorded and does not mark the document as changed.
    undo_close_step();
    record_color_overlay();
    OktRect redraw = scope.rect;
    // The redraw is in canvas coordinates: a left edge of 10 on a floater placed at h 200 becomes
    // 210. For the canvas the two systems are the same and nothing is shifted.
    if (scope.on_floater)
        OktOffsetRect(&redraw, scope.layer->h, scope.layer->v);
    picture_invalidate_rect(document, redraw);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
}

void overlay_draw_preview_item(OktDialogRecord*, int16_t)
{
    color_overlay_preview_proc(kOverlayPreviewDraw);
}

void overlay_draw_slider_item(OktDialogRecord*, int16_t)
{
    // The draw routine is installed on the item before slider_new has run, so a draw in between
    // finds no slider.
    if (g_overlay_dialog.slider != nullptr)
        slider_draw(g_overlay_dialog.slider, nullptr, g_overlay_dialog.slider->position);
}

void overlay_slider_changed(DialogSlider*)
{
    color_overlay_apply();
}

void overlay_show_model(OktDialogRecord* dialog, int16_t model)
{
    // The item numbers run in the order of the model values: model 1 switches item 8 on and item 7
    // off. Renumbering the items needs the same order kept, here and where a click is turned into
    // a model.
    for (int16_t item : {kOverlayItemTableBlend, kOverlayItemDithered})
        if (OktControl* button = dialog_item_control(dialog, item))
            OktSetControlValue(button, item - kOverlayItemTableBlend == model ? 1 : 0);
}

// The modal loop reports only an item number, so a mouse-down event is rebuilt from the current
// pointer position. The dialog's port must be set first because OktGetMouse answers in the current
// port's coordinates. The event carries the global point, while the hit test wants it local to the
// dialog.
void overlay_track_slider(OktDialogRecord* dialog)
{
    OktEventRecord event;
    event.what = kOktMouseDown;
    OktSetPort(OktGetDialogPort(dialog));
    OktGetMouse(&event.where);
    OktLocalToGlobal(&event.where);
    if (slider_hit(OktGlobalToLocalIn(dialog, event.where), g_overlay_dialog.slider))
        slider_track_click(g_overlay_dialog.slider, &event);
}

bool overlay_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    // The preview pane sees each event first; what it takes does not reach the standard key and
    // button handling.
    if (effect_preview_filter(dialog, event, item))
        return true;
    return standard_dialog_filter(dialog, event, item);
}

// The dialog's own parts, let go when it closes.
void overlay_release_dialog()
{
    slider_dispose(g_overlay_dialog.slider);
    if (g_overlay_dialog.dialog != nullptr)
        dialog_dispose_popups(g_overlay_dialog.dialog);
    // Emptied last, so that a late callback finds a null slider instead of a pointer to the
    // disposed one.
    g_overlay_dialog = OverlayDialogState{};
}

// Runs the dialog; true with the settings stored for OK.
bool overlay_run_dialog(const OverlayScope& scope)
{
    ColorOverlaySettings& settings = color_overlay_settings();
    // Taken before the source fallback below, so Cancel also brings back a channel choice that
    // this document cannot offer.
    const ColorOverlaySettings saved = settings;
    EffectDialogFrame frame(kDialogColorOverlay, &overlay_release_dialog);
    OktDialogRecord* dialog = frame.get();
    if (dialog == nullptr) {
        alert_message(kColorOverlayNoMemory);
        return false;
    }
    g_overlay_dialog.dialog = dialog;
    g_overlay_dialog.scope = scope;

    // The using pop-up: the five sources, then the document's channels.
    OktMenuHandle menu = OktGetMenu(kMenuColorOverlayUsing);
    if (menu != nullptr)
        (void)append_channel_menu_items(menu);
    const int16_t channels = channel_count();
    // Source 6 is channel 1, so the index is the source minus 5 and must stay below the count.
    // With a count of 3, sources 6 and 7 pass, while 8 gives index 3 and falls back to paper
    // grain. Source 5 needs its own test because its index 0 would pass with any channel present.
    if (settings.using_source >= kOverlayNothing &&
        (settings.using_source == kOverlayNothing || settings.using_source - kOverlayNothing >= channels))
        settings.using_source = kOverlayPaperGrain;
    // The source values double as item numbers of this menu. A setting of 4 without a clone source
    // was already changed by color_overlay_dialog, so the disabled item is not the current choice.
    if (menu != nullptr && clone_source_document() == nullptr)
        OktDisableMenuItem(menu, kOverlayCloneLuminance);
    if (menu != nullptr)
        OktDisableMenuItem(menu, kOverlayNothing);
    PopupBinding popup;
    dialog_popup_bind(&popup, OktCurResFile(), dialog, kDialogColorOverlay, kOverlayItemUsing,
                      kOverlayItemUsingLabel, -1, menu, &settings.using_source, nullptr, true, true);

    effect_preview_open_in_item(dialog, kOverlayItemPreview, &overlay_draw_preview_item, scope.layer,
                                scope.rect, 0, 0);

    // The slider works in 16.16 steps from -0x10000 to 0x10000, that is -100% to 100%: an opacity
    // of -0.25 starts it at -16384.
    settings.slider_value = OktFixed(std::lround(settings.opacity * 65536.0));
    OktRect box{};
    OktGetDialogItem(dialog, kOverlayItemOpacity, nullptr, nullptr, &box);
    // The box just fetched is handed back unchanged; the call only turns the item into a user item
    // with its own draw routine.
    OktSetDialogItem(dialog, kOverlayItemOpacity, kOktUserItem, &overlay_draw_slider_item, &box);
    uint8_t label[256];
    OktGetIndString(label, kOverlaySliderLabels, kColorOverlayOpacityLabel);
    char text[256];
    g_overlay_dialog.slider =
        slider_new(box, -0x10000, 0x10000, &settings.slider_value, dialog, overlay_slider_changed,
                   pstr_to_cstr(label, text), format_percent_value_signed, OktFixRatio(1, 100), true);
    overlay_show_model(dialog, settings.model);

    OktInitCursor();
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    disable_menus_for_modal(true);
    for (;;) {
        // Reset on every pass, so a modal call that returns without naming an item lands in the
        // default case and ends the dialog as a cancel.
        int16_t item = 0;
        OktModalDialog(overlay_filter, &item);
        switch (item) {
        case kItemOk:
            // The opacity comes back from the slider's steps, so even an untouched value is
            // rounded: 0.3 becomes 19661 / 65536, about 0.300003.
            settings.opacity = double(settings.slider_value) / 65536.0;
            return true;
        case kItemCancel:
            settings = saved;
            return false;
        case kOverlayItemOpacity:
            overlay_track_slider(dialog);
            break;
        case kOverlayItemUsing:
            if (popup_item_click(&popup))
                effect_preview_invalidate();
            break;
        case kOverlayItemTableBlend:
        case kOverlayItemDithered:
            settings.model = int16_t(item - kOverlayItemTableBlend);
            overlay_show_model(dialog, settings.model);
            effect_preview_invalidate();
            break;
        default:
            if (item <= 0) {
                settings = saved;
                return false;
            }
            break;
        }
    }
}

} // namespace

void color_overlay_preview_proc(int16_t message)
{
    ColorOverlaySettings& settings = color_overlay_settings();
    if (message == kOverlayPreviewSlider) {
        // Carries an opacity changed elsewhere over to the slider; without an open dialog there is
        // nothing to move.
        if (g_overlay_dialog.slider != nullptr)
            slider_set_value(g_overlay_dialog.slider, OktFixed(std::lround(settings.opacity * 65536.0)));
        return;
    }
    if (message != kOverlayPreviewDraw)
        return;
    // The preview shows what OK would make; a source that names nothing
    // shows the pixels unchanged.
    const double kept = settings.opacity;
    // color_overlay_render reads the opacity from the shared settings and takes no argument for
    // it, so the slider's value is lent to it for this one draw and the stored opacity is put back
    // afterwards, whether the render succeeds or not.
    if (g_overlay_dialog.slider != nullptr)
        settings.opacity = double(settings.slider_value) / 65536.0;
    if (!color_overlay_render(g_overlay_dialog.scope.layer, g_overlay_dialog.scope.rect,
                              settings.using_source, 0, 1))
        effect_preview_show_source();
    settings.opacity = kept;
    effect_preview_draw();
}

void color_overlay_apply()
{
    ColorOverlaySettings& settings = color_overlay_settings();
    // Unlike the preview draw, this keeps the slider's value as the opacity; a later Cancel undoes
    // it through the saved copy.
    settings.opacity = double(settings.slider_value) / 65536.0;
    color_overlay_preview_proc(kOverlayPreviewDraw);
}

void color_overlay_dialog(uint8_t replaying)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    ColorOverlaySettings& settings = color_overlay_settings();
    // The clone source may have gone since the settings were stored, so a replay and the dialog
    // both fall back to paper grain. A missing channel gets no such fallback on replay: the render
    // returns false and overlay_apply keeps no step.
    if (clone_source_document() == nullptr && settings.using_source == kOverlayCloneLuminance)
        settings.using_source = kOverlayPaperGrain;
    OverlayScope scope;
    // Settled before the dialog opens, because the preview needs the area and the final render
    // must cover the same one.
    if (!overlay_scope(document, replaying != 0, &scope))
        return;
    if (!replaying && !overlay_run_dialog(scope))
        return;
    overlay_apply(scope);
}

void bind_color_overlay_commands()
{
    bind_command_routine("color_overlay_dialog", [](const CommandCall&) {
        // The routine returns true whether the dialog is confirmed, cancelled or not opened for
        // lack of a document.
        color_overlay_dialog(0);
        return true;
    });
}
