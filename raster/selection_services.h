// raster/selection_services.h: the services of the selection commands, the
// marquee and the layer commands that the selection state calls, until that
// code exists.
//
// There is no marquee, layers list or layer drop yet: the marquee is never
// shown, no floater row is selected, nothing is refreshed and a drop reports
// that it cannot be done. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;

// Shows or hides the front document's marquee; the previous state (never shown yet: 0).
uint8_t set_marquee_visible(uint8_t show);
// The union of the selected floaters' bounds in the layers list, their count
// and the first of them; false, with only the count (0) written, when none is
// selected (always, until the layers list exists).
bool get_selected_floaters(OktRect* bounds, int16_t* count, FloaterRecord** first);
// Rebuilds the document's layers rows and channel list and refreshes the controls.
void refresh_layers_and_channels_for(DocumentRecord* document);
// Publishes the selected floaters' bounds to the info display.
void publish_selected_floaters_bounds();
// Composites the image floater (null: the current floater) into the image
// floater that holds it, removing it unless `keep`, as its own undo step.
// False, with nothing done (always, until drops exist).
bool drop_floater_into_parent_layer(DocumentRecord* document, FloaterRecord* floater, uint8_t keep);
