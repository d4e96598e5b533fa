// materials/paper_library_internal.h: helpers the paper library's units
// share. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktDialogRecord;

// Library file names compare with case ignored.
bool paper_names_equal_ignoring_case(const uint8_t* a, const uint8_t* b);
// True when the counted name is a plain file name inside the folder (no
// separator, no parent step, no link out of it).
bool confine_paper_library_name(const uint8_t* name, int16_t volume, int32_t folder);
// A 30 x 30 map of the grain buffer's top-left corner as grey pixels.
OktHandle make_paper_thumbnail();
// False when the library's volume has no free bytes or is locked.
bool paper_library_volume_writable();
// Shows a paper dialog (OK item 1, Cancel item 2) whose field `name_field`
// holds the new paper's name, and runs it until OK with a name of at most 31
// characters (a longer one: alert 335, the dialog stays) or Cancel;
// `item_hit` handles every other item. Menus are disabled meanwhile. True on
// OK, the typed name in `name`.
bool run_paper_name_dialog(OktDialogRecord* dialog, OktHandle name_field, uint8_t* name,
                           void (*item_hit)(int16_t));
