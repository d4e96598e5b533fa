// shell/popup_binding.cpp: binding, drawing, clicking and freeing pop-up items.
#include "shell/popup_binding.h"

#include <cstring>

#include "platform/okt_colors.h"
#include "platform/okt_controls.h"
#include "platform/okt_fonts.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/dialog_controls.h"

namespace {

// Offsets of the native pop-up list resource.
constexpr int32_t kPopupListCountOffset = 2;
constexpr int32_t kPopupListEntriesOffset = 4;
constexpr int32_t kPopupListEntrySize = 4;

// Whether `item` is marked native in the dialog's 'OKTD' resource `list_id`.
// The count is held to the entries the resource really holds.
bool popup_item_is_native(int16_t list_id, int16_t item)
{
    // The list is looked up through the current resource file chain, so the binder makes the
    // dialog's own file current before it asks. A missing or unloaded list means the item is not
    // native.
    const OktHandle list = OktGetResource(kNativePopupListType, list_id);
    if (!list || !*list)
        return false;
    const int32_t size = OktGetHandleSize(list);
    if (size < kPopupListEntriesOffset)
        return false;
    int16_t count = 0;
    std::memcpy(&count, *list + kPopupListCountOffset, sizeof count);
    // Only whole entries count towards the room: a 14-byte resource has room for (14 - 4) / 4 = 2,
    // so a stored count of 5 is cut to 2 and the loop stays inside the handle.
    const int32_t room = (size - kPopupListEntriesOffset) / kPopupListEntrySize;
    const int32_t entries = count < 0 ? 0 : count > room ? room : count;
    for (int32_t i = 0; i < entries; ++i) {
        const auto* entry =
            reinterpret_cast<const uint8_t*>(*list) + kPopupListEntriesOffset + i * kPopupListEntrySize;
        // The first entry for the item decides, and bit 0 of its last byte is the native mark. The
        // item number is a single byte here, so an item above 255 never matches.
        if (entry[0] == item)
            return (entry[3] & 1) != 0;
    }
    return false;
}

OktControl* popup_native_control(const PopupBinding* b)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(b->dialog, b->item, nullptr, &handle, nullptr);
    return reinterpret_cast<OktControl*>(handle);
}

// The newest binding of the dialog's chain, or null while something else
// holds the reference pointer.
PopupBinding* popup_chain_of(const OktDialogRecord* dialog)
{
    const WindowRefPointer ref = window_ref_pointer(dialog);
    return ref.kind == RefPointerKind::PopupChain ? static_cast<PopupBinding*>(ref.pointer) : nullptr;
}

bool popup_is_square(const OktRect& r)
{
    const int32_t width = r.right - r.left;
    const int32_t height = r.bottom - r.top;
    // Up to one and a half times as wide as high counts as square: at a height of 20, a width of
    // 30 does (60 <= 60) and 31 does not (62 > 60).
    return 2 * width <= 3 * height;
}

void popup_mark_chosen(OktMenuHandle menu, int16_t chosen)
{
    // Menu items are numbered from 1, so a chosen value of 0 clears every mark.
    const int16_t count = OktCountMenuItems(menu);
    for (int16_t i = 1; i <= count; ++i)
        OktCheckMenuItem(menu, i, i == chosen);
}

// Runs `draw` with the dialog as the current port and its text state put back afterwards.
template <class Draw> void popup_in_dialog_port(OktDialogRecord* dialog, Draw draw)
{
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(OktGetDialogPort(dialog));
    OktPort* port = OktGetDialogPort(dialog);
    const int16_t font = port->txFont;
    const int16_t size = port->txSize;
    draw();
    // The font and size calls act on the current port, so they must come before the saved port
    // returns. The pen is reset to its normal state, not to what it was before.
    OktTextFont(font);
    OktTextSize(size);
    OktPenNormal();
    OktSetPort(saved);
}

void draw_popup_text(const PopupBinding* b, const OktRect& r)
{
    uint8_t text[256] = {};
    OktGetMenuItemText(b->menu, *b->value, text);
    const int32_t width = r.right - r.left;
    const int32_t height = r.bottom - r.top;
    int32_t baseline = r.bottom - 6;
    // The font has to be settled before the text is measured below, since the width decides
    // between centring and truncating.
    if (height <= 15) {
        OktTextFont(kSmallDialogFont);
        OktTextSize(kSmallDialogFontSize);
        baseline = r.bottom - 4;
    }
    const int32_t room = width - 8;
    int32_t h = r.left + 5;
    // Text that fits is centred: in a box 100 wide the room is 92, and a text 40 wide starts 30
    // from the left. Longer text starts 5 from the left and is cut at its end to fit the room.
    if (OktStringWidth(text) < room)
        h = r.left + (width - OktStringWidth(text)) / 2;
    else
        OktTruncString(int16_t(room), text, kOktTruncEnd);
    OktRGBColor black{0, 0, 0};
    OktRGBForeColor(&black);
    OktMoveTo(int16_t(h), int16_t(baseline));
    OktDrawString(text);
}

} // namespace

