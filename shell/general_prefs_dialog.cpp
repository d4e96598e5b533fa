// shell/general_prefs_dialog.cpp: the general page (dialog 21) and the
// option-bits page (dialog 53) of the preferences, over one working copy.
#include "shell/general_prefs_page.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_theme.h"
#include "platform/plat_file.h"
#include "shell/app_startup.h"
#include "shell/cursor_feedback.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_support.h"
#include "shell/dialogkit_services.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/preferences_dialog.h"
#include "shell/prefs_page_frame.h"
#include "toolkit/counted_string.h"
#include "toolkit/qz_volume.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kCursorMode1 = 1; // the setting of item 27
constexpr int16_t kCursorSide = 16;
// The number fields' ranges, items 56 to 58.
constexpr int16_t kGeneralNumberMin[3] = {1, 1, 1};
constexpr int16_t kGeneralNumberMax[3] = {10, 10, 100};

// The folder pop-up's volumes, with the menu that lists them; the menu
// outlives the page's bindings.
struct VolumeChoice {
    std::vector<std::string> names;
    OktMenuHandle menu = nullptr;
    int16_t chosen = 1; // the pop-up's variable: an index into names, 1-based
    // A copy would dispose of the same menu twice, so the struct is passed by reference. In
    // prefs_page_general it is declared before the bindings and the frame, and is therefore
    // destroyed after them.
    ~VolumeChoice()
    {
        if (menu != nullptr)
            OktDisposeMenu(menu);
    }
};

// The volumes a swap file can go on, as this user can write them.
std::vector<std::string> swap_volume_names()
{
    std::vector<std::string> names;
    std::unique_ptr<TQZVolumeIterator> walk(new_volume_iterator());
    std::unique_ptr<TQZVolume> volume(new_volume());
    // Without an iterator or a volume object the list is empty, and the pop-up can then offer only
    // the stored folder.
    if (walk == nullptr || volume == nullptr)
        return names;
    for (QZResult r = walk->First(volume.get()); r == kQZNoError; r = walk->Next(volume.get())) {
        const char* root = volume->name.Text();
        // Names longer than 255 bytes are left out because a menu item's text is a counted string.
        if (root == nullptr || *root == 0 || std::strlen(root) > 255)
            continue;
        if (volume_offered_for_swap(*volume, plat_file_check_access(root, 2) == 0))
            names.emplace_back(root);
    }
    return names;
}

// The menu of the names; the stored folder heads it when no volume is it, so
// that confirming the page keeps the folder in force.
void fill_volume_choice(VolumeChoice& choice, const char* stored)
{
    choice.names = swap_volume_names();
    // 0 marks the stored folder as not found. With "/tmp/" stored and the volumes "/" and
    // "/data/", the names become "/tmp/", "/", "/data/" and chosen is 1. An empty stored folder
    // adds nothing, and the first volume is chosen.
    choice.chosen = 0;
    for (std::size_t i = 0; i < choice.names.size(); ++i)
        if (choice.names[i] == stored) {
            choice.chosen = int16_t(i + 1);
            break;
        }
    if (choice.chosen == 0) {
        if (*stored != 0)
            choice.names.insert(choice.names.begin(), std::string(stored));
        choice.chosen = 1;
    }
    const uint8_t title[] = "\006Folder";
    choice.menu = OktNewMenu(kVolumeMenu, title);
    if (choice.menu == nullptr)
        return;
    // Item numbers are 16-bit, which sets the upper limit. Items follow the order of names, so the
    // pop-up's value minus 1 is an index into it.
    for (std::size_t i = 0; i < choice.names.size() && i < 32767; ++i) {
        // OktAppendMenu gives characters such as '/' a special meaning, and these names are paths.
        // A plain item is appended first and its text set afterwards, which takes every character
        // as it is.
        const uint8_t placeholder[] = "\x01x";
        OktAppendMenu(choice.menu, placeholder);
        uint8_t counted[256];
        cstr_to_pstr(choice.names[i].c_str(), counted);
        OktSetMenuItemText(choice.menu, int16_t(i + 1), counted);
    }
}

// An item without a control is passed over silently.
void set_control(OktDialogRecord* dialog, int16_t item, bool on)
{
    if (OktControl* control = dialog_item_control(dialog, item))
        OktSetControlValue(control, on ? 1 : 0);
}

