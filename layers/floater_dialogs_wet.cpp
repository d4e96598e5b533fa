// layers/floater_dialogs_wet.cpp: dialogs 542 (liquid-ink layers, with their
// threshold and amount sliders) and 543 (water-colour layers). Both switch
// the layer's web link off and render the layer again on OK.
#include "layers/floater_dialogs.h"

#include <cmath>

#include "brush/stroke_driver_services.h"
#include "layers/floater_attributes.h"
#include "layers/floater_dialogs_internal.h"
#include "layers/selection_state.h"
#include "media/liquid_ink_layer.h"
#include "media/watercolor_layer.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/token_payload.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/front_document.h"
#include "shell/loop_services.h"
#include "toolkit/counted_string.h"

namespace {

enum : int16_t {
    kThresholdSlider = 7,
    kAmountSlider = 8,
    kLiquidInkFirstLabel = 9,
    kWaterColorFirstLabel = 7,
};

constexpr int16_t kSliderLabelsList = 2;
constexpr int16_t kThresholdLabel = 171;
constexpr int16_t kAmountLabel = 172;
constexpr int16_t kSliderFont = 3;
constexpr int16_t kSliderFontSize = 9;

struct SliderRange {
    int16_t label;
    OktFixed minimum, maximum, step;
};
// The bounds are 16.16 fixed point: -0x8000 is -0.5, 0x20000 is 2.0 and a step of 655 is about
// 0.01.
constexpr SliderRange kThreshold{kThresholdLabel, -0x8000, 0x20000, 655};
// From 0 to 10.0 (0xA0000) in steps of about 0.1 (6554 / 65536).
constexpr SliderRange kAmount{kAmountLabel, 0, 0xA0000, 6554};

// The sliders of the open dialog 542, for its user items' drawing.
DialogSlider* g_wet_sliders[2] = {};

void draw_wet_slider(OktDialogRecord*, int16_t item)
{
    // The index holds for items 7 and 8 only. An entry is still null when make_slider() installs
    // this callback, hence the test.
    if (DialogSlider* slider = g_wet_sliders[item - kThresholdSlider])
        slider_draw(slider, nullptr, slider->position);
}

OktFixed to_fixed(float value)
{
    // Rounds to the nearest 1/65536: 0.25 becomes 16384.
    return OktFixed(std::lround(double(value) * 65536.0));
}

DialogSlider* make_slider(OktDialogRecord* dialog, int16_t item, const SliderRange& range,
                          int16_t label_width, OktFixed* value)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktSetDialogItem(dialog, item, kOktUserItem, &draw_wet_slider, &box);
    // The user item keeps the whole box; the slider gets the part to the right of the label, with
    // a gap of 6.
    box.left = int16_t(box.left + label_width + 6);
    uint8_t label[256];
    OktGetIndString(label, kSliderLabelsList, range.label);
    char text[256];
    return slider_new(box, range.minimum, range.maximum, value, dialog, nullptr, pstr_to_cstr(label, text),
                      format_percent_value, range.step, true);
}

class WetSliders {
  public:
    ~WetSliders()
    {
        // Also cleans up after a make() that produced just one slider. Resetting the entries keeps
        // the callback from reaching a disposed slider.
        for (DialogSlider*& slider : g_wet_sliders) {
            slider_dispose(slider);
            slider = nullptr;
        }
    }
    bool make(OktDialogRecord* dialog, OktFixed* threshold, OktFixed* amount)
    {
        OktSetPort(OktGetDialogPort(dialog));
        // The wider of the two labels sets the width for both, so both sliders are inset equally;
        // the reset keeps earlier measurements out of that maximum.
        reset_measured_string_width_max();
        for (int16_t label : {kThresholdLabel, kAmountLabel})
            measure_indexed_string(kSliderLabelsList, label, kSliderFont, kSliderFontSize);
        const int16_t width = measured_string_width_max();
        g_wet_sliders[0] = make_slider(dialog, kThresholdSlider, kThreshold, width, threshold);
        g_wet_sliders[1] = make_slider(dialog, kAmountSlider, kAmount, width, amount);
        return g_wet_sliders[0] != nullptr && g_wet_sliders[1] != nullptr;
    }
};

// The web link off, then steps 4 to 8.
void finish_wet_dialog(FloaterDialogFrame& frame, FloaterRecord* layer, int16_t method)
{
    layer->flags &= ~kFloaterWebLink;
    frame.commit(method);
}

// The layer's whole plane, in layer coordinates.
OktRect whole_layer(const FloaterRecord* layer)
{
    return OktRect{0, 0, layer->height, layer->width};
}

// Token 325 with the two floats.
void record_liquid_ink_options(float threshold, float amount)
{
    ScriptTokenSink sink(nullptr);
    const float values[2] = {threshold, amount};
    (void)(sink.header(kTokenLiquidInkOptions, 0, kScriptTokenHeaderSize + 8) &&
           sink.put(values, sizeof values, kItemLong32));
}

} // namespace

bool liquid_ink_options_dialog(FloaterRecord* floater)
{
    if (floater == nullptr)
        return false;
    FloaterDialogFrame frame(kDialogLiquidInkOptions, floater, kLiquidInkFirstLabel);
    if (!frame.open())
        return false;
    OktFixed threshold = to_fixed(floater->liquid_ink_threshold);
    OktFixed amount = to_fixed(floater->liquid_ink_amount);
    // Declared after the frame and the two values, so it is destroyed first: the sliders go while
    // the dialog and the variables they were given still exist.
    WetSliders sliders;
    if (!sliders.make(frame.dialog(), &threshold, &amount))
        return false;
    for (;;) {
        const int16_t item = frame.next_item();
        // These items belong to this dialog alone; handle() would just answer Continue and the
        // press would be lost.
        if (item == kThresholdSlider || item == kAmountSlider) {
            slider_track_item_press(g_wet_sliders[item - kThresholdSlider]);
            continue;
        }
        const FloaterDialogStep step = frame.handle(item);
        if (step == FloaterDialogStep::Cancel)
            return false;
        if (step == FloaterDialogStep::Accept)
            break;
    }
    // Method 0 is passed whatever the layer holds, whereas dialog 543 asks
    // floater_dialog_method().
    finish_wet_dialog(frame, floater, 0);
    // Back from fixed point: 0x8000 becomes 0.5. Stored before the render below, which is given
    // only the layer.
    floater->liquid_ink_threshold = float(threshold) / 65536.0f;
    floater->liquid_ink_amount = float(amount) / 65536.0f;
    record_liquid_ink_options(floater->liquid_ink_threshold, floater->liquid_ink_amount);
    (void)liquid_ink_render(floater, nullptr);
    update_dynamic_floaters_above(front_document(), floater);
    return true;
}

bool watercolor_layer_attributes_dialog(FloaterRecord* floater)
{
    if (floater == nullptr)
        return false;
    FloaterDialogFrame frame(kDialogWaterColorAttributes, floater, kWaterColorFirstLabel);
    if (!frame.open())
        return false;
    for (;;) {
        const FloaterDialogStep step = frame.handle(frame.next_item());
        if (step == FloaterDialogStep::Cancel)
            return false;
        if (step == FloaterDialogStep::Accept)
            break;
    }
    finish_wet_dialog(frame, floater, floater_dialog_method(floater));
    const OktRect whole = whole_layer(floater);
    (void)watercolor_render_rect(floater, &whole, 0);
    // Comes after the render, so that the floaters above are updated against the new pixels.
    update_dynamic_floaters_above(front_document(), floater);
    return true;
}
