// Effects > Objects > Create Drop Shadow as a painter uses it: a stroke
// painted into a new layer, the dialog filled in by typing (offsets 40 and
// 60, radius 2, full opacity), OK. The shadow shows where the view
// transform puts the stroke moved by (40, 60), darker than the paper; the
// Layers list shows the group in the layer's place, which opens on its
// shadow and its layer; Undo takes it all back. The dialog as it first
// opens is a golden picture, looked at by hand. The Brushes palette's menu
// opens Set Nozzle Scale, which shows 100 % with no nozzle loaded; its OK
// leaves the brush size as it was then (there is no cell to scale by).
#include <cmath>
#include <optional>

#include "tests/app/fill_flip_fixture.h"
#include "tests/app/layers_list_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {
namespace {

using layers_list_app::layers_row_rect;
using ListRect = layers_list_app::Rect;

class DropShadowApp : public FillFlipProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    static constexpr uint32_t kPaper = 0xE8D8B0;
    // Effects (title 7): 10 Objects (separators 3 and 11); Objects: 2 Create Drop Shadow.
    static constexpr size_t kEffectsTitle = 7;
    static constexpr int kObjectsItem = 10, kCreateDropShadowItem = 2;
    inline static const std::set<int> kEffectsSeparators{3, 11};
    // Dialog 161's content.
    static constexpr int kDialogWidth = 300, kDialogHeight = 252;
    static constexpr int kDx = 40, kDy = 60;
    // The stroke: picture row 50 from column 40 to 140.
    static constexpr int kRow = 50, kFrom = 40, kTo = 140;

    // Rows the list shows: those whose name area carries dark ink.
    int row_count(const ListRect& list)
    {
        int rows = 0;
        while (rows < 6) {
            const ListRect r = layers_row_rect(list, rows);
            const int left = r.left + layers_list_app::kThumbLeft + layers_list_app::kThumbSize + 4;
            const std::vector<unsigned long> p =
                pixels(frame_, left, r.top + 3, r.right() - 20 - left, r.height - 6);
            std::map<unsigned long, int> counts;
            for (unsigned long v : p)
                ++counts[v & 0xFFFFFF];
            if (counts.size() < 2)
                break;
            ++rows;
        }
        return rows;
    }
    bool rows_become(const ListRect& list, int rows)
    {
        return wait_until([&] { return row_count(list) == rows; }, 10);
    }
    std::vector<unsigned long> row_pixels(const ListRect& list, int row)
    {
        const ListRect r = layers_row_rect(list, row);
        return pixels(frame_, r.left, r.top, r.width, r.height);
    }

    // The mean position, in picture pixels, of the pixels of `area` (screen)
    // darker than the paper by more than `margin` in the sum of the channels.
    struct Centroid {
        double x = 0, y = 0;
        int count = 0;
    };
    Centroid darkened(const Shot& s, const ScreenRect& area, const ScreenRect& canvas, int margin) const
    {
        const int paper_sum = int((kPaper >> 16) & 0xFF) + int((kPaper >> 8) & 0xFF) + int(kPaper & 0xFF);
        Centroid c;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const uint32_t p = s.at(x, y);
                const int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
                if (sum < paper_sum - margin) {
                    c.x += x - canvas.left;
                    c.y += y - canvas.top;
                    ++c.count;
                }
            }
        if (c.count > 0) {
            c.x /= c.count;
            c.y /= c.count;
        }
        return c;
    }
};

