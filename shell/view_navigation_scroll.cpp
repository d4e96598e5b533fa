// shell/view_navigation_scroll.cpp: following a press on a document window's
// scroll bars.
#include <algorithm>

#include "platform/okt_controls.h"
#include "raster/picture.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/grabber.h"
#include "shell/navigation_services.h"
#include "shell/rulers.h"
#include "shell/view_navigation.h"

// The action procedure receives just a control and a part, so track_scroll_bar leaves the step and
// the last applied value here before tracking starts.
ScrollBarActionState scroll_bar_action_state;

namespace {

// Pixels, the least a page click aims for in a very small window.
constexpr int16_t kNavPageStepMinimum = 16;

bool nav_bar_is_vertical(const OktControl* control)
{
    return OktGetControlReference(control) == kVerticalScrollBarRef;
}

// The value step of a part, in scroll units.
int16_t nav_step_of_part(const DocumentRecord& document, const OktControl* control, int16_t part)
{
    const int32_t content = nav_bar_is_vertical(control)
                                ? document.window_rect.bottom - document.window_rect.top
                                : document.window_rect.right - document.window_rect.left;
    // Half the content size, turned from pixels into scroll units: 600 pixels give 300 at a unit
    // of 1 and 75 at a unit of 4. The max on the unit prevents a division by zero.
    const int32_t page =
        std::max(content / 2, int32_t{kNavPageStepMinimum}) / std::max(document.view_scroll_unit, int16_t{1});
    switch (part) {
    case kOktInUpButton:
        return -kScrollArrowStep;
    case kOktInDownButton:
        return kScrollArrowStep;
    case kOktInPageUp:
        // A large unit can divide the page down to 0; at least 1 keeps the click moving.
        return int16_t(-std::max(page, int32_t{1}));
    case kOktInPageDown:
        return int16_t(std::max(page, int32_t{1}));
    default:
        return 0;
    }
}

} // namespace

// A call for another part than the one pressed does nothing.
void scroll_bar_action(OktControl* control, int16_t part)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || control == nullptr || part != scroll_bar_action_state.part)
        return;
    // Added in 32 bits, so a step near the end of the 16-bit range is clamped and does not wrap.
    const int32_t wanted = int32_t(OktGetControlValue(control)) + scroll_bar_action_state.step;
    const auto value = int16_t(
        std::clamp(wanted, int32_t(OktGetControlMinimum(control)), int32_t(OktGetControlMaximum(control))));
    // At either end of the bar the clamped value stays the same, and repeated calls neither scroll
    // nor redraw.
    if (value == scroll_bar_action_state.previous)
        return;
    OktSetControlValue(control, value);
    // A larger value shows a part further down (right): the scroll position
    // moves by the change, in pixels.
    const int32_t amount = (int32_t(value) - scroll_bar_action_state.previous) * document->view_scroll_unit;
    if (nav_bar_is_vertical(control))
        scroll_view_by(document->window, document, 0, amount);
    else
        scroll_view_by(document->window, document, amount, 0);
    // Moved on only after the scroll amount has been taken from it; otherwise the next repeat
    // would scroll the same distance again.
    scroll_bar_action_state.previous = value;
    if (document->ruler_settings != nullptr && document->ruler_settings->shown)
        draw_rulers(document);
    redraw_document_window(document);
}

void track_scroll_bar(OktControl* control, int16_t part, OktPoint local)
{
    const DocumentRecord* document = front_document();
    if (document == nullptr || control == nullptr)
        return;
    // Must be read before tracking, since dragging the thumb changes the control's value.
    scroll_bar_action_state.previous = OktGetControlValue(control);
    if (part == kOktInThumb) {
        // The framework drags the thumb; its new value applies once at the release.
        if (OktTrackControl(control, local, nullptr) == 0)
            return;
        // With a step of 0 the action takes the control's new value as it is, and the difference
        // from the value before the drag becomes one scroll: from 100 to 108 at a unit of 4 is 32
        // pixels.
        scroll_bar_action_state.part = kOktInThumb;
        scroll_bar_action_state.step = 0;
        scroll_bar_action(control, kOktInThumb);
        return;
    }
    // Part and step must be in place before OktTrackControl, which calls the action while the
    // button is held.
    scroll_bar_action_state.part = part;
    scroll_bar_action_state.step = nav_step_of_part(*document, control, part);
    OktTrackControl(control, local, &scroll_bar_action);
}
