// The handles the layer adjuster draws over the front window follow the
// floater marquee, for a plain layer and for one with a pending free
// transform; Free Transform asks for the transform's rectangle to be drawn
// again, so that with the marquee shown its handles show at once.
#include <gtest/gtest.h>

#include "color/current_colors.h"
#include "layers/fill_flip.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_creation.h"
#include "layers/floater_transform.h"
#include "platform/okt_regions.h"
#include "shell/toolbox.h"
#include "tests/shell/document_window_fixture.h"

namespace floater_handles_test {
namespace {

constexpr int16_t kLayerAdjuster = 2; // its number in the toolbox

class FloaterHandles : public DocumentWindowTest {
  protected:
    void TearDown() override
    {
        current_tool = kept_tool_;
        g_show_floater_marquee = kept_marquee_;
        primary_slot = kept_colour_;
        fill_source = kept_source_;
        fill_opacity = kept_opacity_;
        DocumentWindowTest::TearDown();
    }
    // A 200 x 150 picture at 100 % (picture and window points coincide)
    // with a layer painted with one colour over 80 x 60 at (40, 30): a
    // rectangle selected, filled and deselected.
    DocumentRecord* open_with_layer()
    {
        DocumentRecord* document = open_untitled(200, 150);
        if (document == nullptr || new_floater_command(false) == nullptr)
            return nullptr;
        document->has_selection = 1;
        document->rect_selection = 1;
        document->selection_rect = OktRect{30, 40, 90, 120};
        primary_slot.rgb = 0x00204060;
        fill_source = kFillSourceColor;
        fill_opacity = 1.0;
        fill_command(kFillSourceColor, 0);
        document->has_selection = 0;
        document->rect_selection = 0;
        layer_update_bounds(document->current_floater, 0);
        return document;
    }
    // Whether the eight handle boxes (7 x 7, XOR over the white paper) show
    // at the corners and mid-points of the layer: the part of each box that
    // lies outside the layer is black.
    static bool handles_shown(const DocumentRecord* document)
    {
        redraw_document_window(const_cast<DocumentRecord*>(document));
        const OktHeadlessPixels at = OktHeadlessWindowPixels(document->window);
        // Points just outside the layer, inside a box: left and top edges at
        // 40 and 30, right and bottom at 119 and 89, middles at 79 and 59.
        const struct {
            int h, v;
        } outside[] = {{37, 27}, {79, 27}, {122, 27}, {37, 59}, {122, 59}, {37, 92}, {79, 92}, {122, 92}};
        for (const auto& p : outside)
            if ((at.at(p.h, p.v) & 0xFFFFFF) != 0)
                return false;
        return true;
    }

    int16_t kept_tool_ = current_tool;
    uint8_t kept_marquee_ = g_show_floater_marquee;
    ColorSlot kept_colour_ = primary_slot;
    int16_t kept_source_ = fill_source;
    double kept_opacity_ = fill_opacity;
};

TEST_F(FloaterHandles, HandlesFollowTheMarqueeAndFreeTransformShowsThemAtOnce)
{
    DocumentRecord* document = open_with_layer();
    ASSERT_NE(document, nullptr);
    g_show_floater_marquee = 0;
    current_tool = kLayerAdjuster; // no property bar to switch here
    EXPECT_FALSE(handles_shown(document)) << "a plain layer without the marquee";
    g_show_floater_marquee = 1;
    EXPECT_TRUE(handles_shown(document)) << "a plain layer with the marquee";

    drain_window_events();
    free_transform_command();
    ASSERT_TRUE(floater_has_pending_transform(document->current_floater));
    // The window is asked to draw the transform's rectangle again, handles
    // and all: its pending update reaches every box.
    OktRect pending{};
    OktGetRegionBounds(document->window->updateRgn, &pending);
    EXPECT_LE(pending.top, 27);
    EXPECT_LE(pending.left, 37);
    EXPECT_GE(pending.bottom, 93);
    EXPECT_GE(pending.right, 123);
    EXPECT_TRUE(handles_shown(document)) << "the transform's handles with the marquee";
    g_show_floater_marquee = 0;
    EXPECT_FALSE(handles_shown(document)) << "the transform's handles without the marquee";
}

} // namespace
} // namespace floater_handles_test
