// Every variant of the brush library the program ships paints as its kind
// should: the whole program runs on the headless screen, the default
// library is opened, each variant is read from it and applied as the
// variant selector applies it, and a drag across its own new document
// does what its medium does. A marker, pen or airbrush lays dark paint
// along the path; chalk, charcoal, pencils and crayons lay paint that
// follows the paper's grain; bristle brushes lay it in separate streaks;
// the erasers and the density methods change a band laid first; blenders
// drag a bar along the stroke; water colour goes onto a water-colour
// layer and spreads there while it dries; liquid ink raises volume on a
// liquid-ink layer; impasto changes the picture's depth; the image hose
// lays the items of a shipped nozzle; the cloners copy their source.
// Which kind each shipped variant is, is this test's own table: a variant
// added to the library without a line here fails.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_library.h"
#include "brush/brush_random.h"
#include "brush/brush_state.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "color/current_colors.h"
#include "materials/nozzle_library.h"
#include "materials/paper_grain.h"
#include "media/digital_wet.h"
#include "media/impasto_settings.h"
#include "media/watercolor_diffusion.h"
#include "media/watercolor_layer.h"
#include "mosaic/clone_source.h"
#include "raster/engine_random.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/new_document_settings.h"
#include "shell/palette_visibility.h"
#include "shell/toolbox.h"
#include "tests/shell/headless_hands.h"
#include "tests/shell/headless_program_fixture.h"
#include "tests/support/default_brushes.h"
#include "toolkit/random.h"

