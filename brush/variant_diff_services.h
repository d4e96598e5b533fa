// brush/variant_diff_services.h: what the variant differences ask of the
// plug-in host, standing in until plug-in brushes can be installed.
#pragma once
#include <cstdint>

// Locks the plug-in brush named by the current variant's plug-in ids and
// unlocks the one used before. No plug-in brush can be installed yet, so
// none becomes current.
void bind_current_plugin_brush();
// The name (a counted string) of the plug-in brush bind_current_plugin_brush
// made current, or null when none is: always null until plug-in brushes exist.
const uint8_t* current_plugin_brush_name();
