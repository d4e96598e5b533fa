// materials/gradation_library.cpp: the open gradation library, its name
// forms, thumbnails, and finding, adding, saving and capturing gradations.
#include "materials/gradation_library.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "layers/operation_scope.h"
#include "materials/gradation.h"
#include "materials/gradation_editor_nodes.h"
#include "materials/gradation_record.h"
#include "materials/library_kinds.h"
#include "materials/library_lookup.h"
#include "materials/library_seed.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_text.h"
#include "raster/picture.h"
#include "raster/pixmap.h"
#include "raster/tile_rows.h"
#include "script/player.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_files.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/main_event_loop.h"
#include "shell/menu_state.h"
#include "shell/program_folder.h"
#include "shell/res_file_scope.h"
#include "shell/resource_byte_order.h"
#include "shell/resource_type_table.h"
#include "toolkit/path_confinement.h"

namespace {

constexpr int16_t kGradNamesList = 3;
// Each pair gives the string index of a library's recorded name, then of its file name.
// gradation_library_canonical_name turns the second into the first, gradation_library_file_name
// the first into the second.
constexpr int16_t kGradDefaultRecorded = 7, kGradDefaultFile = 8;
constexpr int16_t kGradOldRecorded = 32, kGradOldFile = 33;
constexpr int16_t kGradAlertCannotOpen = 314;
constexpr int16_t kGradTwoPointList = 1, kGradTwoPointItem = 339;
// Previews are drawn at this size and then reduced to kGradationThumbSide for storing.
constexpr int16_t kGradPreviewSide = 64;

// The one open library. Only the opening and closing functions below change it; the rest of the
// code compares its file with -1 to see whether a library is open.
GradationLibraryState g_grad_library;

// Copies a length-prefixed name, cut to capacity - 1 characters: a 64-byte buffer keeps at most
// 63. A null name gives an empty one. Bytes after the copied characters are left as they were, and
// capacity must be at least 1 or the subtraction wraps.
void grad_copy_name(const uint8_t* name, uint8_t* out, size_t capacity)
{
    const size_t n = std::min<size_t>(name == nullptr ? 0 : name[0], capacity - 1);
    out[0] = uint8_t(n);
    if (n > 0)
        std::memcpy(out + 1, name + 1, n);
}

void grad_string(int16_t index, uint8_t* out)
{
    // If the call below leaves the buffer alone, it reads as an empty name, which callers test for
    // before comparing.
    out[0] = 0;
    OktGetIndString(out, kGradNamesList, index);
}

// A resource file the library code must never close: the preferences file
// and the program's own resources.
bool grad_file_is_kept_open(int16_t file)
{
    // -1 counts as kept open, so callers can pass the number of an absent file without a test of
    // their own.
    return file == -1 || file == prefs_file_refnum || file == app_res_file;
}

} // namespace

const GradationLibraryState& gradation_library_state()
{
    return g_grad_library;
}

void gradation_library_canonical_name(const uint8_t* name, uint8_t* out)
{
    grad_copy_name(name, out, 64);
    library_alias_for_recording(out, kGradDefaultRecorded, kGradDefaultFile);
    library_alias_for_recording(out, kGradOldRecorded, kGradOldFile);
}

// Goes through the recorded form and then back to the file form. The default library is matched
// here against its string; the old library's name is left to library_alias_for_playback.
void gradation_library_file_name(const uint8_t* name, uint8_t* out)
{
    // From the recorded form, so that a name already in file-name form maps
    // to itself.
    uint8_t buffer[256] = {};
    gradation_library_canonical_name(name, buffer);
    uint8_t recorded_default[256];
    grad_string(kGradDefaultRecorded, recorded_default);
    if (recorded_default[0] != 0 && OktIdenticalString(buffer, recorded_default)) {
        grad_string(kGradDefaultFile, out);
        out[0] = uint8_t(std::min<int>(out[0], 63));
        return;
    }
    library_alias_for_playback(buffer, kGradOldRecorded, kGradOldFile, kGradationLibraryFileType);
    grad_copy_name(buffer, out, 64);
}

