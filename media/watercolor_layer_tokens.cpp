// media/watercolor_layer_tokens.cpp: the script commands of the water-colour
// layer (tokens 307, 321, 322, 323 and 324). Each is a bare token: the
// keyword alone in text, a lone header in a session.
#include "media/watercolor_diffusion.h"
#include "media/watercolor_layer.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "script/bare_command.h"
#include "script/command_dispatch.h"
#include "shell/cursor_feedback.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

// Connects the water-colour layer's operations to two callers: script playback and commands looked
// up by name. For scripts, each operation has a constant record tying its keyword and token to a
// routine without arguments, and an exported handler passes its script arguments on to
// bare_handler, instantiated with that record. For named commands, bind_watercolor_layer_commands
// registers lambdas that call the same layer functions, so both routes share one implementation.
// Diffusion is reached only through its script record here, and it also does its own redrawing.
constexpr uint16_t kWcltokWaterColorTokenFlags = 0x0002;

void wcltok_create_layer_from_script()
{
    watercolor_layer_create(0);
}

// The argument 1 makes the lift open its undo steps, one for the layer's planes and one for the
// canvas, and record its token when it reaches its end; with 0 it does neither.
void wcltok_load_background_from_script()
{
    watercolor_load_background(1);
}

// One diffusion step of the current layer (the step records itself), shown
// at once in the document's window.
void wcltok_diffuse_from_script()
{
    DocumentRecord* document = front_document();
    WaterColorLayer* layer = document != nullptr ? as_watercolor_layer(document->current_floater) : nullptr;
    if (layer == nullptr)
        return;
    // Starts empty, so a step that leaves it untouched fails the size test below and nothing is
    // rendered or redrawn.
    OktRect changed{};
    (void)watercolor_diffuse_step(layer, &changed);
    if (changed.bottom <= changed.top || changed.right <= changed.left)
        return;
    (void)watercolor_render_rect(layer, &changed, 0);
    // The step reports layer coordinates, while the window is invalidated in document coordinates,
    // so the layer's offset is added. With v = 40 and h = -20, a change at top 10, left 30 lands
    // at top 50, left 10.
    OktRect in_document{int16_t(changed.top + layer->v), int16_t(changed.left + layer->h),
                        int16_t(changed.bottom + layer->v), int16_t(changed.right + layer->h)};
    if (brush_cursor_overlay_shown())
        erase_brush_cursor_overlay();
    if (document->window != nullptr) {
        // OktInvalRect takes no window and works on the current port, so the port has to be set
        // first. A document without a window still has its layer rendered.
        OktSetPort(document->window);
        OktInvalRect(&in_document);
    }
}

// The text form is the keyword plus a newline; change both strings together.
constexpr BareCommand kCreateNewWaterColorLayer{
    "create_new_water_color_layer", kTokenCreateNewWaterColorLayer, kWcltokWaterColorTokenFlags,
    "create_new_water_color_layer\n", wcltok_create_layer_from_script};
// Needs no wrapper: the function takes no arguments and records its own token, which it skips when
// it returns early for want of a paintable layer.
constexpr BareCommand kDryWaterColorLayer{"dry_water_color_layer", kTokenDryWaterColorLayer,
                                          kWcltokWaterColorTokenFlags, "dry_water_color_layer\n",
                                          watercolor_dry_layer};
constexpr BareCommand kWetEntireWaterColorLayer{
    "wet_entire_water_color_layer", kTokenWetEntireWaterColorLayer, kWcltokWaterColorTokenFlags,
    "wet_entire_water_color_layer\n", watercolor_wet_entire_layer};
constexpr BareCommand kLoadBackgroundIntoWaterColorLayer{
    "load_background_into_water_color_layer", kTokenLoadBackgroundIntoWaterColorLayer,
    kWcltokWaterColorTokenFlags, "load_background_into_water_color_layer\n",
    wcltok_load_background_from_script};
constexpr BareCommand kDiffuseWaterColorLayer{"diffuse_water_color_layer", kTokenDiffuseWaterColorLayer,
                                              kWcltokWaterColorTokenFlags, "diffuse_water_color_layer\n",
                                              wcltok_diffuse_from_script};

} // namespace

uint8_t script_cmd_create_new_water_color_layer(ScriptOp op, Session* session, ScriptToken* header,
                                                ScriptContext context, int16_t flag)
{
    // The record is a template argument, so it has to remain a compile-time constant.
    return bare_handler<kCreateNewWaterColorLayer>(op, session, header, context, flag);
}

uint8_t script_cmd_dry_water_color_layer(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t flag)
{
    return bare_handler<kDryWaterColorLayer>(op, session, header, context, flag);
}

uint8_t script_cmd_wet_entire_water_color_layer(ScriptOp op, Session* session, ScriptToken* header,
                                                ScriptContext context, int16_t flag)
{
    return bare_handler<kWetEntireWaterColorLayer>(op, session, header, context, flag);
}

uint8_t script_cmd_load_background_into_water_color_layer(ScriptOp op, Session* session, ScriptToken* header,
                                                          ScriptContext context, int16_t flag)
{
    return bare_handler<kLoadBackgroundIntoWaterColorLayer>(op, session, header, context, flag);
}

uint8_t script_cmd_diffuse_water_color_layer(ScriptOp op, Session* session, ScriptToken* header,
                                             ScriptContext context, int16_t flag)
{
    return bare_handler<kDiffuseWaterColorLayer>(op, session, header, context, flag);
}

// The name strings are the lookup keys, so renaming one here means renaming it wherever it is
// looked up.
void bind_watercolor_layer_commands()
{
    bind_command_routine("watercolor_dry_layer", [](const CommandCall&) {
        watercolor_dry_layer();
        update_menus();
        // True does not mean that the layer changed: watercolor_dry_layer returns nothing, even
        // when it found no layer to dry.
        return true;
    });
    // The rows' fixed arguments: the lift with undo (1), the layer made with flag 0.
    bind_command_routine("watercolor_load_background", [](const CommandCall&) {
        watercolor_load_background(1);
        update_menus();
        return true;
    });
    bind_command_routine("watercolor_wet_entire_layer", [](const CommandCall&) {
        watercolor_wet_entire_layer();
        update_menus();
        return true;
    });
    bind_command_routine("watercolor_layer_create", [](const CommandCall&) {
        watercolor_layer_create(0);
        return true;
    });
}
