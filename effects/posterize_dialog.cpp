// Dialog 68: the number of levels in an edit field, previewed live.
#include "effects/effect_dialog.h"
#include "effects/effect_frame.h"
#include "effects/posterize.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "shell/alerts.h"
#include "shell/effect_preview.h"

namespace {

// The frame the open dialog previews.
const EffectFrame* g_posterize_frame = nullptr;

// Draws with the global count, so the dialog must store a new number there before it invalidates
// the preview.
void posterize_preview_draw(OktDialogRecord*, int16_t)
{
    if (g_posterize_frame != nullptr)
        posterize_apply(*g_posterize_frame, posterize_levels, 1);
}

void posterize_release()
{
    g_posterize_frame = nullptr;
}

} // namespace

bool posterize_dialog(const EffectFrame& frame)
{
    // Typed numbers go into the global for the preview, so Cancel needs the old one back.
    const int16_t saved = posterize_levels;
    OktInitCursor();
    EffectDialogFrame window(kDialogPosterize, &posterize_release);
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    // Set before the preview opens, since the draw routine does nothing while this is null.
    g_posterize_frame = &frame;
    effect_preview_open_in_item(dialog, 3, &posterize_preview_draw, frame.layer, frame.rect, 0, 0);
    effect_dialog_set_number(dialog, kPosterizeItemLevels, posterize_levels);
    RomanKeyboard keyboard;
    effect_dialog_show(dialog);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(effect_dialog_filter, &item);
        int32_t levels = 0;
        if (item == 1) {
            // The field is read again because the live handler ignores numbers out of range: after
            // typing 200 the global still holds the last accepted count.
            const bool number = effect_dialog_number(dialog, kPosterizeItemLevels, &levels);
            if (!number || levels < kPosterizeDialogMinimum) {
                (void)stop_alert_string(kPosterizeAlertList, kPosterizeTooFewAlert);
                // The dialog stays open so that the number can be corrected.
                continue;
            }
            if (levels > kPosterizeDialogMaximum) {
                (void)stop_alert_string(kPosterizeAlertList, kPosterizeTooManyAlert);
                continue;
            }
            posterize_levels = int16_t(levels);
            return true;
        }
        if (item == 2 || item <= 0) {
            posterize_levels = saved;
            return false;
        }
        if (item == kPosterizeItemLevels) {
            keyboard.again();
            // No alert is raised while typing, because a number may pass through invalid stages:
            // 12 begins as 1, which is below the minimum. An unchanged count causes no redraw.
            if (effect_dialog_number(dialog, kPosterizeItemLevels, &levels) &&
                levels >= kPosterizeDialogMinimum && levels <= kPosterizeDialogMaximum &&
                levels != posterize_levels) {
                posterize_levels = int16_t(levels);
                effect_preview_invalidate();
            }
        }
    }
}
