/*
 * Shows messages in modal alerts and logs them. The message functions fetch a string;
 * show_alert_text fills in the pending parameters, logs the result, hands the texts to the dialog
 * layer and runs the alert, centred or as it stands. Parameters are shared state used up by the
 * next such alert, so set them just before it. Functions that take only an alert id,
 * report_not_available and show_message_box bypass both parameters and log. While an alert runs,
 * alert_filter_proc sees its events first.
 */
#include "shell/alerts.h"

#include "platform/okt_alerts.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_screen.h"
#include "platform/okt_sound.h"
#include "platform/okt_text.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "shell/alerts_internal.h"
#include "shell/loop_services.h"
#include "toolkit/user_abort.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr OktResType kAlertResourceType = OktFourCC("ALRT");
constexpr uint8_t kAlertEscapeChar = 27;
constexpr int16_t kAlertEscapeItem = 2;
// The control part code that shows a button pressed, and how long it shows.
constexpr int16_t kAlertPressedPart = 10;
constexpr uint32_t kAlertPressTicks = 8;
constexpr size_t kAlertTextMax = 255;

// Texts for ^1 to ^3 at indexes 0 to 2, waiting for the next show_alert_text, which empties them.
std::array<std::string, 3> g_alert_params;
// Grows with each logged alert until clear_alert_log.
std::vector<AlertLogEntry> g_alert_log;

using AlertCounted = std::array<uint8_t, 256>;

// Cuts the text at 255 characters, the most the length byte can state; without the cut the length
// would wrap.
AlertCounted alert_counted(const std::string& text)
{
    AlertCounted out{};
    const size_t length = std::min(text.size(), kAlertTextMax);
    out[0] = uint8_t(length);
    std::copy_n(text.begin(), length, out.begin() + 1);
    return out;
}

// A null pointer counts as an empty text. The length comes from the first byte, so zero bytes
// inside the text are kept.
std::string alert_string(const uint8_t* counted)
{
    return counted ? std::string(reinterpret_cast<const char*>(counted + 1), counted[0]) : std::string();
}

// The message with ^1 to ^3 replaced by the parameters: the layer replaces
// them in the alert's own texts only, not inside the text that stands for ^0.
std::string expand_alert_params(const std::string& text, const std::array<std::string, 3>& params)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // For "^2" this is '2' - '0' = 2, which picks params[1]. "^0", "^4" and a caret at the end
        // give no valid number and are copied as they stand.
        const int param = text[i] == '^' && i + 1 < text.size() ? text[i + 1] - '0' : 0;
        if (param < 1 || param > 3) {
            out += text[i];
            continue;
        }
        // The inserted text is not scanned again, so a "^1" inside a parameter stays as it is.
        out += params[size_t(param - 1)];
        ++i;
    }
    return out.substr(0, kAlertTextMax);
}

// Appends the alert to the log and names it on standard error, where it
// outlives a program that ends right after it.
void record_alert(int16_t alert_id, int16_t list, int16_t index, const std::string& text)
{
    if (list == kGeneralMessagesList)
        std::fprintf(stderr, "alert message %d\n", int(index));
    else if (list != 0)
        std::fprintf(stderr, "alert message %d of string list %d\n", int(index), int(list));
    else
        std::fprintf(stderr, "alert %d: %s\n", int(alert_id), text.c_str());
    AlertLogEntry entry;
    entry.index = index;
    // The entry keeps its own copy of the parameters, so this must run before show_alert_text
    // empties them.
    std::copy(g_alert_params.begin(), g_alert_params.end(), entry.params);
    entry.alert_id = alert_id;
    entry.list = list;
    entry.text = text;
    g_alert_log.push_back(std::move(entry));
}

int16_t run_alert_of_kind(AlertKind kind, int16_t alert_id)
{
    switch (kind) {
    case AlertKind::kStop:
        return OktStopAlert(alert_id, &alert_filter_proc);
    case AlertKind::kNote:
        return OktNoteAlert(alert_id, &alert_filter_proc);
    case AlertKind::kCaution:
        return OktCautionAlert(alert_id, &alert_filter_proc);
    }
    // A kind outside the three gives -1, which alert_item_or_missing turns into kAlertMissingItem.
    return -1;
}

// The item hit, or the missing-alert answer when the layer could not show it.
int16_t alert_item_or_missing(int16_t item)
{
    return item > 0 ? item : kAlertMissingItem;
}