// Compares in file-name form, so the recorded and the file spelling of the default library both
// match. If the default's string is missing, no name matches.
bool gradation_library_is_program_resources(const uint8_t* name)
{
    uint8_t file_name[64];
    gradation_library_file_name(name, file_name);
    uint8_t prefs_name[256];
    grad_string(kGradDefaultFile, prefs_name);
    return prefs_name[0] != 0 && OktIdenticalString(file_name, prefs_name);
}

// True when the name, taken as a name in the given folder, passes confine_recorded_name. The
// folder must have a path that fits the buffer; otherwise the name is refused.
bool gradation_library_name_is_confined(const uint8_t* name, int16_t volume, int32_t folder)
{
    if (name == nullptr || name[0] == 0)
        return false;
    char folder_path[1024];
    if (!build_folder_path(nullptr, volume, folder, folder_path, sizeof folder_path))
        return false;
    // Only the verdict is used; the path built here is dropped, since the callers open files by
    // volume, folder and name.
    std::string confined;
    return confine_recorded_name(folder_path,
                                 std::string_view(reinterpret_cast<const char*>(name + 1), name[0]),
                                 &confined) == PathRefusal::kNone;
}

bool open_gradation_library_file(const uint8_t* file_name, int16_t volume, int32_t folder)
{
    return open_gradation_library_file_alerting(file_name, volume, folder, kGradAlertCannotOpen);
}

// The new file is opened before the previous one is closed, so a failure shows the alert and
// leaves the open library and its state as they were.
bool open_gradation_library_file_alerting(const uint8_t* file_name, int16_t volume, int32_t folder,
                                          int16_t alert)
{
    if (file_name == nullptr)
        return false;
    ResFileScope scope;
    int16_t file = -1;
    bool read_only = false;
    if (gradation_library_is_program_resources(file_name)) {
        // The preferences file is open already, so its number is taken over instead of opening it
        // a second time. If it is -1, the failure branch below handles it.
        file = prefs_file_refnum;
    } else if (gradation_library_name_is_confined(file_name, volume, folder)) {
        file = OktHOpenResFile(volume, folder, file_name, kOktPermReadWrite);
        // A file that cannot be written is tried again for reading only. The flag then keeps
        // build_gradation_thumbnails from adding or removing anything in it.
        if (file == -1) {
            file = OktHOpenResFile(volume, folder, file_name, kOktPermRead);
            read_only = true;
        }
    }
    // Three cases meet here: a refused name, a file that opens in neither mode, and a preferences
    // file that is not open.
    if (file == -1) {
        set_alert_param(1, file_name);
        (void)alert_message(alert);
        return false;
    }
    const int16_t previous = g_grad_library.file;
    // Opening the library that is already open yields the same number, which must stay open
    // because it is stored again just below.
    if (previous != file && !grad_file_is_kept_open(previous)) {
        OktCloseResFile(previous);
        scope.forget_if(previous);
    }
    g_grad_library.file = file;
    // grad_copy_name writes only the length and the characters, so the rest of an earlier, longer
    // name is cleared first.
    std::memset(g_grad_library.name, 0, sizeof g_grad_library.name);
    grad_copy_name(file_name, g_grad_library.name, sizeof g_grad_library.name);
    g_grad_library.volume = volume;
    g_grad_library.folder = folder;
    g_grad_library.read_only = read_only;
    return true;
}

// Files that other code owns stay open; only a library opened by this code is closed. The state is
// reset either way, so later calls do not use a closed file's number.
void close_gradation_library_for_exit()
{
    if (!grad_file_is_kept_open(g_grad_library.file))
        OktCloseResFile(g_grad_library.file);
    g_grad_library = GradationLibraryState{};
}

