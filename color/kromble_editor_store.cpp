// color/kromble_editor_store.cpp: storing the current formula as a 'QWCM'
// resource of the preferences file under a name (dialogs 187 and 188) and
// loading one again (dialog 189). A formula replaced under its name is
// written anew before the old resource goes, so a failed store loses
// nothing; a damaged stored formula loads nothing and keeps the current one.
#include "color/kromble_editor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "color/kromble_code.h"
#include "color/kromble_compiler.h"
#include "color/kromble_editor_internal.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_lists.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_sound.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_files.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/settings_resources.h"

namespace {

// Item numbers count within one dialog, so 3 is the name field in the store dialog and a button in
// the load dialog.
constexpr int16_t kStoreItemName = 3;
constexpr int16_t kLoadItemClose = 3;
constexpr int16_t kLoadItemList = 4;
constexpr int16_t kDefaultNameString = 6; // string list 1
constexpr int16_t kOutOfMemoryMessage = 11;
constexpr int16_t kLoadRowHeight = 16;
constexpr int16_t kScrollBarWidth = 16;

using Name = std::array<uint8_t, 256>;

// Asks for the name in dialog 187; false on Cancel.
bool ask_formula_name(Name& name)
{
    // A dialog that cannot be opened gives false like Cancel does, so the caller stores nothing.
    OktDialogRecord* dialog = open_and_show_dialog(kKrombleStoreDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    OktHandle field = dialog_item_handle(dialog, kStoreItemName);
    OktGetIndString(name.data(), kGeneralMessagesList, kDefaultNameString);
    OktSetDialogItemText(field, name.data());
    // The range 0 to 32767 covers the whole default name, so the first key typed replaces it.
    OktSelectDialogItemText(dialog, kStoreItemName, 0, 32767);
    bool confirmed = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kItemOk) {
            OktGetDialogItemText(field, name.data());
            // Byte 0 of a name is its length. An empty field beeps and the dialog stays open,
            // because a formula without a name could not be picked again from the load list.
            if (name[0] == 0) {
                OktSysBeep(1);
                continue;
            }
            confirmed = true;
            break;
        }
        // A negative item ends the dialog like Cancel. Hits on other items, such as the name
        // field, go round the loop again.
        if (item == kItemCancel || item < 0)
            break;
    }
    OktDisposeDialog(dialog);
    return confirmed;
}

// Adds `bytes` as a new 'QWCM' named `name` to the current file, then
// removes `old` (null: none). False, with the old resource kept, when the
// new one could not be added or written.
bool add_then_remove(const std::vector<uint8_t>& bytes, const uint8_t* name, OktHandle old)
{
    OktHandle data = OktNewHandle(int32_t(bytes.size()));
    if (data == nullptr)
        return false;
    std::memcpy(*data, bytes.data(), bytes.size());
    // The new resource gets an ID unused in the current file, so it can stand beside an old one of
    // the same name until that one is removed.
    OktAddResource(data, kKrombleFormulaResType, OktUnique1ID(kKrombleFormulaResType), name);
    if (OktResError() != 0) {
        // An add that failed leaves the handle an ordinary block still owned here, so it is
        // disposed of directly.
        OktDisposeHandle(data);
        return false;
    }
    OktWriteResource(data);
    if (OktResError() != 0) {
        // By now the resource map refers to the handle. The entry has to go first, or the map
        // would point at freed memory.
        OktRemoveResource(data);
        OktDisposeHandle(data);
        return false;
    }
    // The data is already written, so detaching only cuts the tie between map and memory. The copy
    // in the file stays while the block is freed.
    OktDetachResource(data);
    OktDisposeHandle(data);
    if (old != nullptr)
        (void)OktRemoveAndDisposeResource(old);
    return true;
}

// Whether the preferences file became the current file: without it nothing
// is stored into, or listed from, another file of the chain.
bool prefs_file_is_current()
{
    // The number alone shows that the file is open. Comparing it with the current file shows that
    // the switch to it worked.
    return prefs_file_refnum > 0 && OktCurResFile() == prefs_file_refnum;
}

} // namespace

