// brush/selection_pending_services.cpp: weak stand-ins, by their final
// names, for the brush library, the selectors, the pre-built brush file and
// the variant files, whose own definitions replace these as they are linked
// in. Each finds nothing and does nothing: no library opens, no variant file
// is read or written, no selector exists. Delete this file once those units
// are in the tree.
#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/captured_dab.h"
#include "brush/prebuilt_brush_file.h"
#include "brush/variant_files.h"
#include "brush/variant_record.h"
#include "toolkit/counted_string.h"
#include "toolkit/qz_string.h"

#define PENDING __attribute__((weak))
PENDING void normalize_library_name(const uint8_t* name, uint8_t* out)
{
    pstr_copy(out, name);
}
PENDING bool open_brush_library(const uint8_t*)
{
    return false;
}
PENDING bool variant_file_path(const uint8_t*, const uint8_t*, const uint8_t*, TQZString& out)
{
    out.Truncate(0);
    return false;
}
PENDING bool variant_file_path(const uint8_t*, const uint8_t*, TQZString& out)
{
    out.Truncate(0);
    return false;
}
PENDING bool category_folder_path(const uint8_t*, const uint8_t*, TQZString& out)
{
    out.Truncate(0);
    return false;
}
PENDING bool captured_dab_image_path(const uint8_t*, const uint8_t*, TQZString& out)
{
    out.Truncate(0);
    return false;
}
PENDING uint8_t** list_category_variants(const uint8_t*, int16_t* count)
{
    *count = 0;
    return nullptr;
}
PENDING void free_variant_list(uint8_t**, int16_t) {}
PENDING bool variant_file_exists(const uint8_t*, const uint8_t*, const uint8_t*)
{
    return false;
}
PENDING bool read_variant_file(const uint8_t*, const uint8_t*, BrushVariant&)
{
    return false;
}
PENDING bool write_variant_file(BrushVariant&, const TQZString&)
{
    return false;
}
PENDING bool write_category_current_variant(const uint8_t*, const uint8_t*)
{
    return false;
}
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
PENDING bool prebuilt_has_variant(const char*)
{
    return false;
}
PENDING void load_variant_from_prebuilt(const char*) {}
PENDING void prebuilt_store_current_variant(const char*) {}
PENDING void read_captured_dab(const char*) {}
PENDING void free_captured_dab() {}
PENDING void save_current_variant_changes() {}