// Fills the caller's binding and, unless `item` is -1, puts it at the head of the dialog's chain.
// The chain holds the caller's pointer, so the binding must outlive its use there and must not be
// in the chain already, or it would link to itself. With an item of -1 it stays unchained, and
// dialog_dispose_popups does not reach it.
void dialog_popup_bind(PopupBinding* binding, int16_t resource_file, OktDialogRecord* dialog, int16_t list_id,
                       int16_t item, int16_t label_item, int16_t menu_id, OktMenuHandle menu, int16_t* value,
                       OktUserItemProc draw, bool mark_checked,
                       bool /*translate: texts are stored in the system set*/)
{
    // Both the native list and the menu are fetched with `resource_file` current; the previous
    // file comes back at the end, so an early return in between would leave the wrong one current.
    const int16_t saved_file = OktCurResFile();
    OktUseResFile(resource_file);
    uint8_t mode = 0;
    if (item != -1 && popup_item_is_native(list_id, item)) {
        mode = kPopupNative;
        if (menu && menu_id != -1)
            mode |= kPopupCallerMenu;
    }
    if (!(mode & kPopupCallerMenu) && !menu && menu_id != -1) {
        menu = OktGetMenu(menu_id);
        if (menu)
            OktInsertMenu(menu, kOktHierMenu);
    } else if (mode & kPopupCallerMenu) {
        OktInsertMenu(menu, kOktHierMenu);
    }

    *binding = PopupBinding{};
    binding->dialog = dialog;
    binding->item = item;
    binding->label_item = label_item;
    binding->menu = menu;
    binding->value = value;
    binding->menu_id = menu_id;
    binding->mode = mode;
    if (item != -1) {
        // The old head must be read before the reference pointer is replaced, or the earlier
        // bindings would be lost.
        binding->next = popup_chain_of(dialog);
        window_set_ref_pointer(dialog, WindowRefPointer{binding, RefPointerKind::PopupChain});
        int16_t type = 0;
        // The item's type and rectangle are read first and handed back unchanged, so only the
        // drawing procedure is replaced. A native item keeps its handle, which
        // popup_native_control reads as the control.
        OktGetDialogItem(dialog, item, &type, nullptr, &binding->item_rect);
        if (!(mode & kPopupNative))
            OktSetDialogItem(dialog, item, type, draw ? draw : &popup_item_draw_proc, &binding->item_rect);
    }
    if (label_item != -1)
        OktGetDialogItem(dialog, label_item, nullptr, nullptr, &binding->label_rect);
    if (mode & kPopupNative)
        OktSetPopupItemMenu(dialog, item, menu, *value);
    else if (mark_checked && menu)
        popup_mark_chosen(menu, *value);
    OktUseResFile(saved_file);
}

PopupBinding* dialog_find_popup(OktDialogRecord* dialog, int16_t item)
{
    // The newest binding comes first, so it wins when an item was bound twice.
    for (PopupBinding* b = popup_chain_of(dialog); b; b = b->next)
        if (b->dialog == dialog && b->item == item)
            return b;
    return nullptr;
}

void popup_item_draw_proc(OktDialogRecord* dialog, int16_t item)
{
    if (PopupBinding* b = dialog_find_popup(dialog, item))
        popup_item_draw(b);
}

void popup_item_draw(PopupBinding* b)
{
    if (b->mode & kPopupNative) {
        OktSetControlValue(popup_native_control(b), *b->value);
        return;
    }
    popup_in_dialog_port(b->dialog, [b] {
        OktTextFont(0);
        OktTextSize(12);
        const OktRect& r = b->item_rect;
        // The box stops one pixel short at the right and bottom, leaving that row and column for
        // the shadow lines, which start 3 pixels in.
        const OktRect box{r.top, r.left, int16_t(r.bottom - 1), int16_t(r.right - 1)};
        OktEraseRect(&box);
        OktRGBColor black{0, 0, 0};
        OktRGBForeColor(&black);
        if (!b->enabled)
            OktPenPat(&kOktGrayPat);
        OktFrameRect(&box);
        OktMoveTo(int16_t(r.left + 3), int16_t(r.bottom - 1));
        OktLineTo(int16_t(r.right - 1), int16_t(r.bottom - 1));
        OktLineTo(int16_t(r.right - 1), int16_t(r.top + 3));
        OktPenNormal();
        // Disabled pop-ups show only a grey frame, and narrow ones no text: at a height of 20 the
        // width must exceed 25. The return leaves just the lambda, so the port is still restored.
        if (!b->enabled || !b->menu || r.bottom - r.top >= r.right - r.left - 5)
            return;
        draw_popup_text(b, r);
    });
}

