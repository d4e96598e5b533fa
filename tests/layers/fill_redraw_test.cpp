// Fill on a layer whose painted bounds are a band of it: the fill covers the
// whole layer, and the document window is asked to redraw all of that, not
// only the band.
#include <gtest/gtest.h>

#include "color/current_colors.h"
#include "layers/fill_flip.h"
#include "layers/floater_creation.h"
#include "platform/okt_geometry.h"
#include "platform/okt_regions.h"
#include "tests/shell/document_window_fixture.h"

namespace fill_redraw_test {
namespace {

class FillRedraw : public DocumentWindowTest {
  protected:
    void TearDown() override
    {
        primary_slot = kept_;
        fill_source = kept_source_;
        fill_opacity = kept_opacity_;
        DocumentWindowTest::TearDown();
    }
    OktRect pending(const DocumentRecord* document) const
    {
        OktRect bounds{};
        OktGetRegionBounds(document->window->updateRgn, &bounds);
        return bounds;
    }

    ColorSlot kept_ = primary_slot;
    int16_t kept_source_ = fill_source;
    double kept_opacity_ = fill_opacity;
};

TEST_F(FillRedraw, TheWholeLayerIsRedrawnNotOnlyItsPaintedBand)
{
    // 200 x 150 opens at 100 %: picture and window coordinates coincide.
    DocumentRecord* document = open_untitled(200, 150);
    ASSERT_NE(document, nullptr);
    FloaterRecord* layer = create_floater_for_rect(document, 0, 0, 200, 150, false);
    ASSERT_NE(layer, nullptr);
    // What a stroke across the middle leaves as the layer's painted bounds.
    layer->bounds = OktRect{60, 20, 80, 180};
    drain_window_events();
    const OktRect before = pending(document);
    ASSERT_TRUE(OktEmptyRect(&before));

    primary_slot.rgb = 0x00204060;
    fill_source = kFillSourceColor;
    fill_opacity = 1.0;
    fill_command(kFillSourceColor, 0);

    // The picture's whole area: the window's image area, 200 x 150.
    OktRect redraw = pending(document);
    OktRect picture{0, 0, 150, 200};
    OktSectRect(&redraw, &picture, &redraw);
    EXPECT_EQ(redraw.top, 0);
    EXPECT_EQ(redraw.left, 0);
    EXPECT_EQ(redraw.bottom, 150);
    EXPECT_EQ(redraw.right, 200);
}

} // namespace
} // namespace fill_redraw_test
