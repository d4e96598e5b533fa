#include "platform/okt_resources.h"

#include "platform/okt_files.h"
#include "platform/okt_files_internal.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/plat_atomic_write.h"
#include "platform/plat_codepage.h"
#include "platform/plat_program.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

struct ResFile;

using okt_files_internal::errno_to_okt;

// A resource of an open file. `item` holds the stored data as last read or
// written; the handle, once made, holds the caller's copy. While the handle
// is empty (not loaded yet, or emptied by its user) readers see `item`.
struct Resource {
    ResFile* file = nullptr;
    OktResItem item;
    OktHandle handle = nullptr;
};

struct ResFile {
    int16_t ref = 0;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    bool writable = false;
    bool map_changed = false;
    uint32_t next_map_handle = 0;
    uint16_t file_ref = 0;
    uint16_t map_attributes = 0;
    std::vector<std::unique_ptr<Resource>> resources; // map order
};

struct Manager {
    std::vector<std::unique_ptr<ResFile>> chain; // oldest first
    int16_t current = 0;
    int16_t next_ref = 1;
    bool load = true;
    OktErr error = kOktNoErr;
    std::unordered_map<OktHandle, Resource*> by_handle;
    uint32_t unique_seed = 1;
    int16_t last_unique = 0;
};

Manager& mgr()
{
    static Manager m;
    return m;
}

OktErr set_error(OktErr e)
{
    mgr().error = e;
    return e;
}

int read_whole_file(const std::string& path, std::vector<uint8_t>& out, struct stat& st)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EISDIR;
    std::vector<uint8_t> bytes;
    if (err == 0)
        bytes.resize(size_t(st.st_size));
    for (size_t done = 0; err == 0 && done < bytes.size();) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            err = n < 0 ? errno : EIO; // the file shrank under us
        else
            done += size_t(n);
    }
    close(fd);
    if (err == 0)
        out = std::move(bytes);
    return err;
}

ResFile* file_by_ref(int16_t ref)
{
    for (auto& f : mgr().chain)
        if (f->ref == ref)
            return f.get();
    return nullptr;
}

// Index in the chain of the current file, or -1.
int current_index()
{
    auto& chain = mgr().chain;
    for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i]->ref == mgr().current)
            return int(i);
    return -1;
}

Resource* resource_of(OktHandle h)
{
    auto it = mgr().by_handle.find(h);
    return it == mgr().by_handle.end() ? nullptr : it->second;
}

bool is_loaded(const Resource& r)
{
    return r.handle && *r.handle;
}

// The bytes a reader should see: the handle's when loaded, else the stored ones.
std::pair<const uint8_t*, size_t> current_bytes(const Resource& r)
{
    if (is_loaded(r))
        return {reinterpret_cast<const uint8_t*>(*r.handle), size_t(OktGetHandleSize(r.handle))};
    return {r.item.data.data(), r.item.data.size()};
}

bool load_data(Resource& r)
{
    if (is_loaded(r))
        return true;
    const int32_t size = int32_t(r.item.data.size());
    OktSetHandleSize(r.handle, size); // an empty handle gets its block
    if (OktMemError() != kOktNoErr) {
        set_error(kOktMemFull);
        return false;
    }
    if (size > 0)
        std::memcpy(*r.handle, r.item.data.data(), size_t(size));
    return true;
}

// The resource's handle, made (and filled when loading is on) on first use.
OktHandle materialize(Resource& r)
{
    if (!r.handle) {
        OktHandle h = OktNewHandle(0);
        if (!h) {
            set_error(kOktMemFull);
            return nullptr;
        }
        OktEmptyHandle(h);
        r.handle = h;
        mgr().by_handle[h] = &r;
    }
    if (mgr().load && !load_data(r))
        return nullptr;
    set_error(kOktNoErr);
    return r.handle;
}

// Gives the handle up, loaded or empty; the bookkeeping goes.
OktHandle unlink_handle(Resource& r)
{
    OktHandle h = r.handle;
    mgr().by_handle.erase(h);
    r.handle = nullptr;
    return h;
}

template <class Match> Resource* find_in(ResFile& f, Match match)
{
    for (auto& r : f.resources)
        if (match(r->item))
            return r.get();
    return nullptr;
}

// Searches the current file, and with `chain` the older files below it.
template <class Match> Resource* find(bool chain, Match match)
{
    const int top = current_index();
    const int bottom = chain ? 0 : top;
    for (int i = top; i >= bottom && i >= 0; --i)
        if (Resource* r = find_in(*mgr().chain[size_t(i)], match))
            return r;
    return nullptr;
}

