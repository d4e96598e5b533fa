// brush/brush_library_pending.cpp: the JPEG files and the selectors the
// library calls, until their own units are in the tree. Weak, so the real
// ones replace them as they come: reading and writing images fails, and
// there is no selector or cell cache to refresh.
#include "brush/brush_selectors.h"
#include "brush/variant_selection.h"
#include "fileio/jpeg_files.h"

__attribute__((weak)) bool jpeg_read_file_image(const char*, int32_t*, int32_t*, OktHandle*)
{
    return false;
}

__attribute__((weak)) int32_t jpeg_write_grey_file(const char*, int32_t, int32_t, const uint8_t*)
{
    return kJpegWriteFailed;
}

__attribute__((weak)) int32_t jpeg_write_pixels_file(const char*, int32_t, int32_t, const uint32_t*)
{
    return kJpegWriteFailed;
}

__attribute__((weak)) void clear_variant_icon_cache() {}

__attribute__((weak)) void sync_brush_selectors() {}

__attribute__((weak)) void save_brush_category_pref() {}
