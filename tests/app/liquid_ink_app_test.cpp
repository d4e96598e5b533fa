// Liquid ink as a person paints it: Layers > New Liquid Ink Layer adds a
// named row to the Layers palette, then a liquid-ink camel-hair variant
// (laid into the shipped Pens category for the test) is picked by name and
// dragged across a document. The ink shows in its colour all along the
// path where the view transform puts it, nothing away from it, and the
// stroke looks as it did when a person last checked it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/brush_library_fixture.h"
#include "tests/app/canvas_fixture.h"
#include "tests/app/layer_drops_fixture.h"
#include "tests/app/layers_list_fixture.h"

namespace liquid_ink_app_test {
namespace {

using namespace brush_library_app;
using program_test::level;
using program_test::read_pgm;
using program_test::read_text;
using program_test::ScreenRect;
using program_test::Shot;
using program_test::wait_until;
using program_test::write_pgm;
using Picture = program_test::GreyPicture;

constexpr char kCategory[] = "Pens";
constexpr char kVariant[] = "Ink Test";
constexpr int kNewLiquidInkLayer = 3; // Layers: New Layer, New Watercolor Layer, New Liquid Ink Layer
constexpr int kWidth = 300, kHeight = 160;
// Not white: the Layers list beside the document is a white block of its own.
constexpr uint32_t kPaper = 0xE8D8B0;
constexpr int kRow = 80, kFrom = 40, kTo = 260;
// Ink stays within the bristles' reach of the path: radius 10, dabs of up
// to 4 pixels and their soft edge.
constexpr int kReach = 22;
const char kGolden[] = "liquid_ink_stroke.pgm";

// A liquid-ink camel hair made from the shipped Camel Hair: ink and colour,
// bristle dabs of 0.5 x 8 pixels at most, no random volume or size.
void lay_ink_variant(const std::string& resources)
{
    lay_variant_copy(resources, "Oils", "Camel Hair", kCategory, kVariant,
                     {{"dab-type", "LiquidInkCamelHair"},
                      {"liquid-ink-type", "InkPlusColor"},
                      {"feature-size", "8.0"},
                      {"bristle-fraction", "0.5"},
                      {"bristle-random-size", "0.0"},
                      {"bristle-random-volume", "0.0"},
                      {"random-volume", "0.0"},
                      {"random-size", "0.0"},
                      {"smoothness", "0.5"},
                      {"volume", "1.0"}});
}

// The ink's colour, the primary colour black, as the screen shows it over
// the paper where the ink covers a pixel whole.
bool ink_black(uint32_t p)
{
    return ((p >> 16) & 0xFF) <= 4 && ((p >> 8) & 0xFF) <= 4 && (p & 0xFF) <= 4;
}

class LiquidInkApp : public BrushPicking<program_test::LayerDropsProgram> {
  protected:
    // The name area of a row of the list: right of the thumbnail, left of the lock box.
    static Box name_box(const layers_list_app::Rect& list, int row)
    {
        const layers_list_app::Rect r = layers_list_app::layers_row_rect(list, row);
        const int left = r.left + layers_list_app::kThumbLeft + layers_list_app::kThumbSize + 4;
        const int right = r.right() - layers_list_app::kLockSide - 2 * layers_list_app::kLockInset;
        return Box{left, r.top + 2, right - left, r.height - 4};
    }
    // A row's name as ink: the pixels of its name area that differ from
    // the area's most common colour, so that it reads the same highlighted
    // (the current layer's) or not.
    std::vector<bool> name_ink(const layers_list_app::Rect& list, int row)
    {
        const Box b = name_box(list, row);
        const std::vector<unsigned long> p = pixels(frame_, b.left, b.top, b.width, b.height);
        std::map<unsigned long, int> counts;
        for (unsigned long v : p)
            ++counts[v & 0xFFFFFF];
        unsigned long background = 0;
        int most = -1;
        for (const auto& [colour, n] : counts)
            if (n > most) {
                most = n;
                background = colour;
            }
        std::vector<bool> ink;
        for (unsigned long v : p)
            ink.push_back((v & 0xFFFFFF) != background);
        return ink;
    }
    static size_t inked(const std::vector<bool>& ink)
    {
        return size_t(std::count(ink.begin(), ink.end(), true));
    }
    // The rows the list shows: those whose name area carries ink.
    int row_count(const layers_list_app::Rect& list)
    {
        int rows = 0;
        while (rows < 4 && inked(name_ink(list, rows)) > 10)
            ++rows;
        return rows;
    }
    Picture canvas_picture(const Shot& s) const
    {
        Picture p{kWidth, kHeight, {}};
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                p.levels.push_back(uint8_t(level(s.at(canvas_.left + x, canvas_.top + y))));
        return p;
    }

