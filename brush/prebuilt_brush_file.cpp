// brush/prebuilt_brush_file.cpp: the cache file's directory, its free space
// and the path hash (see the header).
#include "brush/prebuilt_brush_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "brush/dab_builder.h"
#include "platform/okt_memory.h"
#include "raster/engine_block.h"
#include "toolkit/be_io.h"
#include "toolkit/le_io.h"
#include "toolkit/qz_file.h"
#include "toolkit/result_codes.h"

namespace {

// Entry field offsets.
constexpr int32_t kEntryKeyAt = 0;
constexpr int32_t kEntryInUseAt = 4;
constexpr int32_t kEntryOffsetAt = 8;
constexpr int32_t kEntrySizeAt = 12;
constexpr int32_t kEntryLibraryAt = 16;
constexpr int32_t kEntryCategoryAt = 48;
// This name ends at 80 + 32 = 112, which is kBrushFileEntryBytes, so the offsets, the name length
// and the entry size have to change together.
constexpr int32_t kEntryVariantAt = 80;
constexpr int32_t kVariantExtensionChars = 4; // ".xml"

// Open tests for a count above 0 before it calls this, since a negative count would become a huge
// unsigned one. With 1024 entries the first record can start at 2 + 1024 x 112 = 114,690.
uint32_t brush_file_data_start(int16_t count)
{
    return 2u + uint32_t(count) * uint32_t(kBrushFileEntryBytes);
}

bool entry_name_is_terminated(const uint8_t* name)
{
    return std::memchr(name, 0, kBrushFileNameBytes) != nullptr;
}

// The comparison ends at the first zero or after 32 bytes, so bytes behind the terminator do not
// count and an unterminated stored name is not read into the next field.
bool entry_name_equals(const uint8_t* stored, const char* name)
{
    return std::strncmp(reinterpret_cast<const char*>(stored), name, kBrushFileNameBytes) == 0;
}

// Copies [begin, end) cut to 31 bytes into a zero-filled name.
void copy_path_component(char (&out)[kBrushFileNameBytes], const char* begin, const char* end)
{
    // An `end` at or before `begin` copies nothing. The cut at 31 bytes leaves the last byte of
    // the zero-filled name untouched, and that byte is the terminator.
    const size_t n = std::min<size_t>(end > begin ? size_t(end - begin) : 0, kBrushFileNameBytes - 1);
    std::memcpy(out, begin, n);
}

// Where the component ending just before `end` starts: after the previous
// separator, or at the string's start.
const char* path_component_start(const char* path, const char* end)
{
    // With no separator before `end` the walk stops at `path` itself, which is how
    // split_variant_path learns that there is no further component.
    const char* p = end;
    while (p > path && p[-1] != kQZPathSeparator)
        --p;
    return p;
}

// Both ends of a file object's use: the object is released however it ends.
struct BrushFileRef {
    IQZFile* file = nullptr;
    BrushFileRef() { new_file_object(&file); }
    // The early returns of create_brush_file rely on this to close and release the file.
    ~BrushFileRef()
    {
        if (file != nullptr) {
            (void)file->Close();
            file->Release();
        }
    }
    // A copy would release the same reference a second time.
    BrushFileRef(const BrushFileRef&) = delete;
    BrushFileRef& operator=(const BrushFileRef&) = delete;
};

// Writes all n bytes at the current position.
uint32_t brush_file_write_all(IQZFile* file, const void* data, uint32_t n)
{
    uint32_t put = 0;
    const uint32_t code = file->Write(data, n, &put);
    if (code != kQZNoError)
        return code;
    // A write that reports no error but stores fewer bytes is turned into a failure, so callers
    // need to test only the code.
    return put == n ? uint32_t(kQZNoError) : uint32_t(kQZFileSystemFailed);
}

// Only for links known to be nodes: the sentinel is a bare CQueue without start or end, so callers
// compare with &free_list_ before they cast.
BrushFileExtent* brush_extent_of(CQueue* link)
{
    return static_cast<BrushFileExtent*>(link);
}

BrushFileExtent* new_brush_extent(uint32_t start, uint32_t end)
{
    void* block = engine_alloc(sizeof(BrushFileExtent));
    if (block == nullptr)
        return nullptr;
    BrushFileExtent* node = new (block) BrushFileExtent;
    node->start = start;
    node->end = end;
    return node;
}

// The node was built by placement new in an engine block, hence the destructor call by hand.
// Callers unlink the node first, so that no neighbour is left pointing at freed memory.
void free_brush_extent(BrushFileExtent* node)
{
    node->~BrushFileExtent();
    engine_free(node);
}

} // namespace

