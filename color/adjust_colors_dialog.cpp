// The Adjust Colors (137) and Adjust Selected Colors (138) dialogs and the
// commands that run them: where the adjustment applies, the sliders, the
// "using" pop-up, Reset, the live preview and, for selected colours, the
// dropper over the document window; then one undo step around the run.
#include <cmath>

#include "color/adjust_colors.h"
#include "color/color_mask.h"
#include "color/current_colors.h"
#include "effects/effect_frame.h"
#include "layers/channel_list.h"
#include "mosaic/clone_source.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/layer_stack_sampling.h"
#include "raster/picture.h"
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
#include "toolkit/user_abort.h"

namespace {

// Dialog 137's items.
constexpr int16_t kAcItemPreview = 3;
// Item numbers differ between the two dialogs (Reset is 9 here but 3 in the other), so shared code
// picks its item constants by the selected flag and finds sliders through the spec tables.
constexpr int16_t kAcItemHue = 4;
constexpr int16_t kAcItemUsingLabel = 5;
constexpr int16_t kAcItemUsing = 6;
constexpr int16_t kAcItemSaturation = 7;
constexpr int16_t kAcItemValue = 8;
constexpr int16_t kAcItemReset = 9;

// Dialog 138's items.
constexpr int16_t kAsItemReset = 3;
constexpr int16_t kAsItemPreview = 4;
constexpr int16_t kAsItemUsingLabel = 5;
constexpr int16_t kAsItemUsing = 6;
constexpr int16_t kAsItemHueExtent = 7;
constexpr int16_t kAsItemHueFeather = 8;
constexpr int16_t kAsItemSatExtent = 9;
constexpr int16_t kAsItemSatFeather = 10;
constexpr int16_t kAsItemLightExtent = 11;
constexpr int16_t kAsItemLightFeather = 12;
constexpr int16_t kAsItemHue = 13;
constexpr int16_t kAsItemSaturation = 14;
constexpr int16_t kAsItemValue = 15;

constexpr int16_t kAdjustSliderLabels = 2; // string list 2
constexpr int16_t kAdjustPickerCursor = 204;
// One 256th in 16.16, that is 256 units.
constexpr OktFixed kAdjustFineStep = 0x10000 / 256;
// One 50th in 16.16; the integer division drops the fraction, so 65536 / 50 gives 1310, not
// 1310.72.
constexpr OktFixed kAdjustCoarseStep = 0x10000 / 50;

// One slider of an open dialog: its item, bound value, range and what a
// change rebuilds.
enum class AdjustRebuild : uint8_t { kNothing, kSaturation, kLightness, kBothCurves, kWeights };
// The row number of a spec is also the slider's index in AdjustDialogState::sliders and values,
// which is how a slider, its variable and its rebuild rule are matched.
struct AdjustSliderSpec {
    int16_t item;
    int16_t label;
    OktFixed minimum, maximum, step;
    AdjustRebuild rebuild;
};

// Row order must stay that of adjust_settings_to_values and adjust_values_to_settings: hue shift,
// saturation, value.
constexpr AdjustSliderSpec kColorsSliders[] = {
    {kAcItemHue, kAdjustHueShiftLabel, -kAdjustHueShiftLimit, kAdjustHueShiftLimit, kAdjustFineStep,
     AdjustRebuild::kBothCurves},
    {kAcItemSaturation, kAdjustSaturationLabel, -kAdjustSaturationLimit, kAdjustSaturationLimit,
     kAdjustCoarseStep, AdjustRebuild::kBothCurves},
    {kAcItemValue, kAdjustValueLabel, -kAdjustSaturationLimit, kAdjustSaturationLimit, kAdjustCoarseStep,
     AdjustRebuild::kBothCurves},
};

// Rows 0 to 5 are the extents and feathers, rows 6 to 8 the shifts; both settings conversion
// functions use the same indices, so a row moved here must move there too. The hue shift needs no
// table rebuilt, because the settings and slider values are refreshed on every change before the
// rebuild is chosen.
constexpr AdjustSliderSpec kSelectedSliders[] = {
    {kAsItemHueExtent, kColorMaskHueExtentLabel, 0, 2 * 65536, kAdjustFineStep, AdjustRebuild::kWeights},
    {kAsItemHueFeather, kColorMaskHueFeatherLabel, 0, 65536, kAdjustFineStep, AdjustRebuild::kWeights},
    {kAsItemSatExtent, kColorMaskSatExtentLabel, 0, 2 * 65536, kAdjustFineStep, AdjustRebuild::kWeights},
    {kAsItemSatFeather, kColorMaskSatFeatherLabel, 0, 65536, kAdjustFineStep, AdjustRebuild::kWeights},
    {kAsItemLightExtent, kColorMaskLightExtentLabel, 0, 2 * 65536, kAdjustFineStep, AdjustRebuild::kWeights},
    {kAsItemLightFeather, kColorMaskLightFeatherLabel, 0, 65536, kAdjustFineStep, AdjustRebuild::kWeights},
    {kAsItemHue, kAdjustHueShiftLabel, -kAdjustHueShiftLimit, kAdjustHueShiftLimit, kAdjustFineStep,
     AdjustRebuild::kNothing},
    {kAsItemSaturation, kAdjustSaturationLabel, -kAdjustSaturationLimit, kAdjustSaturationLimit,
     kAdjustCoarseStep, AdjustRebuild::kSaturation},
    {kAsItemValue, kAdjustValueLabel, -kAdjustSaturationLimit, kAdjustSaturationLimit, kAdjustCoarseStep,
     AdjustRebuild::kLightness},
};

// Must be at least the row count of the longer table, kSelectedSliders, which has nine rows; a
// tenth slider needs this raised, or the sliders and values arrays are overrun.
constexpr int kAdjustMaxSliders = 9;

// The open dialog's parts, for the callbacks of its items.
struct AdjustDialogState {
    // Null means that no dialog is open, and adjust_preview_redraw then does nothing.
    OktDialogRecord* dialog = nullptr;
    bool selected = false;
    EffectFrame scope;
    const AdjustSliderSpec* specs = nullptr;
    int slider_count = 0;
    DialogSlider* sliders[kAdjustMaxSliders] = {};
    // Each slider is given the address of its entry here, so this array has to stay in place for
    // as long as the sliders exist.
    OktFixed values[kAdjustMaxSliders] = {}; // the sliders' variables
    int16_t using_source = kAdjustUniform;
    // Whether the pointer was over the picture at the last idle event, so that the arrow is
    // restored once on leaving.
    bool picker_cursor = false;
};
AdjustDialogState g_adjust_dialog;

// Rounds to the nearest 1/65536, halves away from zero: 0.1 x 65536 = 6553.6 becomes 6554.
OktFixed adjust_fixed(double value)
{
    return OktFixed(std::lround(value * 65536.0));
}

// Dividing by a power of two loses nothing in a double, so a slider value turned into a setting
// and back through adjust_fixed is unchanged. The other direction may round: 0.1 comes back as
// 6554 / 65536, about 0.100006.
double adjust_real(OktFixed value)
{
    return double(value) / 65536.0;
}

// The settings a command works on, as slider values: hue shift,
// saturation, value, then for selected colours the extents and feathers.
void adjust_settings_to_values(bool selected, OktFixed* v)
{
    if (!selected) {
        const AdjustColorsSettings& s = adjust_colors_settings();
        v[0] = adjust_fixed(s.hue_shift), v[1] = adjust_fixed(s.saturation), v[2] = adjust_fixed(s.value);
        return;
    }
    // Here the extents and feathers take indices 0 to 5 and the shifts 6 to 8, following the rows
    // of kSelectedSliders.
    const AdjustSelectedColorsSettings& s = adjust_selected_colors_settings();
    v[0] = adjust_fixed(s.hue_extent), v[1] = adjust_fixed(s.hue_feather);
    v[2] = adjust_fixed(s.saturation_extent), v[3] = adjust_fixed(s.saturation_feather);
    v[4] = adjust_fixed(s.lightness_extent), v[5] = adjust_fixed(s.lightness_feather);
    v[6] = adjust_fixed(s.hue_shift), v[7] = adjust_fixed(s.saturation), v[8] = adjust_fixed(s.value);
}

// The inverse of adjust_settings_to_values, with the same indices. It leaves the using source and
// the selection colour alone, since the pop-up and the dropper work on those settings directly.
void adjust_values_to_settings(bool selected, const OktFixed* v)
{
    if (!selected) {
        AdjustColorsSettings& s = adjust_colors_settings();
        s.hue_shift = adjust_real(v[0]), s.saturation = adjust_real(v[1]), s.value = adjust_real(v[2]);
        return;
    }
    AdjustSelectedColorsSettings& s = adjust_selected_colors_settings();
    s.hue_extent = adjust_real(v[0]), s.hue_feather = adjust_real(v[1]);
    s.saturation_extent = adjust_real(v[2]), s.saturation_feather = adjust_real(v[3]);
    s.lightness_extent = adjust_real(v[4]), s.lightness_feather = adjust_real(v[5]);
    s.hue_shift = adjust_real(v[6]), s.saturation = adjust_real(v[7]), s.value = adjust_real(v[8]);
}

// The slider values the curve builders read, from the settings.
void adjust_load_slider_values(bool selected)
{
    // Only the three shifts pass through this shared record; the extents and feathers reach the
    // weight tables by way of adjust_selected_set_weights. It must be filled before either curve
    // is built.
    AdjustSliderValues& values = adjust_slider_values();
    if (!selected) {
        const AdjustColorsSettings& s = adjust_colors_settings();
        values =
            AdjustSliderValues{adjust_fixed(s.hue_shift), adjust_fixed(s.saturation), adjust_fixed(s.value)};
    } else {
        const AdjustSelectedColorsSettings& s = adjust_selected_colors_settings();
        values =
            AdjustSliderValues{adjust_fixed(s.hue_shift), adjust_fixed(s.saturation), adjust_fixed(s.value)};
    }
}

// Returns a reference into the settings, so that adjust_command can store the validated source and
// the pop-up can be bound to the setting itself.
int16_t& adjust_using_of(bool selected)
{
    return selected ? adjust_selected_colors_settings().using_source : adjust_colors_settings().using_source;
}

// The operation's tables, freed on every way out.
class AdjustTables {
  public:
    explicit AdjustTables(bool selected) : selected_(selected)
    {
        // The weight tables are requested only for selected colours, and only once the curves have
        // been obtained.
        ok_ = adjust_alloc_curves() && (!selected || alloc_color_weights());
    }
    // Also runs after a failed allocation, because the constructor itself completes; the free
    // functions therefore have to cope with tables that were not obtained.
    ~AdjustTables()
    {
        adjust_free_curves();
        if (selected_)
            free_color_weights();
    }
    // A copy would free the same tables a second time.
    AdjustTables(const AdjustTables&) = delete;
    AdjustTables& operator=(const AdjustTables&) = delete;
    bool ok() const { return ok_; }

