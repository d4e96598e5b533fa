// shell/app_init_steps.h: the groups of start-up steps app_init runs in
// order, shared by the files that hold them. Start-up only.
#pragma once
#include <cstdint>

struct OktDialogRecord;

constexpr int16_t kAlertPortfolioNotOpened = 250;
constexpr int16_t kAlertCannotOpenFile = 251;
constexpr int16_t kFileMenuId = 186;

// What the steps hand on to later steps.
struct AppInitState {
    bool layout_loaded = false; // the saved palette layout was accepted
    OktDialogRecord* splash = nullptr;
};

// Alert 251 naming the file (counted) that could not be opened.
void alert_cannot_open(const uint8_t* name);

bool app_init_open_files();                  // steps 1 to 7
bool app_init_settings(AppInitState& state); // steps 8 to 16
bool app_init_libraries();                   // steps 17 to 26
bool app_init_menus();                       // steps 27 to 29
bool app_init_finish(AppInitState& state);   // steps 30 to 42

// Step 11: the saved frame rectangle when the layout was loaded and holds
// one, else the frame maximised; then shown.
void place_frame_window(bool layout_loaded);
// Step 16's consequences of the preferences: the SIMD switches and the days
// automatic recordings are kept.
void apply_general_prefs_at_start();
