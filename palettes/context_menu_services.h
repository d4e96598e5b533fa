// palettes/context_menu_services.h: what the context menus call of the
// shapes before those exist, each under the name its feature will give it.
//
// The queries answer as a program without shape groups does; every action a
// person can reach tells the user it is not available. The owners replace each with the real
// routine and delete it here. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_menus.h"

// ---- Shapes

// With `test_only`, whether a selection can be made from the selected paths
// (never yet); otherwise makes it.
bool convert_to_selection(bool test_only);
void delete_control_points(bool selected_only);
