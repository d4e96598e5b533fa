// platform/okt_print_dialog.cpp: the job and page setup dialogs.
//
// A job dialog template numbers its items 1, 2 ...; its 'DLID' resource of the
// same id gives each item's control id, which is what the program's hook
// procedure and the standard items go by.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/okt_controls.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_menus.h"
#include "platform/okt_modal_place.h"
#include "platform/okt_print.h"
#include "platform/okt_print_queues.h"
#include "platform/okt_resources.h"
#include "platform/okt_startup.h"
#include "platform/okt_stdfile.h"
#include "platform/okt_windows.h"

namespace {

// The printer pop-up's menu (apart from the program's menus).
constexpr int16_t kPrinterMenuId = -16110;
// The style dialog's items.
enum : int16_t { kStyleOk = 1, kStyleCancel = 2, kStyleFirstPaper = 3 };

// The control ids of the open job dialog's items, by item.
struct JobDialog {
    // Null except while run_job_dialog has its dialog open; item_of compares against it to decide
    // whether an id needs translating.
    OktDialogRecord* dialog = nullptr;
    // Index 0 belongs to item 1, hence the one added in item_of and subtracted in id_of.
    std::vector<int16_t> ids;
};
// There is one slot, so control ids can be looked up for a single job dialog at a time.
JobDialog g_open;

std::vector<int16_t> item_ids(int16_t dialog_id)
{
    std::vector<int16_t> ids;
    OktHandle data = OktGetResource(kOktDialogItemIdsType, dialog_id);
    if (data == nullptr || *data == nullptr)
        return ids;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*data);
    // Each id takes two bytes; an odd byte at the end is dropped.
    const int32_t n = OktGetHandleSize(data) / 2;
    // The ids are read high byte first whatever the host's order: 0x04 0x73 gives 1139, the
    // printer pop-up.
    for (int32_t i = 0; i < n; ++i)
        ids.push_back(int16_t(uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1])));
    return ids;
}

int16_t item_of(OktDialogRecord* dialog, int16_t id)
{
    if (dialog != g_open.dialog)
        return id; // a dialog of plain item numbers
    const auto at = std::find(g_open.ids.begin(), g_open.ids.end(), id);
    // Item numbers start at 1, which leaves 0 to mean not found. With ids 1, 2, 1139 the id 1139
    // gives item 3; a repeated id gives its first item.
    return at == g_open.ids.end() ? 0 : int16_t(at - g_open.ids.begin() + 1);
}

int16_t id_of(int16_t item)
{
    // The reverse of item_of. An item without an entry comes back as it is, so item 0 is still 0
    // when run_job_dialog tests for it.
    return item >= 1 && size_t(item) <= g_open.ids.size() ? g_open.ids[size_t(item) - 1] : item;
}

OktControl* control_of(OktDialogRecord* dialog, int16_t item)
{
    int16_t type = 0;
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, &type, &handle, nullptr);
    // The disable bit is removed first, so a disabled control is still found.
    const int16_t kind = int16_t(type & ~kOktItemDisable);
    // For a type outside the control range the item's handle is not taken for a control, and
    // callers get null.
    return kind >= kOktButtonItem && kind <= kOktControlItem ? reinterpret_cast<OktControl*>(handle)
                                                             : nullptr;
}

std::string item_text(OktDialogRecord* dialog, int16_t item)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, nullptr, &handle, nullptr);
    // Zeroed so that an item without a handle reads as a counted string of length 0.
    uint8_t text[256] = {};
    if (handle != nullptr)
        OktGetDialogItemText(handle, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void set_item_text(OktDialogRecord* dialog, int16_t item, const std::string& text)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, nullptr, &handle, nullptr);
    uint8_t counted[256];
    // The length has to fit one byte, so text beyond 255 characters is cut.
    counted[0] = uint8_t(std::min<size_t>(255, text.size()));
    std::memcpy(counted + 1, text.data(), counted[0]);
    if (handle != nullptr)
        OktSetDialogItemText(handle, counted);
}

std::vector<uint8_t> counted(const std::string& text)
{
    // The vector owns the bytes. Callers pass data() of the temporary straight into a call, which
    // is valid only until that full expression ends.
    std::vector<uint8_t> out(1 + std::min<size_t>(255, text.size()));
    out[0] = uint8_t(out.size() - 1);
    std::memcpy(out.data() + 1, text.data(), out[0]);
    return out;
}

