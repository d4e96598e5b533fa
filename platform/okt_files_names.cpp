// Names cross the layer in the system set and reach the file system in UTF-8.
#include "platform/okt_files_internal.h"

#include <cerrno>

#include "platform/plat_codepage.h"

namespace okt_files_internal {
namespace {

// Checks counted names, joins them to a registered folder's path and turns errno values into
// framework codes. file_path checks the name before it resolves the folder, so a bad name is
// reported first. It does not look at the disk for the file itself.
struct ErrnoCode {
    int err;
    OktErr code;
};
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, kOktFileNotFound},    {EISDIR, kOktFileNotFound},
    {ENOTDIR, kOktFolderNotFound}, {ELOOP, kOktFolderNotFound},
    {EEXIST, kOktDuplicateName},   {EACCES, kOktPermission},
    {EPERM, kOktPermission},       {EROFS, kOktLocked},
    {ENOSPC, kOktDiskFull},        {EDQUOT, kOktDiskFull},
    {EFBIG, kOktDiskFull},         {EMFILE, kOktTooManyFiles},
    {ENFILE, kOktTooManyFiles},    {ENAMETOOLONG, kOktBadName},
    {ENOMEM, kOktMemFull},         {ETXTBSY, kOktAlreadyOpenForWriting},
    {EBADF, kOktBadReference},     {ENODEV, kOktNoVolume},
    {EINVAL, kOktParamError},
};

} // namespace

OktErr errno_to_okt(int err)
{
    for (const ErrnoCode& e : kErrnoCodes) {
        if (e.err == err)
            return e.code;
    }
    // An errno without a row in the table becomes a general I/O error.
    return kOktIOError;
}

OktErr name_to_utf8(const uint8_t* name, std::string* out)
{
    if (!name || name[0] == 0)
        return kOktBadName;
    const char* text = reinterpret_cast<const char*>(name + 1);
    const size_t length = name[0];
    // A slash would turn one name into several path steps, and a NUL would cut the path short.
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '/' || text[i] == '\0')
            return kOktBadName;
    }
    // These two would name the folder itself or its parent; "..." passes.
    if ((length == 1 && text[0] == '.') || (length == 2 && text[0] == '.' && text[1] == '.'))
        return kOktBadName;
    return plat_system_to_utf8(text, length, out) ? kOktNoErr : kOktBadName;
}

OktErr file_path(int16_t volume, int32_t dirID, const uint8_t* name, std::string* out)
{
    std::string leaf;
    if (OktErr err = name_to_utf8(name, &leaf))
        return err;
    FolderLoc folder;
    if (OktErr err = resolve_folder(volume, dirID, &folder))
        return err;
    // The root already ends in a slash: "/" gives "/a", "/tmp" gives "/tmp/a".
    if (folder.path != "/")
        folder.path += '/';
    *out = folder.path + leaf;
    return kOktNoErr;
}

} // namespace okt_files_internal
