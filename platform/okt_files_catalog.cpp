// Catalogue entries, the file-type table, the stored option words and the
// replies made for files named by path.
#include "platform/okt_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/okt_files_internal.h"

using namespace okt_files_internal;

namespace {

// Answers catalogue lookups about files and folders, finds a file's type from the extension in its
// name, and keeps two option words. A lookup by name builds a path and goes straight to describe,
// while a lookup by index goes through one sorted listing that callers share under its mutex.
// Folders get their ids from the registry as they are described. The option words and the table
// pointer are atomics, used without a lock.
constexpr uint32_t kSecondsFrom1904To1970 = 2082844800u;

// A snapshot of one folder, keyed by volume and folder id. Both start at 0, which no resolved
// folder has, so the first lookup reads the disk.
struct Listing {
    std::mutex mutex;
    int16_t volume = 0;
    int32_t dirID = 0;
    std::vector<std::pair<std::string, std::string>> entries; // (system-set name, UTF-8 name)
};

Listing& listing()
{
    static Listing l;
    return l;
}

std::atomic<uint32_t> g_optionWords[2];
std::atomic<const OktFileTypeEntry*> g_fileTypeTable{nullptr};

OktErr read_listing(const FolderLoc& folder, Listing* out)
{
    DIR* dir = opendir(folder.path.c_str());
    // A missing folder must not look like a missing file, so ENOENT becomes ENOTDIR, which maps to
    // kOktFolderNotFound.
    if (!dir)
        return errno_to_okt(errno == ENOENT ? ENOTDIR : errno);
    // Cleared only once the folder is open, so a failed open leaves the earlier listing and its
    // key whole.
    out->entries.clear();
    while (const dirent* e = readdir(dir)) {
        const std::string name(e->d_name);
        if (name == "." || name == "..")
            continue;
        bool exact = true;
        out->entries.emplace_back(plat_utf8_to_system(name, &exact), name);
    }
    closedir(dir);
    // readdir promises no order. The UTF-8 name decides between names that convert alike.
    std::sort(out->entries.begin(), out->entries.end());
    out->volume = folder.volume;
    out->dirID = folder.dirID;
    return kOktNoErr;
}

uint32_t mac_seconds(time_t t)
{
    struct tm local;
    localtime_r(&t, &local);
    // The count is in local time, so the zone offset goes in: t = 0 one hour ahead of UTC gives
    // 2082844800 + 3600 = 2082848400.
    return uint32_t(int64_t(t) + local.tm_gmtoff + kSecondsFrom1904To1970);
}

// Fills the entry's fields from the file system; the name is the caller's.
OktErr describe(const std::string& path, const std::string& systemName, OktCatInfo* pb)
{
    struct stat st;
    // The lstat fallback lets a link whose target is gone be described as a file instead of
    // failing.
    if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0)
        return errno_to_okt(errno);
    pb->modifyDate = mac_seconds(st.st_mtime);
    if (S_ISDIR(st.st_mode)) {
        FolderLoc sub;
        pb->attributes = kOktAttrFolder;
        // A folder that cannot be registered is still described, with id 0.
        pb->itemID = register_folder(path, &sub) == kOktNoErr ? sub.dirID : 0;
        pb->fileType = pb->creator = 0;
        pb->dataLength = 0;
        return kOktNoErr;
    }
    const uint8_t length = uint8_t(std::min<size_t>(systemName.size(), 255));
    uint8_t counted[256];
    counted[0] = length;
    std::memcpy(counted + 1, systemName.data(), length);
    const uint32_t type = OktFileTypeFromName(g_fileTypeTable.load(), counted);
    pb->attributes = 0;
    pb->itemID = 0;
    pb->fileType = type ? type : kOktUnknownType;
    pb->creator = type ? kOktCreatorProgram : kOktUnknownType;
    pb->dataLength = st.st_size > INT32_MAX ? INT32_MAX : int32_t(st.st_size);
    return kOktNoErr;
}

OktErr cat_info_by_index(const FolderLoc& folder, OktCatInfo* pb)
{
    Listing& l = listing();
    // Held to the end because the names below refer into the shared entries. describe takes the
    // registry's mutex under this one, so registry code must not call back into the listing.
    std::lock_guard<std::mutex> lock(l.mutex);
    // Index 1 starts a fresh walk; later indexes reuse the listing so the order holds.
    if (pb->index == 1 || l.volume != folder.volume || l.dirID != folder.dirID) {
        if (OktErr err = read_listing(folder, &l))
            return err;
    }
    // This ends a caller's walk: with 2 entries, index 3 stops here.
    if (size_t(pb->index) > l.entries.size())
        return kOktFileNotFound;
    const auto& [systemName, utf8Name] = l.entries[size_t(pb->index - 1)];
    std::string path = folder.path == "/" ? "/" + utf8Name : folder.path + "/" + utf8Name;
    if (OktErr err = describe(path, systemName, pb))
        return err;
    if (pb->name) {
        const size_t length = std::min<size_t>(systemName.size(), 255);
        pb->name[0] = uint8_t(length);
        std::memcpy(pb->name + 1, systemName.data(), length);
    }
    return kOktNoErr;
}

} // namespace