namespace default_brushes_paint_test {

using headless_hands::canvas_pixel;
using headless_program::key;
using headless_program::run_until;

// What a variant does to its document.
enum class Kind {
    kPaint,      // dark paint along the path
    kGrain,      // paint whose weight follows the paper grain
    kStreaks,    // paint in separate streaks along the path
    kPasses,     // the stroke laid again beside itself: paint wider than one dab
    kErase,      // a black band laid first grows lighter
    kDarken,     // a grey band laid first grows darker
    kSmear,      // a bar across the path is dragged along it
    kTint,       // the background colour outside a selection, the current colour inside
    kWash,       // pigment on a water-colour layer, spreading as it dries
    kLiftWash,   // pigment of a wash laid first grows less
    kWet,        // wet paint: dark paint whose cells are wet
    kLiftWet,    // a wet band laid first grows lighter
    kInk,        // ink volume raised on a liquid-ink layer
    kSoftenInk,  // ink laid first is smoothed: its volume spreads past its edge
    kResistInk,  // ink volume lowered below empty
    kEraseInk,   // ink laid first is taken away
    kRaise,      // the depth rises along the path
    kLower,      // the depth sinks along the path
    kFlatten,    // a relief laid first is brought back toward flat
    kCloneRaise, // the clone source's paint laid with relief
    kHose,       // items of the nozzle laid along the path
    kClone,      // the clone source's pixels copied
};

struct Expectation {
    const char* category;
    const char* variant;
    Kind kind;
    const char* nozzle = nullptr; // the shipped nozzle a hose lays the items of, at their size
};

const Expectation kExpectations[] = {
    {"Airbrushes", "Airbrush", Kind::kPaint},
    {"Airbrushes", "Line Airbrush", Kind::kPaint},
    {"Airbrushes", "Pixel Spray", Kind::kPaint},
    {"Airbrushes", "Projection", Kind::kPaint},
    {"Blenders", "Grainy Smear", Kind::kSmear},
    {"Blenders", "Grit Smear", Kind::kSmear},
    {"Blenders", "Hard Smear", Kind::kSmear},
    {"Blenders", "Mask Tint", Kind::kTint},
    {"Blenders", "Smear", Kind::kSmear},
    {"Chalk", "Hard Chalk", Kind::kGrain},
    {"Chalk", "Soft Chalk", Kind::kGrain},
    {"Chalk", "Two-Tone Chalk", Kind::kGrain},
    {"Charcoal", "Charcoal Stick", Kind::kGrain},
    {"Charcoal", "Gritty Charcoal", Kind::kGrain},
    {"Charcoal", "Soft Charcoal", Kind::kGrain},
    {"Cloners", "Bristle Cloner", Kind::kClone},
    {"Cloners", "Chalk Cloner", Kind::kClone},
    {"Cloners", "Grainy Cloner", Kind::kClone},
    {"Cloners", "Hard Cloner", Kind::kClone},
    {"Cloners", "Soft Cloner", Kind::kClone},
    {"Cloners", "Spray Cloner", Kind::kClone},
    {"Crayons", "Crayon Stub", Kind::kGrain},
    {"Crayons", "Soft Crayon", Kind::kGrain},
    {"Crayons", "Wax Crayon", Kind::kGrain},
    {"Erasers", "Bleach", Kind::kErase},
    {"Erasers", "Darkener", Kind::kDarken},
    {"Erasers", "Eraser", Kind::kErase},
    {"Erasers", "Soft Bleach", Kind::kErase},
    {"Felt Pens", "Bristle Felt", Kind::kPaint},
    {"Felt Pens", "Dry Felt", Kind::kPaint},
    {"Felt Pens", "Felt Marker", Kind::kPaint},
    {"Felt Pens", "Fine Felt", Kind::kPaint},
    {"Image Hose", "Leaf Scatter", Kind::kHose, "Leaves"},
    {"Image Hose", "Leaf Trail", Kind::kHose, "Leaves"},
    {"Image Hose", "Pebble Path", Kind::kHose, "Pebbles"},
    {"Image Hose", "Pebble Scatter", Kind::kHose, "Pebbles"},
    {"Impasto", "Bristle Impasto", Kind::kRaise},
    {"Impasto", "Clear Relief", Kind::kRaise},
    {"Impasto", "Clone Relief", Kind::kCloneRaise},
    {"Impasto", "Color Relief", Kind::kCloneRaise},
    {"Impasto", "Depth Plow", Kind::kRaise},
    {"Impasto", "Flattener", Kind::kFlatten},
    {"Impasto", "Gouge", Kind::kLower},
    {"Impasto", "Grain Emboss", Kind::kRaise},
    {"Impasto", "Impasto Knife", Kind::kRaise},
    {"Impasto", "Thick Paint", Kind::kRaise},
    {"Liquid Ink", "Flat Ink", Kind::kInk},
    {"Liquid Ink", "Ink Brush", Kind::kInk},
    {"Liquid Ink", "Ink Eraser", Kind::kEraseInk},
    {"Liquid Ink", "Ink Knife", Kind::kInk},
    {"Liquid Ink", "Ink Resist", Kind::kResistInk},
    {"Liquid Ink", "Ink Softener", Kind::kSoftenInk},
    {"Liquid Ink", "Ink Splatter", Kind::kInk},
    {"Liquid Ink", "Ink Spray", Kind::kInk},
    {"Oils", "Bristle Spray", Kind::kPaint},
    {"Oils", "Camel Hair", Kind::kPaint},
    {"Oils", "Flat Bristle", Kind::kPaint},
    {"Oils", "Multi Bristle", Kind::kPasses},
    {"Oils", "Oil Rake", Kind::kStreaks},
    {"Oils", "Palette Knife", Kind::kPaint},
    {"Pencils", "Color Pencil", Kind::kGrain},
    {"Pencils", "Sharp Pencil", Kind::kGrain},
    {"Pencils", "Soft Pencil", Kind::kGrain},
    {"Pens", "Flat Marker", Kind::kPaint},
    {"Pens", "Pen Tip", Kind::kPaint},
    {"Pens", "Pixel Pen", Kind::kPaint},
    {"Pens", "Stamp", Kind::kPaint},
    {"Rendered", "Rendered Flat", Kind::kPaint},
    {"Rendered", "Rendered Round", Kind::kPaint},
    {"Watercolor", "Diffuse Wash", Kind::kWash},
    {"Watercolor", "Round Wash", Kind::kWash},
    {"Watercolor", "Wash Camel", Kind::kWash},
    {"Watercolor", "Wash Flat", Kind::kWash},
    {"Watercolor", "Wash Knife", Kind::kWash},
    {"Watercolor", "Wash Splash", Kind::kWash},
    {"Watercolor", "Wash Spray", Kind::kWash},
    {"Watercolor", "Wet Eraser", Kind::kLiftWash},
    {"Wet Brushes", "Wet Build-Up", Kind::kWet},
    {"Wet Brushes", "Wet Lifter", Kind::kLiftWet},
    {"Wet Brushes", "Wet Round", Kind::kWet},
};

// Each variant paints its own document: a row along the middle from
// kFrom to kTo. Paint stays within kBand rows of it (the largest brush is
// 17.5 pixels in radius, and water flows a little further).
constexpr int16_t kWidth = 320, kHeight = 120, kRow = 60, kFrom = 40, kTo = 280, kBand = 24;
// Along the path, away from its ends where a brush may taper.
constexpr int16_t kCoreFrom = kFrom + 20, kCoreTo = kTo - 20;
constexpr int32_t kSeed = 20261225;
// The bar a blender drags and a bristle brush picks up, across the path.
constexpr int16_t kBarX = 100;

std::vector<const Expectation*> expectations_of(const std::string& category)
{
    std::vector<const Expectation*> of;
    for (const Expectation& e : kExpectations)
        if (category == e.category)
            of.push_back(&e);
    return of;
}

std::vector<std::string> categories()
{
    std::vector<std::string> names;
    for (const Expectation& e : kExpectations)
        if (names.empty() || names.back() != e.category)
            names.push_back(e.category);
    return names;
}

using PlaneId = TileGrid FloaterRecord::*;

uint32_t pixel_of(FloaterRecord* picture, PlaneId plane, int16_t x, int16_t y)
{
    uint32_t value = 0;
    tile_grid_get_row(&(picture->*plane), y, x, 1, &value);
    return value;
}

// How far a pixel of the canvas lies below white, its three channels summed
// (black 765).
int darkness_at(int16_t x, int16_t y)
{
    const uint32_t p = canvas_pixel(x, y);
    return 765 - int((p >> 16) & 0xFF) - int((p >> 8) & 0xFF) - int(p & 0xFF);
}

// The darkness of the band round the path.
int64_t band_darkness(int16_t from = kFrom, int16_t to = kTo)
{
    int64_t sum = 0;
    for (int16_t y = kRow - kBand; y <= kRow + kBand; ++y)
        for (int16_t x = int16_t(from - kBand); x <= to + kBand; ++x)
            sum += darkness_at(x, y);
    return sum;
}

// The Pearson correlation of two series; 0 when either is flat.
double correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const double n = double(a.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ma += a[i] / n;
        mb += b[i] / n;
    }
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa == 0 || bb == 0 ? 0 : ab / std::sqrt(aa * bb);
}

