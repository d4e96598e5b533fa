// The table lookups of a row.
#include "color/color_tables_lookup.h"

// Shifts the byte tables into pixel-word position once, so the two row kernels only clear the
// bytes they replace in dst and or the entries in. Prepare the lookup again whenever the tables
// change.
void prepare_color_tables_lookup(const ColorCorrectionTables& tables, ColorTablesLookup* lookup)
{
    for (size_t i = 0; i < kColorTableEntries; ++i) {
        lookup->red[i] = uint32_t(tables.red[i]) << 16;
        lookup->green[i] = uint32_t(tables.green[i]) << 8;
        lookup->blue[i] = tables.blue[i];
        // Widened before the shift: a byte promotes to int, which cannot hold 0x80 << 24.
        lookup->alpha[i] = uint32_t(tables.alpha[i]) << 24;
    }
}

void color_tables_lookup_rgb(const ColorTablesLookup& lookup, const uint32_t* src, uint32_t* dst,
                             int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = src[i];
        // A p of 0x80102030 picks red[0x10], green[0x20] and blue[0x30]; its 0x80 is ignored.
        dst[i] = (dst[i] & 0xFF000000u) | lookup.red[(p >> 16) & 0xFF] | lookup.green[(p >> 8) & 0xFF] |
                 lookup.blue[p & 0xFF];
    }
}

void color_tables_lookup_alpha(const ColorTablesLookup& lookup, const uint32_t* src, uint32_t* dst,
                               int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = (dst[i] & 0x00FFFFFFu) | lookup.alpha[src[i] >> 24];
}
