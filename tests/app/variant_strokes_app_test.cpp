// A stroke of each of the shipped library's plain canvas brushes in the
// table below, as a person paints them (every shipped variant is painted as
// its kind, on the headless screen, by tests/shell/default_brushes_paint_
// test.cpp): each picked by name from the Brushes palette's drop-downs and
// dragged along its own cell of a white document; the erasers go across a
// band laid first by a marker (the darkener's band lightened by the soft
// bleach before it). Every stroke changes its band the way its method does,
// all along the path the view transform puts under the pointer, and nothing
// away from it; and it looks as it did when a person last checked it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/brush_library_fixture.h"
#include "tests/app/canvas_fixture.h"
#include "tests/app/palette_fixture.h"

namespace variant_strokes_app_test {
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

// What a stroke does to its band.
enum class Effect { kDarkens, kLightens };
// How alike a stroke and its golden picture must be. Strokes that place
// their paint by the brush's random source (reseeded from the clock at
// start) differ from run to run drop by drop, bristle by bristle: those are
// compared through a 15 x 15 mean, which keeps where and how much paint lies.
// The palette knife's blade is a row of bristles, each with a random load
// (one half to the whole): every row of its stroke is a streak of its own
// bristle's shade, so a square mean at the blade's end, cut to a few rows by
// the cell, follows the draw of a few loads. The knife paints exactly the
// pixels it did, and the means of 15 columns of the cell's whole height,
// which average every bristle's load, keep how much paint it lays.
enum class Likeness {
    kExact,    // every pixel
    kNear,     // each pixel within 8 levels: the pick-up of paint varies with the pointer's speed
    kBristles, // means within 16 levels
    kDrops,    // means within 48 levels
    kStreaks,  // the same pixels painted, column means within 24 levels
};
// The band the stroke goes across.
enum class Band { kNone, kMarker, kLightened };

struct Variant {
    const char* category;
    const char* name;
    Effect effect;
    Likeness likeness;
    Band band;
};
// In the order they are painted: the soft bleach lightens the darkener's
// band before the darkener goes across it.
constexpr Variant kVariants[] = {
    {"Airbrushes", "Airbrush", Effect::kDarkens, Likeness::kDrops, Band::kNone},
    {"Airbrushes", "Line Airbrush", Effect::kDarkens, Likeness::kDrops, Band::kNone},
    {"Airbrushes", "Pixel Spray", Effect::kDarkens, Likeness::kDrops, Band::kNone},
    {"Airbrushes", "Projection", Effect::kDarkens, Likeness::kExact, Band::kNone},
    {"Blenders", "Hard Smear", Effect::kDarkens, Likeness::kNear, Band::kNone},
    {"Blenders", "Smear", Effect::kDarkens, Likeness::kNear, Band::kNone},
    {"Erasers", "Bleach", Effect::kLightens, Likeness::kExact, Band::kMarker},
    {"Erasers", "Eraser", Effect::kLightens, Likeness::kExact, Band::kMarker},
    {"Erasers", "Soft Bleach", Effect::kLightens, Likeness::kExact, Band::kMarker},
    {"Erasers", "Darkener", Effect::kDarkens, Likeness::kExact, Band::kLightened},
    {"Felt Pens", "Bristle Felt", Effect::kDarkens, Likeness::kExact, Band::kNone},
    {"Felt Pens", "Felt Marker", Effect::kDarkens, Likeness::kExact, Band::kNone},
    {"Felt Pens", "Fine Felt", Effect::kDarkens, Likeness::kExact, Band::kNone},
    {"Oils", "Bristle Spray", Effect::kDarkens, Likeness::kBristles, Band::kNone},
    {"Oils", "Camel Hair", Effect::kDarkens, Likeness::kBristles, Band::kNone},
    {"Oils", "Flat Bristle", Effect::kDarkens, Likeness::kBristles, Band::kNone},
    {"Oils", "Palette Knife", Effect::kDarkens, Likeness::kStreaks, Band::kNone},
    {"Pens", "Flat Marker", Effect::kDarkens, Likeness::kExact, Band::kNone},
    {"Pens", "Pen Tip", Effect::kDarkens, Likeness::kNear, Band::kNone},
    {"Pens", "Pixel Pen", Effect::kDarkens, Likeness::kExact, Band::kNone},
    {"Pens", "Stamp", Effect::kDarkens, Likeness::kNear, Band::kNone},
    {"Rendered", "Rendered Flat", Effect::kDarkens, Likeness::kExact, Band::kNone},
    {"Rendered", "Rendered Round", Effect::kDarkens, Likeness::kExact, Band::kNone},
};
constexpr int kCount = int(std::size(kVariants));
constexpr char kBandCategory[] = "Pens", kBandVariant[] = "Flat Marker";
constexpr char kLightener[] = "Soft Bleach";

// Cells of 290 x 40 in two columns, in the table's order. A stroke runs
// along its cell's middle from 20 to 270, an eraser's from 70 to 220 across
// a band stroked like the others. Paint stays within 20 pixels of the path:
// the largest shipped brush is 15 pixels in radius, and the palette knife's
// blade, laid along the stroke, reaches 19 pixels back from the press.
constexpr int kCellWidth = 290, kCellHeight = 40, kRows = (kCount + 1) / 2;
constexpr int kWidth = 2 * kCellWidth, kHeight = kRows * kCellHeight;
constexpr int kStrokeFrom = 20, kStrokeTo = 270, kEraseFrom = 70, kEraseTo = 220, kReach = 20;
// Along the path, away from its ends (where a brush may taper), each
// stretch shows a pixel changed by at least kChange levels within kBand
// rows of the path.
constexpr int kStretch = 10, kEndMargin = 10, kBand = 3, kChange = 24;
const char kGolden[] = "variant_strokes.pgm";

bool grey(uint32_t p)
{
    return ((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF);
}

// Cell `index` in picture coordinates, and the row of its path.
ScreenRect cell(int index)
{
    const int left = (index % 2) * kCellWidth, top = (index / 2) * kCellHeight;
    return {left, top, left + kCellWidth, top + kCellHeight};
}
int path_row(int index)
{
    return cell(index).top + kCellHeight / 2;
}

class VariantStrokesApp : public BrushPicking<program_test::CanvasProgram> {
  protected:
    void stroke(int index, int from, int to)
    {
        const int y = canvas_.top + path_row(index), left = canvas_.left + cell(index).left;
        drag(left + from, y, left + to, y, 24);
    }
    // The canvas as a grey picture; false when a pixel is not grey (the
    // paint and the paper are black and white).
    bool canvas_picture(const Shot& s, Picture* out) const
    {
        out->width = kWidth;
        out->height = kHeight;
        out->levels.clear();
        bool all_grey = true;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = s.at(canvas_.left + x, canvas_.top + y);
                all_grey = all_grey && grey(p);
                out->levels.push_back(uint8_t(level(p)));
            }
        return all_grey;
    }

    ScreenRect canvas_;
    const HeadlessScreen headless_;
};

// The stretches along the path of variant `index` where `after` shows no
// pixel changed from `before` the way the variant's method changes paint.
std::vector<int> unchanged_stretches(const Picture& before, const Picture& after, int index)
{
    const Variant& v = kVariants[index];
    const ScreenRect c = cell(index);
    const int from = c.left + (v.band == Band::kNone ? kStrokeFrom : kEraseFrom) + kEndMargin;
    const int to = c.left + (v.band == Band::kNone ? kStrokeTo : kEraseTo) - kEndMargin;
    const int row = path_row(index);
    std::vector<int> unchanged;
    for (int x = from; x + kStretch <= to; x += kStretch) {
        bool changed = false;
        for (int y = row - kBand; y <= row + kBand && !changed; ++y)
            for (int h = x; h < x + kStretch && !changed; ++h) {
                const int d = after.at(h, y) - before.at(h, y);
                changed = v.effect == Effect::kDarkens ? d <= -kChange : d >= kChange;
            }
        if (!changed)
            unchanged.push_back(x - c.left);
    }
    return unchanged;
}

// The mean of the 15 columns round x, the cell's whole height, cut to it.
double column_mean(const Picture& p, int x, const ScreenRect& c)
{
    int sum = 0, n = 0;
    for (int y = c.top; y < c.bottom; ++y)
        for (int h = std::max(c.left, x - 7); h < std::min(c.right, x + 8); ++h, ++n)
            sum += p.at(h, y);
    return double(sum) / n;
}

// How far the cell of variant `index` is from its golden picture: 0 when
// alike as its likeness asks.
int unlike_pixels(const Picture& seen, const Picture& golden, int index, const ScreenRect& c)
{
    const Likeness likeness = kVariants[index].likeness;
    int unlike = 0;
    if (likeness == Likeness::kStreaks) {
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x)
                unlike += (seen.at(x, y) != 0xFF) != (golden.at(x, y) != 0xFF);
        for (int x = c.left; x < c.right; ++x)
            unlike += std::abs(column_mean(seen, x, c) - column_mean(golden, x, c)) > 24;
        return unlike;
    }
    const double mean_bound = likeness == Likeness::kBristles ? 16 : 48;
    for (int y = c.top; y < c.bottom; ++y)
        for (int x = c.left; x < c.right; ++x) {
            const int d = std::abs(seen.at(x, y) - golden.at(x, y));
            if (likeness == Likeness::kExact)
                unlike += d != 0;
            else if (likeness == Likeness::kNear)
                unlike += d > 8;
            else
                unlike += std::abs(seen.mean(x, y, c) - golden.mean(x, y, c)) > mean_bound;
        }
    return unlike;
}

