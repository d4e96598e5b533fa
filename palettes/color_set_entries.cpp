// palettes/color_set_entries.cpp: reading an entry of a colour set block,
// trusting no offset the block holds.
#include "palettes/color_selector.h"

#include <algorithm>
#include <cstring>

namespace {

// The entry's bytes, or null when the set does not hold the whole entry.
const uint8_t* entry_at(const ColorSetView& set, int32_t index)
{
    if (set.bytes == nullptr || index < 0 || index >= set.count)
        return nullptr;
    const int64_t start = int64_t(index) * kColorSetEntrySize;
    if (start + kColorSetEntrySize > set.size)
        return nullptr;
    return set.bytes + start;
}

} // namespace

bool color_set_entry_color(const ColorSetView& set, int32_t index, uint32_t* color)
{
    const uint8_t* entry = entry_at(set, index);
    if (entry == nullptr)
        return false;
    std::memcpy(color, entry, sizeof *color);
    return true;
}

bool color_set_entry_name(const ColorSetView& set, int32_t index, CountedString& name)
{
    const uint8_t* entry = entry_at(set, index);
    if (entry == nullptr)
        return false;
    uint32_t offset = 0;
    std::memcpy(&offset, entry + kColorSetNameOffsetAt, sizeof offset);
    if (offset >= uint32_t(set.size))
        return false;
    const auto* text = set.bytes + offset;
    const auto* end = static_cast<const uint8_t*>(std::memchr(text, 0, size_t(set.size) - offset));
    if (end == nullptr)
        return false;
    const size_t length = std::min<size_t>(size_t(end - text), 255);
    name[0] = uint8_t(length);
    std::memcpy(name + 1, text, length);
    return true;
}
