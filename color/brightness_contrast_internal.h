// color/brightness_contrast_internal.h: what the command, its dialog and its
// script handler share inside color/.
#pragma once
#include <cstdint>

struct ColorCorrectionTables;

// The curve of the current values into all four tables (red, green, blue
// and alpha alike), recomputing the exponents; the identity flag is the
// caller's.
void brightness_contrast_fill_tables(ColorCorrectionTables& tables);
// Runs dialog 2 on the front document; true for OK with the values set.
// Cancel, a close or no memory for a slider leave the tables the identity.
bool brightness_contrast_run_dialog();
// While the dialog is open: both sliders set to 0 (storing 0 in the values)
// and true; false when it is closed.
bool brightness_contrast_sliders_reset();
