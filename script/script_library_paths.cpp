// script/script_library_paths.cpp: paths of the files the dialogs chose.
#include "script/script_library_paths.h"

#include "platform/okt_files.h"
#include "platform/plat_codepage.h"
#include "toolkit/path_confinement.h"

#include <cstring>

bool file_spec_from_reply(const OktFileReply& reply, OktFileSpec* file)
{
    int16_t volume = 0;
    int32_t folder = 0;
    int32_t process = 0;
    // The reply's reference stands for a working directory, which is resolved to a volume and
    // folder id here. The caller's file is written only after this succeeds.
    if (OktGetWDInfo(reply.vRefNum, &volume, &folder, &process) != kOktNoErr)
        return false;
    file->volume = volume;
    file->parID = folder;
    // Copies the length byte along with the characters: a name of 8 takes 9 bytes.
    std::memcpy(file->name, reply.fName, size_t(reply.fName[0]) + 1);
    return true;
}

bool confined_file_path(const OktFileSpec& file, std::string* path)
{
    char folder_path[4096];
    if (OktGetFullPath(file.volume, file.parID, nullptr, folder_path, sizeof folder_path) != kOktNoErr)
        return false;
    std::string folder, name;
    // Both parts become UTF-8 before the confinement check, so it judges the same text that goes
    // into the path. The name is counted, so its characters start at the second byte and its
    // length comes from the first.
    if (!plat_system_to_utf8(folder_path, std::strlen(folder_path), &folder) ||
        !plat_system_to_utf8(reinterpret_cast<const char*>(file.name + 1), file.name[0], &name))
        return false;
    return confine_recorded_name(folder, name, path) == PathRefusal::kNone;
}