  private:
    bool selected_;
    bool ok_ = false;
};

// The slider values come first because both curve builders read them; a curve built before the
// load would belong to the previous settings.
void adjust_build_all(bool selected)
{
    adjust_load_slider_values(selected);
    adjust_build_saturation_curve();
    adjust_build_lightness_curve();
    if (selected)
        adjust_selected_set_weights();
}

// Step 1: the operation area as every colour command finds it; the colours
// change whatever channel is current.
bool adjust_scope(DocumentRecord* document, bool replaying, EffectFrame* out)
{
    if (!effect_frame_scope(document, replaying ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk, out))
        return false;
    // Has to follow the scope call, which fills in the whole frame; the undo step and the finish
    // later work from this changed frame.
    out->channel = nullptr;
    out->target = EffectFrameTarget::kColor;
    return true;
}

// The using source is read from the settings on each call, so a new pop-up choice takes effect at
// the next redraw without being passed along.
bool adjust_run_engine(bool selected, const EffectFrame& scope, uint8_t preview)
{
    const int16_t using_source = adjust_using_of(selected);
    return selected
               ? adjust_selected_colors_apply(scope.layer, scope.rect, using_source, scope.blend, preview)
               : adjust_colors_apply(scope.layer, scope.rect, using_source, scope.blend, preview);
}

// Step 5: one undo step around the run; nothing is kept or recorded when the
// run is cancelled or changes nothing.
void adjust_apply(bool selected, const EffectFrame& scope)
{
    // Clears a cancel left over from earlier work, before the engine starts.
    user_cancelled = 0;
    if (!effect_frame_begin_undo(scope, selected ? kAdjustSelectedColorsUndoLabel : kAdjustColorsUndoLabel)) {
        alert_message(kAdjustColorsNoMemory);
        return;
    }
    // Remembered to tell the two kinds of failure apart. After a cancel this record may already be
    // gone, so the pointer is only compared with the newest record, and is followed only when they
    // are equal.
    UndoRecord* step = undo_newest_record();
    if (!adjust_run_engine(selected, scope, 0)) {
        // A cancel took the step back already; a run that stopped before any
        // row was written leaves an empty step, which goes too.
        if (step != nullptr && undo_newest_record() == step)
            undo_record_free(&step->link);
        return;
    }
    // Reached only after a complete run, so neither a cancelled nor a failed adjustment is ever
    // recorded for scripts.
    effect_frame_finish(scope);
    if (selected)
        adjust_selected_colors_record();
    else
        adjust_colors_record();
}

// ---- the dialog ------------------------------------------------------------------------

void adjust_preview_redraw()
{
    AdjustDialogState& d = g_adjust_dialog;
    // The AdjustDialog destructor clears the state before it disposes of the dialog, so a draw
    // request arriving that late stops here.
    if (d.dialog == nullptr)
        return;
    // When the engine cannot produce a preview, the pane shows the unadjusted source instead of a
    // partly adjusted one.
    if (!adjust_run_engine(d.selected, d.scope, 1))
        effect_preview_show_source();
    effect_preview_draw();
}

void adjust_draw_preview_item(OktDialogRecord*, int16_t)
{
    adjust_preview_redraw();
}

// Gives -1 for an item that is not a slider; the event loop relies on this to ignore other items.
int adjust_slider_index(int16_t item)
{
    for (int i = 0; i < g_adjust_dialog.slider_count; ++i)
        if (g_adjust_dialog.specs[i].item == item)
            return i;
    return -1;
}

void adjust_draw_slider_item(OktDialogRecord*, int16_t item)
{
    // The slider can still be null here: adjust_make_sliders installs this draw routine before it
    // creates the slider.
    const int i = adjust_slider_index(item);
    if (i >= 0 && g_adjust_dialog.sliders[i] != nullptr)
        slider_draw(g_adjust_dialog.sliders[i], nullptr, g_adjust_dialog.sliders[i]->position);
}

// The callback receives only the slider, so its index is found by comparing pointers, and the
// index leads to its spec. The slider must have written its new value into d.values by now, since
// everything below is derived from that array.
void adjust_slider_changed(DialogSlider* slider)
{
    AdjustDialogState& d = g_adjust_dialog;
    int i = 0;
    while (i < d.slider_count && d.sliders[i] != slider)
        ++i;
    if (i == d.slider_count)
        return;
    // The order matters: settings from the sliders, slider values from the settings, then the one
    // table that depends on them, then the redraw. Moving the saturation slider of the selected
    // form to 32768 stores 0.5, loads 32768 again and rebuilds only the 4096-entry saturation
    // curve, leaving the weights as they are.
    adjust_values_to_settings(d.selected, d.values);
    adjust_load_slider_values(d.selected);
    switch (d.specs[i].rebuild) {
    case AdjustRebuild::kNothing:
        break;
    case AdjustRebuild::kSaturation:
        adjust_build_saturation_curve();
        break;
    case AdjustRebuild::kLightness:
        adjust_build_lightness_curve();
        break;
    case AdjustRebuild::kBothCurves:
        adjust_build_saturation_curve();
        adjust_build_lightness_curve();
        break;
    case AdjustRebuild::kWeights:
        adjust_selected_set_weights();
        break;
    }
    adjust_preview_redraw();
}

// Reset: no hue shift, saturation or value change (and, for selected
// colours, the start extents and feathers).
void adjust_reset()
{
    AdjustDialogState& d = g_adjust_dialog;
    if (d.selected) {
        AdjustSelectedColorsSettings& s = adjust_selected_colors_settings();
        // A default-constructed record supplies the start values from the struct's own
        // initialisers, for example a hue extent of 0.2 and feather of 0.1, so they are written
        // down in one place. The using source and the selection colour are deliberately not copied
        // from it and survive a Reset.
        const AdjustSelectedColorsSettings fresh;
        s.hue_shift = s.saturation = s.value = 0.0;
        s.hue_extent = fresh.hue_extent, s.hue_feather = fresh.hue_feather;
        s.saturation_extent = fresh.saturation_extent, s.saturation_feather = fresh.saturation_feather;
        s.lightness_extent = fresh.lightness_extent, s.lightness_feather = fresh.lightness_feather;
    } else {
        AdjustColorsSettings& s = adjust_colors_settings();
        s.hue_shift = s.saturation = s.value = 0.0;
    }
    // The variables are refilled before the sliders are set, so the values later copied back on OK
    // agree with what the sliders show.
    adjust_settings_to_values(d.selected, d.values);
    for (int i = 0; i < d.slider_count; ++i)
        if (d.sliders[i] != nullptr)
            slider_set_value_quiet(d.sliders[i], d.values[i]);
    adjust_load_slider_values(d.selected);
    // With saturation and value both at 0 the curves need no computing and are set to identity
    // directly.
    adjust_identity_curves();
    if (d.selected)
        adjust_selected_set_weights();
    adjust_preview_redraw();
}

// The front document's window under a global point, with the picture point
// there; false elsewhere.
bool adjust_document_point(OktPoint global, OktPoint* picture)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr)
        return false;
    OktWindowRecord* window = nullptr;
    // The topmost window at the point must be the document's own, so a point over the dialog is
    // refused even where the dialog covers the picture.
    if (OktFindWindow(global, &window) != kOktInContent || window != document->window)
        return false;
    const OktPoint local = OktGlobalToLocalIn(window, global);
    if (!OktPtInRect(local, &document->visible_rect))
        return false;
    *picture = picture_window_to_picture_point(*document, local);
    // The far edges are exclusive: a picture 100 wide accepts h from 0 to 99. A point beyond the
    // picture but inside the visible area gives false, although the output has been written by
    // then.
    return picture->h >= 0 && picture->v >= 0 && picture->h < document->width &&
           picture->v < document->height;
}