namespace {

// Converts the bytes in place, with the layout chosen by resource type and the length taken from
// the handle. Callers who still need the other byte order must pass a copy.
bool grad_convert(int32_t direction, OktResType type, OktHandle data)
{
    return data != nullptr && convert_resource_byte_order(direction, resource_type_index(type),
                                                          OktGetHandleSize(data), *data) != 0;
}

} // namespace

bool gradation_resource_to_machine(OktResType type, OktHandle data)
{
    return grad_convert(kToMachineOrder, type, data);
}

bool gradation_resource_to_file(OktResType type, OktHandle data)
{
    return grad_convert(kToFileOrder, type, data);
}

// Asks for the exact size, where gradation_record_fits alone is not enough. With edited points, 3
// nodes need 32 + 48 + 16 = 96 bytes; a record of 100 bytes is refused.
bool gradation_body_size_matches(const GradationHead& head, size_t size)
{
    if (!gradation_record_fits(head, size))
        return false;
    if (head.kind == kGradationEditedPoints)
        return gradation_node_record_size(head.count) == size;
    // kTwoPointCount is a marker, not a number of colours: such a record holds two, so 32 + 8 = 40
    // bytes. Any other count is the number of 4-byte colours itself. The 64-bit sum cannot
    // overflow.
    const int64_t colors = head.count == kTwoPointCount ? 2 : int64_t(head.count);
    return int64_t(kGradationHeadSize) + 4 * colors == int64_t(size);
}

// Protects one name, and only in the preferences file; another library may hold and replace a
// gradation of the same name. The match is byte for byte, so a different case is a different name.
bool gradation_is_protected(int16_t file, const uint8_t* name)
{
    if (file != prefs_file_refnum || name == nullptr)
        return false;
    uint8_t two_point[256] = {};
    OktGetIndString(two_point, kGradTwoPointList, kGradTwoPointItem);
    return two_point[0] != 0 && two_point[0] == name[0] && std::memcmp(two_point + 1, name + 1, name[0]) == 0;
}

bool seed_gradation_library(int16_t target, int16_t source)
{
    return seed_library_resources(target, source, kGradationResType);
}

// Returns true on every path, so a library that cannot be opened does not stop the start. Seeding
// comes before opening, so that the thumbnail pass also covers gradations it added.
bool open_gradation_library_from_prefs()
{
    uint8_t prefs_name[256];
    grad_string(kGradDefaultFile, prefs_name);
    int16_t volume = 0;
    int32_t folder = 0;
    (void)get_program_folder(&volume, &folder, nullptr);
    if (prefs_file_refnum == -1)
        return true; // no preferences file: nothing to open, nothing fails at start
    (void)seed_gradation_library(prefs_file_refnum, app_res_file);
    if (!open_gradation_library_file(prefs_name, volume, folder))
        return true;
    build_gradation_thumbnails();
    return true;
}

// ---- Thumbnails

