// materials/material_library_services.h: the art-material libraries that
// custom-palette buttons select from, until those exist.
//
// Papers and gradations have their libraries (materials/paper_library.h,
// materials/gradation_library.h); patterns, nozzles and weaves answer
// through their libraries.
// User-interface thread only.
#pragma once
#include <cstdint>

enum class MaterialKind : uint8_t { kPaper, kPattern, kWeave, kNozzle };

// The counted file name of the material's open library (empty: none).
const uint8_t* material_library_name(MaterialKind kind);
// Opens the file at `path` as the material's current library and refreshes
// its selector; false when it cannot be opened.
bool open_material_library(MaterialKind kind, const char* path);
// The counted name of the material's current item (empty: none).
const uint8_t* material_current_item_name(MaterialKind kind);
// Makes the item of that name (counted) of the library current; false when
// it cannot be.
bool select_material_item(MaterialKind kind, const uint8_t* library, const uint8_t* name);
