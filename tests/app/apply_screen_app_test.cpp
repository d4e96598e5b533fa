// Effects > Surface > Apply Screen… as a person uses it: over a picture of
// three grey patches on orange, the Magic Wand selects the patches (a click
// and two Shift-clicks), the dialog's three colour swatches each open the
// colour picker, where the red, green and blue fields are typed, its source
// pop-up is moved from the paper grain to the image's luminance, and Return
// applies it. Each patch then shows the colour its luminance counts twice
// against the thresholds gives (1.1 and 0.8: levels 281 and 204), the
// orange around them stays, and Undo gives the patches back. Every check
// reads the screen against the picture and colours written here, leaving
// out the pixels on the selection's edges, where the marching ants run.
#include <string>
#include <vector>

#include "tests/app/file_fixture.h"
#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace {

constexpr int kPictureWidth = 300, kPictureHeight = 200;
constexpr uint32_t kOrange = 0xC08040;

struct Patch {
    int left, top, right, bottom;
    uint32_t grey;
};
// Luminance counted twice: 288 (above 281), 224 (above 204), 96. None
// crosses the middle row or column, where the fixture finds the window.
constexpr Patch kPatches[] = {
    {30, 30, 110, 90, 0x909090},
    {180, 30, 260, 90, 0x707070},
    {40, 120, 140, 170, 0x303030},
};
// The colours typed into the picker for the three swatches.
const std::string kTyped[3][3] = {{"200", "40", "10"}, {"20", "160", "220"}, {"250", "230", "20"}};
constexpr uint32_t kColours[3] = {0xC8280A, 0x14A0DC, 0xFAE614};

const Patch* patch_at(int x, int y)
{
    for (const Patch& p : kPatches)
        if (x >= p.left && x < p.right && y >= p.top && y < p.bottom)
            return &p;
    return nullptr;
}

uint32_t picture(int x, int y)
{
    const Patch* p = patch_at(x, y);
    return p != nullptr ? p->grey : kOrange;
}

// The colour Apply Screen gives a grey g with its own luminance as the
// modulation: L = g + g against levels 281 and 204.
uint32_t screened(uint32_t grey)
{
    const int l = int(grey & 0xFF) * 2;
    return l > 281 ? kColours[0] : l > 204 ? kColours[1] : kColours[2];
}

// Whether (x, y) lies within a pixel of a patch's edge, inside or out.
bool near_edge(int x, int y)
{
    for (const Patch& p : kPatches) {
        const bool across = x >= p.left - 2 && x < p.right + 2, down = y >= p.top - 2 && y < p.bottom + 2;
        const bool rows = (y >= p.top - 2 && y < p.top + 2) || (y >= p.bottom - 2 && y < p.bottom + 2);
        const bool columns = (x >= p.left - 2 && x < p.left + 2) || (x >= p.right - 2 && x < p.right + 2);
        if ((across && rows) || (down && columns))
            return true;
    }
    return false;
}

class ApplyScreenApp : public FillFlipProgram {
  protected:
    static constexpr int kSurface = 7, kApplyScreen = 3;
    static constexpr int kWandTool = 6;
    static constexpr int kDialogWidth = 600, kDialogHeight = 256;
    static constexpr int kPickerWidth = 420, kPickerHeight = 240;
    static constexpr OktRect kSwatches[3] = {{60, 232, 88, 272}, {60, 288, 88, 328}, {60, 344, 88, 384}};
    static constexpr OktRect kSource{16, 340, 38, 584};

    // The canvas shows `expected` at every pixel off the selection's edges;
    // problem_ names the first that differs.
    template <class Expected> bool canvas_is(Expected expected)
    {
        move_to(frame_, canvas_.right + 40, canvas_.bottom + 40);
        return wait_until(
            [&] {
                const Shot s = shot(canvas_);
                for (int y = 0; y < kPictureHeight; ++y)
                    for (int x = 0; x < kPictureWidth; ++x) {
                        if (near_edge(x, y))
                            continue;
                        const uint32_t got = s.at(canvas_.left + x, canvas_.top + y);
                        if (got != expected(x, y)) {
                            problem_ = "(" + std::to_string(x) + ", " + std::to_string(y) + ") shows " +
                                       std::to_string(got) + ", not " + std::to_string(expected(x, y));
                            return false;
                        }
                    }
                return true;
            },
            10);
    }
    // Swatch `n` of the dialog at `origin` pressed, and the picker that
    // opens answered with the typed red, green and blue.
    void pick_colour(OktPoint origin, int n)
    {
        press_item(origin, kSwatches[n]);
        ASSERT_TRUE(wait_until([&] { return framed_window(kPickerWidth, kPickerHeight).has_value(); }, 10))
            << "swatch " << n + 1 << " did not open the colour picker";
        wait_idle(frame_);
        for (int channel = 0; channel < 3; ++channel) {
            if (channel > 0)
                key(frame_, XK_Tab);
            type_text(frame_, kTyped[n][channel]);
        }
        key(frame_, XK_Return);
        ASSERT_TRUE(wait_until([&] { return !framed_window(kPickerWidth, kPickerHeight); }, 5));
        // The swatch shows the colour chosen, inside its black frame.
        const ScreenRect r = item_area(origin, kSwatches[n]);
        EXPECT_TRUE(wait_until(
            [&] { return shot(r).at((r.left + r.right) / 2, (r.top + r.bottom) / 2) == kColours[n]; }, 5))
            << "swatch " << n + 1 << " does not show its colour";
    }

    ScreenRect canvas_{};
    std::string problem_;
};

TEST_F(ApplyScreenApp, PickedColoursReplaceTheSelectedPatchesByTheirLuminanceAndUndoGivesThemBack)
{
    ASSERT_TRUE(open_picture_file("patches.rif", raw_native_document(kPictureHeight, kPictureWidth, picture),
                                  kOrange, kPictureWidth, kPictureHeight, &canvas_))
        << read_text(log_);
    ASSERT_TRUE(choose_tool_in_palette(kWandTool)) << "the Magic Wand could not be chosen";
    for (size_t i = 0; i < std::size(kPatches); ++i) {
        const Patch& p = kPatches[i];
        if (i > 0)
            hold_key(XK_Shift_L, true);
        click(frame_, canvas_.left + (p.left + p.right) / 2, canvas_.top + (p.top + p.bottom) / 2);
        if (i > 0)
            hold_key(XK_Shift_L, false);
        wait_idle(frame_);
    }
    ASSERT_TRUE(canvas_is(picture)) << "the selection changed the picture: " << problem_;

    ASSERT_TRUE(submenu_item(kEffectsTitle, kEffectsSeparators, kSurface, kApplyScreen));
    std::optional<OktPoint> dialog;
    ASSERT_TRUE(
        wait_until([&] { return (dialog = framed_window(kDialogWidth, kDialogHeight)).has_value(); }, 10))
        << "the Apply Screen dialog did not show";
    wait_idle(frame_);
    for (int n = 0; n < 3; ++n)
        ASSERT_NO_FATAL_FAILURE(pick_colour(*dialog, n));
    ASSERT_TRUE(choose_next_pop_up_item(*dialog, kSource)) << "the source pop-up did not move on";
    wait_idle(frame_);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 5));

    const auto applied = [](int x, int y) {
        const Patch* p = patch_at(x, y);
        return p != nullptr ? screened(p->grey) : kOrange;
    };
    EXPECT_TRUE(canvas_is(applied)) << "the patches are not screened: " << problem_;
    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_is(picture)) << "Undo did not give the patches back: " << problem_;
}

} // namespace
} // namespace program_test
