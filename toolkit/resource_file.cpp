#include "toolkit/resource_file.h"

#include "platform/okt_resfile.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_resource_stream.h"
#include "toolkit/system_services.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// One reference of the map: its stored form and its in-memory resource.
struct QZResRef {
    OktResItem item;
    QZResource* resource = nullptr;
};

struct QZResTypeList {
    uint32_t type = 0;
    std::vector<QZResRef> refs;
};

// The map with every field in native form; types and references in map order.
struct QZResourceMap {
    uint32_t nextMapHandle = 0;
    uint16_t fileRef = 0;
    uint16_t mapAttributes = 0;
    std::vector<QZResTypeList> types;
};

TQZLostResourceHandler* g_lostResourceHandler = nullptr;

namespace {

constexpr uint32_t kStringListType = 0x53545223; // 'STR#'

struct ResourceFileName {
    TQZDynamicString path;
    QZResourceFile* open = nullptr;
};

QZResourceFile* g_chain = nullptr;
std::vector<ResourceFileName*>& name_table()
{
    static std::vector<ResourceFileName*> table;
    return table;
}

QZResRef* find_ref(QZResourceMap* map, const QZResource* resource)
{
    if (!map || !resource)
        return nullptr;
    for (QZResTypeList& list : map->types)
        for (QZResRef& ref : list.refs)
            if (ref.resource == resource)
                return &ref;
    return nullptr;
}

QZResTypeList* find_type(QZResourceMap* map, uint32_t type)
{
    if (!map)
        return nullptr;
    for (QZResTypeList& list : map->types)
        if (list.type == type)
            return &list;
    return nullptr;
}

template <class Match> QZResRef* find_in_type(QZResourceMap* map, uint32_t type, Match match)
{
    QZResTypeList* list = find_type(map, type);
    if (!list)
        return nullptr;
    for (QZResRef& ref : list->refs)
        if (match(ref))
            return &ref;
    return nullptr;
}

// The resource's reference for an operation its attribute bits `barred`
// forbid: kQZNoSuchResource when the file has none, `refusal` when one of
// those bits is set.
QZResult ref_unless(QZResourceMap* map, const QZResource* resource, uint8_t barred, QZResult refusal,
                    QZResRef** out)
{
    *out = find_ref(map, resource);
    if (!*out)
        return kQZNoSuchResource;
    return ((*out)->item.attributes & barred) ? refusal : kQZNoError;
}

void set_identity(OktResItem& item, int32_t id, const TQZString& name)
{
    item.id = int16_t(id);
    item.named = name.ByteLength() > 0;
    item.name.assign(name.Text(), name.ByteLength());
}

bool same_id(int32_t a, int32_t b)
{
    return int16_t(a) == int16_t(b);
}

// Replaces the whole content of the (closed) target through a temporary file
// in its folder: the target changes only once the copy over it succeeds.
QZResult replace_content(IQZFile* target, const std::vector<uint8_t>& bytes)
{
    TQZDynamicString folder;
    target->GetParentPath(folder);
    QZRef<IQZFile> temp;
    new_file_object(temp.Address());
    if (!temp.Get())
        return kQZOutOfMemory;
    QZResult err = kQZFileSystemFailed;
    const uint32_t base = tick_count_16();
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
    if (err != kQZNoError)
        return kQZFileSystemFailed;
    temp->SetOpenMode(3);
    err = temp->Open();
    uint32_t put = 0;
    if (err == kQZNoError)
        err = temp->Write(bytes.data(), uint32_t(bytes.size()), &put);
    if (err == kQZNoError)
        err = temp->Flush();
    const QZResult closed = temp->Close();
    if (err == kQZNoError)
        err = closed;
    if (err == kQZNoError && temp->CopyTo(target) != 0)
        err = kQZFileSystemFailed;
    temp->Delete();
    return err;
}

} // namespace

// ---------------------------------------------------------------- QZResource

