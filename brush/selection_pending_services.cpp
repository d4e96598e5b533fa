// brush/selection_pending_services.cpp: weak stand-ins, by their final
// names, for the brush selectors, whose own definitions replace these as
// they are linked in. No selector exists, so nothing is shown, filled or
// found.
// Delete this file once the selectors are in the tree.
#include "brush/brush_selectors.h"

#define PENDING __attribute__((weak))

PENDING CBrushSelector* brush_selector()
{
    return nullptr;
}
PENDING CVariantSelector* variant_selector()
{
    return nullptr;
}
PENDING void sync_brush_selectors() {}
PENDING void fill_variant_selector(CVariantSelector*, const uint8_t*) {}
PENDING bool get_variant_name_at(int16_t, uint8_t*)
{
    return false;
}
