/*
 * Measures mounted file systems and walks over them. A path is first resolved to its mount point,
 * and SetDrive then checks that point against the mount table and fills in the flags, sizes and
 * name. The iterator takes a snapshot of the mount table when a walk restarts and runs SetDrive on
 * each entry, passing over those that fail. It keeps one measured volume ahead of the caller,
 * which is how it can tell whether more remain.
 */
#include "toolkit/qz_volume.h"

#include "toolkit/qz_file.h"

#include "platform/plat_file.h"
#include "platform/plat_mounts.h"

#include <new>

namespace {

bool is_separator(uint16_t c)
{
    return c == '/' || c == '\\';
}

// The mount point as it stands in the mount table (no trailing separator
// except for the root).
std::string mount_point_text(const TQZString& root)
{
    std::string text(root.Text(), root.ByteLength());
    // SetDrive compares mount points by exact equality, so "/mnt/data/" must become "/mnt/data";
    // the size test keeps "/" from becoming empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool is_mounted(const std::string& point, const PlatMount*& found, const std::vector<PlatMount>& mounts)
{
    for (const PlatMount& m : mounts) {
        if (m.mountPoint == point) {
            // Points into the caller's vector, which must stay alive and unchanged while the
            // result is used.
            found = &m;
            return true;
        }
    }
    return false;
}

} // namespace

bool is_unc_path(const TQZString& path)
{
    // CharAt gives 0 past the end, so an empty or one-character path is simply not a share.
    return is_separator(path.CharAt(0)) && is_separator(path.CharAt(1));
}

TQZVolume::~TQZVolume() = default;

void TQZVolume::Clear()
{
    readOnly = cdRom = remote = removable = ramDisk = 0;
    freeBytes = usedBytes = totalBytes = 0;
}

QZResult TQZVolume::SetDrive(const TQZString& root)
{
    // Cleared first so that each early return leaves zeros; the name is not touched and keeps its
    // previous text.
    Clear();
    const std::string point = mount_point_text(root);
    std::vector<PlatMount> mounts;
    const PlatMount* mount = nullptr;
    if (plat_mount_list(mounts) != 0 || !is_mounted(point, mount, mounts))
        return kQZCannotOpen;
    PlatFindData data;
    if (plat_file_status(point.c_str(), true, data) != 0 || !data.folder)
        return kQZNoSuchVolume;
    PlatVolumeSpace space;
    if (int err = plat_volume_space(point.c_str(), space))
        return QZResult(err);
    // Pseudo file systems (proc, sysfs, cgroup ...) hold no storage: no root folder to speak of.
    if (space.totalBytes == 0)
        return kQZNoSuchVolume;
    remote = plat_file_system_is_remote(mount->type) ? 1 : 0;
    readOnly = space.readOnly ? 1 : 0;
    freeBytes = space.availableBytes;
    totalBytes = space.totalBytes;
    // Based on all free space, while freeBytes is what the caller may use, so the two need not add
    // up to the total: total 100, free 30 and available 25 give 70 used and 25 free.
    usedBytes = space.totalBytes - space.freeBytes;
    name.AssignCString(point.c_str());
    // The root already ends in its separator; a second one would make the name look like a network
    // share to is_unc_path.
    if (point != "/")
        name.AppendChar(kQZPathSeparator);
    return kQZNoError;
}

QZResult TQZVolume::SetNetwork(const TQZString&)
{
    Clear();
    return kQZNoSuchVolume;
}

QZResult TWIN_QZVolume::SetFromFile(IQZFile* file)
{
    if (!file)
        return kQZBadParameter;
    TQZDynamicString parent;
    file->GetParentPath(parent);
    return SetFromPath(parent);
}

QZResult TWIN_QZVolume::SetFromPath(const TQZString& path)
{
    // Tested before the mount lookup, so a share path is never matched to a local mount.
    if (is_unc_path(path))
        return SetNetwork(path);
    Clear();
    TQZDynamicString normal(path);
    normalize_path_separators(normal);
    PlatMount mount;
    if (plat_mount_for_path(normal.Text(), mount) != 0)
        return kQZCannotOpen;
    const TQZDynamicString root(mount.mountPoint.c_str());
    return SetDrive(root);
}

TQZVolumeIterator::~TQZVolumeIterator() = default;

QZResult TQZVolumeIterator::First(TQZVolume* volume)
{
    restart_ = 1;
    return Next(volume);
}

bool TQZVolumeIterator::HasMore()
{
    return hasCurrent_ != 0;
}

TWIN_QZVolumeIterator::~TWIN_QZVolumeIterator()
{
    delete mounts_;
}

void TWIN_QZVolumeIterator::Advance()
{
    hasCurrent_ = 0;
    if (!mounts_)
        return;
    // The index starts at -1, so the first step lands on entry 0. current_ is reused for each
    // attempt.
    while (++index_ < int32_t(mounts_->size())) {
        const TQZDynamicString root((*mounts_)[size_t(index_)].mountPoint.c_str());
        if (current_.SetDrive(root) == kQZNoError) {
            hasCurrent_ = 1;
            return;
        }
    }
}

QZResult TWIN_QZVolumeIterator::Next(TQZVolume* volume)
{
    if (restart_) {
        restart_ = 0;
        index_ = -1;
        delete mounts_;
        mounts_ = new (std::nothrow) std::vector<PlatMount>;
        // A failed listing or allocation gives an empty walk, which the caller sees as
        // kQZShortTransfer.
        if (mounts_ && plat_mount_list(*mounts_) != 0)
            mounts_->clear();
        Advance();
    }
    if (!hasCurrent_)
        return kQZShortTransfer;
    if (volume) {
        volume->readOnly = current_.readOnly;
        volume->cdRom = current_.cdRom;
        volume->remote = current_.remote;
        volume->removable = current_.removable;
        volume->ramDisk = current_.ramDisk;
        volume->freeBytes = current_.freeBytes;
        volume->usedBytes = current_.usedBytes;
        volume->totalBytes = current_.totalBytes;
        volume->name = current_.name;
    }
    // Must follow the copy, because it overwrites current_. Finding no further volume is not an
    // error here; the next call reports it.
    Advance();
    return kQZNoError;
}

TQZVolume* new_volume()
{
    return new (std::nothrow) TWIN_QZVolume;
}

TQZVolumeIterator* new_volume_iterator()
{
    return new (std::nothrow) TWIN_QZVolumeIterator;
}