// A click on the document takes the colour there as the primary colour and
// the selection colour.
void adjust_pick_color(OktPoint picture)
{
    DocumentRecord* document = front_document();
    // The top byte is dropped because the selection colour is held as 0x00RRGGBB: 0xFF336699 would
    // become 0x00336699.
    const uint32_t rgb = composite_pixel(document, picture.h, picture.v) & 0x00FFFFFFu;
    store_slot_color(true, rgb);
    apply_current_color(kApplyPrimary);
    // Must be stored before the weights are rebuilt, as they are centred on this colour. Cancel
    // puts the former selection colour back along with the other settings.
    adjust_selected_colors_settings().selection_color = rgb;
    adjust_selected_set_weights();
    adjust_preview_redraw();
}

void adjust_track_picker_cursor(const OktEventRecord& event)
{
    OktPoint picture{};
    const bool over = adjust_document_point(event.where, &picture);
    if (over) {
        if (const OktCursor* picker = OktGetCursor(kAdjustPickerCursor))
            OktSetCursor(picker);
    } else if (g_adjust_dialog.picker_cursor) {
        // Set only on the way out of the picture, not at every idle event, so a cursor chosen
        // elsewhere is not overwritten again and again.
        OktInitCursor();
    }
    g_adjust_dialog.picker_cursor = over;
}

