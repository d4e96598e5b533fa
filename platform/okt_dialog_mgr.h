// platform/okt_dialog_mgr.h: dialogs made from dialog resources.
//
// The dialog manager comes with the display backend. Until then no dialog
// can be made: OktGetNewDialog answers null, and the item and port queries
// answer "no item" and null for any dialog. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktDialogRecord;
struct OktPort;

// Item types.
enum : int16_t { kOktButtonItem = 4 };

// The dialog of resource `id` in `storage` (null: the layer allocates it),
// placed behind `behind` (null: behind every window; -1 as a pointer: in front).
OktDialogRecord* OktGetNewDialog(int16_t id, void* storage, OktDialogRecord* behind);
// Item `item` (1-based): its type, handle and rectangle (local); type 0, a null
// handle and an empty rectangle when there is no such item.
void OktGetDialogItem(OktDialogRecord* dialog, int16_t item, int16_t* type, OktHandle* handle, OktRect* box);
// The port a dialog draws through.
OktPort* OktGetDialogPort(OktDialogRecord* dialog);
