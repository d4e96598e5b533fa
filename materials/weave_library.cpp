// materials/weave_library.cpp: the open weave library, its name forms, the
// weave icons, and finding, storing and saving weaves.
#include "materials/weave_library.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "materials/library_item_store.h"
#include "materials/library_lookup.h"
#include "materials/library_seed.h"
#include "materials/weave_library_internal.h"
#include "materials/weave_record.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_files.h"
#include "platform/okt_text.h"
#include "raster/pixmap.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_files.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/main_event_loop.h"
#include "shell/menu_state.h"
#include "shell/program_folder.h"
#include "shell/resource_byte_order.h"
#include "shell/resource_type_table.h"

namespace {

// Each pair lists a name's recorded form first and its on-disk form second; canonical_library_name
// and library_file_name pass the same pairs to alias helpers that work in opposite directions.
constexpr int16_t kWeaveOldRecorded = 34, kWeaveOldFile = 35;
constexpr int16_t kWeaveOlderRecorded = 36, kWeaveOlderFile = 37;
constexpr int16_t kWeaveNameItemOk = 1, kWeaveNameItemCancel = 2, kWeaveNameItemField = 3;
// The lowest id load_weave_from_library accepts from 0 upward; smaller ones are drawn again.
constexpr int16_t kWeaveFirstStoredId = 1024;

// `file` is -1 while no library is open. Name, volume and folder together identify the library,
// and load_weave_from_library compares all three before it reuses the open file.
struct WeaveLibraryFileState {
    int16_t file = -1;
    uint8_t name[256] = {};
    int16_t volume = 0;
    int32_t folder = 0;
};

WeaveLibraryFileState g_weave_library;
uint8_t g_current_name[kWeaveCurrentNameLimit + 1] = {};
// Set by make_library_weave_current and cleared by forget_current_weave; changing the current name
// does not touch it.
bool g_weave_loaded = false;

void forget_current_weave()
{
    g_current_name[0] = 0;
    g_weave_loaded = false;
    set_current_weave(nullptr);
}

// Copies a length-prefixed name, cut to fit. `capacity` counts the length byte, so 256 leaves room
// for 255 characters, and it must be at least 1 because the subtraction is unsigned. A null source
// gives an empty name.
void weave_copy_name(const uint8_t* from, uint8_t* to, size_t capacity)
{
    const size_t n = std::min<size_t>(from == nullptr ? 0 : from[0], capacity - 1);
    to[0] = uint8_t(n);
    if (n > 0)
        std::memcpy(to + 1, from + 1, n);
}

// True when `name` is the text of list 3/`index` (an empty entry matches nothing).
bool weave_is_names_entry(const uint8_t* name, int16_t index)
{
    uint8_t entry[256];
    OktGetIndString(entry, kWeaveNamesList, index);
    return entry[0] != 0 && name != nullptr && OktIdenticalString(name, entry);
}

// Matches the on-disk form only, so a recorded name has to go through library_file_name first, as
// load_weave_from_library does.
bool weave_is_prefs_library(const uint8_t* name)
{
    return weave_is_names_entry(name, kWeavePrefsFile);
}

// A file the library code never closes.
bool weave_file_kept_open(int16_t file)
{
    // -1 is no file at all; the other two are the program's own preferences and application files,
    // which stay in use when the library changes.
    return file == -1 || file == prefs_file_refnum || file == app_res_file;
}

// Opens `name` in (volume, folder) read/write, else read-only, with the
// current resource file put back after each try; -1 when neither works or
// the name is not a plain name in the folder.
int16_t weave_open_named_library(const uint8_t* name, int16_t volume, int32_t folder)
{
    if (!library_name_confined(name, volume, folder))
        return -1;
    const int16_t current = OktCurResFile();
    int16_t file = OktHOpenResFile(volume, folder, name, kOktResReadWrite);
    OktUseResFile(current);
    if (file == -1) {
        file = OktHOpenResFile(volume, folder, name, kOktResReadOnly);
        OktUseResFile(current);
    }
    return file;
}

// The resource of `type` named `name` in the current file alone, its data
// not read; null when there is none.
OktHandle weave_named_unloaded(OktResType type, const uint8_t* name)
{
    // The load switch is global to the resource calls, so it goes back on straight after the
    // lookup; left off, later lookups would return handles without data.
    OktSetResLoad(false);
    OktHandle handle = OktGet1NamedResource(type, name);
    OktSetResLoad(true);
    return handle;
}

int16_t weave_resource_id(OktHandle handle)
{
    int16_t id = 0;
    OktResType type = 0;
    uint8_t name[256];
    OktGetResInfo(handle, &id, &type, name);
    return id;
}

// Adds `data` (the caller's, copied) as a resource of the current file and
// writes it; false, nothing left behind, when that fails.
bool weave_add_resource(OktResType type, int16_t id, const uint8_t* name, const void* data, int32_t size)
{
    OktHandle handle = OktNewHandle(size);
    if (handle == nullptr)
        return false;
    std::memcpy(*handle, data, size_t(size));
    OktAddResource(handle, type, id, name);
    // Until the add succeeds the handle is still ours to free; afterwards it belongs to the
    // resource map.
    if (OktResError() != 0) {
        OktDisposeHandle(handle);
        return false;
    }
    OktWriteResource(handle);
    if (OktResError() != 0) {
        // Removing takes the entry out of the map but does not free the memory, hence the separate
        // dispose.
        OktRemoveResource(handle);
        OktDisposeHandle(handle);
        return false;
    }
    // The data is already written, so detaching only separates the memory from the map; the
    // resource stays in the file while the handle is freed.
    OktDetachResource(handle);
    OktDisposeHandle(handle);
    return true;
}

// Removes the resource and frees it; a protected one stays in the map.
void weave_remove_resource(OktHandle handle)
{
    OktRemoveResource(handle);
    // After a successful removal the handle is ordinary memory and is disposed; after a refused
    // one it still belongs to the resource file and may only be released.
    if (OktResError() == 0)
        OktDisposeHandle(handle);
    else
        OktReleaseResource(handle);
}

// The 30 x 30 icon of the current weave, in file order; null when memory is short.
OktHandle weave_make_icon()
{
    // The weave is drawn at kWeaveIconRenderSide and then scaled down to the icon's side. The
    // caller owns the handle returned.
    PixelMapHandle large = pixmap_new(kWeaveIconRenderSide, kWeaveIconRenderSide);
    if (large == nullptr)
        return nullptr;
    render_weave_into_pixmap(large, OktRect{0, 0, kWeaveIconRenderSide, kWeaveIconRenderSide});
    PixelMapHandle icon = pixmap_resize(large, kWeaveIconSide, kWeaveIconSide);
    // The resize may hand back the same handle, which must then survive; when it returns a new one
    // or null, the large pixmap is freed here.
    if (icon != large)
        OktDisposeHandle(large);
    // weave_add_resource writes bytes as they stand, so the icon is put in file order first. One
    // that cannot be converted is dropped.
    if (icon != nullptr && !weave_icon_to_file(icon)) {
        OktDisposeHandle(icon);
        icon = nullptr;
    }
    return icon;
}

} // namespace

