// The registry of volumes, folder ids, working directories and the default
// folder. Ids live for the run: no caller keeps one across runs.
#include "platform/okt_files_internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace okt_files_internal {
namespace {

// Gives out numbers for volumes, folders and working directories, and turns them back into
// canonical paths. Paths enter through register_locked, which finds or adds the volume and the
// folder id; numbers come back through resolve_locked, which also fills in the default folder. All
// of it lives in one Registry behind one mutex. Entries are only ever appended, so a number stays
// valid once given out.
constexpr size_t kMaxVolumes = 1000;      // references -1 .. -1000
constexpr size_t kMaxWorkingDirs = 30000; // numbers -32000 .. -2001

// folders turns an id into a path and ids turns a path into an id, so both must be extended
// together.
struct Volume {
    dev_t device = 0;
    std::string mount;
    std::vector<std::string> folders; // folders[id - 2]; folders[0] is the mount point
    std::map<std::string, int32_t> ids;
};

struct WorkingDir {
    int16_t volume;
    int32_t dirID;
};

// Adding a volume can move the others in memory, so a Volume pointer or reference must not be kept
// across volume_for.
struct Registry {
    std::mutex mutex;
    std::vector<Volume> volumes;         // reference -(index + 1)
    std::vector<WorkingDir> workingDirs; // number kOktFirstWDNumber + index
    bool haveDefault = false;
    WorkingDir defaultFolder{0, 0};
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::string parent_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // "/a/b" gives "/a", and "/a" gives "/".
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// The top folder of the file system holding `path` (canonical).
std::string mount_point_of(const std::string& path, dev_t device)
{
    std::string top = path;
    // Climbs while the parent is on the same device. For "/mnt/disk/a" with "/mnt" on another
    // device, it stops at "/mnt/disk". A parent that cannot be read also ends the climb.
    while (top != "/") {
        const std::string up = parent_of(top);
        struct stat st;
        if (stat(up.c_str(), &st) != 0 || st.st_dev != device)
            break;
        top = up;
    }
    return top;
}

// Caller holds the mutex. 0 when the table is full.
int16_t volume_for(Registry& r, const std::string& path, dev_t device)
{
    // The device number identifies a volume, and index 0 becomes reference -1.
    for (size_t i = 0; i < r.volumes.size(); ++i) {
        if (r.volumes[i].device == device)
            return int16_t(-int(i) - 1);
    }
    if (r.volumes.size() >= kMaxVolumes)
        return 0;
    Volume v;
    v.device = device;
    v.mount = mount_point_of(path, device);
    v.folders.push_back(v.mount);
    // The mount point goes in first so that it holds kOktRootFolderID, which resolve_locked uses
    // when no folder is given.
    v.ids.emplace(v.mount, kOktRootFolderID);
    r.volumes.push_back(std::move(v));
    return int16_t(-int(r.volumes.size()));
}

Volume* volume_at(Registry& r, int16_t ref)
{
    const int index = -int(ref) - 1;
    // Reference -3 means index 2. Zero, positive and not yet issued references give null.
    return ref < 0 && index < int(r.volumes.size()) ? &r.volumes[size_t(index)] : nullptr;
}

bool is_wd_number(int16_t ref)
{
    // This range lies below the volume references, so one 16-bit value can carry either kind
    // without confusion.
    return ref >= kOktFirstWDNumber && ref < kOktFirstWDNumber + int(kMaxWorkingDirs);
}

OktErr register_locked(Registry& r, const std::string& utf8Path, FolderLoc* out)
{
    char resolved[PATH_MAX];
    // Links and ".." are resolved first, so a folder reached by different spellings gets one id.
    if (!realpath(utf8Path.c_str(), resolved))
        return kOktFolderNotFound;
    struct stat st;
    if (stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode))
        return kOktFolderNotFound;
    const std::string path(resolved);
    const int16_t ref = volume_for(r, path, st.st_dev);
    if (ref == 0)
        return kOktNoVolume;
    Volume& v = *volume_at(r, ref);
    auto it = v.ids.find(path);
    if (it == v.ids.end()) {
        if (v.folders.size() >= size_t(INT32_MAX - kOktRootFolderID))
            return kOktFolderNotFound;
        v.folders.push_back(path);
        // The size already counts the new path: the second folder of a volume gets 2 - 1 + 2 = 3.
        it = v.ids.emplace(path, int32_t(v.folders.size()) - 1 + kOktRootFolderID).first;
    }
    *out = FolderLoc{ref, it->second, path};
    return kOktNoErr;
}

// The default folder starts as the process's working folder.
OktErr ensure_default(Registry& r)
{
    // Worked out once, on first need. haveDefault is set only on success, so a failure is tried
    // again at the next call.
    if (r.haveDefault)
        return kOktNoErr;
    char cwd[PATH_MAX];
    FolderLoc loc;
    OktErr err = getcwd(cwd, sizeof cwd) ? register_locked(r, cwd, &loc) : OktErr(kOktFolderNotFound);
    // Falls back to the root when the working folder cannot be read or registered.
    if (err)
        err = register_locked(r, "/", &loc);
    if (err)
        return err;
    r.defaultFolder = WorkingDir{loc.volume, loc.dirID};
    r.haveDefault = true;
    return kOktNoErr;
}

OktErr resolve_locked(Registry& r, int16_t volume, int32_t dirID, FolderLoc* out)
{
    int16_t realVolume = volume;
    int32_t folder = dirID;
    // Volume 0 means the default volume. A folder id given with it is looked up there, and only id
    // 0 takes the default folder as well.
    if (volume == 0) {
        if (OktErr err = ensure_default(r))
            return err;
        realVolume = r.defaultFolder.volume;
        if (folder == 0)
            folder = r.defaultFolder.dirID;
    } else if (is_wd_number(volume)) {
        const size_t index = size_t(volume - kOktFirstWDNumber);
        if (index >= r.workingDirs.size())
            return kOktNoVolume;
        // A nonzero folder id replaces the working directory's own folder but stays on its volume.
        realVolume = r.workingDirs[index].volume;
        if (folder == 0)
            folder = r.workingDirs[index].dirID;
    } else if (folder == 0) {
        folder = kOktRootFolderID;
    }
    Volume* v = volume_at(r, realVolume);
    if (!v)
        return kOktNoVolume;
    // Ids count separately on each volume, so the check is against this volume's list. The disk is
    // not consulted, so the folder may have been removed since it was registered.
    if (folder < kOktRootFolderID || size_t(folder - kOktRootFolderID) >= v->folders.size())
        return kOktFolderNotFound;
    *out = FolderLoc{realVolume, folder, v->folders[size_t(folder - kOktRootFolderID)]};
    return kOktNoErr;
}

// A path given to the default-folder calls: system set, "/" or "\" between
// names, relative to the default folder unless it starts with a separator.
OktErr path_from_counted(Registry& r, const uint8_t* path, std::string* out)
{
    std::string text;
    // A NUL would end the path early once it is passed on as a C string.
    if (!plat_system_to_utf8(reinterpret_cast<const char*>(path + 1), path[0], &text) ||
        text.find('\0') != std::string::npos)
        return kOktBadName;
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    // With the default folder "/home", "a\b" becomes "/home/a/b". A default of "/" gives a double
    // slash, which realpath later folds. The path must not be empty, which OktHSetVol checks
    // first.
    if (text[0] != '/') {
        FolderLoc base;
        if (OktErr err = resolve_locked(r, 0, 0, &base))
            return err;
        text = base.path + "/" + text;
    }
    *out = std::move(text);
    return kOktNoErr;
}

} // namespace

