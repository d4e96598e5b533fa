/*
 * Loads the saved folders and the undo count from the preferences file and writes them back at
 * quit. The resource helpers work on whichever file is current, so the loaders and savers first
 * create a PrefsFileCurrent, which switches files and later switches back. Saved folders live in
 * one shared array that load_saved_folders fills and save_saved_folders writes; the undo count
 * lives in the undo pool. save_settings_resources runs the savers in a fixed order.
 */
#include "shell/settings_resources.h"

#include <algorithm>
#include <cstring>

#include "brush/brush_library.h"
#include "palettes/palette_locations.h"
#include "palettes/palette_windows.h"
#include "platform/okt_memory.h"
#include "raster/undo/undo_record.h"
#include "shell/app_startup.h"
#include "shell/general_prefs.h"
#include "shell/monitors.h"
#include "shell/startup_services.h"
#include "toolkit/be_io.h"
#include "toolkit/folder_helpers.h"
#include "toolkit/recorded_paths.h"
#include "toolkit/system_services.h"

namespace {

constexpr OktResType kSavedFoldersType = OktFourCC("SVSF");
constexpr OktResType kUndoPrefsType = OktFourCC("UNPR");
constexpr OktResType kBrushIconType = OktFourCC("QWBI");

// The slots written back at quit, in the order they are written.
constexpr SavedFolderSlot kWrittenSlots[] = {kFolderOpenDocument, kFolderSaveDocument, kFolderMovies,
                                             kFolderNozzles,      kFolderLibraryMover, kFolderRemembered,
                                             kFolderScriptManager};

SavedFolder program_folder_entry()
{
    return SavedFolder{true, program_folder.volume, program_folder.dirID};
}

// The folder a stored slot names, when its path resolves to one. A length
// past the slot would take the next slot's bytes (the last slot's, bytes
// past the record): such a path names nothing, and is never written.
SavedFolder folder_from_slot(const uint8_t* slot)
{
    // The first byte is the path's length. With that byte included, a slot of 128 holds at most
    // 127 characters; a length of 0 means no folder.
    if (slot[0] == 0 || slot[0] >= kSavedFolderSlotSize)
        return {};
    FolderRef ref;
    if (resolve_local_folder(&ref, slot) != 0 || ref.volume == 0)
        return {};
    // The volume is kept with its sign reversed from FolderRef, and folder_to_slot reverses it
    // again, so the two must change together.
    return SavedFolder{true, int16_t(-ref.volume), ref.dirID};
}

void folder_to_slot(const SavedFolder& folder, uint8_t* slot)
{
    // Clearing first removes the tail of a longer old path, and leaves an invalid folder as length
    // 0, which folder_from_slot reads as none.
    std::memset(slot, 0, kSavedFolderSlotSize);
    if (folder.valid)
        get_folder_path_slash(FolderRef{folder.folder_id, int16_t(-folder.volume)}, slot);
}

} // namespace

// ---- Resource plumbing

PrefsFileCurrent::PrefsFileCurrent() : saved_(OktCurResFile())
{
    OktUseResFile(prefs_file_refnum);
}

// Runs on every way out of the scope, so early returns in the loaders and savers also restore the
// caller's file.
PrefsFileCurrent::~PrefsFileCurrent()
{
    OktUseResFile(saved_);
}

bool put_settings_resource(OktResType type, int16_t id, const uint8_t* bytes, int32_t size,
                           const uint8_t* name)
{
    // Looks in the current file alone, so a resource of the same type and id in another open file
    // is not overwritten.
    OktHandle h = OktGet1Resource(type, id);
    if (h) {
        if (OktGetHandleSize(h) != size) {
            OktSetHandleSize(h, size);
            // Success of the resize is judged by reading the size back; on failure nothing has
            // been copied yet.
            if (OktGetHandleSize(h) != size)
                return false;
        }
        std::memcpy(*h, bytes, size_t(size));
        // The change has to be marked, or the write below would skip the resource.
        OktChangedResource(h);
    } else {
        h = OktNewHandle(size);
        if (!h)
            return false;
        if (size > 0)
            std::memcpy(*h, bytes, size_t(size));
        const uint8_t empty_name[1] = {0};
        OktAddResource(h, type, id, name != nullptr ? name : empty_name);
        if (OktResError() != 0) {
            // Until it has been added, the handle belongs to this function; afterwards it belongs
            // to the resource file and must not be disposed of here.
            OktDisposeHandle(h);
            return false;
        }
    }
    OktWriteResource(h);
    // The error is fetched before the update call, which would replace it with its own result.
    const bool written = OktResError() == 0;
    OktUpdateResFile(OktCurResFile());
    const bool updated = OktResError() == 0;
    return written && updated;
}

void remove_settings_resource(OktResType type, int16_t id)
{
    if (OktHandle h = OktGet1Resource(type, id))
        (void)remove_and_dispose_resource(h); // a protected one stays, with its handle
}