CBrushFile* prebuilt_brush_file = nullptr;

// ---- The key and the names of a path

int32_t park_miller_next(int32_t x)
{
    // Schrage's hi / lo form computes 16807 x mod (2^31 - 1) exactly, giving
    // 2^31 - 1 where the remainder is 0; for 0 <= x <= 2^31 - 1 the same
    // remainder comes from folding the 46-bit product at bit 31, without
    // the two divisions that held the hash to half its speed.
    constexpr uint64_t kModulus = 0x7FFFFFFF;
    const uint64_t product = uint64_t(uint32_t(x)) * 16807;
    // 2^31 leaves the remainder 1, so the high bits can be added to the low ones. The sum is at
    // most (2^31 - 1) + 16806, below twice the modulus, and one subtraction is enough. For x =
    // 2^31 - 1 the parts are 2^31 - 16807 and 16806; they add up to the modulus, r becomes 0 and
    // the result is 2^31 - 1.
    uint64_t r = (product & kModulus) + (product >> 31);
    r = r >= kModulus ? r - kModulus : r;
    return r == 0 ? int32_t(kModulus) : int32_t(r);
}

int32_t brush_path_hash(char* buffer)
{
    // Without a zero in the buffer strnlen gives 1024, so an unterminated text fails the same test
    // as one that is too long. The longest accepted path, 1020 bytes, puts its last padding byte
    // at index 1022, still inside the buffer.
    const size_t length = strnlen(buffer, kBrushPathBuffer);
    if (length > size_t(kLongestHashedPath))
        return 0;
    // The last group reads up to three bytes past the text.
    buffer[length + 1] = 0;
    buffer[length + 2] = 0;
    // Rounds up: 5 characters give (5 + 3) / 4 = 2 groups, the second made of the fifth character
    // and three zero bytes.
    const uint16_t groups = uint16_t((length + 3) / 4);
    uint32_t h = 0;
    for (uint16_t i = 0; i < groups; ++i) {
        h ^= load_be32(buffer + 4 * i);
        h &= 0x7FFFFFFF;
        // A step turns 0 into 2^31 - 1 and then stays there, so a zero state is replaced by 1
        // before the two steps.
        if (h == 0)
            h = 1;
        h = uint32_t(park_miller_next(park_miller_next(int32_t(h))));
    }
    // The mask clears bits 9, 19 and 24, which the rotation by 11 moves to bits 30, 8 and 13. So h
    // cannot be 2^31 - 1, the value a step returns unchanged. Together with the zero test this
    // keeps the key within 1 to 0x7FFFFFFE and leaves 0 free to mean "no key".
    h &= 0xFEF7FDFF;
    h = ((h >> 11) | (h << 21)) & 0x7FFFFFFF;
    if (h == 0)
        h = 1;
    return park_miller_next(int32_t(h));
}

