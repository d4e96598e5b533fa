// script/script_options_dialog.h: the script options dialog.
//
// It sets the three options of playing and recording scripts: whether a new
// recording starts with the current state, movie mode, and the frame
// interval of movie mode, shown in tenths of a second. User-interface thread
// only.
#pragma once
#include <cstdint>

// The dialog (a 'DLOG' of the localized library) and its items.
constexpr int16_t kScriptOptionsDialog = 135;
enum : int16_t {
    kScriptOptionsOk = 1,
    kScriptOptionsCancel = 2,
    kScriptOptionsRecordState = 3,
    kScriptOptionsMovieMode = 4,
    kScriptOptionsInterval = 5,
};
// The interval the field accepts, in tenths of a second; anything else shows
// alert 13 and keeps the dialog up.
constexpr int32_t kMinFrameIntervalTenths = 1;
constexpr int32_t kMaxFrameIntervalTenths = 1000;
constexpr int16_t kAlertValueOutOfRange = 13;

// Shows the dialog; OK stores the three options, Cancel keeps the old ones.
// Alert 11 when the dialog cannot be opened.
void script_options_dialog();
