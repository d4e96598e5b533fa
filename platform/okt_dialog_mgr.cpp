/*
 * Builds dialogs from their templates, keeps their item lists and takes them down. OktGetNewDialog
 * reads both templates and passes them to make_dialog, which opens the window hidden, registers
 * the record, makes the items, activates the first usable edit item and only then shows the
 * window. The registry of dialog records is the shared state: dialog_item looks a dialog up there
 * before reading its list. Hiding and showing shift an item's rectangle sideways, so the rectangle
 * itself carries the hidden state.
 */
#include "platform/okt_dialog_mgr.h"

#include "platform/okt_controls.h"
#include "platform/okt_dialogs_internal.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_textedit.h"
#include "platform/okt_windows_internal.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr OktResType kDialogResType = OktFourCC("DLOG");
constexpr OktResType kItemListResType = OktFourCC("DITL");
constexpr OktResType kIconResType = OktFourCC("ICON");
constexpr OktResType kPictureResType = OktFourCC("PICT");

// What OktGetDialogItemText can give back: an edit item never holds more.
constexpr int16_t kEditTextLimit = 255;

// Pointers only, no ownership: make_dialog adds a record once its window exists, and
// OktDisposeDialog takes it out before freeing anything.
std::vector<OktDialogRecord*>& dialog_registry()
{
    static std::vector<OktDialogRecord*> dialogs;
    return dialogs;
}

int16_t control_definition(int16_t kind)
{
    switch (kind) {
    case kOktCheckBoxItem:
        return kOktCheckBoxProc;
    case kOktRadioButtonItem:
        return kOktRadioButProc;
    default:
        return kOktPushButProc;
    }
}

// A control item's control from its 'CNTL', placed on the item's rectangle:
// the item list is what the dialog's hit testing and drawing go by.
OktControl* resource_control(OktDialogRecord* dialog, const OktItemTemplate& t, bool shown)
{
    OktControl* c = OktGetNewControl(t.resID, dialog);
    if (!c)
        return nullptr;
    // Visibility follows the item's rectangle, not the resource: an item stored at a left edge of
    // 8192 or more starts with its control hidden.
    OktSetControlVisibility(c, shown, false);
    OktMoveControl(c, t.rect.left, t.rect.top);
    OktSizeControl(c, int16_t(t.rect.right - t.rect.left), int16_t(t.rect.bottom - t.rect.top));
    return c;
}

OktEditRecord* new_edit_record(const OktItemTemplate& t)
{
    const OktRect r = t.rect;
    OktEditRecord* te = OktTENew(&r, &r, kOktTEMultiLine);
    if (!te)
        return nullptr;
    // A field too low for two lines scrolls sideways instead of wrapping out
    // of sight.
    if (r.bottom - r.top < 2 * te->lineHeight) {
        // With a line height of 16, a field 31 pixels high becomes a single line and one of 32
        // pixels wraps.
        te->oneLine = true;
        OktTECalText(te);
    }
    OktTESetMaxLength(kEditTextLimit, te);
    OktTEAutoView(true, te);
    // Byte 0 of the template text is its length, so the characters start at 1. The expansion
    // happens here once; a later OktParamText does not reach the field.
    const std::vector<uint8_t> text = substitute_param_text(t.text.data() + 1, t.text[0], kEditTextLimit);
    if (!OktTESetText(text.data(), int32_t(text.size()), te)) {
        OktTEDispose(te);
        return nullptr;
    }
    return te;
}

// An icon or picture item's resource, loaded; null when it is missing (the
// item then draws nothing).
OktHandle loaded_resource(OktResType type, int16_t id)
{
    const OktHandle h = OktGetResource(type, id);
    // A resource handle can exist while its data are not in memory, which shows as a null *h.
    if (h && !*h)
        OktLoadResource(h);
    return h;
}

// Length 0 still asks for a handle and only skips the copy, so a null result means the allocation
// failed, not that the text is empty.
OktHandle handle_with(const uint8_t* bytes, size_t length)
{
    OktHandle h = OktNewHandle(int32_t(length));
    if (h && length > 0)
        std::memcpy(*h, bytes, length);
    return h;
}

