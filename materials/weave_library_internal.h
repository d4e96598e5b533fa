// materials/weave_library_internal.h: what the weave library's units share
// beyond the public header.
#pragma once
#include <cstdint>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/res_file_scope.h"

// open_weave_library_file with another message for a file that does not
// open (0: none).
bool open_weave_library_alerting(const uint8_t* name, int16_t volume, int32_t folder, int16_t alert);
// Reads the named weave of the library as the current weave (the new one is
// read before the old one goes: a failed read keeps it) and sets the
// weave-loaded flag; false when it cannot be read.
bool make_library_weave_current(const uint8_t* name);
// Stores the counted name as the current weave's name (cut to 63).
void set_current_weave_name(const uint8_t* name);
// Converts an icon's pixel map between machine and file order in place.
bool weave_icon_to_file(OktHandle icon);
bool weave_icon_to_machine(OktHandle icon);
