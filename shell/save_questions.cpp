/*
 * Decides whether a changed document may be closed, asking the user when there is something to
 * lose. ask_save_changes skips the question when none is needed, otherwise puts the document's
 * name into the alert text and calls save_changes_alert. That function centres the alert's loaded
 * resource and runs it with yes_no_cancel_filter, which turns keys into item numbers. Whenever the
 * question cannot be put, the answer becomes Cancel, so the close stops and the document stays
 * open.
 */
#include "shell/save_questions.h"

#include <algorithm>

#include "fileio/document_commands.h"
#include "platform/okt_alerts.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_sound.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/dialog_files.h"
#include "shell/main_event_loop.h"
#include "shell/monitors.h"
#include "toolkit/user_abort.h"

namespace {

constexpr OktResType kSaveAlertType = OktFourCC("ALRT");

// Joins two bytes, high byte first, into a signed word: FF F6 gives -10. The sign matters because
// alert coordinates may be negative.
int16_t alert_stored_word(const uint8_t* p)
{
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

// Clamps before narrowing, so a coordinate past 32767 sticks at the limit instead of wrapping
// round to a negative one.
void store_alert_word(uint8_t* p, int32_t value)
{
    const auto v = uint16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// Moves the stored rectangle (top, left, bottom, right) of the 'ALRT' so
// that it is centred on `monitor` below the menu bar, keeping its size.
void centre_alert_on_monitor(OktHandle alert, const OktRect& monitor, int32_t menu_bar_height)
{
    // The rectangle is four two-byte words, so anything under 8 bytes would be read and written
    // past its end.
    if (OktGetHandleSize(alert) < 8)
        return; // damaged: the alert layer refuses to show it
    auto* rect = reinterpret_cast<uint8_t*>(*alert);
    const int32_t height = int32_t(alert_stored_word(rect + 4)) - alert_stored_word(rect);
    const int32_t width = int32_t(alert_stored_word(rect + 6)) - alert_stored_word(rect + 2);
    const int32_t monitor_width = int32_t(monitor.right) - monitor.left;
    const int32_t monitor_height = int32_t(monitor.bottom) - monitor.top;
    const int32_t left = monitor.left + (monitor_width - width) / 2;
    // On a monitor from 0 to 600 with a menu bar of 20, an alert 120 high gets top 20 + 0 + (600 -
    // 20 - 120) / 2 = 250.
    const int32_t top = menu_bar_height + monitor.top + (monitor_height - menu_bar_height - height) / 2;
    store_alert_word(rect, top);
    store_alert_word(rect + 2, left);
    store_alert_word(rect + 4, top + height);
    store_alert_word(rect + 6, left + width);
}

} // namespace

bool yes_no_cancel_filter(OktDialogRecord*, OktEventRecord* event, int16_t* item)
{
    if (event->what != kOktKeyDown)
        return false;
    switch (char(event->message & 0xFF)) {
    case 3:
    case 13:
    case 'Y':
    case 'y':
        *item = kSaveChangesSave;
        return true;
    case 27:
    case 'C':
    case 'c':
        *item = kSaveChangesCancel;
        return true;
    case 'N':
    case 'n':
        *item = kSaveChangesDontSave;
        return true;
    default:
        return false;
    }
}

int16_t save_changes_alert(int16_t alert_id)
{
    const OktRect monitor = monitor_rects[0];
    const int32_t menu_bar_height = OktGetMBarHeight();
    // With the alerts silenced nobody can answer: the question beeps and
    // counts as Cancel, so nothing is thrown away unasked.
    if (alerts_silent()) {
        OktSysBeep(1);
        return kSaveChangesCancel;
    }
    const OktHandle alert = OktGetResource(kSaveAlertType, alert_id);
    if (alert == nullptr || *alert == nullptr) {
        show_message_box("unable to issue an alert");
        return kSaveChangesCancel;
    }
    // Held locked until the alert is over, since the centring writes through a raw pointer into
    // the block. The new rectangle goes into the loaded copy, which must be in place before the
    // alert is run by its id.
    OktHLock(alert);
    centre_alert_on_monitor(alert, monitor, menu_bar_height);
    OktInitCursor();
    const int16_t item = OktCautionAlert(alert_id, &yes_no_cancel_filter);
    OktHUnlock(alert);
    // The layer answers -1 when it cannot show the alert: nothing was asked,
    // so nothing may be thrown away.
    return item < 1 ? int16_t(kSaveChangesCancel) : item;
}

bool ask_save_changes(DocumentRecord* document)
{
    if (document->changed == 0 || document->brush_creator_canvas != 0)
        return true;
    OktInitCursor();
    // The program's own resource file is made current so that the alert is looked up there first;
    // the caller's file is remembered.
    const int16_t saved_file = OktCurResFile();
    if (app_res_file > 0)
        OktUseResFile(app_res_file);
    uint8_t name[256];
    file_name_to_display(document->file_name, name);
    OktParamText(name, nullptr, nullptr, nullptr);
    const int16_t item = save_changes_alert(kSaveChangesAlert);
    // Put back before the answer is acted on, so save_document runs with the caller's file
    // current.
    OktUseResFile(saved_file);
    switch (item) {
    case kSaveChangesSave:
        return save_document(document, false, 0);
    case kSaveChangesCancel:
        return false;
    // Don't Save lands here. Answers below 1 cannot, because save_changes_alert has already turned
    // them into Cancel.
    default:
        return true;
    }
}
