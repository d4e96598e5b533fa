// toolkit/qz_file.h: the toolkit's file objects and folder listings.
//
// An IQZFile names one file or folder by its full path, keeps an information
// record and an open mode, and (when open) a descriptor. Objects come only
// from new_file_object and go with Release. Paths are in the system set with
// "/" as the separator; backslashes and colons of recorded paths are turned
// into "/" as the paths are set (normalize_path_separators). A folder's path
// ends with the separator. Results are toolkit codes (0 = success) unless a
// comment says "system error": those operations pass on the operating
// system's own error number, here the POSIX errno of the failing call (a
// positive value below 4096, so it never collides with the toolkit codes, and
// never 0 on failure: ENOENT = 2 for a missing file).
// User-interface thread only, like every counted object.
#pragma once
#include <cstdint>

#include "toolkit/counted_object.h"
#include "toolkit/qz_string.h"

class FileFilter;
struct PlatFindData;

// The platform separator of this target.
constexpr char kQZPathSeparator = '/';

// Information record, 48 bytes in the order the toolkit has always kept it.
// Times are FILETIME values (100-ns units since 1601-01-01 UTC) split in two
// 32-bit halves.
struct TQZFileInfo {
    uint8_t folder = 0;   // 1 = the object names a folder
    uint8_t readOnly = 0; // no write permission bit on this target
    uint8_t hidden = 0;   // the name begins with "." on this target
    uint8_t reserved0 = 0;
    uint32_t creationTimeHigh = 0;
    uint32_t creationTimeLow = 0;
    uint32_t modificationTimeHigh = 0;
    uint32_t modificationTimeLow = 0;
    uint32_t reserved1 = 0;
    uint64_t size = 0; // 0 for folders
    uint8_t reserved2[8] = {};
    uint32_t type = 0;    // four-character code from the extension
    uint32_t creator = 0; // kept in the record only; files do not store it

    // Fills the record from one listing entry or status query.
    void FromFindData(const PlatFindData& data);
};
static_assert(sizeof(TQZFileInfo) == 48, "information record size");

// The interface, in its fixed slot order (slots 0-2 come from IQZUnknown).
class IQZFile : public IQZUnknown {
  public:
    virtual QZResult SetPath(const TQZString& path, bool folder) = 0;          // 3
    virtual QZResult SetFullPath(const TQZString& path, bool folder) = 0;      // 4
    virtual QZResult SetFromFile(IQZFile* other) = 0;                          // 5
    virtual QZResult SetOpenMode(uint32_t mode) = 0;                           // 6: 1 read, 2 write, 3 both
    virtual bool Exists() = 0;                                                 // 7
    virtual bool IsOpen() = 0;                                                 // 8
    virtual QZResult GetInfo(TQZFileInfo& info) = 0;                           // 9
    virtual bool IsFolder() = 0;                                               // 10
    virtual QZResult RefreshInfo(TQZFileInfo& info) = 0;                       // 11: system error
    virtual QZResult GetFilterId(uint32_t& id) = 0;                            // 12
    virtual QZResult GetType(uint32_t& code) = 0;                              // 13
    virtual QZResult GetSize(uint64_t& size) = 0;                              // 14: of the open file
    virtual QZResult GetSizeChecked(uint64_t& size) = 0;                       // 15: always 0
    virtual QZResult GetPosition(uint64_t& position) = 0;                      // 16
    virtual QZResult GetOpenMode(uint32_t& mode) = 0;                          // 17
    virtual QZResult GetVolumeInfo(uint32_t& freeLow, uint32_t& freeHigh) = 0; // 18
    virtual QZResult Create() = 0;                                             // 19
    virtual QZResult Delete() = 0;                                             // 20
    virtual QZResult Open() = 0;                                               // 21
    virtual QZResult Close() = 0;                                              // 22
    virtual QZResult Flush() = 0;                                              // 23
    virtual QZResult Rename(const TQZString& newPath) = 0;                     // 24
    // 25: `count` (may be null) receives the bytes read; fewer than n gives
    // kQZShortTransfer.
    virtual QZResult Read(void* buffer, uint32_t n, uint32_t* count) = 0;
    virtual QZResult Write(const void* buffer, uint32_t n, uint32_t* count) = 0; // 26
    // 27: whence 0 from the start, 1 from the current position, 2 from the end.
    virtual QZResult Seek(int64_t offset, int32_t whence) = 0;
    virtual QZResult SetLength(uint64_t length) = 0;                                   // 28
    virtual QZResult GetName(TQZString& out) = 0;                                      // 29
    virtual QZResult GetParentPath(TQZString& out) = 0;                                // 30
    virtual QZResult GetPath(TQZString& out) = 0;                                      // 31
    virtual QZResult GetBaseName(TQZString& out) = 0;                                  // 32
    virtual QZResult SetBaseName(const TQZString& name) = 0;                           // 33
    virtual QZResult GetRelativePath(TQZString& out, const TQZString& baseFolder) = 0; // 34
    virtual QZResult SetRelativePath(const TQZString& name, const TQZString& baseFolder,
                                     bool folder) = 0;             // 35
    virtual QZResult ApplyFilterType(uint32_t filterId) = 0;       // 36
    virtual QZResult SetType(const uint32_t* code) = 0;            // 37
    virtual QZResult SetInfo(const TQZFileInfo& info) = 0;         // 38: system error
    virtual QZResult SetExtension(const TQZString& extension) = 0; // 39
    virtual bool IsSameFile(IQZFile* other) = 0;                   // 40
    virtual QZResult CopyTo(IQZFile* destination) = 0;             // 41

