// The standard-file dialogs' folders: listing, moving up and down, the
// start folder, the reply and the judgement of a name to save under.
#include "platform/okt_stdfile_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/okt_files_internal.h"
#include "platform/plat_codepage.h"

using namespace okt_files_internal;

namespace okt_stdfile_internal {

namespace {

// Letters of the system set folded to lower case, for sorting.
uint8_t fold(uint8_t c)
{
    // Both ranges fold by adding 0x20: 'A' 0x41 becomes 0x61, and 0xC9 becomes 0xE9. 0xD7 lies
    // inside the upper range but has no lower-case partner there, so it is returned unchanged.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return uint8_t(c + 0x20);
    return c;
}

// Folders sort before files, then names go by their folded letters. Names that fold alike, such as
// "README" and "Readme", are settled by their raw characters, so the order does not depend on how
// the folder was enumerated.
bool alphabetical(const Entry& a, const Entry& b)
{
    if (a.folder != b.folder)
        return a.folder;
    const auto less = [](char x, char y) { return fold(uint8_t(x)) < fold(uint8_t(y)); };
    if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), less))
        return true;
    if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), less))
        return false;
    return a.name < b.name;
}

// A known folder that still exists.
OktErr locate(Place place, FolderLoc* out)
{
    if (OktErr err = resolve_folder(place.volume, place.dirID, out))
        return err;
    return register_folder(out->path, out);
}

Place place_of(const FolderLoc& loc)
{
    return Place{loc.volume, loc.dirID};
}

// Registers the folder at the path and hands back its ids; on failure `out` is left as it was.
OktErr place_at(const std::string& utf8Path, Place* out)
{
    FolderLoc loc;
    if (OktErr err = register_folder(utf8Path, &loc))
        return err;
    *out = place_of(loc);
    return kOktNoErr;
}

struct StartFolder {
    Place place;
    // False until a folder has been remembered, so that start_place does not take a default Place
    // for a choice.
    bool set = false;
};

StartFolder& start_folder()
{
    static StartFolder s;
    return s;
}

} // namespace

// Builds a length byte followed by the characters: "abc" gives 3, 'a', 'b', 'c'. Longer names are
// cut at 255, the most the length byte can hold.
CountedName counted(const std::string& name)
{
    CountedName out{};
    out[0] = uint8_t(std::min<size_t>(name.size(), 255));
    std::memcpy(out.data() + 1, name.data(), out[0]);
    return out;
}

bool FileTypes::lists(uint32_t type) const
{
    // A negative count means every type; a count of 0 finds nothing and so lists no type at all.
    if (count < 0)
        return true;
    return std::find(types, types + count, type) != types + count;
}

bool FileTypes::shows(const OktCatInfo& entry) const
{
    // The filter hides a file by returning true, and is asked only about files whose type is
    // already listed.
    return lists(entry.fileType) && !(filter && filter(&entry));
}

OktErr list_folder(Place place, const FileTypes& files, std::vector<Entry>* out)
{
    out->clear();
    uint8_t name[256];
    // Entries are asked for by index from 1 until the call reports that none is left. The bound
    // keeps the index within int16_t, as are the row numbers of the dialog's list. Any other error
    // returns with `out` partly filled and unsorted.
    for (int16_t index = 1; index < INT16_MAX; ++index) {
        OktCatInfo entry;
        entry.name = name;
        entry.volume = place.volume;
        entry.dirID = place.dirID;
        entry.index = index;
        const OktErr err = OktPBGetCatInfoSync(&entry);
        if (err == kOktFileNotFound)
            break; // past the last entry
        if (err != kOktNoErr)
            return err;
        if (name[0] == 0 || name[1] == '.')
            continue;
        const bool folder = (entry.attributes & kOktAttrFolder) != 0;
        // Folders pass whatever their type, so the user can still move through a folder that holds
        // no file of the wanted types.
        if (!folder && !files.shows(entry))
            continue;
        out->push_back(Entry{std::string(reinterpret_cast<const char*>(name + 1), name[0]), folder,
                             folder ? 0 : entry.fileType});
    }
    std::sort(out->begin(), out->end(), alphabetical);
    return kOktNoErr;
}

OktErr enter_folder(Place place, const std::string& name, Place* out)
{
    std::string path;
    if (OktErr err = file_path(place.volume, place.dirID, counted(name).data(), &path))
        return err;
    return place_at(path, out);
}

OktErr parent_folder(Place place, Place* out)
{
    FolderLoc loc;
    if (OktErr err = locate(place, &loc))
        return err;
    if (loc.path == "/")
        return kOktFolderNotFound;
    const size_t slash = loc.path.find_last_of('/');
    // "/usr/lib" is cut to "/usr"; for "/usr" the only slash is at 0, and cutting there would
    // leave an empty path, so the top is named outright.
    return place_at(slash == 0 ? std::string("/") : loc.path.substr(0, slash), out);
}

