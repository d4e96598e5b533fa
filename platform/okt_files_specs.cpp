// platform/okt_files_specs.cpp: file places (OktFileSpec), exclusive creation and
// the system's temporary folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/okt_files.h"
#include "platform/okt_files_internal.h"

using namespace okt_files_internal;

OktErr OktFSMakeFSSpec(int16_t volume, int32_t dirID, const uint8_t* name, OktFileSpec* spec)
{
    if (name == nullptr || spec == nullptr)
        return kOktParamError;
    FolderLoc folder;
    if (const OktErr err = resolve_folder(volume, dirID, &folder))
        return err;
    std::string path;
    if (const OktErr err = file_path(folder.volume, folder.dirID, name, &path))
        return err;
    struct stat st {};
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return errno_to_okt(errno);
    spec->volume = folder.volume;
    spec->parID = folder.dirID;
    std::memset(spec->name, 0, sizeof spec->name);
    std::memcpy(spec->name, name, size_t(name[0]) + 1);
    return exists ? kOktNoErr : kOktFileNotFound;
}

OktErr OktFSpCreate(const OktFileSpec* spec, uint32_t creator, uint32_t fileType, int16_t)
{
    if (spec == nullptr)
        return kOktParamError;
    // OktHCreate creates with O_EXCL: an existing name is refused, never
    // opened, also when it is a link.
    return OktHCreate(spec->volume, spec->parID, spec->name, creator, fileType);
}

OktErr OktFSpDelete(const OktFileSpec* spec)
{
    if (spec == nullptr)
        return kOktParamError;
    return OktHDelete(spec->volume, spec->parID, spec->name);
}

OktErr OktFindFolder(int16_t volume, uint32_t folderType, bool createFolder, int16_t* foundVolume,
                     int32_t* foundDirID)
{
    if (folderType != kOktTemporaryFolderType || (volume != kOktOnSystemDisk && volume != 0))
        return kOktFolderNotFound;
    const char* from_environment = std::getenv("TMPDIR");
    // Only an absolute path is taken: a relative one would depend on the
    // working folder of the moment.
    const std::string path =
        from_environment != nullptr && from_environment[0] == '/' ? from_environment : "/tmp";
    if (createFolder && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return kOktFolderNotFound;
    FolderLoc loc;
    if (const OktErr err = register_folder(path, &loc))
        return err;
    if (foundVolume != nullptr)
        *foundVolume = loc.volume;
    if (foundDirID != nullptr)
        *foundDirID = loc.dirID;
    return kOktNoErr;
}