namespace {

// Draws the 64 x 64 preview of the record (machine order) into a 30 x 30 map.
PixelMapHandle render_gradation_thumbnail(OktHandle record, const uint8_t* name)
{
    // The conversion works in place, and the caller's handle is still the resource in file order,
    // so a copy is converted instead.
    OktHandle copy = record;
    if (OktHandToHand(&copy) != 0 || copy == nullptr)
        return nullptr;
    if (!gradation_resource_to_machine(kGradationResType, copy)) {
        OktDisposeHandle(copy);
        return nullptr;
    }
    // From here on the copy belongs to the current gradation and is not disposed of below. This
    // replaces whatever was current, which is why build_gradation_thumbnails sets the current one
    // aside first.
    if (!choose_gradation(copy, name))
        return nullptr;
    GradationFillArea& area = gradation_fill_area();
    // The fill area is shared by all gradation drawing. It is borrowed for the preview square and
    // must be put back on every path after this point.
    const GradationFillArea saved_area = area;
    area.rect = OktRect{0, 0, kGradPreviewSide, kGradPreviewSide};
    area.centre = OktPoint{kGradPreviewSide / 2, kGradPreviewSide / 2};
    area.mask = nullptr;
    area.mask_row_bytes = 0;
    PixelMapHandle map = pixmap_new(kGradPreviewSide, kGradPreviewSide);
    PixelMapHandle thumb = nullptr;
    // The geometry is set up after the area and the chosen gradation are in place, since it reads
    // the rectangle, the centre, the type and the angle from them.
    if (map != nullptr && build_gradation_ramp()) {
        setup_gradation_geometry();
        auto* pixels = reinterpret_cast<uint32_t*>(*map + sizeof(PixelMapHeader));
        for (int16_t y = 0; y < kGradPreviewSide; ++y) {
            uint32_t* row = pixels + size_t(y) * kGradPreviewSide;
            render_gradation_row(0, y, kGradPreviewSide, row);
            for (int16_t x = 0; x < kGradPreviewSide; ++x)
                row[x] &= 0x00FFFFFF;
        }
        thumb = pixmap_resize(map, kGradationThumbSide, kGradationThumbSide);
        // The resize may hand back the map it was given. Clearing map then keeps the result from
        // being disposed of below.
        if (thumb == map)
            map = nullptr;
    }
    if (map != nullptr)
        OktDisposeHandle(map);
    area = saved_area;
    return thumb;
}

} // namespace

// Works in two passes, with the resource id linking a thumbnail to its gradation. The first draws
// a thumbnail for each gradation that lacks one; the second removes thumbnails whose gradation is
// gone.
void build_gradation_thumbnails()
{
    const int16_t file = g_grad_library.file;
    if (file == -1 || g_grad_library.read_only)
        return;
    ResFileScope scope;
    OktUseResFile(file);
    // The current gradation is put back after the others were drawn.
    OktHandle kept = nullptr;
    uint8_t kept_name[64] = {};
    if (current_gradation_head() != nullptr) {
        kept = gradation_current_record_copy();
        grad_copy_name(current_gradation_name(), kept_name, sizeof kept_name);
    }
    bool drew = false;
    const int16_t count = OktCount1Resources(kGradationResType);
    for (int16_t index = 1; index <= count; ++index) {
        OktUseResFile(file);
        int16_t id = 0;
        uint8_t name[256] = {};
        OktHandle record = library_resource_at(kGradationResType, index, true, &id, name);
        if (record == nullptr)
            continue;
        // An existing thumbnail is kept without looking at its content. A replaced gradation still
        // gets a new one, because grad_store_replacing removes the old thumbnail and stores the
        // record under another id.
        if (OktHandle existing = OktGet1Resource(kGradationThumbResType, id)) {
            OktReleaseResource(existing);
            OktReleaseResource(record);
            continue;
        }
        PixelMapHandle thumb = render_gradation_thumbnail(record, name);
        // Set even when no thumbnail came back, because the attempt may already have changed the
        // current gradation.
        drew = true;
        OktReleaseResource(record);
        if (thumb == nullptr)
            continue;
        OktUseResFile(file);
        // The map is in machine order after drawing and must be in file order before it is added
        // and written.
        if (!gradation_resource_to_file(kGradationThumbResType, thumb)) {
            OktDisposeHandle(thumb);
            continue;
        }
        OktAddResource(thumb, kGradationThumbResType, id, name);
        if (OktResError() != 0) {
            OktDisposeHandle(thumb);
            // A failed add or write ends the drawing pass, while a gradation that could not be
            // drawn is only skipped. The clean-up pass below runs in both cases.
            break;
        }
        OktWriteResource(thumb);
        if (OktResError() != 0) {
            // Not written: out of the map again, so that no thumbnail is half there.
            OktRemoveResource(thumb);
            OktDisposeHandle(thumb);
            break;
        }
        // Detaching separates the handle from the resource map, so that disposing of it frees the
        // memory and leaves the written thumbnail in the file.
        OktDetachResource(thumb);
        OktDisposeHandle(thumb);
    }
    OktUseResFile(file);
    // Counts down because a removal shifts the entries after it: with three thumbnails, removing
    // the second makes the third the second, and an upward loop would pass over it.
    for (int16_t index = OktCount1Resources(kGradationThumbResType); index >= 1; --index) {
        int16_t id = 0;
        uint8_t name[256] = {};
        OktHandle thumb = library_resource_at(kGradationThumbResType, index, false, &id, name);
        if (thumb == nullptr)
            continue;
        // Only the presence of the gradation matters here, so its data is not loaded.
        OktHandle record = library_resource_unloaded(kGradationResType, id);
        if (record != nullptr) {
            OktReleaseResource(record);
            OktReleaseResource(thumb);
            continue;
        }
        // A protected thumbnail stays in the map, its handle with it.
        OktRemoveResource(thumb);
        // Once removed, the handle is no longer the file's and has to be disposed of; if the
        // removal failed it still is, and is only released.
        if (OktResError() == 0)
            OktDisposeHandle(thumb);
        else
            OktReleaseResource(thumb);
    }
    OktUpdateResFile(file);
    // The kept copy either becomes current again, which hands it over, or is disposed of when
    // nothing was drawn. The ramp is marked because it still holds the colours of the last
    // preview.
    if (drew) {
        if (kept != nullptr)
            (void)choose_gradation(kept, kept_name);
        mark_gradation_ramp_changed();
    } else if (kept != nullptr) {
        OktDisposeHandle(kept);
    }
}