// ---- State

const uint8_t* weave_library_name()
{
    return g_weave_library.name;
}

int16_t weave_library_volume()
{
    return g_weave_library.volume;
}

int32_t weave_library_folder()
{
    return g_weave_library.folder;
}

int16_t weave_library_refnum()
{
    return g_weave_library.file;
}

// This points at the live buffer, so the text changes with the next set_current_weave_name; the
// overload below takes a copy instead.
const uint8_t* current_weave_name()
{
    return g_current_name;
}

void current_weave_name(uint8_t* out)
{
    // Copies the length byte and the characters in use, so `out` needs up to
    // kWeaveCurrentNameLimit + 1 bytes.
    std::memcpy(out, g_current_name, size_t(g_current_name[0]) + 1);
}

bool weave_loaded()
{
    return g_weave_loaded;
}

// Changes the name alone; the weave itself and the loaded flag are set separately by
// make_library_weave_current.
void set_current_weave_name(const uint8_t* name)
{
    weave_copy_name(name, g_current_name, sizeof g_current_name);
}

// Reads from the open library. On failure the earlier weave and flag stay as they were. The
// current name is not updated, which lets weave_mover step through the weaves without disturbing
// it.
bool make_library_weave_current(const uint8_t* name)
{
    WeaveRecord* weave = read_weave(g_weave_library.file, name);
    if (weave == nullptr)
        return false;
    set_current_weave(weave);
    g_weave_loaded = true;
    return true;
}

