// tests/tools/rescomp_test_support.h: what the resource compiler's tests share.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_resfile.h"
#include "tests/support/bmp_bytes.h"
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

using test_support::make_bmp;

} // namespace rescomp_test
