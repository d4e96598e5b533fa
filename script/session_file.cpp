// The session file object: making, opening and closing files, and the
// entries of the index with their names, flags and icon pages.
#include "script/session_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/plat_atomic_write.h"
#include "script/session_file_internal.h"
#include "shell/alerts.h"

using namespace session_file_internal;

namespace {

// The list lives inside a function, so it is constructed on first use, whatever order static
// objects start in. Objects are appended when opened and erased when closed, which keeps them in
// opening order.
std::vector<SessionFile*>& session_file_list()
{
    static std::vector<SessionFile*> files;
    return files;
}

// An empty result means the path could not be had, and both callers test for that before going on.
// The full path, not the name, volume and folder, is what session_file_open compares to recognise
// a file that is already open.
std::string session_file_path(const uint8_t* name, int16_t volume, int32_t folder)
{
    char path[4096];
    if (OktGetFullPath(volume, folder, name, path, sizeof path) != kOktNoErr)
        return {};
    return path;
}

// The index area of a new file: the header's "new file" values, every
// element chained in ascending order, block 0 taken.
std::vector<uint8_t> new_index_area()
{
    std::vector<uint8_t> area(size_t(kSessionBlockSize), 0);
    uint8_t* p = area.data();
    store_be16(p + kHdrCapacity, kNewCapacity);
    store_be16(p + kHdrElements, kNewElements);
    store_be16(p + kHdrIndexSize, 1);
    store_be16(p + kHdrBlockCount, 1);
    store_be32(p + kHdrEntryTable, kNewEntryTable);
    store_be32(p + kHdrBlockMap, kNewBlockMap);
    store_be32(p + kHdrBitmap, kNewBitmap);
    store_be32(p + kHdrFreeElement, kNewBlockMap);
    // Each element's first 16 bits link to the next element's offset within the area. The loop
    // stops one short, so the last element keeps the zero that ends the list.
    for (uint32_t i = 0; i + 1 < kNewElements; ++i)
        store_be16(p + kNewBlockMap + i * kElementSize, uint16_t(kNewBlockMap + (i + 1) * kElementSize));
    // Bit 0 of the first bitmap byte stands for block 0, which holds this index area and must not
    // be handed out as data.
    p[kNewBitmap] = 1;
    return area;
}

// A short read counts as a failure here, unlike read_at, which fills the rest with zeros: a
// truncated index must not pass for one with empty tables.
bool read_index_bytes(int16_t refNum, int32_t position, void* data, int32_t n)
{
    OktParamBlock pb;
    pb.refNum = refNum;
    pb.buffer = data;
    pb.reqCount = n;
    pb.posMode = kOktFromStart;
    pb.posOffset = position;
    return OktPBReadSync(&pb) == kOktNoErr && pb.actCount == n;
}

// Reads and checks the index area of an open file: 0, or the message.
int16_t load_index(SessionFile& f)
{
    uint8_t header[kHeaderSize];
    if (!read_index_bytes(f.refNum, 0, header, kHeaderSize))
        return kSfIndexReadFailed;
    // The size is a 16-bit count of 64 KB blocks and must be bounded before it is multiplied:
    // 65535 x 65536 would not fit in an int32_t.
    const int32_t size = load_be16(header + kHdrIndexSize);
    if (size > kMaxIndexSize)
        return kSfBadIndexSize;
    const int32_t area = size * kSessionBlockSize;
    try {
        f.index.assign(size_t(area), 0);
    } catch (const std::bad_alloc&) {
        return kSfNoMemoryForIndex;
    }
    if (area < int32_t(kHeaderSize))
        return kSfBadCapacity; // no room for even the tables' header
    // The area is read again from position 0, header included, so that offsets stored in the index
    // can be used directly as offsets into f.index.
    if (!read_index_bytes(f.refNum, 0, f.index.data(), area))
        return kSfIndexReadFailed;
    return check_index(f);
}

// Builds the object and puts it in the open list last, after load_index has accepted the file.
// Each earlier failure therefore just releases what was taken so far, and the list never holds a
// half-opened file.
SessionFile* open_session_file_object(const uint8_t* name, int16_t volume, int32_t folder, int8_t permission,
                                      std::string path)
{
    auto* f = new (std::nothrow) SessionFile;
    if (!f) {
        alert_script_message(kSfNoMemoryForObject);
        return nullptr;
    }
    if (OktHOpen(volume, folder, name, permission, &f->refNum) != kOktNoErr) {
        delete f;
        return nullptr;
    }
    if (int16_t message = load_index(*f)) {
        alert_script_message(message);
        OktFSClose(f->refNum);
        delete f;
        return nullptr;
    }
    f->permission = permission;
    f->volume = volume;
    f->folder = folder;
    // The name is a counted string: its length byte plus that many characters are copied, at most
    // 256 bytes, which is the size of f->name.
    std::memcpy(f->name, name, size_t(name[0]) + 1);
    f->path = std::move(path);
    session_file_list().push_back(f);
    return f;
}

bool file_writable(const SessionFile& f)
{
    return f.permission != kOktPermRead;
}

// An entry the caller may look at or change; message 12 otherwise.
bool check_session_entry(const SessionFile* f, int16_t index)
{
    // The null test comes first, so a null file ends in the same alert as a bad index. Callers
    // rely on this and dereference the file only after this check has passed.
    if (f && entry_in_use(*f, index))
        return true;
    alert_script_message(kSfBadEntryIndex);
    return false;
}

// The page is four 16-bit bounds followed by the pixels from byte 8 on, all big-endian. With 64 x
// 64 pixels that is 8 + 4096 x 4 = 16392 bytes, exactly kSessionIconPageSize.
void encode_icon_page(const SessionIcon& icon, uint8_t* page)
{
    store_be16(page + 0, uint16_t(icon.bounds.top));
    store_be16(page + 2, uint16_t(icon.bounds.left));
    store_be16(page + 4, uint16_t(icon.bounds.bottom));
    store_be16(page + 6, uint16_t(icon.bounds.right));
    for (size_t i = 0; i < icon.pixels.size(); ++i)
        store_be32(page + 8 + i * 4, icon.pixels[i]);
}

// Three new pages in front of the free-page list; false (index unchanged)
// when no block can be had or written.
bool add_icon_block(SessionFile& f)
{
    // allocate_block may raise the block count, so the old value is kept to undo that if the write
    // fails.
    const uint16_t old_count = get16(f, kHdrBlockCount);
    const int32_t block = allocate_block(f);
    if (block < 0)
        return false;
    const int32_t base = block * kSessionBlockSize;
    std::vector<uint8_t> data(size_t(kSessionBlockSize), 0);
    // The first four bytes of a free page hold the position of the next one. The chain runs from
    // page 2 to page 1 to page 0 and then to the old list head.
    store_be32(data.data() + kIconPageOffsets[0], get32(f, kHdrFreeIconPage));
    store_be32(data.data() + kIconPageOffsets[1], uint32_t(base + kIconPageOffsets[0]));
    store_be32(data.data() + kIconPageOffsets[2], uint32_t(base + kIconPageOffsets[1]));
    if (!write_at(f, base, data.data(), kSessionBlockSize)) {
        free_block(f, uint16_t(block));
        put16(f, kHdrBlockCount, old_count);
        return false;
    }
    // The header takes the new head once the linked pages are in the file, so the list never leads
    // to a block without its links.
    put32(f, kHdrFreeIconPage, uint32_t(base + kIconPageOffsets[2]));
    return true;
}

} // namespace

