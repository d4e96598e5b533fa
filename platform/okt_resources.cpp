#include "platform/okt_resources.h"

#include "platform/okt_files.h"
#include "platform/okt_files_internal.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resmap.h"
#include "platform/plat_atomic_write.h"
#include "platform/plat_codepage.h"
#include "platform/plat_program.h"
#include "platform/plat_scratch_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

struct ResFile;

using okt_files_internal::errno_to_okt;

// A resource of an open file: its reference as last read or written, and its
// handle once made. The data stay in the file until the handle is loaded; an
// empty handle (not loaded yet, or emptied by its user) reads as the stored
// data.
struct Resource {
    ResFile* file = nullptr;
    OktResEntry entry;
    OktHandle handle = nullptr;
};

// 0, or the errno of the failure (EIO when the file ends first).
int read_at(int fd, void* out, size_t n, uint64_t offset)
{
    size_t got = 0;
    const int err = plat_file_read_at(fd, out, n, offset, got);
    return err != 0 ? err : got == n ? 0 : EIO;
}

// The codec's view of an open file; remembers why a read failed.
class FdSource final : public OktResSource {
  public:
    FdSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* out, size_t n) override
    {
        error = fd_ < 0 ? EBADF : read_at(fd_, out, n, offset);
        return error == 0;
    }
    int error = 0;

  private:
    int fd_;
    uint64_t size_;
};

struct ResFile {
    ResFile() = default;
    ResFile(const ResFile&) = delete;
    ResFile& operator=(const ResFile&) = delete;
    ~ResFile()
    {
        if (fd >= 0)
            close(fd);
    }

    int16_t ref = 0;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    bool writable = false;
    bool map_changed = false;
    // Open on the file (read-write when writable) for as long as it is in the
    // chain: resource data are read from it, and OktWriteResource appends to
    // it. -1 only when reopening after a rewrite failed.
    int fd = -1;
    uint64_t end = 0; // the file's size: where the next appended data go
    OktResMapInfo info;
    OktResMap<Resource> resources;

