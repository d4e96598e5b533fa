// materials/library_file.cpp: the block-structured library file: the file
// object, the record walk, the record and block allocators.
#include "materials/library_file.h"

#include "materials/library_floater.h"
#include "platform/okt_memory.h"
#include "shell/alerts.h"
#include "shell/dialog_files.h"
#include "toolkit/byte_order.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Stores library records in fixed-size blocks of one file and keeps two free lists, one of records
// and one of whole blocks. Block 0 starts with the file header; further record blocks hang off
// chain_head through the link at their start. The walk, the allocators and the look-ups share one
// PortfolioFile, whose header copy, walk position and parameter block they change in place.
// Operations that alter a list or count write the header back themselves. A walk needs
// rewind_library_file first, and structural damage it meets sets the damaged flag, which ends it
// until the next rewind.
constexpr int64_t kLargestLibraryPosition = std::numeric_limits<int32_t>::max();
// Bytes the walk reads at each record: the header and the payload of a short record.
constexpr int32_t kWalkReadAhead = 320;

// One positioned transfer through the file's parameter block; false when the
// position cannot be addressed or fewer than `count` bytes moved.
bool library_transfer(PortfolioFile* file, int64_t position, void* buffer, int32_t count, bool write)
{
    // The sum is formed in 64 bits, so a position near the 32-bit limit is refused here instead of
    // wrapping, and the narrowing to posOffset below loses nothing.
    if (file == nullptr || !file->open || position < 0 || count < 0 ||
        position + count > kLargestLibraryPosition)
        return false;
    // The one parameter block also carries the open file's refNum, so only the transfer fields are
    // set again for each call.
    OktParamBlock& pb = file->pb;
    pb.buffer = buffer;
    pb.reqCount = count;
    pb.actCount = 0;
    pb.posMode = kOktFromStart;
    pb.posOffset = int32_t(position);
    const OktErr err = write ? OktPBWriteSync(&pb) : OktPBReadSync(&pb);
    // A short transfer counts as failure even when no error is reported, so callers need not
    // compare byte counts.
    return err == kOktNoErr && pb.actCount == count;
}

// Clears the whole buffer when the read fails, so callers may swap or inspect it without meeting
// stale or half-read bytes; they still need the result to tell real zeros from a failure.
bool library_read_at(PortfolioFile* file, int64_t position, void* buffer, int32_t count)
{
    if (library_transfer(file, position, buffer, count, false))
        return true;
    std::memset(buffer, 0, size_t(count));
    return false;
}

// Read-only files are refused before any transfer. A null file passes this test and is turned away
// in library_transfer.
bool library_write_at(PortfolioFile* file, int64_t position, const void* buffer, int32_t count)
{
    if (file != nullptr && file->read_only)
        return false;
    return library_transfer(file, position, const_cast<void*>(buffer), count, true);
}

// True when a record of `length` bytes fits at `offset` of a block.
bool record_span_sound(int32_t offset, uint32_t length)
{
    // The lower bound also guarantees progress: a walk that adds the length to its offset moves at
    // least one header forward. The 64-bit sum keeps a huge stored length from wrapping into
    // range.
    return offset >= 0 && length >= uint32_t(kLibraryRecordHeaderSize) &&
           int64_t(offset) + int64_t(length) <= kLibraryBlockSize;
}

// True when `address` can hold a record header: a block of the file, room for 16 bytes.
bool address_sound(const PortfolioFile* file, RecordAddress address)
{
    return library_block_in_range(file, address.block) && address.offset >= 0 &&
           address.offset <= kLibraryBlockSize - kLibraryRecordHeaderSize;
}

// Reverses whole 32-bit words only; with 10 bytes the words at 0 and 4 are swapped and the last 2
// bytes stay as they are.
void swap_words(void* data, int32_t bytes)
{
    auto* p = static_cast<uint8_t*>(data);
    for (int32_t i = 0; i + 4 <= bytes; i += 4)
        swap_bytes32(p + i);
}

bool set_file_length(PortfolioFile* file, int32_t blocks)
{
    // At least one block must remain, because block 0 holds the file header. The new length goes
    // to the call in misc, the same field that returns the length in library_file_length.
    const int64_t length = int64_t(blocks) * kLibraryBlockSize;
    if (file->read_only || blocks < 1 || length > kLargestLibraryPosition)
        return false;
    file->pb.misc = int32_t(length);
    return OktPBSetEOFSync(&file->pb) == kOktNoErr;
}

