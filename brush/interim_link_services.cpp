// brush/interim_link_services.cpp: weak stand-ins for two routines of the
// variant selection and the variant selector that the pre-built brush cache
// calls before those land; each real definition replaces its stand-in.
// There is no variant list yet, so there is no name and nothing to reload.
#include "brush/brush_selectors.h"
#include "brush/variant_selection.h"

__attribute__((weak)) bool get_variant_name_at(int16_t, uint8_t* name)
{
    name[0] = 0;
    return false;
}

__attribute__((weak)) void load_selected_variant() {}