// Makes what the item needs; false when memory runs out or a control item's
// 'CNTL' cannot be made.
bool make_item(OktDialogRecord* dialog, const OktItemTemplate& t, OktDialogItem& item)
{
    // Type and rectangle go in first, because the hidden test and the kind switch below read them
    // from the item.
    item.type = t.type;
    item.rect = t.rect;
    const bool shown = !dialog_item_hidden(item);
    switch (dialog_item_kind(item)) {
    case kOktButtonItem:
    case kOktCheckBoxItem:
    case kOktRadioButtonItem:
        item.control = OktNewControl(dialog, &t.rect, t.text.data(), shown, 0, 0, 1,
                                     control_definition(dialog_item_kind(item)), 0);
        return item.control != nullptr;
    case kOktControlItem:
        item.control = resource_control(dialog, t, shown);
        return item.control != nullptr;
    case kOktStaticTextItem:
        item.text = handle_with(t.text.data() + 1, t.text[0]);
        return item.text != nullptr;
    case kOktEditTextItem:
        item.edit = new_edit_record(t);
        if (!item.edit)
            return false;
        // The item shares the edit record's own handle, so lookups by text find edit items too.
        // The record stays its owner.
        item.text = item.edit->hText;
        return true;
    case kOktIconItem:
        // A missing icon or picture still counts as made, so it does not stop the dialog from
        // opening.
        item.resource = loaded_resource(kIconResType, t.resID);
        return true;
    case kOktPictureItem:
        item.resource = loaded_resource(kPictureResType, t.resID);
        return true;
    default:
        return true;
    }
}

// Also works on a half-made list, whose remaining entries are still in their default state. Icon
// and picture handles are left alone, as they belong to their resource file.
void free_items(OktDialogRecord* dialog)
{
    for (OktDialogItem& item : dialog->items->list) {
        if (item.edit)
            OktTEDispose(item.edit); // with its text
        else
            OktDisposeHandle(item.text);
    }
    OktKillControls(dialog);
    dialog->items->list.clear();
}

// The first edit item in sight that the dialog reports, or 0.
int16_t first_edit_item(OktDialogRecord* dialog)
{
    // Returns the 1-based number, which leaves 0 free for "none": an edit item at index 2 gives 3.
    const auto& list = dialog->items->list;
    for (size_t i = 0; i < list.size(); ++i)
        if (dialog_item_is_edit(list[i]) && dialog_item_enabled(list[i]) && !dialog_item_hidden(list[i]))
            return int16_t(i + 1);
    return 0;
}

// Moves whatever the item carries to its new rectangle.
void place_item(OktDialogItem& item, const OktRect& r)
{
    item.rect = r;
    if (item.control) {
        OktMoveControl(item.control, r.left, r.top);
        OktSizeControl(item.control, int16_t(r.right - r.left), int16_t(r.bottom - r.top));
    }
    if (item.edit) {
        // The edit record keeps rectangles of its own, so both must follow the item, and the lines
        // are laid out again for the new width.
        item.edit->destRect = r;
        item.edit->viewRect = r;
        OktTECalText(item.edit);
    }
}

// Erases the item's area and has whatever lies under it drawn again.
void clear_item_area(OktDialogRecord* dialog, const OktDialogItem& item)
{
    // Must run before the item is moved, since the area is worked out from its current rectangle.
    // Erasing and invalidating name no window, hence the port scope.
    DialogPortScope port(dialog);
    const OktRect area = dialog_item_area(item);
    OktEraseRect(&area);
    OktInvalRect(&area);
}

} // namespace

// The bytes of a loaded resource; false when it is missing.
bool dialog_resource(OktResType type, int16_t id, const uint8_t** data, size_t* size)
{
    const OktHandle h = OktGetResource(type, id);
    if (!h)
        return false;
    if (!*h)
        OktLoadResource(h);
    // Checked again because the load may have failed. On success the caller gets a pointer into
    // the handle's block, not a copy.
    if (!*h)
        return false;
    *data = reinterpret_cast<const uint8_t*>(*h);
    *size = size_t(OktGetHandleSize(h));
    return true;
}

OktDialogRecord* live_dialog(OktWindowRecord* w)
{
    // A dialog's window taken away behind its back (the layer's reset) is no
    // dialog any more; only OktDisposeDialog still frees what it holds.
    if (!is_live(w))
        return nullptr;
    // The match is by address, so a live window that was never registered as a dialog gives null.
    for (OktDialogRecord* d : dialog_registry())
        if (static_cast<OktWindowRecord*>(d) == w)
            return d;
    return nullptr;
}

