// The water-colour layer as a person uses it: a water-colour variant laid
// into the Pens category is picked from the Brushes palette and dragged
// across a new document of light grey paper. The stroke makes a layer,
// which the Layers palette lists above the canvas under its name, and the
// paint shows all along the path where the view puts it (the document at
// 100 %, its canvas found by the paper's colour). Then from the Canvas
// menu's Watercolor submenu: Dry Watercolor Layer keeps the colours and
// stops the paint flowing (the picture stays as it is); Wet Entire Layer
// sets it flowing again (the picture changes on its own); Lift Canvas to Watercolor Layer moves the paper's
// colour into the layer, so that hiding the layer by its eye shows a white canvas.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/brush_library_fixture.h"
#include "tests/app/canvas_fixture.h"
#include "tests/app/dialog_fixture.h"
#include "tests/app/layers_list_fixture.h"

namespace watercolor_layer_app_test {
namespace {

using program_test::level;
using program_test::read_text;
using program_test::wait_until;

constexpr uint32_t kPaper = 0xF0F0F0;
constexpr int kDocWidth = 300, kDocHeight = 200;
constexpr char kCategory[] = "Pens";
constexpr char kWash[] = "Wash";
// The Canvas menu (the fourth title): its Watercolor submenu is item 7,
// after the separator at 4; the submenu holds Dry, Dry Watercolor Layer,
// Wet Entire Layer, Lift Canvas to Watercolor Layer, Diffuse Digital Watercolor.
constexpr size_t kCanvasTitle = 3;
constexpr int kWatercolorItem = 7;
const std::set<int> kCanvasSeparators{4, 9, 14};
constexpr int kDryLayerItem = 2, kWetEntireItem = 3, kLiftItem = 4;
// The stroke along picture row 100 from x 60 to 240; paint stays within 20
// rows of it (radius 8, and what flows in a few seconds).
constexpr int kRow = 100, kFrom = 60, kTo = 240, kAway = 60;
// The blocks of the canvas whose mean level drying keeps, and how far the
// flow of the few steps before Dry may move one: about 5 levels in 2 steps
// and 15 in 8 on this stroke, whose blocks along the path lie 150 levels
// below the paper.
constexpr int kBlock = 20, kBlockDrift = 20;

// The mean level of the block of `pixels` (the canvas) at (x, y).
int block_level(const std::vector<unsigned long>& pixels, int x, int y)
{
    int sum = 0;
    for (int v = y; v < y + kBlock; ++v)
        for (int h = x; h < x + kBlock; ++h)
            sum += level(uint32_t(pixels[size_t(v) * kDocWidth + size_t(h)] & 0xFFFFFF));
    return sum / (kBlock * kBlock);
}

// Every block of the canvas `after` within kBlockDrift of its mean level `before`.
void expect_blocks_kept(const std::vector<unsigned long>& before, const std::vector<unsigned long>& after,
                        const char* when)
{
    int worst = 0, worst_x = 0, worst_y = 0;
    for (int y = 0; y < kDocHeight; y += kBlock)
        for (int x = 0; x < kDocWidth; x += kBlock) {
            const int drift = std::abs(block_level(after, x, y) - block_level(before, x, y));
            if (drift > worst) {
                worst = drift;
                worst_x = x;
                worst_y = y;
            }
        }
    EXPECT_LE(worst, kBlockDrift) << when << " changed the colours of the block at (" << worst_x << ", "
                                  << worst_y << ")";
}

// A water-colour variant made from the shipped Flat Marker: method 22
// (grain wet subtractive) on a round dab of radius 8, wet.
void lay_wash_variant(const std::string& resources)
{
    brush_library_app::lay_variant_from(
        resources, kCategory, "Flat Marker", kWash,
        {{"pen-type", "GrainWetSubtractive"}, {"radius", "8.0"}, {"thinness", "1.0"}, {"wet", "True"}});
}

class WaterColorLayerApp : public brush_library_app::BrushPicking<dialog_screen::DialogScreenTest> {
  protected:
    // Starts the program beside the variant, finds the Layers list, opens a
    // new document and finds its canvas by the paper.
    bool start_with_document()
    {
        lay_wash_variant(resources());
        write_new_document_prefs(kDocWidth, kDocHeight, kPaper);
        log_ = home_.path() + "/program.log";
        start({}, home_.path(), log_);
        frame_ = wait_for_ready_frame(30);
        if (frame_ == 0 || !wait_until([&] { return (list_ = find_list()).has_value(); }, 10)) {
            ADD_FAILURE() << "no Layers list";
            return false;
        }
        const std::vector<unsigned long> before = frame_pixels(frame_);
        command_key(frame_, XK_n);
        if (!wait_for_change(frame_, before, 10)) {
            ADD_FAILURE() << "no New dialog";
            return false;
        }
        key(frame_, XK_Return);
        if (!wait_until([&] { return find_canvas(); }, 10)) {
            ADD_FAILURE() << "no canvas of the paper " << found_;
            return false;
        }
        return true;
    }
    std::optional<layers_list_app::Rect> find_list()
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        const int x0 = attributes.width / 2;
        return layers_list_app::locate_layers_list(
            pixels(frame_, x0, 0, attributes.width - x0, attributes.height), x0, attributes.width - x0,
            attributes.height);
    }
    // The canvas: the first block of paper from the top-left left of the
    // Layers list (a run of it right and down from its corner), which must
    // be the document's size (the view at 100 %).
    bool find_canvas()
    {
        const int width = list_->left;
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        const int height = attributes.height;
        const std::vector<unsigned long> all = pixels(frame_, 0, 0, width, height);
        const auto paper = [&](int x, int y) {
            return x < width && y < height &&
                   (all[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) == kPaper;
        };
        for (int y = program_test::kMenuBarHeight; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!paper(x, y) || (x > 0 && paper(x - 1, y)) || paper(x, y - 1))
                    continue;
                int w = 0, h = 0;
                while (paper(x + w, y))
                    ++w;
                while (paper(x, y + h))
                    ++h;
                if (w < 100 || h < 100)
                    continue;
                found_ = std::to_string(w) + " x " + std::to_string(h);
                if (w != kDocWidth || h != kDocHeight)
                    return false;
                canvas_left_ = x;
                canvas_top_ = y;
                return true;
            }
        return false;
    }
    uint32_t at(int x, int y)
    {
        return uint32_t(pixels(frame_, canvas_left_ + x, canvas_top_ + y, 1, 1)[0] & 0xFFFFFF);
    }
    // The canvas's pixels once they have not changed for a moment, the
    // pointer off the canvas (the brush outline would show in them).
    std::vector<unsigned long> canvas_pixels()
    {
        return pixels(frame_, canvas_left_, canvas_top_, kDocWidth, kDocHeight);
    }
    std::vector<unsigned long> settled_canvas()
    {
        move_to(frame_, canvas_left_ + kDocWidth + 40, canvas_top_ + kDocHeight + 40);
        std::vector<unsigned long> last = canvas_pixels();
        for (int tries = 0; tries < 50; ++tries) {
            wait_idle(frame_);
            std::vector<unsigned long> now = canvas_pixels();
            if (now == last)
                return now;
            last = std::move(now);
        }
        return last;
    }
    // The name area of list row `row`: right of its thumbnail, left of its lock box.
    brush_library_app::Box name_area(int row) const
    {
        const layers_list_app::Rect r = layers_list_app::layers_row_rect(*list_, row);
        const int left = r.left + layers_list_app::kThumbLeft + layers_list_app::kThumbSize + 3;
        const int right = r.right() - layers_list_app::kLockInset - layers_list_app::kLockSide - 2;
        return brush_library_app::Box{left, r.top + 2, right - left, r.height - 4};
    }
    bool row_names(int row, const std::string& name)
    {
        return wait_until([&] { return brush_library_app::shows_text(seen(frame_), name_area(row), name); },
                          10);
    }
    void click_row(int row, int x_offset)
    {
        const layers_list_app::Rect r = layers_list_app::layers_row_rect(*list_, row);
        click(frame_, r.left + x_offset, r.top + r.height / 2);
        wait_idle(frame_);
    }
    bool watercolor_item(int item)
    {
        return choose_submenu_item(kCanvasTitle, kWatercolorItem, kCanvasSeparators, item);
    }