QZResult QZResource::Make(const void* data, uint32_t size, int32_t id, uint32_t type, const TQZString* name,
                          QZResource** out)
{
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
    uint64_t size = 0;
    QZResult err = file_->GetSize(size);
    if (err != kQZNoError)
        return err;
    if (size < kOktResHeaderSize || size > 0xFFFFFFFFu)
        return kQZFileSystemFailed;
    auto* bytes = static_cast<uint8_t*>(memmgr_alloc(uint32_t(size)));
    if (!bytes)
        return g_toolkitLastError;
    uint32_t got = 0;
    err = file_->Seek(0, 0);
    if (err == kQZNoError)
        err = file_->Read(bytes, uint32_t(size), &got);
    OktResFileModel model;
    if (err == kQZNoError && OktParseResFile(bytes, got, model) != OktResFileStatus::Ok)
        err = kQZFileSystemFailed;
    memmgr_free(bytes);
    if (err != kQZNoError)
        return err;

    auto* map = new (std::nothrow) QZResourceMap();
    if (!map)
        return kQZCannotGrow;
    map->nextMapHandle = model.next_map_handle;
    map->fileRef = model.file_ref;
    map->mapAttributes = model.map_attributes;
    for (OktResItem& item : model.items) {
        QZResTypeList* list = find_type(map, item.type);
        if (!list) {
            map->types.push_back(QZResTypeList{item.type, {}});
            list = &map->types.back();
        }
        list->refs.push_back(QZResRef{std::move(item), nullptr});
    }
    FreeResources();
    delete map_;
    map_ = map;
    mapChanged_ = 0;
    return preload_ ? Preload() : kQZNoError;
}

QZResult QZResourceFile::Preload()
{
    for (QZResTypeList& list : map_->types)
        for (QZResRef& ref : list.refs)
            if (ref.item.attributes & kQZResPreload)
                if (const QZResult err = LoadResource(&ref, true))
                    return err;
    return kQZNoError;
}

QZResult QZResourceFile::LoadResource(void* refPtr, bool load)
{
    QZResRef& ref = *static_cast<QZResRef*>(refPtr);
    if (ref.resource && (ref.resource->data_ || !load))
        return kQZNoError;
    const bool made = !ref.resource;
    if (made) {
        auto* r = new (std::nothrow) QZResource();
        if (!r)
            return kQZOutOfMemory;
        r->owner_ = this;
        r->id_ = ref.item.id;
        r->type_ = ref.item.type;
        r->attrs_ = ref.item.attributes;
        r->name_.Assign(ref.item.name.data(), uint32_t(ref.item.name.size()));
        r->size_ = uint32_t(ref.item.data.size());
        ref.resource = r;
    }
    if (!load || ref.item.data.empty())
        return kQZNoError;
    auto* block = static_cast<uint8_t*>(memmgr_alloc(uint32_t(ref.item.data.size())));
    if (!block) {
        // Only a record made here may go: older ones are in callers' hands.
        if (made) {
            delete ref.resource;
            ref.resource = nullptr;
        }
        return g_toolkitLastError;
    }
    std::memcpy(block, ref.item.data.data(), ref.item.data.size());
    ref.resource->data_ = block;
    ref.resource->size_ = uint32_t(ref.item.data.size());
    return kQZNoError;
}

QZResult QZResourceFile::Lookup(void* refPtr, QZResource** out, bool load)
{
    auto* ref = static_cast<QZResRef*>(refPtr);
    if (!ref)
        return kQZNoSuchResource;
    if (const QZResult err = LoadResource(ref, load))
        return err;
    ref->resource->AddUse();
    *out = ref->resource;
    return kQZNoError;
}

QZResult QZResourceFile::GetResource(uint32_t type, int32_t id, QZResource** out, bool load)
{
    return Lookup(find_in_type(map_, type, [&](const QZResRef& r) { return same_id(r.item.id, id); }), out,
                  load);
}

QZResult QZResourceFile::GetResourceInChain(uint32_t type, int32_t id, QZResource** out, bool load)
{
    QZResult err = kQZNoSuchResource;
    for (QZResourceFile* f = this; f && err == kQZNoSuchResource; f = f->next_)
        err = f->GetResource(type, id, out, load);
    return err;
}

QZResult QZResourceFile::GetIndResource(uint32_t type, int32_t index, QZResource** out, bool load)
{
    QZResTypeList* list = find_type(map_, type);
    if (!list || index < 1 || size_t(index) > list->refs.size())
        return kQZNoSuchResource;
    return Lookup(&list->refs[size_t(index) - 1], out, load);
}