int16_t page_number(const std::string& text, int16_t low, int16_t high)
{
    // Text without a number reads as 0 and is then raised to low: for 1 to 9999, an empty field
    // gives 1 and 12000 gives 9999. The std::max keeps the bounds in order when high is below low,
    // as std::clamp requires.
    const long n = std::strtol(text.c_str(), nullptr, 10);
    return int16_t(std::clamp<long>(n, low, std::max(low, high)));
}

// The destination picked: a queue of the list, or a file the user names.
bool choose_destination(int16_t choice, const std::vector<std::string>& queues)
{
    // Choices are menu item numbers, starting at 1. With two queues, 1 and 2 pick a queue and 3,
    // the file entry after them, goes on to ask for a name.
    if (choice >= 1 && size_t(choice) <= queues.size()) {
        OktPrSetDestination({false, queues[size_t(choice) - 1]});
        return true;
    }
    OktFileReply reply;
    OktSFPutFile(OktPoint{80, 80}, counted("Print to file:").data(), counted("Print.ps").data(), nullptr,
                 &reply);
    // False makes accept fail, which leaves the job dialog open for another choice.
    if (!reply.good)
        return false;
    char path[1024];
    if (OktGetFullPath(reply.vRefNum, 0, reply.fName, path, sizeof path) != 0)
        return false;
    OktPrSetDestination({true, path});
    return true;
}

// Reads the pages and the printer of an accepted dialog.
bool accept(OktDialogRecord* dialog, OktPrintDialogRecord& pd, OktPrintRecord* record,
            const std::vector<std::string>& queues)
{
    OktControl* printer = control_of(dialog, item_of(dialog, kOktPdItemPrinter));
    // A dialog without a printer pop-up counts as having the file entry chosen, one past the last
    // queue.
    const int16_t choice = printer != nullptr ? OktGetControlValue(printer) : int16_t(queues.size() + 1);
    // This goes first so that backing out of the file dialog leaves pd and the record untouched.
    if (!choose_destination(choice, queues))
        return false;
    // kOktPdNoPageNums overrides the button, so the job then covers all pages.
    if (OktPrIsDlgButtonChecked(dialog, kOktPdItemPages) && (pd.flags & kOktPdNoPageNums) == 0) {
        pd.flags |= kOktPdPageNums;
        pd.from_page =
            page_number(item_text(dialog, item_of(dialog, kOktPdItemFrom)), pd.min_page, pd.max_page);
        // The first page is the lower bound here, so 5 to 3 becomes 5 to 5 and the range cannot
        // run backwards.
        pd.to_page = page_number(item_text(dialog, item_of(dialog, kOktPdItemTo)), pd.from_page, pd.max_page);
        record->first_page = pd.from_page;
        record->last_page = pd.to_page;
    } else {
        pd.flags &= ~kOktPdPageNums;
        record->first_page = 1;
        record->last_page = kOktPrAllPages;
    }
    return true;
}

