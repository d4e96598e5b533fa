// The index area: blocks, chains and the checks a file passes when it is
// opened. Everything later code trusts about the index is established here:
// every chain is made of block-map elements, ends where its entry says, uses
// each element and each data block once, and covers the entry's length;
// icon pages and list heads point where pages and elements can be.
#include "script/session_file_internal.h"

#include "shell/alerts.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

namespace session_file_internal {

namespace {

constexpr uint32_t kSecondsFrom1904To1970 = 2082844800u;

int32_t index_size(const SessionFile& f)
{
    return int32_t(get16(f, kHdrIndexSize));
}

int32_t block_count(const SessionFile& f)
{
    return int32_t(get16(f, kHdrBlockCount));
}

uint32_t element_ordinal(const SessionFile& f, uint32_t offset)
{
    return (offset - get32(f, kHdrBlockMap)) / kElementSize;
}

// Which data blocks and elements the index has accounted for so far.
struct IndexUse {
    std::vector<uint8_t> element_used;
    std::vector<uint8_t> block_used;
    std::vector<uint32_t> icon_pages;
};

int16_t check_header(const SessionFile& f)
{
    const int64_t area = int64_t(f.index.size());
    const int64_t capacity = get16(f, kHdrCapacity);
    const int64_t table = get32(f, kHdrEntryTable);
    const int64_t map = get32(f, kHdrBlockMap);
    const int64_t elements = get16(f, kHdrElements);
    const int64_t bitmap = get32(f, kHdrBitmap);
    if (capacity < 1 || capacity > (area - 8222) / 56)
        return kSfBadCapacity;
    if (get16(f, kHdrSlotsInUse) > capacity)
        return kSfBadSlotsInUse;
    if (elements < 1 || elements > (area - capacity * kEntrySize - 8222) / 4)
        return kSfBadElementCount;
    if (bitmap + kBitmapSize != area)
        return kSfBadBitmapOffset;
    // The tables must also lie in order inside the area, and every element
    // offset must fit the 16-bit fields that hold it.
    if (table < kHeaderSize || table + capacity * kEntrySize > map)
        return kSfBadCapacity;
    if (map + elements * kElementSize > bitmap || map + elements * kElementSize > 65536)
        return kSfBadElementCount;
    if (block_count(f) < index_size(f) || block_count(f) > kAddressableBlocks)
        return kSfBadBlockNumber;
    return 0;
}

int16_t check_free_elements(const SessionFile& f, IndexUse& use)
{
    const uint32_t head = get32(f, kHdrFreeElement);
    if (head > 0xFFFF || (head != 0 && !valid_element(f, head)))
        return kSfBadElementOffset;
    for (uint32_t e = head; e != 0; e = element_next(f, uint16_t(e))) {
        if (!valid_element(f, e))
            return kSfBadElementOffset;
        if (use.element_used[element_ordinal(f, e)]++)
            return kSfBadElementOffset; // a loop
    }
    return 0;
}

int16_t check_chain(const SessionFile& f, uint32_t entry, IndexUse& use)
{
    const uint16_t first = get16(f, entry + kEntFirst);
    const uint16_t last = get16(f, entry + kEntLast);
    const uint32_t length = get32(f, entry + kEntLength);
    int64_t blocks = 0;
    uint16_t previous = 0;
    for (uint16_t e = first; e != 0; previous = e, e = element_next(f, e), ++blocks) {
        if (!valid_element(f, e))
            return kSfBadElementOffset;
        if (use.element_used[element_ordinal(f, e)]++)
            return kSfDamagedEntry; // shared with another chain, or a loop
        const uint16_t block = element_block(f, e);
        if (block < index_size(f) || block >= block_count(f) || !block_allocated(f, block))
            return kSfBadBlockNumber;
        if (use.block_used[block]++)
            return kSfDamagedEntry;
    }
    // Readers take every block but the last as full, so the length must end
    // inside the last block: no more blocks than the length needs, and no fewer.
    if (last != previous || int64_t(length) > blocks * kSessionBlockSize ||
        (blocks > 0 && int64_t(length) < (blocks - 1) * kSessionBlockSize))
        return kSfDamagedEntry;
    return 0;
}

int16_t check_entry(const SessionFile& f, int16_t index, IndexUse& use)
{
    const uint32_t entry = entry_at(f, index);
    if (f.index[entry + kEntName] > kSessionNameMax)
        return kSfDamagedEntry;
    if (!entry_in_use(f, index))
        return 0;
    if (int16_t message = check_chain(f, entry, use))
        return message;
    const uint32_t page = get32(f, entry + kEntIcon);
    if (page == 0)
        return 0;
    if (!valid_icon_page(f, page))
        return kSfDamagedEntry;
    use.icon_pages.push_back(page);
    return 0;
}

// The free-page list (its links live in the pages themselves) ends, keeps
// out of data blocks, and no page is both free and an entry's, nor any page
// two entries'.
int16_t check_icon_pages(const SessionFile& f, IndexUse& use)
{
    std::vector<uint32_t> pages = use.icon_pages;
    const size_t bound = pages.size() + size_t(block_count(f)) * 3;
    for (uint32_t page = get32(f, kHdrFreeIconPage); page != 0;) {
        if (!valid_icon_page(f, page) || pages.size() > bound)
            return kSfDamagedEntry;
        pages.push_back(page);
        uint8_t link[4];
        if (!read_at(f, int32_t(page), link, 4))
            return kSfIndexReadFailed;
        page = load_be32(link);
    }
    for (uint32_t page : pages)
        if (use.block_used[page / kSessionBlockSize])
            return kSfDamagedEntry;
    std::sort(pages.begin(), pages.end());
    return std::adjacent_find(pages.begin(), pages.end()) == pages.end() ? int16_t(0)
                                                                         : int16_t(kSfDamagedEntry);
}

} // namespace

bool entry_in_use(const SessionFile& f, int16_t index)
{
    return index >= 0 && index < slots_in_use(f) && get32(f, entry_at(f, index) + kEntTime) != 0;
}

bool valid_element(const SessionFile& f, uint32_t offset)
{
    const uint32_t map = get32(f, kHdrBlockMap);
    const uint32_t end = map + uint32_t(get16(f, kHdrElements)) * kElementSize;
    return offset >= map && offset < end && (offset - map) % kElementSize == 0;
}

bool valid_icon_page(const SessionFile& f, uint32_t position)
{
    const uint32_t block = position / uint32_t(kSessionBlockSize);
    const int32_t offset = int32_t(position % uint32_t(kSessionBlockSize));
    const bool page_start = std::find(std::begin(kIconPageOffsets), std::end(kIconPageOffsets), offset) !=
                            std::end(kIconPageOffsets);
    return page_start && block >= uint32_t(index_size(f)) && block < uint32_t(block_count(f)) &&
           block_allocated(f, block);
}

bool block_allocated(const SessionFile& f, uint32_t block)
{
    const uint32_t bitmap = get32(f, kHdrBitmap);
    return (f.index[bitmap + block / 8] >> (block % 8)) & 1;
}

int32_t allocate_block(SessionFile& f)
{
    const uint32_t bitmap = get32(f, kHdrBitmap);
    // The index area's blocks (block 0 at least) are never data, even when
    // their bits were found clear.
    for (int32_t block = std::max<int32_t>(index_size(f), 1); block < kAddressableBlocks; ++block) {
        uint8_t& byte = f.index[bitmap + uint32_t(block) / 8];
        if (byte == 0xFF) {
            block |= 7;
            continue;
        }
        if ((byte >> (block % 8)) & 1)
            continue;
        byte = uint8_t(byte | 1u << (block % 8));
        if (block >= block_count(f))
            put16(f, kHdrBlockCount, uint16_t(block + 1));
        f.dirty = true;
        return block;
    }
    return -1;
}

void free_block(SessionFile& f, uint16_t block)
{
    uint8_t& byte = f.index[get32(f, kHdrBitmap) + block / 8u];
    byte = uint8_t(byte & ~(1u << (block % 8)));
    f.dirty = true;
}

uint16_t append_block(SessionFile& f, int16_t index, uint16_t block)
{
    const uint16_t element = uint16_t(get32(f, kHdrFreeElement));
    if (element == 0) {
        alert_script_message(kSfNoFreeElement);
        return 0;
    }
    put32(f, kHdrFreeElement, element_next(f, element));
    put16(f, element, 0);
    put16(f, element + 2u, block);
    const uint32_t entry = entry_at(f, index);
    const uint16_t last = get16(f, entry + kEntLast);
    if (last != 0)
        put16(f, last, element);
    else
        put16(f, entry + kEntFirst, element);
    put16(f, entry + kEntLast, element);
    f.dirty = true;
    return element;
}

void free_chain_after(SessionFile& f, int16_t index, uint16_t element)
{
    const uint32_t entry = entry_at(f, index);
    uint16_t e = element != 0 ? element_next(f, element) : get16(f, entry + kEntFirst);
    while (e != 0) {
        const uint16_t next = element_next(f, e);
        free_block(f, element_block(f, e));
        put16(f, e, uint16_t(get32(f, kHdrFreeElement)));
        put16(f, e + 2u, 0);
        put32(f, kHdrFreeElement, e);
        e = next;
    }
    if (element != 0)
        put16(f, element, 0);
    else
        put16(f, entry + kEntFirst, 0);
    put16(f, entry + kEntLast, element);
    f.dirty = true;
}

bool read_at(const SessionFile& f, int32_t position, void* data, int32_t n)
{
    OktParamBlock pb;
    pb.refNum = f.refNum;
    pb.buffer = data;
    pb.reqCount = n;
    pb.posMode = kOktFromStart;
    pb.posOffset = position;
    const OktErr err = OktPBReadSync(&pb);
    if (err != kOktNoErr && err != kOktEndOfFile)
        return false;
    // A block taken but never written yet reads as zeros.
    std::memset(static_cast<uint8_t*>(data) + pb.actCount, 0, size_t(n - pb.actCount));
    return true;
}

bool write_at(const SessionFile& f, int32_t position, const void* data, int32_t n)
{
    OktParamBlock pb;
    pb.refNum = f.refNum;
    pb.buffer = const_cast<void*>(data);
    pb.reqCount = n;
    pb.posMode = kOktFromStart;
    pb.posOffset = position;
    return OktPBWriteSync(&pb) == kOktNoErr && pb.actCount == n;
}

int16_t check_index(const SessionFile& f)
{
    if (f.index.size() < kHeaderSize + kBitmapSize)
        return kSfBadCapacity;
    if (int16_t message = check_header(f))
        return message;
    IndexUse use;
    use.element_used.assign(get16(f, kHdrElements), 0);
    use.block_used.assign(size_t(block_count(f)), 0);
    if (int16_t message = check_free_elements(f, use))
        return message;
    for (int16_t i = 0; i < slots_in_use(f); ++i)
        if (int16_t message = check_entry(f, i, use))
            return message;
    return check_icon_pages(f, use);
}

uint32_t seconds_since_1904()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return uint32_t(int64_t(now) + local.tm_gmtoff + kSecondsFrom1904To1970);
}

} // namespace session_file_internal
