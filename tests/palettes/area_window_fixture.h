// tests/palettes/area_window_fixture.h: one palette in a window of the
// headless screen, for the objects that draw into a window, invalidate it
// or track the mouse in it.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "platform/okt_regions.h"
#include "tests/platform/menu_test_support.h"

// A menu popped up with item 1's top-left at the global point, in the font
// palette menus pop up in (1 at 9 points).
inline menu_test::Laid placed_at(OktMenuHandle menu, OktPoint at)
{
    const menu_test::Laid laid = menu_test::lay_out(menu, OktPoint{0, 0}, 1, 9);
    return menu_test::lay_out(
        menu, OktPoint{int16_t(at.v - laid.items[0].top), int16_t(at.h - laid.items[0].left)}, 1, 9);
}

class AreaWindowTest : public menu_test::MenuTest {
  protected:
    // The window's content, global; the objects use its local coordinates.
    static constexpr OktRect kContent{100, 100, 300, 400};

    void SetUp() override
    {
        MenuTest::SetUp();
        window_ = open(kContent);
        settle(window_test::kWhite);
        palette_.window = window_;
        palette_.palette_number = 2;
    }
    void TearDown() override
    {
        palette_.window = nullptr;
        MenuTest::TearDown();
    }

    // A screen pixel at the window's local point.
    static uint32_t local_pixel(int h, int v)
    {
        return window_test::pixel(kContent.left + h, kContent.top + v);
    }
    // Whether any pixel of the local rectangle is darker than mid-grey (text).
    static bool has_dark_pixel(const OktRect& r)
    {
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                if ((local_pixel(h, v) & 0xFF) < 0x80)
                    return true;
        return false;
    }
    OktPoint global(int h, int v) const
    {
        return OktPoint{int16_t(kContent.top + v), int16_t(kContent.left + h)};
    }
    // The bounding box of what the window's next update covers (empty: none).
    OktRect pending_update() const
    {
        OktRect box{};
        if (!OktEmptyRgn(window_->updateRgn))
            OktGetRegionBounds(window_->updateRgn, &box);
        return box;
    }
    // Draws one object's window pass as its host does: the port set, clipped to `clip`.
    void draw_window_pass(palette_obj& object, const OktRect& clip)
    {
        OktSetPort(window_);
        OktClipRect(&clip);
        object.Draw(nullptr, clip, kPassWindow);
        const OktRect all{-32000, -32000, 32000, 32000};
        OktClipRect(&all);
    }

    OktWindowRecord* window_ = nullptr;
    PaletteRecord palette_;
};
