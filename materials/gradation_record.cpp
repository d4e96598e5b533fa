// materials/gradation_record.cpp: checking and swapping stored gradations.
#include "materials/gradation_record.h"

#include <cstring>

#include "materials/gradation_editor_nodes.h"
#include "toolkit/byte_order.h"

namespace {

// Checks that a gradation record's size covers what its head promises, and swaps records between
// stored and machine byte order. Both rest on the colour count derived from kind and count, so the
// head must be readable in machine order first.
bool has_colors(int16_t kind)
{
    return kind == kGradationEvenColors || kind == kGradationCaptured;
}

// The number of colour words a record of this head carries.
size_t color_words(const GradationHead& head)
{
    if (!has_colors(head.kind))
        return 0;
    // The two-point count is a marker standing for 2 colours; other counts below 1 give none.
    return head.count == kTwoPointCount ? 2 : head.count > 0 ? size_t(head.count) : 0;
}

} // namespace

bool gradation_record_fits(const GradationHead& head, size_t size)
{
    if (size < kGradationHeadSize)
        return false;
    if (head.kind == kGradationEditedPoints)
        return head.count >= kGradationMinNodes && head.count <= kGradationMaxNodes &&
               gradation_node_record_size(head.count) <= size;
    if (!has_colors(head.kind) || (head.count < 1 && head.count != kTwoPointCount))
        return false;
    return kGradationHeadSize + 4 * color_words(head) <= size;
}

void swap_gradation_record(uint8_t* record, size_t size, bool head_is_stored)
{
    if (size < kGradationHeadSize)
        return;
    for (size_t offset = 0; offset < 8; offset += 2)
        swap_be16_in_place(record + offset);
    for (size_t offset = 8; offset < kGradationHeadSize; offset += 4)
        swap_be32_in_place(record + offset);
    GradationHead head;
    std::memcpy(&head, record, sizeof head);
    // Kind and count lie in the first 8 bytes, so swapping those back in the copy is enough.
    if (!head_is_stored) {
        // The head was in machine order before the swap: read it back so.
        for (size_t offset = 0; offset < 8; offset += 2)
            swap_be16_in_place(reinterpret_cast<uint8_t*>(&head) + offset);
    }
    size_t words = color_words(head);
    // Keeps the swap inside the buffer: 10 bytes after the head allow 2 words, and the last 2
    // bytes stay as they are.
    if (kGradationHeadSize + 4 * words > size)
        words = (size - kGradationHeadSize) / 4;
    for (size_t i = 0; i < words; ++i)
        swap_be32_in_place(record + kGradationHeadSize + 4 * i);
}

const uint32_t* gradation_colors(const uint8_t* record)
{
    // Points into the record without copying, so it lasts only as long as the record does.
    return reinterpret_cast<const uint32_t*>(record + kGradationHeadSize);
}
