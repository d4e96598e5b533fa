/*
 * Reads a resource file's map into memory, loads resources from it on demand and writes changes
 * back by rebuilding the whole file. A QZResource forwards its operations to the QZResourceFile
 * that owns it, which finds the matching map reference and works on that. Open files are linked in
 * one global chain, newest first, which the module functions at the end search; a table of paths
 * remembers files after they close. Lookups add a use that the caller gives back with Release.
 * Changes are only marked at first and reach the disk through UpdateFile, WriteResourceData or the
 * destructor.
 */
#include "toolkit/resource_file.h"

#include "platform/okt_resfile.h"
#include "platform/okt_resmap.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_resource_stream.h"
#include "toolkit/system_services.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

// One reference of the map: its stored form and its in-memory resource.
struct QZResRef {
    OktResEntry entry;
    // Null until the resource is first asked for. The reference does not delete it: FreeResources
    // and ReleaseResource do, and RemoveResource relies on the record outliving its reference.
    QZResource* resource = nullptr;
};

// The map with every field in native form; types and references in map order.
struct QZResourceMap {
    OktResMapInfo info;
    OktResMap<QZResRef> refs;
};

// Asked by get_resource_any after the whole chain has failed to find a resource; null means there
// is no such fallback.
TQZLostResourceHandler* g_lostResourceHandler = nullptr;

namespace {

constexpr uint32_t kStringListType = 0x53545223; // 'STR#'

struct ResourceFileName {
    TQZDynamicString path;
    QZResourceFile* open = nullptr;
};

// Head of the list of open files, linked through next_. The file opened last stands first, so its
// resources hide those with the same type and id in files opened earlier.
QZResourceFile* g_chain = nullptr;
// Entries keep their position when a file closes, because resource_file_at and nameIndex_ refer to
// them by index.
std::vector<ResourceFileName*>& name_table()
{
    static std::vector<ResourceFileName*> table;
    return table;
}

// The reference for an operation its attribute bits `barred` forbid:
// kQZNoSuchResource when there is none, `refusal` when one of those bits is set.
QZResult ref_unless(QZResRef* ref, uint8_t barred, QZResult refusal)
{
    if (!ref)
        return kQZNoSuchResource;
    return (ref->entry.attributes & barred) ? refusal : kQZNoError;
}

void set_identity(OktResInfo& info, int32_t id, const TQZString& name)
{
    // Ids are cut to 16 bits, so 40000 is stored as -25536. An empty name counts as no name.
    info.id = int16_t(id);
    info.named = name.ByteLength() > 0;
    info.name.assign(name.Text(), name.ByteLength());
}

// `n` bytes at `offset` of the open file.
QZResult read_at(IQZFile* file, uint64_t offset, void* out, size_t n)
{
    // Seek takes a signed 64-bit position and Read a 32-bit count, so values the casts would
    // change are refused first.
    if (n > 0xFFFFFFFFu || offset > uint64_t(INT64_MAX))
        return kQZFileSystemFailed;
    QZResult err = file->Seek(int64_t(offset), 0);
    uint32_t got = 0;
    if (err == kQZNoError)
        err = file->Read(out, uint32_t(n), &got);
    // A read that reports success but delivers fewer bytes is still an error, so callers may treat
    // the buffer as full on kQZNoError.
    return err == kQZNoError && got != n ? kQZShortTransfer : err;
}

// The codec's view of a resource file object; remembers why a read failed.
class FileSource final : public OktResSource {
  public:
    FileSource(IQZFile* file, uint64_t size) : file_(file), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* out, size_t n) override
    {
        error = read_at(file_, offset, out, n);
        return error == kQZNoError;
    }
    // The codec reports only that a read failed; ReadMap returns this value to pass on the actual
    // cause.
    QZResult error = kQZNoError;

  private:
    IQZFile* file_;
    uint64_t size_;
};

class FileSink final : public OktResSink {
  public:
    explicit FileSink(IQZFile* file) : file_(file) {}
    bool write(const void* bytes, size_t n) override
    {
        uint32_t put = 0;
        // A partial write counts as a failure, as does a block too long for a 32-bit count.
        return n <= 0xFFFFFFFFu && file_->Write(bytes, uint32_t(n), &put) == kQZNoError && put == n;
    }

  private:
    IQZFile* file_;
};

