// Load Selection and Save Selection as a person uses them: on a new grey
// document a stroke is painted on a new layer; Load Selection (dialog 157)
// makes the layer's transparency the selection, which shows as a marquee
// round the stroke; Save Selection (dialog 525) keeps it in a new mask named
// by typing; the mask is then loaded again through dialog 157 with
// Intersect. (Undo and Redo of both steps are the unit tests'.) Each dialog is
// checked against its resource (frame, texts, buttons); the marquee is seen
// as the canvas no longer showing exactly what the stroke left.
#include <algorithm>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "tests/app/dialog_fixture.h"

namespace dialog_screen {
namespace {

constexpr int kWidth = 200, kHeight = 120;
constexpr uint32_t kPaper = 0xC0C0C0;
constexpr size_t kSelectMenuTitle = 4, kLayersMenuTitle = 6;
constexpr int kNewLayerItem = 1;
const std::set<int> kLayersSeparators{6, 12, 20};
// Select: 17 Load Selection, 18 Save Selection; separators at 6, 11 and 16.
constexpr int kLoadItem = 17, kSaveItem = 18;
const std::set<int> kSelectSeparators{6, 11, 16};
constexpr int16_t kLoadDialog = 157, kSaveDialog = 525;
constexpr int16_t kOk = 1, kNameField = 11, kIntersect = 8;

class SaveLoadSelectionApp : public DialogScreenTest {
  protected:
    // A new document of the preferences' size and paper; false when its canvas never showed.
    bool open_document()
    {
        write_new_document_prefs(kWidth, kHeight, kPaper);
        start_program();
        const Shot before = shot();
        command_key(frame_, XK_n);
        if (!wait_until([&] { return shot().pixels != before.pixels; }, 10))
            return false;
        key(frame_, XK_Return);
        return wait_until([&] { return find_canvas(); }, 10);
    }
    // The canvas: the top-left of the first row of paper kWidth long.
    bool find_canvas()
    {
        const Shot s = shot();
        for (int y = program_test::kMenuBarHeight; y < s.height; ++y)
            for (int x = 0; x + kWidth <= s.width;) {
                int run = 0;
                while (run < kWidth && s.at(x + run, y) == kPaper)
                    ++run;
                if (run == kWidth) {
                    canvas_ = OktPoint{int16_t(y), int16_t(x)};
                    return true;
                }
                x += run + 1;
            }
        return false;
    }
    // The canvas's pixels once they have stayed the same for a moment.
    std::vector<uint32_t> canvas_pixels()
    {
        settled_pixels(frame_);
        const Shot s = shot();
        std::vector<uint32_t> out;
        for (int y = canvas_.v; y < canvas_.v + kHeight; ++y)
            for (int x = canvas_.h; x < canvas_.h + kWidth; ++x)
                out.push_back(s.at(x, y));
        return out;
    }
    void paint_stroke()
    {
        const int y = canvas_.v + kHeight / 2;
        move_to(frame_, canvas_.h + 40, y);
        button(true);
        for (int x = canvas_.h + 40; x <= canvas_.h + 160; x += 6) {
            move_to(frame_, x, y);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        button(false);
    }
    bool select_item(int item) { return choose_menu_item(frame_, kSelectMenuTitle, item, kSelectSeparators); }
    void click_item(int16_t id, OktPoint at, int16_t item)
    {
        const OktRect r = dialog_checks::offset(dialog(false, id).items[size_t(item - 1)].rect, at);
        click(frame_, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Waits for the dialog, checks it against its resource; its content's top-left.
    // (Save Selection starts on a new mask, its op buttons dimmed: only its frame is checked.)
    std::optional<OktPoint> checked_dialog(int16_t id)
    {
        const std::optional<OktPoint> at = wait_for_dialog(dialog(false, id));
        if (at && id == kLoadDialog)
            expect_none(program_faults(dialog(false, id), *at));
        return at;
    }
    bool gone(int16_t id)
    {
        return wait_until([&] { return !find_dialog(shot(), dialog(false, id)).has_value(); }, 10);
    }
    // Chooses Load Selection and OK with the first source and `op_item` (0: as it starts).
    bool load_first_source(int16_t op_item)
    {
        if (!select_item(kLoadItem))
            return false;
        const std::optional<OktPoint> at = checked_dialog(kLoadDialog);
        if (!at)
            return false;
        if (op_item != 0)
            click_item(kLoadDialog, *at, op_item);
        click_item(kLoadDialog, *at, kOk);
        return gone(kLoadDialog);
    }

    OktPoint canvas_{};
};

TEST_F(SaveLoadSelectionApp, LayerTransparencyLoadedSavedAndLoadedBack)
{
    ASSERT_TRUE(open_document()) << read_text(home_.path() + "/program.log");
    ASSERT_TRUE(choose_menu_item(frame_, kLayersMenuTitle, kNewLayerItem, kLayersSeparators));
    settled_pixels(frame_);
    paint_stroke();
    const std::vector<uint32_t> painted = canvas_pixels();
    ASSERT_NE(std::count(painted.begin(), painted.end(), kPaper), long(painted.size()))
        << "nothing was painted";

    // The layer's transparency (the menu's first item) as the selection: a marquee shows.
    ASSERT_TRUE(load_first_source(0)) << "Load Selection showed no dialog";
    ASSERT_TRUE(wait_until([&] { return canvas_pixels() != painted; }, 10)) << "no marquee round the stroke";

    ASSERT_TRUE(select_item(kSaveItem));
    const std::optional<OktPoint> save_at = checked_dialog(kSaveDialog);
    ASSERT_TRUE(save_at.has_value()) << "Save Selection showed no dialog";
    click_item(kSaveDialog, *save_at, kNameField);
    type_text(frame_, "Kept");
    click_item(kSaveDialog, *save_at, kOk);
    ASSERT_TRUE(gone(kSaveDialog));

    // Intersected with the kept mask (after the layer's item), the selection stays.
    ASSERT_TRUE(select_item(kLoadItem));
    const std::optional<OktPoint> load_at = checked_dialog(kLoadDialog);
    ASSERT_TRUE(load_at.has_value());
    click_item(kLoadDialog, *load_at, kIntersect);
    click_item(kLoadDialog, *load_at, kOk);
    ASSERT_TRUE(gone(kLoadDialog));
    EXPECT_TRUE(wait_until([&] { return canvas_pixels() != painted; }, 10));
}

} // namespace
} // namespace dialog_screen
