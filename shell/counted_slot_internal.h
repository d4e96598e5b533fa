// shell/counted_slot_internal.h: counted strings kept in the fixed slots of
// the settings resources (a length byte, the characters, zeros to the end
// of the slot).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

// Writes `text` cut to `limit` characters into a zero-filled slot.
inline void put_counted_slot(uint8_t* slot, int32_t slot_size, const uint8_t* text, int limit)
{
    std::memset(slot, 0, size_t(slot_size));
    const uint8_t length = uint8_t(std::min<int>(text[0], limit));
    slot[0] = length;
    std::memcpy(slot + 1, text + 1, length);
}

// Reads a slot into `text` (zero-filled to `text_size`): a length byte that
// claims more than `limit` keeps the `limit` characters the slot holds.
inline void get_counted_slot(uint8_t* text, int32_t text_size, const uint8_t* slot, int limit)
{
    std::memset(text, 0, size_t(text_size));
    const uint8_t length = uint8_t(std::min<int>(slot[0], limit));
    text[0] = length;
    std::memcpy(text + 1, slot + 1, length);
}
