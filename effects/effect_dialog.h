// effects/effect_dialog.h: what every effect dialog shares: the modal
// filter (the preview pane's cursor and drag, then Return, Enter and
// Escape), showing the dialog with its default ring under a greyed menu
// bar, and numeric edit fields. The dialog itself lives in an
// EffectDialogFrame (shell/effect_preview.h). User-interface thread only.
#pragma once
#include <cstdint>

struct OktDialogRecord;
struct OktEventRecord;

// The effect dialogs' modal filter.
bool effect_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item);
// The arrow cursor, the dialog shown, its default ring drawn and the menu
// bar greyed (the EffectDialogFrame gives it back).
void effect_dialog_show(OktDialogRecord* dialog);
// Edit item `item` holds `value` as text, all of it selected.
void effect_dialog_set_number(OktDialogRecord* dialog, int16_t item, int32_t value);
// The whole number edit item `item` holds (an optional sign, then one to nine
// digits, blanks around them allowed); false for any other text.
bool effect_dialog_number(OktDialogRecord* dialog, int16_t item, int32_t* value);
