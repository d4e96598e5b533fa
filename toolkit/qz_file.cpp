// The platform-free half of the file objects: paths, names, extensions,
// type codes and the information record.
#include "toolkit/qz_file.h"

#include "toolkit/qz_file_internal.h"
#include "toolkit/qz_volume.h"

#include "platform/plat_file.h"

#include <climits>
#include <new>

namespace {

constexpr int32_t kNone = -1;

// Maps the string class's not-found value to -1, so that adding 1 to a missing separator's index
// gives 0 and the whole path counts as the name.
int32_t found(uint32_t index)
{
    return index == kQZStringNotFound ? kNone : int32_t(index);
}

int32_t last_separator(const TQZString& path)
{
    return path.CharCount() == 0 ? kNone
                                 : found(path.FindCharReverse(kQZPathSeparator, int32_t(path.CharCount())));
}

int32_t last_dot(const TQZString& path)
{
    return path.CharCount() == 0 ? kNone : found(path.FindCharReverse('.', int32_t(path.CharCount())));
}

// Characters from `start` to the end.
void tail(const TQZString& path, int32_t start, TQZString& out)
{
    // Working on a copy lets the caller pass the same string as path and out.
    TQZDynamicString copy(path);
    copy.Keep(start, int32_t(copy.CharCount()) - start);
    out = copy;
}

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDifferenceSeconds = 11644473600;
constexpr uint64_t kFileTicksPerSecond = 10000000;

} // namespace

uint64_t qz_filetime_from_unix(int64_t seconds, uint32_t nanoseconds)
{
    // Checked before the addition, because a negative sum would turn into a huge unsigned value.
    // Second 0 of 1970 becomes 116444736000000000; with 250 nanoseconds, 2 more units are added
    // and the last 50 ns are dropped.
    if (seconds < -kEpochDifferenceSeconds)
        return 0;
    return uint64_t(seconds + kEpochDifferenceSeconds) * kFileTicksPerSecond + nanoseconds / 100;
}

// Inverse of qz_filetime_from_unix to 100 ns. A filetime of 0 comes back as -11644473600 seconds,
// not as 0.
void qz_unix_from_filetime(uint64_t filetime, int64_t& seconds, uint32_t& nanoseconds)
{
    seconds = int64_t(filetime / kFileTicksPerSecond) - kEpochDifferenceSeconds;
    nanoseconds = uint32_t(filetime % kFileTicksPerSecond) * 100;
}

// Counts a colon at any index, unlike normalize_path_separators, which spares the one at index 1.
bool qz_has_separator(const TQZString& text)
{
    for (uint32_t i = 0; i < text.CharCount(); ++i) {
        const uint16_t c = text.CharAt(int32_t(i));
        if (c == '/' || c == '\\' || c == ':')
            return true;
    }
    return false;
}

bool qz_is_plain_name(const TQZString& name)
{
    const TQZString15 dot("."), dotDot("..");
    return name.CharCount() > 0 && !name.IsEqual(dot) && !name.IsEqual(dotDot) && !qz_has_separator(name);
}

void normalize_path_separators(TQZString& path)
{
    for (uint32_t i = 0; i < path.CharCount(); ++i) {
        const uint16_t c = path.CharAt(int32_t(i));
        // Index 1 is spared for a drive colon: "C:\a:b" becomes "C:/a/b". Each replacement is one
        // character for one, so indexes and length stay valid.
        if (c == '\\' || c == '/' || (c == ':' && i != 1))
            path.SetCharAt(kQZPathSeparator, int32_t(i));
    }
}

uint32_t type_code_from_extension(const TQZString& extension)
{
    TQZDynamicString code(extension);
    code.Truncate(4);
    code.ToUpper();
    return code.AsTypeCode();
}

uint32_t type_code_for_path(const TQZString& path)
{
    TQZDynamicString normal(path);
    normalize_path_separators(normal);
    const int32_t dot = last_dot(normal);
    const int32_t separator = last_separator(normal);
    // Refuses a missing dot, a dot that opens the whole path, a dot in a folder name ("a.b/c" has
    // dot 1, separator 3) and a dot at the very end. "/d/.abc" passes, with "abc" as its
    // extension.
    if (dot <= 0 || dot <= separator || dot + 1 >= int32_t(normal.CharCount()))
        return 0;
    TQZDynamicString extension;
    tail(normal, dot + 1, extension);
    return type_code_from_extension(extension);
}