    std::string log_, found_;
    std::optional<layers_list_app::Rect> list_;
    int canvas_left_ = 0, canvas_top_ = 0;
};

TEST_F(WaterColorLayerApp, AStrokeMakesALayerAndTheWatercolorCommandsWorkOnIt)
{
    ASSERT_TRUE(start_with_document()) << read_text(log_);
    // The canvas alone is listed: nothing in the second row yet.
    EXPECT_FALSE(brush_library_app::shows_text(seen(frame_), name_area(1), "Canvas"));
    ASSERT_NO_FATAL_FAILURE(choose(frame_, kCategory, kWash));

    // The stroke, as a person drags it.
    move_to(frame_, canvas_left_ + kFrom, canvas_top_ + kRow);
    button(true);
    for (int i = 1; i <= 24; ++i) {
        move_to(frame_, canvas_left_ + kFrom + (kTo - kFrom) * i / 24, canvas_top_ + kRow);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    button(false);

    // The layer: listed first, the canvas below it. A click on the canvas's
    // name shows the layer's name black on white; a click on the layer's
    // makes it current again.
    ASSERT_TRUE(row_names(1, "Canvas")) << "no layer was listed above the canvas\n" << read_text(log_);
    click_row(1, 80);
    EXPECT_TRUE(row_names(0, "Watercolor 1")) << "the layer is not named from its name list";
    click_row(0, 80);

    // The paint, all along the path and nowhere far from it.
    std::vector<unsigned long> painted = settled_canvas();
    const auto canvas_at = [&](const std::vector<unsigned long>& p, int x, int y) {
        return uint32_t(p[size_t(y) * kDocWidth + size_t(x)] & 0xFFFFFF);
    };
    // Black paint settles as grey: its three channels alike.
    const auto grey = [](uint32_t p) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        return std::abs(r - g) <= 8 && std::abs(g - b) <= 8;
    };
    for (int x = kFrom + 10; x < kTo - 10; x += 10) {
        uint32_t darkest = 0xFFFFFF;
        for (int y = kRow - 3; y <= kRow + 3; ++y)
            if (level(canvas_at(painted, x, y)) < level(darkest))
                darkest = canvas_at(painted, x, y);
        EXPECT_LT(level(darkest), level(kPaper) - 40) << "no paint at x " << x;
        EXPECT_TRUE(grey(darkest)) << "black paint shows as " << std::hex << darkest << " at x " << std::dec
                                   << x;
    }
    for (int x = 0; x < kDocWidth; x += 15) {
        EXPECT_EQ(canvas_at(painted, x, kRow - kAway), kPaper) << "paint far above the path at x " << x;
        EXPECT_EQ(canvas_at(painted, x, kRow + kAway), kPaper) << "paint far below the path at x " << x;
    }

    // Dry Watercolor Layer: the paint stays where it lies, and with no water
    // left the picture no longer changes on its own. Until the menu holds the
    // program, the wet paint flows on a step every other tick, so Dry keeps
    // the paint some steps after the look above: how many depends on the
    // machine's load. A step moves pigment a pixel or two in random
    // directions, which changes single pixels but hardly the mean of a block.
    ASSERT_TRUE(watercolor_item(kDryLayerItem)) << "no Dry Watercolor Layer for the layer";
    const std::vector<unsigned long> dried = settled_canvas();
    expect_blocks_kept(painted, dried, "the first Dry");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(canvas_pixels(), dried) << "a dry layer kept changing";

    // Wet Entire Layer: the settled paint flows again, all of it carried by
    // the water now, which Dry settles where it lies.
    ASSERT_TRUE(watercolor_item(kWetEntireItem));
    EXPECT_TRUE(wait_until([&] { return canvas_pixels() != dried; }, 10)) << "the wetted layer does not flow";
    const std::vector<unsigned long> flowing = settled_canvas();
    ASSERT_TRUE(watercolor_item(kDryLayerItem));
    expect_blocks_kept(flowing, settled_canvas(), "Dry after Wet Entire Layer");

    // Lift Canvas to Watercolor Layer: the paper's colour goes into the
    // layer; the canvas under it turns white.
    ASSERT_TRUE(watercolor_item(kLiftItem));
    wait_idle(frame_);
    const std::vector<unsigned long> lifted = settled_canvas();
    EXPECT_EQ(canvas_at(lifted, 20, 20), kPaper) << "the lifted layer does not show the paper's colour";
    click_row(0, layers_list_app::kEyeWidth / 2);
    EXPECT_TRUE(wait_until(
        [&] { return at(20, 20) == 0xFFFFFF && at(kDocWidth - 20, kDocHeight - 20) == 0xFFFFFF; }, 10))
        << "with the layer hidden the canvas is not white: " << std::hex << at(20, 20);
    EXPECT_EQ(at(150, kRow), 0xFFFFFFu) << "the stroke stayed on the canvas";
}

} // namespace
} // namespace watercolor_layer_app_test
