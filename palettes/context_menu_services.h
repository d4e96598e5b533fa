// palettes/context_menu_services.h: what the context menus call of the
// layers and the shapes before those exist, each under the name its feature
// will give it.
//
// The queries answer as a program without layer masks, shape
// groups or floaters under the pointer does; every action a person can reach
// tells the user it is not available. The owners replace each with the real
// routine and delete it here. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_menus.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktEventRecord;

// ---- Layers and masks

void layer_list_delete_item(DocumentRecord* document, FloaterRecord* floater);

// ---- Shapes

// With `test_only`, whether a selection can be made from the selected paths
// (never yet); otherwise makes it.
bool convert_to_selection(bool test_only);
// Deletes the selected points of the current shape; true when it did.
bool delete_selected_shape_points();
void delete_control_points(bool selected_only);

// ---- The script list

// Rebuilds the script list's outline and selects its current item.
void script_list_select_item();