// A map's resources as the writer takes them, in map order: the data in
// memory where a resource has them, else from the map's file.
class MapContent final : public OktResContent {
  public:
    MapContent(const QZResourceMap& map, IQZFile* file) : file_(file)
    {
        order_.reserve(map.refs.size());
        // Holds pointers to the map's own references, so none may be removed while this object is
        // in use. The index given here is also the index into dataAt, which WriteFile relies on.
        map.refs.for_each([this](QZResRef& ref) { order_.push_back(&ref); });
    }
    size_t count() const override { return order_.size(); }
    const OktResInfo& info(size_t index) const override { return order_[index]->entry; }
    uint32_t size(size_t index) const override
    {
        // A loaded resource may have a different size from its stored copy, so the size has to
        // come from the same place as the bytes write_data delivers.
        const QZResRef& ref = *order_[index];
        return in_memory(ref) ? ref.resource->Size() : ref.entry.size;
    }
    bool write_data(size_t index, OktResSink& sink) override
    {
        const QZResRef& ref = *order_[index];
        if (in_memory(ref))
            return sink.write(ref.resource->Data(), ref.resource->Size());
        FileSource source(file_, 0); // the size matters only to the map reader
        return OktCopyResData(source, ref.entry.data_at, ref.entry.size, sink);
    }
    QZResRef& at(size_t index) const { return *order_[index]; }

  private:
    // A record can exist without data, after a lookup with load off or after ReleaseData; its
    // bytes then still have to come from the file.
    static bool in_memory(const QZResRef& ref) { return ref.resource && ref.resource->Data(); }

    IQZFile* file_;
    std::vector<QZResRef*> order_;
};

// A temporary file "Tmp" + tick count / 16 in the target's folder, created
// and open for writing. `temp` is left empty unless the file was created
// here, so that only a file of ours is ever deleted.
QZResult make_temp_file(IQZFile* target, QZRef<IQZFile>& temp)
{
    TQZDynamicString folder;
    target->GetParentPath(folder);
    new_file_object(temp.Address());
    if (!temp.Get())
        return kQZOutOfMemory;
    QZResult err = kQZFileSystemFailed;
    const uint32_t base = tick_count_16();
    // Each failed Create moves on to the next number, up to 100 names. The mask keeps the number
    // from going negative: a base of 0x7FFFFFFF gives 2147483647 and then 0.
    for (uint32_t attempt = 0; attempt < 100 && err != kQZNoError; ++attempt) {
        TQZDynamicString name(folder);
        TQZString31 number;
        number.AssignCString("Tmp");
        TQZString31 digits;
        digits.AssignInt(int32_t((base + attempt) & 0x7FFFFFFF));
        number.AppendString(digits);
        name.AppendString(number);
        temp->SetFullPath(name, false);
        err = temp->Create();
    }
    if (err != kQZNoError) {
        // Dropping the object tells write_resource_file that there is nothing to close or delete.
        temp.Reset();
        return kQZFileSystemFailed;
    }
    // Bit 2 of the mode is the one WriteFile tests for write access; OpenFork uses 1 for a file
    // that is only read.
    temp->SetOpenMode(3);
    return temp->Open();
}

// Writes the resource file for `content` to a temporary file in the target's
// folder, then copies it over the target (closed for the copy): the target
// changes only once the copy over it succeeds. The content may read from
// the target until then. The temporary file goes either way.
QZResult write_resource_file(IQZFile* target, const OktResMapInfo& info, MapContent& content,
                             std::vector<uint64_t>& dataAt)
{
    QZRef<IQZFile> temp;
    QZResult err = make_temp_file(target, temp);
    if (err == kQZNoError) {
        FileSink sink(temp.Get());
        const OktResFileStatus status = OktWriteResFile(info, content, sink, &dataAt);
        if (status == OktResFileStatus::TooLarge)
            err = kQZCannotGrow;
        else if (status != OktResFileStatus::Ok)
            err = kQZFileSystemFailed;
    }
    if (err == kQZNoError)
        err = temp->Flush();
    // The temporary file is closed after a failure too, since it is deleted below. Its close error
    // counts only when nothing failed earlier, so the first cause is the one reported.
    if (temp.Get()) {
        const QZResult closed = temp->Close();
        if (err == kQZNoError)
            err = closed;
    }
    if (err == kQZNoError) {
        // Until here the target had to stay open, because MapContent reads unloaded resources from
        // it. It is left closed on success, and WriteFile opens it again.
        target->Close();
        if (temp->CopyTo(target) != 0)
            err = kQZFileSystemFailed;
    }
    if (temp.Get())
        temp->Delete();
    return err;
}

} // namespace

// ---------------------------------------------------------------- QZResource

