/*
 * A recorded name becomes an absolute path inside a given folder, or a reason for refusing it. The
 * text is judged first: confine_split_names cuts it at both kinds of separator and rejects
 * forbidden names. confine_recorded_path then walks the folders on the way, replaces each link by
 * its real target, and compares the assembled path with the folder's own real path. What the last
 * name leads to is tested separately, and the output is written only after that.
 * confine_recorded_name bans separators and then takes the same route.
 */
#include "toolkit/path_confinement.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t kConfineMaxNameBytes = 255;

bool confine_is_separator(char c)
{
    return c == '/' || c == '\\';
}

char confine_upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

// The names the other system reserves for devices, with or without an
// extension, in any case: a file by such a name there is the device.
bool is_device_name(std::string_view name)
{
    // Only the part before the first dot counts, less its trailing blanks, so "nul .txt" is a
    // device name too.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    std::string upper;
    for (char c : base)
        upper += confine_upper(c);
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL")
        return true;
    // The length must be exactly 4: "COM1" matches, while "COM0" and "COM10" do not.
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
           upper[3] <= '9';
}

// "C:" and the like: a drive of the other system, outside every folder here.
bool is_drive_name(std::string_view name)
{
    return name.size() == 2 && name[1] == ':' && confine_upper(name[0]) >= 'A' &&
           confine_upper(name[0]) <= 'Z';
}

bool confine_real_path(const std::string& path, std::string* out)
{
    char resolved[PATH_MAX];
    // realpath resolves every link and fails unless the whole path exists, so this cannot be used
    // on a file yet to be created.
    if (!realpath(path.c_str(), resolved))
        return false;
    *out = resolved;
    return true;
}

bool confine_is_inside(const std::string& root, const std::string& path)
{
    // "/" is the one real path that ends in a separator, so the general test below would look for
    // a second one.
    if (root == "/")
        return path.size() > 1 && path[0] == '/';
    // The separator after the root is required, or "/data/inbox2/a" would count as inside
    // "/data/inbox". The root itself is not inside.
    return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

std::string confine_join(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// The names of `recorded` in order, "." and empty ones dropped, or why not.
PathRefusal confine_split_names(std::string_view recorded, std::vector<std::string_view>* names)
{
    for (char c : recorded)
        if (uint8_t(c) < 0x20)
            return PathRefusal::kBadCharacter;
    size_t start = 0;
    // The bound is inclusive so that an empty text or a trailing separator yields one last empty
    // name, which is dropped: "a/" gives just "a", and "" ends as kEmpty.
    while (start <= recorded.size()) {
        size_t end = start;
        while (end < recorded.size() && !confine_is_separator(recorded[end]))
            ++end;
        const std::string_view name = recorded.substr(start, end - start);
        if (name.size() > kConfineMaxNameBytes)
            return PathRefusal::kTooLong;
        if (name == "..")
            return PathRefusal::kParentStep;
        // A drive counts only at the very start: "C:/x" is refused, but in "a/C:" it is an
        // ordinary name.
        if (is_drive_name(name) && names->empty() && start == 0)
            return PathRefusal::kOutsideFolder;
        if (is_device_name(name))
            return PathRefusal::kDeviceName;
        if (!name.empty() && name != ".")
            names->push_back(name);
        start = end + 1;
    }
    return names->empty() ? PathRefusal::kEmpty : PathRefusal::kNone;
}

// Refuses what exists but is neither a regular file nor a folder.
bool is_device_node(const struct stat& st)
{
    return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

} // namespace

const char* path_refusal_text(PathRefusal refusal)
{
    switch (refusal) {
    case PathRefusal::kNone:
        return "accepted";
    case PathRefusal::kEmpty:
        return "names no file";
    case PathRefusal::kBadCharacter:
        return "holds a control character";
    case PathRefusal::kTooLong:
        return "is too long";
    case PathRefusal::kParentStep:
        return "steps up with \"..\"";
    case PathRefusal::kOutsideFolder:
        return "leads outside its folder";
    case PathRefusal::kDeviceName:
        return "names a device";
    case PathRefusal::kLinkOutside:
        return "follows a link outside its folder";
    case PathRefusal::kFolderUnknown:
        return "belongs to a folder that does not exist";
    }
    return "refused";
}

PathRefusal confine_recorded_path(std::string_view folder, std::string_view recorded, std::string* out)
{
    std::string root;
    struct stat st {};
    if (!confine_real_path(std::string(folder), &root) || stat(root.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return PathRefusal::kFolderUnknown;
    std::vector<std::string_view> names;
    if (const PathRefusal refusal = confine_split_names(recorded, &names); refusal != PathRefusal::kNone)
        return refusal;

    // Walk the folders on the way as they really are; the first name that
    // does not exist ends the walk, since nothing below it can be a link.
    const bool absolute = confine_is_separator(recorded.front());
    // The split found at least one name, so reading the first character of recorded was valid. An
    // absolute path starts from "/" and has to reach the root through its own names.
    std::string walked = absolute ? std::string("/") : root;
    bool followed_link = false;
    size_t i = 0;
    for (; i + 1 < names.size(); ++i) {
        const std::string next = confine_join(walked, names[i]);
        if (lstat(next.c_str(), &st) != 0)
            break;
        if (S_ISLNK(st.st_mode)) {
            followed_link = true;
            // A link that leads nowhere is refused here. One that leads outside is caught by the
            // later inside test, because walked now holds its real target: with root /data/in and
            // a link to /data/out, "link/a" becomes /data/out/a.
            if (!confine_real_path(next, &walked))
                return PathRefusal::kLinkOutside;
        } else {
            walked = next;
        }
    }
    for (; i + 1 < names.size(); ++i)
        walked = confine_join(walked, names[i]);
    const std::string path = confine_join(walked, names.back());
    // PATH_MAX includes the terminating 0, hence >= and not >.
    if (path.size() >= PATH_MAX)
        return PathRefusal::kTooLong;
    // An absolute path can spell out the folder itself, which names no file in it.
    if (path == root)
        return PathRefusal::kEmpty;
    if (!confine_is_inside(root, path))
        return followed_link ? PathRefusal::kLinkOutside : PathRefusal::kOutsideFolder;

    // The last name is kept as recorded, but what it leads to must be inside too.
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            std::string target;
            if (!confine_real_path(path, &target) || !confine_is_inside(root, target))
                return PathRefusal::kLinkOutside;
            // st is refilled from the target because the device test below must judge what the
            // link leads to; a link itself is neither a regular file nor a folder.
            if (stat(target.c_str(), &st) != 0)
                return PathRefusal::kLinkOutside;
        }
        if (is_device_node(st))
            return PathRefusal::kDeviceName;
    }
    *out = path;
    return PathRefusal::kNone;
}

PathRefusal confine_recorded_name(std::string_view folder, std::string_view name, std::string* out)
{
    // Separators are refused even where the path would stay inside the folder. An empty name
    // passes this loop and comes back as kEmpty.
    for (char c : name)
        if (confine_is_separator(c))
            return PathRefusal::kOutsideFolder;
    return confine_recorded_path(folder, name, out);
}