// ---- Finding, adding, saving

namespace {

constexpr int16_t kGradNameItemOk = 1, kGradNameItemCancel = 2, kGradNameItemField = 3;
constexpr int16_t kGradAlertNameTooLong = 335;
constexpr int16_t kGradCautionExists = 174;
constexpr int16_t kGradCaptureNameString = 267;

// The record (stored, big-endian `body`) in machine order, checked: false
// when its size is not exactly what its head gives (counted in 64 bits).
bool grad_body_to_machine(uint8_t* body, size_t size)
{
    // The size is checked before the conversion, which also makes the narrowing to int32_t below
    // sound. After a false result the body may already be converted, so the caller must discard
    // it.
    if (size < kGradationHeadSize || size > size_t(kGradationBodyLimit))
        return false;
    if (convert_resource_byte_order(kToMachineOrder, resource_type_index(kGradationResType), int32_t(size),
                                    body) == 0)
        return false;
    // The head is read only now: its kind and count make sense in machine order alone.
    GradationHead head;
    std::memcpy(&head, body, sizeof head);
    return gradation_body_size_matches(head, size);
}

// Stores `record` (machine order, the caller keeps it) under `name` in
// `file`, then removes the item of that name that was there before by its
// id, so that a failed store loses nothing. False when the new one could not
// be added or the name is the protected gradation of the preferences file.
bool grad_store_replacing(int16_t file, OktHandle record, const uint8_t* name)
{
    if (gradation_is_protected(file, name))
        return false;
    ResFileScope scope;
    OktUseResFile(file);
    // Loading is switched off just for this search, as only the old item's id is wanted. It is a
    // global setting and must be switched on again before anything else is fetched.
    OktSetResLoad(false);
    OktHandle old = OktGet1NamedResource(kGradationResType, name);
    OktSetResLoad(true);
    int16_t old_id = 0;
    if (old != nullptr) {
        OktResType type = 0;
        uint8_t old_name[256];
        OktGetResInfo(old, &old_id, &type, old_name);
        // From here on old is only a sign that an item was found; its handle must not be used
        // again. The item is fetched anew by old_id at the end.
        OktReleaseResource(old);
    }
    // Converting a copy leaves the caller's record in machine order, so that save_gradation and
    // capture_gradation can make it current afterwards.
    OktHandle copy = record;
    if (OktHandToHand(&copy) != 0 || copy == nullptr)
        return false;
    if (!gradation_resource_to_file(kGradationResType, copy)) {
        OktDisposeHandle(copy);
        return false;
    }
    int16_t id = OktUnique1ID(kGradationResType);
    // Ids from 0 to 1023 are passed over: 500 is drawn again, 1024 is taken. A negative id is
    // accepted as it comes.
    while (id >= 0 && id < 1024)
        id = OktUnique1ID(kGradationResType);
    OktAddResource(copy, kGradationResType, id, name);
    if (OktResError() != 0) {
        OktDisposeHandle(copy);
        return false;
    }
    OktWriteResource(copy);
    if (OktResError() != 0) {
        // Takes the unwritten item out again, so that the old gradation remains the one under this
        // name.
        OktRemoveResource(copy);
        OktDisposeHandle(copy);
        return false;
    }
    OktDetachResource(copy);
    OktDisposeHandle(copy);
    if (old != nullptr) {
        // For a moment two items share the name, so the old one is found by id; a search by name
        // could return the new one.
        if (OktHandle stale = OktGet1Resource(kGradationResType, old_id))
            (void)OktRemoveAndDisposeResource(stale);
        // The old thumbnail shows the replaced colours and goes with its gradation. The next
        // thumbnail pass draws one for the new id.
        if (OktHandle thumb = OktGet1Resource(kGradationThumbResType, old_id))
            (void)OktRemoveAndDisposeResource(thumb);
    }
    OktUpdateResFile(file);
    return true;
}

// The name goes in as the proposal and comes out as the confirmed text; on cancel it is unchanged.
// The buffer must hold kGradationNameLimit + 1 bytes.
bool grad_ask_name(uint8_t* name)
{
    OktDialogRecord* dialog = open_and_show_dialog(kGradationNameDialogId, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    OktHandle field = dialog_item_handle(dialog, kGradNameItemField);
    OktSetDialogItemText(field, name);
    OktSelectDialogItemText(dialog, kGradNameItemField, 0, 32767);
    disable_menus_for_modal(true);
    bool confirmed = false;
    uint8_t text[256];
    for (;;) {
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kGradNameItemOk) {
            OktGetDialogItemText(field, text);
            // An empty or overlong text brings the alert and keeps the dialog open, so the copy
            // below does not have to shorten anything.
            if (text[0] == 0 || text[0] > kGradationNameLimit) {
                (void)alert_message(kGradAlertNameTooLong);
                continue;
            }
            grad_copy_name(text, name, kGradationNameLimit + 1);
            confirmed = true;
            break;
        }
        // A negative item also ends the loop and counts as a cancel.
        if (item == kGradNameItemCancel || item < 0)
            break;
    }
    OktDisposeDialog(dialog);
    disable_menus_for_modal(false);
    return confirmed;
}

// Looks the name up without loading the gradation's data.
bool grad_name_exists(int16_t file, const uint8_t* name)
{
    ResFileScope scope;
    OktUseResFile(file);
    OktSetResLoad(false);
    OktHandle h = OktGet1NamedResource(kGradationResType, name);
    OktSetResLoad(true);
    if (h == nullptr)
        return false;
    OktReleaseResource(h);
    return true;
}

// The library file a lookup or an add works in: the preferences for the
// program's own gradations, the open library when it is that file, else the
// file of that name in the folder (made when adding and it is not there).
// -1 when there is none. A name from a token or another site is a name in the
// folder, never a path.
int16_t grad_open_for_lookup(const uint8_t* library, int16_t volume, int32_t folder, bool add)
{
    uint8_t file_name[64];
    gradation_library_file_name(library, file_name);
    if (gradation_library_is_program_resources(library))
        return prefs_file_refnum;
    // Name, volume and folder must all agree, since another folder can hold a file of the same
    // name. Using the open number lets the caller see that it works in the open library and must
    // not close it.
    if (g_grad_library.file != -1 && OktIdenticalString(file_name, g_grad_library.name) &&
        volume == g_grad_library.volume && folder == g_grad_library.folder)
        return g_grad_library.file;
    if (!gradation_library_name_is_confined(file_name, volume, folder))
        return -1;
    int16_t file = OktHOpenResFile(volume, folder, file_name, kOktPermReadWrite);
    if (file == -1 && add &&
        create_resource_file_at(file_name, volume, folder, kGradationLibraryFileType,
                                kGradationLibraryCreator) == kOktNoErr)
        file = OktHOpenResFile(volume, folder, file_name, kOktPermReadWrite);
    return file;
}

bool script_is_playing()
{
    return playback_state().playing != 0;
}

} // namespace