// ---- Saved folders

std::array<SavedFolder, kSavedFolderSlots>& saved_folders()
{
    static std::array<SavedFolder, kSavedFolderSlots> folders;
    return folders;
}

void load_saved_folders()
{
    auto& folders = saved_folders();
    // Defaults go in before the file is looked at, so each early return leaves a usable table.
    folders.fill(SavedFolder{});
    folders[kFolderLibraryMover] = program_folder_entry();
    folders[kFolderRemembered] = program_folder_entry();

    PrefsFileCurrent prefs_file;
    OktHandle h = OktGet1Resource(kSavedFoldersType, 0);
    if (!h)
        return;
    const auto* data = reinterpret_cast<const uint8_t*>(*h);
    const int32_t size = OktSizeResource(h);
    // The size is tested first because the tag itself takes four bytes.
    if (size < 4 || load_be32(data) != kSavedFoldersTag) {
        remove_settings_resource(kSavedFoldersType, 0);
        return;
    }
    // A short resource fills the slots it holds whole; the rest keep their defaults.
    for (int slot = 0; slot < kSavedFolderSlots; ++slot) {
        // Slot 3 starts at 4 + 3 * 128 = 388, and the fourteenth slot ends at 1796. A resource of
        // 1000 bytes holds slots 0 to 6 whole.
        const int32_t offset = 4 + slot * kSavedFolderSlotSize;
        if (offset + kSavedFolderSlotSize > size)
            break;
        if (SavedFolder folder = folder_from_slot(data + offset); folder.valid)
            folders[size_t(slot)] = folder;
    }
    OktReleaseResource(h);
}

bool save_saved_folders()
{
    // Starts as zeros, so when the old resource is shorter, the unwritten slots past its end read
    // back as none.
    uint8_t bytes[kSavedFoldersSize] = {};
    PrefsFileCurrent prefs_file;
    if (OktHandle h = OktGet1Resource(kSavedFoldersType, 0)) // slots nobody writes keep what they held
        std::memcpy(bytes, *h, size_t(std::min<int32_t>(OktSizeResource(h), kSavedFoldersSize)));
    // Written after the old bytes are copied in, so an old tag cannot survive.
    store_be32(bytes, kSavedFoldersTag);
    for (SavedFolderSlot slot : kWrittenSlots)
        folder_to_slot(saved_folders()[size_t(slot)], bytes + 4 + slot * kSavedFolderSlotSize);
    return put_settings_resource(kSavedFoldersType, 0, bytes, kSavedFoldersSize);
}

// ---- Undo levels

void set_undo_levels(int16_t* count)
{
    undo_set_levels(*count);
}

void get_undo_levels(int16_t* count)
{
    *count = undo_levels();
}

void load_undo_levels(const uint8_t* stored)
{
    int16_t levels = stored ? int16_t(*stored) : kUndoDefaultLevels;
    if (levels > kUndoPoolSize)
        levels = kUndoPoolSize;
    undo_set_levels(levels);
}

void load_undo_prefs()
{
    PrefsFileCurrent prefs_file;
    OktHandle h = OktGet1Resource(kUndoPrefsType, 0);
    if (h && OktSizeResource(h) >= 1) {
        // The byte is copied out before the release, after which the resource's data may no longer
        // be read.
        const uint8_t stored = uint8_t((*h)[0]);
        OktReleaseResource(h);
        load_undo_levels(&stored);
    } else {
        load_undo_levels(nullptr);
    }
}

bool save_undo_prefs()
{
    // One byte is enough, since the pool takes counts of 1 to 32.
    const uint8_t levels = uint8_t(undo_levels());
    PrefsFileCurrent prefs_file;
    return put_settings_resource(kUndoPrefsType, 0, &levels, 1);
}

// ---- Quit

bool save_settings_resources()
{
    // A counted string: \x19 is 25, the number of characters that follow, and must change with the
    // text.
    static constexpr uint8_t kDefaultLocationsName[] = "\x19Palette Default Locations";
    save_palette_locations(palette_locations_id(), kDefaultLocationsName, kPaletteLocationsType);
    if (!save_saved_folders() || !save_undo_prefs())
        return false;
    {
        PrefsFileCurrent prefs_file;
        // The index stays at 1 because each removal moves the next resource into first place.
        // Leaving on an error also keeps a resource that cannot be removed from looping for ever.
        while (OktHandle h = OktGet1IndResource(kBrushIconType, 1)) {
            OktRemoveResource(h);
            if (OktResError() != 0)
                return false;
            // Removal only detaches the handle from the file, so its memory has to be given back
            // separately.
            OktDisposeHandle(h);
        }
        OktUpdateResFile(prefs_file_refnum);
    }
    // The library name is part of the general preferences: it goes in first.
    save_brush_library_preference();
    return save_general_prefs();
}