bool run_job_dialog(OktPrintDialogRecord& pd, OktPrintRecord* record)
{
    const bool templated = (pd.flags & kOktPdEnablePrintTemplate) != 0;
    const int16_t id = templated ? pd.template_id : kOktPrJobDialogId;
    OktDialogRecord* dialog = OktGetNewDialog(id, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    // This must precede the calls below, which find their items by control id through g_open.
    g_open = JobDialog{dialog, item_ids(id)};
    // The same list builds the menu, picks its current item and is indexed by accept. Fetching it
    // again in between could make an item number mean another queue.
    const std::vector<std::string> queues = OktPrQueues();
    OktMenuHandle menu = OktPrQueueMenu(queues);
    if (menu != nullptr)
        OktSetPopupItemMenu(dialog, item_of(dialog, kOktPdItemPrinter), menu, OktPrChosenQueueItem(queues));
    OktPrCheckRadioButton(dialog, kOktPdItemAll, kOktPdItemPages, kOktPdItemAll);
    OktPrShowDlgItem(dialog, kOktPdItemSelection, (pd.flags & kOktPdNoSelection) == 0);
    // The fields and buttons get their starting values before the hook's init message, so what the
    // hook sets then is not overwritten.
    set_item_text(dialog, item_of(dialog, kOktPdItemFrom), std::to_string(pd.min_page));
    set_item_text(dialog, item_of(dialog, kOktPdItemTo), std::to_string(pd.max_page));
    // The procedure counts only when its flag is set, even if the field is filled in.
    const OktPrintHookProc proc = (pd.flags & kOktPdEnablePrintHook) != 0 ? pd.hook : nullptr;
    if (proc != nullptr)
        (void)proc(dialog, kOktWmInitDialog, 0, reinterpret_cast<intptr_t>(&pd));
    OktPlaceModalWindow(dialog, OktPoint{});
    OktShowWindow(dialog);
    OktModalFilterProc filter = nullptr;
    OktGetStdFilterProc(&filter);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(filter, &item);
        const int16_t hit = id_of(item);
        if (hit == kOktPdItemOk) {
            if (accept(dialog, pd, record, queues)) {
                accepted = true;
                break;
            }
            // The dialog stays up when no destination came of it, and the hook is not told of this
            // OK.
            continue;
        }
        // Item 0 ends the loop as a cancel does.
        if (hit == kOktPdItemCancel || item == 0)
            break;
        // The radio buttons change before the hook is called, so it reads the new state.
        if (hit >= kOktPdItemAll && hit <= kOktPdItemPages)
            OktPrCheckRadioButton(dialog, kOktPdItemAll, kOktPdItemPages, hit);
        if (proc != nullptr)
            (void)proc(dialog, kOktWmCommand, uintptr_t(uint16_t(hit)), 0);
    }
    // Cleared before the dialog goes, since a later dialog at the same address would otherwise
    // have its item numbers looked up as control ids.
    g_open = JobDialog{};
    OktDisposeDialog(dialog);
    // The menu is disposed of here, after the dialog whose pop-up was given it.
    if (menu != nullptr)
        OktDisposeMenu(menu);
    return accepted;
}

} // namespace

OktMenuHandle OktPrQueueMenu(const std::vector<std::string>& queues)
{
    OktMenuHandle menu = OktNewMenu(kPrinterMenuId, counted("Printer").data());
    if (menu == nullptr)
        return nullptr;
    for (const std::string& q : queues) {
        // The menu's own metacharacters stay text.
        std::string name = q;
        // The test for 0 is needed because strchr also finds the string's terminator. Only the
        // displayed name changes: a queue a/b shows as "a b", while choose_destination takes the
        // real name from the list.
        std::replace_if(
            name.begin(), name.end(), [](char c) { return c != 0 && std::strchr(";^!<(/\r", c) != nullptr; },
            ' ');
        OktAppendMenu(menu, counted(name).data());
    }
    // Appended last, so its item number is the queue count plus one, which OktPrChosenQueueItem
    // and accept rely on.
    OktAppendMenu(menu, counted("PostScript File").data());
    return menu;
}

int16_t OktPrChosenQueueItem(const std::vector<std::string>& queues)
{
    const OktPrDestination& d = OktPrGetDestination();
    if (!d.to_file) {
        const auto at = std::find(queues.begin(), queues.end(), d.name);
        if (at != queues.end())
            return int16_t(at - queues.begin() + 1);
    }
    // A file destination and a queue no longer in the list both select the file entry.
    return int16_t(queues.size() + 1);
}

int16_t OktPrDlgItemOf(OktDialogRecord* dialog, int16_t id)
{
    return item_of(dialog, id);
}

void OktPrCheckDlgButton(OktDialogRecord* dialog, int16_t id, bool checked)
{
    if (OktControl* c = control_of(dialog, item_of(dialog, id)))
        OktSetControlValue(c, checked ? 1 : 0);
}

bool OktPrIsDlgButtonChecked(OktDialogRecord* dialog, int16_t id)
{
    OktControl* c = control_of(dialog, item_of(dialog, id));
    // An id without a control reads as unchecked.
    return c != nullptr && OktGetControlValue(c) != 0;
}

void OktPrCheckRadioButton(OktDialogRecord* dialog, int16_t first, int16_t last, int16_t id)
{
    // The range is one of control ids, not item numbers; ids that have no control are passed over.
    for (int16_t i = first; i <= last; ++i)
        OktPrCheckDlgButton(dialog, i, i == id);
}

void OktPrShowDlgItem(OktDialogRecord* dialog, int16_t id, bool shown)
{
    const int16_t item = item_of(dialog, id);
    if (item == 0)
        return;
    if (shown)
        OktShowDialogItem(dialog, item);
    else
        OktHideDialogItem(dialog, item);
}