// The file's length in bytes, or -1.
int64_t library_file_length(PortfolioFile* file)
{
    if (OktPBGetEOFSync(&file->pb) != kOktNoErr)
        return -1;
    return file->pb.misc;
}

// Block links use -1 for the end of a list, so that value is accepted besides real block numbers.
bool chain_block_or_none(const PortfolioFile* file, int32_t block)
{
    return block == -1 || library_block_in_range(file, block);
}

// The header of an opened file: its counts and list heads within the file.
bool file_header_sound(const PortfolioFile* file, int64_t file_length)
{
    const FileHeader& h = file->header;
    // The file may be longer than its counted blocks but not shorter. A failed length query passes
    // -1 here and so fails the test as well.
    if (h.block_count < 1 || int64_t(h.block_count) * kLibraryBlockSize > file_length)
        return false;
    // Block 0 is never put on the free list, so the free blocks must number fewer than all blocks.
    if (h.free_block_count < 0 || h.free_block_count >= h.block_count || h.free_record_count < 0)
        return false;
    if (!chain_block_or_none(file, h.free_block_head) || !chain_block_or_none(file, h.chain_head))
        return false;
    // Only the block of the first free record is checked here; its offset is checked when
    // read_free_record visits it.
    return chain_block_or_none(file, h.free_record_block);
}