OktErr OktPBGetCatInfoSync(OktCatInfo* pb)
{
    if (pb->index < 0)
        return pb->result = kOktParamError;
    FolderLoc folder;
    if (OktErr err = resolve_folder(pb->volume, pb->dirID, &folder))
        return pb->result = err;
    if (pb->index > 0)
        return pb->result = cat_info_by_index(folder, pb);
    std::string path;
    if (OktErr err = file_path(pb->volume, pb->dirID, pb->name, &path))
        return pb->result = err;
    // file_path has already refused a null or empty name, so pb->name can be read here.
    return pb->result =
               describe(path, std::string(reinterpret_cast<const char*>(pb->name + 1), pb->name[0]), pb);
}

void OktSetOptionBits(uint32_t mask1, uint32_t value1, uint32_t mask2, uint32_t value2)
{
    const uint32_t masks[2] = {mask1, mask2};
    const uint32_t values[2] = {value1, value2};
    for (int i = 0; i < 2; ++i) {
        // If another thread gets in first, old is reloaded and the word rebuilt, so changes to
        // unmasked bits survive. With old 0x0F, mask 0x03 and value 0x02 the word becomes 0x0E.
        uint32_t old = g_optionWords[i].load();
        while (!g_optionWords[i].compare_exchange_weak(old, (old & ~masks[i]) | (values[i] & masks[i]))) {
        }
    }
}

uint32_t OktGetOptionBits(int which)
{
    return which == 0 || which == 1 ? g_optionWords[which].load() : 0;
}

void OktSetFileTypeTable(const OktFileTypeEntry* table, const void*)
{
    // Only the pointer is kept, so the table must outlive its use. With null, files report
    // kOktUnknownType.
    g_fileTypeTable.store(table);
}

const OktFileTypeEntry* OktGetFileTypeTable()
{
    return g_fileTypeTable.load();
}

uint32_t OktFileTypeFromName(const OktFileTypeEntry* table, const uint8_t* name)
{
    if (!table || !name)
        return 0;
    const int n = name[0];
    const char* text = reinterpret_cast<const char*>(name + 1);
    if (n < 3)
        return 0;
    // The "." may stand 2 to 6 places from the end, never as the first character.
    int length = 1;
    // The shortest extension wins: "a.tar.gz" gives "gz", while ".txt" gives none because its only
    // dot comes first.
    while (length <= 5 && !(n - 1 - length >= 1 && text[n - 1 - length] == '.'))
        ++length;
    if (length > 5)
        return 0;
    char extension[6] = {};
    for (int i = 0; i < length; ++i)
        extension[i] = char(std::toupper(static_cast<unsigned char>(text[n - length + i])));
    // An entry with type 0 ends the table. The name was upper-cased above, so table extensions
    // match only in upper case.
    for (const OktFileTypeEntry* e = table; e->type != 0; ++e) {
        if (std::strncmp(extension, e->extension, sizeof e->extension) == 0 ||
            std::strncmp(extension, e->longExtension, sizeof e->longExtension) == 0)
            return e->type;
    }
    return 0;
}

OktErr OktPathToFileReply(const char* path, OktFileReply* reply)
{
    // Set to 1 only as the last field, so an early return leaves the reply marked as not good.
    reply->good = 0;
    std::string utf8;
    if (!path || !plat_system_to_utf8(path, std::strlen(path), &utf8) || utf8.empty())
        return kOktBadName;
    struct stat st;
    if (stat(utf8.c_str(), &st) != 0)
        return errno_to_okt(errno);
    if (!S_ISREG(st.st_mode))
        return kOktFileNotFound;
    // "/a/b.txt" splits into "/a" and "b.txt", "/b.txt" into "/" and "b.txt", and a bare "b.txt"
    // gets the folder ".".
    const size_t slash = utf8.find_last_of('/');
    const std::string leaf = slash == std::string::npos ? utf8 : utf8.substr(slash + 1);
    const std::string folderPath = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : utf8.substr(0, slash);
    bool exact = true;
    const std::string systemLeaf = plat_utf8_to_system(leaf, &exact);
    // The caller gets only this converted name, so a lossy conversion could not lead back to the
    // file, and the length byte holds at most 255.
    if (!exact || systemLeaf.size() > 255)
        return kOktBadName;
    FolderLoc folder;
    if (OktErr err = register_folder(folderPath, &folder))
        return err;
    // The reply has no folder id field, so one working-directory number stands for both volume and
    // folder.
    const int16_t wd = wd_number_for(folder.volume, folder.dirID);
    if (wd == 0)
        return kOktTooManyFiles;
    reply->fName[0] = uint8_t(systemLeaf.size());
    std::memcpy(reply->fName + 1, systemLeaf.data(), systemLeaf.size());
    const uint32_t type = OktFileTypeFromName(g_fileTypeTable.load(), reply->fName);
    reply->fType = type ? type : kOktUnknownType;
    reply->vRefNum = wd;
    reply->version = 0;
    reply->copy = 0;
    reply->good = 1;
    return kOktNoErr;
}
