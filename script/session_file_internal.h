// script/session_file_internal.h: the index area's layout and the block,
// chain and entry operations the session file's sources share.
#pragma once
#include <cstdint>

#include "script/session_file.h"
#include "toolkit/be_io.h"

namespace session_file_internal {

// Header fields (offsets in the index area).
constexpr uint32_t kHdrSlotsInUse = 0;
constexpr uint32_t kHdrCapacity = 2;
constexpr uint32_t kHdrElements = 4;
constexpr uint32_t kHdrIndexSize = 6;
constexpr uint32_t kHdrBlockCount = 8;
constexpr uint32_t kHdrEntryTable = 10;
constexpr uint32_t kHdrBlockMap = 14;
constexpr uint32_t kHdrBitmap = 18;
constexpr uint32_t kHdrFreeElement = 22;
constexpr uint32_t kHdrFreeIconPage = 26;
constexpr uint32_t kHeaderSize = 30;

// Entry fields (offsets in a 52-byte entry).
constexpr uint32_t kEntrySize = 52;
constexpr uint32_t kEntName = 0;
constexpr uint32_t kEntFirst = 32;
constexpr uint32_t kEntLast = 34;
constexpr uint32_t kEntLength = 36;
constexpr uint32_t kEntIcon = 40;
constexpr uint32_t kEntInUse = 44;
constexpr uint32_t kEntFlags = 46;
constexpr uint32_t kEntTime = 48;

constexpr uint32_t kElementSize = 4;
constexpr uint32_t kBitmapSize = 8192;
constexpr int32_t kMaxIndexSize = 100;

// A new file's layout.
constexpr uint16_t kNewCapacity = 796;
constexpr uint16_t kNewElements = 3980;
constexpr uint32_t kNewEntryTable = 30;
constexpr uint32_t kNewBlockMap = 41422;
constexpr uint32_t kNewBitmap = 57344;

// Block b starts at b x 65536, and file positions are signed 32-bit values:
// blocks from 32768 on cannot be reached, so they are never handed out.
constexpr int32_t kAddressableBlocks = 32768;

// Icon pages: three to a block at these offsets; the rest of the block is unused.
constexpr int32_t kIconPageOffsets[3] = {0, 16392, 32784};

inline uint16_t get16(const SessionFile& f, uint32_t at)
{
    return load_be16(f.index.data() + at);
}
inline uint32_t get32(const SessionFile& f, uint32_t at)
{
    return load_be32(f.index.data() + at);
}
inline void put16(SessionFile& f, uint32_t at, uint16_t v)
{
    store_be16(f.index.data() + at, v);
}
inline void put32(SessionFile& f, uint32_t at, uint32_t v)
{
    store_be32(f.index.data() + at, v);
}

inline int16_t slots_in_use(const SessionFile& f)
{
    return int16_t(get16(f, kHdrSlotsInUse));
}
inline uint32_t entry_at(const SessionFile& f, int16_t index)
{
    return get32(f, kHdrEntryTable) + uint32_t(index) * kEntrySize;
}
// A slot below the slots in use whose creation time is not 0.
bool entry_in_use(const SessionFile& f, int16_t index);

// True when `offset` names an element of the block map.
bool valid_element(const SessionFile& f, uint32_t offset);
inline uint16_t element_next(const SessionFile& f, uint16_t element)
{
    return get16(f, element);
}
inline uint16_t element_block(const SessionFile& f, uint16_t element)
{
    return get16(f, element + 2u);
}

// True when `position` is the file position of an icon page in a data block.
bool valid_icon_page(const SessionFile& f, uint32_t position);

bool block_allocated(const SessionFile& f, uint32_t block);
// The lowest clear bit (never block 0 nor the index area's), set; -1 when
// every reachable block is taken.
int32_t allocate_block(SessionFile& f);
void free_block(SessionFile& f, uint16_t block);

// Takes the first free element for `block` and links it at the end of the
// entry's chain; 0 (message 13) when there is none.
uint16_t append_block(SessionFile& f, int16_t index, uint16_t block);
// Gives the elements after `element` (all of the chain when 0) and their
// blocks back, and ends the chain there.
void free_chain_after(SessionFile& f, int16_t index, uint16_t element);

// Reads or writes `n` bytes at a file position; false on any error (a read
// that meets the end of the file fills the rest with zeros).
bool read_at(const SessionFile& f, int32_t position, void* data, int32_t n);
bool write_at(const SessionFile& f, int32_t position, const void* data, int32_t n);

// Checks the whole index area of a file being opened: 0, or the message
// that refuses it.
int16_t check_index(const SessionFile& f);

// The time now in seconds since 1904-01-01, local time.
uint32_t seconds_since_1904();

} // namespace session_file_internal