OktErr resolve_folder(int16_t volume, int32_t dirID, FolderLoc* out)
{
    Registry& r = registry();
    // The mutex is not recursive, so code that already holds it must call the _locked functions
    // instead.
    std::lock_guard<std::mutex> lock(r.mutex);
    return resolve_locked(r, volume, dirID, out);
}

OktErr register_folder(const std::string& utf8Path, FolderLoc* out)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return register_locked(r, utf8Path, out);
}

int16_t wd_number_for(int16_t volume, int32_t dirID)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The search keeps one number per folder. The pair is stored unchecked, so callers pass values
    // that came from a resolved or registered folder.
    for (size_t i = 0; i < r.workingDirs.size(); ++i) {
        if (r.workingDirs[i].volume == volume && r.workingDirs[i].dirID == dirID)
            return int16_t(kOktFirstWDNumber + int(i));
    }
    if (r.workingDirs.size() >= kMaxWorkingDirs)
        return 0;
    r.workingDirs.push_back(WorkingDir{volume, dirID});
    return int16_t(kOktFirstWDNumber + int(r.workingDirs.size()) - 1);
}

} // namespace okt_files_internal

using namespace okt_files_internal;

OktErr OktGetWDInfo(int16_t wdRefNum, int16_t* volume, int32_t* dirID, int32_t* procID)
{
    FolderLoc loc;
    // Folder id 0 makes a working-directory number give its own folder, a volume reference its
    // root, and 0 the default folder.
    if (OktErr err = resolve_folder(wdRefNum, 0, &loc))
        return err;
    if (volume)
        *volume = loc.volume;
    if (dirID)
        *dirID = loc.dirID;
    if (procID)
        *procID = 0;
    return kOktNoErr;
}