void set_item_number(OktDialogRecord* dialog, int16_t item, int16_t value)
{
    // Sixteen bytes are ample: the longest 16-bit value, -32768, takes six characters and a
    // terminator.
    char digits[16];
    short_to_cstr(digits, value);
    uint8_t text[256];
    cstr_to_pstr(digits, text);
    OktSetDialogItemText(dialog_item_handle(dialog, item), text);
}

// ---- The general page

struct GeneralPage {
    OktDialogRecord* dialog = nullptr;
    GeneralPageRecord* record = nullptr;
    int16_t kind = 0;   // the cursor kind the radios 13 to 20 show, kept through mode 1
    bool roman = false; // the keyboard was switched to Roman for a number field
    // Holds a meaningful value only while roman is true.
    int16_t saved_script = 0;
};

// The page while it runs, for its item procedure.
GeneralPage* g_general_page = nullptr;

// Brings every cursor item into line with the record: the two mode radios, the visibility of the
// kind radios and the picture, and the picture itself. It is called after each change of
// cursor_setting.
void show_cursor_items(GeneralPage& page)
{
    OktDialogRecord* dialog = page.dialog;
    const bool mode1 = page.record->cursor_setting == kCursorMode1;
    set_control(dialog, kGeneralItemCursorKinds, !mode1);
    set_control(dialog, kGeneralItemCursorMode1, mode1);
    for (int16_t item = kGeneralItemFirstCursorKind; item <= kGeneralItemCursorImage; ++item) {
        if (mode1)
            OktHideDialogItem(dialog, item);
        else
            OktShowDialogItem(dialog, item);
    }
    if (mode1)
        OktHideDialogItem(dialog, kGeneralItemCursorKindsLabel);
    else
        OktShowDialogItem(dialog, kGeneralItemCursorKindsLabel);
    // The kind radios are set even while hidden, so that they are right when they appear again.
    for (int16_t k = 0; k <= kGeneralItemLastCursorKind - kGeneralItemFirstCursorKind; ++k)
        set_control(dialog, int16_t(kGeneralItemFirstCursorKind + k), k == page.kind);
    // The picture is drawn directly and not through an update event, so the dialog's port has to
    // be current first.
    OktSetPort(OktGetDialogPort(dialog));
    general_page_draw_cursor(dialog, kGeneralItemCursorImage);
}

void show_general_checks(const GeneralPage& page)
{
    // The first four checks have consecutive item numbers; the fifth stands apart and is set by
    // itself.
    for (int i = 0; i < 4; ++i)
        set_control(page.dialog, int16_t(kGeneralItemFirstCheck + i), page.record->check[i] != 0);
    set_control(page.dialog, kGeneralItemCheck5, page.record->check[4] != 0);
}

void open_general_items(GeneralPage& page)
{
    OktDialogRecord* dialog = page.dialog;
    const GeneralPageRecord& record = *page.record;
    for (int i = 0; i < 5; ++i)
        OktSetDialogItemText(dialog_item_handle(dialog, int16_t(kGeneralItemFirstText + i)), record.text[i]);
    for (int i = 0; i < 3; ++i)
        set_item_number(dialog, int16_t(kGeneralItemFirstNumber + i), record.number[i]);
    OktSetDialogItem(dialog, kGeneralItemCursorImage, kOktUserItem, &general_page_draw_cursor, nullptr);
    // Has to come before show_cursor_items, which marks the radio for page.kind.
    page.kind = cursor_kind_for_setting(record.cursor_setting);
    show_general_checks(page);
    show_cursor_items(page);
    // The range 0 to 32767 selects the whole text, whatever its length.
    OktSelectDialogItemText(dialog, kGeneralItemFirstText, 0, 32767);
}