OktErr folder_chain(Place place, std::vector<Step>* out)
{
    out->clear();
    FolderLoc loc;
    if (OktErr err = locate(place, &loc))
        return err;
    Place top;
    if (OktErr err = place_at("/", &top))
        return err;
    out->push_back(Step{"/", top});
    // For "/usr/lib" the steps are "/", then "usr" at "/usr", then "lib" at "/usr/lib". The order
    // runs from the top down; the folder pop-up shows it reversed and counts back from the end to
    // find the step chosen.
    for (size_t at = 1; at < loc.path.size();) {
        const size_t slash = std::min(loc.path.find('/', at), loc.path.size());
        Step step;
        bool exact = true;
        step.name = plat_utf8_to_system(loc.path.substr(at, slash - at), &exact);
        // The place comes from the UTF-8 path and not from the converted name, so a name that does
        // not convert exactly still leads to its folder.
        if (OktErr err = place_at(loc.path.substr(0, slash), &step.place))
            return err;
        out->push_back(step);
        at = slash + 1;
    }
    return kOktNoErr;
}

std::string place_path(Place place)
{
    char path[PATH_MAX];
    if (OktGetFullPath(place.volume, place.dirID, nullptr, path, sizeof path) != kOktNoErr)
        return "?";
    return path;
}

Place start_place()
{
    FolderLoc loc;
    const StartFolder& s = start_folder();
    // The remembered folder comes first, then the default folder, then the top. Each of the first
    // two is located again, so one that has since gone falls through to the next.
    if (s.set && locate(s.place, &loc) == kOktNoErr)
        return place_of(loc);
    int16_t volume = 0;
    int32_t dirID = 0;
    if (OktHGetVol(nullptr, &volume, &dirID) == kOktNoErr && locate(Place{volume, dirID}, &loc) == kOktNoErr)
        return place_of(loc);
    Place top;
    place_at("/", &top);
    return top;
}

void remember_place(Place place)
{
    start_folder() = StartFolder{place, true};
}

bool fill_reply(Place place, const std::string& name, uint32_t type, OktFileReply* reply)
{
    // The reply has one number for volume and folder together. Without one the reply stays
    // untouched, and the dialog beeps and remains open.
    const int16_t wd = wd_number_for(place.volume, place.dirID);
    if (wd == 0)
        return false;
    const CountedName n = counted(name);
    reply->good = 1;
    reply->copy = 0;
    reply->fType = type;
    reply->vRefNum = wd;
    reply->version = 0;
    std::memcpy(reply->fName, n.data(), size_t(n[0]) + 1);
    return true;
}

bool names_file(Place place, const std::string& name)
{
    CountedName n = counted(name);
    OktCatInfo entry;
    entry.name = n.data();
    entry.volume = place.volume;
    entry.dirID = place.dirID;
    return OktPBGetCatInfoSync(&entry) == kOktNoErr && !(entry.attributes & kOktAttrFolder);
}

OktErr split_typed_path(Place shown, const std::string& typed, Place* folder, std::string* name)
{
    // With "/home" shown, "docs/a.txt" gives the folder "/home/docs" and the name "a.txt";
    // "/a.txt" gives "/" and "a.txt"; "docs/" gives an empty name, which the dialog takes as a
    // wish to see that folder. Both results are written only once the folder is found.
    const size_t slash = typed.find_last_of('/');
    if (slash == std::string::npos)
        return kOktBadName;
    std::string path;
    if (!plat_system_to_utf8(typed.data(), slash == 0 ? 1 : slash, &path))
        return kOktBadName;
    if (path[0] != '/') {
        FolderLoc loc;
        if (OktErr err = locate(shown, &loc))
            return err;
        path = loc.path + "/" + path;
    }
    Place found;
    if (OktErr err = place_at(path, &found))
        return err;
    *folder = found;
    *name = typed.substr(slash + 1);
    return kOktNoErr;
}

SaveVerdict judge_save_name(Place place, const std::string& name)
{
    // The length is tested before counted() runs, as that would cut a long name and a different
    // file would be judged.
    if (name.empty() || name.size() > 255)
        return SaveVerdict::kRefuse;
    CountedName n = counted(name);
    std::string leaf;
    // UTF-8 may need more bytes than the system set: 200 accented letters of one byte each become
    // 400 bytes, too long for a file name where NAME_MAX is 255.
    if (name_to_utf8(n.data(), &leaf) != kOktNoErr || leaf.size() > NAME_MAX)
        return SaveVerdict::kRefuse;
    OktCatInfo entry;
    entry.name = n.data();
    entry.volume = place.volume;
    entry.dirID = place.dirID;
    switch (OktPBGetCatInfoSync(&entry)) {
    case kOktNoErr:
        return (entry.attributes & kOktAttrFolder) ? SaveVerdict::kEnterFolder : SaveVerdict::kAskToReplace;
    // Nothing by that name is the good case here; errors other than this one refuse the name.
    case kOktFileNotFound:
        return SaveVerdict::kSave;
    default:
        return SaveVerdict::kRefuse;
    }
}

uint32_t type_for_name(const std::string& name)
{
    const uint32_t type = OktFileTypeFromName(OktGetFileTypeTable(), counted(name).data());
    return type ? type : kOktUnknownType;
}

} // namespace okt_stdfile_internal

void OktSetFileDialogFolder(int16_t volume, int32_t dirID)
{
    FolderLoc loc;
    // A folder that does not resolve leaves the earlier start folder in force. A dialog that is
    // run replaces this setting when it ends, even if cancelled.
    if (resolve_folder(volume, dirID, &loc) == kOktNoErr)
        okt_stdfile_internal::remember_place(okt_stdfile_internal::Place{loc.volume, loc.dirID});
}