// Compares counted strings byte for byte, so case matters. The lengths are compared first, which
// keeps memcmp within both names.
bool names_equal(const uint8_t* a, const uint8_t* b)
{
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// The walk shared by next_library_floater and next_library_record.
OktHandle walk_next(PortfolioFile* file, uint32_t* type, RecordAddress* address, int32_t* length,
                    bool floaters_only)
{
    if (file == nullptr || file->damaged)
        return nullptr;
    for (;;) {
        // Records lie end to end, so each header's length leads to the next one, and reaching the
        // block size exactly ends the block.
        while (file->current_offset < kLibraryBlockSize) {
            const RecordAddress here{file->current_block, file->current_offset};
            // One transfer brings the header and, for a short record, its payload too.
            alignas(4) uint8_t ahead[kWalkReadAhead];
            // Near the end of a block the read is shortened so that it does not run into the next
            // block, or past the end of the file in the last one.
            const int32_t span = std::min(kWalkReadAhead, kLibraryBlockSize - here.offset);
            RecordHeader header;
            if (!address_sound(file, here) ||
                !library_read_at(file, library_file_position(here.block, here.offset), ahead, span)) {
                file->damaged = 1;
                return nullptr;
            }
            std::memcpy(&header, ahead, sizeof header);
            swap_record_header(&header);
            if (!record_span_sound(here.offset, header.length)) {
                file->damaged = 1;
                return nullptr;
            }
            // The position moves on before the type filter and the allocation, so the next call
            // starts at the following record even if this one is skipped or gets no handle.
            file->current_offset += int32_t(header.length);
            const bool take =
                floaters_only ? header.type == kRecordTypeFloater : header.type != kRecordTypeFree;
            if (!take)
                continue;
            const int32_t bytes = int32_t(header.length) - kLibraryRecordHeaderSize;
            OktHandle payload = OktNewHandle(bytes);
            if (payload == nullptr)
                return nullptr;
            // The copy in hand suffices when header and payload fit the span: a 300-byte record in
            // a 320-byte span gives its 284 payload bytes without a second read. This path must
            // swap the payload itself; read_record_data does so for longer ones.
            if (int32_t(header.length) <= span) {
                std::memcpy(*payload, ahead + kLibraryRecordHeaderSize, size_t(bytes));
                swap_record_payload(header.type, *payload, bytes, true);
            } else {
                read_record_data(file, here, header.type, *payload, bytes);
            }
            if (type != nullptr)
                *type = header.type;
            if (address != nullptr)
                *address = here;
            if (length != nullptr)
                *length = int32_t(header.length);
            return payload;
        }
        // The end of the chain gives the same null as damage does; only the damaged flag tells
        // them apart.
        if (file->next_chained_block == -1)
            return nullptr;
        // A chain longer than the file has blocks runs in a circle.
        if (!library_block_in_range(file, file->next_chained_block) || file->next_chained_block == 0 ||
            ++file->chain_steps > file->header.block_count) {
            // Block 0 is where the walk starts, so a link back to it is damage too. With 3 blocks
            // in the file, the fourth hop trips the step limit.
            file->damaged = 1;
            return nullptr;
        }
        BlockHeader block_header;
        file->current_block = file->next_chained_block;
        if (!read_block_header(file, file->current_block, &block_header)) {
            file->damaged = 1;
            return nullptr;
        }
        // The link is taken on entering the block, so the header need not be read again when its
        // records are used up.
        file->next_chained_block = block_header.next_block;
        file->current_offset = kLibraryBlockHeaderSize;
    }
}

// The record of `address` if it is a sound free record; its header in *header.
bool read_free_record(PortfolioFile* file, RecordAddress address, RecordHeader* header)
{
    // Besides the type, the record must have room for the two link words, since the caller reads
    // them next and may later rewrite them.
    if (!address_sound(file, address) || !read_record_header(file, address, header))
        return false;
    return header->type == kRecordTypeFree && record_span_sound(address.offset, header->length) &&
           header->length >= uint32_t(kLibraryRecordHeaderSize + 8);
}

// The first 8 payload bytes of a free record hold the block and offset of the next one. Reading
// them as type kRecordTypeFree puts both words in native byte order.
bool read_free_link(PortfolioFile* file, RecordAddress address, RecordAddress* link)
{
    int32_t words[2] = {-1, 0};
    if (!read_record_data(file, address, kRecordTypeFree, words, int32_t(sizeof words)))
        return false;
    *link = {words[0], words[1]};
    return true;
}

// Overwrites the start of the record's payload, so the record must already be free or about to
// become so. A link with block -1 ends the list.
bool write_free_link(PortfolioFile* file, RecordAddress address, RecordAddress link)
{
    int32_t words[2] = {link.block, link.offset};
    return write_record_data(file, address, kRecordTypeFree, words, int32_t(sizeof words));
}

// A free record of `length` bytes can take a record of `need` bytes.
bool free_record_takes(int64_t length, int64_t need)
{
    // A record is taken whole on an exact fit, or split when the remainder is larger than the
    // slack. Sizes in between are refused, so no small leftover is made. place_in_free_records
    // applies the same two tests and must stay in step with this one.
    return length == need || length > need + kLibrarySplitSlack;
}

// Exhausted means the list was sound but had no room, which lets add_attr_record add a block.
// Failed means damage, a failed write or the walk limit, where adding a block would not help.
enum class FreeSearch : uint8_t { Placed, Exhausted, Failed };

// Walks the free-record list for room for `need` bytes (first fit).
FreeSearch place_in_free_records(PortfolioFile* file, int32_t need, RecordAddress* where)
{
    FileHeader& h = file->header;
    // The count decides whether the list is empty; the stored head is not looked at when the count
    // is zero.
    if (h.free_record_count <= 0)
        return FreeSearch::Exhausted;
    RecordAddress previous = kNoRecordAddress;
    RecordAddress current{h.free_record_block, h.free_record_offset};
    for (int32_t examined = 0; current.block != -1; ++examined) {
        // The limit stops a list that links back into itself, which the checks on single records
        // cannot notice.
        if (examined >= kLibraryFreeRecordWalkLimit) {
            alert_text("infinite loop in add_attr_record");
            return FreeSearch::Failed;
        }
        RecordHeader header;
        RecordAddress link;
        if (!read_free_record(file, current, &header) || !read_free_link(file, current, &link)) {
            file->damaged = 1;
            return FreeSearch::Failed;
        }
        const int32_t d = int32_t(header.length);
        // An exact fit leaves the list: the header takes over its link if it was first, otherwise
        // the record before it does. The count changes either way, so the file header is written
        // in both cases.
        if (d == need) {
            if (previous.block == -1) {
                h.free_record_block = link.block;
                h.free_record_offset = link.offset;
            } else if (!write_free_link(file, previous, link)) {
                return FreeSearch::Failed;
            }
            --h.free_record_count;
            if (!portfolio_file_write_header(file))
                return FreeSearch::Failed;
            *where = current;
            return FreeSearch::Placed;
        }
        // The new record is cut from the tail, so the free record keeps its address and link and
        // the list needs no change. A split of 5000 bytes at offset 1000 for a need of 600 leaves
        // 4400 there and places the record at 5400. The walk will now step to that offset, so the
        // caller must write a header there.
        if (d > need + kLibrarySplitSlack) {
            header.length = uint32_t(d - need);
            if (!write_record_header(file, current, header))
                return FreeSearch::Failed;
            *where = {current.block, current.offset + d - need};
            return FreeSearch::Placed;
        }
        previous = current;
        current = link;
    }
    return FreeSearch::Exhausted;
}

// Starts a new chained record block whose free record heads the list.
bool add_chained_record_block(PortfolioFile* file, int32_t length)
{
    // Rounds length plus 64 bytes up to units of 0xE200 (57856): a length of 57792 gives 1 block
    // and 57793 gives 2.
    const int32_t blocks = (length + 0xE23F) / 0xE200;
    const int32_t block = allocate_blocks(file, blocks);
    if (block == -1)
        return false;
    FileHeader& h = file->header;
    BlockHeader block_header;
    // The new block goes to the front of the chain, so a walk meets it right after block 0.
    block_header.next_block = h.chain_head;
    block_header.allocation_size = blocks * kLibraryBlockSize;
    const RecordAddress free_at{block, kLibraryBlockHeaderSize};
    RecordHeader free_header{uint32_t(kLibraryChainFreeRecordLength), kRecordTypeFree, {0, 0}};
    // With a count of zero the head fields may be out of date, so the new record then gets an
    // empty link instead of them.
    const RecordAddress old_head =
        h.free_record_count > 0 ? RecordAddress{h.free_record_block, h.free_record_offset} : kNoRecordAddress;
    // The block and its free record are written before the header refers to them; if one of these
    // writes fails, the chain and the free-record list stay as they were.
    if (!write_block_header(file, block, block_header) || !write_record_header(file, free_at, free_header) ||
        !write_free_link(file, free_at, old_head))
        return false;
    h.chain_head = block;
    h.free_record_block = free_at.block;
    h.free_record_offset = free_at.offset;
    ++h.free_record_count;
    return portfolio_file_write_header(file);
}

} // namespace

