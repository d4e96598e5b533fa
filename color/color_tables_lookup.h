// color/color_tables_lookup.h: the colour correction tables widened for the
// row kernels, and the kernels that map rows through them. Inside color/.
#pragma once
#include <cstdint>

#include "color/color_tables.h"

// Each table entry already in its place in a pixel word (red << 16,
// green << 8, blue, alpha << 24), so that a lookup is a load and an or. (An
// AVX2 gather of the same tables measured slower than these loads.)
struct ColorTablesLookup {
    alignas(32) uint32_t red[kColorTableEntries];
    alignas(32) uint32_t green[kColorTableEntries];
    alignas(32) uint32_t blue[kColorTableEntries];
    alignas(32) uint32_t alpha[kColorTableEntries];
};
void prepare_color_tables_lookup(const ColorCorrectionTables& tables, ColorTablesLookup* lookup);

// The colour bytes of src through the tables into dst, dst's top byte kept
// (src and dst may be the same row).
void color_tables_lookup_rgb(const ColorTablesLookup& lookup, const uint32_t* src, uint32_t* dst,
                             int32_t count);
// dst's top byte := alpha[src's top byte], dst's colour bytes kept.
void color_tables_lookup_alpha(const ColorTablesLookup& lookup, const uint32_t* src, uint32_t* dst,
                               int32_t count);