QZResult QZResource::Make(const void* data, uint32_t size, int32_t id, uint32_t type, const TQZString* name,
                          QZResource** out)
{
    // The new resource belongs to no file and has one use, the caller's. The last Release deletes
    // it unless AddResource has given it to a file. With size 0 it has no data block, and with
    // null data the block is zeroed.
    auto* r = new (std::nothrow) QZResource();
    if (!r)
        return kQZOutOfMemory;
    if (size > 0) {
        r->data_ = static_cast<uint8_t*>(memmgr_alloc(size));
        if (!r->data_) {
            delete r;
            return kQZOutOfMemory;
        }
        if (data)
            std::memcpy(r->data_, data, size);
        else
            std::memset(r->data_, 0, size);
    }
    r->size_ = size;
    r->id_ = id;
    r->type_ = type;
    if (name)
        r->name_ = *name;
    r->useCount_ = 1;
    r->detached_ = 1;
    *out = r;
    return kQZNoError;
}

QZResource::~QZResource()
{
    memmgr_free(data_);
}

// The count stops at 0. When no use is left, a detached resource deletes itself, while an owned
// one is handed to its file, which deletes it too. The caller must not touch the pointer after
// giving back its last use.
void QZResource::Release()
{
    if (useCount_ > 0)
        --useCount_;
    if (useCount_ > 0)
        return;
    if (detached_) {
        delete this;
        return;
    }
    // A changed resource stays until it is written.
    if (owner_ && !(owner_->GetResAttrs(this) & kQZResChanged))
        owner_->ReleaseResource(this);
}

QZResult QZResource::Changed()
{
    return owner_ ? owner_->ChangedResource(this) : kQZNoError;
}

QZResult QZResource::ReleaseData()
{
    return owner_ ? owner_->ReleaseResourceData(this) : kQZNoError;
}

QZResult QZResource::Write()
{
    return owner_ ? owner_->WriteResourceData(this) : kQZNoSuchResource;
}

QZResult QZResource::Detach()
{
    return owner_ ? owner_->RemoveResource(this) : kQZNoError;
}

uint8_t QZResource::GetAttrs()
{
    // The map reference holds the current attributes while a file owns the resource; attrs_ is a
    // copy that keeps the last value once it is detached.
    if (owner_)
        attrs_ = owner_->GetResAttrs(this);
    return uint8_t(attrs_);
}

QZResult QZResource::SetAttrs(uint8_t attributes)
{
    attrs_ = attributes;
    return owner_ ? owner_->SetResAttrs(this, attributes) : kQZNoError;
}

void QZResource::GetInfo(int32_t& id, uint32_t& type, TQZString* name) const
{
    id = id_;
    type = type_;
    if (name)
        *name = name_;
}

QZResult QZResource::SetInfo(int32_t id, const TQZString* name)
{
    // SetResInfo takes the id and name from this object, so they have to be stored before it is
    // called.
    id_ = id;
    if (name)
        name_ = *name;
    return owner_ ? owner_->SetResInfo(this) : kQZNoError;
}

// ------------------------------------------------------------ QZResourceFile

QZResourceFile::QZResourceFile(IQZFile* file, bool writable, bool preload)
    : file_(file), preload_(preload ? 1 : 0)
{
    file_->AddRef();
    result_ = OpenFork(writable);
    if (result_ == kQZNoError)
        result_ = ReadMap();
    if (result_ == kQZNoError)
        JoinChainAndNames();
}

QZResourceFile::~QZResourceFile()
{
    // Changes are written first, while the loaded data and the open file still exist.
    // FreeResources walks map_, so it must run before the map is deleted.
    UpdateFile(nullptr);
    LeaveChainAndNames();
    FreeResources();
    delete map_;
    file_->Close();
    file_->Release();
}

QZResult QZResourceFile::OpenFork(bool writable)
{
    QZResult err = file_->SetOpenMode(writable ? 3 : 1);
    if (err == kQZNoError)
        err = file_->Open();
    return err;
}

QZResult QZResourceFile::ReadMap()
{
    // Builds the new map completely before replacing the old one, so a file that cannot be parsed
    // leaves the existing map in place. Replacing it deletes the old map's resource records
    // whatever their use count, so pointers obtained before a reload, as in CopyToFile, are no
    // longer valid.
    uint64_t size = 0;
    QZResult err = file_->GetSize(size);
    if (err != kQZNoError)
        return err;
    // A file shorter than the fixed header, or with a length that does not fit 32 bits, is refused
    // before the codec sees it.
    if (size < kOktResHeaderSize || size > 0xFFFFFFFFu)
        return kQZFileSystemFailed;
    FileSource source(file_, size);
    OktResFileMap parsed;
    const OktResFileStatus status = OktReadResMap(source, parsed);
    if (status == OktResFileStatus::ReadFailed)
        return source.error;
    if (status != OktResFileStatus::Ok)
        return kQZFileSystemFailed;

    auto* map = new (std::nothrow) QZResourceMap();
    if (!map)
        return kQZCannotGrow;
    // Copies just the general map information; the entries are moved into references one by one
    // below.
    map->info = parsed;
    for (OktResEntry& entry : parsed.entries) {
        std::unique_ptr<QZResRef> ref(new (std::nothrow) QZResRef());
        if (!ref) {
            delete map;
            return kQZCannotGrow;
        }
        ref->entry = std::move(entry);
        map->refs.add(std::move(ref));
    }
    FreeResources();
    delete map_;
    map_ = map;
    mapChanged_ = 0;
    return preload_ ? Preload() : kQZNoError;
}