// Converts the icon's bytes in place, so a second call on the same handle would not be harmless;
// false means the converter refused them.
bool weave_icon_to_file(OktHandle icon)
{
    return convert_resource_byte_order(kToFileOrder, resource_type_index(kWeaveIconResType),
                                       OktGetHandleSize(icon), *icon) != 0;
}

bool weave_icon_to_machine(OktHandle icon)
{
    return convert_resource_byte_order(kToMachineOrder, resource_type_index(kWeaveIconResType),
                                       OktGetHandleSize(icon), *icon) != 0;
}

// ---- Name forms

void canonical_library_name(uint8_t* name)
{
    // The name is rewritten in place and a list entry can be up to 255 characters, so the buffer
    // must hold 256 bytes whatever the length passed in.
    if (weave_is_names_entry(name, kWeavePrefsFile)) {
        OktGetIndString(name, kWeaveNamesList, kWeavePrefsRecorded);
        return;
    }
    library_alias_for_recording(name, kWeaveOldRecorded, kWeaveOldFile);
    library_alias_for_recording(name, kWeaveOlderRecorded, kWeaveOlderFile);
}

void library_file_name(uint8_t* name)
{
    // The reverse of canonical_library_name, with the same in-place rewriting and the same need
    // for a 256-byte buffer.
    if (weave_is_names_entry(name, kWeavePrefsRecorded)) {
        OktGetIndString(name, kWeaveNamesList, kWeavePrefsFile);
        return;
    }
    library_alias_for_playback(name, kWeaveOldRecorded, kWeaveOldFile, 0);
    library_alias_for_playback(name, kWeaveOlderRecorded, kWeaveOlderFile, kWeaveLibraryFileType);
}

// ---- Opening

bool open_weave_library_file(const uint8_t* name, int16_t volume, int32_t folder)
{
    return open_weave_library_alerting(name, volume, folder, kAlertWeaveLibraryNotOpened);
}

// The new file is opened before anything is replaced, so a failure leaves the previous library
// open and current. An `alert` of 0 makes the failure silent.
bool open_weave_library_alerting(const uint8_t* name, int16_t volume, int32_t folder, int16_t alert)
{
    if (name == nullptr || name[0] == 0)
        return false;
    const int16_t previous = g_weave_library.file;
    int16_t file = -1;
    if (weave_is_prefs_library(name)) {
        // The preferences file is already open, so its number is simply taken over, and the
        // program folder replaces the caller's volume and folder.
        file = prefs_file_refnum;
        (void)get_program_folder(&volume, &folder, nullptr);
    } else {
        file = weave_open_named_library(name, volume, folder);
        if (file == -1) {
            if (alert != 0) {
                set_alert_param(1, name);
                (void)alert_message(alert);
            }
            return false;
        }
    }
    g_weave_library.file = file;
    weave_copy_name(name, g_weave_library.name, sizeof g_weave_library.name);
    g_weave_library.volume = volume;
    g_weave_library.folder = folder;
    // Opening a file that is already open can give the same number again; closing `previous` then
    // would close the library just chosen.
    if (previous != file && !weave_file_kept_open(previous)) {
        ResFileScope scope;
        // Done before the close, so that the scope does not return to a file that is no longer
        // open.
        scope.forget_if(previous);
        OktCloseResFile(previous);
    }
    return true;
}

