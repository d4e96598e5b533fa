// The Spot Color command: where it applies, the new layer, dialog 533 with
// its sliders, swatches, preview and "apply now", and the command routine.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "brush/brush_state.h"
#include "color/current_colors.h"
#include "color/spot_color.h"
#include "effects/effect_dialog.h"
#include "effects/effect_frame.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "layers/selection_state.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/layer_stack_sampling.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "toolkit/circular_list.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

// Makes one image layer per Spot Color run and renders the result into it, either from a modal
// dialog or straight from a script. Both ways first settle the area, then go through
// spot_apply_in_step into spot_color_apply, which reads the settings shared through
// spot_color_params(). The dialog keeps its state behind g_spot_dialog so that its callbacks can
// reach it, and collects all its layers in a single undo step. Script tokens for those layers wait
// in g_spot_pending until the dialog has closed without Cancel. A script run opens and closes its
// own step and records at once.
constexpr uint32_t kSpotTransparent = 0xFF000000u;
constexpr int16_t kSpotSliderLabels = 2;
constexpr int kSpotSliders = 6;
constexpr int16_t kSpotNothingHit = 0;

// Where a run applies: the canvas area (picture coordinates) and whether the
// result is mixed through the selection.
struct SpotScope {
    DocumentRecord* document = nullptr;
    OktRect area{};
    uint8_t blend = 0;
};

// The tokens of the layers an open dialog made, recorded when it closes
// with them kept and dropped when Cancel takes them back.
std::vector<SpotColorParams>* g_spot_pending = nullptr;
// The blend flag of the run spot_color_apply starts (set by its caller).
uint8_t g_spot_blend = 0;

// While a dialog is open the token is only queued, because Cancel may still take the layer back.
// Otherwise it is written at once.
void spot_record(const SpotColorParams& params)
{
    if (g_spot_pending != nullptr) {
        g_spot_pending->push_back(params);
        return;
    }
    // record_spot_color takes no arguments and reads the shared settings, so they are swapped for
    // the params to record and put back afterwards. Without the swap, replaying a queue of three
    // layers would record the last settings three times.
    SpotColorParams& current = spot_color_params();
    const SpotColorParams kept = current;
    current = params;
    record_spot_color();
    current = kept;
}

// The operation area: a group ends the command, another kind of layer is
// made an image layer first (asking unless the script runs it).
bool spot_scope(DocumentRecord* document, bool from_script, SpotScope* out)
{
    // Even a script run can stop here: the frame refuses some layers, and then the command ends
    // without touching the undo history.
    EffectFrame frame;
    if (!effect_frame_scope(document, from_script ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk,
                            &frame, EffectFrameClip::kPicture))
        return false;
    // The new layer lies over the canvas: its area is the document's.
    const OktRect picture{0, 0, document->height, document->width};
    // Only the overlap counts. An operation area of columns 50 to 300 on a canvas 200 wide gives
    // 50 to 200, and one wholly off the canvas ends the command.
    OktRect area{};
    if (!OktSectRect(&document->operation_rect, &picture, &area))
        return false;
    out->document = document;
    out->area = area;
    // The selection weighs the result where the area has a mask to blend
    // through; without one the layer takes the result as it is.
    out->blend = frame.blend;
    return true;
}

// Runs spot_color_apply inside the object step `*opened` says is open,
// opening it first when not.
bool spot_apply_in_step(const SpotScope& scope, bool* opened)
{
    // The flag belongs to the caller, so repeated calls add their layers to one step. This
    // function never closes the step: whoever owns the flag must do that once it is true, even if
    // no layer was made.
    if (!*opened) {
        if (undo_begin_objects(kSpotColorUndoLabel) == nullptr) {
            (void)alert_message(kSpotColorNoMemoryAlert);
            return false;
        }
        *opened = true;
    }
    // spot_color_apply has no parameter for the blend flag, so it travels in the global. It is
    // cleared right after, so a call that does not come through here runs with 0.
    g_spot_blend = scope.blend;
    const bool made = spot_color_apply(front_document_window(), scope.document, scope.area);
    g_spot_blend = 0;
    return made;
}