QZResult QZResourceFile::GetNamedResource(uint32_t type, const TQZString& name, QZResource** out, bool load)
{
    return Lookup(
        find_in_type(map_, type,
                     [&](const QZResRef& r) {
                         return r.item.named &&
                                TQZString255(r.item.name.data(), uint32_t(r.item.name.size())).IsEqual(name);
                     }),
        out, load);
}

int32_t QZResourceFile::CountResources(uint32_t type) const
{
    const QZResTypeList* list = find_type(map_, type);
    return list ? int32_t(list->refs.size()) : 0;
}

int32_t QZResourceFile::CountTypes() const
{
    return map_ ? int32_t(map_->types.size()) : 0;
}

QZResult QZResourceFile::GetIndType(uint32_t& out, int32_t index) const
{
    if (index < 1 || index > CountTypes()) {
        out = 0;
        return kQZNoSuchResource;
    }
    out = map_->types[size_t(index) - 1].type;
    return kQZNoError;
}

uint8_t QZResourceFile::GetResAttrs(const QZResource* resource) const
{
    const QZResRef* ref = find_ref(map_, resource);
    return ref ? ref->item.attributes : 0;
}

QZResult QZResourceFile::SetResAttrs(const QZResource* resource, uint8_t value)
{
    QZResRef* ref = find_ref(map_, resource);
    if (!ref)
        return kQZNoSuchResource;
    ref->item.attributes = value;
    ref->resource->attrs_ = value;
    mapChanged_ = 1; // attributes live in the map: they must reach the file
    return kQZNoError;
}

QZResult QZResourceFile::SetResInfo(QZResource* resource)
{
    QZResRef* ref = nullptr;
    if (const QZResult err = ref_unless(map_, resource, kQZResProtected, kQZChangeRefused, &ref))
        return err;
    set_identity(ref->item, resource->id_, resource->name_);
    // A renamed or renumbered resource must reach the file with the next update.
    mapChanged_ = 1;
    return kQZNoError;
}

QZResult QZResourceFile::AddResource(QZResource* resource)
{
    if (resource->owner_)
        return kQZResourceInFile;
    if (!map_)
        return kQZCannotGrow;
    QZResTypeList* list = find_type(map_, resource->type_);
    if (!list) {
        map_->types.push_back(QZResTypeList{resource->type_, {}});
        list = &map_->types.back();
    }
    QZResRef ref;
    ref.item.type = resource->type_;
    ref.item.attributes = kQZResChanged;
    set_identity(ref.item, resource->id_, resource->name_);
    ref.resource = resource;
    list->refs.push_back(std::move(ref));
    resource->owner_ = this;
    resource->detached_ = 0;
    resource->attrs_ = kQZResChanged;
    mapChanged_ = 1;
    return kQZNoError;
}

QZResult QZResourceFile::ChangedResource(QZResource* resource)
{
    QZResRef* ref = nullptr;
    if (const QZResult err = ref_unless(map_, resource, kQZResProtected, kQZChangeRefused, &ref))
        return err;
    ref->item.attributes |= kQZResChanged;
    resource->attrs_ = ref->item.attributes;
    return kQZNoError;
}

QZResult QZResourceFile::WriteResourceData(QZResource* resource)
{
    const QZResRef* ref = find_ref(map_, resource);
    if (!ref)
        return kQZNoSuchResource;
    const uint8_t attrs = ref->item.attributes;
    if (!(attrs & kQZResChanged) || (attrs & kQZResProtected))
        return kQZChangeRefused;
    return WriteFile(nullptr);
}

QZResult QZResourceFile::ReleaseResourceData(QZResource* resource)
{
    QZResRef* ref = nullptr;
    if (const QZResult err = ref_unless(map_, resource, kQZResChanged, kQZChangeRefused, &ref))
        return err;
    memmgr_free(resource->data_);
    resource->data_ = nullptr;
    return kQZNoError;
}

QZResult QZResourceFile::ReleaseResource(QZResource* resource)
{
    if (const QZResult err = ReleaseResourceData(resource))
        return err;
    find_ref(map_, resource)->resource = nullptr;
    delete resource;
    return kQZNoError;
}