// The result is true with or without a library; weave_library_refnum() is -1 when there is none.
bool open_weave_library_from_prefs()
{
    uint8_t name[256];
    OktGetIndString(name, kWeaveNamesList, kWeavePrefsFile);
    int16_t volume = 0;
    int32_t folder = 0;
    (void)get_program_folder(&volume, &folder, nullptr);
    // A first run's preferences file holds no weave yet: the program's own
    // are copied into it and given their icons. Drawing the icons makes each
    // weave current in turn; start-up then leaves none current, as on any
    // other start, so the selector's first choice is not taken for the
    // painter's (which would make the weave the fill source).
    const bool seeded = seed_library_resources(prefs_file_refnum, app_res_file, kWeaveLibraryResType);
    // Without a preferences file there is no library, which start-up survives.
    if (open_weave_library_file(name, volume, folder) && seeded) {
        weave_mover();
        forget_current_weave();
    }
    return true;
}

void close_weave_library_for_exit()
{
    delete_weave_selector();
    if (!weave_file_kept_open(g_weave_library.file))
        OktCloseResFile(g_weave_library.file);
    // Back to -1, so a second call finds no file to close.
    g_weave_library = WeaveLibraryFileState{};
    forget_current_weave();
}

// ---- Icons

void weave_mover()
{
    // Works in two passes over the open library: weaves without an icon are given one, then icons
    // without a weave are removed. The two are paired by resource id, not by name. Drawing leaves
    // the last weave drawn as the current one.
    if (g_weave_library.file == -1)
        return;
    ResFileScope scope(g_weave_library.file);
    const int16_t count = OktCount1Resources(kWeaveLibraryResType);
    for (int16_t index = 1; index <= count; ++index) {
        // Indexed lookups see the current file alone, so it is chosen again each round instead of
        // relying on the reading and drawing below to leave it in place.
        OktUseResFile(g_weave_library.file);
        int16_t id = 0;
        uint8_t name[256] = {};
        OktHandle weave = library_resource_at(kWeaveLibraryResType, index, false, &id, name);
        if (weave == nullptr)
            break;
        OktReleaseResource(weave);
        // Existing icons are kept as they are, so a repeated call draws only what is missing.
        if (OktHandle existing = library_resource_unloaded(kWeaveIconResType, id)) {
            OktReleaseResource(existing);
            continue;
        }
        // A weave that cannot be read or drawn gets no icon and stays out
        // of the selector until it has one.
        if (!make_library_weave_current(name))
            continue;
        OktHandle icon = weave_make_icon();
        if (icon == nullptr)
            continue;
        OktUseResFile(g_weave_library.file);
        (void)weave_add_resource(kWeaveIconResType, id, name, *icon, OktGetHandleSize(icon));
        OktDisposeHandle(icon);
    }
    OktUseResFile(g_weave_library.file);
    // Counts down because a removal renumbers the icons after it: with three icons, removing the
    // second moves the third to index 2, and that one has already been visited.
    for (int16_t index = OktCount1Resources(kWeaveIconResType); index >= 1; --index) {
        int16_t id = 0;
        uint8_t name[256] = {};
        OktHandle icon = library_resource_at(kWeaveIconResType, index, false, &id, name);
        if (icon == nullptr)
            continue;
        if (OktHandle weave = library_resource_unloaded(kWeaveLibraryResType, id)) {
            OktReleaseResource(weave);
            OktReleaseResource(icon);
            continue;
        }
        weave_remove_resource(icon);
    }
    OktUpdateResFile(g_weave_library.file);
}

// ---- Finding and storing

