// shapes/vector/shape_blend_dialog.cpp: dialog 303, the blend's settings: the
// number of steps and the perspective in numeric fields checked on OK, the
// ramp and the colour space as radio groups in titled frames, and the two
// outline preparations as check boxes (on at every opening).
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "shapes/vector/shape_blend.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "toolkit/number_text.h"
#include "toolkit/system_services.h"

namespace {

// Runs the modal dialog that edits the blend's settings. blend_dialog opens the window,
// show_settings fills it, and a loop turns each reported item into a control change until OK or
// Cancel ends it. The ramp and colour space live in two local variables of that loop, while the
// fields and check boxes are read from their items on OK. A wrong number keeps the dialog open;
// the shared settings change once both fields have passed. BlendDialogWindow restores the menus
// when the function returns.
enum : int16_t {
    kBlendItemOk = 1,
    kBlendItemCancel = 2,
    kBlendItemCountLabel = 3,
    kBlendItemCount = 4,
    kBlendItemPerspectiveLabel = 5,
    kBlendItemPerspective = 6,
    kBlendItemFirstRamp = 7,   // 7 to 10: ramp kinds 1 to 4
    kBlendItemFirstSpace = 11, // 11 to 13: colour spaces 1 to 3
    kBlendItemArcLength = 14,
    kBlendItemAlignStarts = 15,
    kBlendItemRampFrame = 16,  // its title is the hidden item 17
    kBlendItemSpaceFrame = 18, // and 19
};
// These sizes are tied to the item numbers above: 7 + 4 is 11, the first colour space. One more
// ramp kind would need the later items renumbered.
constexpr int16_t kRampKinds = 4, kColorSpaces = 3;

// Drawing procedure for both frames. It asks for the rectangle of the item it is called for, so
// one function serves the two.
void draw_blend_frame(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    draw_dialog_group_box(dialog, OktPoint{box.top, box.left}, OktPoint{box.bottom, box.right}, item, true);
}

bool blend_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (standard_dialog_filter(dialog, event, item))
        return true;
    // An event that is not the dialog's goes to the modal dispatch. When that answers false, the
    // hit is reported as Cancel, which makes blend_dialog return with the settings unchanged.
    if (!OktIsDialogEvent(event) && !modal_event_dispatch(event, dialog, nullptr, nullptr)) {
        *item = kBlendItemCancel;
        return true;
    }
    return false;
}

void set_control(OktDialogRecord* dialog, int16_t item, bool on)
{
    OktSetControlValue(dialog_item_control(dialog, item), on ? 1 : 0);
}

bool control_on(OktDialogRecord* dialog, int16_t item)
{
    return OktGetControlValue(dialog_item_control(dialog, item)) != 0;
}

// Radio `chosen` (counted from 1) of the group starting at `first` is on.
void set_radio(OktDialogRecord* dialog, int16_t first, int16_t count, int16_t chosen)
{
    // Each button of the group is written, so the one that was on before goes off in the same
    // pass. With first 7 and chosen 3, item 9 is on and 7, 8 and 10 are off.
    for (int16_t i = 0; i < count; ++i)
        set_control(dialog, int16_t(first + i), i + 1 == chosen);
}

void select_text(OktDialogRecord* dialog, int16_t item)
{
    // 32767 is the largest 16-bit position, so the range covers the whole text whatever its
    // length.
    OktSelectDialogItemText(dialog, item, 0, 32767);
}

void show_settings(OktDialogRecord* dialog, const BlendSettings& s)
{
    // The frames are user items with a drawing procedure; the disable flag keeps a click on them
    // from being reported as a hit.
    OktSetDialogItem(dialog, kBlendItemRampFrame, kOktUserItem | kOktItemDisable, &draw_blend_frame, nullptr);
    OktSetDialogItem(dialog, kBlendItemSpaceFrame, kOktUserItem | kOktItemDisable, &draw_blend_frame,
                     nullptr);
    OktHideDialogItem(dialog, kBlendItemRampFrame + 1);
    OktHideDialogItem(dialog, kBlendItemSpaceFrame + 1);
    uint8_t text[256] = {};
    OktNumToString(s.count, text);
    OktSetDialogItemText(dialog_item_handle(dialog, kBlendItemCount), text);
    set_item_text_fixed1(dialog_item_handle(dialog, kBlendItemPerspective), s.perspective);
    set_radio(dialog, kBlendItemFirstRamp, kRampKinds, s.ramp_kind);
    set_radio(dialog, kBlendItemFirstSpace, kColorSpaces, s.color_space);
    set_control(dialog, kBlendItemArcLength, true);
    set_control(dialog, kBlendItemAlignStarts, true);
    // The count starts out selected, so typing replaces it at once.
    select_text(dialog, kBlendItemCount);
}

