// Wet paint through a person's hands: a variant of the digital-wet diffuse
// method (laid beside the shipped pens for the test) paints a black stroke
// across a white canvas; Canvas > Watercolor > Diffuse Digital Watercolor
// lets the wet paint bleed, so that pixels beside the stroke darken while
// the paper far from it stays white; Canvas > Watercolor > Dry forgets the
// wet paint, after which the Diffuse item is dimmed and trying it changes
// nothing; Undo takes a diffusion back. What must show is read from the screen: the view is at 100 %, so
// a canvas pixel is a screen pixel where the view transform puts it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/app/brush_library_fixture.h"
#include "tests/app/canvas_fixture.h"
#include "tests/app/layer_drops_fixture.h"

namespace digital_wet_app_test {
namespace {

using program_test::level;
using program_test::read_text;
using program_test::ScreenRect;
using program_test::Shot;
using program_test::wait_until;

constexpr int kWidth = 300, kHeight = 200;
constexpr char kCategory[] = "Pens";
constexpr char kVariant[] = "Wet Diffuse";
// The stroke: along row kRow from kFrom to kTo, radius 8.
constexpr int kRow = 100, kFrom = 60, kTo = 240, kRadius = 8;
// Away from the stroke's ends.
constexpr int kCheckFrom = kFrom + 20, kCheckTo = kTo - 20;

// Canvas (title 3): item 7 opens Watercolor (separators 4, 9, 14);
// Watercolor: 1 Dry, 5 Diffuse Digital Watercolor.
constexpr size_t kCanvasTitle = 3;
constexpr int kWatercolorItem = 7, kDryItem = 1, kDiffuseItem = 5;
const std::set<int> kCanvasSeparators{4, 9, 14};

// Writes a variant made from the shipped Flat Marker: method 37
// ("DigitalWetDiffuseSubtractive"), round, radius 8, one diffusion pass.
void lay_wet_variant(const std::string& resources)
{
    brush_library_app::lay_variant_from(resources, kCategory, "Flat Marker", kVariant,
                                        {{"pen-type", "DigitalWetDiffuseSubtractive"},
                                         {"radius", "8.0"},
                                         {"post-diffuse", "1"},
                                         {"wet-fringe", "0.0"}});
}

class DigitalWetApp : public brush_library_app::BrushPicking<program_test::LayerDropsProgram> {
  protected:
    uint32_t at(const Shot& s, int x, int y) const { return s.at(canvas_.left + x, canvas_.top + y); }
    bool watercolor_item(int item)
    {
        return submenu_item(kCanvasTitle, kCanvasSeparators, kWatercolorItem, item);
    }
    // Pixels of rows `from` .. `to` (canvas) between the check columns
    // that differ between two shots.
    int changed_in_rows(const Shot& a, const Shot& b, int from, int to) const
    {
        int n = 0;
        for (int y = from; y <= to; ++y)
            for (int x = kCheckFrom; x <= kCheckTo; ++x)
                n += at(a, x, y) != at(b, x, y);
        return n;
    }
    // The last row above the stroke, going up from it, that shows paint.
    int top_of_paint(const Shot& s) const
    {
        int top = kRow;
        for (int y = kRow; y > 0; --y) {
            bool painted = false;
            for (int x = kCheckFrom; x <= kCheckTo && !painted; ++x)
                painted = at(s, x, y) != 0xFFFFFF;
            if (!painted)
                break;
            top = y;
        }
        return top;
    }

    ScreenRect canvas_;
};

TEST_F(DigitalWetApp, AWetStrokeDiffusesOnCommandAndStopsOnceDry)
{
    lay_wet_variant(resources());
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    canvas_ = expect_view(program_test::ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_EQ(canvas_.width(), kWidth) << "the whole picture shows";
    ASSERT_TRUE(bring_palettes_back(frame_)) << "the palettes did not come back";
    ASSERT_NO_FATAL_FAILURE(choose(frame_, kCategory, kVariant));

    const Shot blank = settled();
    drag(canvas_.left + kFrom, canvas_.top + kRow, canvas_.left + kTo, canvas_.top + kRow, 24);
    const Shot stroked = settled();
    // Black paint on white: grey along the path, darker than the paper.
    for (int x = kCheckFrom; x <= kCheckTo; x += 5) {
        const uint32_t p = at(stroked, x, kRow);
        EXPECT_LT(level(p), 200) << "the stroke at x " << x;
        EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF) << "grey at x " << x;
    }
    for (int x = 0; x < kWidth; x += 10)
        ASSERT_EQ(at(stroked, x, 20), 0xFFFFFFu) << "paper far above the stroke at x " << x;
    const int edge = top_of_paint(stroked);
    EXPECT_LE(edge, kRow - kRadius + 2) << "the stroke is about its radius wide";
    EXPECT_GE(edge, kRow - kRadius - 6);

    // Diffuse: the wet paint bleeds over the rows beside the stroke.
    ASSERT_TRUE(watercolor_item(kDiffuseItem)) << "Diffuse Digital Watercolor is not enabled\n"
                                               << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return settled() != stroked; }, 10)) << "nothing diffused";
    const Shot diffused = settled();
    EXPECT_GT(changed_in_rows(stroked, diffused, edge - 3, edge + 1), 20)
        << "no pixel beside the stroke changed";
    EXPECT_LT(top_of_paint(diffused), edge) << "the paint did not spread beyond its edge";
    EXPECT_LE(top_of_paint(diffused), edge - 1);
    EXPECT_GE(top_of_paint(diffused), edge - 3) << "one pass moves paint two pixels at most";
    for (int x = 0; x < kWidth; x += 10)
        EXPECT_EQ(at(diffused, x, 20), 0xFFFFFFu) << "paper far above the stroke at x " << x;
    EXPECT_NE(blank, diffused);

    // The diffusion is one undo step: Edit > Undo (its key) shows the stroke
    // as it was, and the paint, still wet, diffuses again.
    command_key(frame_, XK_z);
    EXPECT_TRUE(wait_until([&] { return settled() == stroked; }, 10)) << "Undo did not take the bleed back";
    ASSERT_TRUE(watercolor_item(kDiffuseItem)) << "Diffuse is not enabled after Undo";
    EXPECT_TRUE(wait_until([&] { return settled() != stroked; }, 10)) << "nothing diffused after Undo";

    // Dry: the paint stays as it is, and Diffuse is dimmed from then on.
    const Shot wet = settled();
    ASSERT_TRUE(watercolor_item(kDryItem)) << "Dry is not enabled";
    const Shot dried = settled();
    EXPECT_EQ(changed_in_rows(wet, dried, 0, kHeight - 1), 0) << "drying changed the paint";
    // The item shows dimmed (no highlight follows the pointer), and the
    // attempt leaves the paint as it was.
    EXPECT_FALSE(watercolor_item(kDiffuseItem)) << "Diffuse is still enabled once dry";
    EXPECT_EQ(changed_in_rows(dried, settled(), 0, kHeight - 1), 0)
        << "a Diffuse after Dry changed the paint";
}

} // namespace
} // namespace digital_wet_app_test
