// tests/shell/rulers_fixture.h: a front document in a plain headless window
// with its rulers shown in inches, the localized library open, and the
// window's pixels to read back.
#pragma once
#include <cstdint>

#include "platform/okt_headless.h"
#include "platform/okt_resources.h"
#include "raster/view_mapping.h"
#include "shell/dialog_units.h"
#include "shell/guides.h"
#include "shell/rulers.h"
#include "tests/shell/view_navigation_fixture.h"

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// A front document of 100 x 200 (picture x 0 at window x 150, y 0 at 100) at 72 pixels per inch in a 400 x
// 400 window, rulers shown in inches.
class RulersTest : public NavigationTest {
  protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        library_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(library_, 0);
        ASSERT_NE(open_document(200, 100, 400, 400, true), nullptr);
        OktSetPort(document_->window);
        OktEraseRect(&document_->window->portRect);
        last_ruler_click_time = 0;
        last_ruler_click_point = OktPoint{-100, -100};
        document_->ruler_settings->shown = 1;
        document_->ruler_settings->unit = kUnitInches;
        ruler_major_spacing = 0.0;
        ruler_minor_spacing = 1.0;
        ruler_minor_count = 0;
    }
    void TearDown() override
    {
        delete_document_guides(document_);
        NavigationTest::TearDown();
        if (library_ > 0)
            OktCloseResFile(library_);
    }
    int16_t library_ = -1;
    uint32_t pixel(int16_t h, int16_t v) const
    {
        return OktHeadlessWindowPixels(document_->window).at(h, v) & 0xFFFFFF;
    }
    // The window x of picture x 0.
    int16_t origin_h() const { return picture_fixed_to_window_point(*document_, FixedPoint{0, 0}).h; }
    int16_t origin_v() const { return picture_fixed_to_window_point(*document_, FixedPoint{0, 0}).v; }
};