// Reads the path from its end. With "/" standing for the separator, "A/B/C.xml" gives variant "C",
// category "B" and library "A"; whatever comes before the library is ignored here, though it does
// count in the hash.
VariantPathNames split_variant_path(const char* path)
{
    VariantPathNames names;
    const char* end = path + std::strlen(path);
    const char* variant_start = path_component_start(path, end);
    // The extension is cut off by length, without a look at its characters.
    copy_path_component(names.variant, variant_start, end - kVariantExtensionChars);
    if (variant_start == path)
        return names;
    const char* category_end = variant_start - 1;
    const char* category_start = path_component_start(path, category_end);
    copy_path_component(names.category, category_start, category_end);
    if (category_start == path)
        return names;
    const char* library_end = category_start - 1;
    copy_path_component(names.library, path_component_start(path, library_end), library_end);
    return names;
}

// ---- CBrushFile

CBrushFile::CBrushFile(const TQZString& path) : path_(path) {}

// Unlike Close, this does not write the directory, so one that a failed Open read only in part is
// not put back into the file.
CBrushFile::~CBrushFile()
{
    ClearFreeList();
    if (directory_ != nullptr)
        engine_free(directory_);
    if (file_ != nullptr) {
        (void)file_->Close();
        file_->Release();
    }
}

uint32_t CBrushFile::Open()
{
    new_file_object(&file_);
    if (file_ == nullptr)
        return kQZCannotGrow;
    if (file_->SetFullPath(path_, false) != kQZNoError) {
        // Released here so that is_open() stays false. Later failures leave file_ set, and the
        // destructor then closes and releases it, as happens in open_brush_file.
        file_->Release();
        file_ = nullptr;
        return kQZCannotOpen;
    }
    (void)file_->SetOpenMode(3);
    if (const uint32_t code = file_->Open())
        return code;
    uint8_t count_bytes[2] = {};
    if (const uint32_t code = file_->Read(count_bytes, 2, nullptr))
        return code;
    count_ = int16_t(load_le16(count_bytes));
    uint64_t file_size = 0;
    if (const uint32_t code = file_->GetSize(file_size))
        return code;
    // A count that is not positive, or a directory running past the end,
    // is a damaged file: the caller makes a new one.
    if (count_ <= 0 || brush_file_data_start(count_) > file_size)
        return kQZShortTransfer;
    const uint32_t bytes = uint32_t(count_) * kBrushFileEntryBytes;
    directory_ = static_cast<uint8_t*>(engine_alloc(bytes));
    if (directory_ == nullptr)
        return kBrushFileNoDirectory;
    if (const uint32_t code = file_->Read(directory_, bytes, nullptr))
        return code;
    // This has to come first, because BuildFreeList takes the offsets and sizes it finds as lying
    // within the file. Both clear entries in memory only; the file gets the change with the next
    // WriteDirectory.
    DropDamagedEntries(file_size);
    BuildFreeList();
    return kQZNoError;
}

// A second call does nothing. The directory stays in memory until the destructor, so Find still
// answers after this, while Load, Add and Remove give up on the null file_.
void CBrushFile::Close()
{
    if (file_ == nullptr)
        return;
    (void)WriteDirectory();
    (void)file_->Close();
    file_->Release();
    file_ = nullptr;
}

uint32_t CBrushFile::WriteDirectory()
{
    if (file_ == nullptr || directory_ == nullptr)
        return kQZFileSystemFailed;
    // Skips the entry count, which is written only when the file is created.
    if (const uint32_t code = file_->Seek(2, 0))
        return code;
    return brush_file_write_all(file_, directory_, uint32_t(count_) * kBrushFileEntryBytes);
}

int16_t CBrushFile::Find(int32_t key, const char* path) const
{
    // 0 is a free entry's key, never a path's.
    if (directory_ == nullptr || key == 0)
        return -1;
    const uint32_t wanted = uint32_t(key);
    const uint8_t* entry = directory_;
    for (int16_t i = 0; i < count_; ++i, entry += kBrushFileEntryBytes) {
        if (load_le32(entry + kEntryKeyAt) != wanted)
            continue;
        // The path is split only after a key has matched. Add cuts names in the same way, so a
        // component longer than 31 bytes still equals its stored form.
        const VariantPathNames names = split_variant_path(path);
        if (entry_name_equals(entry + kEntryLibraryAt, names.library) &&
            entry_name_equals(entry + kEntryCategoryAt, names.category) &&
            entry_name_equals(entry + kEntryVariantAt, names.variant))
            return i;
    }
    return -1;
}

