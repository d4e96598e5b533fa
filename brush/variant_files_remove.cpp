// "Delete Variant": the current variant's files go and the first variant
// left becomes current.
#include "brush/variant_files.h"

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/variant_files_internal.h"
#include "brush/variant_selection.h"
#include "shell/alerts.h"
#include "toolkit/counted_string.h"
#include "toolkit/qz_string.h"

void remove_variant()
{
    const int16_t count = variant_selector_count();
    if (count == 1)
        (void)alert_message(kLastVariantMessage);
    if (count <= 1)
        return;
    CountedString name;
    if (!get_variant_name_at(current_variant_index, name))
        return;
    TQZString1023 definition, changed, captured;
    if (!variant_file_path(current_category_name, name, definition) ||
        !changed_variant_file_path(current_category_name, name, changed) ||
        !captured_dab_image_path(current_category_name, name, captured))
        return;
    if (library_file_exists(definition) &&
        ask_with_library_word(kDeleteVariantAlert, name, current_category_name) != 1)
        return;
    delete_library_file(definition);
    delete_library_file(changed);
    if (current_variant_has_captured_dab())
        delete_library_file(captured);
    drop_prebuilt_definition(current_category_name, name);
    // Before the drop-down is refilled: refilling loads a variant, and the
    // variant being left must not be saved back as a changed copy of the
    // one just deleted.
    current_variant_index = -1;
    clear_variant_icon_cache();
    refresh_variant_selector();
    if (variant_selector_count() < 1)
        return;
    // The refill may have loaded a variant already; the first one is loaded
    // afresh without saving that one as changed.
    current_variant_index = -1;
    load_variant_at_index(1);
    CountedString first;
    if (get_variant_name_at(1, first))
        (void)write_category_current_variant(current_category_name, first);
}
