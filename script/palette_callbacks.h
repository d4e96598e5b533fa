// script/palette_callbacks.h: the program functions that palette objects
// find by name.
//
// Compiled palettes cannot hold function pointers, so an object that leaves
// part of its drawing or clicking to the program carries names, and asks
// these tables for the function whenever it needs it. Each selector takes
// the object's key name as stored (a counted string of at most 63
// characters), turns it into a state or command id and selects by id; a name
// without an entry, and -1, give null, and the object does its default.
// Nothing is cached and nothing allocates: the lookup runs at every use.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/pixmap.h"
#include "script/state_names.h"
#include "shell/dialog_slider.h"

class palette_obj;
class slider_object;
struct OktEventRecord;
struct PopupBinding;

// ---- Callback signatures

// A rectangle-program object's content: (its content picture, the
// rectangle, draw pass 2 into the picture or 3 straight into the window).
using RectProgramDrawProc = void (*)(PixelMapHandle picture, const OktRect& rect, int16_t pass);
// A drawn rectangle without a control of its own: (object, update rectangle)
// -> whether it drew.
using QuickdrawRectDrawProc = bool (*)(palette_obj* object, const OktRect& update);
// A click the object leaves to the program: (object, mouse event) -> handled.
using PaletteClickProc = bool (*)(palette_obj* object, const OktEventRecord& event);
// A masked picture's variable content or its marker: (object).
using MaskedPictureProc = void (*)(palette_obj* object);
// A scroll bar's range: minimum, total, value and visible count.
using ScrollBarValueProc = void (*)(palette_obj* object, int16_t* minimum, int16_t* total, int16_t* value,
                                    int16_t* visible);
// A popup's or picture menu's set-up: fills or sets the menu of its binding
// from the program state; called once when the object is built.
using MenuStateHandler = void (*)(PopupBinding* menu);
// The second click of a rectangle-program object's double click.
using RectProgramDoubleClickProc = void (*)();
// A slider's change callback is the control's change procedure (it runs
// after the control stored the new value in the attached variable); the
// attach callback points the control at the program's variable and returns
// the same control.
using SliderAttachProc = DialogSlider* (*)(DialogSlider* slider);
// A tool icon group's double click: (the icon's index in its group).
using IconDoubleClickProc = void (*)(int16_t index);

// ---- Key lookup

// The state or command id of a stored counted name, by the whole-text
// comparison of the name tables: the name is copied into 64 bytes (at most
// 63 characters) and made a C text first. Null gives -1.
int16_t palette_state_id_of(const uint8_t* name);
int16_t palette_command_id_of(const uint8_t* name);

// "Tool" gives 0, "Mixer Tool" 1, every other text (null included) -1.
int tool_kind_from_name(const char* name);

// ---- Tables keyed by state names

// Rectangle-program object (kind 7), by name 4, at every draw.
RectProgramDrawProc rect_program_draw_proc(const uint8_t* draw_name);
// Drawn rectangle (kind 20): drawing by name 4 at pass 3 without a hosted
// control; the click by name 2 for a click it does not handle itself.
QuickdrawRectDrawProc quickdraw_rect_draw_proc(const uint8_t* draw_name);
PaletteClickProc quickdraw_rect_click_proc(const uint8_t* click_name);
// Masked picture (kind 1): the click by name 2 while enabled; the marker
// by name 4 at each redraw; the variable content by name 2 while drawing.
PaletteClickProc masked_24_bit_click_proc(const uint8_t* click_name);
MaskedPictureProc masked_24_bit_value_proc(const uint8_t* value_name);
MaskedPictureProc masked_24_bit_draw_proc(const uint8_t* click_name);
// Scroll bar (kind 21), by its list name.
PaletteClickProc scroll_bar_click_proc(const uint8_t* list_name);
ScrollBarValueProc scroll_bar_value_proc(const uint8_t* list_name);
// Popup (kind 9) and picture menu (kind 29), by their state name: the
// handler of menu_state_handler_for_state.
MenuStateHandler popup_state_handler(const uint8_t* state_name);
MenuStateHandler rect_picture_menu_state_handler(const uint8_t* state_name);

// ---- Tables keyed by command names

// Rectangle-program object (kind 7), by its command name (name 2): the
// single click, and the second click of a double click.
PaletteClickProc rect_program_click_proc(const uint8_t* command_name);
RectProgramDoubleClickProc rect_program_click_proc2(const uint8_t* command_name);
// Slider (kind 8) and edit text (kind 27), by command name; each command of
// the table has both callbacks. A slider without an attach callback is not
// redrawn by the value broadcasts.
SliderChangeProc slider_change_proc_for_command(const uint8_t* command_name);
SliderAttachProc slider_attach_proc_for_command(const uint8_t* command_name);
// The same through the slider object's command name.
SliderChangeProc slider_object_change_proc(const slider_object& slider);
SliderAttachProc slider_object_attach_proc(const slider_object& slider);

// ---- Tables keyed by other values

// The menu set-up of a state: 53, 75, 175, 176, 352 and 320; null otherwise.
MenuStateHandler menu_state_handler_for_state(StateId state);
// The value text of a slider display kind 1 to 11; null for any other kind.
SliderValueFormatter slider_proc_for_kind(int16_t kind);
// A tool icon (kinds 2 and 30), by its name through tool_kind_from_name.
IconDoubleClickProc rect_rb_icon_click_proc(const uint8_t* icon_name);