TEST_F(DropShadowApp, TheShadowShowsOffsetAndTheGroupTakesTheLayersPlace)
{
    const std::optional<ListRect> found = open_document_beside_list(kWidth, kHeight, kPaper);
    ASSERT_TRUE(found.has_value()) << "no Layers list or no document\n" << read_text(log_);
    const ListRect list = *found;
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_TRUE(rows_become(list, 1)) << "a new document lists its canvas alone";

    // A stroke in a new layer.
    ASSERT_TRUE(layers_item(kNewLayer));
    ASSERT_TRUE(rows_become(list, 2)) << "New Layer added no row";
    const ScreenRect stroke{canvas.left + kFrom - 25, canvas.top + kRow - 25, canvas.left + kTo + 25,
                            canvas.top + kRow + 25};
    drag(canvas.left + kFrom, canvas.top + kRow, canvas.left + kTo, canvas.top + kRow, 16);
    ASSERT_TRUE(wait_until([&] { return dark_in(stroke) > 50; }, 10)) << "the stroke did not show";
    // At 100 % a picture pixel is a screen pixel: the shadow's place is the
    // stroke's moved by (40, 60), wholly paper before the shadow.
    const ScreenRect shadow_place{stroke.left + kDx, stroke.top + kDy, stroke.right + kDx,
                                  stroke.bottom + kDy};
    const Shot before = settled();
    const Centroid painted = darkened(before, stroke, canvas, 120);
    ASSERT_GT(painted.count, 50);
    ASSERT_EQ(darkened(before, shadow_place, canvas, 6).count, 0);
    const std::vector<unsigned long> layer_row = row_pixels(list, 0);

    // The dialog, as it opens: the defaults, the first field's text selected.
    ASSERT_TRUE(submenu_item(kEffectsTitle, kEffectsSeparators, kObjectsItem, kCreateDropShadowItem))
        << "Create Drop Shadow is not in Effects > Objects or is dimmed";
    std::optional<OktPoint> dialog;
    ASSERT_TRUE(
        wait_until([&] { return (dialog = framed_window(kDialogWidth, kDialogHeight)).has_value(); }, 10))
        << "the Drop Shadow dialog did not show\n"
        << read_text(log_);
    wait_idle(frame_);
    const palette_app::Box box{dialog->h, dialog->v, kDialogWidth, kDialogHeight};
    palette_app::expect_golden(pixels(frame_, box.left, box.top, box.width, box.height), box,
                               "drop_shadow_dialog.ppm");

    // Typed: 40 over the selected 5, 60, radius 2, the angle and thinness
    // kept, opacity 100; Return is OK.
    type_text(frame_, "40");
    key(frame_, XK_Tab);
    type_text(frame_, "60");
    key(frame_, XK_Tab);
    type_text(frame_, "2");
    key(frame_, XK_Tab);
    key(frame_, XK_Tab);
    key(frame_, XK_Tab);
    type_text(frame_, "100");
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 10))
        << "the dialog did not close";

    // The shadow: dark where the stroke's paint lies moved by (40, 60), its
    // middle the stroke's middle so moved (the blur is symmetric but for a
    // pixel); the stroke stays where it was.
    ASSERT_TRUE(wait_until([&] { return darkened(settled(), shadow_place, canvas, 120).count > 50; }, 10))
        << "no shadow where the view transform puts it";
    const Shot after = settled();
    const Centroid shadow = darkened(after, shadow_place, canvas, 120);
    EXPECT_NEAR(shadow.x, painted.x + kDx, 1.5);
    EXPECT_NEAR(shadow.y, painted.y + kDy, 1.5);
    EXPECT_EQ(part(after, stroke), part(before, stroke)) << "the layer's own paint changed";
    const ScreenRect beyond{shadow_place.left, shadow_place.bottom + 10, shadow_place.right,
                            std::min(canvas.bottom, shadow_place.bottom + 30)};
    EXPECT_EQ(darkened(after, beyond, canvas, 6).count, 0) << "the shadow reaches too far down";

    // The Layers list: still two rows, the top one now the group; its
    // triangle opens it on the shadow and the layer.
    ASSERT_TRUE(rows_become(list, 2));
    EXPECT_NE(row_pixels(list, 0), layer_row) << "the top row is still the layer's";
    const ListRect group_row = layers_row_rect(list, 0);
    click(frame_, group_row.left + layers_list_app::kThumbLeft + 16, group_row.top + group_row.height / 2);
    EXPECT_TRUE(rows_become(list, 4)) << "the group did not open on a shadow and a layer";

    // Undo: the paper comes back where the shadow was, the layer alone.
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(wait_until([&] { return darkened(settled(), shadow_place, canvas, 6).count == 0; }, 10))
        << "Undo left the shadow";
    EXPECT_TRUE(rows_become(list, 2));
    EXPECT_EQ(part(settled(), stroke), part(before, stroke));
}

class NozzleScaleApp : public FillFlipProgram {
  protected:
    static constexpr int kDialogWidth = 280, kDialogHeight = 122;

    // The Brushes palette's menu, pressed on its marker and held down to its
    // last item (the lowest that lights), released there.
    bool choose_last_brushes_menu_item()
    {
        const palette_app::Box marker = palette_app::kBrushes.local(6, 226, 16, 236);
        const int x = marker.left + marker.width / 2, y = marker.top + marker.height / 2;
        move_to(frame_, x, y);
        button(true);
        const int column = x + 12;
        int top = 0, height = 0;
        if (!wait_until([&] { return highlight_in_column(column, &top, &height); }, 10)) {
            button(false);
            return false;
        }
        int lowest = -1, lowest_height = 0;
        for (int v = y; v < y + 420; v += 4) {
            move_to(frame_, column, v);
            // The highlight under the pointer: a black band lower down the
            // column (a palette's frame) is no item.
            if (wait_until(
                    [&] {
                        return highlight_in_column(column, &top, &height) && top <= v + 2 &&
                               top + height > v - 2;
                    },
                    0.15) &&
                top > lowest) {
                lowest = top;
                lowest_height = height;
            }
        }
        move_to(frame_, column, lowest + lowest_height / 2);
        const bool lit =
            lowest >= 0 &&
            wait_until([&] { return highlight_in_column(column, &top, &height) && top == lowest; }, 5);
        button(false);
        return lit;
    }
};

TEST_F(NozzleScaleApp, SetNozzleScaleShowsAHundredPercentWithoutANozzle)
{
    log_ = home_.path() + "/program.log";
    pid_ = start({}, home_.path(), log_);
    frame_ = wait_for_ready_frame(30);
    ASSERT_NE(frame_, 0u) << read_text(log_);
    const palette_app::Box size = palette_app::size_value_box();
    wait_idle(frame_);
    const std::vector<unsigned long> size_before =
        pixels(frame_, size.left, size.top, size.width, size.height);

    ASSERT_TRUE(choose_last_brushes_menu_item()) << "the Brushes palette's menu did not open";
    std::optional<OktPoint> dialog;
    ASSERT_TRUE(
        wait_until([&] { return (dialog = framed_window(kDialogWidth, kDialogHeight)).has_value(); }, 10))
        << "the Set Nozzle Scale dialog did not show\n"
        << read_text(log_);
    wait_idle(frame_);
    // Looked at: "Scale: 100 %" with 100 selected, "Reference: 100 %", Cancel and OK.
    const palette_app::Box box{dialog->h, dialog->v, kDialogWidth, kDialogHeight};
    palette_app::expect_golden(pixels(frame_, box.left, box.top, box.width, box.height), box,
                               "nozzle_scale_dialog.ppm");

    type_text(frame_, "50");
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 10))
        << "the dialog did not close";
    wait_idle(frame_);
    EXPECT_EQ(pixels(frame_, size.left, size.top, size.width, size.height), size_before)
        << "the brush size changed with no nozzle to scale by";
}

} // namespace
} // namespace program_test
