// shell/dialog_binder_modal.cpp: the binder's modal loop, its item-hit
// rules, radio groups, picture buttons and the default virtual operations.
#include "shell/dialog_binder.h"

#include "platform/okt_colors.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fonts.h"
#include "platform/okt_memory.h"
#include "platform/okt_pictures.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"

namespace {

// Runs a dialog modally and turns its events into item actions. RunModal takes one event at a time
// and gives it to HandleDialogEvent when CountsAsDialogs claims it, otherwise to RouteElsewhere;
// the code that comes back accepts, cancels or keeps the loop going. Hits on bound items go
// through HandleItemHit, which picks the action by the binding's kind, as DrawUserItem picks the
// drawing. The virtual operations defined here do nothing or report failure, so a dialog overrides
// those it needs.
constexpr uint8_t kBinderCharEnter = 3;
constexpr uint8_t kBinderCharReturn = 13;
constexpr uint8_t kBinderCharEscape = 27;
constexpr uint8_t kBinderCharDelete = 127;

// The decision of one event of the modal loop.
enum class BinderDecision : uint8_t { None, OK, Cancel };

// Codes other than the two decisions, such as the 0 of a handled event, become None and keep the
// loop running.
BinderDecision binder_decision_of(int16_t code)
{
    if (code == kDialogDecideOK)
        return BinderDecision::OK;
    if (code == kDialogDecideCancel)
        return BinderDecision::Cancel;
    return BinderDecision::None;
}

// Position alone decides: a left edge at or beyond kOktHiddenItemLeft counts as hidden, whatever
// the other edges are.
bool binder_item_hidden(const OktRect& box)
{
    return box.left >= kOktHiddenItemLeft;
}

void binder_paint_edges(const OktRect& r, const OktRGBColor& color)
{
    OktRGBForeColor(&color);
    // Four strips 2 pixels thick lie inside the rectangle: in a box 20 high the top strip takes
    // rows 0 and 1, the bottom one rows 18 and 19.
    const OktRect edges[4] = {
        {r.top, r.left, int16_t(r.top + 2), r.right},
        {int16_t(r.bottom - 2), r.left, r.bottom, r.right},
        {r.top, r.left, r.bottom, int16_t(r.left + 2)},
        {r.top, int16_t(r.right - 2), r.bottom, r.right},
    };
    for (const OktRect& e : edges)
        OktPaintRect(&e);
}

} // namespace

void RadioGroup::Select(int16_t item)
{
    // Choosing the current item again causes no redraw and no notification.
    if (item == current_)
        return;
    const int32_t old = current_;
    // The choice changes before the redraws because DrawPictureButton reads it to pick the edge
    // colour; set later, the old button would be drawn as still chosen.
    current_ = item;
    // A negative value means nothing was chosen yet, so there is no button to switch off.
    if (old >= 0) {
        binder_->SetRadio(int16_t(old), false);
        binder_->DrawUserItem(int16_t(old));
    }
    binder_->SetRadio(item, true);
    binder_->DrawUserItem(item);
    // Sent last, when the group and both buttons already show the new choice.
    binder_->Notify(kNotifyRadioChanged, item, this);
}

// Draws into the current port, so the caller must have set the dialog's port, as DrawUserItem
// does.
void CDialogHandler::DrawPictureButton(const ItemBinding& b)
{
    const OktRect box = GetItemRect(int16_t(b.item));
    // Inset by the thickness of the edge strips, so the frame does not cover the picture: a box
    // from 0 to 40 leaves it 2 to 38.
    const OktRect inner{int16_t(box.top + 2), int16_t(box.left + 2), int16_t(box.bottom - 2),
                        int16_t(box.right - 2)};
    if (OktPicHandle picture = OktGetPicture(int16_t(b.value))) {
        OktHLock(picture);
        OktDrawPicture(picture, &inner);
        OktHUnlock(picture);
    }
    // A button bound without a group can be drawn and hit, but its edge stays white.
    const auto* group = static_cast<const RadioGroup*>(b.object);
    const bool current = group && group->current() == b.item;
    constexpr OktRGBColor kRed{0xFFFF, 0, 0};
    constexpr OktRGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
    binder_paint_edges(box, current ? kRed : kWhite);
    // Black is put back so that the edge colour does not carry over into later drawing in this
    // port.
    constexpr OktRGBColor kBlack{0, 0, 0};
    OktRGBForeColor(&kBlack);
}