  protected:
    ~IQZFile() override = default; // only Release deletes
};

// The platform-free half: paths, names, extensions, filters, generic copy.
class TQZFile : public IQZFile, public TQZCountedObject {
  public:
    QZResult QueryInterface(const QZInterfaceId& iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;

    QZResult GetInfo(TQZFileInfo& info) override;
    bool IsFolder() override;
    QZResult GetFilterId(uint32_t& id) override;
    QZResult GetSizeChecked(uint64_t& size) override;
    QZResult GetOpenMode(uint32_t& mode) override;
    QZResult GetVolumeInfo(uint32_t& freeLow, uint32_t& freeHigh) override;
    QZResult GetName(TQZString& out) override;
    QZResult GetParentPath(TQZString& out) override;
    QZResult GetPath(TQZString& out) override;
    QZResult SetBaseName(const TQZString& name) override;
    QZResult GetRelativePath(TQZString& out, const TQZString& baseFolder) override;
    QZResult SetRelativePath(const TQZString& name, const TQZString& baseFolder, bool folder) override;
    QZResult ApplyFilterType(uint32_t filterId) override;
    QZResult SetExtension(const TQZString& extension) override;
    bool IsSameFile(IQZFile* other) override;
    QZResult CopyTo(IQZFile* destination) override;
    // 42: moves the file to the destination's path.
    virtual QZResult MoveTo(IQZFile* destination);

    // The text after the last "." of the name (empty when there is none).
    void GetExtension(TQZString& out);

  protected:
    // The listing fills the record of the objects it hands out.
    friend class TWIN_QZFileIterator;

    TQZFile() = default;
    ~TQZFile() override = default;

    TQZFileInfo info_;
    uint32_t openMode_ = 3;
    TQZDynamicString path_;
};

// This target's file object over POSIX descriptors.
class TWIN_QZFile final : public TQZFile {
  public:
    TWIN_QZFile() = default;

