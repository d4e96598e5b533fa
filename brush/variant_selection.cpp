// brush/variant_selection.cpp: choosing the current variant by name, by
// position in its category, and by a change of category.
#include "brush/variant_selection.h"

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/brush_state.h"
#include "brush/dabmethods_services.h"
#include "brush/method_categories.h"
#include "brush/prebuilt_brush_file.h"
#include "brush/selection_services.h"
#include "brush/variant_files.h"
#include "brush/variant_record.h"
#include "brush/variant_selection_internal.h"
#include "mosaic/clone_mapping.h"
#include "palettes/drop_down_list.h"
#include "script/player.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/front_view_state.h"
#include "shell/property_bar.h"
#include "shell/toolbox.h"
#include "toolkit/counted_string.h"
#include "toolkit/qz_string.h"

// Turns a choice of library, category or variant into a loaded current_variant and keeps the
// drop-downs, label, tool, clone type and recorded scripts in step with it. The routes by name, by
// position and by category first settle the current names, then meet in load_variant_from, which
// uses the pre-built copy or reads the variant's own files. Two numberings meet here:
// current_variant_index counts from 1, while drop-down cells count from 0. Order matters
// throughout, because the loading steps read the shared names and index rather than taking them as
// arguments.
uint32_t material_change_flags = 0;

namespace {

constexpr int16_t kBrushToolNumber = 1;
constexpr int kStateCurrentBrush = 124;
constexpr int kStateCurrentVariant = 357;
constexpr int kStateCurrentVariantLabel = 358;

bool script_is_playing()
{
    return playback_state().playing != 0;
}

// Marks which variant current_variant now holds, so it belongs after a load. Until then the loaded
// pair still names the variant being left, even though select_category_and_variant has already
// overwritten current_category_name.
void note_loaded_names()
{
    pstr_copy_to_str31(loaded_category_name, current_category_name);
    pstr_copy_to_str31(loaded_variant_name, current_variant_name);
}

// current_variant_name := the name of the variant drop-down's cell `index`
// (one-based); false when there is no such cell.
bool take_variant_name(int16_t index)
{
    // Index 3 reads cell 2. When there is no name, current_variant_name keeps its old value.
    CVariantSelector* variants = variant_selector();
    const uint8_t* name = variants != nullptr ? variants->GetCellName(int16_t(index - 1)) : nullptr;
    if (name == nullptr)
        return false;
    pstr_copy_to_str63(current_variant_name, name);
    return true;
}

void show_names_in_label()
{
    if (VariantNameLabel* label = VariantNameLabel::Get()) {
        label->SetFirstText(current_category_name);
        label->SetSecondText(current_variant_name);
    }
}

// The category object is redrawn only on request, since a change of variant inside one category
// leaves it as it was.
void redraw_brush_objects(bool category_too)
{
    redraw_state_objects(kStateCurrentVariantLabel, false);
    redraw_state_objects(kStateCurrentVariant, false);
    if (category_too)
        redraw_state_objects(kStateCurrentBrush, false);
}

void load_path_of(const uint8_t* category, const uint8_t* variant)
{
    TQZString1023 path;
    if (variant_file_path(category, variant, path))
        load_variant_from(path);
}

void report_missing(int16_t message, const uint8_t* category, const uint8_t* library, const uint8_t* variant,
                    bool report)
{
    if (!report)
        return;
    set_alert_param(1, category);
    set_alert_param(2, library);
    set_alert_param(3, variant);
    (void)alert_message(message);
}

// Opens `library` unless it is the current one; on failure the current one
// is opened again.
bool switch_library(const uint8_t* library, bool report)
{
    if (pstr_equal(library, current_library_name))
        return true;
    if (!open_brush_library(library)) {
        // The reopen gets a local copy, so its argument does not alias the global
        // current_library_name.
        CountedString previous{};
        pstr_copy(previous, current_library_name);
        (void)open_brush_library(previous);
        if (report)
            (void)alert_message(kLibraryNotOpenedMessage);
        return false;
    }
    // The cached cells belong to the library just left, so they go before the selectors are
    // refreshed; a category of the same name in the new library would otherwise show the old
    // cells.
    clear_variant_icon_cache();
    sync_brush_selectors();
    return true;
}

} // namespace

// The path only serves as the key into the pre-built file. The other branch loads whatever cell
// current_variant_index points at, so a caller must make the index and the path agree first.
// During playback the pre-built copy is not read, and the variant comes from its files.
void load_variant_from(const TQZString& path)
{
    if (!script_is_playing() && prebuilt_has_variant(path.Text())) {
        load_variant_from_prebuilt(path.Text());
        refresh_brush_controls();
        return;
    }
    load_selected_variant();
    prebuilt_store_current_variant(path.Text());
}

