// tests/shell/localized_library_fixture.h: the compiled localized library
// open for the test, and its dialog item lists read as the platform reads
// them, for the tests that check each resource the code uses is there.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_dialog_templates.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"

class LocalizedLibraryTest : public testing::Test {
  protected:
    void SetUp() override
    {
        ref_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(ref_, 0) << OktResError();
    }
    void TearDown() override
    {
        if (ref_ > 0)
            OktCloseResFile(ref_);
    }

    // The item list `id`; empty when it is missing.
    static std::vector<OktItemTemplate> items(int16_t id)
    {
        std::vector<OktItemTemplate> out;
        const OktHandle h = OktGet1Resource(OktFourCC("DITL"), id);
        if (h != nullptr && *h != nullptr) {
            EXPECT_TRUE(
                OktReadItemList(reinterpret_cast<const uint8_t*>(*h), size_t(OktGetHandleSize(h)), out));
        }
        return out;
    }

    int16_t ref_ = 0;
};