bool CBrushFile::Contains(int32_t key, const char* path) const
{
    return Find(key, path) != -1;
}

OktHandle CBrushFile::Load(int32_t key, const char* path)
{
    const int16_t i = Find(key, path);
    if (i < 0 || file_ == nullptr)
        return nullptr;
    const uint8_t* entry = directory_ + i * kBrushFileEntryBytes;
    const uint32_t size = load_le32(entry + kEntrySizeAt);
    // The cast cannot turn negative: DropDamagedEntries and Add admit only sizes from 1 to
    // INT32_MAX.
    OktHandle handle = dab_alloc_handle(int32_t(size));
    if (handle == nullptr)
        return nullptr;
    if (file_->Seek(int64_t(load_le32(entry + kEntryOffsetAt)), 0) != kQZNoError ||
        file_->Read(*handle, size, nullptr) != kQZNoError) {
        OktDisposeHandle(handle);
        return nullptr;
    }
    return handle;
}

// Does not look for an older record of the same path. A second Add would make a second entry, and
// Find would return the one with the lower index, so a caller that means to replace a record
// removes it first.
int16_t CBrushFile::Add(OktHandle handle, int32_t key, const char* path)
{
    if (file_ == nullptr || handle == nullptr || key == 0)
        return -1;
    const int32_t size = OktGetHandleSize(handle);
    // The entry is looked for before any space is taken, so a full directory costs no extent.
    const int16_t i = FindFreeEntry();
    if (i < 0 || size <= 0)
        return -1;
    // 0 can stand for failure because the entry count and the directory fill the start of the file
    // and no record begins there.
    const uint32_t offset = AllocateExtent(uint32_t(size));
    if (offset == 0)
        return -1;
    uint8_t* entry = directory_ + i * kBrushFileEntryBytes;
    std::memset(entry, 0, kBrushFileEntryBytes);
    if (file_->Seek(int64_t(offset), 0) != kQZNoError ||
        brush_file_write_all(file_, *handle, uint32_t(size)) != kQZNoError) {
        // No entry may name bytes that were never written.
        FreeExtent(offset, offset + uint32_t(size));
        return -1;
    }
    // The entry is filled in only after the record's bytes were written, and the directory follows
    // last.
    store_le32(entry + kEntryKeyAt, uint32_t(key));
    store_le32(entry + kEntryInUseAt, 1);
    store_le32(entry + kEntryOffsetAt, offset);
    store_le32(entry + kEntrySizeAt, uint32_t(size));
    const VariantPathNames names = split_variant_path(path);
    std::memcpy(entry + kEntryLibraryAt, names.library, kBrushFileNameBytes);
    std::memcpy(entry + kEntryCategoryAt, names.category, kBrushFileNameBytes);
    std::memcpy(entry + kEntryVariantAt, names.variant, kBrushFileNameBytes);
    (void)WriteDirectory();
    return i;
}

void CBrushFile::Remove(int32_t key, const char* path)
{
    if (file_ == nullptr)
        return;
    const int16_t i = Find(key, path);
    if (i < 0)
        return;
    uint8_t* entry = directory_ + i * kBrushFileEntryBytes;
    // Both values are needed for FreeExtent below and would be lost with the memset.
    const uint32_t offset = load_le32(entry + kEntryOffsetAt);
    const uint32_t size = load_le32(entry + kEntrySizeAt);
    std::memset(entry, 0, kBrushFileEntryBytes);
    (void)WriteDirectory();
    FreeExtent(offset, offset + size);
}

