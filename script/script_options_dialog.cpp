// script/script_options_dialog.cpp: the script options dialog.
#include "script/script_options_dialog.h"

#include "platform/okt_controls.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_text.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/script_library.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"

namespace {

// Ticks in a tenth of a second.
constexpr uint32_t kTicksPerTenth = 6;

// An item's text (edit items) or control (check boxes).

// The field's text as a number of tenths when it is a plain decimal number
// from 1 to 1000; -1 otherwise (signs, blanks and other characters included,
// so that no wrapped or partly read number can slip through).
int32_t interval_tenths(const uint8_t* text)
{
    if (text[0] == 0)
        return -1;
    int32_t value = 0;
    for (int i = 1; i <= text[0]; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
        if (value > kMaxFrameIntervalTenths)
            return -1;
    }
    return value >= kMinFrameIntervalTenths ? value : -1;
}

void toggle_check_box(OktControl* box)
{
    OktSetControlValue(box, OktGetControlValue(box) ? 0 : 1);
}

} // namespace

void script_options_dialog()
{
    OktDialogRecord* dialog = OktGetNewDialog(kScriptOptionsDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr) {
        alert_message(kAlertDialogNotOpened);
        return;
    }
    PlaybackState& playback = playback_state();
    OktControl* record_state = dialog_item_control(dialog, kScriptOptionsRecordState);
    OktControl* movie_mode = dialog_item_control(dialog, kScriptOptionsMovieMode);
    OktSetControlValue(record_state, recording_state().record_initial_state ? 1 : 0);
    OktSetControlValue(movie_mode, playback.movie_mode ? 1 : 0);
    uint8_t text[256];
    OktNumToString(int32_t(playback.frame_interval / kTicksPerTenth), text);
    OktSetDialogItemText(dialog_item_handle(dialog, kScriptOptionsInterval), text);
    OktSelectDialogItemText(dialog, kScriptOptionsInterval, 0, 32767);

    for (;;) {
        int16_t item = 0;
        OktModalDialog(nullptr, &item);
        if (item == kScriptOptionsRecordState || item == kScriptOptionsMovieMode) {
            toggle_check_box(dialog_item_control(dialog, item));
        } else if (item == kScriptOptionsOk) {
            OktGetDialogItemText(dialog_item_handle(dialog, kScriptOptionsInterval), text);
            const int32_t tenths = interval_tenths(text);
            if (tenths < 0) {
                alert_message(kAlertValueOutOfRange);
                OktSelectDialogItemText(dialog, kScriptOptionsInterval, 0, 32767);
                continue;
            }
            recording_state().record_initial_state = OktGetControlValue(record_state) ? 1 : 0;
            playback.movie_mode = OktGetControlValue(movie_mode) ? 1 : 0;
            playback.frame_interval = uint32_t(tenths) * kTicksPerTenth;
            break;
        } else if (item == kScriptOptionsCancel || item == 0) {
            break;
        }
    }
    OktDisposeDialog(dialog);
}
