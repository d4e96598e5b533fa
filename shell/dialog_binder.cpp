// shell/dialog_binder.cpp: the binder's life, its table of bindings, the
// item helpers and the pop-up entries. The modal loop and item hits are in
// dialog_binder_modal.cpp, sliders in dialog_binder_slider.cpp, tab panes in
// dialog_binder_tabs.cpp.
#include "shell/dialog_binder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/okt_controls.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_windows.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "toolkit/counted_string.h"
#include "toolkit/number_text.h"
#include "toolkit/system_services.h"

namespace {

// The live binders, to find the one whose dialog asks a user item drawn.
std::vector<CDialogHandler*>& live_binders()
{
    // Built on first use, so a binder constructed during another file's static initialisation
    // still finds the list ready.
    static std::vector<CDialogHandler*> binders;
    return binders;
}

// The callback receives just the dialog and the item, so the binder is looked up in the live list;
// a dialog without one draws nothing.
void binder_user_item_proc(OktDialogRecord* dialog, int16_t item)
{
    if (CDialogHandler* binder = CDialogHandler::FromDialog(dialog))
        binder->DrawUserItem(item);
}

// Pop-up items bound through the binder draw with the chain in the
// dialog's reference pointer, where the binder otherwise sits.
void binder_popup_draw_proc(OktDialogRecord* dialog, int16_t item)
{
    CDialogHandler* binder = CDialogHandler::FromDialog(dialog);
    if (!binder)
        return;
    binder->RestoreRefCon();
    popup_item_draw_proc(dialog, item);
    // Has to follow the draw: it saves the dialog's current pointer afresh and then puts the
    // binder back in its place.
    binder->ClaimRefCon();
}

// Group boxes' items are moved this far down out of the dialog's sight.
constexpr int16_t kBinderGroupBoxHideOffset = 2000;

} // namespace

void BoundObject::attach(int16_t item)
{
    binder_->BindObject(item, this);
}

// Clears the object but keeps the binding in the table, so a later attach to the same item works.
void BoundObject::detach(int16_t item)
{
    binder_->BindObject(item, nullptr);
}

CDialogHandler::CDialogHandler(int16_t dialog_id, OktWindowRecord* companion, const OktPoint* position,
                               OktDialogRecord* behind)
    : companion_(companion), dialog_id_(dialog_id), bindings_(GrowableFill::Zero)
{
    OktDialogRecord* const in_front = behind ? behind : kOktDialogInFront;
    if (position) {
        dialog_ = get_new_dialog(dialog_id, nullptr, in_front);
        if (dialog_)
            OktMoveWindow(dialog_, position->h, position->v, true);
    } else {
        dialog_ = open_dialog(dialog_id, nullptr, in_front);
    }
    // Done even when the dialog could not be made; the destructor takes the binder out of the list
    // in both cases.
    live_binders().push_back(this);
    if (!dialog_)
        return;
    // Comes before the claim, so what the claim saves, and a later restore brings back, is the
    // cleared pointer.
    window_clear_ref_con(dialog_);
    ClaimRefCon();
}

CDialogHandler::~CDialogHandler()
{
    for (ItemBinding& b : bindings_)
        if (b.kind == kBindSlider && b.object) {
            auto* slider = static_cast<SliderBinding*>(b.object);
            slider_dispose(slider->slider);
            slider->slider = nullptr;
        }
    if (dialog_) {
        // The binder's own pointer hides the pop-up chain, so it is taken off before the kind is
        // tested. The chain is then disposed of while the dialog still exists.
        RestoreRefCon();
        if (window_ref_pointer(dialog_).kind == RefPointerKind::PopupChain)
            dialog_dispose_popups(dialog_);
        window_clear_ref_con(dialog_);
        OktDisposeDialog(dialog_);
    }
    auto& binders = live_binders();
    binders.erase(std::remove(binders.begin(), binders.end(), this), binders.end());
}

