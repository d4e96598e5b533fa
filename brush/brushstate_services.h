// brush/brushstate_services.h: what the brush state asks of units not built
// yet, by their final names.
//
// - Palette picture objects: none is bound, so no state's picture changes.
// - Plug-in brushes: none is installed, so none is ever bound.
// - Min spread: no slider sets it yet; it keeps its start value 0.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_menus.h"

struct BrushVariant;

// ---- Plug-in brushes

// True when a plug-in brush with this counted name is installed: never yet.
bool has_plugin_brush(const uint8_t* identifier);
// Binds the plug-in brush the current variant names: there is none, so
// nothing is bound.
void bind_current_plugin_brush();
// Asks the bound plug-in brush for its data and stores it in the variant:
// none is ever bound, so nothing is stored.
void pack_plugin_brush_data(BrushVariant& variant);
// Sends the variant's stored plug-in brush and floater data back to the
// plug-ins: there are none to send it to.
void unpack_plugin_brush_data(const BrushVariant& variant);
void unpack_plugin_floater_data(const BrushVariant& variant);
// Makes the plug-in brush of that counted name current: none exists, false.
bool select_plugin_brush(const uint8_t* name);
// The plug-in method menu the submethod popup shows for category 8: none.
OktMenuHandle plugin_method_menu();
// The name (a counted string) of the plug-in brush bind_current_plugin_brush
// made current, or null when none is: always null yet.
const uint8_t* current_plugin_brush_name();

// ---- Palette controls

// Gives the picture objects bound to a state the picture named by the
// counted string: none is bound yet.
void set_state_objects_pict(int16_t state, const uint8_t* picture_name);

// ---- Brush parameters

// The min spread slider value (16.16); no slider sets it yet.
extern int32_t min_spread_value;
