// shell/dialog_binder_slider.cpp: sliders bound through the binder, with
// their number fields.
#include "shell/dialog_binder.h"

#include <cmath>
#include <cstdio>

#include "platform/okt_cursors.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fonts.h"
#include "platform/okt_quickdraw.h"
#include "shell/dialog_slider.h"
#include "toolkit/counted_string.h"
#include "toolkit/number_text.h"

namespace {

// The binder and slider item being tracked, for the slider's change procedure.
CDialogHandler* g_tracking_binder = nullptr;
// Has a meaning only while g_tracking_binder is set; HitSlider fills in both before it starts
// tracking.
int16_t g_tracking_item = 0;

// The procedure receives only the slider, so the binder and item come from the globals. A change
// reported outside HitSlider's tracking finds a null binder and is ignored.
void binder_slider_changed(DialogSlider*)
{
    if (g_tracking_binder)
        g_tracking_binder->SliderChanged(g_tracking_item);
}

OktFixed binder_to_fixed(double value)
{
    // Gives 16.16 fixed point, so 0.25 becomes 16384. Floor after adding a half rounds negatives
    // to the nearest too: -1.3 units become -1, where a plain cast would give 0.
    return OktFixed(std::floor(value * 65536.0 + 0.5));
}

// Sliders whose maximum is below 10 show and take their value in per cent.
bool binder_percent_mode(const DialogSlider& slider)
{
    return double(slider.maximum) / 65536.0 < 10.0;
}

char binder_locale_decimal_char()
{
    // The conversion works on text in place, so a lone point is passed through it to learn the
    // locale's character.
    char point[2] = ".";
    decimal_point_to_locale(point);
    return point[0];
}

bool binder_is_blank(uint8_t c)
{
    return c == ' ' || c == '\t';
}

bool binder_is_digit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Reads a counted text made of blanks, an optional minus, digits, an optional fraction and blanks.
// *value is written only on success; in per cent mode "-50" gives -0.5.
bool ParseSliderText(const uint8_t* text, bool percent, double* value)
{
    const int length = text[0];
    const uint8_t* c = text + 1;
    const char locale_point = binder_locale_decimal_char();
    int i = 0;
    while (i < length && binder_is_blank(c[i]))
        ++i;
    const bool negative = i < length && c[i] == '-';
    if (negative)
        ++i;
    double number = 0.0;
    int whole_digits = 0;
    for (; i < length && binder_is_digit(c[i]); ++i, ++whole_digits)
        number = number * 10.0 + (c[i] - '0');
    // The plain point is accepted beside the locale's own character, so "2.5" parses even where a
    // comma is usual.
    if (i < length && (c[i] == '.' || c[i] == uint8_t(locale_point))) {
        ++i;
        double scale = 0.1;
        for (; i < length && binder_is_digit(c[i]); ++i, scale *= 0.1)
            number += (c[i] - '0') * scale;
    }
    while (i < length && binder_is_blank(c[i]))
        ++i;
    // Leftover characters or a missing whole part refuse the text: "5%", ".5" and an empty field
    // all fail.
    if (i != length || whole_digits == 0)
        return false;
    if (negative)
        number = -number;
    *value = percent ? number * 0.01 : number;
    return true;
}

void FormatSliderText(double value, bool percent, uint8_t* text)
{
    char c_text[64];
    // One decimal, padded to four characters: 0.5 in per cent mode gives "50.0", and 0.05 gives "
    // 5.0", whose leading blank ParseSliderText skips.
    std::snprintf(c_text, sizeof c_text, "%4.1f", percent ? value * 100.0 : value);
    decimal_point_to_locale(c_text);
    cstr_to_pstr(c_text, text);
}

// A slider and its number field share one SliderBinding, so either item number finds it. The kind
// test keeps other kinds' objects from being cast to the wrong type.
SliderBinding* CDialogHandler::SliderOfItem(int16_t item)
{
    for (ItemBinding& b : bindings_)
        if ((b.kind == kBindSlider || b.kind == kBindSliderText) && b.item == item)
            return static_cast<SliderBinding*>(b.object);
    return nullptr;
}

// Both item bindings keep the pointer and the slider works on binding->value, so the binding must
// stay in place as long as the dialog uses them.
void CDialogHandler::AddSlider(int16_t slider_item, int16_t text_item, SliderBinding* binding, double minimum,
                               double maximum, const char* label, double step)
{
    if (!dialog_)
        return;
    binding->slider_item = slider_item;
    binding->text_item = text_item;
    if (!AddBinding(slider_item, kBindSlider, 0, nullptr, binding))
        return;
    AddBinding(text_item, kBindSliderText, 0, nullptr, binding);
    int16_t type = 0;
    OktRect box;
    OktGetDialogItem(dialog_, slider_item, &type, nullptr, &box);
    binding->slider =
        slider_new(box, binder_to_fixed(minimum), binder_to_fixed(maximum), &binding->value, dialog_,
                   &binder_slider_changed, label, nullptr, binder_to_fixed(step), false);
    if (binding->slider) {
        // OktStringWidth measures in the current port, so the dialog's port is made current for
        // the label.
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        OktSetPort(dialog_);
        const int16_t label_width = binding->slider->has_label ? OktStringWidth(binding->slider->label) : 0;
        OktSetPort(saved);
        // Only the item's box grows, since the slider was made from the original one: with left at
        // 100 and a label 40 wide, the item now starts at 60.
        box.top = int16_t(box.top - 2);
        box.right = int16_t(box.right + 2);
        box.left = int16_t(box.left - label_width);
        OktSetDialogItem(dialog_, slider_item, type, OktUserItemProc(nullptr), &box);
    }
    InstallUserItem(slider_item);
    // The value is fetched before the text is written, because WriteSliderText formats
    // binding->value.
    SliderFromValue(slider_item);
    WriteSliderText(text_item);
}

void CDialogHandler::HitSlider(int16_t item, const OktEventRecord& event)
{
    SliderBinding* binding = SliderOfItem(item);
    if (!binding || !binding->slider)
        return;
    const OktPoint local = OktGlobalToLocalIn(dialog_, event.where);
    if (slider_hit(local, binding->slider) && !binding->slider->disabled) {
        OktHideCursor();
        slider_tracking_ = 1;
        // Set only for the length of the tracking call, so that binder_slider_changed can update
        // the dialog during the drag.
        g_tracking_binder = this;
        g_tracking_item = item;
        slider_track_click(binding->slider, &event);
        g_tracking_binder = nullptr;
        slider_tracking_ = 0;
        OktShowCursor();
    }
    // Called once more after tracking, so the final position reaches SetValue and the number
    // field.
    SliderChanged(item);
}

// Carries a change from the slider to the dialog's variable and the field; SliderFromValue goes
// the other way.
void CDialogHandler::SliderChanged(int16_t slider_item)
{
    SliderBinding* binding = SliderOfItem(slider_item);
    if (!binding)
        return;
    SetValue(slider_item, float(double(binding->value) / 65536.0));
    WriteSliderText(int16_t(binding->text_item));
}

void CDialogHandler::SliderFromValue(int16_t slider_item)
{
    SliderBinding* binding = SliderOfItem(slider_item);
    if (!binding || !binding->slider)
        return;
    const double value = GetValue(slider_item);
    binding->value = binder_to_fixed(value);
    slider_sync(binding->slider);
}

void CDialogHandler::WriteSliderText(int16_t text_item)
{
    SliderBinding* binding = SliderOfItem(text_item);
    if (!binding || !binding->slider)
        return;
    uint8_t text[64];
    FormatSliderText(double(binding->value) / 65536.0, binder_percent_mode(*binding->slider), text);
    SetItemText(text_item, text);
}

void CDialogHandler::CommitSliderText(int16_t text_item, bool rewrite)
{
    SliderBinding* binding = SliderOfItem(text_item);
    if (!binding || !binding->slider)
        return;
    const DialogSlider& slider = *binding->slider;
    // Room for a length byte and the longest counted string, 255 characters.
    uint8_t text[256];
    GetItemText(text_item, text);
    double value = 0.0;
    if (ParseSliderText(text, binder_percent_mode(slider), &value)) {
        // Out-of-range entries are pulled to the nearest limit: with a maximum of 1.0, "150" per
        // cent is 1.5 and becomes 1.0.
        value =
            std::fmax(double(slider.minimum) / 65536.0, std::fmin(double(slider.maximum) / 65536.0, value));
        const auto slider_item = int16_t(binding->slider_item);
        // Compared as floats because GetValue returns one; as a double, 0.1 would differ from its
        // stored float and be set again on each commit.
        if (float(value) != GetValue(slider_item)) {
            SetValue(slider_item, float(value));
            SliderFromValue(slider_item);
        }
    }
    // After text that failed to parse, this puts the unchanged value back in the field.
    if (rewrite)
        WriteSliderText(text_item);
}