QZResult QZResourceFile::RemoveResource(QZResource* resource)
{
    QZResRef* ref = nullptr;
    if (const QZResult err = ref_unless(map_, resource, kQZResProtected, kQZProtectedResource, &ref))
        return err;
    // The record leaves with its data: the caller keeps a detached resource.
    if (const QZResult err = LoadResource(ref, true))
        return err;
    for (auto list = map_->types.begin(); list != map_->types.end(); ++list) {
        auto it = std::find_if(list->refs.begin(), list->refs.end(),
                               [&](const QZResRef& r) { return r.resource == resource; });
        if (it == list->refs.end())
            continue;
        list->refs.erase(it);
        if (list->refs.empty())
            map_->types.erase(list);
        break;
    }
    mapChanged_ = 1;
    resource->owner_ = nullptr;
    resource->detached_ = 1;
    if (resource->useCount_ <= 0)
        delete resource;
    return kQZNoError;
}

QZResult QZResourceFile::GetResourceSizeOnDisk(const QZResource* resource, uint32_t& size) const
{
    const QZResRef* ref = find_ref(map_, resource);
    if (!ref || (ref->item.attributes & kQZResChanged && ref->item.data.empty()))
        return kQZNoSuchResource;
    size = uint32_t(ref->item.data.size());
    return kQZNoError;
}

uint32_t QZResourceFile::PurgeResources(uint32_t bytes)
{
    uint32_t freed = 0;
    if (!map_)
        return 0;
    for (QZResTypeList& list : map_->types)
        for (size_t i = 0; i < list.refs.size() && freed < bytes; ++i) {
            QZResRef& ref = list.refs[i];
            const uint8_t attrs = ref.item.attributes;
            if (!ref.resource || !(attrs & kQZResPurgeable) || (attrs & kQZResChanged))
                continue;
            const uint32_t size = ref.resource->size_;
            ref.resource->Release();
            if (!ref.resource)
                freed += size + uint32_t(sizeof(QZResource));
        }
    return freed;
}

int32_t QZResourceFile::UniqueID(uint32_t type) const
{
    int16_t id = int16_t(std::rand() & 0x3FFF);
    const QZResTypeList* list = find_type(map_, type);
    if (!list)
        return id;
    for (uint32_t tries = 0; tries <= 0xFFFF; ++tries, id = int16_t(id + 1)) {
        bool used = false;
        for (const QZResRef& ref : list->refs)
            used = used || ref.item.id == id;
        if (!used)
            break;
    }
    return id;
}

QZResult QZResourceFile::UpdateFile(QZProgress* progress)
{
    if (!map_)
        return kQZNoError;
    bool changed = mapChanged_ != 0;
    for (const QZResTypeList& list : map_->types)
        for (const QZResRef& ref : list.refs)
            changed = changed || (ref.item.attributes & kQZResChanged);
    return changed ? WriteFile(progress) : kQZNoError;
}

QZResult QZResourceFile::WriteFile(QZProgress* progress)
{
    uint32_t mode = 0;
    file_->GetOpenMode(mode);
    if (!(mode & 2))
        return kQZAccessRefused;
    if (progress) {
        TQZString31 title("Writing resource file");
        progress->SetTitle(title, 100);
    }
    OktResFileModel model;
    model.next_map_handle = map_->nextMapHandle;
    model.file_ref = map_->fileRef;
    model.map_attributes = map_->mapAttributes;
    for (const QZResTypeList& list : map_->types)
        for (const QZResRef& ref : list.refs) {
            model.items.push_back(ref.item);
            const QZResource* r = ref.resource;
            if (r && r->data_)
                model.items.back().data.assign(r->data_, r->data_ + r->size_);
        }
    std::vector<uint8_t> bytes;
    if (OktSerializeResFile(model, bytes) != OktResFileStatus::Ok)
        return kQZCannotGrow;
    if (progress) {
        progress->SetValue(25);
        progress->SetValue(50);
    }
    file_->Close();
    const QZResult err = replace_content(file_, bytes);
    const QZResult reopened = file_->Open();
    if (err != kQZNoError)
        return err;
    if (reopened != kQZNoError)
        return reopened;
    size_t i = 0;
    for (QZResTypeList& list : map_->types)
        for (QZResRef& ref : list.refs) {
            ref.item.data = std::move(model.items[i++].data);
            ref.item.attributes &= uint8_t(~kQZResChanged);
            if (ref.resource)
                ref.resource->attrs_ = ref.item.attributes;
        }
    mapChanged_ = 0;
    if (progress)
        progress->SetValue(100);
    return kQZNoError;
}

