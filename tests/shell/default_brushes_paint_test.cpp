// Every variant of the brush library the program ships paints: the whole
// program runs on the headless screen, the default library is opened, each
// variant is read from it and applied as the variant selector applies it,
// and a drag across a new white document lays visible black paint where
// the pointer went. The variants
// that take paint away (the eraser and the density removers) are tried on
// a black stroke laid first by the shipped Flat Marker, and the density
// builder (which darkens paint and leaves white paper white) on a grey one:
// each must change that stroke the way it promises.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_library.h"
#include "brush/brush_state.h"
#include "brush/build_state.h"
#include "brush/dab_builder.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "color/current_colors.h"
#include "shell/front_document.h"
#include "shell/new_document_settings.h"
#include "shell/palette_visibility.h"
#include "shell/toolbox.h"
#include "tests/shell/headless_hands.h"
#include "tests/shell/headless_program_fixture.h"
#include "tests/support/default_brushes.h"

namespace default_brushes_paint_test {

using headless_hands::canvas_pixel;
using headless_program::key;
using headless_program::run_until;

// Where a variant's stroke goes: a 100-pixel row in one of 4 columns, rows
// 40 pixels apart, and the band around it that its paint must stay in.
struct Slot {
    int16_t left, y;
};
constexpr int kColumns = 4, kColumnWidth = 150, kRowHeight = 40, kStrokeLength = 100, kBand = 19;

Slot slot(size_t index)
{
    return {int16_t(25 + int(index % kColumns) * kColumnWidth),
            int16_t(25 + int(index / kColumns) * kRowHeight)};
}

// The darkness of the band around a slot's stroke: for each pixel, how far
// its channels lie below white, summed (a black pixel counts 765).
int64_t darkness(Slot s)
{
    int64_t sum = 0;
    for (int y = s.y - kBand; y <= s.y + kBand; ++y)
        for (int x = s.left - kBand; x <= s.left + kStrokeLength + kBand; ++x) {
            const uint32_t p = canvas_pixel(int16_t(x), int16_t(y));
            sum += 765 - int64_t((p >> 16) & 0xFF) - int64_t((p >> 8) & 0xFF) - int64_t(p & 0xFF);
        }
    return sum;
}

// The variant becomes the brush the next stroke paints with, in `colour`:
// read from the open library's files and applied, as the variant selector
// applies the cell it shows.
void use(const ShippedVariant& v, uint32_t colour = 0x000000)
{
    const Counted category(v.category), name(v.name);
    std::memcpy(current_category_name, category.bytes, size_t(category.bytes[0]) + 1);
    std::memcpy(current_variant_name, name.bytes, size_t(name.bytes[0]) + 1);
    BrushVariant record{};
    ASSERT_TRUE(read_variant_file(category, name, record)) << v.category << "/" << v.name;
    EXPECT_EQ(std::memcmp(&record, &v.record, sizeof record), 0) << v.name << ": the library reads the file";
    current_variant = record;
    apply_current_variant(true);
    set_current_color(colour, 0);
}

// A drag along the slot's row, sampled every 20 pixels: pressed where it
// starts and released as the last point is reached, without the idle
// pauses of a hand at rest.
void stroke(Slot s)
{
    const OktPoint start = headless_hands::global_of(s.left, s.y);
    OktHeadlessPostMove(start.h, start.v);
    OktHeadlessPostMouse(start.h, start.v, 1, true);
    ASSERT_TRUE(run_until([] { return brush_tracking != 0; }));
    for (int x = s.left + 20; x <= s.left + kStrokeLength; x += 20)
        headless_hands::move_to(int16_t(x), s.y);
    const OktPoint end = OktInputPointer();
    OktHeadlessPostMouse(end.h, end.v, 1, false);
    ASSERT_TRUE(run_until([] { return brush_tracking == 0; }));
}

const ShippedVariant* find(const std::vector<ShippedVariant>& variants, const std::string& category,
                           const std::string& name)
{
    for (const ShippedVariant& v : variants)
        if (v.category == category && v.name == name)
            return &v;
    return nullptr;
}

class DefaultBrushesPaint : public headless_hands::BrushProgramTest {};

TEST_F(DefaultBrushesPaint, EveryShippedVariantLaysPaintAndTheErasersTakeItAway)
{
    const std::vector<ShippedVariant> variants = shipped_variants(default_library_folder(folder_.path()));
    ASSERT_FALSE(variants.empty());
    const ShippedVariant* marker = find(variants, "Pens", "Flat Marker");
    ASSERT_NE(marker, nullptr);
    ASSERT_LE(variants.size(), size_t(kColumns * 11));

    ASSERT_TRUE(start_program());
    toggle_hide_palettes();
    key(kOktKeyN, 'n', kOktCmdKey);
    ASSERT_TRUE(run_until([] { return front_document() != nullptr && front_document_window() != nullptr; }));
    ASSERT_GE(front_document()->width, 25 + kColumns * kColumnWidth);
    set_tool(kToolBrush);
    ASSERT_TRUE(open_brush_library(Counted("Lumarti8 Brushes")));

    for (size_t i = 0; i < variants.size(); ++i) {
        const ShippedVariant& v = variants[i];
        const std::string where = v.category + "/" + v.name;
        const Slot s = slot(i);
        ASSERT_TRUE(v.read) << where;
        const int16_t method = v.record.dab_type <= kLastStaticDabType ? v.record.pen_type : 0;
        const bool removes = method == kMethodEraser || method == kMethodRemoveDensity;
        const bool darkens = method == kMethodIncreaseDensity;
        const int64_t white = darkness(s);
        EXPECT_EQ(white, 0) << where << ": the band starts white";
        int64_t before = white;
        if (removes || darkens) {
            use(*marker, removes ? 0x000000 : 0x808080);
            stroke(s);
            before = darkness(s);
            ASSERT_GT(before, 0) << where << ": the stroke to work on";
        }
        use(v);
        stroke(s);
        const int64_t after = darkness(s);
        // A stroke's worth of paint: at least a pixel-wide black line along
        // half of it, or its lightening or darkening by a tenth.
        if (removes)
            EXPECT_LT(after, before - before / 10) << where << " takes paint away";
        else if (darkens)
            EXPECT_GT(after, before + before / 10) << where << " darkens the paint";
        else
            EXPECT_GE(after, 765 * kStrokeLength / 2) << where << " lays paint";
    }
    EXPECT_TRUE(alert_log().empty()) << alert_log().front().text;

    // File > Quit by its key; the document is marked unchanged, so no save
    // question comes.
    front_document()->changed = 0;
    key(kOktKeyQ, 'q', kOktCmdKey);
    EXPECT_TRUE(run_until([] { return quit_requested != 0; }));
    EXPECT_EQ(front_document(), nullptr);
}

} // namespace default_brushes_paint_test