bool load_weave_from_library(bool check, const uint8_t* library, int16_t volume, int32_t folder,
                             const uint8_t* weave, std::span<const uint8_t> body)
{
    // With `check` set this only asks whether the library holds the weave: `body` is ignored and
    // no file is created. Otherwise it stores `body`, and a weave already there under that name is
    // kept and counts as success.
    if (library == nullptr || library[0] == 0 || weave == nullptr || weave[0] == 0)
        return false;
    // A body is checked whole before any file is opened or made.
    if (!check) {
        if (body.size() != kWeaveResourceSize)
            return false;
        // Parsed only to prove that the body can be read; the record is freed at once and the
        // caller's bytes are what gets stored.
        WeaveRecord* parsed = weave_from_resource(body, weave);
        if (parsed == nullptr)
            return false;
        free_weave(parsed);
    }
    // library_file_name rewrites its argument and may lengthen it, so it works on a full-size
    // copy.
    uint8_t file_name[256] = {};
    weave_copy_name(library, file_name, sizeof file_name);
    library_file_name(file_name);
    ResFileScope scope;
    int16_t file = -1;
    bool opened_here = false;
    if (weave_is_prefs_library(file_name)) {
        file = prefs_file_refnum;
    } else if (g_weave_library.file != -1 && OktIdenticalString(file_name, g_weave_library.name) &&
               volume == g_weave_library.volume && folder == g_weave_library.folder) {
        file = g_weave_library.file;
    } else if (library_name_confined(file_name, volume, folder)) {
        file = OktHOpenResFile(volume, folder, file_name, kOktResReadWrite);
        // Only a store may create the library file; a check on a missing file ends with false.
        if (file == -1 && !check &&
            create_resource_file_at(file_name, volume, folder, kWeaveLibraryFileType, kWeaveLibraryCreator) ==
                kOktNoErr)
            file = OktHOpenResFile(volume, folder, file_name, kOktResReadWrite);
        // The open may return the number of a file already in use, so only one that is neither the
        // current library nor a kept-open file is closed at the end.
        opened_here = file != -1 && file != g_weave_library.file && !weave_file_kept_open(file);
    }
    if (file == -1)
        return false;
    // Every return from here on has to run this; it does nothing for a file that was open before
    // the call.
    const auto close_here = [&] {
        if (opened_here) {
            scope.forget_if(file);
            OktCloseResFile(file);
        }
    };
    OktUseResFile(file);
    if (OktHandle existing = weave_named_unloaded(kWeaveLibraryResType, weave)) {
        OktReleaseResource(existing);
        close_here();
        return true;
    }
    if (check) {
        close_here();
        return false;
    }
    int16_t id = OktUnique1ID(kWeaveLibraryResType);
    // An id of 500 is drawn again, while 1024 is kept.
    while (id >= 0 && id < kWeaveFirstStoredId)
        id = OktUnique1ID(kWeaveLibraryResType);
    const bool stored =
        weave_add_resource(kWeaveLibraryResType, id, weave, body.data(), int32_t(body.size()));
    // The map goes to disk before the file may be closed and the volume flushed.
    OktUpdateResFile(file);
    close_here();
    (void)flush_volume(volume);
    if (stored && !opened_here)
        refresh_weave_selector();
    return stored;
}

// ---- Saving