TEST_F(VariantStrokesApp, EveryShippedVariantPaintsItsStroke)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    canvas_ = expect_view(program_test::ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_EQ(canvas_.width(), kWidth) << "the whole picture shows";
    ASSERT_EQ(canvas_.height(), kHeight);
    ASSERT_TRUE(bring_palettes_back(frame_)) << "the palettes did not come back";

    ASSERT_NO_FATAL_FAILURE(choose(frame_, kBandCategory, kBandVariant));
    for (int i = 0; i < kCount; ++i)
        if (kVariants[i].band != Band::kNone)
            stroke(i, kStrokeFrom, kStrokeTo);
    Picture before;
    Picture blank{kWidth, kHeight, std::vector<uint8_t>(size_t(kWidth) * kHeight, 0xFF)};
    for (int i = 0; i < kCount; ++i) {
        const Variant& v = kVariants[i];
        ASSERT_NO_FATAL_FAILURE(choose(frame_, v.category, v.name));
        if (v.band != Band::kNone) {
            ASSERT_TRUE(canvas_picture(settled(), &before));
        }
        if (std::string(v.name) == kLightener)
            for (int j = 0; j < kCount; ++j)
                if (kVariants[j].band == Band::kLightened)
                    stroke(j, kStrokeFrom, kStrokeTo);
        stroke(i, v.band != Band::kNone ? kEraseFrom : kStrokeFrom,
               v.band != Band::kNone ? kEraseTo : kStrokeTo);
        // Each stroke is checked against the canvas as it was before it.
        if (v.band == Band::kNone)
            continue;
        Picture now;
        ASSERT_TRUE(canvas_picture(settled(), &now));
        EXPECT_EQ(unchanged_stretches(before, now, i), std::vector<int>{}) << v.category << " / " << v.name;
    }

    Picture seen;
    EXPECT_TRUE(canvas_picture(settled(), &seen)) << "colour on the canvas";
    for (int i = 0; i < kCount; ++i) {
        const Variant& v = kVariants[i];
        SCOPED_TRACE(std::string(v.category) + " / " + v.name);
        if (v.band == Band::kNone) {
            EXPECT_EQ(unchanged_stretches(blank, seen, i), std::vector<int>{}) << "stretches left unpainted";
        }
        // Nothing is painted farther than the brush reaches from the path
        // (of the stroke, or of the band under it).
        const ScreenRect c = cell(i);
        int stray = 0;
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x) {
                const bool near = x >= c.left + kStrokeFrom - kReach && x < c.left + kStrokeTo + kReach &&
                                  std::abs(y - path_row(i)) <= kReach;
                stray += !near && seen.at(x, y) != 0xFF;
            }
        EXPECT_EQ(stray, 0) << "pixels painted away from the path";
    }

    const std::string golden_path = std::string(LUMARTI_GOLDEN_DIR) + "/" + kGolden;
    if (std::getenv("LUMARTI_UPDATE_GOLDEN") != nullptr) {
        ASSERT_NO_FATAL_FAILURE(write_pgm(golden_path, seen));
    }
    const Picture golden = read_pgm(golden_path);
    ASSERT_EQ(golden.width, kWidth) << golden_path;
    ASSERT_EQ(golden.height, kHeight) << golden_path;
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(unlike_pixels(seen, golden, i, cell(i)), 0)
            << kVariants[i].category << " / " << kVariants[i].name << " differs from " << kGolden;
    EXPECT_EQ(read_text(log_).find("alert"), std::string::npos) << read_text(log_);
}

} // namespace
} // namespace variant_strokes_app_test
