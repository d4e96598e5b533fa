// The magic wand as a painter meets it, while a script records: a picture
// of two green blocks on orange opened in the program, the wand chosen in
// the Tools palette. A click on the left block runs the marching ants along
// its edge and nowhere else; Shift adds the right block, Alt subtracts the
// left one; Undo and Redo step back and forth; Ctrl+Shift makes a new
// selection; a Shift+Alt drag over part of the left block limits the last
// click's selection to the dragged rectangle; the Controls bar's Reset
// drops the selection. The recorded clicks played back select what they
// selected. Every check reads the screen against the picture written here;
// the ants of the left block are kept as a golden picture of their path.
#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/app/file_fixture.h"
#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {
namespace {

constexpr int kPictureWidth = 300, kPictureHeight = 200;
constexpr uint32_t kOrange = 0xC08040, kGreen = 0x30B040;
constexpr int kWandTool = 6;

struct Block {
    int left, top, right, bottom;
};
constexpr Block kLeftBlock{30, 30, 110, 90};
constexpr Block kRightBlock{180, 110, 260, 170};
// The drag's part of the left block: from above and left of it to x 75.
constexpr Block kLeftPart{30, 30, 76, 90};

bool in(const Block& b, int x, int y)
{
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

uint32_t picture(int x, int y)
{
    return in(kLeftBlock, x, y) || in(kRightBlock, x, y) ? kGreen : kOrange;
}

// How far a pixel lies from the block's edge (0 on its outermost pixels and
// just outside them), the larger of the two axes.
int distance_from_edge(const Block& b, int x, int y)
{
    if (in(b, x, y))
        return std::min({x - b.left, b.right - 1 - x, y - b.top, b.bottom - 1 - y});
    const int dx = x < b.left ? b.left - 1 - x : x >= b.right ? x - b.right : 0;
    const int dy = y < b.top ? b.top - 1 - y : y >= b.bottom ? y - b.bottom : 0;
    return std::max(dx, dy);
}

class MagicWandApp : public FillFlipProgram {
  protected:
    static constexpr size_t kSelectTitle = 4;
    inline static const std::set<int> kSelectSeparators{6, 11, 16};
    // The Magic Wand panel of the Controls bar: its name, the selection
    // modes, tolerance, feather, the two check boxes, then Reset.
    static constexpr int kResetAcross = 675;
    static constexpr int kAddAcross = 163;

    bool open_picture()
    {
        return open_picture_file("blocks.rif", raw_native_document(kPictureHeight, kPictureWidth, picture),
                                 kOrange, kPictureWidth, kPictureHeight, &canvas_);
    }
    // Shows the palettes again (the picture was opened with them hidden)
    // and clicks the wand's place in the Tools palette.
    bool choose_wand() { return choose_tool_in_palette(kWandTool); }
    bool select_item(int item) { return choose_menu_item(frame_, kSelectTitle, item, kSelectSeparators); }

    void pointer_away() { move_to(frame_, content_.left + 20, std::max(content_.top - 10, 0)); }
    // A click at picture point (x, y) with the modifier keys held.
    void click_at(int x, int y, std::initializer_list<KeySym> held = {})
    {
        for (KeySym k : held)
            hold_key(k, true);
        click(frame_, canvas_.left + x, canvas_.top + y);
        for (KeySym k : held)
            hold_key(k, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    // Differences from the picture near the edges of the blocks expected
    // selected, and anywhere else.
    struct Differences {
        int on_edge = 0, elsewhere = 0;
    };
    Differences differences(const Shot& s, const std::vector<Block>& selected) const
    {
        Differences d;
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                if (s.at(canvas_.left + x, canvas_.top + y) == picture(x, y))
                    continue;
                bool edge = false;
                for (const Block& b : selected)
                    edge = edge || distance_from_edge(b, x, y) <= 1;
                ++(edge ? d.on_edge : d.elsewhere);
            }
        return d;
    }
    // The ants run along the edges of `selected` and nowhere else.
    bool ants_along(const std::vector<Block>& selected)
    {
        int perimeter = 0;
        for (const Block& b : selected)
            perimeter += 2 * (b.right - b.left + b.bottom - b.top);
        pointer_away();
        return wait_until(
            [&] {
                const Differences d = differences(shot(canvas_), selected);
                last_ = d;
                return (perimeter == 0 ? d.on_edge == 0 : d.on_edge > perimeter / 4) && d.elsewhere == 0;
            },
            10);
    }
    // Which picture pixels the ants cover over a second and a half of their
    // march: black where any look differed from the picture, white elsewhere.
    std::vector<unsigned long> ants_path()
    {
        pointer_away();
        std::vector<unsigned long> path(size_t(kPictureWidth) * kPictureHeight, 0xFFFFFF);
        for (int look = 0; look < 15; ++look) {
            const Shot s = shot(canvas_);
            for (int y = 0; y < kPictureHeight; ++y)
                for (int x = 0; x < kPictureWidth; ++x)
                    if (s.at(canvas_.left + x, canvas_.top + y) != picture(x, y))
                        path[size_t(y) * kPictureWidth + size_t(x)] = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return path;
    }
    void play_newest_script()
    {
        ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script…";
        play_last_listed_script();
    }

    ScreenRect canvas_;
    Differences last_;
};

// The path of the ants along the left block against its golden picture: a
// few pixels may be missed by the looks, none may lie away from the edge.
void expect_ants_golden(const std::vector<unsigned long>& seen, const std::string& name)
{
    const std::string path = std::string(LUMARTI_GOLDEN_DIR) + "/" + name;
    const palette_app::Box box{0, 0, kPictureWidth, kPictureHeight};
    if (std::getenv("LUMARTI_UPDATE_GOLDEN") != nullptr) {
        palette_app::expect_golden(seen, box, name);
        return;
    }
    const std::string bytes = read_text(path);
    const std::string head =
        "P6\n" + std::to_string(kPictureWidth) + " " + std::to_string(kPictureHeight) + "\n255\n";
    ASSERT_EQ(bytes.size(), head.size() + seen.size() * 3) << path;
    size_t missed = 0, extra = 0, traced = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        const bool golden_ant = uint8_t(bytes[head.size() + 3 * i]) == 0;
        traced += golden_ant;
        missed += golden_ant && seen[i] != 0;
        extra += !golden_ant && seen[i] == 0;
    }
    EXPECT_GT(traced, 200u) << name;
    EXPECT_LE(missed, traced / 20) << name;
    EXPECT_EQ(extra, 0u) << name;
}

TEST_F(MagicWandApp, ClicksModesDragAndResetSelectByColourAndTheScriptReplaysThem)
{
    ASSERT_TRUE(open_picture()) << read_text(log_);
    ASSERT_TRUE(choose_wand()) << "the wand could not be chosen";
    ASSERT_TRUE(ants_along({})) << "the picture did not show as written";
    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // A click on the left block: the ants run along it (contiguous, so the
    // right block of the same green stays out).
    click_at(70, 60);
    EXPECT_TRUE(ants_along({kLeftBlock}))
        << "click: edge " << last_.on_edge << ", elsewhere " << last_.elsewhere;
    expect_ants_golden(ants_path(), "magic_wand_marquee.ppm");
    // Shift adds the right block, Alt takes the left one away.
    click_at(220, 140, {XK_Shift_L});
    EXPECT_TRUE(ants_along({kLeftBlock, kRightBlock}))
        << "add: edge " << last_.on_edge << ", elsewhere " << last_.elsewhere;
    click_at(70, 60, {XK_Alt_L});
    EXPECT_TRUE(ants_along({kRightBlock}))
        << "subtract: edge " << last_.on_edge << ", elsewhere " << last_.elsewhere;

    // Stop the recording and name it.
    ASSERT_TRUE(stop_recording_as("wand")) << "Stop Recording";

    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(ants_along({kLeftBlock, kRightBlock})) << "Undo did not give the added selection back";
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_TRUE(ants_along({kRightBlock})) << "Redo did not subtract again";

    // Ctrl+Shift: a new, contiguous selection.
    click_at(70, 60, {XK_Control_L, XK_Shift_L});
    EXPECT_TRUE(ants_along({kLeftBlock}))
        << "Ctrl+Shift: edge " << last_.on_edge << ", elsewhere " << last_.elsewhere;
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(ants_along({kRightBlock})) << "Undo after Ctrl+Shift";
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_TRUE(ants_along({kLeftBlock})) << "Redo after Ctrl+Shift";

    // Shift+Alt drags a rectangle: the last click's selection within it.
    hold_key(XK_Shift_L, true);
    hold_key(XK_Alt_L, true);
    drag(canvas_.left + 20, canvas_.top + 20, canvas_.left + kLeftPart.right - 1, canvas_.top + 100, 10);
    hold_key(XK_Alt_L, false);
    hold_key(XK_Shift_L, false);
    EXPECT_TRUE(ants_along({kLeftPart}))
        << "drag: edge " << last_.on_edge << ", elsewhere " << last_.elsewhere;
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(ants_along({kLeftBlock})) << "Undo after the drag";
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_TRUE(ants_along({kLeftPart})) << "Redo after the drag";

    // Reset Magic Wand in the Controls bar drops the selection.
    click(frame_, palette_app::kControls.left + kResetAcross, palette_app::kControls.centre_v());
    EXPECT_TRUE(ants_along({})) << "Reset left the selection";

    // The recorded script: new, add, subtract.
    ASSERT_NO_FATAL_FAILURE(play_newest_script());
    EXPECT_TRUE(ants_along({kRightBlock}))
        << "the played script: edge " << last_.on_edge << ", elsewhere " << last_.elsewhere;

    // Add chosen in the Controls bar: a plain click adds the left block.
    click(frame_, palette_app::kControls.left + kAddAcross, palette_app::kControls.centre_v());
    click_at(70, 60);
    EXPECT_TRUE(ants_along({kLeftBlock, kRightBlock}))
        << "Add in the bar: edge " << last_.on_edge << ", elsewhere " << last_.elsewhere;
    quit_without_saving();
}

} // namespace
} // namespace program_test