// The live check must come first, since the range check reads the dialog's list. The result points
// into the vector and lasts only until that is resized or cleared.
OktDialogItem* dialog_item(OktDialogRecord* dialog, int16_t item)
{
    if (!live_dialog(dialog) || item < 1 || size_t(item) > dialog->items->list.size())
        return nullptr;
    return &dialog->items->list[size_t(item - 1)];
}

bool find_text_item(OktHandle text, OktDialogRecord** dialog, int16_t* item)
{
    // Items without a text hold a null handle, so a null argument would match the first of them.
    if (!text)
        return false;
    for (OktDialogRecord* d : dialog_registry()) {
        const auto& list = d->items->list;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].text == text) {
                *dialog = d;
                *item = int16_t(i + 1);
                return true;
            }
        }
    }
    return false;
}

OktEditRecord* active_edit(OktDialogRecord* dialog)
{
    // editField is 0-based: -1 becomes item 0, which dialog_item refuses, so "no active field"
    // comes out as null.
    const OktDialogItem* item = dialog_item(dialog, int16_t(dialog->editField + 1));
    return item ? item->edit : nullptr;
}

void activate_edit_item(OktDialogRecord* dialog, int16_t item, int32_t start, int32_t end)
{
    OktDialogItem* target = dialog_item(dialog, item);
    if (!target || !target->edit)
        return;
    // Fetched before editField changes, as active_edit goes by that field. Choosing the field that
    // is already active skips the deactivation and only sets the selection.
    OktEditRecord* previous = active_edit(dialog);
    if (previous && previous != target->edit)
        OktTEDeactivate(previous);
    dialog->editField = int16_t(item - 1);
    OktTESetSelect(start, end, target->edit);
    if (dialog->hilited)
        OktTEActivate(target->edit);
}

OktDialogRecord* make_dialog(void* storage, const OktRect& bounds, const uint8_t* title, bool visible,
                             int16_t procID, OktDialogRecord* behind, bool goAwayFlag, int32_t refCon,
                             const std::vector<OktItemTemplate>& items)
{
    void* memory = storage ? storage : ::operator new(sizeof(OktDialogRecord), std::nothrow);
    if (!memory)
        return nullptr;
    auto* dialog = new (memory) OktDialogRecord;
    auto* list = new (std::nothrow) OktDialogItems;
    // The placement is a marker, not a record: it is never converted as one.
    OktWindowRecord* const place = behind == kOktDialogInFront ? kOktInFront : behind;
    // The window part is made in place, in the record's own storage; the
    // dialog's fields are set after it.
    if (!list || !OktNewCWindow(dialog, &bounds, title, false, procID, place, goAwayFlag, refCon)) {
        // Reached when either the list or the window could not be made. Storage passed in by the
        // caller is not freed.
        delete list;
        if (!storage)
            ::operator delete(memory);
        return nullptr;
    }
    dialog->windowKind = kOktDialogKind;
    dialog->items = list;
    dialog->editField = -1;
    dialog->aDefItem = 1;
    dialog->cancelItem = 2;
    // Remembered for OktDisposeDialog, which frees the record only when it was allocated here.
    list->ownsRecord = storage == nullptr;
    // Registration has to precede the items: dialog_item and OktDisposeDialog both ignore an
    // unregistered record, so neither activating a field nor cleaning up after a failed item would
    // work.
    dialog_registry().push_back(dialog);

    bool made = true;
    {
        DialogPortScope port(dialog);
        list->list.resize(items.size());
        for (size_t i = 0; i < items.size() && made; ++i)
            made = make_item(dialog, items[i], list->list[i]);
    }
    if (!made) {
        // The port scope has ended by now, so the dialog is no longer in use as the port when it
        // is freed.
        OktDisposeDialog(dialog);
        return nullptr;
    }
    if (const int16_t edit = first_edit_item(dialog))
        activate_edit_item(dialog, edit, 0, kOktTEMaxText);
    // The window was created invisible whatever the template says, so it never appears without its
    // items.
    if (visible)
        OktShowWindow(dialog);
    return dialog;
}

OktDialogRecord* OktGetNewDialog(int16_t id, void* storage, OktDialogRecord* behind)
{
    OktDialogTemplate t;
    if (!read_dialog_resource(kDialogResType, id, OktReadDialogTemplate, t))
        return nullptr;
    // Both templates are read before any memory is taken, so a missing or damaged resource leaves
    // nothing to undo.
    std::vector<OktItemTemplate> items;
    if (!read_dialog_resource(kItemListResType, t.itemsID, OktReadItemList, items))
        return nullptr;
    return make_dialog(storage, t.bounds, t.title.data(), t.visible, t.procID, behind, t.goAwayFlag, t.refCon,
                       items);
}

