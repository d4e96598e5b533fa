// script/recording_name_dialog.h: the name dialogs of recordings (58) and
// brush looks (94). Item 1 OK (dimmed while the name is empty), 2 Cancel,
// 3 the name, preset with string 6 of string list 1 and selected. A name of
// 32 or more characters shows alert 335 and the dialog stays. The menu bar
// is disabled while the dialog is up. User-interface thread only.
#pragma once
#include <cstdint>

constexpr int16_t kScriptNameDialog = 58;
constexpr int16_t kBrushLookNameDialog = 94;

// True with the counted name in `name` (256 bytes); false when cancelled or
// when the dialog cannot be made.
bool ask_name_in_dialog(int16_t dialog_id, uint8_t* name);