CDialogHandler* CDialogHandler::FromDialog(const OktDialogRecord* dialog)
{
    // The test of the argument keeps a null dialog from matching a binder whose own dialog failed
    // to open.
    for (CDialogHandler* binder : live_binders())
        if (binder->dialog_ == dialog && dialog)
            return binder;
    return nullptr;
}

// False means nothing was stored, either for want of a dialog or because the append failed.
// Callers that go on to change the item do so only after true.
bool CDialogHandler::AddBinding(int32_t item, int32_t kind, uint32_t value, const char* text, void* object)
{
    if (!dialog_)
        return false;
    ItemBinding binding;
    binding.item = item;
    binding.kind = kind;
    binding.value = value;
    if (text) {
        // Bounded copy (strncpy draws a false truncation warning at -O3).
        const std::size_t kept = strnlen(text, sizeof binding.text - 1);
        // The field holds 255 characters and the terminator, so a text of 300 characters keeps its
        // first 255.
        std::memcpy(binding.text, text, kept);
        binding.text[kept] = '\0';
    }
    binding.object = object;
    return bindings_.Append(binding);
}

// Type and box are read first and written back unchanged; just the draw procedure is replaced.
void CDialogHandler::InstallUserItem(int16_t item)
{
    int16_t type = 0;
    OktRect box;
    OktGetDialogItem(dialog_, item, &type, nullptr, &box);
    OktSetDialogItem(dialog_, item, type, &binder_user_item_proc, &box);
}

// The search stops at the first match, so a second binding of the same item is never found here.
ItemBinding* CDialogHandler::FindBinding(int16_t item)
{
    for (ItemBinding& b : bindings_)
        if (b.item == item)
            return &b;
    return nullptr;
}

void CDialogHandler::BindObject(int16_t item, void* object)
{
    if (ItemBinding* b = FindBinding(item))
        b->object = object;
}

void CDialogHandler::AddPictureButton(int16_t item, int16_t picture_id)
{
    // The cast through uint16_t keeps the id in the low 16 bits: -1 is stored as 65535, not as
    // 4294967295.
    if (AddBinding(item, kBindPictureButton, uint32_t(uint16_t(picture_id)), nullptr, nullptr))
        InstallUserItem(item);
}

void CDialogHandler::AddRadioButton(int16_t item)
{
    AddBinding(item, kBindRadioButton, 0, nullptr, nullptr);
}

void CDialogHandler::AddTextItem(int16_t item, const char* initial_text)
{
    // Without an initial text the item is still bound, and the text it shows is left alone.
    if (!AddBinding(item, kBindText, 0, initial_text, nullptr) || !initial_text)
        return;
    uint8_t text[256];
    cstr_to_pstr(initial_text, text);
    SetItemText(item, text);
}

void CDialogHandler::AddGroupBox(int16_t item)
{
    if (!dialog_)
        return;
    uint8_t caption[256] = {};
    // The caption is the text of the next item number, copied into the binding; it stays empty
    // when that item has no handle.
    GetItemText(int16_t(item + 1), caption);
    char c_caption[256];
    pstr_to_cstr(caption, c_caption);
    if (!AddBinding(item, kBindGroupBox, 0, c_caption, nullptr))
        return;
    int16_t type = 0;
    OktHandle handle = nullptr;
    OktRect box;
    OktGetDialogItem(dialog_, item, &type, &handle, &box);
    // Grows the box by 3 above and by 1 to the right and below, then shifts it down. With top 40,
    // right 200 and bottom 100 it becomes 2037, 201 and 2101; the left edge stays.
    box.top = int16_t(box.top - 3 + kBinderGroupBoxHideOffset);
    box.right = int16_t(box.right + 1);
    box.bottom = int16_t(box.bottom + 1 + kBinderGroupBoxHideOffset);
    OktSetDialogItem(dialog_, item, type, handle, &box);
}

void CDialogHandler::AddTabPane(int16_t item, TabPane* pane)
{
    if (AddBinding(item, kBindTabPane, 0, nullptr, pane))
        InstallUserItem(item);
}

OktControl* CDialogHandler::ControlOf(int16_t item)
{
    // For a control item the dialog's item handle is the control itself, hence the cast.
    return reinterpret_cast<OktControl*>(GetItemHandle(item));
}