OktErr OktGetFullPath(int16_t volume, int32_t dirID, const uint8_t* name, char* buffer, size_t bufferSize)
{
    std::string path;
    OktErr err = kOktNoErr;
    // A null or empty name asks for the folder's own path.
    if (name && name[0] != 0) {
        err = file_path(volume, dirID, name, &path);
    } else {
        FolderLoc loc;
        err = resolve_folder(volume, dirID, &loc);
        path = loc.path;
    }
    if (err)
        return err;
    bool exact = true;
    const std::string text = plat_utf8_to_system(path, &exact);
    // The extra byte is for the terminator: a 4-character path needs a 5-byte buffer. On failure
    // the buffer is left untouched.
    if (!exact || text.size() + 1 > bufferSize)
        return kOktBadName;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return kOktNoErr;
}

OktErr OktHGetVol(uint8_t* name, int16_t* volume, int32_t* dirID)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Must come first: it guarantees a registered default volume, so volume_at below cannot return
    // null.
    if (OktErr err = ensure_default(r))
        return err;
    if (name) {
        bool exact = true;
        const std::string text = plat_utf8_to_system(volume_at(r, r.defaultFolder.volume)->mount, &exact);
        const size_t length = text.size() < 255 ? text.size() : 255;
        name[0] = uint8_t(length);
        std::memcpy(name + 1, text.data(), length);
    }
    *volume = r.defaultFolder.volume;
    *dirID = r.defaultFolder.dirID;
    return kOktNoErr;
}

OktErr OktHSetVol(const uint8_t* path, int16_t volume, int32_t dirID)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    FolderLoc loc;
    OktErr err = kOktNoErr;
    // A non-empty path takes precedence, and volume and dirID are then ignored.
    if (path && path[0] != 0) {
        std::string text;
        err = path_from_counted(r, path, &text);
        if (!err)
            err = register_locked(r, text, &loc);
    } else {
        err = resolve_locked(r, volume, dirID, &loc);
    }
    if (err)
        return err;
    // Reached only after the new folder has been found, so a failed call keeps the old default.
    r.defaultFolder = WorkingDir{loc.volume, loc.dirID};
    r.haveDefault = true;
    return kOktNoErr;
}

OktErr OktPBHGetVolSync(OktParamBlock* pb)
{
    return pb->result = OktHGetVol(pb->name, &pb->volume, &pb->dirID);
}

OktErr OktPBHSetVolSync(OktParamBlock* pb)
{
    return pb->result = OktHSetVol(pb->name, pb->volume, pb->dirID);
}

OktErr OktPBSetVolSync(OktParamBlock* pb)
{
    // Folder id 0 selects the working directory's own folder, or the root of a plain volume.
    return pb->result = OktHSetVol(pb->name, pb->volume, 0);
}

OktErr OktPBGetWDInfoSync(OktParamBlock* pb)
{
    // pb->volume is the number asked about and stays as it is; the real volume goes to wdVolume.
    return pb->result = OktGetWDInfo(pb->volume, &pb->wdVolume, &pb->dirID, nullptr);
}
