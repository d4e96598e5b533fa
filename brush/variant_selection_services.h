// brush/variant_selection_services.h: choosing a brush variant by name, until
// the brush libraries and their selectors exist. Nothing can be chosen yet:
// selecting tells the user that it is not available, and no variant is
// shown as current. User-interface thread only.
#pragma once
#include <cstdint>

// Selects the variant by library, category and variant name (counted);
// false when it cannot be.
bool select_variant_by_name(const uint8_t* library, const uint8_t* category, const uint8_t* variant);
