// script/command_dispatch_inline.cpp: the rows whose operation is a few lines
// of logic in the dispatcher itself rather than one routine of a feature.
#include <array>
#include <cstring>

#include "platform/okt_fixmath.h"
#include "script/command_dispatch.h"
#include "script/command_dispatch_internal.h"
#include "script/dispatch_services.h"
#include "script/state_binding.h"

namespace {

constexpr OktFixed kFixedOneDispatch = 0x10000;
constexpr OktFixed kDispatchMaxViewScale = 16 * kFixedOneDispatch;

// The tools that the tool-choice pop-ups pick, by choice.
constexpr std::array<int16_t, 5> kShapeEditTools{18, 17, 16, 15, 14};
constexpr std::array<int16_t, 3> kSelectionTools{5, 4, 3};
constexpr std::array<int16_t, 4> kShapeDesignTools{10, 9, 12, 11};

// The tool-choice pop-ups read the choice without asking whether the control
// has one (a control without a choice answers -1, which picks nothing).
template <size_t N>
void dispatch_pick_tool(const InlineCommandContext& context, const std::array<int16_t, N>& tools)
{
    if (context.request.source == nullptr)
        return;
    int16_t choice = context.request.source->GetIndexValue();
    if (choice < 0 || static_cast<size_t>(choice) >= N)
        return;
    context.run("set_tool", tools[static_cast<size_t>(choice)]);
}

// "Zoom In": a tenth more, at most 16.0; nothing at 16.0 or more.
void dispatch_zoom_in(const InlineCommandContext& context)
{
    if (!context.services.has_front_window())
        return;
    OktFixed scale = context.services.front_view_scale();
    if (scale >= kDispatchMaxViewScale)
        return;
    int64_t larger = static_cast<int64_t>(scale) * 10 / 9;
    context.run("set_view_scale",
                static_cast<OktFixed>(larger < kDispatchMaxViewScale ? larger : kDispatchMaxViewScale));
}

// "Zoom Out": a tenth less, at least 1/100; nothing at 1/100 or less.
void dispatch_zoom_out(const InlineCommandContext& context)
{
    if (!context.services.has_front_window())
        return;
    const OktFixed smallest = OktFixRatio(1, 100);
    OktFixed scale = context.services.front_view_scale();
    if (scale <= smallest)
        return;
    int64_t smaller = static_cast<int64_t>(scale) * 9 / 10;
    context.run("set_view_scale", static_cast<OktFixed>(smaller > smallest ? smaller : smallest));
}

// "Invoke AI Plugin Floater" (also every pick in the plug-in floater menu)
// and "Invoke Current Plugin Floater".
void dispatch_invoke_plugin_floater(const InlineCommandContext& context, bool from_current)
{
    const DispatchServices& services = context.services;
    if (!services.has_front_document())
        return;
    const CommandRequest& request = context.request;
    if (!from_current) {
        context.run("set_tool", 2);
        if (request.menu_item() != 0) {
            context.run("run_floater_plugin", static_cast<OktFixed>(request.menu_key));
            return;
        }
        if (request.source != nullptr && request.source->HasIndexValue()) {
            context.run("run_floater_plugin", request.source->GetIndexValue() + 1);
            return;
        }
    } else if (!services.collaboration_idle()) {
        return;
    }
    int16_t index = services.floater_plugin_index();
    if (index != -1)
        context.run("run_floater_plugin", index + 1);
}

// One step of a Reset row: a routine with its argument.
struct ResetStep {
    const char* routine;
    OktFixed value;
};

template <size_t N>
void run_reset_steps(const InlineCommandContext& context, const std::array<ResetStep, N>& steps)
{
    for (const ResetStep& step : steps)
        context.run(step.routine, step.value);
}

constexpr std::array<ResetStep, 5> kResetPaintBucket{{{"set_fill_source", 0},
                                                      {"set_paint_bucket_mode", 0},
                                                      {"set_bucket_tolerance", 32 * kFixedOneDispatch},
                                                      {"set_bucket_color_feather", 0},
                                                      {"toggle_bucket_antialias", 1}}};
constexpr std::array<ResetStep, 3> kResetCrop{{{"set_crop_ratio_width", kFixedOneDispatch},
                                               {"set_crop_ratio_height", kFixedOneDispatch},
                                               {"set_crop_keep_aspect", 0}}};

bool current_floater_is_shapes(const DispatchServices& services)
{
    return services.has_front_document() && services.front_document_has_current_floater() &&
           services.current_floater_is_shapes();
}

bool is_toggle_shape_stroke(const CommandRequest& request)
{
    static constexpr char kStrokeName[] = "Toggle Shape Stroke";
    return request.name[0] == sizeof(kStrokeName) - 1 &&
           std::memcmp(request.name + 1, kStrokeName, sizeof(kStrokeName) - 1) == 0;
}

} // namespace

