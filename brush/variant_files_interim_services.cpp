// brush/variant_files_interim_services.cpp: weak stand-ins for the routines
// of the variant selectors that the variant file commands and their tests
// call before the selectors land; each real definition replaces its
// stand-in. There is no variant list yet: no cells, so the commands find
// nothing to save, delete or copy, and nothing to refresh or destroy.
#include "brush/brush_selectors.h"

__attribute__((weak)) int16_t variant_selector_count()
{
    return 0;
}

__attribute__((weak)) void refresh_variant_selector() {}

__attribute__((weak)) void refresh_variant_selectors_for_category(const uint8_t*) {}

__attribute__((weak)) void delete_variant_selector() {}

__attribute__((weak)) void delete_brush_selector() {}