// The mean darkness of each row of the band over the path's core.
std::vector<double> cross_profile()
{
    std::vector<double> rows;
    for (int16_t y = kRow - kBand; y <= kRow + kBand; ++y) {
        double sum = 0;
        for (int16_t x = kCoreFrom; x < kCoreTo; ++x)
            sum += darkness_at(x, y);
        rows.push_back(sum / (kCoreTo - kCoreFrom));
    }
    return rows;
}

// Separate streaks across the path: runs of painted rows (a third of the
// darkest row's mean or more) with a row of less than half of their peaks
// between them.
int streaks(const std::vector<double>& profile)
{
    const double top = *std::max_element(profile.begin(), profile.end());
    int count = 0;
    double peak = 0, valley = top;
    bool in_streak = false;
    for (const double v : profile) {
        if (!in_streak && v >= top / 3 && (count == 0 || valley < peak / 2)) {
            in_streak = true;
            ++count;
            peak = v;
        } else if (in_streak) {
            peak = std::max(peak, v);
            if (v < peak / 2) {
                in_streak = false;
                valley = v;
            }
        } else {
            valley = std::min(valley, v);
        }
    }
    return count;
}

// The source a cloner copies: ramps of red and blue under full green, every
// pixel far from grey (so that black paint over the paper never passes for
// it) and from the paper.
uint32_t photo(int x, int y)
{
    return uint32_t(30 + x * 100 / kWidth) << 16 | 230u << 8 | uint32_t(30 + y * 100 / kHeight);
}

