// fileio/print_dialog.h: the print mode and options of the job dialog.
//
// The job dialog (template 1601 of the localized library) adds four radio
// buttons for the print mode and two check boxes to the standard items. The
// print manager calls print_dialog_hook just before and just after it shows
// the dialog; the hook installs print_dialog_proc for the dialog's messages.
// The printing code reads the mode and the options. User-interface thread
// only.
#pragma once
#include <cstdint>

struct OktDialogRecord;

// 1 composite, 2 PostScript colour, 3 PostScript separations, 4 PostScript
// grey; kept for the run.
extern int16_t g_print_mode;
// Mode 1: print in 8-bit grey (check box 1042).
extern uint8_t g_print_mode1_option;
// Fit the picture to the page (check box 1045).
extern uint8_t g_print_option;

// Template 1601's items, by control id.
enum : int16_t {
    kPrintItemGrey = 1042,
    kPrintItemFit = 1045,
    kPrintItemHidden = 1046,
    kPrintItemFirstMode = 1061, // 1061..1064: modes 1 to 4
    kPrintItemLastMode = 1064,
};
constexpr int16_t kPrintDialogTemplate = 1601;

// The print manager's hook (the start record's print dialog hook).
void print_dialog_hook(int32_t before, int32_t accepted, int32_t unused, void* print_dialog);
// The dialog's procedure: WM_INITDIALOG and WM_COMMAND.
intptr_t print_dialog_proc(OktDialogRecord* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
