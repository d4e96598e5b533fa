// The standard-file dialogs on screen: the list of the folder shown, the
// folder pop-up, the name field and type menu of the save dialog, and what
// the user's clicks, keys and the caller's hook make of them.
#include "platform/okt_stdfile_internal.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/okt_alerts.h"
#include "platform/okt_colors.h"
#include "platform/okt_controls.h"
#include "platform/okt_events.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_lists.h"
#include "platform/okt_menus.h"
#include "platform/okt_modal_place.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_sound.h"
#include "platform/okt_textedit.h"
#include "platform/okt_windows.h"

namespace okt_stdfile_internal {

namespace {

constexpr int16_t kReplaceAlert = 1612;
// The alert saying why a typed name was not taken, and its reasons.
constexpr int16_t kRefusedAlert = 1615;
enum RefusalReason : int16_t { kNoName = 1, kNoSuchFolder = 2, kNotAName = 3 };
// The layer's list definition for the file list, and the menus of the two
// pop-ups: ids of the layer's own, apart from the program's.
constexpr int16_t kFileListDefinition = -1610;
constexpr int16_t kFolderMenu = -16100;
constexpr int16_t kTypeMenu = -16101;
// The list's scroll bar stands inside the list item at its right.
constexpr int16_t kScrollBarWidth = 16;
// A cell: its kind, then the name.
enum CellKind : uint8_t { kFileCell, kFolderCell, kDimmedCell };
constexpr int16_t kGlyphWidth = 12;
constexpr int16_t kCellMargin = 4;

void fore(uint32_t rgb)
{
    const OktRGBColor c{uint16_t(((rgb >> 16) & 0xFF) * 257), uint16_t(((rgb >> 8) & 0xFF) * 257),
                        uint16_t((rgb & 0xFF) * 257)};
    OktRGBForeColor(&c);
}

// A folder: a box with a tab on its top left.
void draw_folder_glyph(const OktRect& cell)
{
    const int16_t left = int16_t(cell.left + kCellMargin);
    const int16_t middle = int16_t((cell.top + cell.bottom) / 2);
    const OktRect body{int16_t(middle - 3), left, int16_t(middle + 5), int16_t(left + kGlyphWidth)};
    const OktRect tab{int16_t(middle - 5), left, int16_t(middle - 2), int16_t(left + 5)};
    fore(0xE0C060);
    OktPaintRect(&body);
    OktPaintRect(&tab);
    fore(0x806020);
    OktFrameRect(&body);
}

// The file list's cells: a folder glyph before folders' names; the names of
// files the save dialog shows but does not take are grey.
void draw_cell(int16_t message, bool selected, const OktRect* r, OktCell, const uint8_t* data, int16_t length,
               OktList*)
{
    if (message != kOktListDrawMsg && message != kOktListHiliteMsg)
        return;
    OktEraseRect(r);
    if (length < 1)
        return;
    if (data[0] == kFolderCell)
        draw_folder_glyph(*r);
    OktFontInfo font;
    OktGetFontInfo(&font);
    fore(data[0] == kDimmedCell ? 0x808080 : 0x000000);
    OktMoveTo(int16_t(r->left + 2 * kCellMargin + kGlyphWidth), int16_t(r->top + font.ascent));
    OktDrawText(data + 1, 0, int16_t(length - 1));
    fore(0x000000);
    if (selected)
        OktInvertRect(r);
}

class FileDialog;
// The innermost file dialog shown; each keeps the one it was opened over (a
// hook may open another).
FileDialog* g_shown = nullptr;

class FileDialog {
  public:
    explicit FileDialog(const DialogRequest& request)
        : request_(request), choice_(request.menuChoice), saved_(g_shown)
    {
        g_shown = this;
    }
    ~FileDialog()
    {
        OktLDispose(list_);
        OktDisposeDialog(dialog_);
        OktDisposeMenu(folderMenu_);
        OktDisposeMenu(typeMenu_);
        g_shown = saved_;
    }
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Makes the dialog and its parts: false when the template cannot be
    // made or lacks the standard items.
    bool open()
    {
        dialog_ = OktGetNewDialog(request_.templateID, nullptr, kOktDialogInFront);
        if (!dialog_ || !standard_items())
            return false;
        folderMenu_ = OktNewMenu(kFolderMenu, nullptr);
        if (!folderMenu_ || !make_list())
            return false;
        set_text(kOktSFPromptItem, request_.prompt);
        if (request_.save && !set_up_save())
            return false;
        show(start_place());
        return true;
    }