QZResult QZResourceFile::Preload()
{
    QZResult err = kQZNoError;
    map_->refs.for_each([&](QZResRef& ref) {
        // The walk cannot be stopped early, so after the first error the remaining references are
        // passed over. Preloading adds no use to what it loads.
        if (err == kQZNoError && (ref.entry.attributes & kQZResPreload))
            err = LoadResource(&ref, true);
    });
    return err;
}

QZResult QZResourceFile::LoadResource(QZResRef* ref, bool load)
{
    // Works in two stages: it makes the record from the map entry if there is none, then reads the
    // data if asked to. A record made earlier without data is completed here, so pointers to it
    // stay valid and gain their data.
    if (ref->resource && (ref->resource->data_ || !load))
        return kQZNoError;
    const bool made = !ref->resource;
    if (made) {
        auto* r = new (std::nothrow) QZResource();
        if (!r)
            return kQZOutOfMemory;
        r->owner_ = this;
        r->ref_ = ref;
        r->id_ = ref->entry.id;
        r->type_ = ref->entry.type;
        r->attrs_ = ref->entry.attributes;
        r->name_.Assign(ref->entry.name.data(), uint32_t(ref->entry.name.size()));
        r->size_ = ref->entry.size;
        ref->resource = r;
    }
    // An empty resource has no block: its data pointer stays null although the load succeeded.
    if (!load || ref->entry.size == 0)
        return kQZNoError;
    auto* block = static_cast<uint8_t*>(memmgr_alloc(ref->entry.size));
    QZResult err = block ? read_at(file_, ref->entry.data_at, block, ref->entry.size) : g_toolkitLastError;
    if (err != kQZNoError) {
        memmgr_free(block);
        // Only a record made here may go: older ones are in callers' hands.
        if (made) {
            delete ref->resource;
            ref->resource = nullptr;
        }
        return err;
    }
    ref->resource->data_ = block;
    ref->resource->size_ = ref->entry.size;
    return kQZNoError;
}

QZResult QZResourceFile::Lookup(QZResRef* ref, QZResource** out, bool load)
{
    if (!ref)
        return kQZNoSuchResource;
    if (const QZResult err = LoadResource(ref, load))
        return err;
    // The caller owes one Release for this use. When the lookup fails, no use is added and *out
    // keeps its value.
    ref->resource->AddUse();
    *out = ref->resource;
    return kQZNoError;
}

QZResRef* QZResourceFile::RefOf(const QZResource* resource) const
{
    // Guards the methods that are handed a resource: null, or a resource of another file or of
    // none, gives no reference, and they then answer kQZNoSuchResource or 0.
    return resource && resource->owner_ == this ? resource->ref_ : nullptr;
}

QZResult QZResourceFile::GetResource(uint32_t type, int32_t id, QZResource** out, bool load)
{
    // Ids compare as the 16-bit signed values the file holds.
    return Lookup(map_ ? map_->refs.find(type, int16_t(id)) : nullptr, out, load);
}

QZResult QZResourceFile::GetResourceInChain(uint32_t type, int32_t id, QZResource** out, bool load)
{
    QZResult err = kQZNoSuchResource;
    // Begins with this file and goes on to those opened before it. Only kQZNoSuchResource moves
    // on: a resource that exists but fails to load ends the search with its own error and is not
    // replaced by one further along.
    for (QZResourceFile* f = this; f && err == kQZNoSuchResource; f = f->next_)
        err = f->GetResource(type, id, out, load);
    return err;
}

QZResult QZResourceFile::GetIndResource(uint32_t type, int32_t index, QZResource** out, bool load)
{
    // Index 1 is the first resource of the type, at position 0 in the map. Zero and negative
    // values are stopped before the unsigned conversion would make them huge.
    return Lookup(map_ && index >= 1 ? map_->refs.at(type, size_t(index) - 1) : nullptr, out, load);
}

QZResult QZResourceFile::GetNamedResource(uint32_t type, const TQZString& name, QZResource** out, bool load)
{
    const std::string_view bytes(name.Text(), name.ByteLength());
    return Lookup(map_ ? map_->refs.find_named(type, bytes) : nullptr, out, load);
}