// ---- swaps ---------------------------------------------------------------------

void swap_file_header(FileHeader* header)
{
    // Covers nine 32-bit words.
    swap_words(header, 36);
}

// Only the two number fields are swapped; the reserved bytes stay as they are.
void swap_block_header(BlockHeader* header)
{
    swap_bytes32(&header->next_block);
    swap_bytes32(&header->allocation_size);
}

void swap_record_header(RecordHeader* header)
{
    swap_words(header, kLibraryRecordHeaderSize);
}

// The record type decides which bytes are numbers. Payloads of types not listed pass through
// unchanged, so a new type that holds numbers needs a case here. The direction matters to the
// floater swap alone, as reversing plain words is the same both ways.
void swap_record_payload(uint32_t type, void* payload, int32_t length, bool from_file)
{
    if (payload == nullptr || length <= 0)
        return;
    switch (type) {
    case kRecordTypeFloater:
        swap_library_floater_payload(payload, length, from_file);
        return;
    case kRecordTypeThumbnail:
    case kRecordTypePaths:
        swap_words(payload, length);
        return;
    case kRecordTypeFree:
        // Only the link words of a free record have meaning; what follows is left over from
        // earlier use.
        swap_words(payload, length < 8 ? length : 8);
        return;
    default:
        return;
    }
}

// ---- positions -------------------------------------------------------------------

int64_t library_file_position(int32_t block, int32_t offset)
{
    // The multiplication is done in 64 bits, so the result may exceed what a file position can
    // hold; library_transfer makes that check.
    return int64_t(block & kLibraryBlockMask) * kLibraryBlockSize + offset;
}

// Relies on the block count in memory, so the header must be read first. A null file gives false,
// which also covers callers that test the file only through this.
bool library_block_in_range(const PortfolioFile* file, int32_t block)
{
    return file != nullptr && block >= 0 && block < file->header.block_count;
}

// ---- low-level transfers ---------------------------------------------------------------

bool read_record_header(PortfolioFile* file, RecordAddress address, RecordHeader* header)
{
    if (!address_sound(file, address)) {
        *header = RecordHeader{};
        return false;
    }
    const bool ok = library_read_at(file, library_file_position(address.block, address.offset), header,
                                    kLibraryRecordHeaderSize);
    // Swapping after a failed read is harmless, because the buffer is then all zeros.
    swap_record_header(header);
    return ok;
}

bool write_record_header(PortfolioFile* file, RecordAddress address, const RecordHeader& header)
{
    if (!address_sound(file, address))
        return false;
    // A copy is swapped, so the caller's header stays in native byte order.
    RecordHeader stored = header;
    swap_record_header(&stored);
    return library_write_at(file, library_file_position(address.block, address.offset), &stored,
                            kLibraryRecordHeaderSize);
}

