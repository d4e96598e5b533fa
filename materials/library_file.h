// materials/library_file.h: the block-structured library file that holds
// portfolio images, patterns and nozzles.
//
// The file is a sequence of 57,856-byte blocks. Block 0 starts with the
// 164-byte FileHeader; chained record blocks start with a 24-byte
// BlockHeader; tile blocks hold one 120 x 120 tile of 32-bit pixels and no
// header. Records (a 16-byte RecordHeader, then the payload) are allocated
// first fit from a list of free records; whole blocks come from a list of
// free blocks or by growing the file. The file never shrinks and records
// never move. All numbers in the file are big-endian; the PortfolioFile keeps
// its header in native order and swaps on every read and write.
//
// Everything read from a file is bounded before it is used: a block number
// at or above the header's block count is refused, a record length below 16
// or past the end of its block stops the walk and marks the file damaged,
// the free-record walk stops after 9,999 records and the free-block walk
// after the free-block count; byte positions are computed in 64 bits.
//
// User-interface thread only; all I/O is synchronous. The caller owns every
// handle returned and frees it with OktDisposeHandle.
#pragma once

#include <cstdint>

#include "platform/okt_files.h"
#include "platform/okt_types.h"

constexpr int32_t kLibraryBlockSize = 0xE200; // 57,856 bytes
constexpr int32_t kLibraryFileHeaderSize = 164;
constexpr int32_t kLibraryBlockHeaderSize = 24;
constexpr int32_t kLibraryRecordHeaderSize = 16;
constexpr int32_t kLibraryTileSide = 120;
constexpr int32_t kLibraryTileBytes = kLibraryTileSide * kLibraryTileSide * 4; // 57,600
constexpr int32_t kLibraryBlockMask = 0x7FFFFF;                                // block bits of a position
constexpr int32_t kLibraryFreeRecordWalkLimit = 9999;
// Free record of a new file: the rest of block 0.
constexpr int32_t kLibraryFirstFreeRecordLength = kLibraryBlockSize - kLibraryFileHeaderSize; // 57,692
// Free record of a new chained block: the rest of that block.
constexpr int32_t kLibraryChainFreeRecordLength = kLibraryBlockSize - kLibraryBlockHeaderSize; // 57,832
// A free record is split only when it exceeds the need by more than this.
constexpr int32_t kLibrarySplitSlack = 24;

// File types of the three kinds of block library.
constexpr uint32_t kLibraryFileTypePortfolio = 0x50494344; // 'PICD'
constexpr uint32_t kLibraryFileTypePatterns = 0x5041544C;  // 'PATL'
constexpr uint32_t kLibraryFileTypeNozzles = 0x4E4F5A4C;   // 'NOZL'

// Record types.
constexpr uint32_t kRecordTypeFloater = 0x464C4F54;   // 'FLOT': a stored layer or group
constexpr uint32_t kRecordTypeThumbnail = 0x50494354; // 'PICT': 32 x 32 thumbnail, 4,096 bytes
constexpr uint32_t kRecordTypePaths = 0x51574B54;     // 'QWKT': an item's path list
constexpr uint32_t kRecordTypeFree = 0x46524545;      // 'FREE': a free record

constexpr int32_t kLibraryThumbnailSide = 32;
constexpr int32_t kLibraryThumbnailBytes = kLibraryThumbnailSide * kLibraryThumbnailSide * 4; // 4,096

// Where a record is: block and byte offset in the block. Block -1: none.
struct RecordAddress {
    int32_t block = -1;
    int32_t offset = 0;
    friend constexpr bool operator==(const RecordAddress&, const RecordAddress&) = default;
};
constexpr RecordAddress kNoRecordAddress{-1, 0};

// The head of block 0 (164 bytes; in the file big-endian).
struct FileHeader {
    uint32_t file_type = 0;                              // 'PICD', 'PATL' or 'NOZL'
    int32_t free_block_head = -1;                        // first block of the free-block list, -1 when empty
    int32_t free_block_count = 0;                        // blocks in the free-block list
    int32_t chain_head = -1;                             // first chained record block, -1 when none
    int32_t free_record_block = 0;                       // block of the first free record, -1 when none
    int32_t free_record_offset = kLibraryFileHeaderSize; // offset of the first free record
    int32_t free_record_count = 1;                       // records in the free-record list
    int32_t item_count = 0;                              // top-level items (kept by the floater records)
    int32_t block_count = 1;                             // blocks in the file
    uint8_t reserved[128] = {};
};
static_assert(sizeof(FileHeader) == kLibraryFileHeaderSize);

// The head of a chained record block (24 bytes).
struct BlockHeader {
    int32_t next_block = -1;     // next chained block, -1 ends the chain
    int32_t allocation_size = 0; // blocks x 57,856 of the allocation this block starts
    uint8_t reserved[16] = {};
};
static_assert(sizeof(BlockHeader) == kLibraryBlockHeaderSize);

// The head of every record (16 bytes).
struct RecordHeader {
    uint32_t length = 0; // of the whole record, this header included
    uint32_t type = 0;
    uint32_t reserved[2] = {};
};
static_assert(sizeof(RecordHeader) == kLibraryRecordHeaderSize);

// Byte-order swaps, field by field (native <-> big-endian; each is its own inverse).
void swap_file_header(FileHeader* header);
void swap_block_header(BlockHeader* header);
void swap_record_header(RecordHeader* header);
// Swaps a record payload of `length` bytes by its type: 'PICT' and 'QWKT'
// every 32-bit word, 'FREE' its first two words, 'FLOT' as
// swap_library_floater_payload (library_floater.h) with `from_file` telling
// the direction, any other type nothing.
void swap_record_payload(uint32_t type, void* payload, int32_t length, bool from_file);