// Goes by the in-use word where Find goes by the key. The two agree because an entry is either
// filled with both or cleared as a whole.
int16_t CBrushFile::FindFreeEntry() const
{
    if (directory_ == nullptr)
        return -1;
    for (int16_t i = 0; i < count_; ++i)
        if (load_le32(directory_ + i * kBrushFileEntryBytes + kEntryInUseAt) == 0)
            return i;
    return -1;
}

uint32_t CBrushFile::AllocateExtent(uint32_t size)
{
    for (CQueue* link = free_list_.next; link != &free_list_; link = link->next) {
        BrushFileExtent* node = brush_extent_of(link);
        if (node->end == 0) {
            // The open end: a record past the 32-bit offsets has no room.
            if (uint64_t(node->start) + size > UINT32_MAX)
                return 0;
        } else if (node->end - node->start < size) {
            continue;
        }
        // With [200000, 200300) free, a size of 200 returns 200000 and leaves [200200, 200300),
        // while a size of 300 uses up the node. The open end is never unlinked; its start just
        // moves up.
        const uint32_t result = node->start;
        if (node->end != 0 && node->end - node->start == size) {
            node->Unlink();
            free_brush_extent(node);
        } else {
            node->start += size;
        }
        return result;
    }
    return 0;
}

// Relies on the list being sorted by start. With [200000, 200100) and [200300, 200400) free,
// giving back [200100, 200300) extends the first node to 200300, then absorbs the second, leaving
// [200000, 200400).
void CBrushFile::FreeExtent(uint32_t start, uint32_t end)
{
    for (CQueue* link = free_list_.next; link != &free_list_; link = link->next) {
        BrushFileExtent* node = brush_extent_of(link);
        if (end < node->start) {
            // Without a node the extent is lost, as the file is never compacted anyway.
            if (BrushFileExtent* fresh = new_brush_extent(start, end))
                fresh->LinkBefore(node);
            return;
        }
        // No check of the node before is needed: had it ended at `start`, the loop would have
        // merged there and returned.
        if (end == node->start) {
            node->start = start;
            return;
        }
        if (start == node->end) {
            node->end = end;
            if (node->next != &free_list_ && brush_extent_of(node->next)->start == end) {
                BrushFileExtent* following = brush_extent_of(node->next);
                // If the following node is the open end, its 0 is taken over and this node becomes
                // the open end.
                node->end = following->end;
                following->Unlink();
                free_brush_extent(following);
            }
            return;
        }
    }
}

// Walks the used extents by start and lists the gaps between them. With 1024 entries and records
// at [114690, 115000) and [115500, 116000), the list becomes [115000, 115500) and the open end
// from 116000.
void CBrushFile::BuildFreeList()
{
    ClearFreeList();
    if (directory_ == nullptr)
        return;
    struct Used {
        uint32_t start, end;
        int16_t index;
    };
    std::vector<Used> used;
    used.reserve(size_t(count_));
    for (int16_t i = 0; i < count_; ++i) {
        const uint8_t* entry = directory_ + i * kBrushFileEntryBytes;
        if (load_le32(entry + kEntryInUseAt) == 0)
            continue;
        const uint32_t offset = load_le32(entry + kEntryOffsetAt);
        used.push_back({offset, offset + load_le32(entry + kEntrySizeAt), i});
    }
    // Of two records with the same start, the one with the lower index comes first and is kept.
    std::sort(used.begin(), used.end(), [](const Used& a, const Used& b) {
        return a.start != b.start ? a.start < b.start : a.index < b.index;
    });
    uint32_t c = brush_file_data_start(count_);
    for (const Used& extent : used) {
        if (extent.start < c) {
            // Overlaps the directory or an earlier record: the later one cannot be trusted.
            std::memset(directory_ + extent.index * kBrushFileEntryBytes, 0, kBrushFileEntryBytes);
            continue;
        }
        // When no node can be had, the list ends early and without its open end. Space is then
        // missing from it, but no used space is offered.
        if (c < extent.start && !AppendExtent(c, extent.start))
            return;
        c = extent.end;
    }
    (void)AppendExtent(c, 0);
}