// The span is checked against the block, not against the record's own length, so the caller must
// take `length` from a header it has already checked. Except for a negative length, a failed read
// leaves the buffer cleared.
bool read_record_data(PortfolioFile* file, RecordAddress address, uint32_t type, void* buffer, int32_t length)
{
    if (length < 0)
        return false;
    if (!address_sound(file, address) ||
        int64_t(address.offset) + kLibraryRecordHeaderSize + length > kLibraryBlockSize) {
        std::memset(buffer, 0, size_t(length));
        return false;
    }
    const bool ok =
        library_read_at(file, library_file_position(address.block, address.offset + kLibraryRecordHeaderSize),
                        buffer, length);
    swap_record_payload(type, buffer, length, true);
    return ok;
}

// The payload is swapped in place for the write and swapped back afterwards, also when the write
// fails. The buffer must therefore be writable, and nothing else may read it during the call.
bool write_record_data(PortfolioFile* file, RecordAddress address, uint32_t type, void* buffer,
                       int32_t length)
{
    if (length < 0 || !address_sound(file, address) ||
        int64_t(address.offset) + kLibraryRecordHeaderSize + length > kLibraryBlockSize)
        return false;
    swap_record_payload(type, buffer, length, false);
    const bool ok = library_write_at(
        file, library_file_position(address.block, address.offset + kLibraryRecordHeaderSize), buffer,
        length);
    swap_record_payload(type, buffer, length, true);
    return ok;
}

bool read_block_header(PortfolioFile* file, int32_t block, BlockHeader* header)
{
    if (!library_block_in_range(file, block)) {
        *header = BlockHeader{};
        return false;
    }
    const bool ok = library_read_at(file, library_file_position(block, 0), header, kLibraryBlockHeaderSize);
    swap_block_header(header);
    return ok;
}

bool write_block_header(PortfolioFile* file, int32_t block, const BlockHeader& header)
{
    // Block 0 has the file header in this place, so a block header written there would destroy it.
    if (!library_block_in_range(file, block) || block == 0)
        return false;
    BlockHeader stored = header;
    std::memset(stored.reserved, 0, sizeof stored.reserved);
    swap_block_header(&stored);
    return library_write_at(file, library_file_position(block, 0), &stored, kLibraryBlockHeaderSize);
}

bool read_block_link(PortfolioFile* file, int32_t block, int32_t* link)
{
    *link = -1;
    if (!library_block_in_range(file, block))
        return false;
    // A failed transfer leaves 0 in the link, not the -1 of a block out of range, so callers must
    // test the result before following it.
    const bool ok = library_read_at(file, library_file_position(block, 0), link, 4);
    swap_bytes32(link);
    return ok;
}

// Changes only the first 4 bytes of the block; the rest keeps its old contents. The link is passed
// by value, so swapping it does not reach the caller.
bool write_block_link(PortfolioFile* file, int32_t block, int32_t link)
{
    if (!library_block_in_range(file, block) || block == 0)
        return false;
    swap_bytes32(&link);
    return library_write_at(file, library_file_position(block, 0), &link, 4);
}

// ---- the file object ---------------------------------------------------------------------

bool portfolio_file_create(const uint8_t* name, int16_t volume, int32_t folder_id, uint32_t file_type)
{
    if (name == nullptr || name[0] == 0 || name[0] > 63)
        return false;
    // A file already there under this name is replaced. The result is not tested, since having
    // nothing to delete is normal and the create call below decides.
    OktHDelete(volume, folder_id, name);
    if (OktHCreate(volume, folder_id, name, kOktCreatorProgram, file_type) != kOktNoErr)
        return false;
    PortfolioFile file;
    if (OktHOpen(volume, folder_id, name, kOktPermReadWrite, &file.pb.refNum) != kOktNoErr)
        return false;
    // The transfers refuse a file that is not marked open, so this must come before the first
    // write.
    file.open = 1;
    file.volume = volume;
    file.header = FileHeader{};
    file.header.file_type = file_type;
    // The length is set first so that block 0 exists in full, then the header and the free record
    // that covers the rest of the block are written.
    bool ok = set_file_length(&file, 1) && portfolio_file_write_header(&file);
    if (ok) {
        const RecordAddress free_at{0, kLibraryFileHeaderSize};
        ok = write_record_header(
                 &file, free_at,
                 RecordHeader{uint32_t(kLibraryFirstFreeRecordLength), kRecordTypeFree, {0, 0}}) &&
             write_free_link(&file, free_at, kNoRecordAddress);
    }
    OktPBCloseSync(&file.pb);
    flush_volume(volume);
    return ok;
}