QZResult QZResourceFile::CopyToFile(IQZFile* other, bool deleteSource, QZProgress* progress)
{
    QZResult err = UpdateFile(progress);
    if (err != kQZNoError)
        return err;
    file_->Close();
    if (file_->CopyTo(other) != 0)
        err = kQZFileSystemFailed;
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
    for (int32_t i = 1; ok && i <= index; ++i) {
        ok = in.ReadUChar(length).State() == 0;
        if (ok && i < index) {
            in.Seek(length, 1);
            ok = in.State() == 0;
        }
    }
    ok = ok && in.Tell() + length <= int32_t(list->Size());
    if (ok) {
        TQZString255 text;
        text.Assign(list->Data() + in.Tell(), length);
        text.FromStoredForm();
        out = text;
    }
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
    next_ = g_chain;
    g_chain = this;
    inChain_ = 1;
    TQZDynamicString path;
    file_->GetPath(path);
    auto& table = name_table();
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
        for (QZResourceFile** link = &g_chain; *link; link = &(*link)->next_)
            if (*link == this) {
                *link = next_;
                break;
            }
        inChain_ = 0;
    }
    auto& table = name_table();
    if (nameIndex_ >= 0 && size_t(nameIndex_) < table.size() && table[size_t(nameIndex_)]->open == this)
        table[size_t(nameIndex_)]->open = nullptr;
    nameIndex_ = -1;
}

void QZResourceFile::FreeResources()
{
    if (!map_)
        return;
    for (QZResTypeList& list : map_->types)
        for (QZResRef& ref : list.refs) {
            delete ref.resource;
            ref.resource = nullptr;
        }
}

// ---------------------------------------------------------- module functions

QZResult TQZLostResourceHandler::FindResource(uint32_t, int32_t, QZResource**, bool)
{
    return kQZNoSuchResource;
}

QZResult create_resource_file(IQZFile* file, uint32_t creator, const uint32_t* type)
{
    std::vector<uint8_t> bytes;
    if (OktSerializeResFile(OktResFileModel{}, bytes) != OktResFileStatus::Ok)
        return kQZFileSystemFailed;
    if (!file->Exists())
        if (const QZResult err = file->Create())
            return err;
    const QZResult err = replace_content(file, bytes);
    if (err != kQZNoError)
        return err;
    TQZFileInfo info;
    if (file->RefreshInfo(info) == 0) {
        info.creator = creator;
        file->SetInfo(info);
    }
    file->SetType(type);
    return err;
}

void reset_resource_file_chain()
{
    g_chain = nullptr;
}

void free_resource_file_names()
{
    auto& table = name_table();
    for (ResourceFileName* entry : table)
        delete entry;
    table.clear();
    table.shrink_to_fit();
}

QZResourceFile* resource_file_at(int32_t index, bool& wasOpen)
{
    auto& table = name_table();
    wasOpen = false;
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
    auto* opened = new (std::nothrow) QZResourceFile(file.Get(), false, false);
    if (opened && opened->Result() != kQZNoError) {
        delete opened;
        return nullptr;
    }
    return opened;
}

QZResult get_resource(uint32_t type, int32_t id, QZResource** out, bool load)
{
    return g_chain ? g_chain->GetResource(type, id, out, load) : kQZNoSuchResource;
}

QZResult get_resource_any(uint32_t type, int32_t id, QZResource** out, bool load)
{
    QZResult err = g_chain ? g_chain->GetResourceInChain(type, id, out, load) : kQZNoSuchResource;
    if (err == kQZNoSuchResource && g_lostResourceHandler)
        err = g_lostResourceHandler->FindResource(type, id, out, load);
    return err;
}

QZResult get_ind_string(TQZString& out, int32_t listId, int32_t index)
{
    if (!g_chain || index <= 0)
        return kQZNoSuchResource;
    return g_chain->GetIndString(out, listId, index, false);
}

QZResult count_ind_strings(int32_t& out, int32_t listId)
{
    return g_chain ? g_chain->CountStrings(out, listId, false) : kQZNoSuchResource;
}
