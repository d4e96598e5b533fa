// The drawing the button classes share.
#include "palettes/button_internal.h"

#include "palettes/palette_drawing.h"
#include "platform/okt_theme.h"
#include "shell/label_drawing.h"

namespace {

constexpr int16_t kButtonMarkSide = 13;
constexpr int16_t kButtonLabelGap = 4;
constexpr int16_t kButtonFittedHeight = 20;

} // namespace

void draw_button_label(const uint8_t* text, const OktRect& area, int16_t alignment, bool disabled)
{
    if (disabled)
        draw_label_text_color(text, area, kButtonLabelSize, alignment, kOktThemeDisabledMark);
    else
        draw_label_text(text, area, kButtonLabelSize, alignment, false);
}

void draw_marked_button(const palette_obj& object, int16_t part, bool on, bool disabled, bool pressed)
{
    set_button_port(object);
    const OktRect& b = object.bounds;
    OktRect box{};
    box.left = b.left;
    // Half the spare height goes above the box: bounds 20 high give (20 - 13) / 2 = 3, so the box
    // spans 3 to 16 from the top. In bounds lower than 13 the box sticks out.
    box.top = static_cast<int16_t>(b.top + (b.bottom - b.top - kButtonMarkSide) / 2);
    box.right = static_cast<int16_t>(box.left + kButtonMarkSide);
    box.bottom = static_cast<int16_t>(box.top + kButtonMarkSide);
    const bool hot = hot_object() == &object;
    OktDrawThemePart(kOktThemeButtonClass, part, mark_theme_state(disabled, pressed, on, hot), &box);
    OktRect label = b;
    label.left = static_cast<int16_t>(box.right + kButtonLabelGap);
    draw_button_label(object.name, label, 0, disabled);
}

void fit_button_to_label(palette_obj& object, int16_t extra)
{
    // Left and top stay put. A label 50 wide with an extra of 20 gives a width of 70, of which the
    // box and its gap take 13 + 4 = 17.
    OktRect r = object.bounds;
    // The label as it is drawn: in the label size, by the label drawing.
    r.right = static_cast<int16_t>(r.left + measure_label_text(object.name, kButtonLabelSize).width + extra);
    r.bottom = static_cast<int16_t>(r.top + kButtonFittedHeight);
    object.bounds = r;
    // The draw rect must follow the bounds, because the check box tests it against the clip and a
    // stale one could skip a needed drawing.
    object.draw_rect = r;
}
