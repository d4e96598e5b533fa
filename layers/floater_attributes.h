// layers/floater_attributes.h: the layer-attribute state the Layers palette
// shows (compositing and depth methods, opacity, feather, shape stroke
// width), the painting options that live with it (auto select layer,
// preserve transparency, pick up underlying colour), the commands that carry
// the state into the current or the selected floaters, and their script
// commands.
//
// The setters store a value and broadcast it to the bound controls; they
// record nothing. The apply commands change the floaters inside one undo
// step, tell the plug-in floaters above them, mark the document changed and
// record their token. Compositing methods are known here only by number
// (0..25); depth methods 0..3. User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct DocumentRecord;
struct FloaterRecord;

constexpr int16_t kCompositingMethodMax = 25;
constexpr int16_t kDepthMethodMax = 3;
constexpr int32_t kFeatherMax = 50 << 16;           // 16.16
constexpr int32_t kShapeStrokeWidthMax = 100 << 16; // 16.16

// ---- the layer-attribute state (one set for the program)

struct LayerAttributeState {
    int16_t compositing_method = 0;       // state 176
    int16_t shape_compositing_method = 0; // travels with state 176
    int16_t depth_method = 0;             // state 175
    int32_t opacity = 0x10000;            // 16.16, state 185
    int32_t feather = 0;                  // 16.16, state 178
    int32_t shape_stroke_width = 0;       // 16.16, state 308
    int32_t path_feather = 0;             // 16.16, state 262
};
// The three painting options are bytes of the general preferences, so that
// they are kept at quit.
extern LayerAttributeState g_layer_attributes;

// ---- state setters

// False without a front document or above 25; else stores the method, redraws
// an image-like current floater's row (a shape's method follows) and sets
// state 176.
bool set_current_floater_compositing_method(int16_t method);
// False without a front document or above 3; else stores it and sets state 175.
bool set_current_floater_depth_method(int16_t depth);
void set_floater_opacity_state(int32_t value);  // state 185
void set_floater_feather(int32_t value);        // state 178
void set_shape_line_width_state(int32_t value); // state 308
// Stores the option, sets its state flag and records its extended id (126).
void set_auto_select_layer(uint8_t on);
// Stores the option; an image floater current in the front document gets its
// stroke target and paint procedures again; state 284; records extended 127
// (and 129 with 1 while pick up underlying colour is on).
void set_preserve_transparency(uint8_t on);
// The same for pick up underlying colour: state 279, extended 129.
void set_pick_up_underlying_color(uint8_t on);
// The options as the stroke set-up, the picking and the recorder read them.
bool pick_up_underlying_color();
bool auto_select_layer_on();

// ---- apply commands (front document; nothing without one)

// The compositing-method state into the current floater (undo kind 20 for
// image-like and plug-in floaters; kind 32 into every selected shape, bits
// 20..25 of its flags, for a shape or a group of only shapes); extended 74.
void set_floater_composite_method();
// The depth state into an image or plug-in current floater; extended 128.
void set_floater_depth_method();
// The opacity state into every selected floater (undo kind 32); token 98.
void apply_opacity_to_selected_floaters();
// The feather state: the path feather while the path tool is the 2/8 group's
// member, else into an image current floater (token 97).
void set_floater_feather_from_slider();
// The stroke-width state into every selected shape (undo kind 32); token 213.
void set_shape_stroke_width();
// Rebuilds the document's selection display from its paths after a change of
// the path feather or of a layer.
void refresh_paths_after_layer_change(DocumentRecord* document);

// Binds the command-table routines of the layer attributes and of the
// attribute commands (layers/floater_attribute_commands.h).
void bind_floater_attribute_commands();

// ---- script commands

constexpr int16_t kTokenFloatingSelect = 90;
constexpr int16_t kTokenFloatingGroupOpen = 92; // aux 1 open, 0 close
constexpr int16_t kTokenFloatingFeather = 97;
constexpr int16_t kTokenFloatingOpacity = 98;
constexpr int16_t kTokenShapeLinewidth = 213;
constexpr int16_t kTokenLiquidInkOptions = 325;
constexpr int16_t kExtendedCompositingMethod = 74;
constexpr int16_t kExtendedAutoSelectLayer = 126;
constexpr int16_t kExtendedPreserveTransparency = 127;
constexpr int16_t kExtendedDepthCompositingMethod = 128;
constexpr int16_t kExtendedPickUpUnderlyingColor = 129;

uint8_t script_cmd_floating_opacity(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t keyword_flag);
uint8_t script_cmd_compositing_method(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t keyword_flag);
uint8_t script_cmd_depth_compositing_method(ScriptOp op, Session* session, ScriptToken* header,
                                            ScriptContext context, int16_t keyword_flag);
uint8_t script_cmd_floating_feather(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t keyword_flag);
uint8_t script_cmd_shape_linewidth(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t keyword_flag);
uint8_t script_cmd_liquid_ink_options(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t keyword_flag);
uint8_t script_cmd_floating_select(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t keyword_flag);
uint8_t script_cmd_floating_group(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t keyword_flag);
// auto_select_layer, preserve_transparency and pick_up_underlying_color
// (extended 126, 127, 129: the instances the tables register).
template <int16_t Extended>
uint8_t script_cmd_layer_option(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t keyword_flag);
