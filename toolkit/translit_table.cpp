/*
 * Checks a resource block, unpacks it into two character maps and two replacement lists, and keeps
 * one installed table for the process. Installing fills a complete new table first and swaps the
 * global pointer only after Load succeeds. Single characters are looked up through that pointer;
 * an entry that calls for replacement text needs a further Replacement call with the same map
 * index.
 */
#include "toolkit/translit_table.h"

#include <cstring>
#include <new>

#include "toolkit/mem_mgr.h"

TranslitTable* g_translitTable = nullptr;

namespace {

constexpr uint32_t kMapBytes = 256;
constexpr uint32_t kListsOffset = 2 * kMapBytes;
// Both maps and the two list length bytes.
constexpr uint32_t kMinResourceBytes = kListsOffset + 2;

// A copy of the counted list at `list` (length byte included), or null when
// it is empty. Sets `ok` to false when memory runs out.
uint8_t* copy_list(const uint8_t* list, bool& ok)
{
    if (list[0] == 0)
        return nullptr;
    auto* copy = static_cast<uint8_t*>(memmgr_alloc(uint32_t(list[0]) + 1));
    if (!copy) {
        ok = false;
        return nullptr;
    }
    std::memcpy(copy, list, size_t(list[0]) + 1);
    return copy;
}

} // namespace

TranslitTable::~TranslitTable()
{
    memmgr_free(list[0]);
    memmgr_free(list[1]);
}

bool TranslitTable::Load(const uint8_t* data, uint32_t size)
{
    if (!data || size < kMinResourceBytes)
        return false;
    const uint32_t length0 = data[kListsOffset];
    const uint32_t list1_offset = kListsOffset + 1 + length0;
    // The first test keeps the second from reading past the data. With size 514 and length0 = 1,
    // list1_offset is 514 and is refused; with both lengths 0 it is 513 and fits exactly.
    if (list1_offset >= size || list1_offset + 1 + data[list1_offset] > size)
        return false;

    bool ok = true;
    uint8_t* lists[2] = {copy_list(data + kListsOffset, ok), copy_list(data + list1_offset, ok)};
    // Both copies are attempted before any member changes, so a failure leaves the old maps and
    // lists in place.
    if (!ok) {
        memmgr_free(lists[0]);
        memmgr_free(lists[1]);
        return false;
    }
    for (int which = 0; which < 2; ++which) {
        const uint8_t* stored = data + which * kMapBytes;
        // Character 65 is row 4, column 1, so its entry comes from stored byte 16 x 1 + 4 = 20.
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 16; ++column)
                map[which][16 * row + column] = stored[16 * column + row];
        memmgr_free(list[which]);
        list[which] = lists[which];
    }
    return true;
}

// The view points into the list's heap copy, so it lasts only until a later successful Load or the
// table's destruction. The first matching entry wins.
std::string_view TranslitTable::Replacement(int which, uint8_t c) const
{
    const uint8_t* entries = list[which];
    if (!entries)
        return {};
    const char* p = reinterpret_cast<const char*>(entries + 1);
    const char* const end = p + entries[0];
    while (p < end) {
        const uint8_t source = uint8_t(*p++);
        const void* nul = std::memchr(p, '\0', size_t(end - p));
        if (!nul)
            return {}; // an unterminated last entry ends the list
        const char* const text_end = static_cast<const char*>(nul);
        if (source == c)
            return {p, size_t(text_end - p)};
        p = text_end + 1;
    }
    return {};
}

bool install_translit_table(const uint8_t* data, uint32_t size)
{
    auto* table = new (std::nothrow) TranslitTable;
    if (!table)
        return false;
    if (!table->Load(data, size)) {
        delete table;
        return false;
    }
    delete g_translitTable;
    g_translitTable = table;
    return true;
}

void remove_translit_table()
{
    delete g_translitTable;
    g_translitTable = nullptr;
}

const TranslitTable* current_translit_table()
{
    return g_translitTable;
}

uint8_t transliterate_char(uint8_t c, bool direction)
{
    return g_translitTable ? g_translitTable->map[direction ? 1 : 0][c] : c;
}