// Leaves type, creator and the reserved fields as they were; a caller that needs a new type must
// set it separately.
void TQZFileInfo::FromFindData(const PlatFindData& data)
{
    folder = data.folder ? 1 : 0;
    readOnly = data.readOnly ? 1 : 0;
    hidden = data.hidden ? 1 : 0;
    const uint64_t created = qz_filetime_from_unix(data.creationSeconds, data.creationNanoseconds);
    const uint64_t modified = qz_filetime_from_unix(data.modificationSeconds, data.modificationNanoseconds);
    creationTimeHigh = uint32_t(created >> 32);
    creationTimeLow = uint32_t(created);
    modificationTimeHigh = uint32_t(modified >> 32);
    modificationTimeLow = uint32_t(modified);
    size = data.folder ? 0 : data.size;
}

void new_file_object(IQZFile** ref)
{
    if (!ref)
        return;
    // The slot is read here, so it must hold null or a valid reference on entry.
    if (*ref)
        (*ref)->Release();
    *ref = new (std::nothrow) TWIN_QZFile;
}

QZResult get_application_path(TQZString& out)
{
    static char cached[PATH_MAX + 1];
    static bool known = false;
    // Only a success is remembered; after a failure the next call asks the platform again.
    if (!known) {
        if (int err = plat_application_path(cached, sizeof cached))
            return QZResult(err);
        known = true;
    }
    out.AssignCString(cached);
    return kQZNoError;
}

QZResult TQZFile::QueryInterface(const QZInterfaceId& iid, void** out)
{
    // The qualified call reaches the counted base; an unqualified one would call this method again
    // without end. AddRef and Release do the same.
    return TQZCountedObject::QueryInterface(iid, out);
}

int32_t TQZFile::AddRef()
{
    return TQZCountedObject::AddRef();
}

int32_t TQZFile::Release()
{
    return TQZCountedObject::Release();
}

QZResult TQZFile::GetInfo(TQZFileInfo& info)
{
    info = info_;
    return kQZNoError;
}

bool TQZFile::IsFolder()
{
    // Answers from the kept record, not from the disk.
    return info_.folder != 0;
}

QZResult TQZFile::GetSizeChecked(uint64_t& size)
{
    (void)GetSize(size);
    return kQZNoError;
}

QZResult TQZFile::GetOpenMode(uint32_t& mode)
{
    mode = openMode_;
    return kQZNoError;
}

QZResult TQZFile::GetVolumeInfo(uint32_t& freeLow, uint32_t& freeHigh)
{
    TQZVolume* volume = new_volume();
    if (!volume)
        return kQZOutOfMemory;
    const QZResult result = volume->SetFromFile(this);
    // The outputs are written only on success, and before the volume is deleted. 5368709120 free
    // bytes give high 1 and low 1073741824.
    if (result == kQZNoError) {
        freeLow = uint32_t(volume->freeBytes);
        freeHigh = uint32_t(volume->freeBytes >> 32);
    }
    delete volume;
    return result;
}

QZResult TQZFile::GetName(TQZString& out)
{
    TQZDynamicString path(path_);
    // A folder's path ends with the separator, so without this cut the name after the last
    // separator would be empty: "/a/b/" must give "b".
    if (IsFolder() && path.CharCount() > 0 && path.CharAt(int32_t(path.CharCount()) - 1) == kQZPathSeparator)
        path.Truncate(path.CharCount() - 1);
    tail(path, last_separator(path) + 1, out);
    return kQZNoError;
}

// A folder answers with its own path. A file's path is cut after its last separator, so "/a/b.txt"
// gives "/a/", and a bare name gives an empty string.
QZResult TQZFile::GetParentPath(TQZString& out)
{
    if (IsFolder()) {
        out = path_;
        return kQZNoError;
    }
    TQZDynamicString parent(path_);
    parent.Truncate(uint32_t(last_separator(path_) + 1));
    out = parent;
    return kQZNoError;
}

