/*
 * Answers which mounted file system holds a path, whether a type counts as a network one, and how
 * much room a volume has. The mount list is read and parsed afresh on each request, with nothing
 * kept between calls. Paths arrive in the system set, become UTF-8 for the system calls, and the
 * resolved path goes back to the system set to be compared with mount points held in that form.
 * Each result is built in locals or written after the last step that can fail, so a failed call
 * leaves the caller's output alone.
 */
#include "platform/plat_mounts.h"

#include "platform/plat_codepage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// mountinfo writes space, tab, newline and backslash as three octal digits.
std::string unescape_octal(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash and all be octal digits; otherwise it is
        // copied as it stands. `\040` gives 0*64 + 4*8 + 0 = 32, a space.
        const bool escape = field[i] == '\\' && i + 3 < field.size() &&
                            std::all_of(field.begin() + long(i) + 1, field.begin() + long(i) + 4,
                                        [](char c) { return c >= '0' && c <= '7'; });
        if (!escape) {
            out.push_back(field[i]);
            continue;
        }
        out.push_back(char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
        i += 3;
    }
    return out;
}

// One line: "id parent major:minor root mount-point options [optional...] - type source super".
bool parse_line(const std::string& line, PlatMount& out)
{
    std::istringstream in(line);
    std::vector<std::string> fields{std::istream_iterator<std::string>(in),
                                    std::istream_iterator<std::string>()};
    // The search starts after the six fixed fields because the number of optional ones varies. In
    // `36 25 8:1 / /mnt rw shared:1 - ext4 /dev/sda1 rw` the dash is field index 7 and the type
    // index 8. The min keeps a short line from stepping past the end.
    const auto dash = std::find(fields.begin() + std::min<long>(6, long(fields.size())), fields.end(), "-");
    if (fields.size() < 6 || dash == fields.end() || dash + 1 == fields.end())
        return false;
    bool exact = true;
    std::string point = plat_utf8_to_system(unescape_octal(fields[4]), &exact);
    if (!exact || point.empty() || point[0] != '/')
        return false;
    out.mountPoint = std::move(point);
    out.type = *(dash + 1);
    return true;
}

bool is_inside(std::string_view path, std::string_view mountPoint)
{
    if (mountPoint == "/")
        return !path.empty() && path[0] == '/';
    // The character after the prefix must be a slash, so `/mnt/a` holds `/mnt/a/x` but not
    // `/mnt/ab`. The root is handled above because its own slash already ends the prefix.
    return path.substr(0, mountPoint.size()) == mountPoint &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// The real path of `native`, or of its deepest existing ancestor.
int real_existing_path(std::string native, std::string& out)
{
    if (native.empty())
        return ENOENT;
    if (native[0] != '/') {
        char* cwd = getcwd(nullptr, 0);
        if (!cwd)
            return errno;
        native = std::string(cwd) + "/" + native;
        std::free(cwd);
    }
    for (;;) {
        if (char* resolved = realpath(native.c_str(), nullptr)) {
            out = resolved;
            std::free(resolved);
            return 0;
        }
        // Only a missing component sends the search upward; other errors, such as a denied folder,
        // go back to the caller.
        if (errno != ENOENT && errno != ENOTDIR)
            return errno;
        // Starting at the second-last character skips a trailing slash: `/a/b/` becomes `/a`, then
        // `/`. Each round shortens the path, so the loop ends.
        const size_t slash = native.find_last_of('/', native.size() > 1 ? native.size() - 2 : 0);
        if (slash == std::string::npos || native == "/")
            return ENOENT;
        native.resize(slash == 0 ? 1 : slash);
    }
}

} // namespace

void plat_parse_mountinfo(const std::string& text, std::vector<PlatMount>& out)
{
    std::vector<PlatMount> mounts;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        PlatMount mount;
        if (!parse_line(line, mount))
            continue;
        // A later mount on the same point hides the earlier one.
        mounts.erase(std::remove_if(mounts.begin(), mounts.end(),
                                    [&](const PlatMount& m) { return m.mountPoint == mount.mountPoint; }),
                     mounts.end());
        mounts.push_back(std::move(mount));
    }
    std::sort(mounts.begin(), mounts.end(),
              [](const PlatMount& a, const PlatMount& b) { return a.mountPoint < b.mountPoint; });
    out = std::move(mounts);
}

int plat_mount_list(std::vector<PlatMount>& out)
{
    std::ifstream file("/proc/self/mountinfo");
    if (!file)
        return ENOENT;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        return EIO;
    plat_parse_mountinfo(text.str(), out);
    return 0;
}

int plat_mount_for_path(const char* path, PlatMount& out)
{
    std::string native;
    if (!path || !plat_system_to_utf8(path, std::strlen(path), &native))
        return path ? EILSEQ : ENOENT;
    std::string real;
    if (int err = real_existing_path(native, real))
        return err;
    bool exact = true;
    const std::string system = plat_utf8_to_system(real, &exact);
    if (!exact)
        return EILSEQ;
    std::vector<PlatMount> mounts;
    if (int err = plat_mount_list(mounts))
        return err;
    const PlatMount* best = nullptr;
    for (const PlatMount& m : mounts) {
        // Every match is an ancestor of the same path, so the longest is the deepest mount. Points
        // are unique in the list, so there are no ties.
        if (is_inside(system, m.mountPoint) && (!best || m.mountPoint.size() > best->mountPoint.size()))
            best = &m;
    }
    if (!best)
        return ENOENT;
    out = *best;
    return 0;
}

bool plat_file_system_is_remote(const std::string& type)
{
    static constexpr std::string_view kRemote[] = {
        "nfs",  "nfs4",      "cifs",   "smb3",  "smbfs",      "ncpfs", "9p",          "afs",
        "ceph", "glusterfs", "lustre", "sshfs", "fuse.sshfs", "davfs", "fuse.davfs2", "fuse.glusterfs",
    };
    // The whole name must match, case included; an unlisted type counts as local.
    return std::find(std::begin(kRemote), std::end(kRemote), type) != std::end(kRemote);
}

int plat_volume_space(const char* path, PlatVolumeSpace& out)
{
    std::string native;
    if (!path || !plat_system_to_utf8(path, std::strlen(path), &native))
        return path ? EILSEQ : ENOENT;
    struct statvfs vfs {};
    if (statvfs(native.c_str(), &vfs) != 0)
        return errno != 0 ? errno : EIO;
    // Block counts are in fragment units; the block size stands in when the fragment size is zero.
    const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    out.availableBytes = uint64_t(vfs.f_bavail) * unit;
    out.freeBytes = uint64_t(vfs.f_bfree) * unit;
    out.totalBytes = uint64_t(vfs.f_blocks) * unit;
    out.readOnly = (vfs.f_flag & ST_RDONLY) != 0;
    return 0;
}
