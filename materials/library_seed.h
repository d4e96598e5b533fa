// materials/library_seed.h: the art materials that come with the program.
//
// The program's resource file holds a few items of some kinds (gradations,
// weaves); on a first run, while the preferences file (the default library
// of those kinds) holds none of a kind, they are copied into it.
// User-interface thread only.
#pragma once
#include <cstdint>

// Copies every resource of `type` from the resource file `source` into
// `target`, with its id and name, when `target` holds none of that type; true
// when any was copied. The current resource file is kept.
bool seed_library_resources(int16_t target, int16_t source, uint32_t type);