// ---- the dialog ---------------------------------------------------------------

struct SpotDialogState {
    OktDialogRecord* dialog = nullptr;
    // Fixed for the life of the dialog; the preview and each applied layer use the same area.
    SpotScope scope;
    DialogSlider* sliders[kSpotSliders] = {};
    // 16.16 fixed-point values the sliders work on through pointers, so this state must outlive
    // the sliders. Index 0 to 5 follows the order in spot_param_of.
    OktFixed values[kSpotSliders] = {};
    // Colour 2 of each layer made with the "apply now" item, used for the repeat warning.
    // made_count also tells Cancel whether there is anything to undo.
    uint32_t made[kSpotColorMadeMax] = {};
    int made_count = 0;
    bool step_open = false;
    bool applied = false;
    // Meaningful only once applied is true; spot_ok compares the current settings with it.
    SpotColorParams last_applied;
    // Last primary colour the dialog has dealt with. A difference from primary_color is what
    // spot_follow_primary reacts to.
    uint32_t primary_seen = 0;
};
// Set only while spot_run_dialog has its dialog up. The drawing, slider and filter callbacks get
// no state argument, so they find the dialog here, and most of them return early on null.
SpotDialogState* g_spot_dialog = nullptr;

float* spot_param_of(SpotColorParams& p, int index)
{
    // This order ties together the slider arrays, the values and the dialog items counted from
    // kSpotItemEdge. Changing it means changing the labels, maxima and formats in
    // spot_make_sliders too.
    float* const fields[kSpotSliders] = {&p.edge,          &p.threshold,     &p.dist_weighting,
                                         &p.hue_weighting, &p.sat_weighting, &p.lum_weighting};
    return fields[index];
}

void spot_draw_swatch(OktDialogRecord* dialog, int16_t item)
{
    const SpotColorParams& params = spot_color_params();
    effect_dialog_draw_swatch(dialog, item, item == kSpotItemColor1 ? params.color1 : params.color2);
}

void spot_redraw_swatches()
{
    if (g_spot_dialog == nullptr)
        return;
    // This can be called from the event filter with another port current, so the dialog's port is
    // set for the drawing and the old one restored.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(OktGetDialogPort(g_spot_dialog->dialog));
    spot_draw_swatch(g_spot_dialog->dialog, kSpotItemColor1);
    spot_draw_swatch(g_spot_dialog->dialog, kSpotItemColor2);
    OktSetPort(saved);
}

void spot_draw_preview_item(OktDialogRecord*, int16_t)
{
    if (g_spot_dialog == nullptr)
        return;
    // The preview render passes no layer and 1 as its last argument, while spot_color_apply passes
    // its new layer and 0. Area and blend flag come from the same scope, so both work on the same
    // ground.
    if (effect_preview_active())
        (void)spot_color_render(g_spot_dialog->scope.document, nullptr, g_spot_dialog->scope.area,
                                g_spot_dialog->scope.blend, 1);
    effect_preview_draw();
}

void spot_draw_slider_item(OktDialogRecord*, int16_t item)
{
    if (g_spot_dialog == nullptr)
        return;
    // The item number gives the index, which relies on the six slider items being numbered
    // consecutively. A slider not yet created, or already released, is null and draws nothing.
    if (DialogSlider* slider = g_spot_dialog->sliders[item - kSpotItemEdge])
        slider_draw(slider, nullptr, slider->position);
}

void spot_slider_changed(DialogSlider* slider)
{
    if (g_spot_dialog == nullptr)
        return;
    // Only the setting of the moved slider is written back. The others keep their exact floats
    // rather than being rounded through fixed point: 0.1 is held as 6554, which would come back as
    // about 0.10001.
    for (int i = 0; i < kSpotSliders; ++i)
        if (g_spot_dialog->sliders[i] == slider)
            *spot_param_of(spot_color_params(), i) = float(g_spot_dialog->values[i]) / 65536.0f;
    effect_preview_invalidate();
}