bool weave_name_dialog(uint8_t* name)
{
    // `name` supplies the first text and receives the answer, so it needs kWeaveNameLimit + 1
    // bytes. It is changed only when OK is accepted.
    OktDialogRecord* dialog = open_and_show_dialog(kWeaveNameDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    OktHandle field = dialog_item_handle(dialog, kWeaveNameItemField);
    auto* ok = reinterpret_cast<OktControl*>(dialog_item_handle(dialog, kWeaveNameItemOk));
    OktSetDialogItemText(field, name);
    // The range 0 to 32767 covers the whole text, so typing replaces the suggested name.
    OktSelectDialogItemText(dialog, kWeaveNameItemField, 0, 32767);
    // Every way out of the loop is a break, so the dialog is disposed and the menus come back on
    // both OK and Cancel.
    disable_menus_for_modal(true);
    bool confirmed = false;
    uint8_t text[256];
    for (;;) {
        // Read before each event, so the OK button follows what has been typed so far.
        OktGetDialogItemText(field, text);
        if (ok != nullptr)
            OktHiliteControl(ok, text[0] == 0 ? kOktControlInactive : kOktControlActive);
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kWeaveNameItemOk) {
            // The earlier copy predates this event, so the text is read afresh; an empty or
            // overlong name keeps the dialog open.
            OktGetDialogItemText(field, text);
            if (text[0] == 0)
                continue;
            if (text[0] > kWeaveNameLimit) {
                (void)alert_message(kAlertWeaveNameTooLong);
                continue;
            }
            weave_copy_name(text, name, kWeaveNameLimit + 1);
            confirmed = true;
            break;
        }
        if (item == kWeaveNameItemCancel || item < 0)
            break;
    }
    OktDisposeDialog(dialog);
    disable_menus_for_modal(false);
    return confirmed;
}

// Replaces a weave of the same name, or adds a new one, in the open library. Icons for the stored
// weave are left to weave_mover.
bool store_current_weave(const uint8_t* name)
{
    const WeaveRecord* weave = current_weave();
    if (weave == nullptr || g_weave_library.file == -1 || name == nullptr || name[0] == 0)
        return false;
    std::array<uint8_t, kWeaveResourceSize> stored{};
    weave_to_resource(*weave, stored);
    ResFileScope scope(g_weave_library.file);
    int16_t old_id = 0;
    OktHandle old = weave_named_unloaded(kWeaveLibraryResType, name);
    if (old != nullptr) {
        // The id is noted now because, once the new weave is added, both carry the same name and
        // only the id tells them apart.
        old_id = weave_resource_id(old);
        OktReleaseResource(old);
    }
    // The new weave is in the file before the old one goes: a failed write
    // loses nothing.
    const int16_t id = OktUnique1ID(kWeaveLibraryResType);
    if (!weave_add_resource(kWeaveLibraryResType, id, name, stored.data(), int32_t(stored.size())))
        return false;
    // An icon left with the new id belongs to no weave: the new weave gets its own.
    if (OktHandle stray = library_resource_unloaded(kWeaveIconResType, id))
        weave_remove_resource(stray);
    // Fetched by the old id, since a lookup by name could find the new weave. The old weave's icon
    // now has no partner, and weave_mover removes it.
    if (old != nullptr) {
        OktSetResLoad(false);
        OktHandle stale = OktGet1Resource(kWeaveLibraryResType, old_id);
        OktSetResLoad(true);
        if (stale != nullptr)
            weave_remove_resource(stale);
    }
    OktUpdateResFile(g_weave_library.file);
    return true;
}

void save_weave()
{
    if (current_weave() == nullptr || g_weave_library.file == -1)
        return;
    uint8_t name[kWeaveNameLimit + 1] = {};
    weave_copy_name(g_current_name, name, sizeof name);
    if (!weave_name_dialog(name))
        return;
    bool exists = false;
    {
        // The inner block ends the scope before the alert, so the library is the chosen resource
        // file only during the lookup.
        ResFileScope scope(g_weave_library.file);
        if (OktHandle old = weave_named_unloaded(kWeaveLibraryResType, name)) {
            OktReleaseResource(old);
            exists = true;
        }
    }
    OktParamText(name, nullptr, nullptr, nullptr);
    // Answer 2 keeps the existing weave and ends the save with nothing written.
    if (exists && caution_alert(kCautionWeaveExists) == 2)
        return;
    if (!store_current_weave(name))
        return;
    // The icon must exist before the selector is refreshed, and the selector must list the weave
    // before it can be shown there.
    weave_mover();
    refresh_weave_selector();
    show_weave_in_selector(name);
}