// Numbers first, each refused by the number reader's own alert; then the
// texts and the volume are taken over.
bool take_general_items(GeneralPage& page, const VolumeChoice& volumes)
{
    OktDialogRecord* dialog = page.dialog;
    // Collected here first, so that a refused field leaves the record untouched: with 5, 5 and 150
    // the third is over its limit of 100 and the first two are not stored either.
    int16_t numbers[3];
    for (int i = 0; i < 3; ++i) {
        const int16_t item = int16_t(kGeneralItemFirstNumber + i);
        if (!dialog_item_get_short(dialog_item_handle(dialog, item), &numbers[i], kGeneralNumberMin[i],
                                   kGeneralNumberMax[i])) {
            // The refused field is selected in full, ready to be typed over, and the page stays
            // open.
            OktSelectDialogItemText(dialog, item, 0, 32767);
            return false;
        }
    }
    GeneralPageRecord& record = *page.record;
    std::memcpy(record.number, numbers, sizeof numbers);
    for (int i = 0; i < 5; ++i)
        OktGetDialogItemText(dialog_item_handle(dialog, int16_t(kGeneralItemFirstText + i)), record.text[i]);
    // chosen is 1 even when there are no names at all; the second test then keeps the record's
    // folder.
    if (volumes.chosen >= 1 && std::size_t(volumes.chosen) <= volumes.names.size()) {
        const std::string& name = volumes.names[std::size_t(volumes.chosen - 1)];
        // Cleared first, so that a shorter name leaves nothing of the old one behind it.
        std::memset(record.volume_name, 0, sizeof record.volume_name);
        std::memcpy(record.volume_name, name.data(), std::min<std::size_t>(name.size(), 255));
    }
    return true;
}

// The number fields take Roman input; the texts keep the user's script.
void follow_keyboard_script(GeneralPage& page)
{
    // editField is the number of the active text item minus 1, and -1 when there is none. That
    // case gives 0, which is not a number field.
    const int16_t active = int16_t(page.dialog->editField + 1);
    const bool number = active >= kGeneralItemFirstNumber && active < kGeneralItemFirstNumber + 3;
    // Acts only when the kind of field changes. Switching again while already in Roman would put
    // Roman into saved_script and lose the user's own script.
    if (number && !page.roman) {
        page.roman = keyboard_script_to_roman(page.saved_script);
    } else if (!number && page.roman) {
        keyboard_script_restore(page.saved_script);
        page.roman = false;
    }
}

// The edit item a click on label `item` selects, or 0.
int16_t general_label_target(int16_t item)
{
    // Text labels are every second item from the first label on, for five in all: an offset of 4
    // belongs to the third text, and odd offsets to none.
    if (item >= kGeneralItemFirstTextLabel && item <= kGeneralItemFirstTextLabel + 8 &&
        (item - kGeneralItemFirstTextLabel) % 2 == 0)
        return int16_t(kGeneralItemFirstText + (item - kGeneralItemFirstTextLabel) / 2);
    // Each number field has two labels, one row for each field: items 42 and 44 both select the
    // second number.
    constexpr int16_t kNumberLabels[3][2] = {{39, 41}, {42, 44}, {45, 47}};
    for (int i = 0; i < 3; ++i)
        if (item == kNumberLabels[i][0] || item == kNumberLabels[i][1])
            return int16_t(kGeneralItemFirstNumber + i);
    return 0;
}

// The result of an item hit, or 0 to go on.
int16_t handle_general_item(GeneralPage& page, PrefsPageFrame& frame, int16_t item, PopupBinding& unit,
                            PopupBinding& volume, const VolumeChoice& volumes)
{
    // Checks and cursor choices go into the record at once, while texts, numbers and the volume
    // are taken only on OK or a change of page. After a cancel the caller must therefore discard
    // the record.
    GeneralPageRecord& record = *page.record;
    if (item == kGeneralItemOk)
        return take_general_items(page, volumes) ? kPreferencesConfirmed : 0;
    if (item == kGeneralItemCancel)
        return kPreferencesCancelled;
    if (item == kGeneralItemPagePopup) {
        const int16_t chosen = frame.choose_page();
        if (chosen == 0)
            return 0;
        // Changing the page needs valid fields just as OK does. When a number is refused, the
        // frame is told to stay and the loop goes on.
        if (take_general_items(page, volumes))
            return chosen;
        frame.stay_on_page();
        return 0;
    }
    if (item >= kGeneralItemFirstCursorKind && item <= kGeneralItemLastCursorKind) {
        // The kind is remembered apart from the setting, so that leaving mode 1 through the kinds
        // radio brings back the kind last shown.
        page.kind = int16_t(item - kGeneralItemFirstCursorKind);
        record.cursor_setting = cursor_setting_for_kind(page.kind);
        show_cursor_items(page);
    } else if (item == kGeneralItemCursorKinds) {
        record.cursor_setting = cursor_setting_for_kind(page.kind);
        show_cursor_items(page);
    } else if (item == kGeneralItemCursorMode1) {
        record.cursor_setting = kCursorMode1;
        show_cursor_items(page);
    } else if (item >= kGeneralItemFirstCheck && item < kGeneralItemFirstCheck + 4) {
        // Item numbers and the check array run in step, so the distance from the first check item
        // is the index.
        uint8_t& check = record.check[item - kGeneralItemFirstCheck];
        check = check ? 0 : 1;
        show_general_checks(page);
    } else if (item == kGeneralItemCheck5) {
        record.check[4] = record.check[4] ? 0 : 1;
        show_general_checks(page);
    } else if (item == kGeneralItemUnitPopup) {
        (void)popup_item_click(&unit);
    } else if (item == kGeneralItemVolumePopup) {
        (void)popup_item_click(&volume);
    } else if (const int16_t target = general_label_target(item)) {
        OktSelectDialogItemText(page.dialog, target, 0, 32767);
    }
    return 0;
}

