/*
 * Keeps the zero-terminated list of four-character type codes and turns a code into its place in
 * that list. The place, not the code, is what callers pass on to the byte-order conversion, so the
 * order of the entries matters: an entry moved or inserted renumbers those after it. The lookup is
 * a linear scan over constant data and keeps no state.
 */
#include "shell/resource_type_table.h"

#include "platform/okt_resources.h"

const uint32_t resource_type_table[kResourceTypeCount + 1] = {
    OktFourCC("nrct"), OktFourCC("SLDS"), OktFourCC("QWKT"), OktFourCC("QWVG"), OktFourCC("QWPG"),
    OktFourCC("PLOC"), OktFourCC("PTRP"), OktFourCC("NEWP"), OktFourCC("PGIN"), OktFourCC("DTAB"),
    OktFourCC("ARPL"), OktFourCC("PBDF"), OktFourCC("RECS"), OktFourCC("RECC"), OktFourCC("ENCV"),
    OktFourCC("SCRE"), OktFourCC("FHUF"), OktFourCC("FENC"), OktFourCC("PST2"), OktFourCC("LITP"),
    OktFourCC("LITE"), OktFourCC("BLKS"), OktFourCC("BLKC"), OktFourCC("BIWP"), OktFourCC("QWEP"),
    OktFourCC("QWMX"), OktFourCC("SVSF"), OktFourCC("ANNO"), OktFourCC("FLOT"), OktFourCC("FLO2"),
    OktFourCC("IPAR"), OktFourCC("ITEM"), OktFourCC("PCOL"), OktFourCC("EMAP"), OktFourCC("PPIC"),
    OktFourCC("P3BS"), OktFourCC("P3BB"), OktFourCC("P3PC"), OktFourCC("P3P8"), OktFourCC("X3IN"),
    OktFourCC("QWBI"), OktFourCC("QWPI"), OktFourCC("QWRI"), OktFourCC("SESP"), OktFourCC("QWRA"),
    OktFourCC("P3BP"), OktFourCC("NOTE"), OktFourCC("P3PA"), OktFourCC("SCDA"), OktFourCC("WEAV"),
    OktFourCC("QWWI"), OktFourCC("SESP"), OktFourCC("QWCM"), OktFourCC("P3IN"), OktFourCC("UNPR"),
    OktFourCC("RULR"), OktFourCC("GUID"), OktFourCC("NETP"), OktFourCC("SHPF"), OktFourCC("P5RE"),
    OktFourCC("POBJ"), OktFourCC("PGFL"), OktFourCC("P5LB"), OktFourCC("PFKY"), OktFourCC("MASK"),
    OktFourCC("INET"), OktFourCC("PICH"), OktFourCC("PLYT"), OktFourCC("PGDF"), OktFourCC("P6RD"),
    OktFourCC("STRK"), OktFourCC("BCVG"), OktFourCC("TRSL"), OktFourCC("BTST"), OktFourCC("WCPS"),
    OktFourCC("PGPS"), OktFourCC("QWVE"), OktFourCC("SKPS"), OktFourCC("PSTS"), OktFourCC("PRTS"),
    OktFourCC("BLSE"), OktFourCC("DDSS"), OktFourCC("ThSz"), OktFourCC("MRUB"), 0,
};

// The scan runs from the front, so a code that stands twice yields its lower index: 'SESP' gives
// 43, never 51.
int resource_type_index(uint32_t code)
{
    // Zero is the end mark and not a type, so it has no index.
    if (code == 0)
        return -1;
    for (int i = 0; i < kResourceTypeCount; ++i)
        if (resource_type_table[i] == code)
            return i;
    return -1;
}
