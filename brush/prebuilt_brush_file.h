// brush/prebuilt_brush_file.h: the cache of built brushes, one file in the
// brushes folder ("Pre-Built Brush File") holding the packed brush of every
// variant that was used (brush/brush_packing.h), so that selecting it again
// skips the dab build.
//
// File layout, little-endian (unlike the program's other files):
//   0          u16 entry count N (1024 in a new file; never changes)
//   2          N directory entries of 112 bytes
//   2 + 112 N  record data, each record one contiguous extent
// Entry: u32 key (the path hash, 0 when free), u32 in use (1 or 0), u32 file
// offset, u32 size, then three 32-byte zero-terminated names (library,
// category, variant). A free entry is all zeros. The whole directory stays
// in memory and is rewritten after every change; free space is kept in
// memory as a list of extents, first fit, merged on free, never compacted.
//
// Records are found by key and the three names together: equal keys of
// different paths are told apart by the names.
//
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/cqueue.h"
#include "toolkit/qz_string.h"

class IQZFile;

// The entry count of a new file, the size of an entry and of a new file.
constexpr int16_t kBrushFileEntries = 1024;
constexpr int32_t kBrushFileEntryBytes = 112;
constexpr int32_t kBrushFileNameBytes = 32;
constexpr int32_t kNewBrushFileBytes = 2 + kBrushFileEntries * kBrushFileEntryBytes; // 114,690
// Open's result when memory for the directory cannot be had.
constexpr uint32_t kBrushFileNoDirectory = 1;
// The buffer a path is hashed in, and the longest path that is hashed.
constexpr int32_t kBrushPathBuffer = 1024;
constexpr int32_t kLongestHashedPath = 1020;

// One free extent of the record data: [start, end), end 0 meaning up to the
// end of the file (the last node is always such an open extent).
struct BrushFileExtent : CQueue {
    uint32_t start = 0;
    uint32_t end = 0;
};

// The three names of a variant's definition path: the last component without
// its 4-character extension, and the two before it; each at most 31 bytes,
// zero-terminated. Fewer components leave the missing names empty.
struct VariantPathNames {
    char library[kBrushFileNameBytes] = {};
    char category[kBrushFileNameBytes] = {};
    char variant[kBrushFileNameBytes] = {};
};
VariantPathNames split_variant_path(const char* path);

// The 32-bit key of a definition path (1 to 0x7FFFFFFE): the text in 4-byte
// big-endian groups mixed through Park-Miller steps. `buffer` holds the path
// as a C string in kBrushPathBuffer bytes; the three bytes after its end are
// set to zero. 0 (no key) for a path longer than kLongestHashedPath bytes or
// one not terminated inside the buffer.
int32_t brush_path_hash(char* buffer);
// One Park-Miller minimal-standard step, with the result of Schrage's
// method (2^31 - 1 for the multiples of the modulus) for 0 to 2^31 - 1.
int32_t park_miller_next(int32_t x);

// The open cache file: its directory in memory and its free extents.
class CBrushFile : public CQueue {
  public:
    // Empty lists, no file, no directory; the path is kept.
    explicit CBrushFile(const TQZString& path);
    // Frees the directory and the free list, closes the file when open.
    ~CBrushFile() override;

    // Opens the file read-write, reads the count and the directory, then
    // builds the free list. 0, kQZCannotGrow (no file object), kQZCannotOpen
    // (path rejected), kBrushFileNoDirectory, or the toolkit code of the
    // failing open or read; a directory that runs past the end of the file
    // gives kQZShortTransfer. Entries naming bytes outside the file, or
    // overlapping an earlier one, or whose names are not terminated, are
    // cleared.
    uint32_t Open();
    // Writes the directory, closes the file and forgets it.
    void Close();
    // Writes the N x 112 directory bytes at offset 2; a toolkit code.
    uint32_t WriteDirectory();

    // The first entry in directory order with this key and the path's three
    // names (byte-exact), or -1. The in-use word is not consulted.
    int16_t Find(int32_t key, const char* path) const;
    bool Contains(int32_t key, const char* path) const;
    // The record as a new handle through the dab memory guard, or null (not
    // found, no memory, or a read error).
    OktHandle Load(int32_t key, const char* path);
    // Stores the handle's bytes as a new record; its entry index, or -1 when
    // the directory is full, no file is open or the write fails (the entry
    // and the extent are then given back).
    int16_t Add(OktHandle handle, int32_t key, const char* path);
    // Clears the record's entry, writes the directory and frees its extent;
    // nothing when no file is open or nothing is found.
    void Remove(int32_t key, const char* path);

    // The first entry whose in-use word is 0, or -1.
    int16_t FindFreeEntry() const;
    // First fit: the start of the first free extent that is open or at
    // least `size` long; an exact fit unlinks its node.
    uint32_t AllocateExtent(uint32_t size);
    // Gives [start, end) back, merging with free neighbours.
    void FreeExtent(uint32_t start, uint32_t end);
    // The free list from the used entries' extents (after Open).
    void BuildFreeList();

    int16_t count() const { return count_; }
    bool is_open() const { return file_ != nullptr; }
    // The directory bytes (count() x 112), or null.
    const uint8_t* directory() const { return directory_; }
    // The free list's sentinel; its nodes are BrushFileExtent.
    const CQueue& free_list() const { return free_list_; }

  private:
    void ClearFreeList();
    // Appends {start, end} at the list's end; false when no node can be had.
    bool AppendExtent(uint32_t start, uint32_t end);
    // Clears entries that cannot be trusted (see Open).
    void DropDamagedEntries(uint64_t file_size);

    int16_t count_ = 0;
    IQZFile* file_ = nullptr;      // owned reference; null when closed
    uint8_t* directory_ = nullptr; // engine block of count_ x 112 bytes
    CQueue free_list_;             // sentinel of the free extents, ordered by start
    TQZString1023 path_;
};

// Makes a new file of 1024 free entries at `path` (any old file is deleted
// first); false when any step fails.
bool create_brush_file(const TQZString& path);
// A new object with the file open, or null when opening fails.
CBrushFile* open_brush_file(const TQZString& path);
// Closes and destroys the object (null is ignored).
void close_brush_file(CBrushFile* file);

// The one cache file of the program, or null.
extern CBrushFile* prebuilt_brush_file;

// At start-up, after the brush library is opened: opens the cache file of
// the brushes folder, making a new one when it cannot be opened. True when a
// file is open.
bool open_prebuilt_brush_file();

// The cache operations by definition path (the full path of the variant's
// definition file): nothing there and nothing done without a cache file or
// for a path that cannot be hashed.
bool prebuilt_has_variant(const char* path);
// A new handle with the stored packed brush, or null.
OktHandle prebuilt_load_variant(const char* path);
void prebuilt_remove_variant(const char* path);

// Stores the current brush under `path`, replacing any old record. Nothing
// while a script plays, for engine dab types (above 3) or the image-hose
// stroke. A stale dab asks first (caution alert 3; only item 1 rebuilds and
// stores).
void prebuilt_store_current_variant(const char* path);
// Makes the stored brush of `path` current without building. With no record
// the dab is left to be rebuilt and message 11 shows; a record in an earlier
// form (or one that does not check out) is dropped and the variant is loaded
// from its files and stored again.
void load_variant_from_prebuilt(const char* path);
