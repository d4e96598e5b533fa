// shell/alerts_internal.h: the one path every alert of shell/alerts.h takes.
#pragma once
#include <cstdint>
#include <string>

enum class AlertKind : uint8_t { kStop, kNote, kCaution };

// Placed alerts are centred below the menu bar and obey the silent flag;
// unplaced ones show where their resource puts them, silent or not.
enum class AlertPlacement : uint8_t { kPlaced, kUnplaced };

// Records the request in the alert log, makes `text` (a message of string list
// `list`, item `index`; 0 and 0 for a text of the caller's) the alert's ^0
// with the parameters of set_alert_param expanded in it and given as ^1 to ^3
// (which it uses up), and shows alert `alert_id` of `kind`. The item hit.
int16_t show_alert_text(AlertKind kind, int16_t alert_id, AlertPlacement placement, int16_t list,
                        int16_t index, const std::string& text);