// Without a body this only tells whether the library holds the gradation; with one it stores the
// body under that name, replacing an earlier one. In neither case does it change the current
// gradation.
bool load_gradation_from_library(const uint8_t* library, int16_t volume, int32_t folder,
                                 const uint8_t* gradation, const uint8_t* body, size_t size)
{
    if (library == nullptr || gradation == nullptr || gradation[0] == 0 || gradation[0] > kGradationNameLimit)
        return false;
    const bool add = body != nullptr;
    // A body is checked as a whole record before any file is opened or made.
    OktHandle record = nullptr;
    if (add) {
        if (size < kGradationHeadSize || size > size_t(kGradationBodyLimit))
            return false;
        record = OktNewHandle(int32_t(size));
        if (record == nullptr)
            return false;
        std::memcpy(*record, body, size);
        if (!grad_body_to_machine(reinterpret_cast<uint8_t*>(*record), size)) {
            OktDisposeHandle(record);
            return false;
        }
    }
    const int16_t file = grad_open_for_lookup(library, volume, folder, add);
    if (file == -1) {
        OktDisposeHandle(record);
        return false;
    }
    ResFileScope scope;
    // Only a file that this call opened may be closed by it. The preferences file and the open
    // library go on being used by others.
    const bool opened_here = file != prefs_file_refnum && file != g_grad_library.file;
    const auto close_here = [&] {
        if (opened_here && !grad_file_is_kept_open(file)) {
            OktCloseResFile(file);
            scope.forget_if(file);
        }
    };
    if (!add) {
        const bool found = grad_name_exists(file, gradation);
        close_here();
        return found;
    }
    const bool stored = grad_store_replacing(file, record, gradation);
    OktDisposeHandle(record);
    const bool current_library = file == g_grad_library.file;
    close_here();
    // Thumbnails and the selector show the open library, so storing into any other file needs no
    // refresh.
    if (stored && current_library) {
        build_gradation_thumbnails();
        refresh_gradation_selector();
    }
    return stored;
}

