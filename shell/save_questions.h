// shell/save_questions.h: the question asked before a changed document is
// closed or the program quits, and the key filter of its alert.
// User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct OktDialogRecord;
struct OktEventRecord;

// The alert of the save question: its ^0 is the document's name.
constexpr int16_t kSaveChangesAlert = 210;

// Items of the save question.
enum : int16_t {
    kSaveChangesSave = 1,
    kSaveChangesCancel = 2,
    kSaveChangesDontSave = 3,
};

// Whether closing `document` may go on: true at once for a document without
// unsaved changes or a brush-creator canvas; otherwise the save question is
// asked with the document's name. Save answers whether the document was
// saved, Cancel false, Don't Save true.
bool ask_save_changes(DocumentRecord* document);

// Shows the 'ALRT' `alert_id` as a caution alert centred on the first
// monitor below the menu bar (halves rounded towards zero), with
// yes_no_cancel_filter. The item hit; a missing 'ALRT' says "unable to issue
// an alert" in the plain message box and counts as Cancel (2).
int16_t save_changes_alert(int16_t alert_id);

// The save question's keys: Enter, Return, Y and y choose Save; Escape, C
// and c Cancel; N and n Don't Save (true, *item set). Every other event,
// and every other key, is left to the alert (false).
bool yes_no_cancel_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item);