int32_t QZResourceFile::CountResources(uint32_t type) const
{
    return map_ ? int32_t(map_->refs.count(type)) : 0;
}

int32_t QZResourceFile::CountTypes() const
{
    return map_ ? int32_t(map_->refs.types().size()) : 0;
}

QZResult QZResourceFile::GetIndType(uint32_t& out, int32_t index) const
{
    if (index < 1 || index > CountTypes()) {
        out = 0;
        return kQZNoSuchResource;
    }
    out = map_->refs.types()[size_t(index) - 1].type;
    return kQZNoError;
}

uint8_t QZResourceFile::GetResAttrs(const QZResource* resource) const
{
    const QZResRef* ref = RefOf(resource);
    return ref ? ref->entry.attributes : 0;
}

QZResult QZResourceFile::SetResAttrs(const QZResource* resource, uint8_t value)
{
    QZResRef* ref = RefOf(resource);
    if (!ref)
        return kQZNoSuchResource;
    // Protection is not tested here, as this is also the way to take the protected bit off. The
    // value replaces all the bits, including the changed bit.
    ref->entry.attributes = value;
    ref->resource->attrs_ = value;
    mapChanged_ = 1; // attributes live in the map: they must reach the file
    return kQZNoError;
}

QZResult QZResourceFile::SetResInfo(QZResource* resource)
{
    QZResRef* ref = RefOf(resource);
    if (const QZResult err = ref_unless(ref, kQZResProtected, kQZChangeRefused))
        return err;
    set_identity(ref->entry, resource->id_, resource->name_);
    // The id and name were altered inside the map's own entry, so the map has to be told that its
    // keys are different now.
    map_->refs.rekeyed();
    // A renamed or renumbered resource must reach the file with the next update.
    mapChanged_ = 1;
    return kQZNoError;
}

QZResult QZResourceFile::AddResource(QZResource* resource)
{
    // On success the file takes over the record, and the caller's use remains to be released. On
    // failure the resource stays detached and unchanged. Its earlier attributes are replaced by
    // the changed bit, which keeps it in memory until it has been written.
    if (resource->owner_)
        return kQZResourceInFile;
    std::unique_ptr<QZResRef> ref(map_ ? new (std::nothrow) QZResRef() : nullptr);
    if (!ref)
        return kQZCannotGrow;
    ref->entry.type = resource->type_;
    ref->entry.attributes = kQZResChanged;
    set_identity(ref->entry, resource->id_, resource->name_);
    ref->resource = resource;
    // The resource keeps the address of its reference, so references must stay where they are
    // while others are added.
    resource->ref_ = &map_->refs.add(std::move(ref));
    resource->owner_ = this;
    resource->detached_ = 0;
    resource->attrs_ = kQZResChanged;
    mapChanged_ = 1;
    return kQZNoError;
}

QZResult QZResourceFile::ChangedResource(QZResource* resource)
{
    QZResRef* ref = RefOf(resource);
    if (const QZResult err = ref_unless(ref, kQZResProtected, kQZChangeRefused))
        return err;
    // mapChanged_ is left alone because UpdateFile also looks for this bit on the references.
    ref->entry.attributes |= kQZResChanged;
    resource->attrs_ = ref->entry.attributes;
    return kQZNoError;
}

QZResult QZResourceFile::WriteResourceData(QZResource* resource)
{
    const QZResRef* ref = RefOf(resource);
    if (!ref)
        return kQZNoSuchResource;
    const uint8_t attrs = ref->entry.attributes;
    if (!(attrs & kQZResChanged) || (attrs & kQZResProtected))
        return kQZChangeRefused;
    // There is no writing in place: the whole file is rebuilt, so changes made to other resources
    // are saved along with this one.
    return WriteFile(nullptr);
}

QZResult QZResourceFile::ReleaseResourceData(QZResource* resource)
{
    // Changed data exist only in memory, so dropping them would lose the change. Unchanged data
    // can be read again from the file by the next lookup that loads.
    if (const QZResult err = ref_unless(RefOf(resource), kQZResChanged, kQZChangeRefused))
        return err;
    memmgr_free(resource->data_);
    resource->data_ = nullptr;
    return kQZNoError;
}

QZResult QZResourceFile::ReleaseResource(QZResource* resource)
{
    // The reference is fetched before the record goes, since it is reached through the resource.
    // It stays in the map with a null resource, and a later lookup makes a new record.
    QZResRef* ref = RefOf(resource);
    if (const QZResult err = ReleaseResourceData(resource))
        return err;
    ref->resource = nullptr;
    delete resource;
    return kQZNoError;
}

