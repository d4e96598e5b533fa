// layers/floater_attribute_commands.h: the small commands that change one
// attribute of the current or the selected floaters (item masking, opacity,
// feather, shape line width and fill, name and position, the floater
// marquee), their script commands, the refresh that brings every
// layer-related control in line with the current floater, the layers list's
// refresh helpers and the Ctrl feedback that turns any tool into the layer
// adjuster over a document window.
//
// Every change stores the attribute, opens its undo step, tells the plug-in
// floaters above the floater that the pixels under them changed, marks the
// document changed and records its token. Commands do nothing without a
// front document or a suitable current floater. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct CircularList;
struct DocumentRecord;
struct FloaterRecord;
struct OktEventRecord;

// ---- item and background masking
// A masking pair (on, inverted) shows as a mode 0..2 and is kept and
// recorded as mode + 1 (1..3): 0 off (0, 0); 1 the top byte is coverage
// (1, 1); 2 the transparency is coverage (1, 0).

constexpr int16_t kMaskingModes = 3;

// The last item-masking and background-masking values (mode + 1, 1..3), read
// by the palette and the scripts, and the masking bytes as last set (copies
// of the current floater's).
extern int16_t g_item_masking_value;
extern int16_t g_background_masking_value;
extern uint8_t g_item_masking_on, g_item_masking_inverted;
extern uint8_t g_background_masking_on, g_background_masking_inverted;

// The mode of a masking pair.
int16_t masking_mode_of(uint8_t on, uint8_t inverted);
// The pair of a mode; a mode outside 0..2 gives masking off.
void masking_bytes_of(int16_t mode, uint8_t* on, uint8_t* inverted);
// The masking command on the current floater (mode 0..2; any other mode is
// refused): needs a current floater that is not a group, shape or text;
// undo kind 17; records token 99 (item) with mode + 1.
void set_floater_item_masking(int16_t mode);
// The current floater's item-masking mode (0 when no image-like floater is
// current); also stores mode + 1 as g_item_masking_value.
int16_t get_current_floater_item_masking();
// Records token 99 (aux 1 item, 0 background) with `value` 1..3.
void record_masking_token(bool is_item, int16_t value);
// Sets the floater's item-masking pair from `value` 1..3 (values outside are
// refused): the script's apply, without undo.
void apply_item_masking_value(FloaterRecord* floater, int16_t value);

// ---- opacity, feather, line width, fill, name and position

// The opacity (16.16, 0..0x10000) into one floater: a shape's fill opacity,
// another image-like floater's opacity with undo kind 18; 0x10000 and above
// store 0xFFFF (full). Groups and text are left alone.
void set_floater_opacity(FloaterRecord* floater, int32_t value);
// The feather (16.16) into a floater whose mask comes from its paths: every
// path gets it and the mask is rendered again. Alert 348 (and the feather
// state back to the floater's) when the floater has no paths or a painted
// mask; with_undo opens undo kind 19 (alert 249 when it cannot). True when
// the feather was applied.
bool set_floater_feather_value(FloaterRecord* floater, int32_t value, bool with_undo);
// Sets the feather of every path of the list, through path groups.
void set_path_feather(CircularList* paths, int32_t value);
// The stroke width (16.16) of a shape: stroke flag 0x4 set above 0, cleared
// at 0, bounds recomputed. Other floaters only set the line-width state.
void set_shape_line_width(FloaterRecord* floater, int32_t value);
// Sets or clears the fill flag of every selected shape (undo kind 32), state
// 306 and records token 210.
void set_shape_fill(int16_t value);
// Sets or clears one shape's fill flag (0x2).
void set_shape_fill_flag(FloaterRecord* floater, int16_t value);
// The attributes dialog's apply: the name (counted string), a move by
// (dh, dv) and, for image-like floaters, the compositing method.
void apply_floater_attributes(FloaterRecord* floater, const uint8_t* name, int16_t dh, int16_t dv,
                              int16_t method);

// ---- the floater marquee

// True while the outlines of floaters are drawn (starts clear).
extern uint8_t g_show_floater_marquee;
// Flips / sets the marquee flag, redraws the selected floaters' outlines,
// records extended id 65 and sets state 187 and the menu check mark.
void toggle_floater_marquee();
void set_floater_marquee_visible(int16_t value);
// The menu text of the marquee command: string 18 of list 400 while the
// marquee is shown, else string 17.
void floater_marquee_menu_text(uint8_t* out);

// ---- controls refresh

// True while the controls are not to follow the current floater.
extern uint8_t g_floater_controls_frozen;
// Brings every layer-related control in line with the front document's
// current floater; refresh_list also refreshes the layers list, otherwise
// the selected floaters' bounds are published.
void update_ui_for_current_floater(int16_t refresh_list);

// ---- the layers list's refresh helpers

// Keeps the current row visible, redraws state 182 and publishes the
// selected floaters' bounds.
void refresh_layers_palette();
// Scrolls the layers list to the current floater's row.
void refresh_floater_list_rows();
// Scrolls the front document's list so that the current floater's row is
// in view (rows of layer thumbnail size + 6 pixels).
void keep_current_row_visible();
// After a conversion: the first selected floater (or the canvas) becomes
// current; the channel list, the controls and the menus follow.
void finish_floater_conversion();
// Deselects every floater of the document, rebuilds the channel list and
// refreshes the controls.
void refresh_layers_and_channels_for(DocumentRecord* document);
// After a stroke: the layers list, the channel list and the controls, and
// state 187 from the marquee flag, when some control shows the layers list.
void refresh_layer_palettes();
// Makes the canvas current and deselects every floater (into expanded groups).
void deselect_all_layers();

// ---- pointer feedback over document windows

// The mouse-moved callback of document windows: the tool's cursor, or the
// layer adjuster's while Ctrl (0x100 without 0x200) is held, switching the
// property bar's fourth item to the adjuster's page.
void layer_adjuster_mouse_moved(OktEventRecord* event);
// The selection tool's context-menu action: follows a drag of the selection
// or the floaters.
void selection_menu_hit(const OktEventRecord* event, int16_t duplicate);

// ---- script commands

constexpr int16_t kTokenFloatingMasking = 99; // aux 1 item, 0 background; one 16-bit value 1..3
constexpr int16_t kTokenShapeFill = 210;      // one 16-bit value 0..1
constexpr int16_t kExtendedShowSelectionMarquee = 65;

// "floating_item_masking" / "floating_background_masking" (token 99, flags 6).
uint8_t script_cmd_floating_item_masking(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t keyword_flag);
// "shape_fill" (token 210, flags 2).
uint8_t script_cmd_shape_fill(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
// "show_selection_marquee" (extended 65).
uint8_t script_cmd_show_selection_marquee(ScriptOp op, Session* session, ScriptToken* header,
                                          ScriptContext context, int16_t keyword_flag);