// The mutex is recursive, so a thread that already holds it may take it again without deadlocking.
std::recursive_mutex& net_queue_lock()
{
    static std::recursive_mutex lock;
    return lock;
}

const std::vector<SessionFile*>& open_session_files()
{
    return session_file_list();
}

bool session_file_create(const uint8_t* name, int16_t volume, int32_t folder)
{
    const std::string path = session_file_path(name, volume, folder);
    if (path.empty())
        return false;
    const std::vector<uint8_t> area = new_index_area();
    // Written aside and renamed over the old file, so a failure leaves it.
    if (plat_atomic_write(path, area.data(), area.size()) != 0)
        return false;
    // The volume flush's result is not looked at, since the new file is already in place by now.
    OktParamBlock pb;
    pb.volume = volume;
    OktPBFlushVolSync(&pb);
    return true;
}

SessionFile* session_file_open(const uint8_t* name, int16_t volume, int32_t folder, int8_t permission)
{
    std::string path = session_file_path(name, volume, folder);
    if (path.empty())
        return nullptr;
    auto& files = session_file_list();
    auto open =
        std::find_if(files.begin(), files.end(), [&](const SessionFile* f) { return f->path == path; });
    if (open == files.end())
        return open_session_file_object(name, volume, folder, permission, std::move(path));
    SessionFile* f = *open;
    // A request for reading is met by the open object even when that one is open for writing, so
    // the caller may get more permission than it asked for.
    if (f->permission == permission || permission == kOktPermRead)
        return f;
    // The file is reopened under the same object, so that the sessions that
    // use it keep a live pointer; when the new permission cannot be had it
    // stays open as it was.
    int16_t refNum = 0;
    if (OktHOpen(volume, folder, name, permission, &refNum) != kOktNoErr)
        return nullptr;
    // The old reference is closed after the new one has been opened. The index in memory is
    // carried over, not read again, so changes not yet flushed survive the switch.
    OktFSClose(f->refNum);
    f->refNum = refNum;
    f->permission = permission;
    return f;
}

