// shapes/vector/shape_prefs_resource.cpp: the shape preferences as resource
// 'SHPF' 1 of the preferences file.
#include "layers/floater_attribute_commands.h"
#include "shapes/vector/shape_attributes.h"
#include "shapes/vector/shape_colors.h"
#include "shell/menu_state.h"
#include "shell/settings_resources.h"

namespace {

// Makes a set of shape preferences current, stores it encoded in the settings, and refreshes the
// floater controls and menus.
constexpr OktResType kShapePrefsType = OktFourCC("SHPF");

} // namespace

void save_shape_preferences()
{
    PrefsFileCurrent prefs_file;
    uint8_t bytes[kShapePrefsSize];
    encode_shape_prefs(shape_prefs, bytes);
    (void)put_settings_resource(kShapePrefsType, kShapePrefsId, bytes, kShapePrefsSize);
}

void set_shape_preferences(const ShapePrefs& prefs)
{
    // Assigned first, because save_shape_preferences encodes the global shape_prefs and takes no
    // argument.
    shape_prefs = prefs;
    save_shape_preferences();
    update_ui_for_current_floater(1);
    update_menus();
}
