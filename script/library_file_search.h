// script/library_file_search.h: finding a library file by its name in the
// program's folder tree, for the commands of custom palettes.
#pragma once
#include <cstdint>
#include <span>

// The folder of the first file named `name` (counted, compared exactly)
// whose type is one of `types`: the program's folder first, then its
// subfolders depth first (at most 199 per folder). False when none is found,
// the search was aborted or the program's folder is unknown; the program's
// folder is then in *volume and *folder when it is known. *file_type gets
// the type found (may be null).
bool find_library_file(const uint8_t* name, std::span<const uint32_t> types, int16_t* volume, int32_t* folder,
                       uint32_t* file_type);
