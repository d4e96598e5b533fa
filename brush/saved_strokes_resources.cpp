// brush/saved_strokes_resources.cpp: a menu of the names of one resource
// type, and asking for a name to save a resource under.
#include "brush/saved_strokes.h"

#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/res_file_scope.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kNameItemOk = 1;
constexpr int16_t kNameItemCancel = 2;
constexpr int16_t kNameItemField = 3;
constexpr int16_t kKeepExistingItem = 2;
// Message of string list 1: ^1 is the name.
constexpr int16_t kResourceNotSavedMessage = 711;

// Adds `handle` as (type, id, name) of the current file and writes it; only
// then goes `existing` (when there is one), and the file is updated. A
// failed add or write takes the new resource out again and leaves the old
// one in place; the handle stays the caller's either way.
bool add_then_replace(OktHandle handle, OktResType type, int16_t id, const uint8_t* name, OktHandle existing)
{
    OktAddResource(handle, type, id, name);
    bool written = OktResError() == kOktNoErr;
    if (written) {
        OktWriteResource(handle);
        written = OktResError() == kOktNoErr;
        if (!written)
            OktRemoveResource(handle);
    }
    if (!written) {
        if (existing != nullptr)
            OktReleaseResource(existing);
        return false;
    }
    if (existing != nullptr)
        remove_and_dispose_resource(existing);
    OktDetachResource(handle);
    OktUpdateResFile(OktCurResFile());
    return OktResError() == kOktNoErr;
}

// The name dialog's filter: keys get the standard verdict (Return OK,
// Escape Cancel); other windows' events go to the modal dispatcher, and a
// modal state that must end cancels.
bool name_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (standard_dialog_filter(dialog, event, item))
        return true;
    if (!OktIsDialogEvent(event) && !modal_event_dispatch(event, dialog, nullptr, nullptr)) {
        *item = kNameItemCancel;
        return true;
    }
    return false;
}

// OK can only be pressed while the name holds something.
void dim_ok_while_empty(OktDialogRecord* dialog, const uint8_t* text)
{
    if (auto* ok = reinterpret_cast<OktControl*>(dialog_item_handle(dialog, kNameItemOk)))
        OktHiliteControl(ok, text[0] == 0 ? kOktControlInactive : kOktControlActive);
}

} // namespace

void rebuild_resource_menu(int16_t resource_file, OktResType type, int16_t menu_id, OktMenuHandle* menu)
{
    if (menu == nullptr)
        return;
    OktDeleteMenu(menu_id);
    if (*menu != nullptr)
        OktDisposeMenu(*menu);
    *menu = OktGetMenu(menu_id);
    if (*menu == nullptr)
        return;
    if (resource_file > 0) {
        ResFileScope file(resource_file);
        // Only the names are read: the data stay on disk.
        OktSetResLoad(false);
        const int16_t count = OktCount1Resources(type);
        const uint8_t placeholder[] = "\x01 ";
        for (int16_t i = 1; i <= count; ++i) {
            OktHandle h = OktGet1IndResource(type, i);
            if (h == nullptr)
                break;
            uint8_t name[256] = {};
            OktGetResInfo(h, nullptr, nullptr, name);
            OktReleaseResource(h);
            // Set after the item is made, so that the name's characters are
            // taken as they are and never as item metacharacters.
            OktAppendMenu(*menu, placeholder);
            OktSetMenuItemText(*menu, OktCountMenuItems(*menu), name);
        }
        OktSetResLoad(true);
    }
    OktInsertMenu(*menu, kOktHierMenu);
}

int16_t check_menu_item_by_name(OktMenuHandle menu, OktResType /*type*/, const uint8_t* name)
{
    if (menu == nullptr || name == nullptr)
        return 0;
    int16_t found = 0;
    const int16_t count = OktCountMenuItems(menu);
    for (int16_t i = 1; i <= count; ++i) {
        uint8_t text[256];
        OktGetMenuItemText(menu, i, text);
        const bool same = pstr_equal(text, name);
        OktCheckMenuItem(menu, i, same);
        if (same)
            found = i;
    }
    return found;
}

bool save_named_resource(OktHandle handle, int16_t resource_file, OktResType type, uint8_t* name,
                         int16_t dialog_id, int16_t alert_id)
{
    if (handle == nullptr || name == nullptr || resource_file <= 0)
        return false;
    if (!ask_resource_name(dialog_id, name))
        return false;
    int16_t id = 0;
    OktHandle existing = nullptr;
    {
        ResFileScope file(resource_file);
        id = OktUnique1ID(type);
        OktSetResLoad(false);
        existing = OktGet1NamedResource(type, name);
        OktSetResLoad(true);
    }
    if (existing != nullptr) {
        OktParamText(name, nullptr, nullptr, nullptr);
        if (caution_alert(alert_id) == kKeepExistingItem) {
            OktReleaseResource(existing);
            return false;
        }
    }
    bool saved = false;
    {
        ResFileScope file(resource_file);
        saved = add_then_replace(handle, type, id, name, existing);
    }
    if (!saved) {
        set_alert_param(1, name);
        (void)alert_message(kResourceNotSavedMessage);
    }
    return saved;
}

bool ask_resource_name(int16_t dialog_id, uint8_t* name)
{
    if (name == nullptr)
        return false;
    OktDialogRecord* dialog = open_and_show_dialog(dialog_id, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    OktHandle field = dialog_item_handle(dialog, kNameItemField);
    OktSetDialogItemText(field, name);
    OktSelectDialogItemText(dialog, kNameItemField, 0, 32767);
    disable_menus_for_modal(true);
    bool confirmed = false;
    uint8_t text[256];
    for (;;) {
        OktGetDialogItemText(field, text);
        dim_ok_while_empty(dialog, text);
        int16_t item = 0;
        OktModalDialog(name_dialog_filter, &item);
        if (item == kNameItemOk) {
            OktGetDialogItemText(field, text);
            // Never take an empty name, however OK was pressed.
            if (text[0] == 0)
                continue;
            pstr_copy(name, text);
            confirmed = true;
            break;
        }
        if (item == kNameItemCancel)
            break;
    }
    OktDisposeDialog(dialog);
    disable_menus_for_modal(false);
    return confirmed;
}