PortfolioFile* portfolio_file_open(const uint8_t* name, int16_t volume, int32_t folder_id)
{
    if (name == nullptr || name[0] == 0 || name[0] > 63)
        return nullptr;
    auto* file = new (std::nothrow) PortfolioFile;
    if (file == nullptr)
        return nullptr;
    std::memcpy(file->name, name, size_t(name[0]) + 1);
    // A volume without a free byte is treated like a locked one, and the file is opened for
    // reading only.
    file->read_only = volume_is_locked(volume) || volume_free_bytes(volume) == 0;
    // A file this user may not write opens read-only, as a locked file does.
    OktErr err = OktHOpen(volume, folder_id, name, file->read_only ? kOktPermRead : kOktPermReadWrite,
                          &file->pb.refNum);
    if (err != kOktNoErr && !file->read_only) {
        err = OktHOpen(volume, folder_id, name, kOktPermRead, &file->pb.refNum);
        file->read_only = 1;
    }
    if (err != kOktNoErr) {
        delete file;
        return nullptr;
    }
    // Must precede the header read, as library_transfer rejects a file not marked open.
    file->open = 1;
    file->volume = volume;
    file->folder_id = folder_id;
    const int64_t length = library_file_length(file);
    if (!portfolio_file_read_header(file) || !file_header_sound(file, length)) {
        OktPBCloseSync(&file->pb);
        delete file;
        return nullptr;
    }
    // Comes after the header is read and checked, because the walk takes its first chained block
    // from it.
    rewind_library_file(file);
    return file;
}

// Takes over the object and deletes it, so the pointer is dead afterwards. The header is not
// written here; the operations that change it have done so already.
void portfolio_file_close(PortfolioFile* file)
{
    if (file == nullptr)
        return;
    if (file->open) {
        OktPBCloseSync(&file->pb);
        flush_volume(file->volume);
        file->open = 0;
    }
    delete file;
}

// A failed read leaves a zeroed header, whose block count of 0 makes the range check reject every
// block.
bool portfolio_file_read_header(PortfolioFile* file)
{
    if (file == nullptr)
        return false;
    const bool ok = library_read_at(file, 0, &file->header, kLibraryFileHeaderSize);
    swap_file_header(&file->header);
    return ok;
}

bool portfolio_file_write_header(PortfolioFile* file)
{
    if (file == nullptr)
        return false;
    FileHeader stored = file->header;
    swap_file_header(&stored);
    return library_write_at(file, 0, &stored, kLibraryFileHeaderSize);
}

// ---- the walk -------------------------------------------------------------------------------

void rewind_library_file(PortfolioFile* file)
{
    if (file == nullptr)
        return;
    // Clearing the step count and the damaged flag lets a new walk start in full; if the damage is
    // still there, the walk sets the flag again on reaching it.
    file->current_block = 0;
    file->next_chained_block = file->header.chain_head;
    file->current_offset = kLibraryFileHeaderSize;
    file->chain_steps = 0;
    file->damaged = 0;
}

// The caller owns the returned handle and must dispose of it. Any output pointer may be null, and
// the length reported includes the 16-byte record header, so it is larger than the handle.
OktHandle next_library_floater(PortfolioFile* file, uint32_t* type, RecordAddress* address, int32_t* length)
{
    return walk_next(file, type, address, length, true);
}

// Returns records of other types as well as floaters, leaving out only free ones; it shares its
// position with next_library_floater, so calls to the two continue one walk.
OktHandle next_library_record(PortfolioFile* file, uint32_t* type, RecordAddress* address, int32_t* length)
{
    return walk_next(file, type, address, length, false);
}

// Reads whatever record is at the address, a free one included, so callers that expect a certain
// type must check it. An address with a negative block means no record and gives null.
OktHandle read_library_floater(PortfolioFile* file, RecordAddress address, uint32_t* type)
{
    if (file == nullptr || address.block < 0)
        return nullptr;
    RecordHeader header;
    if (!read_record_header(file, address, &header) || !record_span_sound(address.offset, header.length))
        return nullptr;
    const int32_t bytes = int32_t(header.length) - kLibraryRecordHeaderSize;
    OktHandle payload = OktNewHandle(bytes);
    if (payload == nullptr)
        return nullptr;
    read_record_data(file, address, header.type, *payload, bytes);
    if (type != nullptr)
        *type = header.type;
    return payload;
}

// ---- records --------------------------------------------------------------------------------