template <class Match> OktHandle get(bool chain, Match match)
{
    Resource* r = find(chain, match);
    if (!r) {
        set_error(kOktResNotFound);
        return nullptr;
    }
    return materialize(*r);
}

auto by_id(OktResType type, int16_t id)
{
    return [=](const OktResItem& item) { return item.type == type && item.id == id; };
}

auto by_name(OktResType type, const uint8_t* name)
{
    return [=](const OktResItem& item) {
        return item.type == type && item.named && item.name.size() == name[0] &&
               std::memcmp(item.name.data(), name + 1, name[0]) == 0;
    };
}

bool needs_write(const ResFile& f)
{
    return f.map_changed || std::any_of(f.resources.begin(), f.resources.end(), [](const auto& r) {
               return (r->item.attributes & kOktResChanged) != 0;
           });
}

// The item as it should be written: a changed resource's data come from its handle.
OktResItem item_to_write(const Resource& r)
{
    OktResItem item = r.item;
    if ((item.attributes & kOktResChanged) && is_loaded(r)) {
        const auto [bytes, size] = current_bytes(r);
        item.data.assign(bytes, bytes + size);
    }
    return item;
}

OktErr write_file(ResFile& f)
{
    if (!needs_write(f))
        return kOktNoErr;
    if (!f.writable)
        return kOktPermission;
    OktResFileModel model;
    model.next_map_handle = f.next_map_handle;
    model.file_ref = f.file_ref;
    model.map_attributes = f.map_attributes;
    for (const auto& r : f.resources)
        model.items.push_back(item_to_write(*r));
    std::vector<uint8_t> bytes;
    if (OktSerializeResFile(model, bytes) != OktResFileStatus::Ok)
        return kOktIOError;
    if (const int err = plat_atomic_write(f.path, bytes.data(), bytes.size()))
        return errno_to_okt(err);
    for (size_t i = 0; i < f.resources.size(); ++i) {
        f.resources[i]->item = std::move(model.items[i]);
        f.resources[i]->item.attributes &= uint8_t(~kOktResChanged);
    }
    f.map_changed = false;
    return kOktNoErr;
}

int16_t next_free_ref()
{
    Manager& m = mgr();
    while (m.next_ref <= 0 || file_by_ref(m.next_ref))
        m.next_ref = int16_t(m.next_ref <= 0 || m.next_ref == INT16_MAX ? 1 : m.next_ref + 1);
    return m.next_ref++;
}

std::unique_ptr<ResFile> make_file(const std::string& path, const OktResFileModel& model,
                                   const struct stat& st, bool writable)
{
    auto f = std::make_unique<ResFile>();
    f->path = path;
    f->device = st.st_dev;
    f->inode = st.st_ino;
    f->writable = writable;
    f->next_map_handle = model.next_map_handle;
    f->file_ref = model.file_ref;
    f->map_attributes = model.map_attributes;
    for (const OktResItem& item : model.items) {
        auto r = std::make_unique<Resource>();
        r->file = f.get();
        r->item = item;
        f->resources.push_back(std::move(r));
    }
    return f;
}

bool id_used(bool chain, OktResType type, int16_t id)
{
    return find(chain, by_id(type, id)) != nullptr;
}

int16_t unique_id(bool chain, OktResType type)
{
    Manager& m = mgr();
    constexpr int kFirst = 128, kCount = 32767 - kFirst + 1;
    // Park-Miller draws first; a scan settles the (near) full case.
    for (int tries = 0; tries < 1000; ++tries) {
        m.unique_seed = uint32_t(uint64_t(m.unique_seed) * 16807 % 2147483647);
        const int16_t id = int16_t(kFirst + int(m.unique_seed % kCount));
        if (id != m.last_unique && !id_used(chain, type, id)) {
            set_error(kOktNoErr);
            return m.last_unique = id;
        }
    }
    for (int id = kFirst; id <= 32767; ++id)
        if (int16_t(id) != m.last_unique && !id_used(chain, type, int16_t(id))) {
            set_error(kOktNoErr);
            return m.last_unique = int16_t(id);
        }
    set_error(kOktAddResFailed);
    return -1;
}

void set_name(OktResItem& item, const uint8_t* name)
{
    item.named = name && name[0] > 0;
    item.name = item.named ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : std::string();
}

// The resource a handle belongs to, or null with -192 recorded.
Resource* resource_or_error(OktHandle h)
{
    Resource* r = resource_of(h);
    set_error(r ? kOktNoErr : kOktResNotFound);
    return r;
}

// The same, but null with -198 recorded when one of the `refused` attributes is set.
Resource* resource_unless(OktHandle h, uint8_t refused)
{
    Resource* r = resource_or_error(h);
    if (r && (r->item.attributes & refused)) {
        set_error(kOktResAttrErr);
        return nullptr;
    }
    return r;
}

} // namespace

