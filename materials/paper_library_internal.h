// materials/paper_library_internal.h: helpers the paper library's units
// share. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// Library file names compare with case ignored.
bool paper_names_equal_ignoring_case(const uint8_t* a, const uint8_t* b);
// True when the counted name is a plain file name inside the folder (no
// separator, no parent step, no link out of it).
bool confine_paper_library_name(const uint8_t* name, int16_t volume, int32_t folder);
// A 30 x 30 map of the grain buffer's top-left corner as grey pixels.
OktHandle make_paper_thumbnail();
// False when the library's volume has no free bytes or is locked.
bool paper_library_volume_writable();
