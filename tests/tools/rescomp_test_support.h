// tests/tools/rescomp_test_support.h: what the resource compiler's tests share.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_resfile.h"
#include "tools/rescomp/rescomp_source.h"

namespace rescomp_test {

using Bytes = std::vector<uint8_t>;

// `text` compiled as the source "t.rtext" (named `fileName` when given); a
// failure fails the test.
inline OktResFileModel compile_ok(const std::string& text, const std::string& fileName = "t.rtext")
{
    OktResFileModel model;
    std::string error;
    EXPECT_TRUE(compile_resource_source(text, fileName, model, error)) << error;
    return model;
}

// The error compiling `text` as "t.rtext" gives; checks that the model is left.
inline std::string compile_error(const std::string& text, const std::string& fileName = "t.rtext")
{
    OktResFileModel model;
    model.file_ref = 77;
    std::string error;
    EXPECT_FALSE(compile_resource_source(text, fileName, model, error));
    EXPECT_EQ(model.file_ref, 77);
    EXPECT_TRUE(model.items.empty());
    return error;
}

inline const OktResItem* find_item(const OktResFileModel& m, uint32_t type, int16_t id)
{
    for (const OktResItem& item : m.items)
        if (item.type == type && item.id == id)
            return &item;
    return nullptr;
}

// The data of resource (type, id); empty, and a failure, when there is none.
inline Bytes data_of(const OktResFileModel& m, uint32_t type, int16_t id)
{
    const OktResItem* item = find_item(m, type, id);
    EXPECT_NE(item, nullptr) << std::hex << type << " " << std::dec << id;
    return item ? item->data : Bytes{};
}

// A BMP file of `width` x `height` pixels, 24 or 32 bits a pixel, uncompressed;
// `pixels` are 0xRRGGBB, top row first. Rows are stored bottom-up unless
// `topDown` (a negative height); a 32-bit pixel's fourth byte is `alphas`'
// entry (0xAA for every pixel when there are none).
inline Bytes make_bmp(int32_t width, int32_t height, int bits, bool topDown,
                      const std::vector<uint32_t>& pixels, const Bytes& alphas = {})
{
    const size_t stride = (size_t(width) * size_t(bits) / 8 + 3) / 4 * 4;
    Bytes bmp(54 + stride * size_t(height), 0);
    const auto le32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bmp[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    le32(2, uint32_t(bmp.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, uint32_t(width));
    le32(22, uint32_t(topDown ? -height : height));
    bmp[26] = 1;
    bmp[28] = uint8_t(bits);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgb = pixels[size_t(y * width + x)];
            uint8_t* px = &bmp[54 + size_t(topDown ? y : height - 1 - y) * stride + size_t(x * bits / 8)];
            px[0] = uint8_t(rgb), px[1] = uint8_t(rgb >> 8), px[2] = uint8_t(rgb >> 16);
            if (bits == 32)
                px[3] = alphas.empty() ? 0xAA : alphas[size_t(y * width + x)];
        }
    return bmp;
}

} // namespace rescomp_test