// Returns true only when the value changed. A native control already holds the new choice, which
// is read back from it; otherwise the menu is tracked here.
bool popup_item_click(PopupBinding* b)
{
    if (!b->enabled)
        return false;
    if (b->mode & kPopupNative) {
        OktControl* control = popup_native_control(b);
        const int16_t chosen = OktGetControlValue(control);
        // The control already shows the disabled item, so it is set back to the value still in
        // force.
        if (!OktIsMenuItemEnabled(b->menu, chosen)) {
            OktSetControlValue(control, *b->value);
            return false;
        }
        const bool changed = chosen != *b->value;
        *b->value = chosen;
        return changed;
    }
    if (!b->menu)
        return false;
    const OktRect& r = b->item_rect;
    const bool square = popup_is_square(r);
    // A square pop-up opens its menu just right of the box, a wide one over it.
    OktPoint at{r.top, square ? int16_t(r.right + 1) : r.left};
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(OktGetDialogPort(b->dialog));
    OktLocalToGlobal(&at);
    const bool has_label = b->label_item != -1;
    if (has_label)
        OktInvertRect(&b->label_rect);
    const int32_t choice = OktPopUpMenuSelect(b->menu, at.v, at.h, *b->value);
    // Inverting the label a second time restores it, and like OktInvalRect it acts on the current
    // port, so the dialog's port is made current again after tracking.
    OktSetPort(OktGetDialogPort(b->dialog));
    if (has_label)
        OktInvertRect(&b->label_rect);
    // The low word is the item number; a choice of 0 means that nothing was picked.
    const auto item = int16_t(choice & 0xFFFF);
    bool changed = false;
    if (choice != 0 && item != *b->value) {
        if (!square) {
            OktCheckMenuItem(b->menu, *b->value, false);
            OktCheckMenuItem(b->menu, item, true);
        }
        *b->value = item;
        // The box is not drawn here: invalidating it leaves the new text to the dialog's next
        // update.
        OktInvalRect(&r);
        changed = true;
    }
    OktSetPort(saved);
    return changed;
}

void popup_item_enable(PopupBinding* b)
{
    // The flag is set before the redraw because popup_item_draw picks the frame pattern and the
    // text by it.
    b->enabled = 1;
    if (b->mode & kPopupNative)
        OktHiliteControl(popup_native_control(b), kOktControlActive);
    popup_item_redraw(b);
}

void popup_item_disable(PopupBinding* b)
{
    b->enabled = 0;
    if (b->mode & kPopupNative)
        OktHiliteControl(popup_native_control(b), kOktControlInactive);
    popup_item_redraw(b);
}

void popup_item_sync(PopupBinding* b)
{
    popup_item_mark(b);
    popup_item_draw(b);
}

void popup_item_mark(PopupBinding* b)
{
    // Square pop-ups keep their marks untouched, as popup_item_click does.
    if (!(b->mode & kPopupNative) && b->menu && !popup_is_square(b->item_rect))
        popup_mark_chosen(b->menu, *b->value);
}

void popup_item_redraw(PopupBinding* b)
{
    popup_item_draw(b);
}

void popup_item_set_menu(PopupBinding* b, int16_t menu_id, OktMenuHandle menu)
{
    // Disposal comes first because it needs the old menu and id. `mode` stays as bound, so it also
    // decides whether the new menu is disposed of later. When the binding owns its menu, that same
    // menu must not be passed in again.
    popup_binding_dispose(b);
    b->menu_id = menu_id;
    b->menu = menu;
    if (b->mode & kPopupNative)
        OktSetPopupItemMenu(b->dialog, b->item, menu, *b->value);
}

void popup_item_noop(OktDialogRecord*, int16_t) {}

void popup_binding_dispose(PopupBinding* b)
{
    // The binding owns its menu unless the id is -1 or the native item uses the caller's. Setting
    // the id to -1 below makes a second call harmless.
    if (b->menu_id != -1 && !(b->mode & kPopupCallerMenu)) {
        // Menus here are made from their resources, never resource handles themselves.
        OktDisposeMenu(b->menu);
        b->menu = nullptr;
    }
    b->menu_id = -1;
}

void dialog_dispose_popups(OktDialogRecord* dialog)
{
    // Only menus are released; the binding structures stay with their owner. Clearing the
    // reference afterwards means dialog_find_popup no longer finds them.
    for (PopupBinding* b = popup_chain_of(dialog); b; b = b->next)
        if (b->dialog == dialog)
            popup_binding_dispose(b);
    window_clear_ref_con(dialog);
}
