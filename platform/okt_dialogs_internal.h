// platform/okt_dialogs_internal.h: what the dialog sources share.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialog_templates.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"

struct OktControl;
struct OktEditRecord;

// One item as the layer keeps it. What the item owns is freed with the
// dialog, whatever type the program later gives it.
struct OktDialogItem {
    int16_t type = 0;
    OktRect rect{};                // local; both edges moved by kOktHideItemOffset while hidden
    OktHandle text = nullptr;      // static texts: owned; edit texts: the edit record's text
    OktEditRecord* edit = nullptr; // edit texts: owned
    OktControl* control = nullptr; // kinds 4 to 7: in the dialog's control list
    OktHandle resource = nullptr;  // icons and pictures: the resource chain's
    OktUserItemProc proc = nullptr;
};

struct OktDialogItems {
    std::vector<OktDialogItem> list;
    bool ownsRecord = false; // the layer allocated the record
};

inline int16_t dialog_item_kind(const OktDialogItem& item)
{
    return int16_t(item.type & ~kOktItemDisable);
}
inline bool dialog_item_enabled(const OktDialogItem& item)
{
    return (item.type & kOktItemDisable) == 0;
}
inline bool dialog_item_hidden(const OktDialogItem& item)
{
    return item.rect.left >= kOktHiddenItemLeft;
}
// An edit text the user can type into (a program may have made the item a
// user item since).
inline bool dialog_item_is_edit(const OktDialogItem& item)
{
    return item.edit && dialog_item_kind(item) == kOktEditTextItem;
}
// The area an item draws on: an edit text's frame lies 3 pixels outside it.
inline OktRect dialog_item_area(const OktDialogItem& item)
{
    OktRect r = item.rect;
    if (item.edit)
        OktInsetRect(&r, -3, -3);
    return r;
}

// Makes the dialog the current port until the scope ends.
class DialogPortScope {
  public:
    explicit DialogPortScope(OktDialogRecord* dialog)
    {
        OktGetPort(&saved_);
        OktSetPort(dialog);
    }
    ~DialogPortScope() { OktSetPort(saved_); }
    DialogPortScope(const DialogPortScope&) = delete;
    DialogPortScope& operator=(const DialogPortScope&) = delete;

  private:
    OktPort* saved_ = nullptr;
};

// ---- the dialogs (okt_dialog_mgr.cpp) ----

// The bytes of resource `id` of `type`, loaded, through the resource chain;
// false when it is missing.
bool dialog_resource(OktResType type, int16_t id, const uint8_t** data, size_t* size);
// Resource `id` of `type` read into `out` by `reader`; false when it is
// missing or damaged (OktResError then says which).
template <class Record>
bool read_dialog_resource(OktResType type, int16_t id, bool (*reader)(const uint8_t*, size_t, Record&),
                          Record& out)
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!dialog_resource(type, id, &data, &size))
        return false;
    if (!reader(data, size, out)) {
        OktSetResError(kOktResDamaged);
        return false;
    }
    return true;
}

// The live dialog whose window `w` is, or null.
OktDialogRecord* live_dialog(OktWindowRecord* w);
// Item `item` (1-based) of a live dialog, or null.
OktDialogItem* dialog_item(OktDialogRecord* dialog, int16_t item);
// The live dialog and item (1-based) whose text handle `text` is: false when
// none is.
bool find_text_item(OktHandle text, OktDialogRecord** dialog, int16_t* item);
// Makes edit item `item` (1-based) the active one and selects [start, end)
// of its text; the item that was active loses its caret and selection.
void activate_edit_item(OktDialogRecord* dialog, int16_t item, int32_t start, int32_t end);
// The active edit item's record, or null.
OktEditRecord* active_edit(OktDialogRecord* dialog);

// Builds a dialog in `storage` (null: the layer allocates it) from its
// window's values and its item list; null when memory runs out or a control
// item's 'CNTL' cannot be made.
OktDialogRecord* make_dialog(void* storage, const OktRect& bounds, const uint8_t* title, bool visible,
                             int16_t procID, OktDialogRecord* behind, bool goAwayFlag, int32_t refCon,
                             const std::vector<OktItemTemplate>& items);

// ---- drawing (okt_dialog_draw.cpp) ----

// Draws item `item` (1-based) through the dialog's port (the current port
// is kept); nothing for a hidden item.
void draw_dialog_item(OktDialogRecord* dialog, int16_t item);
// Erases the item's rectangle and draws it again.
void redraw_dialog_item(OktDialogRecord* dialog, int16_t item);

// ---- events (okt_dialog_events.cpp) ----

// OktModalDialog's loop for a given dialog.
void run_modal_dialog(OktDialogRecord* dialog, OktModalFilterProc filter, int16_t* item);

// ---- texts (okt_dialogs.cpp) ----

// `text` with ^0 to ^3 replaced by the parameter texts, cut to `limit` bytes.
std::vector<uint8_t> substitute_param_text(const uint8_t* text, size_t length, size_t limit);
