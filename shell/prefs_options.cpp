// shell/prefs_options.cpp: the 'PSTS' options record and its page, and the
// undo levels page.
#include "shell/prefs_options.h"

#include <cstring>
#include <vector>

#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_memory.h"
#include "platform/okt_sound.h"
#include "raster/undo/undo_record.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/preferences_dialog.h"
#include "shell/prefs_page_frame.h"
#include "shell/settings_resources.h"
#include "toolkit/be_io.h"
#include "toolkit/counted_string.h"

namespace {

// A Pascal string: the length byte 4, then the four characters.
constexpr uint8_t kPrefsOptionsName[] = "\x04PSTS";

void set_check(OktDialogRecord* dialog, int16_t item, bool on)
{
    if (OktControl* control = dialog_item_control(dialog, item))
        OktSetControlValue(control, on ? 1 : 0);
}

// Sets the controls from the record. Any nonzero value checks one of the first four boxes, while
// the fifth option is a pair of radio buttons compared with exactly 1 and 0, so another value read
// from the file leaves both off.
void show_prefs_options(OktDialogRecord* dialog, const PrefsOptions& options)
{
    for (int i = 0; i < 4; ++i)
        set_check(dialog, kOptionsCheckItems[i], options.option[i] != 0);
    set_check(dialog, kOptionsItemOption5On, options.option[4] == 1);
    set_check(dialog, kOptionsItemOption5Off, options.option[4] == 0);
}

// The index of option check box `item`, or -1.
int options_check_index(int16_t item)
{
    // The position in the item list is the option's index: item 5 gives 1, so it stands for
    // option[1], and an item not listed, such as 8, gives -1.
    for (int i = 0; i < 4; ++i)
        if (kOptionsCheckItems[i] == item)
            return i;
    return -1;
}

} // namespace

// The defaults 1, 1, 1, 0, 0 become the bytes 00 01 00 01 00 01 00 00 00 00.
void encode_prefs_options(const PrefsOptions& options, uint8_t (&out)[kPrefsOptionsBytes])
{
    BeWriter io(std::span<uint8_t>(out, kPrefsOptionsBytes));
    for (int16_t value : options.option)
        io.i16(value);
}

bool decode_prefs_options(std::span<const uint8_t> stored, PrefsOptions* out)
{
    if (out == nullptr || stored.size() < std::size_t(kPrefsOptionsBytes))
        return false;
    BeReader io(stored.first(kPrefsOptionsBytes));
    // Filled apart from *out, so that a failed read cannot leave the caller with half a record.
    PrefsOptions options;
    for (int16_t& value : options.option)
        io.i16(value);
    if (!io.ok())
        return false;
    *out = options;
    return true;
}

void prefs_load_psts(PrefsOptions* options)
{
    if (options == nullptr)
        return;
    *options = PrefsOptions{};
    // Has to come before the lookup, which searches only the current resource file.
    PrefsFileCurrent prefs_file;
    OktHandle h = OktGet1IndResource(kPrefsOptionsType, 1);
    if (h == nullptr)
        return;
    const int32_t size = OktSizeResource(h);
    // The check also keeps a negative size from turning into a huge span. A resource that is too
    // short leaves the defaults set above, since the decoder writes only on success.
    if (size > 0)
        (void)decode_prefs_options(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(*h), size_t(size)), options);
    OktReleaseResource(h);
}

bool prefs_save_psts(const PrefsOptions* options)
{
    if (options == nullptr)
        return false;
    uint8_t bytes[kPrefsOptionsBytes];
    encode_prefs_options(*options, bytes);
    PrefsFileCurrent prefs_file;
    // The ones stored before, removed only once the new one is written, so
    // that a failed write leaves the old options in place.
    std::vector<int16_t> old_ids;
    // Collects the ids of all the resources of this type, not just the first, so the new one is
    // the only one left after a save. Ids are kept rather than handles, as each handle is released
    // at once.
    for (int16_t i = 1; i <= OktCount1Resources(kPrefsOptionsType); ++i) {
        OktHandle old = OktGet1IndResource(kPrefsOptionsType, i);
        if (old == nullptr)
            break;
        int16_t id = 0;
        OktGetResInfo(old, &id, nullptr, nullptr);
        old_ids.push_back(id);
        OktReleaseResource(old);
    }
    // Asked for while the old resources are still in the file, so the new id differs from all of
    // theirs and the removal below cannot hit the new one.
    const int16_t id = OktUnique1ID(kPrefsOptionsType);
    OktHandle h = OktNewHandle(kPrefsOptionsBytes);
    if (h == nullptr)
        return false;
    std::memcpy(*h, bytes, sizeof bytes);
    OktAddResource(h, kPrefsOptionsType, id, kPrefsOptionsName);
    // Until it has been added, the handle is still this function's to dispose; once added it
    // belongs to the resource file, so the later failure removes the resource instead.
    if (OktResError() != 0) {
        OktDisposeHandle(h);
        return false;
    }
    OktWriteResource(h);
    if (OktResError() != 0) {
        remove_settings_resource(kPrefsOptionsType, id);
        return false;
    }
    OktReleaseResource(h);
    for (int16_t old : old_ids)
        remove_settings_resource(kPrefsOptionsType, old);
    OktUpdateResFile(OktCurResFile());
    return OktResError() == 0;
}