void CDialogHandler::DrawUserItem(int16_t item)
{
    ItemBinding* b = FindBinding(item);
    // Unbound and hidden items are skipped here, so callers such as RadioGroup::Select need not
    // test first.
    if (!b || binder_item_hidden(GetItemRect(item)))
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(dialog_);
    switch (b->kind) {
    case kBindPictureButton:
        DrawPictureButton(*b);
        break;
    case kBindSlider:
        if (auto* binding = static_cast<SliderBinding*>(b->object); binding && binding->slider) {
            // The thumb is placed from the variable before the slider is drawn.
            slider_set_value_quiet(binding->slider, binding->value);
            slider_draw(binding->slider, nullptr, binding->slider->position);
        }
        break;
    case kBindTabPane:
        if (auto* pane = static_cast<TabPane*>(b->object))
            pane->Draw(item);
        break;
    default:
        break;
    }
    OktSetPort(saved);
}

void CDialogHandler::DrawExtras()
{
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(dialog_);
    // Font, size and face stay set in the dialog's port; at the end only the previous current port
    // is put back.
    OktTextFont(0);
    OktTextSize(12);
    OktTextFace(0);
    for (const ItemBinding& b : bindings_) {
        if (b.kind != kBindGroupBox)
            continue;
        // The item itself lies out of sight; the box is drawn where it was.
        OktRect box = GetItemRect(int16_t(b.item));
        // The item is parked 2000 pixels below its visible place, so a stored top of 2100 is drawn
        // at 100.
        box.top = int16_t(box.top - 2000);
        box.bottom = int16_t(box.bottom - 2000);
        draw_dialog_group_box(dialog_, OktPoint{box.top, box.left}, OktPoint{box.bottom, box.right},
                              int16_t(b.item), true);
    }
    OktSetPort(saved);
}

// False lets HandleDialogEvent go on with the key. An override that returns true swallows it, even
// Return, Enter or Escape.
bool CDialogHandler::KeyFilter(uint8_t, const OktEventRecord&)
{
    return false;
}

// RunModal calls this for each null event, before the event is routed to the dialog or elsewhere.
void CDialogHandler::Idle(const OktEventRecord&) {}

void CDialogHandler::Notify(uint32_t, int16_t, void*) {}

// SliderChanged and CommitSliderText ignore the result, so an override's refusal does not stop
// them.
bool CDialogHandler::SetValue(int16_t, float)
{
    return false;
}

// SliderFromValue reads a slider's value here, so without an override the slider is set to 0.
float CDialogHandler::GetValue(int16_t)
{
    return 0.0f;
}

void CDialogHandler::HitPictureButton(int16_t item, const OktEventRecord& event, RadioGroup* group)
{
    // A double click needs the same item within the double-click time: with a limit of 30 ticks,
    // hits at 100 and 120 make one.
    const bool twice = item == last_picture_hit_ && event.when - last_picture_hit_tick_ <= OktGetDblTime();
    if (twice) {
        // Forgetting the item makes a quick third click count as a first one, not as another
        // double click.
        last_picture_hit_ = -1;
        Notify(kNotifyDoubleClick, item, group);
        return;
    }
    last_picture_hit_ = item;
    last_picture_hit_tick_ = event.when;
    if (group)
        group->Select(item);
}

int16_t CDialogHandler::HandleItemHit(int16_t item, const OktEventRecord& event)
{
    // Leaving a number field commits its text and rewrites it. This must come before focused_item_
    // is overwritten, which still names the field being left.
    if (focused_item_ != item) {
        const ItemBinding* focused = FindBinding(int16_t(focused_item_));
        if (focused && focused->kind == kBindSliderText)
            CommitSliderText(int16_t(focused_item_), true);
    }
    focused_item_ = item;
    ItemBinding* b = FindBinding(item);
    if (!b)
        return 0;
    switch (b->kind) {
    case kBindPictureButton:
        HitPictureButton(item, event, static_cast<RadioGroup*>(b->object));
        break;
    case kBindRadioButton:
        if (auto* group = static_cast<RadioGroup*>(b->object))
            group->Select(item);
        break;
    case kBindSlider:
        HitSlider(item, event);
        break;
    case kBindSliderText:
        // Each key updates the slider but leaves the field's text alone; a rewrite here would turn
        // a typed "1" into "1.0" before the next digit.
        if (event.what == kOktKeyDown || event.what == kOktAutoKey)
            CommitSliderText(item, false);
        break;
    case kBindTabPane:
        if (auto* pane = static_cast<TabPane*>(b->object))
            pane->Click(item, OktGlobalToLocalIn(dialog_, event.where));
        break;
    default:
        break;
    }
    return 0;
}

