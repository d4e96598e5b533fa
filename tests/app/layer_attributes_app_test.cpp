// A layer's opacity set as a person sets it: a document with one opaque
// layer over white paper opened, the Layer Adjuster chosen in the Tools
// palette and the opacity slider of its panel in the Controls bar dragged.
// The canvas under the layer must show the layer's colour blended over the
// paper by one weight for all three channels (none at the slider's left
// end), and Undo must take the change back.
//
// layer_over_paper.rif (golden folder) is the program's own save of a
// 240 x 160 white canvas with a 60 x 40 layer of 0x2060A0 at (150, 20),
// selected; the view of it was looked at before it was kept.
#include <cmath>
#include <cstdlib>

#include "tests/app/canvas_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {
namespace {

constexpr int kAttributesWidth = 240, kAttributesHeight = 160;
constexpr uint32_t kAttributesPaper = 0xFFFFFF, kLayerColour = 0x2060A0;
constexpr int kLayerLeft = 150, kLayerTop = 20;
constexpr int kLayerAdjusterTool = 2;
// The Layer Adjuster's panel in the Controls bar is laid out from the left:
// its name, the Reset button, then the opacity slider, whose track (between
// its arrows) runs from about 217 to 324 pixels across the bar, centred
// down it; at full opacity the thumb stands at its right end.
constexpr int kTrackLeft = 217, kTrackRight = 324, kTrackRow = 18;

int channel(uint32_t rgb, int shift)
{
    return int((rgb >> shift) & 0xFF);
}

// The weight w (0..1) with seen = paper + (colour - paper) x w in every
// channel, to within a step of rounding; -1 when no one weight fits.
double one_weight(uint32_t seen, uint32_t colour, uint32_t paper)
{
    double low = 0.0, high = 1.0;
    for (int shift : {0, 8, 16}) {
        const int span = channel(colour, shift) - channel(paper, shift);
        const int moved = channel(seen, shift) - channel(paper, shift);
        if (span == 0)
            continue;
        const double a = (moved - 1.5) / span, b = (moved + 1.5) / span;
        low = std::max(low, std::min(a, b));
        high = std::min(high, std::max(a, b));
    }
    return low <= high ? (low + high) / 2 : -1.0;
}

class LayerAttributesApp : public CanvasProgram {
  protected:
    // Starts the program with the document handed to it and finds its view
    // with the palettes out of the way.
    bool open_layer_document()
    {
        paper_ = kAttributesPaper;
        const std::string pictures = home_.path() + "/pictures";
        fs::create_directory(pictures);
        fs::copy_file(std::string(LUMARTI_GOLDEN_DIR) + "/layer_over_paper.rif", pictures + "/layer.rif");
        log_ = home_.path() + "/program.log";
        pid_ = start({"layer.rif"}, pictures, log_);
        frame_ = wait_for_ready_frame(30);
        if (frame_ == 0 || !hide_palettes(frame_))
            return false;
        return wait_until([&] { return find_content(); }, 10);
    }
    // The slider dragged from the right end of its track to `to` across the bar.
    void drag_opacity_to(int to)
    {
        const int y = palette_app::kControls.top + kTrackRow;
        const int from = palette_app::kControls.left + kTrackRight - 4;
        move_to(frame_, from, y);
        button(true);
        for (int step = 1; step <= 8; ++step) {
            move_to(frame_, from + (palette_app::kControls.left + to - from) * step / 8, y);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        button(false);
    }
    uint32_t layer_pixel(const ScreenRect& canvas)
    {
        return settled().at(canvas.left + kLayerLeft + 30, canvas.top + kLayerTop + 20);
    }
};

TEST_F(LayerAttributesApp, TheOpacitySliderBlendsTheLayerOverThePaperAndUndoTakesItBack)
{
    ASSERT_TRUE(open_layer_document()) << read_text(log_);
    // At 100% the picture fills the window's content from its top-left.
    const ScreenRect canvas{content_.left, content_.top, content_.left + kAttributesWidth,
                            content_.top + kAttributesHeight};
    ASSERT_TRUE(wait_until([&] { return layer_pixel(canvas) == kLayerColour; }, 10))
        << std::hex << "the layer shows " << layer_pixel(canvas);

    // The palettes back (the same Window item shows them), and the Layer Adjuster.
    ASSERT_TRUE(choose_menu_item(frame_, kWindowMenuTitle, kHidePalettesItem, {}));
    const palette_app::Box adjuster = palette_app::tool_icon(kLayerAdjusterTool - 1);
    ASSERT_TRUE(wait_until([&] { return settled().at(canvas.left, canvas.top) == kAttributesPaper; }, 10));
    click(frame_, adjuster.centre_h(), adjuster.centre_v());
    wait_idle(frame_);

    // A third of the way along: one weight between none and full for all channels.
    drag_opacity_to(kTrackLeft + (kTrackRight - kTrackLeft) / 3);
    ASSERT_TRUE(wait_until([&] { return layer_pixel(canvas) != kLayerColour; }, 10))
        << "the opacity did not change";
    const uint32_t blended = layer_pixel(canvas);
    const double weight = one_weight(blended, kLayerColour, kAttributesPaper);
    EXPECT_GT(weight, 0.1) << std::hex << blended;
    EXPECT_LT(weight, 0.6) << std::hex << blended;

    // Undo (Cmd-Z) takes the change back.
    command_key(frame_, XK_z);
    ASSERT_TRUE(wait_until([&] { return layer_pixel(canvas) == kLayerColour; }, 10))
        << std::hex << "after Undo " << layer_pixel(canvas);

    // Past the track's left end: no opacity, the paper shows.
    drag_opacity_to(kTrackLeft - 40);
    ASSERT_TRUE(wait_until([&] { return layer_pixel(canvas) == kAttributesPaper; }, 10))
        << std::hex << "at no opacity the canvas shows " << layer_pixel(canvas);
}

} // namespace
} // namespace program_test
