// toolkit/resource_file.h: the toolkit's own resource files (reader and
// writer), apart from the framework's resource manager.
//
// A QZResourceFile reads its file through an IQZFile and keeps the map in
// memory; a resource's data are read from the file when it is loaded, and
// resources come out as QZResource records with use counts. Open
// files form a chain (newest first) searched in order, and a table of known
// resource-file names remembers each path and the file open on it. Damaged
// files are refused with kQZFileSystemFailed. Files are rewritten whole: to a
// temporary file in the same folder, then renamed over the old one, so a
// failed write leaves the file as it was.
// Results are toolkit codes (0 = success). User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/qz_string.h"
#include "toolkit/result_codes.h"

class IQZFile;
class QZResourceFile;
struct QZResourceMap;
struct QZResRef;

// Attribute bits of a reference that the toolkit interprets; the others are
// kept and written back unchanged.
enum : uint8_t {
    kQZResChanged = 0x02,
    kQZResPreload = 0x04,
    kQZResProtected = 0x08,
    kQZResPurgeable = 0x20,
};

// What a full write reports its progress to.
class QZProgress {
  public:
    virtual ~QZProgress() = default;
    virtual void SetTitle(const TQZString& title, int32_t maximum) = 0;
    virtual void SetValue(int32_t value) = 0; // 0..maximum
};

// An in-memory resource. A file's resource lives while it is used or
// changed; a detached one belongs to no file, owns its data and lives until
// its last Release.
class QZResource {
  public:
    // A detached resource with use count 1 holding a copy of `size` bytes of
    // `data` (zeroed bytes when data is null); `name` may be null.
    // kQZOutOfMemory when the record or its data cannot be had.
    [[nodiscard]] static QZResult Make(const void* data, uint32_t size, int32_t id, uint32_t type,
                                       const TQZString* name, QZResource** out);

    void AddUse() { ++useCount_; }
    // One use less; at 0 a detached resource is destroyed with its data and a
    // file's unchanged resource gives up its in-memory copy.
    void Release();
    QZResult Changed();
    QZResult ReleaseData();
    // kQZNoSuchResource for a detached resource.
    QZResult Write();
    // Takes the resource out of its file; it keeps (and owns) its data.
    QZResult Detach();
    uint8_t GetAttrs();
    QZResult SetAttrs(uint8_t attributes);
    void GetInfo(int32_t& id, uint32_t& type, TQZString* name) const;
    // New id, and a new name when `name` is not null; then the file's SetResInfo.
    QZResult SetInfo(int32_t id, const TQZString* name);

    uint8_t* Data() const { return data_; } // null while not loaded
    uint32_t Size() const { return size_; }
    int32_t UseCount() const { return useCount_; }
    QZResourceFile* File() const { return owner_; }

  private:
    friend class QZResourceFile;
    QZResource() = default;
    ~QZResource();

    QZResourceFile* owner_ = nullptr; // null when detached
    uint32_t size_ = 0;
    uint8_t* data_ = nullptr; // memmgr block, owned
    int32_t id_ = 0;          // compared as a 16-bit signed id
    uint32_t type_ = 0;
    uint32_t attrs_ = 0;
    int32_t useCount_ = 0;
    TQZString255 name_;
    uint8_t detached_ = 0;
    QZResRef* ref_ = nullptr; // its reference in the owner's map; null when detached
};

class QZResourceFile {
  public:
    // Opens `file` (read-write when writable, else read-only) and reads the
    // map; on success the file joins the chain first and its path the name
    // table. The file object is held (AddRef) until destruction. Result()
    // tells how the construction went; a failed file is outside the chain.
    QZResourceFile(IQZFile* file, bool writable, bool preload);
    // Writes pending changes, leaves the chain and the name table, frees
    // every in-memory resource of the file and closes the file object.
    ~QZResourceFile();
    QZResourceFile(const QZResourceFile&) = delete;
    QZResourceFile& operator=(const QZResourceFile&) = delete;

    QZResult Result() const { return result_; }
    QZResourceFile* Next() const { return next_; }

    // Each adds one use to the resource it gives; kQZNoSuchResource when absent.
    QZResult GetResource(uint32_t type, int32_t id, QZResource** out, bool load);
    QZResult GetResourceInChain(uint32_t type, int32_t id, QZResource** out, bool load);
    QZResult GetIndResource(uint32_t type, int32_t index, QZResource** out, bool load); // 1-based
    QZResult GetNamedResource(uint32_t type, const TQZString& name, QZResource** out, bool load);
    int32_t CountResources(uint32_t type) const;
    int32_t CountTypes() const;
    QZResult GetIndType(uint32_t& out, int32_t index) const; // 1-based; out 0 when out of range

