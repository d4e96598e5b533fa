// tests/brush/dab_builder_fixture.h: a headless screen with the program's
// resource files open and alerts silent, for the tests that build dab tables.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "brush/dab_builder.h"
#include "brush/variant_record.h"
#include "platform/okt_backend.h"
#include "platform/okt_headless.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/silent_alerts.h"

namespace dab_builder_fixture {

class DabBuild : public testing::Test {
  protected:
    void SetUp() override
    {
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        OktHeadlessResetEvents();
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        ASSERT_TRUE(load_bristle_table());
        saved_variant_.Copy(current_variant);
        clear_alert_log();
    }
    void TearDown() override
    {
        free_dab_table();
        current_variant.Copy(saved_variant_);
        built_variant = BrushVariant{};
        clear_alert_log();
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
    }

    // A round dab of one size and angle unless the test widens it.
    static BrushVariant round_variant(float radius)
    {
        BrushVariant v;
        v.dab_type = kDabCircular;
        v.radius = radius;
        v.min_radius_fraction = 1.0f;
        v.radius_log = 1.1f;
        v.thinness = 1.0f;
        v.profile = kProfileLinear;
        return v;
    }

    static int16_t build(const BrushVariant& v)
    {
        current_variant.Copy(v);
        return build_current_dab(false);
    }

    // The bytes of row `y` of a mask.
    static std::vector<uint8_t> mask_row(const DabMask& mask, int32_t y)
    {
        return std::vector<uint8_t>(mask.row(y), mask.row(y) + mask.width);
    }
    static std::vector<uint8_t> mask_column(const DabMask& mask, int32_t x)
    {
        std::vector<uint8_t> out;
        for (int32_t y = 0; y < mask.height; ++y)
            out.push_back(mask.row(y)[x]);
        return out;
    }
    static std::vector<uint8_t> mask_bytes(const DabMask& mask)
    {
        return std::vector<uint8_t>(mask.coverage(), mask.coverage() + mask.height * mask.width);
    }

    // The first mask of the only set.
    static const DabMask* only_mask() { return current_dab_table.set(0, 0)->mask(0); }

  private:
    BrushVariant saved_variant_;
};

} // namespace dab_builder_fixture