// The sum over the band's core of the depth above flat (below for sinking).
int64_t depth_rise(DocumentRecord* document)
{
    if (!document->third_plane.valid)
        return 0;
    int64_t sum = 0;
    for (int16_t y = kRow - kBand; y <= kRow + kBand; ++y)
        for (int16_t x = kCoreFrom; x < kCoreTo; ++x)
            sum += int64_t(pixel_of(document, &FloaterRecord::third_plane, x, y) & 0xFFFF) -
                   int64_t(kImpastoFlatDepth);
    return sum;
}

// The pixels of the band of a layer (picture coordinates) whose plane value
// passes `test`.
template <typename Test> int count_layer(FloaterRecord* layer, PlaneId plane, Test test)
{
    int count = 0;
    for (int16_t y = kRow - kBand - 10; y <= kRow + kBand + 10; ++y)
        for (int16_t x = kFrom - kBand - 10; x <= kTo + kBand + 10; ++x)
            count += test(pixel_of(layer, plane, int16_t(x - layer->h), int16_t(y - layer->v))) ? 1 : 0;
    return count;
}

int pigmented(FloaterRecord* layer)
{
    const auto any = [](uint32_t word) { return word != 0; };
    return std::max(count_layer(layer, &FloaterRecord::third_plane, any),
                    count_layer(layer, &FloaterRecord::fourth_plane, any));
}

int64_t pigment_total(FloaterRecord* layer)
{
    int64_t sum = 0;
    for (PlaneId plane : {&FloaterRecord::third_plane, &FloaterRecord::fourth_plane})
        for (int16_t y = kRow - kBand; y <= kRow + kBand; ++y)
            for (int16_t x = kFrom; x <= kTo; ++x) {
                const uint32_t w = pixel_of(layer, plane, int16_t(x - layer->h), int16_t(y - layer->v));
                sum += pigment_red(w) + pigment_green(w) + pigment_blue(w);
            }
    return sum;
}

float volume_at(FloaterRecord* layer, int16_t x, int16_t y)
{
    const uint32_t bits =
        pixel_of(layer, &FloaterRecord::third_plane, int16_t(x - layer->h), int16_t(y - layer->v));
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Pixels of the band whose ink volume passes `test`.
template <typename Test> int ink_pixels(FloaterRecord* layer, Test test)
{
    int count = 0;
    for (int16_t y = kRow - kBand - 10; y <= kRow + kBand + 10; ++y)
        for (int16_t x = kFrom - kBand; x <= kTo + kBand; ++x)
            count += test(volume_at(layer, x, y)) ? 1 : 0;
    return count;
}

// The darkness right of the bar a blender drags, where the path runs on.
int64_t darkness_right_of_bar()
{
    int64_t sum = 0;
    for (int16_t y = kRow - 10; y <= kRow + 10; ++y)
        for (int16_t x = kBarX + 12; x < kBarX + 60; ++x)
            sum += darkness_at(x, y);
    return sum;
}

bool inked(float volume)
{
    return volume > 0.0f;
}

// Over the core of the stroke, where the dab covers fully, the paint is
// heavier or lighter as the paper's grain under it is.
void expect_paint_follows_grain()
{
    std::vector<double> dark, grain;
    std::vector<uint8_t> row(kCoreTo - kCoreFrom);
    get_paper_grain_row(kRow, kCoreFrom, int16_t(row.size()), row.data());
    for (int16_t x = kCoreFrom; x < kCoreTo; ++x) {
        dark.push_back(darkness_at(x, kRow));
        grain.push_back(row[size_t(x - kCoreFrom)]);
    }
    EXPECT_GE(std::abs(correlation(dark, grain)), 0.3) << "the paint follows the grain";
}

// Painted rows across the path, more than one pass of the dab covers.
void expect_several_passes()
{
    const std::vector<double> profile = cross_profile();
    const double top = *std::max_element(profile.begin(), profile.end());
    const auto rows = std::count_if(profile.begin(), profile.end(), [&](double v) { return v > top / 10; });
    EXPECT_GT(rows, 2 * current_variant.radius + 2) << "wider than one pass";
}

// Pigment along the path of a water-colour layer, which spreads as the
// layer dries.
void expect_spreading_wash(FloaterRecord* layer)
{
    WaterColorLayer* wash = as_watercolor_layer(layer);
    ASSERT_NE(wash, nullptr) << "paints on a water-colour layer";
    const int wet = pigmented(wash);
    EXPECT_GE(wet, (kTo - kFrom) * 4) << "pigment along the path";
    OktRect changed{};
    for (int step = 0; step < 40 && watercolor_diffuse_step(wash, &changed); ++step) {
    }
    EXPECT_GT(pigmented(wash), wet + wet / 50) << "the wash spreads as it dries";
}

void expect_wet_cells(FloaterRecord* target)
{
    DigitalWet* wet = layer_digital_wet(target);
    ASSERT_NE(wet, nullptr) << "wet paint cells";
    int wet_cells = 0;
    for (int32_t x = kCoreFrom; x < kCoreTo; ++x)
        wet_cells += wet->IsWet(x, kRow) ? 1 : 0;
    EXPECT_GE(wet_cells, (kCoreTo - kCoreFrom) / 2) << "the paint is wet";
}

// Ink volume on a liquid-ink layer along the path, and its rendered ink.
void expect_ink(FloaterRecord* layer)
{
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->type, kFloaterLiquidInk) << "paints on a liquid-ink layer";
    EXPECT_GE(ink_pixels(layer, inked), (kTo - kFrom) * 2) << "ink along the path";
    EXPECT_GE(count_layer(layer, &FloaterRecord::color_plane, [](uint32_t p) { return (p >> 24) < 128; }),
              (kTo - kFrom) * 2)
        << "the ink shows";
}

