// The effect dialogs' shared filter, showing and numeric edit fields.
#include "effects/effect_dialog.h"

#include "platform/okt_colorpicker.h"
#include "platform/okt_colors.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/effect_preview.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

// Supplies the parts that effect dialogs have in common: event filtering, showing the window,
// numeric fields, sliders and colour swatches. The filter offers an event to the preview pane
// first and passes it to the standard dialog handling if the pane does not take it. Fields and
// sliders work on dialog items by number, reading the item's handle or rectangle from the dialog
// when needed. Sliders also share a running label width, which the caller resets before laying out
// a dialog.
bool effect_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (effect_preview_filter(dialog, event, item))
        return true;
    return standard_dialog_filter(dialog, event, item);
}

void effect_dialog_show(OktDialogRecord* dialog)
{
    OktInitCursor();
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    (void)disable_menus_for_modal(true);
}

// saved_ must stay declared before switched_. Members are initialised in that order, so saved_ is
// set to 0 first and the call then fills it; the other way round, the 0 would overwrite the script
// just saved.
RomanKeyboard::RomanKeyboard() : switched_(keyboard_script_to_roman(saved_)) {}

RomanKeyboard::~RomanKeyboard()
{
    if (switched_)
        keyboard_script_restore(saved_);
}

void RomanKeyboard::again()
{
    int16_t previous = 0;
    // The switch is made in either case, but the previous script is kept just the first time.
    // Later calls therefore cannot replace the script that the destructor has to restore.
    if (keyboard_script_to_roman(previous) && !switched_) {
        saved_ = previous;
        switched_ = true;
    }
}

void effect_dialog_set_number(OktDialogRecord* dialog, int16_t item, int32_t value)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, nullptr, &handle, nullptr);
    uint8_t text[256] = {};
    OktNumToString(value, text);
    OktSetDialogItemText(handle, text);
    OktSelectDialogItemText(dialog, item, 0, 32767);
}

bool effect_dialog_number(OktDialogRecord* dialog, int16_t item, int32_t* value)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, nullptr, &handle, nullptr);
    uint8_t text[256] = {};
    OktGetDialogItemText(handle, text);
    int i = 1;
    // The text is counted: text[0] is its length and the characters start at index 1, so end is
    // one past the last.
    const int end = text[0] + 1;
    while (i < end && text[i] == ' ')
        ++i;
    const bool negative = i < end && text[i] == '-';
    if (i < end && (text[i] == '-' || text[i] == '+'))
        ++i;
    int digits = 0;
    int64_t number = 0;
    for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        number = number * 10 + (text[i] - '0');
    while (i < end && text[i] == ' ')
        ++i;
    // " -12 " gives -12, while "-", "- 5" and "1 2" are refused. Leading zeros count towards the
    // nine digits. *value is left alone on failure.
    if (digits == 0 || digits > 9 || i != end)
        return false;
    *value = int32_t(negative ? -number : number);
    return true;
}

DialogSlider* effect_dialog_slider(OktDialogRecord* dialog, int16_t item,
                                   void (*draw)(OktDialogRecord*, int16_t), OktFixed minimum,
                                   OktFixed maximum, OktFixed* value, void (*change)(DialogSlider*),
                                   int16_t label, void (*formatter)(OktFixed, uint8_t*, bool), OktFixed step,
                                   int16_t label_list, const uint8_t* widest)
{
    constexpr int16_t kLabelFont = 3, kValueFont = 4, kSize = 9;
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktSetDialogItem(dialog, item, kOktUserItem, draw, &box);
    OktSetPort(OktGetDialogPort(dialog));
    // The literal is split after the length byte because a hex escape takes in all the hex digits
    // that follow, and would swallow the 99.
    static const uint8_t kWidest[] = "\x05"
                                     "99.00";
    OktRect track = box;
    track.top = int16_t(track.top + 1);
    track.bottom = int16_t(track.bottom - 1);
    // The label is drawn left of the frame with a gap of its own.
    constexpr int16_t kLabelGap = 16;
    (void)measure_indexed_string(label_list, label, kLabelFont, kSize);
    // With the item's left edge at 20 and a widest label of 50, the track starts at 86. A wider
    // label measured later does not move sliders already made, so callers measure the widest one
    // first.
    track.left = int16_t(track.left + measured_string_width_max() + kLabelGap);
    track.right =
        int16_t(track.right - string_width_in_font(widest != nullptr ? widest : kWidest, kValueFont, kSize));
    uint8_t text[256] = {};
    OktGetIndString(text, label_list, label);
    char name[256];
    return slider_new(track, minimum, maximum, value, dialog, change, pstr_to_cstr(text, name), formatter,
                      step, true);
}

void effect_dialog_draw_swatch(OktDialogRecord* dialog, int16_t item, uint32_t color)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    const OktRGBColor black{};
    OktRGBForeColor(&black);
    OktFrameRect(&box);
    OktInsetRect(&box, 1, 1);
    // Multiplying by 257 repeats the byte in both halves of the 16-bit component: 0x80 becomes
    // 0x8080 and 0xFF becomes 0xFFFF.
    const OktRGBColor paint{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                            uint16_t((color & 0xFF) * 257)};
    OktRGBForeColor(&paint);
    OktPaintRect(&box);
    // Black is put back so that later drawing in this port does not take the swatch's colour.
    OktRGBForeColor(&black);
}

bool effect_dialog_pick_color(OktDialogRecord* dialog, int16_t item, int16_t list, int16_t prompt,
                              uint32_t* color)
{
    uint8_t text[256] = {};
    OktGetIndString(text, list, prompt);
    const OktRGBColor in{uint16_t(((*color >> 16) & 0xFF) * 257), uint16_t(((*color >> 8) & 0xFF) * 257),
                         uint16_t((*color & 0xFF) * 257)};
    OktRGBColor out = in;
    int16_t script = 0;
    const bool switched = keyboard_script_to_roman(script);
    const bool chosen = OktGetColor(OktPoint{0, 0}, text, &in, &out);
    // Restored before the result is looked at, so that cancelling the picker gives the keyboard
    // back too.
    if (switched)
        keyboard_script_restore(script);
    if (!chosen)
        return false;
    *color = uint32_t(out.red / 257) << 16 | uint32_t(out.green / 257) << 8 | uint32_t(out.blue / 257);
    // OktInvalRect works on the current port, so the dialog's port is set first in case the picker
    // left another one current.
    OktSetPort(OktGetDialogPort(dialog));
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktInvalRect(&box);
    return true;
}