// Writes into whatever resource file is current, so the caller has to make the preferences file
// current first, as kromble_store_formula does. The name is a length byte followed by its
// characters.
bool kromble_put_formula(const CircularList* formula, const uint8_t* name)
{
    // With loading off the lookup finds the old entry without reading its data, which is enough to
    // remove it. The setting is global, so it is turned on again at once, or later lookups would
    // return empty handles.
    OktSetResLoad(false);
    OktHandle old = OktGet1NamedResource(kKrombleFormulaResType, name);
    OktSetResLoad(true);
    if (add_then_remove(kromble_write_formula(formula), name, old))
        return true;
    // The old resource stays in the file; only the handle from the lookup is given up.
    if (old != nullptr)
        OktReleaseResource(old);
    return false;
}

// Asks for the name first, then checks the file, then asks about replacing. Each early return
// comes before anything is changed in the file.
void kromble_store_formula()
{
    Name name{};
    if (!ask_formula_name(name))
        return;
    PrefsFileCurrent prefs;
    if (!prefs_file_is_current()) {
        OktSysBeep(1);
        return;
    }
    OktSetResLoad(false);
    // This lookup only decides whether to ask about replacing. kromble_put_formula looks the
    // resource up again, so this handle is released before the alert.
    OktHandle old = OktGet1NamedResource(kKrombleFormulaResType, name.data());
    OktSetResLoad(true);
    if (old != nullptr) {
        OktReleaseResource(old);
        OktParamText(name.data(), nullptr, nullptr, nullptr);
        if (caution_alert(kKrombleReplaceAlert) == kItemCancel)
            return;
    }
    if (!kromble_put_formula(&g_kromble_formula, name.data())) {
        (void)alert_message(kOutOfMemoryMessage);
        return;
    }
    // The formula's data was written when it was added, but the map with the new entry reaches the
    // file only with this update. The volume is flushed after it for that reason.
    OktUpdateResFile(prefs_file_refnum);
    (void)flush_volume(0);
}

// ---- Loading

std::vector<std::array<uint8_t, 256>> kromble_stored_formula_names()
{
    std::vector<Name> names;
    OktSetResLoad(false);
    // Counts and indexes the current file only, not the whole chain, so the preferences file has
    // to be current here too. Indexes start at 1.
    const int16_t count = OktCount1Resources(kKrombleFormulaResType);
    for (int16_t i = 1; i <= count; ++i) {
        OktHandle h = OktGet1IndResource(kKrombleFormulaResType, i);
        if (h == nullptr)
            continue;
        Name name{};
        int16_t id = 0;
        OktResType type = 0;
        OktGetResInfo(h, &id, &type, name.data());
        names.push_back(name);
    }
    OktSetResLoad(true);
    std::sort(names.begin(), names.end(),
              [](const Name& a, const Name& b) { return kromble_name_less(a.data(), b.data()); });
    return names;
}

namespace {

// Set only while the load dialog is open. The draw procedure and the event filter receive just the
// dialog, so they reach the list through this pointer and test it for null.
OktList* g_load_list = nullptr;

void draw_load_list(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktFrameRect(&box);
    if (g_load_list != nullptr)
        OktLUpdate(nullptr, g_load_list);
}

bool has_selection()
{
    // The search starts at the first cell and moves on from there, so it finds a selected row
    // wherever it is.
    OktCell cell{0, 0};
    return g_load_list != nullptr && OktLGetSelect(true, &cell, g_load_list);
}

void show_buttons(OktDialogRecord* dialog)
{
    const int16_t state = has_selection() ? kOktControlActive : kOktControlInactive;
    for (const int16_t item : {kItemOk, kLoadItemClose})
        if (OktControl* c = dialog_item_control(dialog, item))
            OktHiliteControl(c, state);
}

// Clicks select names; a double click on a name loads it as OK does.
bool load_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    // Everything but a mouse click goes to the standard filter. When that reports OK, it is passed
    // on only with a name selected, so a key cannot confirm an empty choice.
    if (event->what != kOktMouseDown || g_load_list == nullptr)
        return standard_dialog_filter(dialog, event, item) && (*item != kItemOk || has_selection());
    // The event holds screen coordinates, while the list box and the list's own click handling use
    // the dialog's.
    const OktPoint local = OktGlobalToLocalIn(OktGetDialogPort(dialog), event->where);
    OktRect box{};
    OktGetDialogItem(dialog, kLoadItemList, nullptr, nullptr, &box);
    // Clicks outside the list are left to the dialog manager, which tracks the buttons.
    if (!OktPtInRect(local, &box))
        return false;
    const bool double_click = OktLClick(local, event->modifiers, g_load_list);
    show_buttons(dialog);
    // A double click where no name is selected, as in an empty list, does not count as OK.
    if (!double_click || !has_selection())
        return false;
    *item = kItemOk;
    return true;
}

} // namespace

