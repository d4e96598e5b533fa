// effects/effect_dialog.h: what every effect dialog shares: the modal
// filter (the preview pane's cursor and drag, then Return, Enter and
// Escape), showing the dialog with its default ring under a greyed menu
// bar, and numeric edit fields. The dialog itself lives in an
// EffectDialogFrame (shell/effect_preview.h). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DialogSlider;
struct OktDialogRecord;
struct OktEventRecord;

// The effect dialogs' modal filter.
bool effect_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item);
// The arrow cursor, the dialog shown, its default ring drawn and the menu
// bar greyed (the EffectDialogFrame gives it back).
void effect_dialog_show(OktDialogRecord* dialog);
// The keyboard switched to Roman for a dialog's numeric fields, and the
// script it had given back on every way out.
class RomanKeyboard {
  public:
    RomanKeyboard();
    ~RomanKeyboard();
    RomanKeyboard(const RomanKeyboard&) = delete;
    RomanKeyboard& operator=(const RomanKeyboard&) = delete;
    // Typing switches to Roman again when the user left it.
    void again();

  private:
    int16_t saved_ = 0;
    bool switched_ = false;
};

// Edit item `item` holds `value` as text, all of it selected.
void effect_dialog_set_number(OktDialogRecord* dialog, int16_t item, int32_t value);
// The whole number edit item `item` holds (an optional sign, then one to nine
// digits, blanks around them allowed); false for any other text.
bool effect_dialog_number(OktDialogRecord* dialog, int16_t item, int32_t* value);

// A slider over user item `item`, drawn by `draw` (which draws the slider of
// that item), bound to *value within minimum..maximum in steps of `step`,
// labelled with string `label` of list 2 and showing its value through
// `formatter`: the item less a pixel at the top and the bottom, starting
// right of the widest label measured since reset_measured_string_width_max
// (this one included, font 3 at 9 points) and a gap, and ending the width of
// "99.00" (font 4 at 9 points) before the item's right edge, so that the
// sliders of one dialog line up. Null without memory. `label_list` and
// `widest` (a counted text) name another label list and value room.
DialogSlider* effect_dialog_slider(OktDialogRecord* dialog, int16_t item,
                                   void (*draw)(OktDialogRecord*, int16_t), OktFixed minimum,
                                   OktFixed maximum, OktFixed* value, void (*change)(DialogSlider*),
                                   int16_t label, void (*formatter)(OktFixed, uint8_t*, bool), OktFixed step,
                                   int16_t label_list = 2, const uint8_t* widest = nullptr);

// Colour swatch user item `item`: its rectangle framed in black, filled
// inside the frame with `color` (0x00RRGGBB).
void effect_dialog_draw_swatch(OktDialogRecord* dialog, int16_t item, uint32_t color);
// The colour picker on *color, prompted by string `prompt` of list `list`,
// with the keyboard script Roman around it: true when a colour was chosen,
// which is then in *color and swatch `item` is redrawn.
bool effect_dialog_pick_color(OktDialogRecord* dialog, int16_t item, int16_t list, int16_t prompt,
                              uint32_t* color);