QZResult TQZFile::GetPath(TQZString& out)
{
    out = path_;
    // Only the caller's copy is normalized; path_ keeps its text.
    normalize_path_separators(out);
    return kQZNoError;
}

void TQZFile::GetExtension(TQZString& out)
{
    const int32_t dot = last_dot(path_);
    // The dot must lie in the last path component. Unlike type_code_for_path, a dot at index 0
    // counts here, so ".abc" gives "abc".
    if (dot == kNone || dot <= last_separator(path_)) {
        out.AssignCString("");
        return;
    }
    tail(path_, dot + 1, out);
}

QZResult TQZFile::SetBaseName(const TQZString& name)
{
    TQZDynamicString base(name);
    normalize_path_separators(base);
    // Tested before path_ is touched, so a refused name leaves the path unchanged. This edits the
    // stored path only and renames nothing on disk.
    if (!qz_is_plain_name(base))
        return kQZBadParameter;
    path_.Truncate(uint32_t(last_separator(path_) + 1));
    path_.AppendString(base);
    return kQZNoError;
}

QZResult TQZFile::GetRelativePath(TQZString& out, const TQZString& baseFolder)
{
    GetPath(out);
    TQZDynamicString base(baseFolder), full(out);
    normalize_path_separators(base);
    base.ToUpper();
    full.ToUpper();
    // When the base is empty or not a prefix, out keeps the full path and the call still succeeds.
    // The upper-cased copies serve only the comparison; the result keeps its original case. The
    // base must end with the separator: "/docs/" against "/Docs/sub/a" deletes 5 characters and
    // leaves "/sub/a".
    if (base.CharCount() == 0 || full.Find(base, 0) != 0)
        return kQZNoError;
    // Keep the base's trailing separator so the result reads as "/sub/name".
    out.Delete(0, int32_t(base.CharCount()) - 1);
    return kQZNoError;
}

QZResult TQZFile::SetRelativePath(const TQZString& name, const TQZString& baseFolder, bool folder)
{
    TQZDynamicString path(name);
    normalize_path_separators(path);
    // Only a name with a leading separator is joined to the base; another goes to SetFullPath as
    // it stands. The base loses its own trailing separator first, so "/docs/" and "/sub/a" join as
    // "/docs/sub/a" without a doubled one.
    if (path.CharAt(0) == kQZPathSeparator) {
        TQZDynamicString joined(baseFolder);
        normalize_path_separators(joined);
        if (joined.CharCount() > 0 && joined.CharAt(int32_t(joined.CharCount()) - 1) == kQZPathSeparator)
            joined.Truncate(joined.CharCount() - 1);
        joined.AppendString(path);
        path = joined;
    }
    return SetFullPath(path, folder);
}

QZResult TQZFile::SetExtension(const TQZString& extension)
{
    // A separator in the extension would move the path into another folder.
    if (qz_has_separator(extension))
        return kQZBadParameter;
    const int32_t dot = last_dot(path_);
    if (dot != kNone && dot > last_separator(path_)) {
        // Keeps the dot: "/a/b.txt" is cut to "/a/b." before the new text is added. An empty
        // extension therefore leaves the dot at the end.
        path_.Truncate(uint32_t(dot + 1));
    } else {
        path_.AppendChar('.');
    }
    path_.AppendString(extension);
    return kQZNoError;
}

bool TQZFile::IsSameFile(IQZFile* other)
{
    if (!other)
        return false;
    TQZDynamicString mine, theirs;
    GetPath(mine);
    other->GetPath(theirs);
    // Compares path text only, so one file reached by two different paths counts as two.
    return mine.IsEqual(theirs);
}

QZResult TQZFile::MoveTo(IQZFile* destination)
{
    // The source is deleted only after the copy succeeds. If the deletion then fails, its code is
    // returned and the copy stays at the destination.
    if (QZResult result = CopyTo(destination))
        return result;
    return Delete();
}