int16_t OktOpenResFile(const char* path, int8_t permission)
{
    Manager& m = mgr();
    std::vector<uint8_t> bytes;
    struct stat st {};
    if (const int err = read_whole_file(path, bytes, st)) {
        set_error(errno_to_okt(err));
        return -1;
    }
    for (auto& f : m.chain)
        if (f->device == st.st_dev && f->inode == st.st_ino) {
            set_error(kOktNoErr);
            return f->ref;
        }
    const bool writable = permission == kOktResReadWrite;
    if (writable && access(path, W_OK) != 0) {
        set_error(errno_to_okt(errno));
        return -1;
    }
    OktResFileModel model;
    if (OktParseResFile(bytes.data(), bytes.size(), model) != OktResFileStatus::Ok) {
        set_error(kOktResFileNotFound);
        return -1;
    }
    auto f = make_file(path, model, st, writable);
    f->ref = next_free_ref();
    m.current = f->ref;
    m.chain.push_back(std::move(f));
    set_error(kOktNoErr);
    return m.current;
}

int16_t OktHOpenResFile(int16_t volume, int32_t dirID, const uint8_t* name, int8_t permission)
{
    // The folder's own path is no resource file: an empty name is refused here.
    char system[PATH_MAX];
    OktErr err = (name && name[0] > 0) ? OktGetFullPath(volume, dirID, name, system, sizeof system)
                                       : OktErr(kOktBadName);
    std::string path;
    if (err == kOktNoErr && !plat_system_to_utf8(system, std::strlen(system), &path))
        err = kOktBadName;
    if (err != kOktNoErr) {
        set_error(err);
        return -1;
    }
    return OktOpenResFile(path.c_str(), permission);
}

int16_t OktFSpOpenResFile(const OktFileSpec* spec, int8_t permission)
{
    return OktHOpenResFile(spec->volume, spec->parID, spec->name, permission);
}

void OktCloseResFile(int16_t refNum)
{
    Manager& m = mgr();
    ResFile* f = file_by_ref(refNum);
    if (!f) {
        set_error(kOktResFileNotFound);
        return;
    }
    const OktErr err = write_file(*f);
    for (auto& r : f->resources)
        if (r->handle)
            OktDisposeHandle(unlink_handle(*r));
    const auto it = std::find_if(m.chain.begin(), m.chain.end(), [&](const auto& p) { return p.get() == f; });
    const size_t index = size_t(it - m.chain.begin());
    m.chain.erase(it);
    if (m.current == refNum) {
        if (m.chain.empty())
            m.current = 0;
        else
            m.current = m.chain[index > 0 ? index - 1 : m.chain.size() - 1]->ref;
    }
    set_error(err);
}

void OktUseResFile(int16_t refNum)
{
    if (!file_by_ref(refNum)) {
        set_error(kOktResFileNotFound);
        return;
    }
    mgr().current = refNum;
    set_error(kOktNoErr);
}

int16_t OktCurResFile()
{
    return mgr().current;
}

OktErr OktResError()
{
    return mgr().error;
}

OktErr OktOpenStandardResources()
{
    const std::string folder = plat_program_folder();
    if (folder.empty())
        return set_error(kOktFolderNotFound);
    const std::string port = folder + "/OKTPORT.RSR";
    if (access(port.c_str(), F_OK) == 0 && OktOpenResFile(port.c_str(), kOktResReadOnly) < 0)
        return OktResError();
    for (const char* name : {"LumartiIntl.rsr", "Lumarti8.rsr"})
        if (OktOpenResFile((folder + "/" + name).c_str(), kOktResReadOnly) < 0)
            return OktResError();
    return set_error(kOktNoErr);
}

void OktSetResLoad(bool load)
{
    mgr().load = load;
}

OktHandle OktGetResource(OktResType type, int16_t id)
{
    return get(true, by_id(type, id));
}

OktHandle OktGet1Resource(OktResType type, int16_t id)
{
    return get(false, by_id(type, id));
}

OktHandle OktGetNamedResource(OktResType type, const uint8_t* name)
{
    return get(true, by_name(type, name));
}

OktHandle OktGet1NamedResource(OktResType type, const uint8_t* name)
{
    return get(false, by_name(type, name));
}

OktHandle OktGet1IndResource(OktResType type, int16_t index)
{
    int16_t seen = 0;
    return get(false, [&](const OktResItem& item) { return item.type == type && ++seen == index; });
}

