// The process's address space, read from the kernel's list of its mappings.
#include "platform/plat_vm.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// One line of /proc/self/maps: "start-end perms offset major:minor inode   path".
struct Mapping {
    PlatVmRegion region;
    bool shared = false;
    unsigned long inode = 0;
    std::string path;
};

// Fills `out` only when the whole line is accepted; on false it is left untouched.
bool parse_mapping(const char* line, Mapping* out)
{
    uintptr_t start = 0, end = 0;
    char perms[5] = {};
    unsigned long long offset = 0;
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    int pathAt = 0;
    // %n is not counted by sscanf, so 7 means every field before the path was read. The space
    // before %n skips the padding, and on a line without a path also the newline, which leaves
    // pathAt at the end and the path empty.
    if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %4s %llx %x:%x %lu %n", &start, &end, perms, &offset,
                    &major, &minor, &inode, &pathAt) < 7 ||
        end <= start)
        return false;
    std::string path(line + pathAt);
    if (!path.empty() && path.back() == '\n')
        path.pop_back();
    out->region.start = start;
    out->region.end = end;
    out->region.read = perms[0] == 'r';
    out->region.write = perms[1] == 'w';
    out->region.execute = perms[2] == 'x';
    out->shared = perms[3] == 's';
    // A mapping with any access right counts as committed. One shown as "---p", such as a fresh
    // plat_vm_reserve range, is reserved.
    out->region.state = out->region.read || out->region.write || out->region.execute
                            ? PlatVmRegion::State::Committed
                            : PlatVmRegion::State::Reserved;
    out->inode = inode;
    out->path = std::move(path);
    return true;
}

std::vector<Mapping> read_mappings()
{
    std::vector<Mapping> mappings;
    FILE* file = std::fopen("/proc/self/maps", "re");
    if (!file)
        return mappings;
    char line[4096 + 128];
    while (std::fgets(line, sizeof line, file)) {
        Mapping mapping;
        if (parse_mapping(line, &mapping))
            mappings.push_back(std::move(mapping));
    }
    std::fclose(file);
    return mappings;
}

} // namespace

std::vector<PlatVmRegion> plat_vm_regions()
{
    const std::vector<Mapping> mappings = read_mappings();
    // A file counts as an image when any part of it is mapped with code.
    std::set<std::string> images;
    for (const Mapping& m : mappings) {
        // This needs a pass of its own, since a file's read-only part can be listed before its
        // code part and must still be reported as an image.
        if (m.inode != 0 && m.region.execute)
            images.insert(m.path);
    }
    std::vector<PlatVmRegion> regions;
    uintptr_t next = 0;
    for (const Mapping& m : mappings) {
        // The kernel lists mappings by rising address, so a gap is free space. With mappings
        // 0x1000-0x2000 and 0x3000-0x4000, the free ranges are 0-0x1000 and 0x2000-0x3000; the
        // fields not given here keep their defaults, Free among them.
        if (m.region.start > next)
            regions.push_back({next, m.region.start});
        PlatVmRegion region = m.region;
        const bool file = m.inode != 0;
        region.kind = !file                  ? PlatVmRegion::Kind::Private
                      : images.count(m.path) ? PlatVmRegion::Kind::Image
                                             : PlatVmRegion::Kind::Mapped;
        // Writes to a private file mapping go to the process's own copy of the page, never to the
        // file.
        region.copyOnWrite = file && region.write && !m.shared;
        regions.push_back(region);
        next = m.region.end;
    }
    return regions;
}