void spot_track_slider(OktDialogRecord* dialog, int16_t item)
{
    DialogSlider* slider = g_spot_dialog->sliders[item - kSpotItemEdge];
    if (slider == nullptr)
        return;
    // The modal loop reports only an item number, so a mouse-down event is built again from the
    // current mouse position. It is turned into global coordinates, as a real event would carry,
    // and the hit test turns it back into the dialog's own.
    OktEventRecord event;
    event.what = kOktMouseDown;
    OktSetPort(OktGetDialogPort(dialog));
    OktGetMouse(&event.where);
    OktLocalToGlobal(&event.where);
    if (slider_hit(OktGlobalToLocalIn(dialog, event.where), slider))
        slider_track_click(slider, &event);
}

// A swatch click: the system colour chooser for that colour.
void spot_choose_color(int16_t item)
{
    SpotColorParams& params = spot_color_params();
    uint32_t& color = item == kSpotItemColor1 ? params.color1 : params.color2;
    // The chooser writes through the pointer straight into the shared settings. When it returns
    // false nothing is redrawn.
    if (g_spot_dialog == nullptr ||
        !effect_dialog_pick_color(g_spot_dialog->dialog, item, kGeneralMessagesList, kSpotColorChooserPrompt,
                                  &color))
        return;
    spot_redraw_swatches();
    effect_preview_invalidate();
}

// A click in the front document window: the composited colour under the
// mouse, while the button is held, into the active slot and both colours.
void spot_pick_from_document(OktWindowRecord* window, DocumentRecord* document, OktPoint global)
{
    // A position no real click has, so the first pass always samples the clicked point. Later
    // passes sample only when the mouse has moved.
    OktPoint last{-32768, -32768};
    for (;;) {
        if (global.h != last.h || global.v != last.v) {
            last = global;
            const OktPoint local = OktGlobalToLocalIn(window, global);
            const OktPoint at = picture_window_to_picture_point(*document, local);
            // Points off the canvas are skipped, but tracking goes on, so the user can drag out
            // and back in.
            if (at.h >= 0 && at.v >= 0 && at.h < document->width && at.v < document->height) {
                // The mask drops the top byte and keeps the red, green and blue bytes: 0xFF336699
                // becomes 0x336699.
                const uint32_t picked = composite_pixel(document, at.h, at.v) & 0x00FFFFFFu;
                if (current_color_slot != nullptr)
                    *current_color_slot = picked;
                apply_current_color(kApplyByActiveSlot);
                SpotColorParams& params = spot_color_params();
                params.color1 = picked;
                params.color2 = picked;
                // Noted as seen, so that the next null event does not take this pick for an
                // outside change and run spot_follow_primary.
                g_spot_dialog->primary_seen = primary_color;
                spot_redraw_swatches();
                effect_preview_invalidate();
            }
        }
        if (!OktStillDown())
            break;
        OktGetMouse(&global);
        OktLocalToGlobal(&global);
    }
}

// The primary colour changed elsewhere (the colour palette): colour 2 follows.
void spot_follow_primary()
{
    if (g_spot_dialog == nullptr || primary_color == g_spot_dialog->primary_seen)
        return;
    // Stored before the update so that one change is handled once and not again on each null
    // event.
    g_spot_dialog->primary_seen = primary_color;
    if (current_color_slot != nullptr)
        spot_color_params().color2 = *current_color_slot & 0x00FFFFFFu;
    spot_redraw_swatches();
    effect_preview_invalidate();
}

// Returning true means the event is used up. The order matters: clicks in the document are taken
// first, then the preview has its turn, and the standard filter gets what is left.
bool spot_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (event->what == kOktNullEvent)
        spot_follow_primary();
    if (event->what == kOktMouseDown && g_spot_dialog != nullptr) {
        OktWindowRecord* under = nullptr;
        // Only the content area of the front document's window counts. Clicks on other windows or
        // on a title bar go on to the filters below.
        const int16_t part = OktFindWindow(event->where, &under);
        if (part == kOktInContent && under != nullptr && under == front_document_window() &&
            g_spot_dialog->scope.document != nullptr) {
            spot_pick_from_document(under, g_spot_dialog->scope.document, event->where);
            *item = kSpotNothingHit;
            // The loop in spot_run_dialog gets an item that matches none of its cases, so the
            // dialog simply stays open after a pick.
            return true;
        }
    }
    if (effect_preview_filter(dialog, event, item))
        return true;
    return standard_dialog_filter(dialog, event, item);
}