bool select_variant_by_name(const uint8_t* library, const uint8_t* category_in, const uint8_t* variant_in,
                            bool report)
{
    CountedString lib{};
    normalize_library_name(library, lib);
    if (!switch_library(lib, report))
        return false;
    CBrushSelector* categories = brush_selector();
    CVariantSelector* variants = variant_selector();
    if (categories == nullptr || variants == nullptr)
        return false;

    // Both names need writable buffers of their own, because replace_old_variant_name rewrites
    // them in place.
    CountedString category{}, variant{};
    pstr_copy(category, category_in);
    pstr_copy(variant, variant_in);
    bool found = true;
    uint32_t replacements = 0;
    // An old pair takes two passes: the first fails on the variant and has both names replaced,
    // the second selects the new category and looks the new variant up there. The bits in
    // replacements let each replacement apply once, which ends the loop.
    for (;;) {
        // A missing category does not stop the search; the variant is still looked for in the
        // fallback category, but the answer stays false.
        if (!categories->SelectCellByName(category)) {
            report_missing(kCategoryMissingMessage, category, lib, nullptr, report);
            found = false;
            (void)categories->SetCurrentIndex(1);
        }
        categories->SyncSelection();
        // An empty variant name accepts the cell that the category brought up.
        if (variant[0] == 0 || variants->SelectCellByName(variant))
            break;
        if (replace_old_variant_name(category, variant, &replacements))
            continue;
        report_missing(kVariantMissingMessage, category, lib, variant, report);
        found = false;
        break;
    }
    variants->SyncSelection();
    // The shown cells, not the names asked for: a name that was not found
    // must not file the variant shown under its path in the pre-built file.
    load_path_of(current_category_name, current_variant_name);

    (void)set_method_from_variant(current_variant.pen_type);
    set_clone_type(current_variant.clone_type, 1);
    sync_method_from_variant();
    material_change_flags |= kMaterialChangeVariant;
    // After a miss, the variant shown instead is loaded but not recorded, so a script does not
    // gain a choice that was never asked for.
    if (found)
        record_variant_changes();
    note_loaded_names();
    BLBrushController::NotifyVariantChanged();
    return found;
}

void load_variant_at_index(int16_t index)
{
    CVariantSelector* variants = variant_selector();
    if (variants == nullptr || index < 1 || index > variants->cell_count())
        return;
    // Saving comes before the index and name move on, while they still describe the variant being
    // left. Index 0 means none was chosen yet, and during playback nothing is saved.
    if (current_variant_index > 0 && !script_is_playing())
        save_current_variant_changes();
    current_variant_index = index;
    CountedString name{};
    pstr_copy(name, variants->GetCellName(int16_t(index - 1)));
    // The file is first read into a scratch record, so an unreadable file or a missing plug-in
    // leaves the fields of current_variant and its name untouched.
    BrushVariant scratch;
    if (!read_variant_file(current_category_name, name, scratch))
        return;
    if (variant_lacks_plugin(scratch)) {
        (void)alert_message(kPluginMissingMessage);
        return;
    }
    (void)write_category_current_variant(current_category_name, name);
    pstr_copy_to_str63(current_variant_name, name);
    load_path_of(current_category_name, name);

    (void)set_method_from_variant(current_variant.pen_type);
    set_clone_type(current_variant.clone_type, 1);
    set_tool(kBrushToolNumber);
    layout_property_bar();
    (void)take_variant_name(current_variant_index);
    material_change_flags |= kMaterialChangeVariant;
    record_variant_changes();
    note_loaded_names();
    BLBrushController::NotifyVariantChanged();
}

// The cell is zero-based and the loader one-based: cell 4 is loaded as index 5, whose name is then
// read back from cell 4.
void select_variant_index(int16_t cell)
{
    CVariantSelector* variants = variant_selector();
    if (variants == nullptr || !variants->SetCurrentIndex(cell))
        return;
    load_variant_at_index(int16_t(cell + 1));
    if (VariantNameLabel* label = VariantNameLabel::Get())
        label->SetSecondText(current_variant_name);
    redraw_brush_objects(false);
}

void load_current_category()
{
    if (!script_is_playing())
        save_current_variant_changes();
    CVariantSelector* variants = variant_selector();
    if (variants == nullptr)
        return;
    // The refill must precede take_variant_name, which looks the index up among the new category's
    // cells.
    fill_variant_selector(variants, current_category_name);
    if (take_variant_name(current_variant_index))
        load_path_of(current_category_name, current_variant_name);
    // An empty category changes no tool, records nothing and sets no change bit; the clone type
    // and the redraw below still follow.
    if (variants->cell_count() > 0) {
        set_tool(kBrushToolNumber);
        refresh_brush_controls();
        (void)take_variant_name(current_variant_index);
        record_variant_changes();
        layout_property_bar();
        material_change_flags |= kMaterialChangeVariant;
    }
    set_clone_type(current_variant.clone_type, 1);
    redraw_brush_objects(true);
}

void select_brush_category(const uint8_t* name)
{
    select_category_and_variant(name, nullptr);
}

// With `variant` null the category's remembered variant stays current.
void select_category_and_variant(const uint8_t* category, const uint8_t* variant)
{
    CBrushSelector* categories = brush_selector();
    if (category == nullptr || category[0] == 0 || categories == nullptr)
        return;
    pstr_copy_to_str63(current_category_name, category);
    (void)categories->SelectCellByName(category);
    load_current_category();
    // The variant can be looked up only now, since load_current_category has just filled the
    // drop-down with this category's cells. An empty or unknown name falls back to cell 0.
    if (variant != nullptr) {
        if (CVariantSelector* variants = variant_selector()) {
            if (variant[0] == 0 || !variants->SelectCellByName(variant))
                (void)variants->SetCurrentIndex(0);
            variants->SyncSelection();
        }
    }
    show_names_in_label();
    redraw_brush_objects(true);
}

void load_selected_variant()
{
    CVariantSelector* variants = variant_selector();
    if (variants == nullptr || variants->cell_count() == 0)
        return;
    // Index 0, nothing chosen yet, becomes the first cell.
    if (current_variant_index == 0)
        current_variant_index = 1;
    if (!take_variant_name(current_variant_index))
        return;
    // This reads straight into current_variant, and a failed read returns before anything is
    // applied or the loaded names change.
    if (!read_variant_file(current_category_name, current_variant_name, current_variant))
        return;
    apply_current_variant(true);
    note_loaded_names();
}

void sync_brush_controls()
{
    sync_brush_selectors();
    set_state_value(kBrushDrawStyleState, brush_draw_style_is_1() ? 1 : 0, true);
}