// Reads the formula into a local list first, so the current one is touched only after the whole
// resource has been read successfully.
bool kromble_load_named_formula(const uint8_t* name)
{
    OktHandle h = OktGet1NamedResource(kKrombleFormulaResType, name);
    if (h == nullptr)
        return false;
    // Detaching makes the block ours to dispose of and leaves the resource in the file.
    OktDetachResource(h);
    CircularList loaded;
    list_init(&loaded);
    // The span points straight into the handle's block, so reading has to finish before the handle
    // is disposed of.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(*h), size_t(OktGetHandleSize(h)));
    const bool ok = kromble_read_formula(bytes, &loaded);
    OktDisposeHandle(h);
    if (!ok)
        return false;
    // The history push has to come before the current tokens are freed, while there is still a
    // formula to record.
    kromble_history_push();
    kromble_free_tokens(&g_kromble_formula);
    kromble_history_reset_browse();
    kromble_deselect_all(&loaded);
    // The tokens move into the emptied global list, so the local list has nothing left to free.
    kromble_move_tokens(&loaded, &g_kromble_formula);
    kromble_editor_redraw_formula();
    return true;
}

void kromble_load_formula()
{
    PrefsFileCurrent prefs;
    if (!prefs_file_is_current()) {
        OktSysBeep(1);
        return;
    }
    const std::vector<Name> names = kromble_stored_formula_names();
    // The dialog is shown only after the list is filled and its draw procedure is set.
    OktDialogRecord* dialog = open_dialog(kKrombleLoadDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return;
    OktRect box{};
    OktGetDialogItem(dialog, kLoadItemList, nullptr, nullptr, &box);
    OktRect view = box;
    // One pixel is left free for the frame that draw_load_list draws, and 16 on the right for the
    // scroll bar. A box from 0 to 200 across gives a view from 1 to 183.
    OktInsetRect(&view, 1, 1);
    view.right = int16_t(view.right - kScrollBarWidth);
    // No rows and one column; the rows are added one by one below.
    const OktRect bounds{0, 0, 0, 1};
    // With a single selection allowed, the first selected cell found later is the chosen one.
    OktSetNextListFlags(kOktLOnlyOne);
    g_load_list = OktLNew(&view, &bounds, OktPoint{kLoadRowHeight, 0}, 0, dialog, false, false, false, true);
    if (g_load_list == nullptr) {
        OktDisposeDialog(dialog);
        return;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const int16_t at = OktLAddRow(1, int16_t(i), g_load_list);
        // The cell holds the characters without the length byte, so the length is passed
        // separately.
        OktLSetCell(names[i].data() + 1, names[i][0], OktCell{at, 0}, g_load_list);
    }
    OktLSetDrawingMode(true, g_load_list);
    // The item is disabled so that a click in the list does not end a pass of the modal loop;
    // load_filter handles those clicks.
    OktSetDialogItem(dialog, kLoadItemList, kOktUserItem | kOktItemDisable, &draw_load_list, &box);
    show_buttons(dialog);
    OktShowWindow(dialog);
    OktSetPort(OktGetDialogPort(dialog));
    int16_t item = 0;
    do {
        OktModalDialog(load_filter, &item);
    } while (item != kItemOk && item != kItemCancel && item != kLoadItemClose && item >= 0);
    Name chosen{};
    OktCell cell{0, 0};
    const bool load = item == kItemOk && OktLGetSelect(true, &cell, g_load_list);
    if (load) {
        // Goes in as the room available and comes back as the cell's length. A name of five
        // characters makes chosen[0] 5, restoring the form the lookup needs.
        int16_t length = 255;
        OktLGetCell(chosen.data() + 1, &length, cell, g_load_list);
        chosen[0] = uint8_t(length);
    }
    // The list lives in the dialog's window, so it goes first, after the chosen name has been
    // copied out.
    OktLDispose(g_load_list);
    g_load_list = nullptr;
    OktDisposeDialog(dialog);
    if (load && !kromble_load_named_formula(chosen.data()))
        OktSysBeep(1);
}