// Item 12: one more layer, unless colour 1 is a colour a layer made here
// has and the user skips it.
void spot_apply_now(SpotDialogState& d)
{
    const SpotColorParams& params = spot_color_params();
    for (int i = 0; i < d.made_count; ++i)
        if (d.made[i] == params.color1) {
            // Answer 1 leaves without a layer; any other answer goes ahead. One match is enough,
            // so the user is asked at most once per click.
            if (caution_alert(kSpotColorAlreadyMadeAlert) == 1)
                return;
            break;
        }
    if (!spot_apply_in_step(d.scope, &d.step_open))
        return;
    // Beyond kSpotColorMadeMax layers are still made, but their colours are no longer remembered
    // for the warning.
    if (d.made_count < kSpotColorMadeMax)
        d.made[d.made_count++] = params.color2;
    d.applied = true;
    // Remembered so that OK can close without asking while nothing has changed since this layer.
    d.last_applied = params;
    effect_preview_invalidate();
}

// The dialog's own parts, let go when it closes.
void spot_release_dialog()
{
    if (g_spot_dialog != nullptr)
        for (DialogSlider*& slider : g_spot_dialog->sliders) {
            // Each pointer is cleared after disposal, so a late redraw finds null in
            // spot_draw_slider_item instead of a freed slider.
            slider_dispose(slider);
            slider = nullptr;
        }
}

void spot_make_sliders(SpotDialogState& d)
{
    static const int16_t kLabels[kSpotSliders] = {kSpotEdgeLabel,
                                                  kSpotThresholdLabel,
                                                  kSpotFirstWeightingLabel,
                                                  int16_t(kSpotFirstWeightingLabel + 1),
                                                  int16_t(kSpotFirstWeightingLabel + 2),
                                                  int16_t(kSpotFirstWeightingLabel + 3)};
    // Upper ends in 16.16 fixed point: 100, 3, and 1 for each of the four weightings, where 1.0 is
    // 65536. The script parser holds its text to the same ranges.
    static const OktFixed kMaxima[kSpotSliders] = {100 * 65536, 3 * 65536, 65536, 65536, 65536, 65536};
    static const SliderValueFormatter kFormats[kSpotSliders] = {format_real2_value,   format_real3_value,
                                                                format_percent_value, format_percent_value,
                                                                format_percent_value, format_percent_value};
    SpotColorParams& params = spot_color_params();
    for (int i = 0; i < kSpotSliders; ++i) {
        const int16_t item = int16_t(kSpotItemEdge + i);
        // Rounded to the nearest step of 1/65536, so a threshold of 0.5 becomes 32768.
        d.values[i] = OktFixed(std::lround(double(*spot_param_of(params, i)) * 65536.0));
        OktRect box{};
        OktGetDialogItem(d.dialog, item, nullptr, nullptr, &box);
        OktSetDialogItem(d.dialog, item, kOktUserItem, &spot_draw_slider_item, &box);
        uint8_t label[256];
        OktGetIndString(label, kSpotSliderLabels, kLabels[i]);
        char text[256];
        // The first slider moves in steps of 0.1 over its range of 100, the others in steps of
        // 0.001.
        const OktFixed step = i == 0 ? OktFixRatio(1, 10) : OktFixRatio(1, 1000);
        d.sliders[i] = slider_new(box, 0, kMaxima[i], &d.values[i], d.dialog, spot_slider_changed,
                                  pstr_to_cstr(label, text), kFormats[i], step, true);
    }
}

