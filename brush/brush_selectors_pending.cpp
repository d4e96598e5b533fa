// brush/brush_selectors_pending.cpp: a weak stand-in, by its final name, for
// the variant file command the variant selector calls, until that unit is in
// the tree; its own definition replaces this one as it is linked in. No dab
// icon is written, so a missing one stays missing. Delete this file once
// the variant file commands land.
#include "brush/variant_files.h"

__attribute__((weak)) void write_dab_preview(const uint8_t*) {}
