// script/script_manager_dialog.h: the scripts dialog (dialog 57), through
// which the user picks a script to play or open, deletes, inspects, imports
// and exports scripts, and switches the script library.
// User-interface thread only.
#pragma once
#include <cstdint>

constexpr int16_t kScriptManagerDialogId = 57;

// Dialog 57's items; a double click in the list acts as item 1 and is
// reported as kManagerDoubleClick.
enum : int16_t {
    kManagerChoose = 1,
    kManagerCancel = 2,
    kManagerDelete = 3,
    kManagerInfo = 4,
    kManagerLibrary = 5,
    kManagerList = 6,
    kManagerLibraryName = 7,
    kManagerImport = 8,
    kManagerExport = 9,
    kManagerSize = 11,
    kManagerDoubleClick = 20,
};

// The list's rows are this high.
constexpr int16_t kManagerRowHeight = 15;
// Window titles (string list 400) the dialog may take.
constexpr int16_t kManagerTitleOpen = 157;
constexpr int16_t kManagerTitlePlay = 158;

// Runs the dialog: `button_title` (an index of string list 1, or -1) titles
// item 1, `window_title` (157 or 158 of string list 400; any other keeps the
// dialog's own) titles the window. The chosen script's id, or -1. Alert 11
// when the dialog cannot be opened.
int16_t script_manager_dialog(int16_t button_title, int16_t window_title);