// OK: true when the dialog closes. Settings changed since the last layer
// ask first: 1 applies and closes, 2 stays, anything else closes.
bool spot_ok(SpotDialogState& d)
{
    // The applied test comes first because last_applied holds nothing useful before the first
    // layer. After a layer made with edge 10, moving edge to 12 makes OK ask.
    if (d.applied && spot_color_params() == d.last_applied)
        return true;
    const int16_t answer = stop_alert(kSpotColorApplyChangesAlert);
    if (answer == 2)
        return false;
    // This layer is not added to made, as the dialog is closing and no further warning can come
    // up. The dialog closes whether or not the layer could be made.
    if (answer == 1)
        (void)spot_apply_in_step(d.scope, &d.step_open);
    return true;
}

// Runs the dialog; the layers it made stay unless it was cancelled.
void spot_run_dialog(const SpotScope& scope)
{
    SpotColorParams& params = spot_color_params();
    // Both colours start from the primary colour each time, so colours from an earlier run do not
    // carry over; the six slider settings do.
    params.color1 = primary_color & 0x00FFFFFFu;
    params.color2 = primary_color & 0x00FFFFFFu;
    const SpotColorParams saved = params;
    std::vector<SpotColorParams> pending;
    g_spot_pending = &pending;
    SpotDialogState state;
    state.scope = scope;
    state.primary_seen = primary_color;
    g_spot_dialog = &state;
    bool cancelled = false;
    {
        // The inner block makes the frame close the dialog before the undo work below.
        // g_spot_dialog must stay set until then, because spot_release_dialog finds the sliders
        // through it.
        EffectDialogFrame frame(kDialogSpotColor, &spot_release_dialog);
        OktDialogRecord* dialog = frame.get();
        if (dialog == nullptr) {
            // Both globals point at locals of this function, so they are cleared on this early way
            // out as well.
            g_spot_dialog = nullptr;
            g_spot_pending = nullptr;
            (void)alert_message(kSpotColorNoMemoryAlert);
            return;
        }
        state.dialog = dialog;
        effect_preview_open_in_item(dialog, kSpotItemPreview, &spot_draw_preview_item, scope.document,
                                    scope.area, 0, 0);
        for (int16_t item : {kSpotItemColor1, kSpotItemColor2}) {
            OktRect box{};
            OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
            OktSetDialogItem(dialog, item, kOktUserItem, &spot_draw_swatch, &box);
        }
        spot_make_sliders(state);
        OktInitCursor();
        OktShowWindow(dialog);
        draw_default_button_ring(dialog);
        disable_menus_for_modal(true);
        for (bool open = true; open;) {
            int16_t item = 0;
            OktModalDialog(spot_filter, &item);
            switch (item) {
            case kSpotItemOk:
                open = !spot_ok(state);
                break;
            case kSpotItemCancel:
                cancelled = true;
                open = false;
                break;
            case kSpotItemColor1:
            case kSpotItemColor2:
                spot_choose_color(item);
                break;
            case kSpotItemApplyNow:
                spot_apply_now(state);
                break;
            default:
                // The slider items form one range. A negative item is treated as Cancel, and
                // anything else, such as the result of a document pick, keeps the loop going.
                if (item >= kSpotItemEdge && item <= kSpotItemLumWeighting)
                    spot_track_slider(dialog, item);
                else if (item < 0) {
                    cancelled = true;
                    open = false;
                }
                break;
            }
        }
    }
    g_spot_dialog = nullptr;
    // Must be cleared before the replay below. Otherwise spot_record would append to the same
    // vector the loop is walking, and nothing would be recorded.
    g_spot_pending = nullptr;
    // Closed before a possible undo, so that Cancel acts on a finished step holding all the
    // dialog's layers.
    if (state.step_open)
        undo_close_step();
    DocumentRecord* document = scope.document;
    if (cancelled) {
        SpotColorParams& now = spot_color_params();
        // Only the six slider settings are put back. The colours need no restoring here, since the
        // next dialog sets them from the primary colour.
        for (int i = 0; i < kSpotSliders; ++i)
            *spot_param_of(now, i) = *spot_param_of(const_cast<SpotColorParams&>(saved), i);
        // The layers made here go, and so does their step.
        if (state.made_count > 0)
            (void)undo_perform(1);
    } else {
        for (const SpotColorParams& made : pending)
            spot_record(made);
    }
    picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
    update_menus();
}

} // namespace

