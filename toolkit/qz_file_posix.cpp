// This target's file object: naming, information, opening and transfers over
// POSIX descriptors through the platform layer.
#include "toolkit/qz_file.h"

#include "toolkit/qz_file_internal.h"

#include "platform/plat_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

namespace {

// Looks at nothing but the first two characters, so SetFullPath normalizes separators before it
// asks. "/a" and "C:/a" are absolute, "a/b" is not.
bool is_absolute(const TQZString& path)
{
    // A recorded drive form ("C:/...") is kept as given, like an absolute path.
    return path.CharAt(0) == kQZPathSeparator || path.CharAt(1) == ':';
}

// The current folder joined with a relative path, with "." and ".." taken
// out by name, the way the C library's full-path function does.
bool absolute_path(const TQZString& relative, TQZDynamicString& out)
{
    char cwd[PATH_MAX + 1];
    if (plat_current_folder(cwd, sizeof cwd) != 0)
        return false;
    // For a current folder "/home/u" and a relative path "../x/./y", the parts become home, u,
    // then u is popped, x is pushed, "." is dropped and y is pushed, giving "/home/x/y".
    const std::string joined = std::string(cwd) + "/" + std::string(relative.Text(), relative.ByteLength());
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound is inclusive so that the last part is handled too. When no further slash is found,
    // end is the full size and the next start lies one past it, which ends the loop.
    while (start <= joined.size()) {
        const size_t end = std::min(joined.find('/', start), joined.size());
        const std::string part = joined.substr(start, end - start);
        // A ".." at the root pops nothing and stays at the root. Since parts are removed by name,
        // a symbolic link before ".." is not followed.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    // A trailing slash is kept, because it marks a folder path. If the parts cancel out
    // completely, the root remains.
    if (result.empty() || joined.back() == '/')
        result += "/";
    if (result.size() > PATH_MAX)
        return false;
    out.Assign(result.data(), uint32_t(result.size()));
    // Assign's own outcome is not looked at. A stored length that differs from the one asked for
    // is how a failed copy shows.
    return out.ByteLength() == result.size();
}

} // namespace

TWIN_QZFile::~TWIN_QZFile()
{
    // The base leaves the descriptor alone; this object owns it.
    if (fd_ >= 0)
        (void)plat_file_close(fd_);
}

// Works on a local copy and changes path_ and info_ only once that copy has succeeded, so a failed
// call leaves the object as it was. The path is stored as given and may be relative.
QZResult TWIN_QZFile::SetPath(const TQZString& path, bool folder)
{
    TQZDynamicString normal(path);
    normalize_path_separators(normal);
    // The count is tested first so that the last-character index cannot become -1 for an empty
    // path.
    if (folder &&
        (normal.CharCount() == 0 || normal.CharAt(int32_t(normal.CharCount()) - 1) != kQZPathSeparator))
        normal.AppendChar(kQZPathSeparator);
    if (normal.ByteLength() < path.ByteLength())
        return kQZOutOfMemory;
    path_ = normal;
    info_.folder = folder ? 1 : 0;
    info_.type = folder ? 0 : type_code_for_path(path_);
    return kQZNoError;
}

// A relative path is resolved against the current folder at this moment, so a later change of
// folder does not move the file. An absolute path keeps its "." and ".." parts.
QZResult TWIN_QZFile::SetFullPath(const TQZString& path, bool folder)
{
    TQZDynamicString normal(path);
    normalize_path_separators(normal);
    if (is_absolute(normal))
        return SetPath(normal, folder);
    TQZDynamicString full;
    if (!absolute_path(normal, full))
        return kQZFileSystemFailed;
    return SetPath(full, folder);
}

// Path, kind and mode are read into locals before anything is set, so other may be this very
// object. TQZfstream::Open relies on that to make a file's path absolute. The mode is stored
// directly, without the access check of SetOpenMode.
QZResult TWIN_QZFile::SetFromFile(IQZFile* other)
{
    if (!other)
        return kQZBadParameter;
    TQZDynamicString path;
    other->GetPath(path);
    const bool folder = other->IsFolder();
    uint32_t mode = openMode_;
    other->GetOpenMode(mode);
    const QZResult result = SetFullPath(path, folder);
    openMode_ = mode;
    return result;
}

// An existing file must grant the access asked for. A missing one is accepted, since Create may
// still make it. The new mode counts from the next real Open; a descriptor already open is not
// changed.
QZResult TWIN_QZFile::SetOpenMode(uint32_t mode)
{
    if (Exists() && mode >= 1 && mode <= 3) {
        const int err = plat_file_check_access(path_.Text(), mode);
        // The file can vanish between Exists and this check, so its absence is told apart from
        // refused access.
        if (err == ENOENT)
            return kQZCannotOpen;
        if (err != 0)
            return kQZAccessRefused;
    }
    openMode_ = mode;
    return kQZNoError;
}

// The status asked for is that of a link's target, so a link to nothing counts as not existing.
bool TWIN_QZFile::Exists()
{
    PlatFindData data;
    return plat_file_status(path_.Text(), true, data) == 0;
}

bool TWIN_QZFile::IsOpen()
{
    return fd_ >= 0;
}

QZResult TWIN_QZFile::RefreshInfo(TQZFileInfo& info)
{
    PlatFindData data;
    // The platform's error number is passed on as the result, and neither info_ nor info is
    // touched.
    if (int err = plat_file_status(path_.Text(), true, data))
        return QZResult(err);
    info_.FromFindData(data);
    info = info_;
    return kQZNoError;
}

QZResult TWIN_QZFile::GetType(uint32_t& code)
{
    code = type_code_for_path(path_);
    return kQZNoError;
}

QZResult TWIN_QZFile::GetSize(uint64_t& size)
{
    size = 0;
    if (fd_ < 0 || plat_file_size(fd_, size) != 0) {
        size = 0;
        return kQZFileSystemFailed;
    }
    return kQZNoError;
}

// Moving by 0 from the current position (whence 1) reports the position without changing it.
QZResult TWIN_QZFile::GetPosition(uint64_t& position)
{
    if (fd_ < 0 || plat_file_seek(fd_, 0, 1, position) != 0)
        return kQZFileSystemFailed;
    return kQZNoError;
}

// Leaves fd_ as it is, so a caller that wants to transfer data must still call Open.
QZResult TWIN_QZFile::Create()
{
    const int err = IsFolder() ? plat_folder_create(path_.Text()) : plat_file_create_new(path_.Text());
    return err == 0 ? kQZNoError : kQZFileSystemFailed;
}

QZResult TWIN_QZFile::Delete()
{
    (void)Close();
    return plat_file_delete(path_.Text()) == 0 ? kQZNoError : kQZFileSystemFailed;
}

// An object that is already open stays as it is, even if openMode_ has changed since. Failures are
// reported as kQZCannotOpen, the code on which TQZfstream::Open tries Create.
QZResult TWIN_QZFile::Open()
{
    if (fd_ >= 0)
        return kQZNoError;
    int fd = -1;
    if (plat_file_open(path_.Text(), openMode_, fd) != 0)
        return kQZCannotOpen;
    fd_ = fd;
    return kQZNoError;
}

QZResult TWIN_QZFile::Close()
{
    if (fd_ < 0)
        return kQZNoError;
    const int err = plat_file_close(fd_);
    // Cleared even when closing failed: the number may already belong to another file, and a
    // second close would hit that one.
    fd_ = -1;
    return err == 0 ? kQZNoError : kQZCannotOpen;
}

QZResult TWIN_QZFile::Flush()
{
    // Writes go straight to the descriptor: nothing is held back here.
    return kQZNoError;
}

QZResult TWIN_QZFile::Rename(const TQZString& newPath)
{
    (void)Close();
    TQZDynamicString target(newPath);
    normalize_path_separators(target);
    // path_ changes only after the rename has succeeded. On failure the object keeps its old name
    // but is closed.
    if (plat_file_rename_new(path_.Text(), target.Text()) != 0)
        return kQZFileSystemFailed;
    return SetFullPath(target, false);
}

QZResult TWIN_QZFile::Read(void* buffer, uint32_t n, uint32_t* count)
{
    if (fd_ < 0 || (!buffer && n > 0))
        return kQZFileSystemFailed;
    size_t got = 0;
    const int err = plat_file_read(fd_, buffer, n, got);
    if (count)
        *count = uint32_t(got);
    if (err != 0)
        return kQZFileSystemFailed;
    // Asking for 100 bytes and getting 40 gives kQZShortTransfer with a count of 40, which lets a
    // caller tell the end of the file from a real error.
    return got < n ? kQZShortTransfer : kQZNoError;
}

QZResult TWIN_QZFile::Write(const void* buffer, uint32_t n, uint32_t* count)
{
    if (fd_ < 0 || !buffer)
        return kQZFileSystemFailed;
    size_t put = 0;
    const int err = plat_file_write(fd_, buffer, n, put);
    if (count)
        *count = uint32_t(put);
    return err == 0 ? kQZNoError : kQZFileSystemFailed;
}

QZResult TWIN_QZFile::Seek(int64_t offset, int32_t whence)
{
    uint64_t position = 0;
    if (fd_ < 0 || plat_file_seek(fd_, offset, whence, position) != 0)
        return kQZFileSystemFailed;
    return kQZNoError;
}

QZResult TWIN_QZFile::SetLength(uint64_t length)
{
    // The range check keeps the cast to a signed offset valid. Seek also refuses a closed file, so
    // fd_ is open below, and it leaves the position at the new end.
    if (length > uint64_t(INT64_MAX) || Seek(int64_t(length), 0) != kQZNoError)
        return kQZFileSystemFailed;
    return plat_file_truncate(fd_, length) == 0 ? kQZNoError : kQZFileSystemFailed;
}

QZResult TWIN_QZFile::GetBaseName(TQZString& out)
{
    GetName(out);
    // The last dot counts, so "a.tar.gz" gives "a.tar". A name without a dot is returned whole.
    const uint32_t dot =
        out.CharCount() == 0 ? kQZStringNotFound : out.FindCharReverse('.', int32_t(out.CharCount()));
    if (dot != kQZStringNotFound)
        out.Truncate(dot);
    return kQZNoError;
}

// Changes the stored path, not the file on disk. For "/a/b.txt" and the name "c", s is 2 and d is
// 4, so the path is cut to "/a/" and becomes "/a/c.txt".
QZResult TWIN_QZFile::SetBaseName(const TQZString& name)
{
    if (!qz_is_plain_name(name))
        return kQZBadParameter;
    const uint32_t count = path_.CharCount();
    const uint32_t s =
        count == 0 ? kQZStringNotFound : path_.FindCharReverse(kQZPathSeparator, int32_t(count));
    const uint32_t d = count == 0 ? kQZStringNotFound : path_.FindCharReverse('.', int32_t(count));
    const int32_t start = s == kQZStringNotFound ? 0 : int32_t(s) + 1;
    // A dot before the last separator belongs to a folder: in "/a.b/c" d is 2 and s is 4, so there
    // is no extension.
    const bool hasExtension = d != kQZStringNotFound && (s == kQZStringNotFound || d > s);
    TQZDynamicString extension;
    if (hasExtension)
        extension = TQZDynamicString(path_, int32_t(d), 0);
    path_.Truncate(uint32_t(start));
    path_.AppendString(name);
    path_.AppendString(extension);
    return kQZNoError;
}

QZResult TWIN_QZFile::SetType(const uint32_t* code)
{
    if (!code)
        return kQZBadParameter;
    TQZString31 extension;
    extension.AssignTypeCode(*code, false);
    return SetExtension(extension);
}

QZResult TWIN_QZFile::SetInfo(const TQZFileInfo& info)
{
    PlatFindData data;
    if (int err = plat_file_status(path_.Text(), true, data))
        return QZResult(err);
    info_.creationTimeHigh = info.creationTimeHigh;
    info_.creationTimeLow = info.creationTimeLow;
    info_.modificationTimeHigh = info.modificationTimeHigh;
    info_.modificationTimeLow = info.modificationTimeLow;
    // Only the modification time can be set here; the creation time stays in the record.
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 make 4294967301.
    qz_unix_from_filetime((uint64_t(info.modificationTimeHigh) << 32) | info.modificationTimeLow, seconds,
                          nanoseconds);
    int err = plat_file_set_time(path_.Text(), seconds, nanoseconds);
    // An open descriptor still reaches the file when its path no longer does.
    if (err != 0 && fd_ >= 0)
        err = plat_file_set_time_fd(fd_, seconds, nanoseconds);
    if (err != 0)
        return QZResult(err);
    // Hidden is a matter of the name on this target, so it stays in the record.
    info_.hidden = info.hidden;
    info_.readOnly = info.readOnly;
    if (int chmodErr = plat_file_set_read_only(path_.Text(), info.readOnly != 0))
        return QZResult(chmodErr);
    return kQZNoError;
}
