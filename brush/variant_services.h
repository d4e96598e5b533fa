// brush/variant_services.h: services of the brush library that the dab
// building code calls, standing in until the brush library exists.
#pragma once
#include "brush/captured_dab.h"

// Loads the current variant's captured dab from its library file into
// captured_dab; leaves the pixels null when there is none. No brush library
// exists yet, so none is ever loaded and a captured dab cannot be built.
void load_captured_dab();
