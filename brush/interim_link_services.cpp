// brush/interim_link_services.cpp: weak stand-ins for routines of the
// variant selection and the selectors that the pre-built brush cache and the
// brush library call before those land; each real definition replaces its
// stand-in. There is no variant list or selector yet, so there is no name,
// nothing to reload and nothing to refresh or keep.
#include "brush/brush_selectors.h"
#include "brush/variant_selection.h"

__attribute__((weak)) bool get_variant_name_at(int16_t, uint8_t* name)
{
    name[0] = 0;
    return false;
}

__attribute__((weak)) void load_selected_variant() {}

__attribute__((weak)) void sync_brush_selectors() {}

__attribute__((weak)) void save_brush_category_pref() {}