void OktDisposeDialog(OktDialogRecord* dialog)
{
    auto& registry = dialog_registry();
    // Asks the registry rather than live_dialog, so a dialog whose window is already gone can
    // still be freed, while a second call for the same record does nothing.
    if (!dialog || std::find(registry.begin(), registry.end(), dialog) == registry.end())
        return;
    std::erase(registry, dialog);
    free_items(dialog);
    // Copied out because the flag lives in the list, which is deleted before the record.
    const bool ownsRecord = dialog->items->ownsRecord;
    delete dialog->items;
    dialog->items = nullptr;
    OktDisposeWindow(dialog);
    if (ownsRecord)
        ::operator delete(static_cast<void*>(dialog));
}

void OktGetDialogItem(OktDialogRecord* dialog, int16_t item, int16_t* type, OktHandle* handle, OktRect* box)
{
    const OktDialogItem* found = dialog_item(dialog, item);
    // Stands in for an item that does not exist, so its default values fill the outputs.
    const OktDialogItem none;
    const OktDialogItem& it = found ? *found : none;
    if (type)
        *type = it.type;
    if (box)
        *box = it.rect;
    if (!handle)
        return;
    // Past user items, the handle is chosen by what the item carries, not by its type, which
    // OktSetDialogItem may have changed.
    if (dialog_item_kind(it) == kOktUserItem)
        *handle = reinterpret_cast<OktHandle>(it.proc);
    else if (it.control)
        *handle = reinterpret_cast<OktHandle>(it.control);
    else if (it.text)
        *handle = it.text;
    else
        *handle = it.resource;
}

void OktSetDialogItem(OktDialogRecord* dialog, int16_t item, int16_t type, OktHandle handle,
                      const OktRect* box)
{
    OktDialogItem* it = dialog_item(dialog, item);
    if (!it)
        return;
    it->type = type;
    // The kind is taken from the type just stored, so the new type decides whether the handle is
    // used.
    if (dialog_item_kind(*it) == kOktUserItem)
        it->proc = reinterpret_cast<OktUserItemProc>(handle);
    if (box && *box != it->rect) {
        DialogPortScope port(dialog);
        place_item(*it, *box);
    }
}

void OktSetDialogItem(OktDialogRecord* dialog, int16_t item, int16_t type, OktUserItemProc proc,
                      const OktRect* box)
{
    OktSetDialogItem(dialog, item, type, reinterpret_cast<OktHandle>(proc), box);
}

void OktHideDialogItem(OktDialogRecord* dialog, int16_t item)
{
    OktDialogItem* it = dialog_item(dialog, item);
    if (!it || dialog_item_hidden(*it))
        return;
    if (it->control)
        OktHideControl(it->control);
    // Done while the rectangle still shows the old place; after the move it would clear the wrong
    // area.
    clear_item_area(dialog, *it);
    OktRect r = it->rect;
    // A left edge of 20 becomes 16404, past the 8192 mark. Only items below that mark get here, so
    // the new left edge stays under 24576 and fits 16 bits.
    OktOffsetRect(&r, kOktHideItemOffset, 0);
    DialogPortScope port(dialog);
    place_item(*it, r);
}

void OktSetPopupItemMenu(OktDialogRecord* dialog, int16_t item, OktMenuHandle menu, int16_t value)
{
    const OktDialogItem* it = dialog_item(dialog, item);
    if (it && it->control)
        OktSetControlPopupMenu(it->control, menu, value);
}

void OktShowDialogItem(OktDialogRecord* dialog, int16_t item)
{
    OktDialogItem* it = dialog_item(dialog, item);
    if (!it || !dialog_item_hidden(*it))
        return;
    OktRect r = it->rect;
    OktOffsetRect(&r, -kOktHideItemOffset, 0);
    {
        DialogPortScope port(dialog);
        place_item(*it, r);
    }
    // Shown only after the move, so the control appears in its final place.
    if (it->control)
        OktShowControl(it->control);
    redraw_dialog_item(dialog, item);
}

OktPort* OktGetDialogPort(OktDialogRecord* dialog)
{
    return dialog;
}