// Along the core, painted pixels take the clone source's colour, at full
// strength or partly over the paper: how far each lies below white points
// the way the source's pixel does (the paint colour, black, would lie below
// white evenly in every channel).
void expect_source_copied()
{
    int painted = 0, like_source = 0;
    for (int16_t y = kRow - 2; y <= kRow + 2; ++y)
        for (int16_t x = kCoreFrom; x < kCoreTo; ++x) {
            const uint32_t p = canvas_pixel(x, y), s = photo(x, y);
            if (p == 0xFFFFFF)
                continue;
            ++painted;
            double dot = 0, pp = 0, ss = 0;
            for (int shift : {16, 8, 0}) {
                const double a = 255 - int((p >> shift) & 0xFF), b = 255 - int((s >> shift) & 0xFF);
                dot += a * b;
                pp += a * a;
                ss += b * b;
            }
            like_source += dot >= 0.97 * std::sqrt(pp * ss) ? 1 : 0;
        }
    EXPECT_GE(painted, (kCoreTo - kCoreFrom) * 5 / 2) << "paints";
    EXPECT_GE(like_source, painted * 3 / 4) << "copies the source";
}

// Pixels exactly of the current nozzle's opaque colours lie along the path.
void expect_nozzle_items()
{
    DocumentRecord* nozzle = static_cast<DocumentRecord*>(current_nozzle());
    std::set<uint32_t> colours;
    std::vector<uint32_t> row(size_t(nozzle->width));
    for (int16_t y = 0; y < nozzle->height; ++y) {
        tile_grid_get_row(&nozzle->color_plane, y, 0, nozzle->width, row.data());
        for (const uint32_t p : row)
            if ((p >> 24) == 0 && (p & 0xFFFFFF) != 0xFFFFFF)
                colours.insert(p & 0xFFFFFF);
    }
    int items = 0;
    for (int16_t y = kRow - kBand; y <= kRow + kBand; ++y)
        for (int16_t x = kFrom - kBand; x <= kTo + kBand; ++x)
            items += colours.count(canvas_pixel(x, y)) != 0 ? 1 : 0;
    EXPECT_GE(items, (kTo - kFrom) * 2) << "lays the nozzle's items";
}

// What the document was before the variant's stroke, as its kind's check
// compares with.
struct Before {
    int64_t darkness = 0, right_of_bar = 0, pigment = 0, depth = 0;
    int ink = 0;
    FloaterRecord* layer = nullptr;
};