QZResult QZResourceFile::RemoveResource(QZResource* resource)
{
    QZResRef* ref = RefOf(resource);
    if (const QZResult err = ref_unless(ref, kQZResProtected, kQZProtectedResource))
        return err;
    // The record leaves with its data: the caller keeps a detached resource.
    if (const QZResult err = LoadResource(ref, true))
        return err;
    // The data had to be loaded first because this destroys the entry that says where they lie in
    // the file. ref must not be used from here on.
    map_->refs.remove(ref);
    mapChanged_ = 1;
    resource->owner_ = nullptr;
    resource->ref_ = nullptr;
    resource->detached_ = 1;
    // With no use left nobody would release the detached record, so it is deleted here and the
    // pointer ends with this call.
    if (resource->useCount_ <= 0)
        delete resource;
    return kQZNoError;
}

QZResult QZResourceFile::GetResourceSizeOnDisk(const QZResource* resource, uint32_t& size) const
{
    const QZResRef* ref = RefOf(resource);
    // Changed with a stored size of 0 is taken to mean added but not yet written. Otherwise the
    // answer is the size last read from or written to the file, which may differ from the one in
    // memory.
    if (!ref || (ref->entry.attributes & kQZResChanged && ref->entry.size == 0))
        return kQZNoSuchResource;
    size = ref->entry.size;
    return kQZNoError;
}

uint32_t QZResourceFile::PurgeResources(uint32_t bytes)
{
    uint32_t freed = 0;
    if (!map_)
        return 0;
    // Only copies nobody holds may go: taking a use away from a caller (or
    // freeing the data under it) would leave it with a dangling record.
    map_->refs.for_each([&](QZResRef& ref) {
        QZResource* r = ref.resource;
        const uint8_t attrs = ref.entry.attributes;
        if (freed >= bytes || !r || r->useCount_ > 0 || !(attrs & kQZResPurgeable) || (attrs & kQZResChanged))
            return;
        // Read before the release deletes the record. The total counts the record as well as its
        // data, and the walk stops freeing once the total reaches the request: asking for 1 byte
        // frees one resource.
        const uint32_t size = r->size_;
        if (ReleaseResource(r) == kQZNoError)
            freed += size + uint32_t(sizeof(QZResource));
    });
    return freed;
}

int32_t QZResourceFile::UniqueID(uint32_t type) const
{
    // Starts at a random id from 0 to 16383 and steps upward, from 32767 on to -32768. The 65536
    // tries cover each 16-bit id once, so the loop ends even if the type has used them all.
    int16_t id = int16_t(std::rand() & 0x3FFF);
    for (uint32_t tries = 0; tries <= 0xFFFF && map_ && map_->refs.find(type, id); ++tries)
        id = int16_t(id + 1);
    return id;
}

QZResult QZResourceFile::UpdateFile(QZProgress* progress)
{
    if (!map_)
        return kQZNoError;
    // Two things call for a write: a change to the map itself, such as a removal or new
    // attributes, and a changed bit on a single resource. Without either, the file is not touched.
    bool changed = mapChanged_ != 0;
    map_->refs.for_each(
        [&](const QZResRef& ref) { changed = changed || (ref.entry.attributes & kQZResChanged); });
    return changed ? WriteFile(progress) : kQZNoError;
}

QZResult QZResourceFile::WriteFile(QZProgress* progress)
{
    uint32_t mode = 0;
    file_->GetOpenMode(mode);
    // Refused before the temporary file is made, so a file opened only for reading is left as it
    // is.
    if (!(mode & 2))
        return kQZAccessRefused;
    if (progress) {
        TQZString31 title("Writing resource file");
        progress->SetTitle(title, 100);
    }
    if (progress) {
        progress->SetValue(25);
        progress->SetValue(50);
    }
    MapContent content(*map_, file_);
    std::vector<uint64_t> dataAt;
    const QZResult err = write_resource_file(file_, map_->info, content, dataAt);
    const QZResult reopened = file_->Open();
    if (err != kQZNoError)
        return err;
    // The file now holds every resource at its new place, compacted.
    for (size_t i = 0; i < content.count(); ++i) {
        QZResRef& ref = content.at(i);
        // Later loads read at data_at, so the new sizes and places have to replace the old ones.
        // With the changed bit cleared, the data may be released or purged again.
        ref.entry.size = content.size(i);
        ref.entry.data_at = dataAt[i];
        ref.entry.attributes &= uint8_t(~kQZResChanged);
        if (ref.resource)
            ref.resource->attrs_ = ref.entry.attributes;
    }
    mapChanged_ = 0;
    // Reported after the map has been updated, because the file on disk already has the new layout
    // even when it could not be opened again.
    if (reopened != kQZNoError)
        return reopened;
    if (progress)
        progress->SetValue(100);
    return kQZNoError;
}