bool session_file_flush(SessionFile* file)
{
    if (!file->dirty)
        return true;
    // On failure the dirty mark stays set, so a later flush tries again. A dirty index of a file
    // open read-only also reports false.
    if (!file_writable(*file) || !write_at(*file, 0, file->index.data(), int32_t(file->index.size())))
        return false;
    file->dirty = false;
    return true;
}

bool session_file_close(SessionFile* file)
{
    if (!file)
        return true;
    // The result is remembered, not acted on: the file is closed and the object freed even when
    // the index could not be written. The pointer is dead after this call in either case, so no
    // stream may still be using it.
    const bool flushed = session_file_flush(file);
    OktFSClose(file->refNum);
    auto& files = session_file_list();
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
    delete file;
    return flushed;
}

int16_t session_file_find_entry(const SessionFile* file, const uint8_t* name)
{
    for (int16_t i = 0; i < slots_in_use(*file); ++i)
        if (entry_in_use(*file, i) &&
            std::memcmp(&file->index[entry_at(*file, i)], name, size_t(name[0]) + 1) == 0)
            return i;
    return -1;
}

void session_file_rename_entry(SessionFile* file, int16_t index, const uint8_t* name)
{
    if (!check_session_entry(file, index) || !file_writable(*file))
        return;
    uint8_t* stored = &file->index[entry_at(*file, index) + kEntName];
    // Longer names are cut to 31 characters: a length byte of 40 is stored as 31. Clearing the
    // whole 32-byte field first leaves no remains of a longer old name.
    const uint8_t length = std::min<uint8_t>(name[0], kSessionNameMax);
    std::memset(stored, 0, kSessionNameMax + 1);
    stored[0] = length;
    std::memcpy(stored + 1, name + 1, length);
    file->dirty = true;
}

// Bits are added to those already set: 0x0001 with 0x0100 gives 0x0101. The change stays in memory
// until the index is flushed.
void session_file_set_entry_flags(SessionFile* file, int16_t index, uint16_t bits)
{
    if (!check_session_entry(file, index) || !file_writable(*file))
        return;
    const uint32_t at = entry_at(*file, index) + kEntFlags;
    put16(*file, at, uint16_t(get16(*file, at) | bits));
    file->dirty = true;
}

void session_file_clear_entry_flags(SessionFile* file, int16_t index, uint16_t bits)
{
    if (!check_session_entry(file, index) || !file_writable(*file))
        return;
    const uint32_t at = entry_at(*file, index) + kEntFlags;
    // Other flags are kept: clearing 0x0100 from 0x0101 leaves 0x0001.
    put16(*file, at, uint16_t(get16(*file, at) & ~bits));
    file->dirty = true;
}

bool session_file_delete_entry(SessionFile* file, int16_t index)
{
    if (!check_session_entry(file, index) || !file_writable(*file))
        return false;
    const uint32_t entry = entry_at(*file, index);
    // The icon page goes back to the front of the free list. Its link is written into the page
    // before anything in the index changes, so a failed write leaves the entry whole.
    if (const uint32_t page = get32(*file, entry + kEntIcon)) {
        uint8_t head[4];
        store_be32(head, get32(*file, kHdrFreeIconPage));
        if (!write_at(*file, int32_t(page), head, 4))
            return false;
        put32(*file, kHdrFreeIconPage, page);
    }
    // Element 0 means the whole chain is freed. This must come before the entry is cleared,
    // because the chain is found through the entry's first element.
    free_chain_after(*file, index, 0);
    std::memset(&file->index[entry], 0, kEntrySize);
    int16_t slots = slots_in_use(*file);
    // Only trailing unused slots are dropped; a gap in the middle stays, so the other entries keep
    // their indexes. With slots 0, 1 and 3 in use, deleting 3 lowers the count from 4 to 2.
    while (slots > 0 && get32(*file, entry_at(*file, int16_t(slots - 1)) + kEntTime) == 0)
        --slots;
    put16(*file, kHdrSlotsInUse, uint16_t(slots));
    file->dirty = true;
    return true;
}

int16_t session_file_used_count(const SessionFile* file)
{
    int16_t count = 0;
    for (int16_t i = 0; i < slots_in_use(*file); ++i)
        count = int16_t(count + entry_in_use(*file, i));
    return count;
}