// ---- The option-bits page

struct FlagsPage {
    OktDialogRecord* dialog = nullptr;
    // Points into the caller's record, so each click changes it directly and nothing has to be
    // taken over on OK.
    int16_t* bits = nullptr;
};

void show_flag_items(const FlagsPage& page)
{
    const int16_t bits = *page.bits;
    // Both radios show the same bit, one of them inverted, so exactly one is on.
    set_control(page.dialog, kFlagsItemBaseMemory, (bits & kOptionBitAllMemory) == 0);
    set_control(page.dialog, kFlagsItemAllMemory, (bits & kOptionBitAllMemory) != 0);
    for (int i = 0; i < 4; ++i)
        set_control(page.dialog, int16_t(kFlagsItemFirstCheck + i), (bits & kGeneralFlagsCheckBits[i]) != 0);
}

} // namespace

void general_page_draw_cursor(OktDialogRecord* dialog, int16_t item)
{
    // Draws only for the dialog of the running page, since the setting to show comes from that
    // page's record.
    if (g_general_page == nullptr || dialog != g_general_page->dialog)
        return;
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    if (box.left >= kOktHideItemOffset)
        return; // hidden in mode 1
    // Erased before the setting is looked at, so that no earlier cursor remains when there is
    // nothing to draw.
    OktEraseRect(&box);
    const int16_t setting = g_general_page->record->cursor_setting;
    if (setting == kCursorMode1)
        return;
    const OktCursor* cursor = OktGetCursor(tool_cursor_id(setting));
    if (cursor == nullptr)
        return;
    // Centres the 16-pixel picture: a box from 10 to 42 starts it at 18 and ends it at 34, with 8
    // pixels on either side.
    const int16_t left = int16_t((box.left + box.right - kCursorSide) / 2);
    const int16_t top = int16_t((box.top + box.bottom - kCursorSide) / 2);
    const uint32_t background = is_windows_4_or_later() ? uint32_t(kOktThemeFace) : 0xFFFFFFu;
    for (int16_t v = 0; v < kCursorSide; ++v)
        for (int16_t h = 0; h < kCursorSide; ++h) {
            // Each entry of data is one row with its leftmost pixel in the top bit: column 0 is
            // shifted by 15 and column 15 by 0.
            const bool set = (cursor->data[v] >> (15 - h)) & 1;
            // Clear bits are painted too, in the background colour, so the picture covers its
            // whole square. The cursor's mask is not used.
            set_fore_color_rgb(set ? 0x000000 : background);
            const OktRect dot{int16_t(top + v), int16_t(left + h), int16_t(top + v + 1),
                              int16_t(left + h + 1)};
            OktPaintRect(&dot);
        }
    // Black is put back so that later drawing in this port does not take the colour of the last
    // dot.
    set_fore_color_rgb(0x000000);
}

