// tests/color/current_mask_fixture.h: a document mask made the current
// channel of a picture, its values a pattern, for the colour commands' tests.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "layers/channel_list.h"
#include "layers/mask_records.h"

namespace color_test {

// A new document mask listed and made current, its value at (x, y) the low
// byte of `value(x, y)` over `width` by `height`; null (with a failure) when
// it cannot be made.
template <class Value>
MaskRecord* add_current_document_mask(DocumentRecord* document, int16_t width, int16_t height, Value value)
{
    MaskRecord* mask = add_user_mask(document, document, nullptr);
    EXPECT_NE(mask, nullptr);
    if (mask == nullptr)
        return nullptr;
    ChannelNode* node = add_channel_node(document, document, kChannelKindDocumentMask, nullptr, mask);
    EXPECT_NE(node, nullptr);
    document->current_channel = node;
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int16_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            row[size_t(x)] = uint32_t(value(x, int32_t(y))) & 0xFFu;
        mask_write_row_from_lane(mask, y, 0, width, row.data(), 0);
    }
    return mask;
}

} // namespace color_test