// Returning true ends the current OktModalDialog call with the item given here. Picking applies to
// the selected form only and is tried before the preview and standard filters, so that a click on
// the document is not left to them.
bool adjust_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (g_adjust_dialog.selected && event != nullptr) {
        OktPoint picture{};
        if (event->what == kOktMouseDown && adjust_document_point(event->where, &picture)) {
            adjust_pick_color(picture);
            *item = 0;
            return true;
        }
        // While the picker cursor is showing, the idle event is kept from the filters below.
        if (event->what == kOktNullEvent) {
            adjust_track_picker_cursor(*event);
            if (g_adjust_dialog.picker_cursor)
                return false;
        }
    }
    if (effect_preview_filter(dialog, event, item))
        return true;
    return standard_dialog_filter(dialog, event, item);
}

// The dialog with its sliders, pop-up and preview, closed on every way out.
class AdjustDialog {
  public:
    // May hold null when the dialog could not be opened; adjust_run_dialog checks for this before
    // it touches the state.
    explicit AdjustDialog(int16_t id) : dialog_(open_dialog(id, nullptr, kOktDialogInFront)) {}
    ~AdjustDialog()
    {
        // The preview and the sliders go while the dialog they belong to still exists; the dialog
        // itself is disposed of last.
        effect_preview_close();
        // Runs over all nine entries, so slider_dispose also receives the null ones of the shorter
        // dialog or of one that failed to open.
        for (DialogSlider*& slider : g_adjust_dialog.sliders)
            slider_dispose(slider);
        g_adjust_dialog = AdjustDialogState{};
        if (dialog_ == nullptr)
            return;
        dialog_dispose_popups(dialog_);
        // Undoes the menu disabling in adjust_run_dialog; no return lies between a successful open
        // and that call, so the two stay paired.
        disable_menus_for_modal(false);
        OktDisposeDialog(dialog_);
    }
    AdjustDialog(const AdjustDialog&) = delete;
    AdjustDialog& operator=(const AdjustDialog&) = delete;
    OktDialogRecord* get() const { return dialog_; }

