/*
 * Turns counted names and colon-form paths into file specs, or deletes a file by name, once the
 * name has been confined to one folder. The text is converted to UTF-8, checked against the
 * folder's full path by the confine functions, and confined_spec turns the result back into a
 * volume, folder id and counted name. program_folder has to be filled in before
 * make_default_file_spec is called. confined_spec switches the framework's default folder for a
 * moment, so nothing else may rely on that folder meanwhile.
 */
#include "toolkit/recorded_paths.h"

#include <cstring>
#include <string>

#include "platform/plat_codepage.h"
#include "toolkit/counted_string.h"

ProgramFolder program_folder;

namespace {

// The folder's path in the file system's form, or false when it is unknown.
bool folder_native_path(int16_t volume, int32_t dirID, std::string* out)
{
    char system_path[4096];
    if (OktGetFullPath(volume, dirID, nullptr, system_path, sizeof system_path) != kOktNoErr)
        return false;
    return plat_system_to_utf8(system_path, std::strlen(system_path), out);
}

bool counted_to_native(const uint8_t* counted, std::string* out)
{
    return plat_system_to_utf8(reinterpret_cast<const char*>(counted + 1), counted[0], out);
}

// File-system text back to a counted system-set string; false when it does
// not fit or has no exact system-set form.
bool native_to_counted(const std::string& native, uint8_t* counted)
{
    bool exact = false;
    const std::string text = plat_utf8_to_system(native, &exact);
    // One count byte holds at most 255. An inexact conversion is refused because the altered bytes
    // would name a different file.
    if (!exact || text.size() > 255)
        return false;
    counted[0] = uint8_t(text.size());
    std::memcpy(counted + 1, text.data(), text.size());
    return true;
}

// Confines `native_name` to folder (volume, dirID) and fills *spec with the
// folder that holds the result and its last name.
PathRefusal confined_spec(int16_t volume, int32_t dirID, const std::string& native_name, bool bare_name,
                          OktFileSpec* spec)
{
    std::string folder;
    if (!folder_native_path(volume, dirID, &folder))
        return PathRefusal::kFolderUnknown;
    std::string confined;
    const PathRefusal refusal = bare_name ? confine_recorded_name(folder, native_name, &confined)
                                          : confine_recorded_path(folder, native_name, &confined);
    if (refusal != PathRefusal::kNone)
        return refusal;
    // "/a/b.rif" splits into "/a" and "b.rif". For "/b.rif" the slash is at 0, so one character is
    // kept and the parent is "/" instead of an empty string.
    const size_t slash = confined.rfind('/');
    uint8_t parent[256], name[256];
    if (!native_to_counted(confined.substr(0, slash == 0 ? 1 : slash), parent) ||
        !native_to_counted(confined.substr(slash + 1), name))
        return PathRefusal::kTooLong;

    // The framework names folders by (volume, id): make the folder the
    // default for a moment and read its numbers back.
    int16_t saved_volume = 0, found_volume = 0;
    int32_t saved_dir = 0, found_dir = 0;
    if (OktHGetVol(nullptr, &saved_volume, &saved_dir) != kOktNoErr)
        return PathRefusal::kFolderUnknown;
    const bool found =
        OktHSetVol(parent, 0, 0) == kOktNoErr && OktHGetVol(nullptr, &found_volume, &found_dir) == kOktNoErr;
    // Runs even when the folder was not found, so a failed lookup still puts the old default back.
    // *spec is filled in only after both steps succeed.
    const bool restored = OktHSetVol(nullptr, saved_volume, saved_dir) == kOktNoErr;
    if (!found || !restored)
        return PathRefusal::kFolderUnknown;
    spec->volume = found_volume;
    spec->parID = found_dir;
    pstr_copy(spec->name, name);
    return PathRefusal::kNone;
}

} // namespace

void pstr_path_backslash_to_colon(uint8_t* path)
{
    for (int i = 1; i <= path[0]; ++i)
        if (path[i] == '\\')
            path[i] = ':';
}

PathRefusal pstr_path_split_native(const uint8_t* path, int16_t volume, int32_t dirID, OktFileSpec* spec)
{
    std::string text(reinterpret_cast<const char*>(path + 1), path[0]);
    // In "C::A:b.rif" the colon at 1 is followed by another and stays, while those at 2 and 4
    // become backslashes, which gives "C:\A\b.rif". A colon at the very end becomes a backslash
    // too.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ':' && (i + 1 == text.size() || text[i + 1] != ':'))
            text[i] = '\\';
    std::string native;
    if (!plat_system_to_utf8(text.data(), text.size(), &native))
        return PathRefusal::kBadCharacter;
    return confined_spec(volume, dirID, native, false, spec);
}

PathRefusal make_default_file_spec(OktFileSpec* spec, const uint8_t* name)
{
    std::string native;
    if (!counted_to_native(name, &native))
        return PathRefusal::kBadCharacter;
    return confined_spec(program_folder.volume, program_folder.dirID, native, true, spec);
}

OktErr delete_file_by_name(const uint8_t* name, int16_t volume, int32_t dirID)
{
    std::string native, folder, confined;
    if (!counted_to_native(name, &native))
        return kOktBadName;
    if (!folder_native_path(volume, dirID, &folder))
        return kOktFolderNotFound;
    const PathRefusal refusal = confine_recorded_name(folder, native, &confined);
    if (refusal == PathRefusal::kFolderUnknown)
        return kOktFolderNotFound;
    if (refusal != PathRefusal::kNone)
        return kOktBadName;
    // The confined path serves as the test; the delete itself goes by volume, folder id and the
    // caller's counted name.
    return OktHDelete(volume, dirID, name);
}