// An open library file (a framework pointer block).
struct PortfolioFile {
    FileHeader header;     // native order
    OktParamBlock pb;      // every read and write of the file goes through it
    uint8_t name[64] = {}; // counted, at most 63 characters
    uint8_t read_only = 0;
    uint8_t open = 0;
    int16_t volume = 0;
    int32_t folder_id = 0;
    // The record cursor.
    int32_t current_block = 0;
    int32_t next_chained_block = -1;
    int32_t current_offset = kLibraryFileHeaderSize;
    // Set when the walk met a record or block that cannot be in a sound
    // file (a length below 16 or past its block, a block out of range); the
    // walk then ends as at the end of the file.
    uint8_t damaged = 0;
    // Chained blocks entered since the last rewind (bounds the chain walk by the block count).
    int32_t chain_steps = 0;
};

// Byte position of (block, offset): (block & 0x7FFFFF) x 57,856 + offset, in 64 bits.
int64_t library_file_position(int32_t block, int32_t offset);
// True when `block` names a block of the file (0 <= block < block count).
bool library_block_in_range(const PortfolioFile* file, int32_t block);

// Creates (replacing any old file of that name) a one-block file of the
// given type with creator 'QWV7'. `name` is a counted string. False when the
// file cannot be opened, sized or its header written (the partly made file stays).
bool portfolio_file_create(const uint8_t* name, int16_t volume, int32_t folder_id, uint32_t file_type);
// Opens a library file, read-only when its volume or the file is locked.
// Null when it cannot be opened or its header is not that of a sound file
// (block count below 1 or beyond the file's length, a list head out of range).
PortfolioFile* portfolio_file_open(const uint8_t* name, int16_t volume, int32_t folder_id);
// Closes an open file, flushes its volume and frees the object. Null does nothing.
void portfolio_file_close(PortfolioFile* file);
bool portfolio_file_read_header(PortfolioFile* file);
bool portfolio_file_write_header(PortfolioFile* file);

// The record walk.
void rewind_library_file(PortfolioFile* file);
// The next 'FLOT' record: its payload (a handle of length - 16 bytes, swapped
// to native order), type, address and record length. Null at the end, on a
// damaged record (file->damaged set) or when the handle cannot be allocated.
OktHandle next_library_floater(PortfolioFile* file, uint32_t* type, RecordAddress* address, int32_t* length);
// The same walk, returning the next record of any type except 'FREE'.
OktHandle next_library_record(PortfolioFile* file, uint32_t* type, RecordAddress* address, int32_t* length);
// The payload of the record at `address` (any type) and its type; null for
// block -1, a block out of range or a damaged record header.
OktHandle read_library_floater(PortfolioFile* file, RecordAddress address, uint32_t* type);

// Adds a record of `type` holding `length` payload bytes; `payload` is
// swapped to the file's order for the write and swapped back afterwards.
// The address is (-1, 0) when no room could be made, when the payload fits
// no free record (above 57,816 bytes) or the free-record list is damaged.
void add_attr_record(PortfolioFile* file, void* payload, int32_t length, RecordAddress* address,
                     uint32_t type);
// Turns the record at `address` into a free record at the head of the list.
bool free_record(PortfolioFile* file, RecordAddress address);

// Blocks for tiles and chained record blocks.
int32_t allocate_blocks(PortfolioFile* file, int32_t count); // first block, or -1
bool reserve_free_blocks(PortfolioFile* file, int32_t count);
bool free_block(PortfolioFile* file, int32_t block);
// One 57,600-byte tile at the start of `block`; false for a block out of range
// or a short transfer (a short read leaves the buffer white-filled as far as it was not read).
bool read_tile_block(PortfolioFile* file, int32_t block, void* buffer);
bool write_tile_block(PortfolioFile* file, int32_t block, const void* buffer);

// Look-up of a top-level item (flag 0x10) whose counted name equals `name` exactly.
OktHandle find_library_item(PortfolioFile* file, const uint8_t* name);
bool find_library_item_address(PortfolioFile* file, const uint8_t* name, RecordAddress* address);
// The item's 'PICT' thumbnail payload (4,096 bytes), or null.
OktHandle read_library_item_thumbnail(PortfolioFile* file, const uint8_t* name);

// Low-level positioned transfers (position mode 1, from the start of the
// file). Writes return true when the whole transfer was done; reads return
// false for a block out of range or a short read (the buffer is then zeroed).
bool read_record_header(PortfolioFile* file, RecordAddress address, RecordHeader* header);
bool write_record_header(PortfolioFile* file, RecordAddress address, const RecordHeader& header);
// Payload bytes at (block, offset + 16), swapped by `type`.
bool read_record_data(PortfolioFile* file, RecordAddress address, uint32_t type, void* buffer,
                      int32_t length);
// Swaps the caller's buffer to the file's order, writes it and swaps it back.
bool write_record_data(PortfolioFile* file, RecordAddress address, uint32_t type, void* buffer,
                       int32_t length);
bool read_block_header(PortfolioFile* file, int32_t block, BlockHeader* header);
bool write_block_header(PortfolioFile* file, int32_t block, const BlockHeader& header);
bool read_block_link(PortfolioFile* file, int32_t block, int32_t* link);
bool write_block_link(PortfolioFile* file, int32_t block, int32_t link);
