// palettes/drop_down_slider.cpp: the slider an edit-text field drops down,
// shown in the shared pop-up window.
#include "palettes/drop_down_list.h"

#include "palettes/drop_down_internal.h"
#include "palettes/edit_text_object.h"
#include "palettes/value_field.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "script/command_dispatch.h"
#include "shell/dialog_slider.h"
#include "shell/screen_constrain.h"

namespace {

// The pop-up's size for a slider.
constexpr int16_t kSliderPopUpWidth = 100;
constexpr int16_t kSliderPopUpHeight = 12;

// Arrow keys as their event messages carry them (key code and character).
constexpr uint32_t kLeftArrowMessage = 0x7B1C;
constexpr uint32_t kRightArrowMessage = 0x7C1D;

} // namespace

CDropDownSliderControl::CDropDownSliderControl(DialogSlider* slider, edit_text_object* owner)
    : slider_(slider), owner_(owner)
{
}

void CDropDownSliderControl::PopUp(OktPoint global)
{
    OktWindowRecord* window = drop_down_popup_window();
    if (window == nullptr || slider_ == nullptr)
        return;
    // Also disposes of the list of a selector that was showing, since the window is shared.
    show_in_drop_down_popup(this);
    // Draw paints into the slider's own window field, so the slider must point at the pop-up
    // before the redraw below.
    slider_set_window(slider_, window);
    OktRect at{global.v, global.h, int16_t(global.v + kSliderPopUpHeight),
               int16_t(global.h + kSliderPopUpWidth)};
    constrain_rect_to_screens(&at);
    OktSizeWindow(window, kSliderPopUpWidth, kSliderPopUpHeight, false);
    OktMoveWindow(window, at.left, at.top, true);
    OktShowWindow(window);
    OktSelectWindow(window);
    redraw_window_object(window);
    // With the button already up, the pop-up stays open and later clicks come through Click. With
    // it still down, the same press goes on to drag the slider, and the pop-up closes on return.
    if (!OktStillDown())
        return;
    OktPoint mouse{};
    // OktGetMouse answers in the current port's coordinates, and TrackAndRun needs them local to
    // the pop-up.
    OktSetPort(window);
    OktGetMouse(&mouse);
    TrackAndRun(mouse);
    close_drop_down_popup();
}

// Tracks from a made-up mouse-down at the local point, then runs the owner's command once tracking
// has returned, so the command sees the final value.
void CDropDownSliderControl::TrackAndRun(OktPoint local)
{
    OktEventRecord press;
    press.what = kOktMouseDown;
    press.where = local;
    slider_track_click(slider_, &press);
    if (owner_ != nullptr)
        dispatch_named_command(owner_->command_name, owner_, 0, 0);
}

void CDropDownSliderControl::Draw(OktEventRecord* /*event*/)
{
    if (slider_ == nullptr || slider_->window == nullptr)
        return;
    OktSetPort(slider_->window);
    OktEraseRect(&slider_->window->portRect);
    // The position is worked out afresh from the bound variable, so the redraw shows the current
    // value.
    slider_draw(slider_, nullptr, slider_position_of(*slider_, *slider_->variable));
}

void CDropDownSliderControl::Click(OktEventRecord* event)
{
    if (slider_ != nullptr)
        TrackAndRun(event->where);
}

bool CDropDownSliderControl::HandleKey(OktEventRecord* event)
{
    const uint32_t key = event->message & 0xFFFF;
    const bool down = key == kLeftArrowMessage || key == kDownArrowMessage;
    const bool up = key == kRightArrowMessage || key == kUpArrowMessage;
    if (!down && !up)
        return false;
    // The arrow is taken even with nothing to step, so it does not pass on to another handler.
    if (slider_ == nullptr || slider_->variable == nullptr)
        return true;
    *slider_->variable =
        stepped_value(*slider_->variable, slider_->step, up, slider_->minimum, slider_->maximum);
    // The slider is synced to the new value before its change procedure runs.
    slider_sync(slider_);
    if (slider_->change != nullptr)
        slider_->change(slider_);
    return true;
}