bool load_gradation_by_name(const uint8_t* name)
{
    if (g_grad_library.file == -1 || name == nullptr)
        return false;
    ResFileScope scope;
    OktUseResFile(g_grad_library.file);
    OktHandle record = OktGet1NamedResource(kGradationResType, name);
    if (record == nullptr)
        return false;
    // Detached, the record is a handle of its own: converting it in place and handing it to
    // choose_gradation then no longer touches the library's resource.
    OktDetachResource(record);
    if (!gradation_resource_to_machine(kGradationResType, record)) {
        OktDisposeHandle(record);
        return false;
    }
    if (!choose_gradation(record, name))
        return false;
    mark_gradation_ramp_changed();
    return true;
}

void save_gradation()
{
    if (current_gradation_head() == nullptr || g_grad_library.file == -1)
        return;
    uint8_t name[kGradationNameLimit + 1] = {};
    grad_copy_name(current_gradation_name(), name, sizeof name);
    if (!grad_ask_name(name))
        return;
    // Button 2 of the caution gives up the save; any other answer goes on and replaces the
    // gradation of that name.
    if (grad_name_exists(g_grad_library.file, name) && caution_alert(kGradCautionExists) == 2)
        return;
    OktHandle record = gradation_current_record_copy();
    if (record == nullptr)
        return;
    // The store works on its own copy, so the record is still this function's: it becomes current
    // on success and is disposed of on failure.
    const bool stored = grad_store_replacing(g_grad_library.file, record, name);
    if (stored) {
        // The saved record stays current under its new name.
        (void)choose_gradation(record, name);
        mark_gradation_ramp_changed();
        // Thumbnails come before the selector, so that the new gradation has its picture when it
        // is shown. The pass puts the gradation chosen above back as current.
        build_gradation_thumbnails();
        refresh_gradation_selector();
        show_gradation_in_selector(name);
    } else {
        OktDisposeHandle(record);
    }
}