int16_t prefs_page_general(GeneralPageRecord* record)
{
    if (record == nullptr)
        return kPreferencesCancelled;
    VolumeChoice volumes;
    // Done before the pop-ups are bound, because the volume pop-up is given the finished menu and
    // the starting choice.
    fill_volume_choice(volumes, record->volume_name);
    PopupBinding unit;
    PopupBinding volume;
    PrefsPageFrame frame(kGeneralPrefsDialog, kGeneralPrefsPage, kGeneralItemPagePopup,
                         {kGeneralItemFirstSeparator, kGeneralItemLastSeparator});
    if (!frame.ok())
        return kPreferencesCancelled;
    GeneralPage page;
    page.dialog = frame.dialog();
    page.record = record;
    GeneralPage* const outer = g_general_page;
    // Must be set before open_general_items, which draws the cursor through this pointer. The
    // earlier value is put back at the end, because page is a local object.
    g_general_page = &page;
    // The unit pop-up writes straight into the record, while the volume pop-up writes an index
    // that take_general_items turns into a name.
    dialog_popup_bind(&unit, OktCurResFile(), page.dialog, kGeneralPrefsDialog, kGeneralItemUnitPopup,
                      kGeneralItemUnitLabel, kUnitMenu, nullptr, &record->unit, nullptr, true, true);
    dialog_popup_bind(&volume, OktCurResFile(), page.dialog, kGeneralPrefsDialog, kGeneralItemVolumePopup,
                      kGeneralItemVolumeLabel, -1, volumes.menu, &volumes.chosen, nullptr, true, true);
    open_general_items(page);
    frame.show();
    int16_t result = kPreferencesCancelled;
    for (;;) {
        int16_t item = 0;
        OktEventRecord event;
        // When the frame delivers no further item, the result is still the cancelled one set
        // above.
        if (!frame.next_item(&item, &event))
            break;
        // Called on every pass, whatever item was hit, so that moving to another field by key or
        // by mouse is noticed.
        follow_keyboard_script(page);
        if (const int16_t r = handle_general_item(page, frame, item, unit, volume, volumes)) {
            result = r;
            break;
        }
    }
    // The page can close while a number field is active, and the user's script must not stay
    // switched to Roman after it.
    if (page.roman)
        keyboard_script_restore(page.saved_script);
    popup_binding_dispose(&unit);
    g_general_page = outer;
    return result;
}

int16_t prefs_page_general_flags(GeneralPageRecord* record)
{
    if (record == nullptr)
        return kPreferencesCancelled;
    PrefsPageFrame frame(kGeneralFlagsDialog, kGeneralFlagsPage, kFlagsItemPagePopup,
                         {kFlagsItemFirstSeparator, kFlagsItemLastSeparator});
    if (!frame.ok())
        return kPreferencesCancelled;
    FlagsPage page{frame.dialog(), &record->option_bits};
    // Without the processor feature the check is shown inactive; its bit in the record is left as
    // it is.
    if (!mmx_detected)
        if (OktControl* simd = dialog_item_control(page.dialog, kFlagsItemSimd))
            OktHiliteControl(simd, 255);
    show_flag_items(page);
    frame.show();
    // The same loop as the other pages: a modal-dialog loop would end at
    // once whenever another window (a floating palette) is frontmost.
    for (;;) {
        int16_t item = 0;
        OktEventRecord event;
        if (!frame.next_item(&item, &event))
            return kPreferencesCancelled;
        if (item == kFlagsItemOk)
            return kPreferencesConfirmed;
        if (item == kFlagsItemCancel)
            return kPreferencesCancelled;
        if (item == 0)
            continue;
        if (item == kFlagsItemPagePopup) {
            // Nothing is taken over before leaving, since the bits are already in the record. A
            // result of 0 means no other page was chosen.
            if (const int16_t chosen = frame.choose_page())
                return chosen;
            continue;
        }
        // The two radios set or clear one bit, so clicking the one already on changes nothing. The
        // checks flip theirs: a second click undoes the first.
        if (item == kFlagsItemBaseMemory || item == kFlagsItemAllMemory) {
            *page.bits = int16_t(item == kFlagsItemAllMemory ? (*page.bits | kOptionBitAllMemory)
                                                             : (*page.bits & ~kOptionBitAllMemory));
        } else if (item >= kFlagsItemFirstCheck && item < kFlagsItemFirstCheck + 4) {
            *page.bits = int16_t(*page.bits ^ kGeneralFlagsCheckBits[item - kFlagsItemFirstCheck]);
        }
        // Shown from the bits after every hit, so that the controls cannot differ from the record.
        show_flag_items(page);
    }
}