void CBrushFile::ClearFreeList()
{
    while (free_list_.next != &free_list_) {
        CQueue* link = free_list_.next;
        link->Unlink();
        free_brush_extent(brush_extent_of(link));
    }
}

bool CBrushFile::AppendExtent(uint32_t start, uint32_t end)
{
    BrushFileExtent* node = new_brush_extent(start, end);
    if (node == nullptr)
        return false;
    // Linking before the sentinel puts the node last, so extents must be appended in rising order.
    node->LinkBefore(&free_list_);
    return true;
}

void CBrushFile::DropDamagedEntries(uint64_t file_size)
{
    uint8_t* entry = directory_;
    for (int16_t i = 0; i < count_; ++i, entry += kBrushFileEntryBytes) {
        const uint32_t in_use = load_le32(entry + kEntryInUseAt);
        // Held in 64 bits so that offset + size cannot wrap: 0xFFFFFF00 + 0x200 would come out as
        // 0x100 in 32 bits and pass the file size test.
        const uint64_t offset = load_le32(entry + kEntryOffsetAt);
        const uint64_t size = load_le32(entry + kEntrySizeAt);
        // An entry not in use but with other bytes set is no free entry either; it falls through
        // and is cleared, so Find cannot match a leftover key.
        const bool is_free =
            std::all_of(entry, entry + kBrushFileEntryBytes, [](uint8_t b) { return b == 0; });
        if (is_free)
            continue;
        const bool sound = in_use == 1 && load_le32(entry + kEntryKeyAt) != 0 && size > 0 &&
                           size <= INT32_MAX && offset >= brush_file_data_start(count_) &&
                           offset + size <= file_size && entry_name_is_terminated(entry + kEntryLibraryAt) &&
                           entry_name_is_terminated(entry + kEntryCategoryAt) &&
                           entry_name_is_terminated(entry + kEntryVariantAt);
        if (!sound)
            std::memset(entry, 0, kBrushFileEntryBytes);
    }
}

// ---- Making, opening and closing a file

bool create_brush_file(const TQZString& path)
{
    BrushFileRef ref;
    IQZFile* file = ref.file;
    if (file == nullptr || file->SetFullPath(path, false) != kQZNoError)
        return false;
    (void)file->Delete();
    if (file->Create() != kQZNoError)
        return false;
    (void)file->SetOpenMode(3);
    if (file->Open() != kQZNoError)
        return false;
    uint8_t count[2];
    store_le16(count, uint16_t(kBrushFileEntries));
    if (brush_file_write_all(file, count, 2) != kQZNoError)
        return false;
    constexpr uint32_t kDirectoryBytes = uint32_t(kBrushFileEntries) * kBrushFileEntryBytes;
    void* zeros = engine_alloc_clear(kDirectoryBytes);
    if (zeros == nullptr)
        return false;
    // The code is kept so that the block is freed whether or not the write succeeded.
    const uint32_t code = brush_file_write_all(file, zeros, kDirectoryBytes);
    engine_free(zeros);
    return code == kQZNoError && file->Close() == kQZNoError;
}

// The object lives in an engine block, so it is ended by its destructor and engine_free, here or
// in close_brush_file, and not by delete.
CBrushFile* open_brush_file(const TQZString& path)
{
    void* block = engine_alloc(sizeof(CBrushFile));
    if (block == nullptr)
        return nullptr;
    CBrushFile* file = new (block) CBrushFile(path);
    if (file->Open() != kQZNoError) {
        file->~CBrushFile();
        engine_free(block);
        return nullptr;
    }
    return file;
}

void close_brush_file(CBrushFile* file)
{
    if (file == nullptr)
        return;
    // Must come before the destructor, which closes the file without writing the directory.
    file->Close();
    file->~CBrushFile();
    engine_free(file);
}