  private:
    OktDialogRecord* dialog_;
};

void adjust_make_sliders(OktDialogRecord* dialog)
{
    AdjustDialogState& d = g_adjust_dialog;
    for (int i = 0; i < d.slider_count; ++i) {
        const AdjustSliderSpec& spec = d.specs[i];
        // The item's own rectangle is read first and then used twice, for the user item and for
        // the slider drawn in it.
        OktRect box{};
        OktGetDialogItem(dialog, spec.item, nullptr, nullptr, &box);
        OktSetDialogItem(dialog, spec.item, kOktUserItem, &adjust_draw_slider_item, &box);
        uint8_t label[256];
        OktGetIndString(label, kAdjustSliderLabels, spec.label);
        // A counted string holds at most 255 characters, so 256 bytes leave room for the
        // terminating zero.
        char text[256];
        // The slider is tied to its entry in d.values, which must already hold the setting;
        // adjust_run_dialog therefore loads the values before making the sliders.
        d.sliders[i] =
            slider_new(box, spec.minimum, spec.maximum, &d.values[i], dialog, adjust_slider_changed,
                       pstr_to_cstr(label, text), format_real2_value, spec.step, true);
    }
}

// Runs the dialog; true with the settings stored for OK.
bool adjust_run_dialog(bool selected, const EffectFrame& scope)
{
    // The live preview writes every change straight into the settings, so Cancel needs these
    // copies to undo them, including the using source and a picked colour.
    const AdjustColorsSettings saved_colors = adjust_colors_settings();
    const AdjustSelectedColorsSettings saved_selected = adjust_selected_colors_settings();
    const auto restore = [&] {
        adjust_colors_settings() = saved_colors;
        adjust_selected_colors_settings() = saved_selected;
    };
    AdjustDialog frame(selected ? kDialogAdjustSelectedColors : kDialogAdjustColors);
    OktDialogRecord* dialog = frame.get();
    if (dialog == nullptr) {
        alert_message(kAdjustColorsNoMemory);
        return false;
    }
    // The state must be complete before the preview and the sliders are set up, because their
    // callbacks receive no context and look everything up here.
    AdjustDialogState& d = g_adjust_dialog;
    d.dialog = dialog;
    d.selected = selected;
    d.scope = scope;
    d.specs = selected ? kSelectedSliders : kColorsSliders;
    d.slider_count = selected ? int(std::size(kSelectedSliders)) : int(std::size(kColorsSliders));
    adjust_settings_to_values(selected, d.values);

    // The using pop-up: the fixed sources, then the document's channels.
    int16_t& using_source = adjust_using_of(selected);
    OktMenuHandle menu = OktGetMenu(selected ? kMenuAdjustSelectedColorsUsing : kMenuAdjustColorsUsing);
    if (menu != nullptr) {
        (void)append_channel_menu_items(menu);
        // Menu item numbers are the using values themselves, so item 4 is blocked here for the
        // same reason that adjust_validate_using turns 4 into uniform.
        if (clone_source_document() == nullptr)
            OktDisableMenuItem(menu, kAdjustCloneLuminance);
        // Value 5 is only used inside a run and must not be chosen. Channels start at item 6: item
        // 8 is using value 8, channel 3 of the document.
        OktDisableMenuItem(menu, kAdjustChannel);
    }
    PopupBinding popup;
    const int16_t popup_item = selected ? kAsItemUsing : kAcItemUsing;
    const int16_t popup_label = selected ? kAsItemUsingLabel : kAcItemUsingLabel;
    dialog_popup_bind(&popup, OktCurResFile(), dialog,
                      selected ? kDialogAdjustSelectedColors : kDialogAdjustColors, popup_item, popup_label,
                      -1, menu, &using_source, nullptr, true, true);

    const int16_t pane_item = selected ? kAsItemPreview : kAcItemPreview;
    effect_preview_open_in_item(dialog, pane_item, &adjust_draw_preview_item, scope.layer, scope.rect, 0, 0);
    adjust_make_sliders(dialog);

    OktInitCursor();
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    disable_menus_for_modal(true);
    const int16_t reset_item = selected ? kAsItemReset : kAcItemReset;
    for (;;) {
        // Stays 0 when the filter has handled a document click; 0 matches no branch below, so the
        // loop simply waits for the next event.
        int16_t item = 0;
        OktModalDialog(adjust_filter, &item);
        if (item == kItemOk) {
            // Copies all slider values once more, even if none was moved, so the stored settings
            // are exact multiples of 1/65536.
            adjust_values_to_settings(selected, d.values);
            return true;
        }
        // A negative item counts as Cancel, so the loop cannot go on with a dialog that reports an
        // error.
        if (item == kItemCancel || item < 0) {
            restore();
            return false;
        }
        if (item == reset_item) {
            adjust_reset();
        } else if (item == popup_item) {
            if (popup_item_click(&popup))
                adjust_preview_redraw();
        } else if (const int i = adjust_slider_index(item); i >= 0) {
            if (d.sliders[i] != nullptr)
                slider_track_item_press(d.sliders[i]);
        }
    }
}