Before measure(DocumentRecord* document)
{
    Before b;
    b.darkness = band_darkness();
    b.right_of_bar = darkness_right_of_bar();
    b.layer = document->current_floater;
    b.pigment = as_watercolor_layer(b.layer) != nullptr ? pigment_total(b.layer) : 0;
    b.ink = b.layer != nullptr && b.layer->type == kFloaterLiquidInk ? ink_pixels(b.layer, inked) : 0;
    b.depth = depth_rise(document);
    return b;
}

class DefaultBrushesPaint : public headless_hands::BrushProgramTest,
                            public testing::WithParamInterface<std::string> {
  protected:
    void SetUp() override
    {
        BrushProgramTest::SetUp();
        saved_colors_[0] = primary_slot.rgb;
        saved_colors_[1] = secondary_slot.rgb;
        saved_random_ = {g_randomState, g_engineRandomState, brush_random_seed()};
        saved_seeded_ = {g_randomSeeded, g_engineRandomSeeded};
    }
    void TearDown() override
    {
        set_clone_source_document(nullptr);
        forget_library_nozzle();
        set_primary_and_secondary_colors(saved_colors_[0], saved_colors_[1]);
        g_randomState = saved_random_[0];
        g_engineRandomState = saved_random_[1];
        brush_random_set_seed(saved_random_[2]);
        g_randomSeeded = saved_seeded_[0];
        g_engineRandomSeeded = saved_seeded_[1];
        BrushProgramTest::TearDown();
    }

    // The variant becomes the brush the next stroke paints with, in black
    // on white: read from the open library's files and applied, as the
    // variant selector applies the cell it shows.
    void use(const std::string& category, const std::string& variant)
    {
        const Counted c(category), v(variant);
        std::memcpy(current_category_name, c.bytes, size_t(c.bytes[0]) + 1);
        std::memcpy(current_variant_name, v.bytes, size_t(v.bytes[0]) + 1);
        BrushVariant record{};
        ASSERT_TRUE(read_variant_file(c, v, record)) << category << "/" << variant;
        current_variant = record;
        apply_current_variant(true);
        set_primary_and_secondary_colors(0x000000, 0xFFFFFF);
    }

    // A new white document of kWidth x kHeight, the front one.
    void open_document()
    {
        NewDocumentSettings& settings = new_document_settings();
        settings.width = kWidth;
        settings.height = kHeight;
        settings.paper_color = 0xFFFFFF;
        DocumentRecord* before = front_document();
        key(kOktKeyN, 'n', kOktCmdKey);
        ASSERT_TRUE(run_until([&] { return front_document() != nullptr && front_document() != before; }));
        ASSERT_EQ(front_document()->width, kWidth);
    }
    void close_documents()
    {
        set_clone_source_document(nullptr);
        headless_program::close_program_documents();
    }

    // A drag through `path`, sampled on the tablet's ticks.
    static void drag(const std::vector<OktPoint>& path) { ASSERT_TRUE(headless_hands::drag(path)); }
    static void stroke() { drag(path()); }
    // The path, sampled every 16 pixels.
    static std::vector<OktPoint> path()
    {
        std::vector<OktPoint> points;
        for (int16_t x = kFrom; x <= kTo; x = int16_t(x + 16))
            points.push_back(OktPoint{kRow, x});
        return points;
    }

    // A second document of the same size painted with `photo`, made the
    // clone source of the painted one, which stays in front.
    void open_clone_source()
    {
        DocumentRecord* painted = front_document();
        ASSERT_NO_FATAL_FAILURE(open_document());
        DocumentRecord* source = front_document();
        std::vector<uint32_t> row(kWidth);
        for (int16_t y = 0; y < kHeight; ++y) {
            for (int16_t x = 0; x < kWidth; ++x)
                row[size_t(x)] = photo(x, y);
            tile_grid_put_row(&source->color_plane, y, 0, kWidth, row.data());
        }
        select_document_window(painted->window);
        ASSERT_TRUE(run_until([&] { return front_document() == painted; }));
        set_clone_source_document(source);
        ASSERT_TRUE(can_clone_from_source());
    }

    // Lays what the kind's stroke works on: a band, a bar, a wash, ink, a
    // relief or the clone source.
    void lay_ground(Kind kind);
    void check(Kind kind, const Before& before, DocumentRecord* document);
    void paint_and_check(const Expectation& e);

    uint32_t saved_colors_[2] = {};
    // The three random sources a stroke draws from, as the test found them.
    std::array<int32_t, 3> saved_random_{};
    std::array<uint8_t, 2> saved_seeded_{};
};