    QZResult SetPath(const TQZString& path, bool folder) override;
    QZResult SetFullPath(const TQZString& path, bool folder) override;
    QZResult SetFromFile(IQZFile* other) override;
    QZResult SetOpenMode(uint32_t mode) override;
    bool Exists() override;
    bool IsOpen() override;
    QZResult RefreshInfo(TQZFileInfo& info) override;
    QZResult GetType(uint32_t& code) override;
    QZResult GetSize(uint64_t& size) override;
    QZResult GetPosition(uint64_t& position) override;
    QZResult Create() override;
    QZResult Delete() override;
    QZResult Open() override;
    QZResult Close() override;
    QZResult Flush() override;
    QZResult Rename(const TQZString& newPath) override;
    QZResult Read(void* buffer, uint32_t n, uint32_t* count) override;
    QZResult Write(const void* buffer, uint32_t n, uint32_t* count) override;
    QZResult Seek(int64_t offset, int32_t whence) override;
    QZResult SetLength(uint64_t length) override;
    QZResult GetBaseName(TQZString& out) override;
    QZResult SetBaseName(const TQZString& name) override;
    QZResult SetType(const uint32_t* code) override;
    QZResult SetInfo(const TQZFileInfo& info) override;
    QZResult CopyTo(IQZFile* destination) override; // system error
    QZResult MoveTo(IQZFile* destination) override; // system error; the object keeps its path

  private:
    ~TWIN_QZFile() override;

    int fd_ = -1; // the open descriptor, -1 when closed
};

// Holds one counted reference; Reset gives it back.
template <class T> class QZRef {
  public:
    QZRef() = default;
    QZRef(const QZRef&) = delete;
    QZRef& operator=(const QZRef&) = delete;
    ~QZRef() { Reset(); }

    void Reset()
    {
        if (ref_)
            ref_->Release();
        ref_ = nullptr;
    }
    T* Get() const { return ref_; }
    T* operator->() const { return ref_; }
    T** Address() { return &ref_; }

  private:
    T* ref_ = nullptr;
};

// Releases what *ref holds, then stores a new file object (count 1, mode 3,
// no path, closed), or null when it cannot be allocated.
void new_file_object(IQZFile** ref);

// Type code of a path's extension: up to four characters upper-cased, the
// first in the most significant byte, the rest 0; 0 without an extension.
uint32_t type_code_for_path(const TQZString& path);
uint32_t type_code_from_extension(const TQZString& extension);
// Turns "\\", "/" and every ":" except one at index 1 into the separator.
void normalize_path_separators(TQZString& path);

// A listing of one folder's entries, in byte order of their names.
class TQZFileIterator {
  public:
    virtual ~TQZFileIterator();
    // 1, 2: fill `file` with the first / next accepted entry; both return 0,
    // HasMore says whether `file` received one.
    virtual QZResult First(IQZFile* file) = 0;
    virtual QZResult Next(IQZFile* file) = 0;
    virtual bool HasMore(); // 3

  protected:
    TQZFileIterator(const TQZString& folderPath, FileFilter* filter, bool resolveLinks);

    TQZDynamicString folderPath_;
    FileFilter* filter_ = nullptr; // the caller's; outlives the listing
    uint8_t primary_ = 1;
    uint8_t hasEntry_ = 0;
    uint8_t resolveLinks_ = 0;
    TQZFileIterator* next_ = nullptr; // in the list of active listings
};

struct PlatFolderListing;

// This target's listing over a sorted read of the folder.
class TWIN_QZFileIterator final : public TQZFileIterator {
  public:
    TWIN_QZFileIterator(const TQZString& folderPath, FileFilter* filter, bool resolveLinks);
    ~TWIN_QZFileIterator() override;

    QZResult First(IQZFile* file) override;
    QZResult Next(IQZFile* file) override;

  private:
    // Moves to the first acceptable entry at or after the cursor and fills `file`.
    void Accept(IQZFile* file);

    PlatFolderListing* find_ = nullptr; // owned; null before First
    uint32_t cursor_ = 0;
};

// Creates a listing of `folderPath` (null when out of memory); the caller
// deletes it. A listing of a folder that an active listing already walks
// (by path without regard to case, or the same folder reached another way),
// or one more than 64 listings deep, yields nothing.
TQZFileIterator* new_file_iterator(const TQZString& folderPath, FileFilter* filter, bool resolveLinks);

// The program file's full path, read once and kept; system error on failure.
QZResult get_application_path(TQZString& out);
