// shell/alerts.h: every user-facing error, warning and question of the
// program, shown through the layer's alerts.
//
// A message is chosen by number: the helpers load it from a string list of the
// localized library, make it the alert's text ^0 and show the generic message
// alert 6 (or the alert given). The placed alerts centre their 'ALRT' in the
// main screen's space below the menu bar before showing it. While
// g_alertsSilent (toolkit/user_abort.h) is set, the placed alerts and the
// message helpers only beep and answer 1; alert_text and alert_script_message
// show their alert all the same.
//
// Every message and text alert asked for, shown or only beeped, is appended
// to the alert log (alert_log), so that a caller's failure path can be
// checked for the message it raised, and named on standard error. The placed
// alerts that callers show with texts of their own (note_alert, stop_alert,
// caution_alert) are questions, not messages: they are not recorded.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct OktDialogRecord;
struct OktEventRecord;

// Alerts of the library: the generic message alert (its ^0 is the message)
// and a second stop alert with a message.
constexpr int16_t kMessageAlert = 6;
constexpr int16_t kMessageStopAlert146 = 146;

// String lists of the localized library the helpers read.
constexpr int16_t kGeneralMessagesList = 1;
constexpr int16_t kResultCodeFormatsList = 25;
constexpr int16_t kPluginTextsList = 27;
constexpr int16_t kScriptMessagesList = 32;
// Item of kPluginTextsList: the "not implemented" text, a format taking the
// function's name.
constexpr int16_t kNotImplementedText = 3;
// The format of kResultCodeFormatsList that report_unimplemented_callback uses.
constexpr int16_t kCallbackCodeFormat = 8;

// The result code for "not implemented" ('!IMP'), what the plug-in host
// answers for the suite functions it does not provide.
constexpr uint32_t kResultNotImplemented = 0x21494D50;

// The item that the helpers answer when the alert cannot be shown.
constexpr int16_t kAlertMissingItem = 2;

// ---- Message helpers: the item hit, or 1 while alerts are silent.

// Stop alert 6 with message `index` of string list 1.
int16_t alert_message(int16_t index);
// Stop alert 6 with item `index` of string list `list`.
int16_t stop_alert_string(int16_t list, int16_t index);
// Note alert 6, or note alert `alert_id`, with message `index` of string list 1.
int16_t note_alert_message(int16_t index);
int16_t note_alert_message_in(int16_t index, int16_t alert_id);
// Caution alert 6 with message `index` of string list 1.
int16_t caution_alert_message(int16_t index);
// Stop alert 146 with message `index` of string list 1.
int16_t stop_alert_message_146(int16_t index);
// Stop alert 6 with message `index` of string list 32 (the script messages),
// where the resource puts it; shown even while alerts are silent.
int16_t alert_script_message(int16_t index);
// Stop alert 6 with a C text (cut to 255 characters), where the resource puts
// it; shown even while alerts are silent.
int16_t alert_text(const char* text);

// The texts ^1 to ^3 of the next message alert (counted strings; null is
// empty); n outside 1 to 3 is ignored. A message that names ^1, ^2 or ^3 shows
// them in its place; the alert then uses them up, so the message after it has
// them empty again.
void set_alert_param(int16_t n, const uint8_t* counted);

// ---- Result codes

// Note alert 6: format `format_index` of string list 25 with its %c
// conversions filled by the four characters of `code` (high byte first), then
// `extra` appended when it is neither null nor empty; cut to 255 characters.
int16_t alert_with_code(int16_t format_index, uint32_t code, const char* extra);
// alert_with_code (format_index, code, item 3 of string list 27 with its %s
// filled by `function_name`); answers kResultNotImplemented.
uint32_t report_unimplemented(int16_t format_index, uint32_t code, const char* function_name);
// report_unimplemented (8, '!IMP', "CALLBACK").
uint32_t report_unimplemented_callback();
// kResultNotImplemented, showing nothing.
uint32_t result_not_implemented();

// ---- Placed alerts: the alert `alert_id` of the resource chain, centred in
// the main screen below the menu bar, with the texts of OktParamText, run with
// alert_filter_proc. The item hit; 1 while alerts are silent (after a beep);
// 2 when the 'ALRT' is missing (note and caution first say "ALRT not found"
// through alert_text, stop beeps), or when its item list cannot be shown.
int16_t note_alert(int16_t alert_id);
int16_t stop_alert(int16_t alert_id);
int16_t caution_alert(int16_t alert_id);

// The filter of every alert shown here: Escape presses item 2 when it is a
// button (and does nothing otherwise); other keys and the mouse are left to
// the standard handling; every other event services the collaboration queue
// and is left unhandled.
bool alert_filter_proc(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item);

// ---- Not available yet

// The note alert that names a feature that is not available yet (^0).
constexpr int16_t kNotAvailableAlert = 2170;
// Tells the user that `feature` (the system set) is not available in this
// version (silent alerts beep): what a choice of something not built says.
void report_not_available(const char* feature);

// ---- The plain message box

// Shows `text` with an OK button (alert 6, no icon, where the resource puts
// it) and copies it to standard error, so that a message survives when the
// library with the alert is missing. For the program's last words: failures
// at start or a fatal signal.
void show_message_box(const char* text);

// ---- The record of alerts

struct AlertLogEntry {
    int16_t index = 0;     // the message's item in `list`; 0 for a text or an alert shown directly
    std::string params[3]; // ^1, ^2, ^3 as set when the alert was asked for
    int16_t alert_id = 0;  // the 'ALRT' asked for
    int16_t list = 0;      // the string list of the message; 0 for none
    std::string text;      // ^0 as the helpers set it (empty for an alert shown directly)
};
const std::vector<AlertLogEntry>& alert_log();
void clear_alert_log();