    FdSource source() const { return FdSource(fd, end); }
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

// A read failure's errno as a framework code (-36 when nothing more is known).
OktErr read_error(int err)
{
    return err ? errno_to_okt(err) : OktErr(kOktIOError);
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

// The size a reader sees: the handle's when loaded, else the stored one.
uint32_t current_size(const Resource& r)
{
    return is_loaded(r) ? uint32_t(OktGetHandleSize(r.handle)) : r.entry.size;
}

// The stored data into `out` (entry.size bytes).
OktErr read_stored(const Resource& r, void* out)
{
    if (r.entry.size == 0)
        return kOktNoErr;
    FdSource source = r.file->source();
    return source.read(r.entry.data_at, out, r.entry.size) ? OktErr(kOktNoErr) : read_error(source.error);
}

bool load_data(Resource& r)
{
    if (is_loaded(r))
        return true;
    OktSetHandleSize(r.handle, int32_t(r.entry.size)); // an empty handle gets its block
    if (OktMemError() != kOktNoErr) {
        set_error(kOktMemFull);
        return false;
    }
    if (const OktErr err = read_stored(r, *r.handle)) {
        OktEmptyHandle(r.handle);
        set_error(err);
        return false;
    }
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

// Searches the current file, and with `chain` the older files below it.
template <class Find> Resource* find(bool chain, Find find_in)
{
    const int top = current_index();
    const int bottom = chain ? 0 : top;
    for (int i = top; i >= bottom && i >= 0; --i)
        if (Resource* r = find_in(mgr().chain[size_t(i)]->resources))
            return r;
    return nullptr;
}

Resource* find_by_id(bool chain, OktResType type, int16_t id)
{
    return find(chain, [&](const OktResMap<Resource>& map) { return map.find(type, id); });
}

Resource* find_by_name(bool chain, OktResType type, const uint8_t* name)
{
    const std::string_view text(reinterpret_cast<const char*>(name + 1), name[0]);
    return find(chain, [&](const OktResMap<Resource>& map) { return map.find_named(type, text); });
}

OktHandle get(Resource* r)
{
    if (!r) {
        set_error(kOktResNotFound);
        return nullptr;
    }
    return materialize(*r);
}

bool is_changed(const Resource& r)
{
    return (r.entry.attributes & kOktResChanged) != 0;
}

bool needs_write(const ResFile& f)
{
    bool changed = f.map_changed;
    f.resources.for_each([&](const Resource& r) { changed = changed || is_changed(r); });
    return changed;
}

// A changed resource is written from its handle; any other from where its
// data lie in the file.
bool written_from_handle(const Resource& r)
{
    return is_changed(r) && is_loaded(r);
}

// The file's resources as the writer takes them, in map order.
class FileContent final : public OktResContent {
  public:
    explicit FileContent(const ResFile& f) : file_(f)
    {
        order_.reserve(f.resources.size());
        f.resources.for_each([this](Resource& r) { order_.push_back(&r); });
    }
    size_t count() const override { return order_.size(); }
    const OktResInfo& info(size_t index) const override { return order_[index]->entry; }
    uint32_t size(size_t index) const override
    {
        const Resource& r = *order_[index];
        return written_from_handle(r) ? uint32_t(OktGetHandleSize(r.handle)) : r.entry.size;
    }
    bool write_data(size_t index, OktResSink& sink) override
    {
        const Resource& r = *order_[index];
        if (written_from_handle(r))
            return sink.write(*r.handle, size(index));
        FdSource source = file_.source();
        const bool ok = OktCopyResData(source, r.entry.data_at, r.entry.size, sink);
        error = source.error;
        return ok;
    }

    Resource& at(size_t index) const { return *order_[index]; }
    int error = 0;

  private:
    const ResFile& file_;
    std::vector<Resource*> order_;
};

class WriterSink final : public OktResSink {
  public:
    explicit WriterSink(PlatAtomicWriter& writer) : writer_(writer) {}
    bool write(const void* bytes, size_t n) override
    {
        error = writer_.write(bytes, n);
        return error == 0;
    }
    int error = 0;

  private:
    PlatAtomicWriter& writer_;
};

// Opens `path` for the file's lifetime in the chain and describes it.
int open_file(const std::string& path, bool writable, int& fd, struct stat& st)
{
    const int opened = open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (opened < 0)
        return errno;
    int err = 0;
    if (fstat(opened, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EISDIR;
    if (err != 0) {
        close(opened);
        return err;
    }
    fd = opened;
    return 0;
}

// The rewritten file replaced the one the descriptor was open on: open it
// again and take the new places of the data.
OktErr take_rewritten_file(ResFile& f, FileContent& content, const std::vector<uint64_t>& dataAt)
{
    for (size_t i = 0; i < content.count(); ++i) {
        Resource& r = content.at(i);
        r.entry.size = content.size(i);
        r.entry.data_at = dataAt[i];
        r.entry.attributes &= uint8_t(~kOktResChanged);
    }
    f.map_changed = false;
    close(f.fd);
    f.fd = -1;
    struct stat st {};
    if (const int err = open_file(f.path, f.writable, f.fd, st))
        return errno_to_okt(err); // written, but its data can no longer be read
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.end = uint64_t(st.st_size);
    return kOktNoErr;
}

// Rewrites the file compacted, through a temporary file renamed over it.
OktErr write_file(ResFile& f)
{
    if (!needs_write(f))
        return kOktNoErr;
    if (!f.writable)
        return kOktPermission;
    FileContent content(f);
    PlatAtomicWriter writer;
    if (const int err = writer.open(f.path))
        return errno_to_okt(err);
    WriterSink sink(writer);
    std::vector<uint64_t> dataAt;
    const OktResFileStatus status = OktWriteResFile(f.info, content, sink, &dataAt);
    if (status == OktResFileStatus::WriteFailed)
        return errno_to_okt(sink.error);
    if (status == OktResFileStatus::ReadFailed)
        return read_error(content.error);
    if (status != OktResFileStatus::Ok)
        return kOktIOError; // the resources do not fit the layout
    if (const int err = writer.commit())
        return errno_to_okt(err);
    return take_rewritten_file(f, content, dataAt);
}

// Puts `size` bytes of data after the end of the file, behind their length
// word; the file's map does not point there until the next full write, so a
// failure here leaves the file as it was.
OktErr append_data(ResFile& f, const void* data, uint32_t size, uint64_t& dataAt)
{
    const uint8_t length[4] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    int err = plat_file_write_at(f.fd, length, sizeof length, f.end);
    if (err == 0)
        err = plat_file_write_at(f.fd, data, size, f.end + sizeof length);
    if (err != 0) {
        (void)ftruncate(f.fd, off_t(f.end));
        return errno_to_okt(err);
    }
    dataAt = f.end + sizeof length;
    f.end += sizeof length + size;
    return kOktNoErr;
}

int16_t next_free_ref()
{
    Manager& m = mgr();
    while (m.next_ref <= 0 || file_by_ref(m.next_ref))
        m.next_ref = int16_t(m.next_ref <= 0 || m.next_ref == INT16_MAX ? 1 : m.next_ref + 1);
    return m.next_ref++;
}

std::unique_ptr<ResFile> make_file(const std::string& path, int fd, const struct stat& st, bool writable,
                                   OktResFileMap& map)
{
    auto f = std::make_unique<ResFile>();
    f->path = path;
    f->fd = fd;
    f->device = st.st_dev;
    f->inode = st.st_ino;
    f->end = uint64_t(st.st_size);
    f->writable = writable;
    f->info = map;
    for (OktResEntry& entry : map.entries) {
        auto r = std::make_unique<Resource>();
        r->file = f.get();
        r->entry = std::move(entry);
        f->resources.add(std::move(r));
    }
    return f;
}

int16_t unique_id(bool chain, OktResType type)
{
    Manager& m = mgr();
    constexpr int kFirst = 128, kCount = 32767 - kFirst + 1;
    // Park-Miller draws first; a scan settles the (near) full case.
    for (int tries = 0; tries < 1000; ++tries) {
        m.unique_seed = uint32_t(uint64_t(m.unique_seed) * 16807 % 2147483647);
        const int16_t id = int16_t(kFirst + int(m.unique_seed % kCount));
        if (id != m.last_unique && !find_by_id(chain, type, id)) {
            set_error(kOktNoErr);
            return m.last_unique = id;
        }
    }
    for (int id = kFirst; id <= 32767; ++id)
        if (int16_t(id) != m.last_unique && !find_by_id(chain, type, int16_t(id))) {
            set_error(kOktNoErr);
            return m.last_unique = int16_t(id);
        }
    set_error(kOktAddResFailed);
    return -1;
}

void set_name(OktResInfo& info, const uint8_t* name)
{
    info.named = name && name[0] > 0;
    info.name = info.named ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : std::string();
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
    if (r && (r->entry.attributes & refused)) {
        set_error(kOktResAttrErr);
        return nullptr;
    }
    return r;
}

// The 286-byte empty resource file, at a path no file has yet.
OktErr create_empty_file(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (OktSerializeResFile(OktResFileModel{}, bytes) != OktResFileStatus::Ok)
        return kOktIOError;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno_to_okt(errno);
    int err = plat_file_write_at(fd, bytes.data(), bytes.size(), 0);
    if (close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
        unlink(path.c_str()); // no half-made file is left behind
    return err ? errno_to_okt(err) : OktErr(kOktNoErr);
}

} // namespace

int16_t OktOpenResFile(const char* path, int8_t permission)
{
    Manager& m = mgr();
    const bool writable = permission == kOktResReadWrite;
    int fd = -1;
    struct stat st {};
    if (const int err = open_file(path, false, fd, st)) {
        set_error(errno_to_okt(err));
        return -1;
    }
    for (auto& f : m.chain)
        if (f->device == st.st_dev && f->inode == st.st_ino) {
            close(fd);
            set_error(kOktNoErr);
            return f->ref;
        }
    if (writable) {
        close(fd);
        fd = -1;
        const int err = access(path, W_OK) == 0 ? open_file(path, true, fd, st) : errno;
        if (err != 0) {
            set_error(errno_to_okt(err));
            return -1;
        }
    }
    FdSource source(fd, uint64_t(st.st_size));
    OktResFileMap map;
    const OktResFileStatus status = OktReadResMap(source, map);
    if (status != OktResFileStatus::Ok) {
        close(fd);
        set_error(status == OktResFileStatus::ReadFailed ? read_error(source.error)
                                                         : OktErr(kOktResFileNotFound));
        return -1;
    }
    auto f = make_file(path, fd, st, writable, map);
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

void OktFSpCreateResFile(const OktFileSpec* spec, uint32_t, uint32_t, int16_t)
{
    std::string path;
    OktErr err = okt_files_internal::file_path(spec->volume, spec->parID, spec->name, &path);
    if (err == kOktNoErr)
        err = create_empty_file(path);
    set_error(err);
}

bool OktResFileWritable(int16_t refNum)
{
    const ResFile* f = file_by_ref(refNum);
    return f != nullptr && f->writable;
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
    f->resources.for_each([](Resource& r) {
        if (r.handle)
            OktDisposeHandle(unlink_handle(r));
    });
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

void OktSetResError(OktErr e)
{
    set_error(e);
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
    return get(find_by_id(true, type, id));
}

OktHandle OktGet1Resource(OktResType type, int16_t id)
{
    return get(find_by_id(false, type, id));
}

OktHandle OktGetNamedResource(OktResType type, const uint8_t* name)
{
    return get(find_by_name(true, type, name));
}

OktHandle OktGet1NamedResource(OktResType type, const uint8_t* name)
{
    return get(find_by_name(false, type, name));
}

OktHandle OktGet1IndResource(OktResType type, int16_t index)
{
    ResFile* f = file_by_ref(mgr().current);
    return get(f && index >= 1 ? f->resources.at(type, size_t(index - 1)) : nullptr);
}

int16_t OktCount1Resources(OktResType type)
{
    ResFile* f = file_by_ref(mgr().current);
    set_error(f ? kOktNoErr : kOktResFileNotFound);
    if (!f)
        return 0;
    return int16_t(std::min<size_t>(f->resources.count(type), INT16_MAX));
}

int32_t OktSizeResource(OktHandle h)
{
    const Resource* r = resource_or_error(h);
    if (!r)
        return -1;
    return int32_t(current_size(*r));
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
        *id = r->entry.id;
    if (type)
        *type = r->entry.type;
    if (name) {
        name[0] = uint8_t(r->entry.name.size());
        std::memcpy(name + 1, r->entry.name.data(), r->entry.name.size());
    }
}

void OktSetResInfo(OktHandle h, int16_t id, const uint8_t* name)
{
    Resource* r = resource_unless(h, kOktResProtected);
    if (!r)
        return;
    r->entry.id = id;
    if (name)
        set_name(r->entry, name);
    r->file->resources.rekeyed();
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
    r->entry.type = type;
    r->entry.id = id;
    r->entry.attributes = kOktResChanged;
    set_name(r->entry, name);
    r->handle = h;
    mgr().by_handle[h] = &f->resources.add(std::move(r));
    f->map_changed = true;
    set_error(kOktNoErr);
}

void OktChangedResource(OktHandle h)
{
    if (Resource* r = resource_unless(h, kOktResProtected))
        r->entry.attributes |= kOktResChanged;
}

void OktWriteResource(OktHandle h)
{
    Resource* r = resource_or_error(h);
    if (!r || !is_changed(*r))
        return;
    ResFile& f = *r->file;
    if (r->entry.attributes & kOktResProtected) {
        set_error(kOktResAttrErr);
        return;
    }
    if (!f.writable) {
        set_error(kOktPermission);
        return;
    }
    // An emptied handle has nothing new: its stored data stand.
    if (is_loaded(*r)) {
        const uint32_t size = uint32_t(OktGetHandleSize(h));
        uint64_t dataAt = 0;
        if (set_error(append_data(f, *h, size, dataAt)) != kOktNoErr)
            return;
        r->entry.data_at = dataAt;
        r->entry.size = size;
    }
    r->entry.attributes &= uint8_t(~kOktResChanged);
    f.map_changed = true;
}

void OktRemoveResource(OktHandle h)
{
    Resource* r = resource_of(h);
    if (!r || (r->entry.attributes & kOktResProtected)) {
        set_error(kOktRemoveResFailed);
        return;
    }
    ResFile* f = r->file;
    unlink_handle(*r);
    f->resources.remove(r);
    f->map_changed = true;
    set_error(kOktNoErr);
}

bool OktRemoveAndDisposeResource(OktHandle h)
{
    OktRemoveResource(h);
    if (mgr().error != kOktNoErr) {
        const OktErr refused = mgr().error;
        OktReleaseResource(h);
        set_error(refused);
        return false;
    }
    OktDisposeHandle(h);
    return true;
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
    const Resource* r = find_by_id(true, OktFourCC("STR#"), listId);
    if (!r) {
        set_error(kOktResNotFound);
        return;
    }
    // A list not in memory is read for this call only.
    std::vector<uint8_t> stored;
    const uint8_t* bytes = nullptr;
    size_t size = current_size(*r);
    if (is_loaded(*r)) {
        bytes = reinterpret_cast<const uint8_t*>(*r->handle);
    } else {
        stored.resize(size);
        if (set_error(read_stored(*r, stored.data())) != kOktNoErr)
            return;
        bytes = stored.data();
    }
    set_error(kOktNoErr);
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