void CDialogHandler::SetControlValue(int16_t item, int16_t value)
{
    OktSetControlValue(ControlOf(item), value);
}

void CDialogHandler::SetItemText(int16_t item, const uint8_t* text)
{
    OktSetDialogItemText(GetItemHandle(item), text);
}

void CDialogHandler::GetItemText(int16_t item, uint8_t* text)
{
    // Set first, so a missing handle yields an empty counted string. The buffer needs 256 bytes to
    // hold the longest one.
    text[0] = 0;
    if (OktHandle handle = GetItemHandle(item))
        OktGetDialogItemText(handle, text);
}

bool CDialogHandler::GetItemLong(int16_t item, int32_t* value, int32_t min, int32_t max)
{
    return dialog_item_get_long(GetItemHandle(item), value, min, max);
}

void CDialogHandler::SetItemLong(int16_t item, int32_t value)
{
    set_item_text_long(GetItemHandle(item), value);
}

void CDialogHandler::SelectItemText(int16_t item)
{
    // The end lies far beyond the 255 characters of a counted string, so the whole text is
    // selected.
    OktSelectDialogItemText(dialog_, item, 0, 30000);
}

void CDialogHandler::EnableItem(int16_t item)
{
    int16_t type = 0;
    OktHandle handle = nullptr;
    OktRect box;
    OktGetDialogItem(dialog_, item, &type, &handle, &box);
    // Clears just the disable bit of the item type, which governs hits. The look of a control is
    // changed separately, by ActivateControl and DeactivateControl.
    OktSetDialogItem(dialog_, item, int16_t(type & ~kOktItemDisable), handle, &box);
}

void CDialogHandler::DisableItem(int16_t item)
{
    int16_t type = 0;
    OktHandle handle = nullptr;
    OktRect box;
    OktGetDialogItem(dialog_, item, &type, &handle, &box);
    OktSetDialogItem(dialog_, item, int16_t(type | kOktItemDisable), handle, &box);
}

void CDialogHandler::ActivateControl(int16_t item)
{
    OktHiliteControl(ControlOf(item), kOktControlActive);
}

void CDialogHandler::DeactivateControl(int16_t item)
{
    OktHiliteControl(ControlOf(item), kOktControlInactive);
}

void CDialogHandler::ShowItem(int16_t item)
{
    OktShowDialogItem(dialog_, item);
}

void CDialogHandler::HideItem(int16_t item)
{
    OktHideDialogItem(dialog_, item);
}

void CDialogHandler::InvalItem(int16_t item)
{
    const OktRect box = GetItemRect(item);
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // Invalidation works on the current port, so the dialog is made current for the call and the
    // caller's port is put back afterwards.
    OktSetPort(dialog_);
    OktInvalRect(&box);
    OktSetPort(saved);
}

void CDialogHandler::MoveItem(int16_t item, int16_t dh, int16_t dv)
{
    int16_t type = 0;
    OktHandle handle = nullptr;
    OktRect box;
    OktGetDialogItem(dialog_, item, &type, &handle, &box);
    const auto moved = [dh, dv](OktRect& r) {
        r.left = int16_t(r.left + dh);
        r.right = int16_t(r.right + dh);
        r.top = int16_t(r.top + dv);
        r.bottom = int16_t(r.bottom + dv);
    };
    moved(box);
    OktSetDialogItem(dialog_, item, type, handle, &box);
    // A slider keeps its own rectangles, so they shift by the same amounts as the item; otherwise
    // it would stay at the old place. With dh 10 and dv -5, a left of 20 and a top of 30 become 30
    // and 25.
    const ItemBinding* b = FindBinding(item);
    if (b && b->kind == kBindSlider && b->object) {
        DialogSlider* slider = static_cast<SliderBinding*>(b->object)->slider;
        if (slider) {
            moved(slider->frame);
            moved(slider->track);
            moved(slider->thumb);
        }
    }
}

void CDialogHandler::SetTitle(const uint8_t* title)
{
    OktSetWTitle(dialog_, title);
}