bool run_inline_command(const CommandRequest& request, const CommandTableRow& row)
{
    const InlineCommandContext context{request, row, dispatch_services()};
    const DispatchServices& services = context.services;
    CommandSourceControl* source = request.source;
    switch (row.id) {
    case 2:   // "2nd Last Effect"
    case 177: // "Last Effect": the effect runs again through its menu item
        context.run("menu_command_router",
                    static_cast<OktFixed>(services.last_effect_menu_key(row.id == 177 ? 0 : 1)));
        return true;
    case 62: // "Close": only a close that happened is recorded
        if (context.run("close_front_document"))
            context.follow_up("record_close_token");
        return true;
    case 78: // "Convert To Selection" goes on as "Make Selection"
        if (context.run("convert_to_selection")) {
            const CommandTableRow* make_selection = command_table_row(193);
            run_command_routine(request, *make_selection, make_selection->routine, 0);
        }
        return true;
    case 70: // "Commit Transform": remembered as the last effect in any case
        if (services.has_front_document() && services.front_document_has_current_floater() &&
            services.current_floater_has_pending_transform()) {
            context.run("commit_floater_transform");
        }
        context.follow_up("set_last_effect");
        return true;
    case 159: // "Impasto Lighting": the document gets impasto first
        if (services.has_front_document() && context.run("impasto_ensure")) {
            context.run("impasto_lighting_dialog", 1);
        }
        return true;
    case 160: // "Import Brush Library": the imported library becomes current
        if (context.run("import_old_brush_library")) {
            context.run("load_category_data");
            context.run("sync_brush_selectors");
        }
        return true;
    case 453: // "Set Shape Attributes": the current shapes, else the defaults
        context.run("shape_attributes_dialog", current_floater_is_shapes(services) ? 0 : 1);
        return true;
    case 455: // "Set Cur Shape Attributes"
        if (current_floater_is_shapes(services))
            context.run("shape_attributes_dialog", 0);
        return true;
    case 112: // "Drop"
        if (services.has_front_document() && services.front_document_has_current_floater()) {
            context.run("drop_current_floater");
            context.follow_up("record_drop_token");
        }
        return true;
    case 114: // "Drop Floater With Mask": the mask flag only for this drop
        context.run("set_drop_with_mask", 1);
        context.run("drop_floaters_command");
        context.run("set_drop_with_mask", 0);
        return true;
    case 147: // "Grad Mover"
        context.run("library_mover_dialog", 6);
        context.run("grad_mover");
        return true;
    case 240: // "Paper Mover"
        context.run("library_mover_dialog", 1);
        context.run("paper_mover");
        return true;
    case 601: // "Weave Mover"
        context.run("library_mover_dialog", 7);
        context.run("weave_mover");
        return true;
    case 171: // "Invoke AI Filter Plugin"
        if (services.has_front_document() && request.menu_item() != 0)
            context.run(row.routine);
        return true;
    case 172:
        dispatch_invoke_plugin_floater(context, false);
        return true;
    case 173:
        dispatch_invoke_plugin_floater(context, true);
        return true;
    case 175: // "Invoke Filter Plugin"
        if (services.has_front_document() && request.menu_item() != 0) {
            context.run(row.routine);
            context.follow_up("set_last_effect");
        }
        return true;
    case 183: // "Load Selection"
    case 287: // "Save Selection"
        if (services.has_front_document())
            context.run(row.routine);
        return true;
    case 190: // "Make Nozzle From Group"
        if (services.has_front_document() && services.front_document_has_current_floater())
            context.run(row.routine);
        return true;
    case 238: // "Page Setup", "Save File", "Save As File": the routine has
    case 279: // the last word, the menus are refreshed when it is done
    case 280:
        context.run(row.routine);
        return false;
    case 239: // "Print"
        context.run("print_command");
        redraw_state_objects(359, false);
        return false;
    case 282: // "Save Built Variant": stores the built variant once confirmed
        if (context.run("caution_alert", 529))
            context.run("save_built_variant");
        return true;
    case 426: // "Set N Cubic Intermediates": the control is not read
        context.run("record_cubic_intermediates");
        return true;
    case 560: // "Toggle Palette Closed State"
        if (source != nullptr)
            context.run(row.routine);
        return true;
    case 571: // "Toggle Shape Fill" fills, "Toggle Shape Stroke" strokes
        if (source != nullptr && source->HasOnOffValue()) {
            const OktFixed state = source->GetOnOffValue() ? 1 : 0;
            context.run(is_toggle_shape_stroke(request) ? "toggle_shape_stroke" : "set_shape_fill", state);
        }
        return true;
    case 587: // "Toggle Weaving Fiber Type": the choice without the query
        if (source != nullptr)
            context.run(row.routine, source->GetIndexValue() != 0 ? 1 : 0);
        return true;
    case 589: // the tracker of the brush creator, when it exists
    case 590:
    case 591:
        if (services.tracker_present()) {
            static constexpr std::array<const char*, 3> kTrackerRoutines{
                "tracker_clear_all_items", "tracker_clear_selected", "tracker_save_variant"};
            context.run(kTrackerRoutines[static_cast<size_t>(row.id - 589)]);
        }
        return true;
    case 608:
        dispatch_zoom_in(context);
        return true;
    case 609:
        dispatch_zoom_out(context);
        return true;
    case 610: // "Zoom To Fit Screen"
        if (services.has_front_window()) {
            context.run("zoom_to_fit");
            context.run("center_view");
        }
        return true;
    case 611: // "Zoom Actual Pixels"
        if (services.has_front_window())
            context.run("set_view_scale", kFixedOneDispatch);
        return true;
    case 612: // "Reset Zoom"
    case 664: // "Reset Grabber"
        if (services.has_front_window()) {
            context.run("set_view_scale", kFixedOneDispatch);
            context.run("center_view");
        }
        return true;
    case 613: // "Center Image"
        if (services.has_front_window())
            context.run("center_view");
        return true;
    case 623: // "Set Rotation Angle": the 16.16 value is the angle in degrees
        if (source != nullptr && source->HasFixedValue())
            context.run("set_view_rotation", source->GetFixedValue());
        return true;
    case 624:
        dispatch_pick_tool(context, kShapeEditTools);
        return true;
    case 626:
        dispatch_pick_tool(context, kSelectionTools);
        return true;
    case 660:
        dispatch_pick_tool(context, kShapeDesignTools);
        return true;
    case 625: // "Reset Selection Tool"
        context.run("set_selection_mode", 2);
        set_state_value(391, 2, false);
        if (services.has_front_document())
            context.run("deselect_saving_for_reselect");
        return true;
    case 628: // "Reset Layer Adjuster"
        context.run("set_auto_select_layer", 0);
        set_state_flag(3, 0, false);
        return true;
    case 680: // "Reset Paint Bucket"
        run_reset_steps(context, kResetPaintBucket);
        return true;
    case 681: // "Reset Magic Wand"
        context.run("set_wand_selection_mode", 2);
        set_state_value(392, 2, false);
        context.run("set_wand_tolerance", 32 * kFixedOneDispatch);
        context.run("toggle_wand_antialias", 1);
        context.run("toggle_wand_contiguous", 1);
        if (services.has_front_document())
            context.run("deselect_saving_for_reselect");
        context.run("wand_clear_color_selection");
        return true;
    case 682: // "Reset Crop"
        run_reset_steps(context, kResetCrop);
        set_state_fixed(115, kFixedOneDispatch, false);
        set_state_fixed(116, kFixedOneDispatch, false);
        set_state_flag(114, 0, false);
        return true;
    case 673: // "Thumbnail Mode Floaters", "Thumbnail Mode Masks": the size
    case 674: // of the menu item picked
        context.run(row.id == 673 ? "CThumbListSettings::SetLayerThumbSize"
                                  : "CThumbListSettings::SetMaskThumbSize",
                    static_cast<OktFixed>(request.menu_key));
        return true;
    case 678: // "Grid Presets Popup": the preset named by the control's text
        if (source != nullptr && source->HasTextValue())
            context.run(row.routine);
        return true;
    case 695: // "Use Command"
        if (source != nullptr)
            source->ExecuteCommandObject();
        return true;
    default:
        if (std::optional<bool> refresh = run_document_inline_row(context))
            return *refresh;
        if (std::optional<bool> refresh = run_display_inline_row(context))
            return *refresh;
        // A row of the table marked inline has its operation above.
        report_command_not_available(request, row.id, row.routine);
        return true;
    }
}