int16_t alert_rect_field(const uint8_t* p)
{
    // High byte first, then taken as signed: the bytes FF FE make 65534, which becomes -2.
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

void set_alert_rect_field(uint8_t* p, int32_t value)
{
    // Held within 16 bits, so that a coordinate out of range stops at the edge instead of changing
    // sign.
    const auto v = uint16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// Rewrites the stored rectangle (top, left, bottom, right, big-endian) of an
// 'ALRT' so that the alert lies centred in the main screen below the menu bar
// (halves rounded towards zero), keeping its size.
void centre_alert_resource(OktHandle alert)
{
    if (OktGetHandleSize(alert) < 8)
        return; // damaged: the layer refuses to show it
    auto* rect = reinterpret_cast<uint8_t*>(*alert);
    const int32_t height = int32_t(alert_rect_field(rect + 4)) - alert_rect_field(rect);
    const int32_t width = int32_t(alert_rect_field(rect + 6)) - alert_rect_field(rect + 2);
    const OktRect screen = OktScreenBounds();
    const int32_t free_top = int32_t(screen.top) + OktGetMBarHeight();
    const int32_t left = screen.left + (int32_t(screen.right) - screen.left - width) / 2;
    // With the screen from 0 to 768, a menu bar of 20 and a height of 100, this gives 20 + (748 -
    // 100) / 2 = 344. An alert taller than the free space gets a negative offset and starts above
    // free_top.
    const int32_t top = free_top + (int32_t(screen.bottom) - free_top - height) / 2;
    set_alert_rect_field(rect, top);
    set_alert_rect_field(rect + 2, left);
    set_alert_rect_field(rect + 4, top + height);
    set_alert_rect_field(rect + 6, left + width);
}

int16_t show_unplaced_alert(AlertKind kind, int16_t alert_id)
{
    OktInitCursor();
    return alert_item_or_missing(run_alert_of_kind(kind, alert_id));
}

int16_t show_placed_alert(AlertKind kind, int16_t alert_id)
{
    // A silenced alert only beeps and answers 1, as if item 1 had been hit. Unplaced alerts do not
    // pass through here and are shown regardless.
    if (g_alertsSilent) {
        OktSysBeep(1);
        return 1;
    }
    const OktHandle alert = OktGetResource(kAlertResourceType, alert_id);
    if (alert == nullptr || *alert == nullptr) {
        // A missing stop alert just beeps; the other kinds put up a stop alert saying so. That one
        // is shown unplaced, so it cannot come back into this branch. The caller gets
        // kAlertMissingItem either way.
        if (kind == AlertKind::kStop) {
            OktSysBeep(1);
        } else {
            const AlertCounted text = alert_counted("ALRT not found");
            OktParamText(text.data(), nullptr, nullptr, nullptr);
            (void)show_unplaced_alert(AlertKind::kStop, kMessageAlert);
        }
        return kAlertMissingItem;
    }
    // Stays locked until the alert is over. The run below gets only the id, so the new position
    // reaches it through the loaded resource changed here.
    OktHLock(alert);
    centre_alert_resource(alert);
    OktInitCursor();
    const int16_t item = run_alert_of_kind(kind, alert_id);
    OktHUnlock(alert);
    return alert_item_or_missing(item);
}

// A message of a string list through show_alert_text.
int16_t show_message_alert(AlertKind kind, int16_t alert_id, AlertPlacement placement, int16_t list,
                           int16_t index)
{
    AlertCounted message{};
    OktGetIndString(message.data(), list, index);
    OktMacToWinText(message.data()); // string lists hold the stored set; alerts draw the system set
    return show_alert_text(kind, alert_id, placement, list, index, alert_string(message.data()));
}

} // namespace

int16_t show_alert_text(AlertKind kind, int16_t alert_id, AlertPlacement placement, int16_t list,
                        int16_t index, const std::string& text)
{
    // The order matters: parameters are expanded, then logged, then turned into counted strings,
    // and only then emptied.
    const std::string shown = expand_alert_params(text, g_alert_params);
    record_alert(alert_id, list, index, shown);
    std::array<AlertCounted, 4> params{alert_counted(shown)};
    for (size_t i = 0; i < 3; ++i)
        params[i + 1] = alert_counted(g_alert_params[i]);
    // Emptied before the alert runs, so an alert raised while this one is up does not inherit
    // them.
    g_alert_params = {};
    OktParamText(params[0].data(), params[1].data(), params[2].data(), params[3].data());
    return placement == AlertPlacement::kPlaced ? show_placed_alert(kind, alert_id)
                                                : show_unplaced_alert(kind, alert_id);
}

int16_t alert_message(int16_t index)
{
    return show_message_alert(AlertKind::kStop, kMessageAlert, AlertPlacement::kPlaced, kGeneralMessagesList,
                              index);
}

int16_t stop_alert_string(int16_t list, int16_t index)
{
    return show_message_alert(AlertKind::kStop, kMessageAlert, AlertPlacement::kPlaced, list, index);
}

int16_t note_alert_message(int16_t index)
{
    return note_alert_message_in(index, kMessageAlert);
}

int16_t note_alert_message_in(int16_t index, int16_t alert_id)
{
    return show_message_alert(AlertKind::kNote, alert_id, AlertPlacement::kPlaced, kGeneralMessagesList,
                              index);
}

int16_t caution_alert_message(int16_t index)
{
    return show_message_alert(AlertKind::kCaution, kMessageAlert, AlertPlacement::kPlaced,
                              kGeneralMessagesList, index);
}

int16_t stop_alert_message_146(int16_t index)
{
    return show_message_alert(AlertKind::kStop, kMessageStopAlert146, AlertPlacement::kPlaced,
                              kGeneralMessagesList, index);
}

// Goes unplaced, so it keeps the resource's own position and is shown even when g_alertsSilent is
// set.
int16_t alert_script_message(int16_t index)
{
    return show_message_alert(AlertKind::kStop, kMessageAlert, AlertPlacement::kUnplaced, kScriptMessagesList,
                              index);
}

int16_t alert_text(const char* text)
{
    // List 0 makes record_alert print the alert id and the text itself, as there is no string
    // number to name. Null shows an empty message.
    return show_alert_text(AlertKind::kStop, kMessageAlert, AlertPlacement::kUnplaced, 0, 0,
                           text ? std::string(text) : std::string());
}

// Numbers outside 1 to 3 are ignored. A null text empties the parameter.
void set_alert_param(int16_t n, const uint8_t* counted)
{
    if (n < 1 || n > 3)
        return;
    g_alert_params[size_t(n - 1)] = alert_string(counted);
}

// Sets no texts and logs nothing; a caller whose alert shows parameter texts passes them to
// OktParamText first, as report_not_available does.
int16_t note_alert(int16_t alert_id)
{
    return show_placed_alert(AlertKind::kNote, alert_id);
}

int16_t stop_alert(int16_t alert_id)
{
    return show_placed_alert(AlertKind::kStop, alert_id);
}

int16_t caution_alert(int16_t alert_id)
{
    return show_placed_alert(AlertKind::kCaution, alert_id);
}

// True ends the alert with *item as its answer; false leaves the event to the standard handling.
bool alert_filter_proc(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    switch (event->what) {
    case kOktKeyDown: {
        if ((event->message & 0xFF) != kAlertEscapeChar)
            return false;
        int16_t type = 0;
        OktHandle handle = nullptr;
        OktGetDialogItem(dialog, kAlertEscapeItem, &type, &handle, nullptr);
        if ((type & ~kOktItemDisable) != kOktButtonItem || handle == nullptr) {
            // The standard handling would press item 2 whatever it is; an
            // alert without a second button ignores Escape.
            event->what = kOktNullEvent;
            // The event was just turned into a null event, so the standard handling no longer sees
            // the key.
            return false;
        }
        auto* button = reinterpret_cast<OktControl*>(handle);
        OktHiliteControl(button, kAlertPressedPart);
        const uint32_t pressed = OktTickCount();
        // The unsigned difference stays right even when the tick count wraps during the wait. The
        // short sleep keeps the loop from taking the whole processor.
        while (OktTickCount() - pressed < kAlertPressTicks)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        OktHiliteControl(button, 0);
        *item = kAlertEscapeItem;
        return true;
    }
    case kOktMouseDown:
    case kOktMouseUp:
        return false;
    // Events other than keys and mouse buttons also serve the network, which would otherwise wait
    // until the alert is closed.
    default:
        poll_net_events();
        return false;
    }
}

void report_not_available(const char* feature)
{
    uint8_t text[256];
    // feature must not be null, since strlen reads it. Longer names are cut to fit the length
    // byte.
    const size_t length = std::min<size_t>(std::strlen(feature), 255);
    text[0] = uint8_t(length);
    std::memcpy(text + 1, feature, length);
    OktParamText(text, nullptr, nullptr, nullptr);
    (void)note_alert(kNotAvailableAlert);
}

void show_message_box(const char* text)
{
    const std::string message = text ? text : "";
    // Standard error gets the whole message; the alert shows at most its first 255 characters. The
    // alert log is not touched.
    std::fprintf(stderr, "%s\n", message.c_str());
    const AlertCounted counted = alert_counted(message);
    OktParamText(counted.data(), nullptr, nullptr, nullptr);
    OktInitCursor();
    (void)OktAlert(kMessageAlert, &alert_filter_proc);
}

// Refers to the live log: another logged alert or clear_alert_log can invalidate references to its
// entries.
const std::vector<AlertLogEntry>& alert_log()
{
    return g_alert_log;
}

void clear_alert_log()
{
    g_alert_log.clear();
}