// On an item the binder installed, this replaces binder_user_item_proc, so drawing no longer
// reaches DrawUserItem through that procedure.
void CDialogHandler::SetItemProc(int16_t item, OktUserItemProc proc)
{
    int16_t type = 0;
    OktRect box;
    OktGetDialogItem(dialog_, item, &type, nullptr, &box);
    OktSetDialogItem(dialog_, item, type, proc, &box);
}

OktHandle CDialogHandler::GetItemHandle(int16_t item)
{
    OktHandle handle = nullptr;
    if (dialog_)
        OktGetDialogItem(dialog_, item, nullptr, &handle, nullptr);
    return handle;
}

OktRect CDialogHandler::GetItemRect(int16_t item)
{
    OktRect box{};
    if (dialog_)
        OktGetDialogItem(dialog_, item, nullptr, nullptr, &box);
    return box;
}

void CDialogHandler::EnableOK()
{
    // The flag mirrors the state of item 1, and a repeated call changes nothing. Calling
    // ActivateControl or DeactivateControl on item 1 directly would leave the flag out of step.
    if (ok_enabled_)
        return;
    ActivateControl(1);
    ok_enabled_ = 1;
}

void CDialogHandler::DisableOK()
{
    if (!ok_enabled_)
        return;
    DeactivateControl(1);
    ok_enabled_ = 0;
}

void CDialogHandler::SetRadio(int16_t item, bool on)
{
    const ItemBinding* b = FindBinding(item);
    // Other kinds of item are ignored. Just this one button is set; its neighbours in the group
    // keep their values.
    if (b && b->kind == kBindRadioButton)
        SetControlValue(item, on ? 1 : 0);
}

void CDialogHandler::RestoreRefCon()
{
    // Acts only while the binder's own pointer is in place, so a second restore in a row does
    // nothing.
    if (dialog_ && window_ref_pointer(dialog_).pointer == this)
        window_set_ref_pointer(dialog_, saved_ref_con_);
}

void CDialogHandler::ClaimRefCon()
{
    if (!dialog_)
        return;
    // Saved anew at each claim, because code run since the restore may have changed the chain.
    // Every later claim needs a restore before it: two in a row would save the binder itself and
    // lose the chain.
    saved_ref_con_ = window_ref_pointer(dialog_);
    window_set_ref_pointer(dialog_, WindowRefPointer{this, RefPointerKind::Owner});
}

void CDialogHandler::InitPopupEntry(PopupEntry* entry, int16_t resource_file, int16_t list_id, int16_t item,
                                    int16_t label_item, int16_t menu_id, OktMenuHandle menu, int16_t* value,
                                    OktUserItemProc draw, bool mark_checked)
{
    // The new pop-up is bound while the dialog holds its real chain, and the claim then saves the
    // chain as the bind left it. A null draw selects binder_popup_draw_proc, which does the same
    // swap at each draw.
    RestoreRefCon();
    dialog_popup_bind(&entry->binding, resource_file, dialog_, list_id, item, label_item, menu_id, menu,
                      value, draw ? draw : &binder_popup_draw_proc, mark_checked, true);
    ClaimRefCon();
    entry->enabled = 1;
    // Counted from the menu in the binding after the bind, not from the menu argument.
    entry->item_count = OktCountMenuItems(entry->binding.menu);
}

void CDialogHandler::ClearPopupEntryMenu(PopupEntry* entry)
{
    // Runs from the last item down, because a deletion renumbers the items after it: going upward
    // through three items would delete the first and third and leave the second.
    for (int16_t i = OktCountMenuItems(entry->binding.menu); i >= 1; --i)
        OktDeleteMenuItem(entry->binding.menu, i);
    entry->item_count = 0;
}

void CDialogHandler::ResetPopupEntry(PopupEntry* entry)
{
    // Resets the entry's fields alone; the menu keeps its items and the dialog's chain is not
    // touched.
    entry->binding.menu_id = -1;
    entry->enabled = 0;
    entry->item_count = 0;
}