// OK: the two fields in their ranges (the reader's message and the field
// selected otherwise) and the choices into *out.
bool read_settings(OktDialogRecord* dialog, int16_t ramp, int16_t space, BlendSettings* out)
{
    int16_t count = 0;
    // The count is tested first, so when both fields are wrong the user is sent to the count.
    if (!dialog_item_get_short(dialog_item_handle(dialog, kBlendItemCount), &count, kBlendLeastCount,
                               kBlendMostCount)) {
        select_text(dialog, kBlendItemCount);
        return false;
    }
    double perspective = 0;
    if (!dialog_item_get_real_in_range(dialog_item_handle(dialog, kBlendItemPerspective), &perspective,
                                       kBlendLeastPerspective, kBlendMostPerspective)) {
        select_text(dialog, kBlendItemPerspective);
        return false;
    }
    // Nothing is written to *out before this point, so a refused field leaves it as it was.
    out->count = count;
    out->perspective = perspective;
    out->ramp_kind = ramp;
    out->color_space = space;
    out->arc_length = control_on(dialog, kBlendItemArcLength) ? 1 : 0;
    out->align_starts = control_on(dialog, kBlendItemAlignStarts) ? 1 : 0;
    return true;
}

// Shows the dialog over a greyed menu bar and gives everything back on every way out.
class BlendDialogWindow {
  public:
    // Opening can fail and leave dialog_ null; the caller has to test get() before it calls
    // show().
    BlendDialogWindow() : dialog_(open_dialog(kDialogBlend, nullptr, kOktDialogInFront)) {}
    ~BlendDialogWindow()
    {
        // Without a dialog show() was not called either, so there are no menus to give back.
        if (dialog_ == nullptr)
            return;
        OktKeyScript(0);
        OktDisposeDialog(dialog_);
        disable_menus_for_modal(false);
    }
    // The object owns the dialog; a copy would dispose of it a second time.
    BlendDialogWindow(const BlendDialogWindow&) = delete;
    BlendDialogWindow& operator=(const BlendDialogWindow&) = delete;
    OktDialogRecord* get() const { return dialog_; }
    void show()
    {
        OktShowWindow(dialog_);
        disable_menus_for_modal(true);
        // The ring is drawn after the window is shown, since drawing into a hidden window leaves
        // nothing on the screen.
        draw_default_button_ring(dialog_);
        OktKeyScript(0);
    }

  private:
    OktDialogRecord* dialog_;
};

} // namespace

// False also when the dialog cannot be opened; blend() then stops before anything is blended or
// recorded.
bool blend_dialog()
{
    OktInitCursor();
    BlendDialogWindow window;
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    BlendSettings& settings = blend_settings();
    // The radio choices are kept here because read_settings takes them as arguments and does not
    // ask the buttons. A stored value outside 1 to 4 starts as linear, and clicks give 1 to 4, so
    // OK cannot store another value.
    int16_t ramp = settings.ramp_kind >= kRampLinear && settings.ramp_kind <= kRampEaseInOut
                       ? settings.ramp_kind
                       : int16_t(kRampLinear);
    int16_t space = settings.color_space >= kBlendRgb && settings.color_space <= kBlendHueDown
                        ? settings.color_space
                        : int16_t(kBlendRgb);
    show_settings(dialog, settings);
    window.show();
    for (;;) {
        int16_t item = 0;
        OktModalDialog(&blend_dialog_filter, &item);
        if (item == kBlendItemOk) {
            BlendSettings accepted = settings;
            if (read_settings(dialog, ramp, space, &accepted)) {
                settings = accepted;
                return true;
            }
        } else if (item == kBlendItemCancel || item <= 0) {
            // An item of 0 or less counts as Cancel too: `item` starts at 0, so a modal call that
            // reports no hit ends the loop instead of repeating it.
            return false;
        } else if (item == kBlendItemCountLabel) {
            // A click on a label selects the field it belongs to.
            select_text(dialog, kBlendItemCount);
        } else if (item == kBlendItemPerspectiveLabel) {
            select_text(dialog, kBlendItemPerspective);
        } else if (item >= kBlendItemFirstRamp && item < kBlendItemFirstRamp + kRampKinds) {
            // Item 9 gives 9 - 7 + 1 = 3, kRampEaseOut.
            ramp = int16_t(item - kBlendItemFirstRamp + 1);
            set_radio(dialog, kBlendItemFirstRamp, kRampKinds, ramp);
        } else if (item >= kBlendItemFirstSpace && item < kBlendItemFirstSpace + kColorSpaces) {
            // Item 12 gives 12 - 11 + 1 = 2, kBlendHueUp.
            space = int16_t(item - kBlendItemFirstSpace + 1);
            set_radio(dialog, kBlendItemFirstSpace, kColorSpaces, space);
        } else if (item == kBlendItemArcLength || item == kBlendItemAlignStarts) {
            // The dialog reports the click without changing the box, so it is flipped by hand.
            set_control(dialog, item, !control_on(dialog, item));
            if (item == kBlendItemArcLength)
                OktHiliteControl(dialog_item_control(dialog, kBlendItemOk),
                                 check_blend_selection() == kBlendPossible ? 0 : 255);
        }
    }
}
