// brush/variant_apply.cpp: making a variant just read the one the brush
// paints with, and the variant menu of the brush's context menu.
#include "brush/variant_selection.h"

#include "brush/brush_library.h"
#include "brush/brush_state.h"
#include "brush/brushstate_services.h"
#include "brush/captured_dab.h"
#include "brush/dab_builder.h"
#include "brush/engine_table.h"
#include "brush/method_categories.h"
#include "brush/old_variant_services.h"
#include "brush/selection_services.h"
#include "brush/variant_record.h"
#include "brush/variant_selection_internal.h"
#include "color/current_colors.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_points.h"
#include "shell/alerts.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"
#include "toolkit/qz_string.h"

namespace {

bool needs_plugin(const BrushVariant& variant)
{
    return variant.pen_type >= kPluginMethodBase || variant.stroke_type >= kStrokePluginBase;
}

// The captured dab of the current category and variant, when there is one.
void read_variant_captured_dab()
{
    TQZString1023 path;
    if (captured_dab_image_path(current_category_name, current_variant_name, path))
        read_captured_dab(path);
}

// One menu item per variant after `first_item`: disabled when its file
// cannot be read or its plug-in brush is missing.
void append_variant_items(OktMenuHandle menu, int16_t first_item)
{
    int16_t count = 0;
    uint8_t** names = list_category_variants(current_category_name, &count);
    const uint8_t placeholder[] = {1, ' '};
    for (int16_t i = 0; i < count; ++i) {
        const int16_t item = int16_t(first_item + i + 1);
        OktInsertMenuItem(menu, placeholder, int16_t(item - 1));
        OktSetMenuItemText(menu, item, names[i]);
        BrushVariant variant;
        if (!read_variant_file(current_category_name, names[i], variant) || variant_lacks_plugin(variant))
            OktDisableMenuItem(menu, item);
    }
    free_variant_list(names, count);
}

} // namespace

bool variant_lacks_plugin(const BrushVariant& variant)
{
    return needs_plugin(variant) && !has_plugin_brush(variant.identifier);
}

void apply_current_variant(bool rebuild)
{
    BrushVariant& v = current_variant;
    if (v.pen_control_flags & kPenControlSaveColors)
        set_primary_and_secondary_colors(v.foreground_color, v.background_color);
    if (variant_lacks_plugin(v)) {
        (void)alert_message(kPluginMissingMessage);
        return;
    }
    if (needs_plugin(v))
        bind_variant_plugin_ids(v.identifier, v);

    free_captured_dab();
    if (v.dab_type == kDabCaptured)
        read_variant_captured_dab();

    bind_current_plugin_brush();
    unpack_plugin_brush_data(v);
    unpack_plugin_floater_data(v);
    set_clone_type(v.clone_type, 1);
    reset_clone_points();

    if (rebuild)
        refresh_brush_controls();
    else
        refresh_brush_parameters();
    (void)build_current_dab(rebuild);
}

void fill_variant_menu(OktMenuHandle menu, int16_t first_item)
{
    append_variant_items(menu, first_item);
    OktInsertMenu(menu, kOktHierMenu);
    update_menus();
}
