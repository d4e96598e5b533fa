// script/command_enable_rules_global.cpp: the enable rules that read module
// settings only, not the front document.
#include "brush/variant_record.h"
#include "color/color_set_palette.h"
#include "color/current_colors.h"
#include "fileio/clipboard.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_creation.h"
#include "materials/gradation.h"
#include "materials/weave_library.h"
#include "script/command_enable_rules.h"
#include "script/command_enable_rules_internal.h"
#include "script/enable_rule_services.h"
#include "script/recording_control.h"
#include "script/script_library.h"
#include "script/script_list.h"
#include "shapes/vector/shape_blend.h"
#include "shell/info_box.h"
#include "shell/palette_visibility.h"

namespace {

// Every x86-64 processor has a floating-point unit; the collaboration ring's
// report is honoured as well, as a ring member may lack one.
constexpr bool kMachineHasFpu = true;

// The script list's rules: "Open Script" is off while the list shows a
// script and "Close Script" on, so the library being open is not enough (it
// always is after start-up, which would leave Open Script off for good).
bool enable_script_library_open()
{
    // A negative number from script_list_shown_script means no script is shown, so script 0 counts
    // as shown.
    return get_script_library_name()[0] != 0 && script_list_shown_script() >= 0;
}

// Colour palette layout bits of the general preferences.
constexpr uint16_t kColorLayoutMask = 0x60;
// Compared after masking with kColorLayoutMask, so other preference bits do not matter: 0xA1 &
// 0x60 is 0x20 and index 63 is true. Neither bit set makes index 62 true and 0x40 alone index 64;
// with both set, 0x60, all three rules are 0.
constexpr uint16_t kColorLayoutCompact = 0x20;
constexpr uint16_t kColorLayoutRgb = 0x40;

} // namespace

// One switch ties each index to the query behind it and keeps no result, so every call reflects
// the state at that moment. The kNotGlobalRule result is -1, outside the rule values 0 to 2; a
// caller has to test for it before using the result as a rule.
int16_t global_enable_rule(int index)
{
    const bool ring = net_ring_active();
    switch (index) {
    case 0:
        return rule_of(kMachineHasFpu || (ring && net_ring_reported_fpu()));
    case 1:
        return 0;
    case 12:
        return rule_of(net_collaboration_switched_off());
    case 13:
        return rule_of(ring);
    case 14:
        // Indexes 14 and 15 split the active ring by the local user's right to paint. Exactly one
        // of them holds inside a ring and neither outside it, so index 14 being 0 does not mean
        // that painting is allowed in a ring.
        return rule_of(ring && !net_local_user_may_paint());
    case 15:
        return rule_of(ring && net_local_user_may_paint());
    case 35:
        return kRuleUnchanged;
    case 44:
        return rule_of(g_show_floater_marquee != 0);
    case 45:
        return rule_of(drop_with_mask != 0);
    case 48:
        return rule_of(path_selection_convertible());
    case 49:
        return rule_of(shape_two_open_endpoints_selected());
    case 50:
        return rule_of(shape_one_point_selected());
    case 51:
        // Only kBlendPossible counts; any other result of the check gives 0.
        return rule_of(check_blend_selection() == kBlendPossible);
    case 52:
        // Listed to mark the gap in the run of shape rules: the answer has to come from the rules
        // that read the document.
        return kNotGlobalRule;
    case 53:
        return rule_of(shape_compound_selected());
    case 54:
        return rule_of(shape_marquees_shown());
    case 55:
        return rule_of(enable_script_library_open());
    case 56:
        // Index 56 narrows index 55: it can be 1 only while a script is shown, and also needs a
        // selected item.
        return rule_of(enable_script_library_open() && script_list_item_selected());
    case 57:
        return rule_of(script_list_clipboard_ready() && script_list_shown_script() >= 0);
    case 58:
        return rule_of(user_recording().recording != 0);
    case 59:
        // The palette rules return a finished rule value, so they are passed on without rule_of,
        // which would turn a 2 into a 1.
        return palette_window_visible_rule(1);
    case 60:
        return palette_window_visible_rule(2);
    case 61:
        return palette_window_visible_rule(3);
    case 62:
        return rule_of((color_palette_layout_bits() & kColorLayoutMask) == 0);
    case 63:
        return rule_of((color_palette_layout_bits() & kColorLayoutMask) == kColorLayoutCompact);
    case 64:
        return rule_of((color_palette_layout_bits() & kColorLayoutMask) == kColorLayoutRgb);
    case 65:
        return color_set_palette_visible_rule();
    case 66:
        return rule_of(color_set_locked());
    case 67:
        return rule_of(!palettes_hidden());
    case 68:
        return rule_of(!brush_needs_rebuild());
    case 69:
        return rule_of(auto_build_brush_on());
    case 70:
        return rule_of(current_variant.stroke_type == 2);
    case 71:
        return rule_of(paint_method_installs_procedures());
    case 72:
        // Clone colour alone is enough, so whenever index 103 is 1 this rule is 1 too, whatever
        // the method category.
        return rule_of(current_method_category() == 5 || use_clone_color_on());
    case 73:
        return rule_of(current_variant.dab_type == 2);
    case 74:
        return rule_of((current_plugin_brush_flags() & 0x4) != 0);
    case 75:
        // Dab type 2 satisfies index 73 and types from 4 up satisfy this one; type 3 satisfies
        // neither.
        return rule_of(current_variant.dab_type > 3);
    case 76:
        return rule_of(floater_plugin_current());
    case 77:
        return rule_of(clipboard_has_contents());
    case 82:
        // Arming the recording of the next stroke turns this rule off even though an earlier
        // recorded stroke still exists.
        return rule_of(recorded_stroke_exists() && !record_next_stroke_armed());
    case 83:
        return rule_of(auto_playback_on());
    case 96:
        return rule_of(gradation_flag());
    case 97:
        return rule_of(weave_loaded());
    case 98:
        return rule_of(output_preview_plugin_available());
    case 102:
        return color_square_mode_rule();
    case 103:
        return rule_of(use_clone_color_on());
    case 104:
        return rule_of(use_saved_stroke_on());
    case 119:
        return rule_of(get_info_mode() == 0);
    case 120:
        return rule_of(get_info_mode() == 1);
    case 121:
        return rule_of(get_info_mode() == 2);
    case 122:
        return rule_of(get_info_preview_kind() == 0);
    case 123:
        return rule_of(get_info_preview_kind() == 1);
    case 143:
        return rule_of(printable_colors_only());
    case 144:
        return rule_of(color_set_grid_shown());
    case 145:
        return rule_of(color_set_names_shown());
    default:
        break;
    }
    // Text items refreshed by their features and the palette toggles.
    if ((index >= 108 && index <= 114) || (index >= 124 && index <= 141))
        return kRuleUnchanged;
    return kNotGlobalRule;
}
