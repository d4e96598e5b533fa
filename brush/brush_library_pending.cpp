// brush/brush_library_pending.cpp: the selectors and the category cell cache
// the library refreshes after a change of library, until their own units are
// in the tree. Weak, so the real ones replace them as they come: there is no
// selector or cell cache yet, so there is nothing to refresh.
#include "brush/brush_selectors.h"
#include "brush/variant_selection.h"

__attribute__((weak)) void clear_variant_icon_cache() {}

__attribute__((weak)) void sync_brush_selectors() {}

__attribute__((weak)) void save_brush_category_pref() {}