QZResult QZResourceFile::CopyToFile(IQZFile* other, bool deleteSource, QZProgress* progress)
{
    // Pending changes are saved first because CopyTo works on the file, not on memory. After the
    // copy this object moves over to the other file and reads its map afresh, so resource pointers
    // obtained earlier end with a successful call.
    QZResult err = UpdateFile(progress);
    if (err != kQZNoError)
        return err;
    file_->Close();
    if (file_->CopyTo(other) != 0)
        err = kQZFileSystemFailed;
    // The source is deleted only once the copy has succeeded.
    if (err == kQZNoError && deleteSource)
        err = file_->Delete();
    if (err == kQZNoError)
        err = file_->SetFromFile(other);
    const QZResult reopened = OpenFork(true);
    if (err == kQZNoError)
        err = reopened;
    return err == kQZNoError ? ReadMap() : err;
}

QZResult QZResourceFile::FindStringList(int32_t listId, bool thisFileOnly, QZResource** out)
{
    // The data are loaded in either case, as both callers go through the list's bytes.
    return thisFileOnly ? GetResource(kStringListType, listId, out, true)
                        : GetResourceInChain(kStringListType, listId, out, true);
}

QZResult QZResourceFile::GetIndString(TQZString& out, int32_t listId, int32_t index, bool thisFileOnly)
{
    if (index <= 0)
        return kQZNoSuchResource;
    QZResource* list = nullptr;
    if (const QZResult err = FindStringList(listId, thisFileOnly, &list))
        return err;
    TQZResourceStream in(list, list->Data(), int32_t(list->Size()));
    uint16_t count = 0;
    // Any state bit is a damaged list: a short typed read sets only the end bit.
    bool ok = in.ReadUShort(count).State() == 0 && index <= count;
    // Each string is a length byte and that many bytes: step over those before.
    uint8_t length = 0;
    // For "ab" and "cde" with index 2: the count takes bytes 0 and 1, the length 2 is read at 2,
    // the seek moves from 3 to 5, and the length 3 is read at 5. Tell() is then 6, and 6 + 3 fits
    // the list's 9 bytes.
    for (int32_t i = 1; ok && i <= index; ++i) {
        ok = in.ReadUChar(length).State() == 0;
        if (ok && i < index) {
            in.Seek(length, 1);
            ok = in.State() == 0;
        }
    }
    // The wanted string is copied straight from the data, not through the stream, so its end has
    // to be checked here.
    ok = ok && in.Tell() + length <= int32_t(list->Size());
    if (ok) {
        TQZString255 text;
        text.Assign(list->Data() + in.Tell(), length);
        text.FromStoredForm();
        out = text;
    }
    // Gives back the use from FindStringList, for a damaged list as well. The text was copied out
    // before this, since the data may go with the release.
    list->Release();
    return ok ? kQZNoError : kQZNoSuchResource;
}

QZResult QZResourceFile::CountStrings(int32_t& out, int32_t listId, bool thisFileOnly)
{
    QZResource* list = nullptr;
    if (const QZResult err = FindStringList(listId, thisFileOnly, &list))
        return err;
    TQZResourceStream in(list, list->Data(), int32_t(list->Size()));
    uint16_t count = 0;
    const bool ok = in.ReadUShort(count).State() == 0;
    if (ok)
        out = count;
    list->Release();
    return ok ? kQZNoError : kQZNoSuchResource;
}

void QZResourceFile::JoinChainAndNames()
{
    // Joining at the head makes this the first file searched.
    next_ = g_chain;
    g_chain = this;
    inChain_ = 1;
    TQZDynamicString path;
    file_->GetPath(path);
    auto& table = name_table();
    // A closed file's entry with the same path is taken over, so its index stays the same when the
    // file is opened again. If that path is already open through another object, a second entry is
    // added.
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]->open && table[i]->path.IsEqual(path)) {
            table[i]->open = this;
            nameIndex_ = int32_t(i);
            return;
        }
    auto* entry = new (std::nothrow) ResourceFileName();
    if (!entry)
        return;
    entry->path = path;
    entry->open = this;
    table.push_back(entry);
    nameIndex_ = int32_t(table.size() - 1);
}