int16_t session_file_nth_used_entry(const SessionFile* file, int16_t n)
{
    // n counts from 0 over used slots and is lowered only at a used one. With slots 0, 2 and 3 in
    // use, n = 1 gives slot 2, and n = 3 gives -1.
    for (int16_t i = 0; i < slots_in_use(*file); ++i)
        if (entry_in_use(*file, i) && n-- == 0)
            return i;
    return -1;
}

void session_file_copy_entry_name(const SessionFile* file, int16_t index, uint8_t* name)
{
    // The name is made empty first, so an unused or out-of-range index yields an empty string and
    // no alert.
    name[0] = 0;
    if (entry_in_use(*file, index))
        std::memcpy(name, &file->index[entry_at(*file, index) + kEntName], kSessionNameMax + 1);
}

void session_file_entry_name(const SessionFile* file, int16_t index, uint8_t* name, bool* has_icon)
{
    session_file_copy_entry_name(file, index, name);
    *has_icon = entry_in_use(*file, index) && get32(*file, entry_at(*file, index) + kEntIcon) != 0;
}

uint16_t session_file_entry_flags(const SessionFile* file, int16_t index)
{
    return entry_in_use(*file, index) ? get16(*file, entry_at(*file, index) + kEntFlags) : uint16_t(0);
}

uint32_t session_file_entry_time(const SessionFile* file, int16_t index)
{
    return entry_in_use(*file, index) ? get32(*file, entry_at(*file, index) + kEntTime) : 0;
}

// Zero is returned both for an unused slot and for an entry without data; entry_in_use tells them
// apart.
int32_t session_file_entry_size(const SessionFile* file, int16_t index)
{
    return entry_in_use(*file, index) ? int32_t(get32(*file, entry_at(*file, index) + kEntLength)) : 0;
}

bool session_file_read_entry(SessionFile* file, int16_t index, SessionIcon* icon)
{
    if (!check_session_entry(file, index))
        return false;
    const uint32_t page = get32(*file, entry_at(*file, index) + kEntIcon);
    // An entry without an icon is an ordinary case and is reported without an alert.
    if (page == 0)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(kSessionIconPageSize));
    if (!read_at(*file, int32_t(page), bytes.data(), kSessionIconPageSize))
        return false;
    const OktRect bounds{int16_t(load_be16(&bytes[0])), int16_t(load_be16(&bytes[2])),
                         int16_t(load_be16(&bytes[4])), int16_t(load_be16(&bytes[6]))};
    // A page that was taken but never written reads as zeros, so its rectangle fails this test
    // too. The caller's icon is not touched until it has passed.
    if (bounds != OktRect{0, 0, 64, 64}) {
        alert_script_message(kSfDamagedEntry);
        return false;
    }
    icon->bounds = bounds;
    for (size_t i = 0; i < icon->pixels.size(); ++i)
        icon->pixels[i] = load_be32(&bytes[8 + i * 4]);
    return true;
}

bool session_file_prepare_entry(SessionFile* file, int16_t index, const SessionIcon& icon)
{
    if (!check_session_entry(file, index) || !file_writable(*file))
        return false;
    const uint32_t entry = entry_at(*file, index);
    uint32_t page = get32(*file, entry + kEntIcon);
    uint32_t next_free = 0;
    // An entry that already has a page is overwritten in place and the index stays as it is.
    // Otherwise the head of the free list is used, after a new block of pages has been added if
    // the list is empty.
    if (page == 0) {
        if (get32(*file, kHdrFreeIconPage) == 0 && !add_icon_block(*file))
            return false;
        page = get32(*file, kHdrFreeIconPage);
        // The link must be read before the icon is stored, because the icon's rectangle overwrites
        // those same bytes. It is checked because it is about to become the list head.
        uint8_t link[4];
        if (!read_at(*file, int32_t(page), link, 4))
            return false;
        next_free = load_be32(link);
        if (next_free != 0 && !valid_icon_page(*file, next_free)) {
            alert_script_message(kSfDamagedEntry);
            return false;
        }
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(kSessionIconPageSize));
    encode_icon_page(icon, bytes.data());
    if (!write_at(*file, int32_t(page), bytes.data(), kSessionIconPageSize))
        return false;
    // The page changes owner after the icon has been written. If the list was P then Q, the entry
    // now holds P and the head is Q; a failed write leaves P free.
    if (get32(*file, entry + kEntIcon) == 0) {
        put32(*file, kHdrFreeIconPage, next_free);
        put32(*file, entry + kEntIcon, page);
        file->dirty = true;
    }
    return true;
}