    // Runs until the user chooses or cancels.
    void run(OktFileReply* reply)
    {
        reply_ = reply;
        act(hooked(kOktSFHookFirstCall));
        OktPlaceModalWindow(dialog_, request_.where);
        OktShowWindow(dialog_);
        while (!done_) {
            int16_t item = 0;
            OktModalDialog(&FileDialog::filter, &item);
            if (item == kOktSFListItem)
                listed_click();
            act(hooked(item));
            // A double click opens what it hit, as Open would.
            if (item == kOktSFListItem && doubleClick_ && !done_)
                act(hooked(kOktSFOpenItem));
        }
        remember_place(place_);
    }

    // The file dialog shown in `dialog`, or null.
    static FileDialog* of(const OktDialogRecord* dialog)
    {
        FileDialog* d = g_shown;
        while (d && d->dialog_ != dialog)
            d = d->saved_;
        return d;
    }

    bool selected_file(OktFileSpec* spec) const
    {
        if (selected_ < 0 || entries_[size_t(selected_)].folder)
            return false;
        const CountedName name = counted(entries_[size_t(selected_)].name);
        spec->volume = place_.volume;
        spec->parID = place_.dirID;
        std::memcpy(spec->name, name.data(), size_t(name[0]) + 1);
        return true;
    }

    Place shown() const { return place_; }

  private:
    OktControl* control_of(int16_t item) const
    {
        OktHandle handle = nullptr;
        OktGetDialogItem(dialog_, item, nullptr, &handle, nullptr);
        return reinterpret_cast<OktControl*>(handle);
    }

    OktRect rect_of(int16_t item) const
    {
        OktRect r;
        OktGetDialogItem(dialog_, item, nullptr, nullptr, &r);
        return r;
    }

    bool is_kind(int16_t item, int16_t kind) const
    {
        int16_t type = 0;
        OktGetDialogItem(dialog_, item, &type, nullptr, nullptr);
        return (type & ~kOktItemDisable) == kind;
    }

    bool standard_items() const
    {
        const bool shared =
            is_kind(kOktSFOpenItem, kOktButtonItem) && is_kind(kOktSFCancelItem, kOktButtonItem) &&
            is_kind(kOktSFPromptItem, kOktStaticTextItem) && is_kind(kOktSFFolderItem, kOktControlItem) &&
            is_kind(kOktSFListItem, kOktUserItem);
        return shared && (!request_.save || (is_kind(kOktSFNameItem, kOktEditTextItem) &&
                                             is_kind(kOktSFTypeMenuItem, kOktControlItem)));
    }

    void set_text(int16_t item, const uint8_t* text)
    {
        static const uint8_t kEmpty[1] = {0};
        OktHandle handle = nullptr;
        OktGetDialogItem(dialog_, item, nullptr, &handle, nullptr);
        OktSetDialogItemText(handle, text ? text : kEmpty);
    }

