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

// What a name is asked for: a script of the open library or a brush look.
enum class NamedKind : uint8_t { script, look };

// Asks (dialog 58 or 94) until the name is free or the user lets the script
// or look that holds it be replaced (stop alert 83 or 95); the script the
// script list palette shows is never replaced (alert 583, and the dialog
// again). `own` is the id being named, which may keep its name (-1: none).
// False when cancelled; otherwise `*replaced` is the id the caller replaces,
// or -1.
bool ask_free_name(NamedKind kind, int16_t own, uint8_t* name, int16_t* replaced);