void DefaultBrushesPaint::lay_ground(Kind kind)
{
    const auto laid = [&](const char* category, const char* variant, uint32_t colour,
                          const std::vector<OktPoint>& along) {
        use(category, variant);
        set_primary_and_secondary_colors(colour, 0xFFFFFF);
        drag(along);
    };
    switch (kind) {
    case Kind::kPaint:
    case Kind::kGrain:
    case Kind::kStreaks:
    case Kind::kPasses:
    case Kind::kWash:
    case Kind::kWet:
    case Kind::kInk:
    case Kind::kResistInk:
    case Kind::kRaise:
    case Kind::kLower:
    case Kind::kHose:
    case Kind::kTint:
        break;
    case Kind::kErase:
    case Kind::kDarken:
        laid("Pens", "Flat Marker", kind == Kind::kErase ? 0x000000 : 0x808080, path());
        break;
    case Kind::kSmear: {
        // A black bar across the path, left of its middle.
        std::vector<OktPoint> bar;
        for (int16_t y = kRow - 15; y <= kRow + 15; y = int16_t(y + 5))
            bar.push_back(OktPoint{y, kBarX});
        laid("Pens", "Flat Marker", 0x000000, bar);
        break;
    }
    case Kind::kLiftWash:
        laid("Watercolor", "Round Wash", 0x000000, path());
        break;
    case Kind::kLiftWet:
        laid("Wet Brushes", "Wet Round", 0x000000, path());
        break;
    case Kind::kSoftenInk:
    case Kind::kEraseInk:
        laid("Liquid Ink", "Ink Brush", 0x000000, path());
        break;
    case Kind::kFlatten:
        laid("Impasto", "Clear Relief", 0x000000, path());
        break;
    case Kind::kCloneRaise:
    case Kind::kClone:
        ASSERT_NO_FATAL_FAILURE(open_clone_source());
        break;
    }
}

void DefaultBrushesPaint::check(Kind kind, const Before& before, DocumentRecord* document)
{
    FloaterRecord* layer = document->current_floater;
    const int64_t painted = band_darkness() - before.darkness, path_length = kTo - kFrom;
    switch (kind) {
    case Kind::kPaint:
    case Kind::kTint:
        EXPECT_GE(painted, 765 * path_length / 2) << "lays paint";
        break;
    case Kind::kGrain:
        EXPECT_GE(painted, 765 * path_length / 4) << "lays paint";
        expect_paint_follows_grain();
        break;
    case Kind::kStreaks:
        EXPECT_GE(painted, 765 * path_length / 2) << "lays paint";
        EXPECT_GE(streaks(cross_profile()), 2) << "in streaks";
        break;
    case Kind::kPasses:
        expect_several_passes();
        break;
    case Kind::kErase:
    case Kind::kLiftWet:
        EXPECT_LT(band_darkness(), before.darkness - before.darkness / 10) << "takes paint away";
        break;
    case Kind::kDarken:
        EXPECT_GT(band_darkness(), before.darkness + before.darkness / 10) << "darkens the paint";
        break;
    case Kind::kSmear:
        EXPECT_EQ(before.right_of_bar, 0);
        EXPECT_GE(darkness_right_of_bar(), 765 * 48 / 4) << "the bar is dragged along the stroke";
        break;
    case Kind::kWash:
        expect_spreading_wash(layer);
        break;
    case Kind::kLiftWash:
        ASSERT_EQ(layer, before.layer) << "on the wash's layer";
        ASSERT_GT(before.pigment, 0);
        EXPECT_LT(pigment_total(layer), before.pigment - before.pigment / 10) << "lifts pigment";
        break;
    case Kind::kWet:
        EXPECT_GE(painted, 765 * path_length / 4) << "lays paint";
        expect_wet_cells(layer != nullptr ? layer : document);
        break;
    case Kind::kInk:
        expect_ink(layer);
        break;
    case Kind::kSoftenInk:
    case Kind::kEraseInk:
        ASSERT_EQ(layer, before.layer) << "on the ink's layer";
        ASSERT_GT(before.ink, 0);
        if (kind == Kind::kSoftenInk)
            EXPECT_GT(ink_pixels(layer, inked), before.ink) << "the ink spreads as it softens";
        else
            EXPECT_LT(ink_pixels(layer, inked), before.ink / 2) << "takes the ink away";
        break;
    case Kind::kResistInk:
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->type, kFloaterLiquidInk);
        EXPECT_GE(ink_pixels(layer, [](float v) { return v < -0.5f; }), path_length * 4) << "resists";
        break;
    case Kind::kRaise:
    case Kind::kCloneRaise:
        EXPECT_GT(depth_rise(document), int64_t(kCoreTo - kCoreFrom) * 256) << "raises the depth";
        if (kind == Kind::kCloneRaise)
            expect_source_copied();
        break;
    case Kind::kLower:
        EXPECT_LT(depth_rise(document), -int64_t(kCoreTo - kCoreFrom) * 256) << "lowers the depth";
        break;
    case Kind::kFlatten:
        ASSERT_GT(before.depth, 0);
        EXPECT_LT(depth_rise(document), before.depth / 2) << "flattens the relief";
        break;
    case Kind::kClone:
        expect_source_copied();
        break;
    case Kind::kHose:
        expect_nozzle_items();
        break;
    }
}

