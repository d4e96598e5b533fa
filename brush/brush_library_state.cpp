// brush/brush_library_state.cpp: the current library's names.
#include "brush/brush_library.h"

// Holds the library code's shared names, zeroed at start, so current_library_name begins empty.
uint8_t current_library_name[64];
uint8_t current_category_name[64];
uint8_t current_variant_name[68];
int16_t current_variant_index = 0;
uint8_t loaded_category_name[32];
uint8_t loaded_variant_name[32];
