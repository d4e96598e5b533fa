// platform/plat_mounts.h: the mounted file systems and their free space.
//
// Mount points come from /proc/self/mountinfo and are handed out in the
// system set (Windows-1252) with "/" separators. Calls return 0 or the errno
// of the failing step; outputs are written only on success. Any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PlatMount {
    std::string mountPoint; // system set, no trailing "/" except the root "/"
    std::string type;       // the file-system type as the kernel names it
};

// Parses mountinfo text: one mount per line, the mount point in field 5
// (octal escapes such as \040 decoded) and the type after the "-" field.
// Lines that do not parse and mount points the system set cannot spell are
// left out. The result is sorted by mount point; a point mounted twice keeps
// its later (visible) mount.
void plat_parse_mountinfo(const std::string& text, std::vector<PlatMount>& out);
// The current process's mounts, as above.
[[nodiscard]] int plat_mount_list(std::vector<PlatMount>& out);
// The mount that holds `path` (resolved through its links; a path that does
// not exist yet is placed by its deepest existing folder).
[[nodiscard]] int plat_mount_for_path(const char* path, PlatMount& out);

// True for the network file systems (NFS, SMB/CIFS, SSHFS, 9P and the like).
bool plat_file_system_is_remote(const std::string& type);

struct PlatVolumeSpace {
    uint64_t availableBytes = 0; // free to an unprivileged caller
    uint64_t freeBytes = 0;      // free on the whole file system
    uint64_t totalBytes = 0;
    bool readOnly = false; // mounted read-only
};
[[nodiscard]] int plat_volume_space(const char* path, PlatVolumeSpace& out);