void DefaultBrushesPaint::paint_and_check(const Expectation& e)
{
    SCOPED_TRACE(std::string(e.category) + "/" + e.variant);
    // The sprays, bristles and passes draw the same random values every run.
    brush_random_set_seed(kSeed);
    engine_random_set_seed(kSeed);
    g_randomState = kSeed;
    g_randomSeeded = 1;
    ASSERT_NO_FATAL_FAILURE(open_document());
    DocumentRecord* document = front_document();
    ASSERT_NO_FATAL_FAILURE(lay_ground(e.kind));
    const Before before = measure(document);
    ASSERT_NO_FATAL_FAILURE(use(e.category, e.variant));
    if (e.kind == Kind::kHose) {
        // The stroke's dabs take the items of a shipped nozzle.
        select_nozzle_by_name(Counted(e.nozzle));
        ASSERT_NE(current_nozzle(), nullptr) << e.nozzle;
    }
    ASSERT_NO_FATAL_FAILURE(stroke());
    EXPECT_TRUE(alert_log().empty()) << alert_log().front().text;
    check(e.kind, before, document);
    ASSERT_NO_FATAL_FAILURE(close_documents());
}

TEST(DefaultBrushesKinds, EveryShippedVariantHasItsKindAndEveryKindIsShipped)
{
    std::set<std::string> shipped, expected;
    for (const ShippedVariant& v : shipped_variants(default_library_folder(LUMARTI_RUNTIME_DIR)))
        shipped.insert(v.category + "/" + v.name);
    for (const Expectation& e : kExpectations)
        expected.insert(std::string(e.category) + "/" + e.variant);
    EXPECT_EQ(shipped, expected);
}

TEST_P(DefaultBrushesPaint, EachVariantOfTheCategoryPaintsAsItsKind)
{
    ASSERT_TRUE(start_program());
    toggle_hide_palettes();
    set_tool(kToolBrush);
    ASSERT_TRUE(open_brush_library(Counted("Lumarti8 Brushes")));
    for (const Expectation* e : expectations_of(GetParam()))
        ASSERT_NO_FATAL_FAILURE(paint_and_check(*e));
}

INSTANTIATE_TEST_SUITE_P(Categories, DefaultBrushesPaint, testing::ValuesIn(categories()),
                         [](const testing::TestParamInfo<std::string>& category) {
                             std::string name;
                             for (const char c : category.param)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace default_brushes_paint_test