    uint8_t GetResAttrs(const QZResource* resource) const;
    QZResult SetResAttrs(const QZResource* resource, uint8_t value);
    // Copies the resource's id and name into its reference and marks the map
    // for writing (kQZChangeRefused when protected).
    QZResult SetResInfo(QZResource* resource);
    QZResult AddResource(QZResource* resource);
    QZResult ChangedResource(QZResource* resource);
    // Writes a changed resource's data to the file now (with the rest of the
    // file's pending changes).
    QZResult WriteResourceData(QZResource* resource);
    // Frees the in-memory copy (record and data) / the data only;
    // kQZChangeRefused for a changed resource.
    QZResult ReleaseResource(QZResource* resource);
    QZResult ReleaseResourceData(QZResource* resource);
    QZResult RemoveResource(QZResource* resource);
    QZResult GetResourceSizeOnDisk(const QZResource* resource, uint32_t& size) const;
    // Frees the in-memory copies of purgeable, unchanged resources that no
    // caller uses until `bytes` are freed; returns the bytes freed. A
    // resource in use is never touched: its record and data stay with it.
    uint32_t PurgeResources(uint32_t bytes);
    int32_t UniqueID(uint32_t type) const;
    QZResult UpdateFile(QZProgress* progress);
    QZResult CopyToFile(IQZFile* other, bool deleteSource, QZProgress* progress);

    QZResult GetIndString(TQZString& out, int32_t listId, int32_t index, bool thisFileOnly);
    QZResult CountStrings(int32_t& out, int32_t listId, bool thisFileOnly);

  private:
    friend class QZResource;

    QZResult OpenFork(bool writable);
    QZResult ReadMap();
    QZResult Preload();
    QZResult LoadResource(QZResRef* ref, bool load);
    QZResult Lookup(QZResRef* ref, QZResource** out, bool load);
    // The resource's reference when the resource belongs to this file.
    QZResRef* RefOf(const QZResource* resource) const;
    QZResult WriteFile(QZProgress* progress);
    void JoinChainAndNames();
    void LeaveChainAndNames();
    void FreeResources();
    // The string list's resource with data, from this file or (unless
    // restricted) the chain; the caller releases it.
    QZResult FindStringList(int32_t listId, bool thisFileOnly, QZResource** out);

    IQZFile* file_ = nullptr;      // held
    QZResourceMap* map_ = nullptr; // owned; null without a map
    uint8_t mapChanged_ = 0;
    uint8_t preload_ = 0;
    uint8_t inChain_ = 0;
    int32_t nameIndex_ = -1;
    QZResourceFile* next_ = nullptr;
    QZResult result_ = kQZNoError;
};

// Asked for resources the chain lacks (none is installed by the system).
class TQZLostResourceHandler {
  public:
    virtual ~TQZLostResourceHandler() = default;
    // The base finds nothing: kQZNoSuchResource.
    virtual QZResult FindResource(uint32_t type, int32_t id, QZResource** out, bool load);
};
extern TQZLostResourceHandler* g_lostResourceHandler;

// Writes an empty resource file (286 bytes) at the file object's path, then
// stores the creator in the object's information record. The file object
// must be closed, and afterwards still names the file just written, so it
// can be opened as a resource file at once. `type` is not applied: on this
// target a file's type is its name's extension, which the caller chose, and
// giving the object another type would rename it away from the file.
QZResult create_resource_file(IQZFile* file, uint32_t creator, const uint32_t* type);
void reset_resource_file_chain();
// Destroys the name table; open files stay open.
void free_resource_file_names();
// The file open on the index-th name (opened read-only on it when none is);
// null beyond the table or when it cannot be opened. `wasOpen` tells whether
// it was open already.
QZResourceFile* resource_file_at(int32_t index, bool& wasOpen);
QZResult get_resource(uint32_t type, int32_t id, QZResource** out, bool load);
QZResult get_resource_any(uint32_t type, int32_t id, QZResource** out, bool load);
QZResult get_ind_string(TQZString& out, int32_t listId, int32_t index);
QZResult count_ind_strings(int32_t& out, int32_t listId);
