// Dialog 26: the fade percentage on a slider under the preview of the
// step's area mixed by it.
#include <vector>

#include "effects/effect_dialog.h"
#include "effects/fade.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_record.h"
#include "raster/undo_rows.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/effect_preview.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

// The slider writes `value`, its callback turns that into fade_percent, and the preview mixes by
// fade_percent. A null `step` means there is nothing to preview.
struct FadeDialogState {
    UndoRecord* step = nullptr;
    DialogSlider* slider = nullptr;
    OktFixed value = 0; // the slider's 16.16 fraction
};
FadeDialogState g_fade_dialog;

// Adding 0x8000 rounds to the nearest percent. 33 percent is about 21627 in 16.16; times 100 plus
// 32768 is 2195468, which divided by 65536 gives 33 again, where plain truncation of other values
// could lose one.
int16_t fade_percent_of(OktFixed value)
{
    return int16_t((int64_t(value) * 100 + 0x8000) / 65536);
}

void fade_preview_draw(OktDialogRecord*, int16_t item)
{
    // The slider is drawn alone, without mixing the preview again; other items fall through to the
    // pane.
    if (item == kFadeItemSlider) {
        if (g_fade_dialog.slider != nullptr)
            slider_draw(g_fade_dialog.slider, nullptr, g_fade_dialog.slider->position);
        return;
    }
    if (g_fade_dialog.step == nullptr)
        return;
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
    fade_preview_rows(*g_fade_dialog.step, fade_percent * double(0.01f));
    OktInitCursor();
    effect_preview_draw();
}

// Writes the global and not the dialog's `percent` argument, so preview and result agree when the
// caller passes the address of fade_percent, as fade() does.
void fade_slider_changed(DialogSlider*)
{
    fade_percent = fade_percent_of(g_fade_dialog.value);
    fade_preview_draw(nullptr, 3);
}

void fade_release()
{
    slider_dispose(g_fade_dialog.slider);
    g_fade_dialog = FadeDialogState{};
}

} // namespace

// Shows the fade without applying it: rows are mixed in the preview's buffer, and neither the live
// tiles nor the saved ones are written.
void fade_preview_rows(const UndoRecord& step, double fraction)
{
    FloaterRecord* layer = nullptr;
    OktRect visible{};
    effect_preview_visible_rect(&layer, &visible);
    uint32_t* out = effect_preview_load_source();
    // The saved rows belong to the step's own target, so a pane showing another layer must not be
    // mixed with them.
    if (out == nullptr || layer != step.target)
        return;
    const int32_t width = visible.right - visible.left;
    if (width <= 0)
        return;
    std::vector<uint32_t> before(static_cast<size_t>(width));
    const uint32_t weight = fade_weight(fraction);
    TileGrid* live = &layer->color_plane;
    int32_t filled = 0;
    for (int16_t y = visible.top; y < visible.bottom; ++y, ++filled) {
        (void)tile_grid_get_row_clipped(live, y, visible.left, int16_t(width), out);
        // Where no saved row can be had, the live pixels stay as they were read.
        if (undo_get_saved_row(step.document, y, visible.left, int16_t(width), before.data()))
            fade_mix_row(out, before.data(), width, weight, step.is_layer != 0);
        // The next row starts where effect_preview_finish_row says, which need not be `width`
        // pixels on.
        out += effect_preview_finish_row(out, width);
    }
    effect_preview_compose(out, filled);
}

// Expects that fade_step has accepted the latest step, as it tests here just for an empty list.
// *percent follows the slider while the dialog is open and is put back on Cancel.
bool fade_dialog(DocumentRecord* document, FloaterRecord* layer, const OktRect& area, int16_t* percent)
{
    if (list_is_empty(&document->undo_list))
        return false;
    const int16_t saved = *percent;
    OktInitCursor();
    EffectDialogFrame window(kDialogFade, &fade_release);
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    g_fade_dialog.step = undo_record_of(document->undo_list.next);
    // The pane looks at the step's area in its layer's own coordinates.
    OktRect source = area;
    // Undoes the layer offset added by fade_changed_area: a left edge of 130 with the layer at h
    // 100 becomes 30. The canvas, passed as the document itself, has no offset to remove.
    if (layer != document)
        OktOffsetRect(&source, int16_t(-layer->h), int16_t(-layer->v));
    effect_preview_open_in_item(dialog, 3, &fade_preview_draw, layer, source, 1, 0);
    // Set before the slider is created on its address, so that it starts at the current
    // percentage; 50 gives 0x8000.
    g_fade_dialog.value = OktFixRatio(*percent, 100);
    reset_measured_string_width_max();
    g_fade_dialog.slider = effect_dialog_slider(dialog, kFadeItemSlider, &fade_preview_draw, 0, 0x10000,
                                                &g_fade_dialog.value, fade_slider_changed, kFadeSliderLabel,
                                                format_percent_value, OktFixRatio(1, 100));
    if (g_fade_dialog.slider == nullptr)
        return false;
    effect_dialog_show(dialog);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(effect_dialog_filter, &item);
        if (item == 1) {
            *percent = fade_percent_of(g_fade_dialog.value);
            update_menus();
            return true;
        }
        // Zero or less counts as Cancel too, so the loop ends if no item is reported.
        if (item == 2 || item <= 0) {
            *percent = saved;
            update_menus();
            return false;
        }
        if (item == kFadeItemSlider) {
            // The percentage is stored before the pane is invalidated, because the redraw mixes by
            // it.
            slider_track_item_press(g_fade_dialog.slider);
            *percent = fade_percent_of(g_fade_dialog.value);
            effect_preview_invalidate();
        }
    }
}