// Makes a gradation from one line of pixels along the longer side of the operation area, stores it
// in the open library and makes it current. Name receives the name used; during playback it
// supplies it.
bool capture_gradation(uint8_t* name)
{
    if (name == nullptr)
        return false;
    // Type, order, angle and spirality of the current gradation, or 0.
    GradationHead remembered;
    remembered.type = 0;
    remembered.spirality = 0;
    if (const GradationHead* head = current_gradation_head()) {
        remembered.type = current_gradation_type();
        remembered.order = head->order;
        remembered.angle = current_gradation_angle();
        remembered.spirality = current_gradation_spirality();
    }
    DocumentRecord* document = front_document();
    if (document == nullptr || g_grad_library.file == -1)
        return false;
    uint8_t rect_only = 0, on_floater = 0;
    if (!compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 0))
        return false;
    // The rectangle is read only after compute_operation_area has succeeded.
    const OktRect area = document->operation_rect;
    const int32_t width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return false;
    // An area 120 wide and 40 high gives the 120 pixels of its top row; one 40 wide and 120 high
    // gives its left column. A square counts as high and gives the column.
    const bool across = width > height;
    const int32_t count = across ? width : height;
    // During playback no dialog or alert is shown: the name must come from the caller, a bad one
    // just fails, and an existing gradation of that name is replaced without asking.
    const bool playing = script_is_playing();
    if (!playing) {
        uint8_t proposed[256] = {};
        OktGetIndString(proposed, kGeneralMessagesList, kGradCaptureNameString);
        grad_copy_name(proposed, name, kGradationNameLimit + 1);
        if (!grad_ask_name(name))
            return false;
    }
    if (name[0] == 0 || name[0] > kGradationNameLimit) {
        if (!playing)
            (void)alert_message(kGradAlertNameTooLong);
        return false;
    }
    if (grad_name_exists(g_grad_library.file, name) && !playing && caution_alert(kGradCautionExists) == 2)
        return false;
    // One 4-byte colour per pixel follows the head: 120 pixels take 32 + 480 = 512 bytes.
    OktHandle record = OktNewHandleClear(int32_t(kGradationHeadSize + 4 * size_t(count)));
    if (record == nullptr)
        return false;
    GradationHead head;
    head.kind = kGradationCaptured;
    head.type = remembered.type;
    head.count = int16_t(count);
    head.order = remembered.order;
    head.angle = remembered.angle;
    head.spirality = remembered.spirality;
    std::memcpy(*record, &head, sizeof head);
    auto* colors = reinterpret_cast<uint32_t*>(*record + kGradationHeadSize);
    // The pixels are read straight into the record, behind the head.
    const bool read =
        across ? tile_grid_get_row(&document->color_plane, area.top, area.left, int16_t(count), colors)
               : tile_grid_get_column(&document->color_plane, area.top, area.left, int16_t(count), colors);
    if (!read) {
        OktDisposeHandle(record);
        return false;
    }
    // Gradation colours have a top byte of 0, so whatever the picture keeps there is cleared.
    for (int32_t k = 0; k < count; ++k)
        colors[k] &= 0x00FFFFFF;
    // Storing comes first, so a failed store leaves the current gradation unchanged.
    if (!grad_store_replacing(g_grad_library.file, record, name)) {
        OktDisposeHandle(record);
        return false;
    }
    (void)choose_gradation(record, name);
    mark_gradation_ramp_changed();
    return true;
}