void adjust_command(bool selected, uint8_t without_dialog)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    int16_t& using_source = adjust_using_of(selected);
    // Stored back into the settings before the pop-up is built, so the dialog starts on a usable
    // source: a stored 7 in a document with one channel becomes 1. The change remains even if the
    // command stops later.
    using_source = adjust_validate_using(using_source);
    EffectFrame scope;
    if (!adjust_scope(document, without_dialog != 0, &scope))
        return;
    // Declared in this function so that the tables outlive both the preview and the final run, and
    // are freed on each return below.
    AdjustTables tables(selected);
    if (!tables.ok())
        return;
    // Needed before the dialog opens, since its first preview already reads the tables.
    adjust_build_all(selected);
    if (!without_dialog) {
        if (!adjust_run_dialog(selected, scope))
            return;
        // Rebuilt in full from the settings that OK stored, so the final run does not depend on
        // which tables the last slider change happened to refresh.
        adjust_build_all(selected);
    }
    adjust_apply(selected, scope);
}

} // namespace

void adjust_colors(uint8_t without_dialog)
{
    adjust_command(false, without_dialog);
}

void adjust_selected_colors(uint8_t without_dialog)
{
    adjust_command(true, without_dialog);
}

// Both routines open their dialog and report true whatever follows, even when there is no document
// or the user cancels. A replay on stored settings goes through the same functions with a nonzero
// argument.
void bind_adjust_colors_commands()
{
    bind_command_routine("adjust_colors", [](const CommandCall&) {
        adjust_colors(0);
        return true;
    });
    bind_command_routine("adjust_selected_colors", [](const CommandCall&) {
        adjust_selected_colors(0);
        return true;
    });
}
