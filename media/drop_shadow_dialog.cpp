// Dialog 161: the drop shadow's settings. Offsets as integers, opacity and
// thinness in percent, radius and angle (in degrees) with one decimal, and
// the collapse check box.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "media/drop_shadow.h"
#include "media/media_dialog_internal.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_windows.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"

namespace {

// Turns the settings into field text and back, and runs the dialog between the two.
// drop_shadow_dialog fills the fields from drop_shadow_dialog_values and then loops over item
// hits; on OK it collects the text with read_values and has drop_shadow_read_dialog_values check
// it. The shared settings are replaced only when every field passes, so a cancel or a bad value
// leaves them as they were.
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kFullTurn = 6.283185307179586;
constexpr int16_t kShadowMessageNotANumber = 12;
// Labels 10 to 15 stand for fields 3 to 8, in the same order.
constexpr int16_t kShadowFirstLabel = 10; // a label's click selects its field
constexpr int16_t kShadowFieldCount = 6;

std::string one_decimal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A real number of the field's text, in the locale's form; false when the
// text holds none.
bool shadow_field_real(const std::string& text, double* value)
{
    uint8_t counted[256] = {};
    // The length has to fit in the one leading byte, so longer text is cut at 255.
    const size_t length = std::min<size_t>(text.size(), 255);
    counted[0] = uint8_t(length);
    std::memcpy(counted + 1, text.data(), length);
    // Limits are left to the caller: radius and thinness have their own, while the angle may be
    // any finite number.
    return parse_real_in_range(counted, value, 1.0, 0.0) && std::isfinite(*value);
}

// An integer field: digits with an optional minus sign, spaces around.
bool shadow_field_integer(const std::string& text, int32_t* value)
{
    // " -12 " gives -12, while "- 5", "+5", "5.5" and an empty field are refused. *value is
    // written only on success.
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    int64_t n = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        n = n * 10 + (text[i] - '0');
        // Testing after each digit keeps n far below the 64-bit limit however long the text is,
        // and the negated value still fits in 32 bits.
        if (n > 0x7FFFFFFF)
            return false;
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    // Anything left after the trailing spaces, or no digit at all, makes the field invalid.
    if (digits == 0 || i != text.size())
        return false;
    *value = int32_t(negative ? -n : n);
    return true;
}

std::string item_text(OktDialogRecord* dialog, int16_t item)
{
    uint8_t text[256] = {};
    OktGetDialogItemText(dialog_item_handle(dialog, item), text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void set_item_text(OktDialogRecord* dialog, int16_t item, const std::string& value)
{
    uint8_t text[256] = {};
    const size_t length = std::min<size_t>(value.size(), 255);
    text[0] = uint8_t(length);
    std::memcpy(text + 1, value.data(), length);
    OktSetDialogItemText(dialog_item_handle(dialog, item), text);
}

void show_values(OktDialogRecord* dialog, const DropShadowDialogValues& values)
{
    set_item_text(dialog, kDropShadowXItem, values.x_offset);
    set_item_text(dialog, kDropShadowYItem, values.y_offset);
    set_item_text(dialog, kDropShadowRadiusItem, values.radius);
    set_item_text(dialog, kDropShadowAngleItem, values.angle);
    set_item_text(dialog, kDropShadowThinnessItem, values.thinness);
    set_item_text(dialog, kDropShadowOpacityItem, values.opacity);
    if (OktControl* box = dialog_item_control(dialog, kDropShadowCollapseItem))
        OktSetControlValue(box, values.collapse ? 1 : 0);
}

DropShadowDialogValues read_values(OktDialogRecord* dialog)
{
    DropShadowDialogValues values;
    values.x_offset = item_text(dialog, kDropShadowXItem);
    values.y_offset = item_text(dialog, kDropShadowYItem);
    values.radius = item_text(dialog, kDropShadowRadiusItem);
    values.angle = item_text(dialog, kDropShadowAngleItem);
    values.thinness = item_text(dialog, kDropShadowThinnessItem);
    values.opacity = item_text(dialog, kDropShadowOpacityItem);
    OktControl* box = dialog_item_control(dialog, kDropShadowCollapseItem);
    // Without a check box control, collapse reads as off.
    values.collapse = box != nullptr && OktGetControlValue(box) != 0;
    return values;
}

void toggle_collapse(OktDialogRecord* dialog)
{
    // A click on the box only reports the item; its value is flipped here, and read_values picks
    // it up on OK.
    if (OktControl* box = dialog_item_control(dialog, kDropShadowCollapseItem))
        OktSetControlValue(box, OktGetControlValue(box) != 0 ? 0 : 1);
}

} // namespace

DropShadowDialogValues drop_shadow_dialog_values(const DropShadowSettings& s)
{
    DropShadowDialogValues values;
    values.x_offset = std::to_string(s.x_offset);
    values.y_offset = std::to_string(s.y_offset);
    values.radius = one_decimal(s.radius);
    // The default of 2.0 radians shows as 114.6 degrees.
    values.angle = one_decimal(double(s.angle) * kDegreesPerRadian);
    // Rounding matters because 0.45 stored as a float is slightly less than 0.45; cutting off the
    // decimals would show 44 instead of 45.
    values.thinness = std::to_string(std::lround(double(s.thinness) * 100.0));
    // Half the divisor is added to round to the nearest percent: 0xA000 is 40960, and (4096000 +
    // 32767) / 65535 gives 63.
    values.opacity = std::to_string((int32_t(s.opacity) * 100 + 0x7FFF) / 0xFFFF);
    values.collapse = s.collapse != 0;
    return values;
}

int16_t drop_shadow_read_dialog_values(const DropShadowDialogValues& values, DropShadowSettings* out)
{
    int32_t dx = 0, dy = 0, opacity = 0;
    double radius = 0.0, degrees = 0.0, thinness = 0.0;
    // The fields are checked in a fixed order and the first bad one decides the message. An offset
    // out of range gets the same message as one that is no number.
    if (!shadow_field_integer(values.x_offset, &dx) || !shadow_field_integer(values.y_offset, &dy) ||
        dx < -kDropShadowOffsetLimit || dx > kDropShadowOffsetLimit || dy < -kDropShadowOffsetLimit ||
        dy > kDropShadowOffsetLimit)
        return kShadowMessageNotANumber;
    if (!shadow_field_integer(values.opacity, &opacity) || opacity < 0 || opacity > 100)
        return kAlertDropShadowOpacity;
    if (!shadow_field_real(values.radius, &radius) || radius < 0.0 || radius > 100.0)
        return kAlertDropShadowRadius;
    if (!shadow_field_real(values.angle, &degrees))
        return kShadowMessageNotANumber;
    if (!shadow_field_real(values.thinness, &thinness) || thinness < 1.0 || thinness > 100.0)
        return kAlertDropShadowThinness;
    // Values are gathered in a local copy, so *out changes only after all checks have passed.
    DropShadowSettings s;
    s.x_offset = int16_t(dx);
    s.y_offset = int16_t(dy);
    // Adding 50 rounds to the nearest step: 50 percent gives 3276800 / 100 = 32768, and 100
    // percent gives exactly 65535.
    s.opacity = uint16_t((opacity * 65535 + 50) / 100);
    s.radius = float(radius);
    // Any number of whole turns is the same direction; the stored angle is
    // kept in [0, 2 pi) so that the recorded token parses back to it.
    double radians = std::fmod(degrees * kRadiansPerDegree, kFullTurn);
    // fmod keeps the sign of its input, so -90 degrees arrives as -1.5708 and becomes 4.7124.
    if (radians < 0.0)
        radians += kFullTurn;
    s.angle = float(radians);
    // A tiny negative angle plus a full turn can round up to the full turn itself when narrowed to
    // float; it is the same direction as 0 and is stored as 0.
    if (!(s.angle < float(kFullTurn)))
        s.angle = 0.0f;
    s.thinness = float(thinness / 100.0);
    s.collapse = values.collapse ? 1 : 0;
    *out = s;
    return 0;
}

bool drop_shadow_dialog()
{
    OktInitCursor();
    OktDialogRecord* dialog = open_dialog(kDialogDropShadow, nullptr, kOktDialogInFront);
    if (dialog == nullptr) {
        alert_message(kAlertDropShadowMemory);
        return false;
    }
    show_values(dialog, drop_shadow_dialog_values(drop_shadow_settings()));
    // The range 0 to 32767 covers the whole text, so typing replaces it.
    OktSelectDialogItemText(dialog, kDropShadowXItem, 0, 32767);
    MediaModalDialog run(dialog);
    bool accepted = false;
    for (bool open = true; open;) {
        const int16_t item = run.next_item();
        if (item == kDropShadowOk) {
            DropShadowSettings settings;
            const int16_t message = drop_shadow_read_dialog_values(read_values(dialog), &settings);
            // The dialog stays open with the user's text in place, ready to be corrected.
            if (message != 0) {
                alert_message(message);
                continue;
            }
            drop_shadow_settings() = settings;
            accepted = true;
            open = false;
        } else if (item == kDropShadowCollapseItem) {
            toggle_collapse(dialog);
        } else if (item >= kShadowFirstLabel && item < kShadowFirstLabel + kShadowFieldCount) {
            // Label 10 selects field 3 and label 15 selects field 8.
            OktSelectDialogItemText(dialog, int16_t(kDropShadowXItem + (item - kShadowFirstLabel)), 0, 32767);
        } else if (item == kDropShadowCancel || item == 0) {
            // Item 0 ends the dialog just as Cancel does, with nothing stored.
            open = false;
        }
    }
    return accepted;
}