int16_t OktCount1Resources(OktResType type)
{
    ResFile* f = file_by_ref(mgr().current);
    set_error(f ? kOktNoErr : kOktResFileNotFound);
    if (!f)
        return 0;
    return int16_t(std::count_if(f->resources.begin(), f->resources.end(),
                                 [&](const auto& r) { return r->item.type == type; }));
}

int32_t OktSizeResource(OktHandle h)
{
    const Resource* r = resource_or_error(h);
    if (!r)
        return -1;
    return int32_t(current_bytes(*r).second);
}

void OktLoadResource(OktHandle h)
{
    if (Resource* r = resource_or_error(h))
        load_data(*r);
}

void OktReleaseResource(OktHandle h)
{
    if (Resource* r = resource_unless(h, kOktResChanged))
        OktDisposeHandle(unlink_handle(*r));
}

void OktDetachResource(OktHandle h)
{
    if (Resource* r = resource_unless(h, kOktResChanged))
        unlink_handle(*r);
}

void OktGetResInfo(OktHandle h, int16_t* id, OktResType* type, uint8_t* name)
{
    const Resource* r = resource_or_error(h);
    if (!r)
        return;
    if (id)
        *id = r->item.id;
    if (type)
        *type = r->item.type;
    if (name) {
        name[0] = uint8_t(r->item.name.size());
        std::memcpy(name + 1, r->item.name.data(), r->item.name.size());
    }
}

void OktSetResInfo(OktHandle h, int16_t id, const uint8_t* name)
{
    Resource* r = resource_unless(h, kOktResProtected);
    if (!r)
        return;
    r->item.id = id;
    if (name)
        set_name(r->item, name);
    // A renamed or renumbered resource must reach the file with the next update.
    r->file->map_changed = true;
}

void OktAddResource(OktHandle h, OktResType type, int16_t id, const uint8_t* name)
{
    ResFile* f = file_by_ref(mgr().current);
    if (!h || !f || !f->writable || resource_of(h)) {
        set_error(kOktAddResFailed);
        return;
    }
    auto r = std::make_unique<Resource>();
    r->file = f;
    r->item.type = type;
    r->item.id = id;
    r->item.attributes = kOktResChanged;
    set_name(r->item, name);
    r->handle = h;
    mgr().by_handle[h] = r.get();
    f->resources.push_back(std::move(r));
    f->map_changed = true;
    set_error(kOktNoErr);
}

void OktChangedResource(OktHandle h)
{
    if (Resource* r = resource_unless(h, kOktResProtected))
        r->item.attributes |= kOktResChanged;
}

void OktWriteResource(OktHandle h)
{
    Resource* r = resource_or_error(h);
    if (!r || !(r->item.attributes & kOktResChanged))
        return;
    if (r->item.attributes & kOktResProtected) {
        set_error(kOktResAttrErr);
        return;
    }
    r->item = item_to_write(*r);
    r->item.attributes &= uint8_t(~kOktResChanged);
    r->file->map_changed = true;
}

void OktRemoveResource(OktHandle h)
{
    Resource* r = resource_of(h);
    if (!r || (r->item.attributes & kOktResProtected)) {
        set_error(kOktRemoveResFailed);
        return;
    }
    ResFile* f = r->file;
    unlink_handle(*r);
    f->resources.erase(
        std::find_if(f->resources.begin(), f->resources.end(), [&](const auto& p) { return p.get() == r; }));
    f->map_changed = true;
    set_error(kOktNoErr);
}

void OktUpdateResFile(int16_t refNum)
{
    ResFile* f = file_by_ref(refNum);
    set_error(f ? write_file(*f) : OktErr(kOktResFileNotFound));
}

int16_t OktUniqueID(OktResType type)
{
    return unique_id(true, type);
}

int16_t OktUnique1ID(OktResType type)
{
    return unique_id(false, type);
}

void OktGetIndString(uint8_t* out, int16_t listId, int16_t index)
{
    out[0] = 0;
    const Resource* r = find(true, by_id(OktFourCC("STR#"), listId));
    if (!r) {
        set_error(kOktResNotFound);
        return;
    }
    set_error(kOktNoErr);
    const auto [bytes, size] = current_bytes(*r);
    if (index < 1 || size < 2 || index > ((bytes[0] << 8) | bytes[1]))
        return;
    size_t at = 2;
    for (int i = 1; i < index && at < size; ++i)
        at += 1 + size_t(bytes[at]);
    if (at >= size || at + 1 + bytes[at] > size)
        return; // the list is shorter than its count says
    std::memcpy(out, bytes + at, size_t(1 + bytes[at]));
}

OktHandle OktGetString(int16_t id)
{
    return OktGetResource(OktFourCC("STR "), id);
}