bool spot_color_apply(OktWindowRecord* window, DocumentRecord* document, const OktRect& area)
{
    if (document == nullptr || area.right <= area.left || area.bottom <= area.top)
        return false;
    // A copy, so the layer, its note and its recorded token all carry the same settings.
    const SpotColorParams params = spot_color_params();
    // The new layer starts filled with colour 2 under a top byte of 0xFF: 0x336699 gives
    // 0xFF336699.
    FloaterRecord* layer = layer_new_for_rect(document, area, kSpotTransparent | params.color2);
    if (layer == nullptr) {
        (void)alert_message(kSpotColorNoLayerAlert);
        return false;
    }
    uint8_t pattern[256];
    OktGetIndString(pattern, kGeneralMessagesList, spot_color_name_string(params.color2));
    uint8_t name[256];
    if (make_unique_floater_name(document, pattern, name) == 0) {
        // Names are length-prefixed, so the text may fill all but one byte of the field: a 32-byte
        // field would take 31 characters. The copy below then moves the length byte and the text.
        name[0] = std::min<uint8_t>(name[0], uint8_t(sizeof layer->name - 1));
        std::memcpy(layer->name, name, size_t(name[0]) + 1);
    }
    layer->bounds = area;
    layer->changed = 1;
    layer->depth = 1;
    // Offsets the layer so that its content, not its origin, lands on the area: with area.left 40
    // and content_h 4, h becomes 36.
    layer->h = int16_t(area.left - layer->content_h);
    layer->v = int16_t(area.top - layer->content_v);
    layer->opacity = 0xFFFF;
    layer->mask_in_use = 1;
    list_init(&layer->floaters);
    list_init(&layer->paths);
    // In a circular list the head's previous entry is the last one, so the layer goes to the end
    // of the document's list.
    list_insert_after(document->floaters.previous, layer);
    // Rendering comes before the undo note and the recording, so a run that fails has only the
    // list entry and the layer itself to take back.
    if (!spot_color_render(document, layer, area, g_spot_blend, 0)) {
        // A cancelled or failed run takes its layer back at once.
        list_unlink(layer);
        (void)free_floater(layer);
        picture_invalidate_rect(document, area);
        return false;
    }
    (void)undo_note_object_added(layer, nullptr);
    uint8_t note[256];
    spot_color_note(params, note);
    (void)set_floater_link_text(layer, note + 1, note[0]);
    // Reached only for a layer that stays, so failed runs leave no token.
    spot_record(params);
    if (window != nullptr)
        OktSelectWindow(window);
    update_ui_for_current_floater(1);
    update_dynamic_floaters_above(document, layer);
    picture_invalidate_rect(document, area);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
    return true;
}

void spot_color_dialog(uint8_t from_script)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    SpotScope scope;
    if (!spot_scope(document, from_script != 0, &scope))
        return;
    // The interactive way handles its own step and recording. Below this point the settings are
    // used as they stand, so a script must have stored them first.
    if (!from_script) {
        spot_run_dialog(scope);
        return;
    }
    bool opened = false;
    // Kept so that the clean-up can tell a step opened by this run from one that was already
    // there, which must not be freed.
    UndoRecord* before = undo_newest_record();
    const bool made = spot_apply_in_step(scope, &opened);
    // If the step could not be opened there is nothing to close or free.
    if (opened) {
        UndoRecord* step = undo_newest_record();
        // A run that made nothing leaves no empty step behind.
        if (!made && step != nullptr && step != before)
            undo_record_free(&step->link);
        else
            undo_close_step();
    }
    update_menus();
}

void bind_spot_color_commands()
{
    // The command passes 0, so it brings up the dialog. It reports true even when the dialog was
    // cancelled or no document was open.
    bind_command_routine("spot_color_dialog", [](const CommandCall&) {
        spot_color_dialog(0);
        return true;
    });
}