bool CDialogHandler::CountsAsDialogs(const OktEventRecord& event)
{
    bool ours = true;
    // Pointer events and null events belong to the dialog only while the point lies over its
    // window.
    if (event.what == kOktNullEvent || event.what == kOktMouseDown || event.what == kOktMouseUp) {
        OktWindowRecord* under = nullptr;
        OktFindWindow(event.where, &under);
        ours = under == dialog_;
    } else if (event.what == kOktUpdateEvt && companion_) {
        // An update event's message carries the native window handle, which tells the companion
        // window's updates from the rest.
        ours = OktWindowFromHWND(OktNativeHandle(event.message)) != companion_;
    }
    // The tests above can only withdraw an event; OktIsDialogEvent must still agree.
    return ours && event.what != kOktOSEvt && OktIsDialogEvent(&event);
}

int16_t CDialogHandler::HandleDialogEvent(const OktEventRecord& event)
{
    if (event.what == kOktKeyDown || event.what == kOktAutoKey) {
        const auto c = uint8_t(event.message & 0xFF);
        if (KeyFilter(c, event))
            return 0;
        // Enter accepts in any case, Return only with return_accepts_; otherwise Return goes on to
        // OktDialogSelect like an ordinary key.
        if ((c == kBinderCharReturn && return_accepts_) || c == kBinderCharEnter)
            return kDialogDecideOK;
        if (c == kBinderCharEscape)
            return kDialogDecideCancel;
        if (c == kBinderCharDelete)
            return 0;
    }
    if (event.what == kOktNullEvent)
        OktInitCursor();
    OktDialogRecord* which = nullptr;
    int16_t item = 0;
    if (!OktDialogSelect(&event, &which, &item) || which != dialog_)
        return 0;
    if (item == 1)
        return kDialogDecideOK;
    if (item == 2)
        return kDialogDecideCancel;
    return HandleItemHit(item, event);
}

int16_t CDialogHandler::RouteElsewhere(const OktEventRecord& event)
{
    if (event.what == kOktNullEvent || event.what == kOktMouseDown) {
        OktWindowRecord* under = nullptr;
        const int16_t part = OktFindWindow(event.where, &under);
        // Only the content part counts, so a click on the companion's frame falls through to
        // HandleEvent.
        const bool in_companion = companion_ && under == companion_ && part == kOktInContent;
        if (event.what == kOktNullEvent) {
            if (in_companion)
                IdleInPreview(event, OktGlobalToLocalIn(companion_, event.where));
            else
                OktInitCursor();
            return 0;
        }
        if (in_companion) {
            ClickInPreview(event, OktGlobalToLocalIn(companion_, event.where));
            return 0;
        }
    }
    return HandleEvent(event);
}

// Returns 1 once Accept has agreed, and 0 after a cancel or when there is no dialog.
int16_t CDialogHandler::RunModal(bool keep_menus)
{
    if (!dialog_)
        return 0;
    OktInitCursor();
    OktShowWindow(dialog_);
    OktSetPort(dialog_);
    draw_default_button_ring(dialog_);
    if (!keep_menus)
        disable_menus_for_modal(true);
    int16_t result = 0;
    for (;;) {
        // Set again on each round, since a handler may have left another port current.
        OktSetPort(dialog_);
        // Pending events are taken first; with none, the loop sleeps a tick
        // rather than spin, and an idle hook that says stop (tests) cancels.
        OktEventRecord event;
        if (!OktGetNextEvent(kOktEveryEvent, &event)) {
            if (!OktWaitForInput(1)) {
                Cancel();
                break;
            }
            OktGetNextEvent(kOktEveryEvent, &event);
        }
        if (event.what == kOktNullEvent)
            Idle(event);
        if (event.what == kOktUpdateEvt)
            DrawExtras();
        const BinderDecision decision =
            binder_decision_of(CountsAsDialogs(event) ? HandleDialogEvent(event) : RouteElsewhere(event));
        // Accept is asked only while OK is enabled, and when it returns false the dialog stays
        // open and the loop goes on.
        if (decision == BinderDecision::OK && ok_enabled_ && Accept()) {
            result = 1;
            break;
        }
        if (decision == BinderDecision::Cancel) {
            Cancel();
            break;
        }
    }
    if (!keep_menus)
        disable_menus_for_modal(false);
    return result;
}