    ScreenRect canvas_;
    const HeadlessScreen headless_;
};

TEST_F(LiquidInkApp, NewLayerFromTheMenuThenAStrokeLaysInkUnderThePointer)
{
    lay_ink_variant(resources());
    const std::optional<layers_list_app::Rect> list = open_document_beside_list(kWidth, kHeight, kPaper);
    ASSERT_TRUE(list.has_value()) << "no Layers list or no document\n" << read_text(log_);
    canvas_ = expect_view(program_test::ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_EQ(canvas_.width(), kWidth) << "the whole picture shows";

    // Layers > New Liquid Ink Layer: a second row, named, at the top of the
    // list; the canvas row goes below it.
    ASSERT_TRUE(wait_until([&] { return row_count(*list) == 1; }, 10)) << "the canvas row alone at first";
    const std::vector<bool> canvas_name = name_ink(*list, 0);
    ASSERT_TRUE(layers_item(kNewLiquidInkLayer));
    EXPECT_TRUE(wait_until([&] { return row_count(*list) == 2; }, 10))
        << "the Layers palette shows no liquid-ink layer row";
    EXPECT_NE(name_ink(*list, 0), canvas_name) << "the new row does not carry its own name";
    EXPECT_GT(inked(name_ink(*list, 0)), inked(canvas_name)) << "Liquid Ink Layer 1 is longer than Canvas";
    // The new layer is transparent: the paper shows as it did.
    const Shot blank = part(settled(), canvas_);

    ASSERT_NO_FATAL_FAILURE(choose(frame_, kCategory, kVariant));
    drag(canvas_.left + kFrom, canvas_.top + kRow, canvas_.left + kTo, canvas_.top + kRow, 24);
    // Every bristle lays its own line of dabs: the ink reaches the stroke's
    // end a moment after the pointer.
    EXPECT_TRUE(wait_until(
        [&] {
            const Shot end = shot(ScreenRect{canvas_.left + kTo - 20, canvas_.top + kRow - 3,
                                             canvas_.left + kTo - 10, canvas_.top + kRow + 4});
            return std::any_of(end.pixels.begin(), end.pixels.end(), [](uint32_t p) { return ink_black(p); });
        },
        30))
        << "the ink never reached the stroke's end";
    const Shot after = settled();
    const Picture seen = canvas_picture(after);

    // Along the path, away from its ends, every 10-pixel stretch holds ink
    // of the colour (the primary colour, black) within 3 rows of the path.
    std::vector<int> bare;
    int black = 0;
    for (int x = kFrom + 10; x + 10 <= kTo - 10; x += 10) {
        bool inked = false;
        for (int y = kRow - 3; y <= kRow + 3; ++y)
            for (int h = x; h < x + 10; ++h) {
                const bool p = ink_black(after.at(canvas_.left + h, canvas_.top + y));
                inked = inked || p;
                black += p ? 1 : 0;
            }
        if (!inked)
            bare.push_back(x);
    }
    EXPECT_EQ(bare, std::vector<int>{}) << "stretches of the path without ink";
    EXPECT_GT(black, 200) << "too little ink of the colour";
    // Nothing beyond the bristles' reach: the paper, as before the stroke.
    int stray = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool near = x >= kFrom - kReach && x < kTo + kReach && std::abs(y - kRow) <= kReach;
            stray += !near && seen.at(x, y) != level(kPaper);
        }
    EXPECT_EQ(stray, 0) << "ink away from the path";
    EXPECT_EQ(blank.pixels, std::vector<uint32_t>(blank.pixels.size(), blank.pixels.front()))
        << "the new layer covered the paper";

    const std::string golden_path = std::string(LUMARTI_GOLDEN_DIR) + "/" + kGolden;
    if (std::getenv("LUMARTI_UPDATE_GOLDEN") != nullptr) {
        ASSERT_NO_FATAL_FAILURE(write_pgm(golden_path, seen));
    }
    const Picture golden = read_pgm(golden_path);
    ASSERT_EQ(golden.width, kWidth) << golden_path;
    ASSERT_EQ(golden.height, kHeight) << golden_path;
    // The bristles follow the pointer's events: compared through a 15 x 15 mean.
    int unlike = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            unlike += std::abs(seen.mean(x, y, seen.whole()) - golden.mean(x, y, golden.whole())) > 16;
    EXPECT_EQ(unlike, 0) << "the stroke differs from " << kGolden;
    EXPECT_EQ(read_text(log_).find("alert"), std::string::npos) << read_text(log_);
}

} // namespace
} // namespace liquid_ink_app_test
