// "Save Variant": a new definition in the current category under a typed
// name, with its captured dab image and its dab preview.
#include "brush/variant_files.h"

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/build_state.h"
#include "brush/variant_files_internal.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "raster/pixmap.h"
#include "shell/alerts.h"
#include "toolkit/counted_string.h"
#include "toolkit/qz_string.h"

namespace {

// The dab preview's side, and the radius it shows every variant at.
constexpr int16_t kDabPreviewSide = 30;
constexpr float kDabPreviewRadius = 10.0f;

} // namespace

void save_variant_as()
{
    if (variant_selector_count() > kMaxVariantsForSave) {
        (void)alert_message(kTooManyVariantsMessage);
        return;
    }
    (void)current_cell_variant_name(current_variant_name);
    CountedString63 proposed;
    pstr_copy_to_str63(proposed, current_variant_name);
    bool colours = (current_variant.pen_control_flags & kPenControlSaveColors) != 0;
    if (!save_variant_dialog(current_variant_name, colours))
        return;
    // When nothing was saved the drop-down keeps showing the variant it
    // showed, not the name typed.
    if (!save_variant_files(current_variant_name, colours))
        pstr_copy_to_str63(current_variant_name, proposed);
    clear_variant_icon_cache();
    refresh_variant_selector();
}

bool save_variant_files(const uint8_t* name, bool colours)
{
    TQZString1023 definition, changed;
    if (!variant_file_path(current_category_name, name, definition) ||
        !changed_variant_file_path(current_category_name, name, changed))
        return false;
    if (library_file_exists(definition) &&
        ask_with_library_word(kReplaceVariantAlert, nullptr, nullptr) == kDeclineItem)
        return false;
    // An unchecked box leaves the bit as the variant had it.
    if (colours)
        current_variant.pen_control_flags |= kPenControlSaveColors;
    // The new definition replaces the old one only once it is complete, and
    // the old changed copy goes only then, so a failed write loses nothing.
    if (!write_variant_file(current_variant, definition))
        return false;
    delete_library_file(changed);
    (void)write_captured_dab_of(current_category_name, name);
    drop_prebuilt_definition(current_category_name, name);
    // The variant being left is saved first: saving it records it as its
    // category's current variant, which in the same category would undo
    // the choice of the new one.
    save_current_variant_changes();
    (void)write_category_current_variant(current_category_name, name);
    write_dab_preview(name);
    write_stroke_preview(name);
    clear_variant_icon_cache();
    refresh_variant_selectors_for_category(current_category_name);
    return true;
}

void write_dab_preview(const uint8_t* name)
{
    TQZString1023 path;
    if (!dab_preview_path(current_category_name, name, path))
        return;
    PixelMapHandle map = pixmap_scratch_acquire(kDabPreviewSide, kDabPreviewSide);
    if (map == nullptr)
        return;
    // Every preview shows the dab's shape at one size, whatever the
    // variant's own size and whether its dab is built.
    const float radius = current_variant.radius;
    const bool shows_shape = dab_preview_shows_shape;
    current_variant.radius = kDabPreviewRadius;
    dab_preview_shows_shape = true;
    draw_dab_preview(map, kDabPreviewDrawRequest);
    current_variant.radius = radius;
    dab_preview_shows_shape = shows_shape;
    const auto* pixels = reinterpret_cast<const uint32_t*>(*map + sizeof(PixelMapHeader));
    (void)write_pixels_jpeg_file(path, pixels, kDabPreviewSide, kDabPreviewSide);
    pixmap_scratch_release();
}

// The sample stroke is painted by the brush creator's stroke preview, which
// this program does not have: no ".stk" file is made, and the selectors
// show the variant without one.
void write_stroke_preview(const uint8_t*) {}