    std::string field_text() const
    {
        OktHandle handle = nullptr;
        OktGetDialogItem(dialog_, kOktSFNameItem, nullptr, &handle, nullptr);
        uint8_t text[256];
        OktGetDialogItemText(handle, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }

    bool make_list()
    {
        OktSetListDefProc(kFileListDefinition, &draw_cell);
        const OktRect item = rect_of(kOktSFListItem);
        const OktRect view{int16_t(item.top + 1), int16_t(item.left + 1), int16_t(item.bottom - 1),
                           int16_t(item.right - kScrollBarWidth)};
        const OktRect bounds{0, 0, 0, 1};
        OktSetNextListFlags(kOktLOnlyOne);
        list_ =
            OktLNew(&view, &bounds, OktPoint{0, 0}, kFileListDefinition, dialog_, false, false, false, true);
        if (!list_)
            return false;
        OktSetDialogItem(dialog_, kOktSFListItem, kOktUserItem, &FileDialog::draw_list, &item);
        return true;
    }

    // The save dialog's name and type menu.
    bool set_up_save()
    {
        set_text(kOktSFNameItem, request_.defaultName);
        OktSelectDialogItemText(dialog_, kOktSFNameItem, 0, kOktTEMaxText);
        if (request_.menuTypes.empty()) {
            OktHideDialogItem(dialog_, kOktSFTypeMenuItem);
            return true;
        }
        typeMenu_ = OktNewMenu(kTypeMenu, nullptr);
        if (!typeMenu_)
            return false;
        for (uint32_t type : request_.menuTypes)
            append_item(typeMenu_, type_name(type));
        OktSetControlPopupMenu(control_of(kOktSFTypeMenuItem), typeMenu_, int16_t(choice_ + 1));
        return true;
    }

    // A type as the menu names it: the file-type table's name, else its code.
    static std::string type_name(uint32_t type)
    {
        for (const OktFileTypeEntry* e = OktGetFileTypeTable(); e && e->type != 0; ++e)
            if (e->type == type && e->name[0] != 0)
                return std::string(e->name, strnlen(e->name, sizeof e->name));
        return std::string{char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
    }

    // Appends an item named `text` as it is (no menu metacharacters).
    static void append_item(OktMenuHandle menu, const std::string& text)
    {
        static const uint8_t kPlaceholder[] = {1, 'x'};
        OktAppendMenu(menu, kPlaceholder);
        OktSetMenuItemText(menu, OktCountMenuItems(menu), counted(text).data());
    }

    // Shows the folder at `place`: its list and its pop-up. A folder that
    // cannot be listed is refused with a beep, unless nothing is shown yet.
    void show(Place place)
    {
        std::vector<Entry> entries;
        std::vector<Step> chain;
        const FileTypes files = request_.save ? FileTypes{} : request_.files;
        if (list_folder(place, files, &entries) != kOktNoErr || folder_chain(place, &chain) != kOktNoErr) {
            if (!chain_.empty()) {
                OktSysBeep(1);
                return;
            }
            entries.clear();
        }
        place_ = place;
        entries_ = std::move(entries);
        chain_ = std::move(chain);
        fill_list();
        fill_folder_menu();
        select(-1);
    }

    void fill_list()
    {
        OktLSetDrawingMode(false, list_);
        OktLDelRow(0, 0, list_);
        OktLAddRow(int16_t(entries_.size()), 0, list_);
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            std::vector<uint8_t> cell(1 + e.name.size());
            cell[0] = e.folder ? kFolderCell : (request_.save ? kDimmedCell : kFileCell);
            std::memcpy(cell.data() + 1, e.name.data(), e.name.size());
            OktLSetCell(cell.data(), int16_t(cell.size()), OktCell{int16_t(i), 0}, list_);
        }
        OktLSetDrawingMode(true, list_);
        redraw_list();
    }

    // The pop-up lists the folders from the one shown up to the top.
    void fill_folder_menu()
    {
        while (OktCountMenuItems(folderMenu_) > 0)
            OktDeleteMenuItem(folderMenu_, 1);
        for (size_t i = chain_.size(); i-- > 0;)
            append_item(folderMenu_, chain_[i].name);
        OktControl* popup = control_of(kOktSFFolderItem);
        OktSetControlPopupMenu(popup, folderMenu_, 1);
        OktDraw1Control(popup);
    }

    void redraw_list()
    {
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        OktSetPort(dialog_);
        draw_list(dialog_, kOktSFListItem);
        OktSetPort(saved);
    }

    // The list item: a frame round the cells and the scroll bar.
    static void draw_list(OktDialogRecord* dialog, int16_t item)
    {
        const FileDialog* d = of(dialog);
        if (!d || !d->list_)
            return;
        const OktRect r = d->rect_of(item);
        OktFrameRect(&r);
        OktEraseRect(&d->list_->rView);
        OktLUpdate(nullptr, d->list_);
    }

    // The entry selected (-1: none) after a change of the list's selection;
    // the hook hears of every change.
    void select(int16_t index)
    {
        if (index >= 0 && request_.save && !entries_[size_t(index)].folder) {
            OktLSetSelect(false, OktCell{index, 0}, list_);
            index = -1;
        }
        if (!request_.save)
            OktHiliteControl(control_of(kOktSFOpenItem),
                             index >= 0 ? kOktControlActive : kOktControlInactive);
        if (index == selected_)
            return;
        selected_ = index;
        act(hooked(kOktSFHookSelection));
    }

    void listed_click()
    {
        OktCell cell{0, 0};
        select(OktLGetSelect(true, &cell, list_) ? cell.v : int16_t(-1));
    }

    int16_t hooked(int16_t item) { return request_.hook ? request_.hook(item, dialog_) : item; }

    void act(int16_t item)
    {
        switch (item) {
        case kOktSFOpenItem:
            request_.save ? save_pressed() : open_pressed();
            return;
        case kOktSFCancelItem:
            done_ = true;
            return;
        case kOktSFFolderItem:
            folder_chosen();
            return;
        case kOktSFTypeMenuItem:
            if (request_.save && typeMenu_)
                choice_ = size_t(OktGetControlValue(control_of(kOktSFTypeMenuItem)) - 1);
            return;
        default:
            return;
        }
    }

    void folder_chosen()
    {
        const int16_t value = OktGetControlValue(control_of(kOktSFFolderItem));
        if (value >= 1 && size_t(value) <= chain_.size())
            show(chain_[chain_.size() - size_t(value)].place);
    }

    void enter(const std::string& name) { enter_in(place_, name); }

    void enter_in(Place place, const std::string& name)
    {
        Place inside;
        if (enter_folder(place, name, &inside) != kOktNoErr) {
            OktSysBeep(1);
            return;
        }
        show(inside);
    }

    void open_pressed()
    {
        if (selected_ < 0)
            return;
        const Entry& e = entries_[size_t(selected_)];
        if (e.folder)
            enter(e.name);
        else if (names_file(place_, e.name))
            accept(e.name, e.type);
        else
            OktSysBeep(1); // gone since it was listed, or shown with "?"
    }

    // A name with a '/' is a path to save under (absolute, or relative to
    // the folder shown); one that ends in '/' shows its folder.
    void save_pressed()
    {
        const std::string typed = field_text();
        Place place = place_;
        std::string name = typed;
        if (typed.find('/') != std::string::npos) {
            const OktErr err = split_typed_path(place_, typed, &place, &name);
            if (err != kOktNoErr) {
                const size_t slash = typed.find_last_of('/');
                refuse_name(err == kOktFolderNotFound ? kNoSuchFolder : kNotAName,
                            err == kOktFolderNotFound ? typed.substr(0, slash == 0 ? 1 : slash) : typed);
                return;
            }
            if (name.empty()) {
                set_text(kOktSFNameItem, nullptr);
                show(place);
                return;
            }
        }
        switch (judge_save_name(place, name)) {
        case SaveVerdict::kSave:
            accept_in(place, name);
            return;
        case SaveVerdict::kAskToReplace:
            if (replace_confirmed(name))
                accept_in(place, name);
            else
                OktSelectDialogItemText(dialog_, kOktSFNameItem, 0, kOktTEMaxText);
            return;
        case SaveVerdict::kEnterFolder:
            set_text(kOktSFNameItem, nullptr);
            enter_in(place, name);
            return;
        case SaveVerdict::kRefuse:
            refuse_name(name.empty() ? kNoName : kNotAName, name);
            return;
        }
    }

    // Saves as `name` in `place`, which the dialog then ends in.
    void accept_in(Place place, const std::string& name)
    {
        place_ = place;
        accept(name, save_type(name));
    }

    // Says why the name typed was not taken, then offers the field again.
    void refuse_name(RefusalReason reason, const std::string& typed)
    {
        uint8_t format[256];
        OktGetIndString(format, kRefusedAlert, reason);
        std::string text(reinterpret_cast<const char*>(format + 1), format[0]);
        if (const size_t at = text.find("^1"); at != std::string::npos)
            text.replace(at, 2, typed);
        OktParamText(counted(text).data(), nullptr, nullptr, nullptr);
        if (OktStopAlert(kRefusedAlert, nullptr) < 1)
            OktSysBeep(1); // the alert's resource is missing: a beep says it all the same
        OktParamText(nullptr, nullptr, nullptr, nullptr);
        OktSelectDialogItemText(dialog_, kOktSFNameItem, 0, kOktTEMaxText);
    }

    uint32_t save_type(const std::string& name) const
    {
        return request_.menuTypes.empty() ? type_for_name(name) : request_.menuTypes[choice_];
    }

    static bool replace_confirmed(const std::string& name)
    {
        const CountedName text = counted(name);
        OktParamText(text.data(), nullptr, nullptr, nullptr);
        const int16_t answer = OktCautionAlert(kReplaceAlert, nullptr);
        OktParamText(nullptr, nullptr, nullptr, nullptr);
        return answer == kOktSFOpenItem;
    }

    void accept(const std::string& name, uint32_t type)
    {
        if (!fill_reply(place_, name, type, reply_)) {
            OktSysBeep(1);
            return;
        }
        done_ = true;
    }

    // Clicks in the list go to it; the rest to the caller's filter.
    static bool filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
    {
        FileDialog* d = of(dialog);
        if (!d)
            return false;
        if (event->what == kOktMouseDown) {
            const OktPoint local = OktGlobalToLocalIn(dialog, event->where);
            const OktRect r = d->rect_of(kOktSFListItem);
            if (OktPtInRect(local, &r)) {
                d->doubleClick_ = OktLClick(local, event->modifiers, d->list_);
                *item = kOktSFListItem;
                return true;
            }
        }
        return d->request_.filter && d->request_.filter(dialog, event, item);
    }

    const DialogRequest& request_;
    size_t choice_;
    FileDialog* saved_;
    OktDialogRecord* dialog_ = nullptr;
    OktList* list_ = nullptr;
    OktMenuHandle folderMenu_ = nullptr;
    OktMenuHandle typeMenu_ = nullptr;
    Place place_;
    std::vector<Entry> entries_;
    std::vector<Step> chain_;
    int16_t selected_ = -1;
    bool doubleClick_ = false;
    bool done_ = false;
    OktFileReply* reply_ = nullptr;
};

} // namespace

void run_file_dialog(const DialogRequest& request, OktFileReply* reply)
{
    FileDialog dialog(request);
    if (dialog.open())
        dialog.run(reply);
}

bool selected_file(OktDialogRecord* dialog, OktFileSpec* spec)
{
    const FileDialog* d = FileDialog::of(dialog);
    return d && d->selected_file(spec);
}

bool shown_folder(OktDialogRecord* dialog, Place* place)
{
    const FileDialog* d = FileDialog::of(dialog);
    if (!d)
        return false;
    *place = d->shown();
    return true;
}

} // namespace okt_stdfile_internal
