/*
 * Builds folder and file paths, resolves a path to a folder reference, and walks a folder tree,
 * handing matching files to a callback. The path builders signal failure with an empty string.
 * FolderRef holds the volume number negated, so its sign flips on the way to and from the platform
 * calls. All levels of a scan share one Scan, whose chain lists the folders currently open.
 */
#include "toolkit/folder_helpers.h"

#include <climits>
#include <cstring>
#include <vector>

#include "toolkit/qz_file.h"
#include "toolkit/user_abort.h"

namespace {

constexpr uint32_t kScanOptionBit = 0x10000;
constexpr int kMaxSubfolders = 199;

bool listed(uint32_t type, int16_t numTypes, const uint32_t* typeList)
{
    // With numTypes of 0 nothing matches and typeList is not read.
    for (int16_t i = 0; i < numTypes; ++i) {
        if (typeList[i] == type)
            return true;
    }
    return false;
}

bool on_chain(const std::vector<int32_t>& chain, int32_t dirID)
{
    for (int32_t id : chain) {
        if (id == dirID)
            return true;
    }
    return false;
}

struct Scan {
    int16_t volume;
    int16_t numTypes;
    const uint32_t* typeList;
    FolderScanProc proc;
    void* userValue;
    std::vector<int32_t> chain; // the folders being scanned, outermost first
};

void scan_level(Scan& scan, int32_t dirID, int depth)
{
    // A child level repeats this call and the closing one, but it runs only after this level's own
    // listing has ended.
    OktSetOptionBits(kScanOptionBit, kScanOptionBit, 0, 0);
    // Subfolders are gathered during the listing and entered afterwards, so a folder's own files
    // are reported before those below it. Folders past the first 199 are not entered.
    int32_t subfolders[kMaxSubfolders];
    int count = 0;
    uint8_t name[256];
    bool aborted = user_abort_requested();
    for (int16_t index = 1; !aborted && index < INT16_MAX; ++index) {
        OktCatInfo entry;
        entry.name = name;
        entry.volume = scan.volume;
        entry.dirID = dirID;
        entry.index = index;
        // Any error ends the listing, including the one for an index past the last entry.
        if (OktPBGetCatInfoSync(&entry) != kOktNoErr)
            break;
        if (entry.attributes & kOktAttrFolder) {
            if (count < kMaxSubfolders)
                subfolders[count++] = entry.itemID;
        } else if (listed(entry.fileType, scan.numTypes, scan.typeList)) {
            // The name buffer is reused for the next entry and entry itself goes out of scope, so
            // a callback must copy what it wants to keep.
            scan.proc(name, scan.volume, dirID, &entry, scan.userValue);
        }
        aborted = user_abort_requested();
    }
    for (int i = 0; i < count && !user_abort_requested(); ++i) {
        const int32_t sub = subfolders[i];
        // A link back up the chain would loop forever; depth bounds the rest.
        if (sub == 0 || on_chain(scan.chain, sub) || depth >= kFolderScanMaxDepth)
            continue;
        scan.chain.push_back(sub);
        scan_level(scan, sub, depth + 1);
        // The chain must hold only the ancestors of the folder being scanned; a leftover sibling
        // would make on_chain reject folders that form no loop.
        scan.chain.pop_back();
    }
    OktSetOptionBits(kScanOptionBit, 0, 0, 0);
}

} // namespace

char* get_folder_path(char* buffer, int16_t volume, int32_t dirID, size_t bufferSize)
{
    // With a bufferSize of 0 the buffer is not touched, not even for a terminator.
    if (bufferSize > 0 && OktGetFullPath(volume, dirID, nullptr, buffer, bufferSize) != kOktNoErr)
        buffer[0] = '\0';
    return buffer;
}

char* make_file_path(const char* fileName, int16_t volume, int32_t dirID, char* buffer, size_t bufferSize)
{
    if (bufferSize == 0)
        return buffer;
    size_t length = 0;
    bool separator = false;
    const size_t nameLength = std::strlen(fileName);
    if (OktGetFullPath(volume, dirID, nullptr, buffer, bufferSize) == kOktNoErr) {
        length = std::strlen(buffer);
        separator = length == 0 || buffer[length - 1] != kQZPathSeparator;
    }
    // A path that does not fit is dropped whole, not cut. A folder path of 10, a separator, a name
    // of 5 and the terminator need 17 bytes. A length of 0 also covers a failed lookup.
    if (length == 0 || length + (separator ? 1 : 0) + nameLength + 1 > bufferSize) {
        buffer[0] = '\0';
        return buffer;
    }
    if (separator)
        buffer[length++] = kQZPathSeparator;
    std::memcpy(buffer + length, fileName, nameLength + 1);
    return buffer;
}

void get_folder_path_slash(const FolderRef& folder, uint8_t* out)
{
    // Clearing first means every early return leaves a valid empty counted string.
    std::memset(out, 0, kFolderPathSlashSize);
    if (folder.volume == 0)
        return;
    char path[PATH_MAX];
    if (OktGetFullPath(int16_t(-folder.volume), folder.dirID, nullptr, path, sizeof path) != kOktNoErr)
        return;
    size_t length = std::strlen(path);
    const bool separator = length == 0 || path[length - 1] != kQZPathSeparator;
    // One byte of the buffer is reserved for the length in out[0].
    if (length + (separator ? 1 : 0) > kFolderPathSlashSize - 1)
        return;
    std::memcpy(out + 1, path, length);
    if (separator)
        out[1 + length++] = uint8_t(kQZPathSeparator);
    out[0] = uint8_t(length);
}

int16_t resolve_local_folder(FolderRef* out, const uint8_t* path)
{
    *out = FolderRef{};
    if (!path || path[0] == 0)
        return kOktNoErr;
    // path[0] is the length, so path[2] is the second character, where a drive prefix such as "C:"
    // has its colon.
    if (path[0] >= 2 && path[2] == ':')
        return kNoDriveRootDir;
    OktParamBlock saved;
    // The path is resolved by making it the default, reading that back and restoring the old
    // default, so the old one must be saved first.
    if (OktErr err = OktPBHGetVolSync(&saved))
        return err;
    uint8_t name[256];
    std::memcpy(name, path, size_t(path[0]) + 1);
    OktParamBlock set;
    set.name = name;
    if (OktErr err = OktPBSetVolSync(&set))
        return err;
    OktParamBlock wd;
    const OktErr readBack = OktPBGetWDInfoSync(&wd);
    // Restoring comes before the read-back result is checked, so a failed read does not skip it.
    const OktErr restored = OktPBHSetVolSync(&saved);
    if (readBack != kOktNoErr)
        return readBack;
    // On any failure *out keeps the empty value assigned at the start.
    if (restored == kOktNoErr)
        *out = FolderRef{wd.dirID, int16_t(-wd.wdVolume)};
    return restored;
}

void scan_folder_tree(int16_t volume, int32_t dirID, int16_t numTypes, const uint32_t* typeList,
                      FolderScanProc proc, void* userValue)
{
    Scan scan{volume, numTypes, typeList, proc, userValue, {}};
    int16_t realVolume = 0;
    int32_t start = dirID;
    // A dirID of 0 stands for the directory behind volume. The chain needs its real ID, because a
    // link back to the start is recognised by comparing IDs; the scan itself still gets the
    // original 0.
    if (start == 0 && OktGetWDInfo(volume, &realVolume, &start, nullptr) != kOktNoErr)
        start = 0;
    scan.chain.push_back(start);
    scan_level(scan, dirID, 0);
}