bool OktPrDlgItemShown(OktDialogRecord* dialog, int16_t id)
{
    OktRect box{};
    OktGetDialogItem(dialog, item_of(dialog, id), nullptr, nullptr, &box);
    // Hiding is judged by position: an item whose left edge has reached kOktHiddenItemLeft is
    // hidden. A box still all zero also counts as not shown.
    return box.left < kOktHiddenItemLeft && box != OktRect{};
}

void OktPrEnableDlgItem(OktDialogRecord* dialog, int16_t id, bool enabled)
{
    const int16_t item = item_of(dialog, id);
    int16_t type = 0;
    OktHandle handle = nullptr;
    OktRect box{};
    OktGetDialogItem(dialog, item, &type, &handle, &box);
    // A type of 0 alone does not count as a missing item; the box must be empty too.
    if (type == 0 && box == OktRect{})
        return;
    const int16_t kind = int16_t(type & ~kOktItemDisable);
    // The handle and box just read are written back unchanged, so only the disable bit differs.
    OktSetDialogItem(dialog, item, int16_t(enabled ? kind : kind | kOktItemDisable), handle, &box);
    // The item's disable bit and the control's highlight are separate states, so both are set.
    if (OktControl* c = control_of(dialog, item))
        OktHiliteControl(c, enabled ? 0 : 255);
}

bool OktPrDlgItemEnabled(OktDialogRecord* dialog, int16_t id)
{
    int16_t type = 0;
    OktGetDialogItem(dialog, item_of(dialog, id), &type, nullptr, nullptr);
    return (type & kOktItemDisable) == 0;
}

bool OktPrJobDialogWithHook(OktHandle record, OktPrintDialogHookProc hook)
{
    if (record == nullptr || *record == nullptr || OktGetHandleSize(record) < kOktPrintRecordSize) {
        OktPrSetError(kOktPrNotAvailable);
        return false;
    }
    OktPrintDialogRecord pd;
    // The widest range is set before the hook's first call, so the hook can narrow it and the
    // dialog then shows its limits.
    pd.min_page = 1;
    pd.max_page = kOktPrAllPages;
    if (hook != nullptr)
        hook(1, 0, 0, &pd);
    const bool accepted = run_job_dialog(pd, reinterpret_cast<OktPrintRecord*>(*record));
    // The closing call also comes after a cancel or a dialog that could not be made, so each
    // opening call is paired with one.
    if (hook != nullptr)
        hook(0, accepted ? 1 : 0, 0, &pd);
    return accepted;
}

bool OktPrJobDialog(OktHandle record)
{
    const OktStartupRecord* start = OktStartupRecordInUse();
    return OktPrJobDialogWithHook(record, start != nullptr ? start->printDialogHook : nullptr);
}

bool OktPrStlDialog(OktHandle record)
{
    if (record == nullptr || *record == nullptr || OktGetHandleSize(record) < kOktPrintRecordSize)
        return false;
    OktDialogRecord* dialog = OktGetNewDialog(kOktPrStyleDialogId, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    auto* r = reinterpret_cast<OktPrintRecord*>(*record);
    // Kinds map to items by an offset of 3, so A4, kind 1, is item 4. A kind past the table is
    // shown as the last one, Legal.
    int16_t paper = int16_t(kStyleFirstPaper + std::min<int>(r->paper_kind, kOktPaperKinds - 1));
    // Every button is set from `paper` on each call, so the one chosen before is cleared.
    const auto mark = [&] {
        for (int16_t i = 0; i < kOktPaperKinds; ++i)
            if (OktControl* c = control_of(dialog, int16_t(kStyleFirstPaper + i)))
                OktSetControlValue(c, kStyleFirstPaper + i == paper ? 1 : 0);
    };
    mark();
    OktPlaceModalWindow(dialog, OktPoint{});
    OktShowWindow(dialog);
    OktModalFilterProc filter = nullptr;
    OktGetStdFilterProc(&filter);
    // Declared outside the loop because the item that ended it decides the result below.
    int16_t item = 0;
    for (;;) {
        OktModalDialog(filter, &item);
        if (item == kStyleOk || item == kStyleCancel || item == 0)
            break;
        if (item >= kStyleFirstPaper && item < kStyleFirstPaper + int(kOktPaperKinds)) {
            paper = item;
            mark();
        }
    }
    OktDisposeDialog(dialog);
    if (item != kStyleOk)
        return false;
    // The record is first changed here, so a cancel leaves it as it was. Its resolutions stay, and
    // the rectangles are worked out again for the new paper.
    OktPrSetPaper(r, uint8_t(paper - kStyleFirstPaper));
    return true;
}