// Edits the caller's record directly, click by click, and does not undo this on cancel; the hub
// discards its records then. The frame's destructor closes the dialog on every way out.
int16_t prefs_page_options_psts(PrefsOptions* options)
{
    if (options == nullptr)
        return kPreferencesCancelled;
    PrefsPageFrame frame(kPrefsOptionsDialog, kPrefsOptionsPage, kOptionsItemPagePopup,
                         {kOptionsItemFirstSeparator, kOptionsItemLastSeparator});
    if (!frame.ok())
        return kPreferencesCancelled;
    OktDialogRecord* dialog = frame.dialog();
    show_prefs_options(dialog, *options);
    frame.show();
    for (;;) {
        int16_t item = 0;
        OktEventRecord event;
        if (!frame.next_item(&item, &event))
            return kPreferencesCancelled;
        if (item == kOptionsItemOk)
            return kPreferencesConfirmed;
        if (item == kOptionsItemCancel)
            return kPreferencesCancelled;
        if (item == kOptionsItemPagePopup) {
            if (const int16_t page = frame.choose_page())
                return page;
        } else if (const int i = options_check_index(item); i >= 0) {
            options->option[i] = options->option[i] ? 0 : 1;
        } else if (item == kOptionsItemOption5On || item == kOptionsItemOption5Off) {
            options->option[4] = item == kOptionsItemOption5On ? 1 : 0;
        } else {
            // Nothing was hit or the item has no action, so the controls need no refresh.
            continue;
        }
        show_prefs_options(dialog, *options);
    }
}

int16_t prefs_page_undo(int16_t* levels)
{
    if (levels == nullptr)
        return kPreferencesCancelled;
    PrefsPageFrame frame(kUndoPrefsDialog, kUndoPrefsPage, kUndoItemPagePopup,
                         {kUndoItemFirstSeparator, kUndoItemLastSeparator});
    if (!frame.ok())
        return kPreferencesCancelled;
    OktDialogRecord* dialog = frame.dialog();
    OktHandle field = dialog_item_handle(dialog, kUndoItemLevels);
    uint8_t text[256];
    char digits[16];
    short_to_cstr(digits, *levels);
    cstr_to_pstr(digits, text);
    OktSetDialogItemText(field, text);
    // The large end value selects the whole text, so typing replaces the old count.
    OktSelectDialogItemText(dialog, kUndoItemLevels, 0, 32767);
    frame.show();
    // The count typed, when it is one the pool can have; the field is read
    // without the number reader's alerts, since the page answers with a beep.
    const auto read_levels = [field](int16_t* out) {
        int16_t value = 0;
        // With a pool of 32, typing 0 or 33 is refused and 32 is accepted; *out is written only
        // for an accepted count.
        if (!dialog_item_get_short(field, &value, 1, 0) || value < 1 || value > kUndoPoolSize)
            return false;
        *out = value;
        return true;
    };
    for (;;) {
        int16_t item = 0;
        OktEventRecord event;
        if (!frame.next_item(&item, &event))
            return kPreferencesCancelled;
        if (item == kUndoItemOk) {
            if (read_levels(levels))
                return kPreferencesConfirmed;
            OktSysBeep(1);
            OktSelectDialogItemText(dialog, kUndoItemLevels, 0, 32767);
        } else if (item == kUndoItemCancel) {
            return kPreferencesCancelled;
        } else if (item == kUndoItemPagePopup) {
            // Zero means the choice did not change, and the page stays open. Otherwise a valid
            // count goes into the record before leaving, so it is still there if the user confirms
            // on another page.
            if (const int16_t page = frame.choose_page()) {
                if (!read_levels(levels))
                    OktSysBeep(1); // the old count stays; the page changes all the same
                return page;
            }
        }
    }
}