void add_attr_record(PortfolioFile* file, void* payload, int32_t length, RecordAddress* address,
                     uint32_t type)
{
    *address = kNoRecordAddress;
    // Failure shows only in the address, which stays kNoRecordAddress. Bounding the length here
    // also keeps the addition of the header size below from overflowing.
    if (file == nullptr || length < 0 || (payload == nullptr && length > 0) ||
        length > kLibraryBlockSize - kLibraryRecordHeaderSize)
        return;
    const int32_t need = length + kLibraryRecordHeaderSize;
    RecordAddress where = kNoRecordAddress;
    FreeSearch found = place_in_free_records(file, need, &where);
    if (found == FreeSearch::Exhausted) {
        // A new block's free record must take the record, or the call would
        // add blocks without end.
        if (!free_record_takes(kLibraryChainFreeRecordLength, need) ||
            !add_chained_record_block(file, length))
            return;
        // The new block's free record now heads the list and was checked to be large enough, so
        // this search finds it first.
        found = place_in_free_records(file, need, &where);
    }
    if (found != FreeSearch::Placed)
        return;
    const RecordHeader header{uint32_t(need), type, {0, 0}};
    if (!write_record_header(file, where, header) || !write_record_data(file, where, type, payload, length))
        return;
    *address = where;
}

// The record keeps its length, so walks still step over it, and it becomes the head of the
// free-record list. Neighbouring free records are not joined, and the first 8 payload bytes are
// lost to the link.
bool free_record(PortfolioFile* file, RecordAddress address)
{
    RecordHeader header;
    if (file == nullptr || !read_record_header(file, address, &header) ||
        !record_span_sound(address.offset, header.length))
        return false;
    // A free record must hold its link; one already free would close the list into a circle.
    if (header.length < uint32_t(kLibraryRecordHeaderSize + 8) || header.type == kRecordTypeFree)
        return false;
    FileHeader& h = file->header;
    const RecordAddress old_head =
        h.free_record_count > 0 ? RecordAddress{h.free_record_block, h.free_record_offset} : kNoRecordAddress;
    header.type = kRecordTypeFree;
    // The record is marked and linked on disk before the header names it as the head, so a failure
    // here leaves the list in memory unchanged.
    if (!write_record_header(file, address, header) || !write_free_link(file, address, old_head))
        return false;
    h.free_record_block = address.block;
    h.free_record_offset = address.offset;
    ++h.free_record_count;
    return portfolio_file_write_header(file);
}

// ---- blocks ---------------------------------------------------------------------------------

int32_t allocate_blocks(PortfolioFile* file, int32_t count)
{
    if (file == nullptr || count < 1 || file->read_only)
        return -1;
    FileHeader& h = file->header;
    int32_t block = -1;
    // Free blocks need not be neighbours, so only a request for one block uses the list. Larger
    // requests extend the file, which makes their blocks consecutive.
    if (count == 1 && h.free_block_count > 0 && h.free_block_head != -1) {
        int32_t link = -1;
        // The link is checked before the head moves to it; otherwise a bad value would become the
        // new head and be written to the file.
        if (!library_block_in_range(file, h.free_block_head) || h.free_block_head == 0 ||
            !read_block_link(file, h.free_block_head, &link) || !chain_block_or_none(file, link)) {
            file->damaged = 1;
            return -1;
        }
        block = h.free_block_head;
        h.free_block_head = link;
        --h.free_block_count;
    } else {
        const int64_t blocks = int64_t(h.block_count) + count;
        if (blocks * kLibraryBlockSize > kLargestLibraryPosition || !set_file_length(file, int32_t(blocks)))
            return -1;
        // The old count is the number of the first new block: a file of 5 blocks asked for 3 grows
        // to 8 and returns block 5, the start of 5 to 7.
        block = h.block_count;
        h.block_count = int32_t(blocks);
        flush_volume(file->volume);
    }
    return portfolio_file_write_header(file) ? block : -1;
}

// Makes sure that later single-block requests can be met from the free list without extending the
// file. Already free blocks count towards the request, and nothing is written when they are
// enough.
bool reserve_free_blocks(PortfolioFile* file, int32_t count)
{
    if (file == nullptr)
        return false;
    FileHeader& h = file->header;
    if (h.free_block_count >= count)
        return true;
    if (file->read_only)
        return false;
    // With 20 blocks, 4 of them free, a request for 10 adds 6: the file grows to 26 blocks, and
    // blocks 20 to 25 are linked in turn, leaving 25 as the head.
    const int32_t missing = count - h.free_block_count;
    const int64_t blocks = int64_t(h.block_count) + missing;
    if (blocks * kLibraryBlockSize > kLargestLibraryPosition || !set_file_length(file, int32_t(blocks)))
        return false;
    flush_volume(file->volume);
    const int32_t first = h.block_count;
    h.block_count = int32_t(blocks);
    if (h.free_block_count == 0)
        h.free_block_head = -1;
    for (int32_t block = first; block < h.block_count; ++block) {
        // After a failed link the blocks linked so far stay usable and counted. The header is
        // still written, and the final comparison reports the shortage.
        if (!write_block_link(file, block, h.free_block_head))
            break;
        h.free_block_head = block;
        ++h.free_block_count;
    }
    return portfolio_file_write_header(file) && h.free_block_count >= count;
}