void QZResourceFile::LeaveChainAndNames()
{
    if (inChain_) {
        // Following the address of the link lets the head and a later file be taken out by the
        // same assignment. If the chain was reset meanwhile, nothing matches and nothing changes.
        for (QZResourceFile** link = &g_chain; *link; link = &(*link)->next_)
            if (*link == this) {
                *link = next_;
                break;
            }
        inChain_ = 0;
    }
    auto& table = name_table();
    // The table may have been emptied, or the position filled by another file, since this index
    // was stored, so both the range and the owner are checked. The path stays for a later
    // reopening.
    if (nameIndex_ >= 0 && size_t(nameIndex_) < table.size() && table[size_t(nameIndex_)]->open == this)
        table[size_t(nameIndex_)]->open = nullptr;
    nameIndex_ = -1;
}

void QZResourceFile::FreeResources()
{
    if (!map_)
        return;
    // Deletes the records whatever their use count, so callers must be done with them. The
    // references stay in the map, without a resource.
    map_->refs.for_each([](QZResRef& ref) {
        delete ref.resource;
        ref.resource = nullptr;
    });
}

// ---------------------------------------------------------- module functions

QZResult TQZLostResourceHandler::FindResource(uint32_t, int32_t, QZResource**, bool)
{
    // The base handler finds nothing; a derived one supplies the resource through the same
    // arguments.
    return kQZNoSuchResource;
}

QZResult create_resource_file(IQZFile* file, uint32_t creator, const uint32_t*)
{
    // An existing file is not refused: its content is replaced by an empty map. The third argument
    // is ignored.
    if (!file->Exists())
        if (const QZResult err = file->Create())
            return err;
    QZResourceMap empty;
    MapContent content(empty, file);
    std::vector<uint64_t> dataAt;
    const QZResult err = write_resource_file(file, empty.info, content, dataAt);
    if (err != kQZNoError)
        return err;
    TQZFileInfo info;
    // The creator is set after the content has been copied in. Failing to set it does not change
    // the result, which speaks for the content alone.
    if (file->RefreshInfo(info) == 0) {
        info.creator = creator;
        file->SetInfo(info);
    }
    return err;
}

void reset_resource_file_chain()
{
    // Only the head is dropped: no file object is closed or deleted, and the name table is kept.
    g_chain = nullptr;
}

void free_resource_file_names()
{
    auto& table = name_table();
    // The table owns its entries but not the files they point to. A file still open keeps its old
    // index, which LeaveChainAndNames checks before use.
    for (ResourceFileName* entry : table)
        delete entry;
    table.clear();
    table.shrink_to_fit();
}

QZResourceFile* resource_file_at(int32_t index, bool& wasOpen)
{
    auto& table = name_table();
    wasOpen = false;
    // Counts from 0. A file already open is returned as it is; otherwise the remembered path is
    // opened for reading only, without preloading. wasOpen tells the two apart, so the caller
    // knows whether it was given a new object that it has to delete.
    if (index < 0 || size_t(index) >= table.size())
        return nullptr;
    ResourceFileName* entry = table[size_t(index)];
    if (entry->open) {
        wasOpen = true;
        return entry->open;
    }
    QZRef<IQZFile> file;
    new_file_object(file.Address());
    if (!file.Get() || file->SetFullPath(entry->path, false) != kQZNoError || !file->Exists())
        return nullptr;
    // The new object takes its own use of the file, so the local reference may go at the return.
    // Opening also puts it at the head of the chain.
    auto* opened = new (std::nothrow) QZResourceFile(file.Get(), false, false);
    if (opened && opened->Result() != kQZNoError) {
        delete opened;
        return nullptr;
    }
    return opened;
}

QZResult get_resource(uint32_t type, int32_t id, QZResource** out, bool load)
{
    // Looks in the file opened last and nowhere else; get_resource_any goes through the whole
    // chain.
    return g_chain ? g_chain->GetResource(type, id, out, load) : kQZNoSuchResource;
}

QZResult get_resource_any(uint32_t type, int32_t id, QZResource** out, bool load)
{
    QZResult err = g_chain ? g_chain->GetResourceInChain(type, id, out, load) : kQZNoSuchResource;
    // The handler is asked only when the resource is missing. A load error is passed on as it is.
    if (err == kQZNoSuchResource && g_lostResourceHandler)
        err = g_lostResourceHandler->FindResource(type, id, out, load);
    return err;
}

QZResult get_ind_string(TQZString& out, int32_t listId, int32_t index)
{
    if (!g_chain || index <= 0)
        return kQZNoSuchResource;
    // The first file in the chain that has the list decides: if its list is too short for the
    // index, lists with the same id in later files are not tried.
    return g_chain->GetIndString(out, listId, index, false);
}

QZResult count_ind_strings(int32_t& out, int32_t listId)
{
    return g_chain ? g_chain->CountStrings(out, listId, false) : kQZNoSuchResource;
}