// Puts the block at the head of the free list by overwriting its first 4 bytes. The block must not
// be on the list already, because its link would then lead back into the list.
bool free_block(PortfolioFile* file, int32_t block)
{
    if (file == nullptr || !library_block_in_range(file, block) || block == 0)
        return false;
    FileHeader& h = file->header;
    const int32_t head = h.free_block_count > 0 ? h.free_block_head : -1;
    if (!write_block_link(file, block, head))
        return false;
    h.free_block_head = block;
    ++h.free_block_count;
    return portfolio_file_write_header(file);
}

// A tile fills its block from offset 0 with no block header, so these blocks must not be on the
// record chain. The buffer needs room for kLibraryTileBytes and is cleared on failure.
bool read_tile_block(PortfolioFile* file, int32_t block, void* buffer)
{
    if (!library_block_in_range(file, block) || block == 0) {
        std::memset(buffer, 0, kLibraryTileBytes);
        return false;
    }
    return library_read_at(file, library_file_position(block, 0), buffer, kLibraryTileBytes);
}

bool write_tile_block(PortfolioFile* file, int32_t block, const void* buffer)
{
    if (!library_block_in_range(file, block) || block == 0)
        return false;
    return library_write_at(file, library_file_position(block, 0), buffer, kLibraryTileBytes);
}

// ---- look-up by name ------------------------------------------------------------------------

bool find_library_item_address(PortfolioFile* file, const uint8_t* name, RecordAddress* address)
{
    *address = kNoRecordAddress;
    if (file == nullptr || name == nullptr)
        return false;
    // The search uses the file's only walk position, so it breaks off any walk the caller has
    // under way; rewind before starting another.
    rewind_library_file(file);
    uint32_t type = 0;
    RecordAddress at;
    int32_t length = 0;
    while (OktHandle payload = next_library_floater(file, &type, &at, &length)) {
        bool found = false;
        // The payload size comes from the file, so it is checked before the bytes are viewed as a
        // record; shorter payloads are passed over.
        if (OktGetHandleSize(payload) >= kLibraryFloaterRecordSize) {
            const auto* record = reinterpret_cast<const LibraryFloaterRecord*>(*payload);
            // Only top-level floaters can match, so one without that flag is not found even if it
            // has the same name. The first match in walk order wins.
            found = (record->flags & kFloaterFlagTopLevel) != 0 && record->name[0] <= 63 &&
                    names_equal(record->name, name);
        }
        // The record points into the handle, so the comparison has to be finished before the
        // handle is released.
        OktDisposeHandle(payload);
        if (found) {
            *address = at;
            return true;
        }
    }
    return false;
}

// The search releases the payloads it looks at, so the match is read again from its address. The
// caller disposes of the returned handle.
OktHandle find_library_item(PortfolioFile* file, const uint8_t* name)
{
    RecordAddress address;
    if (!find_library_item_address(file, name, &address))
        return nullptr;
    uint32_t type = 0;
    return read_library_floater(file, address, &type);
}

OktHandle read_library_item_thumbnail(PortfolioFile* file, const uint8_t* name)
{
    OktHandle item = find_library_item(file, name);
    if (item == nullptr)
        return nullptr;
    // The address is copied out because the record goes away with the handle on the next line.
    const RecordAddress thumbnail = reinterpret_cast<const LibraryFloaterRecord*>(*item)->thumbnail;
    OktDisposeHandle(item);
    uint32_t type = 0;
    OktHandle picture = read_library_floater(file, thumbnail, &type);
    // The stored address might lead to some other record, so both the type and the exact size must
    // match before the caller gets the handle.
    if (picture != nullptr &&
        (type != kRecordTypeThumbnail || OktGetHandleSize(picture) != kLibraryThumbnailBytes)) {
        OktDisposeHandle(picture);
        picture = nullptr;
    }
    return picture;
}
