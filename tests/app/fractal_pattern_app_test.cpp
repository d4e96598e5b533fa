// Make Fractal Pattern as a painter reaches it, from the Patterns card's
// title menu: the dialog's 256 edge chosen and OK opens a new picture of
// 256 x 256 pixels of grey noise stretched from black to white, whose pattern
// switch is already on: Define Pattern on it only turns the switch off (the
// card's preview stays empty), a second Define makes it the pattern, which
// the preview shows as the picture's window does and, dragged, repeats past
// its edges with the picture's period. What must show is worked out from the
// dialog's resources and the picture's own pixels on the screen.
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "tests/app/dialog_fixture.h"
#include "tests/app/floating_palette_fixture.h"
#include "tests/support/native_document_bytes.h"

namespace fractal_pattern_app_test {
namespace {

namespace fs = std::filesystem;
using namespace dialog_screen;
using program_test::read_text;
using program_test::wait_until;
using program_test::write_bytes_at;

// Window > Patterns (the separator after item 5 counted).
constexpr int kPatternsItem = 18;
// The Patterns card's preview {4, 60, 38, 194} in a card 200 wide under its
// 18-pixel title strip, whose arrow at the right end opens the card's menu:
// items 19 pixels high from the strip's middle, Define Pattern the third,
// Make Fractal Pattern the fourth.
constexpr int kPreviewLeft = 60, kPreviewTop = 4, kPreviewWidth = 134, kPreviewHeight = 34;
constexpr int kCardWidth = 200, kStrip = 18;
constexpr int kDefineItem = 3, kMakeFractalItem = 4;
// Dialog 64: the edge's radio buttons, "256" the second ({176, 104, 196, 184}).
constexpr int16_t kFractalDialog = 64;
constexpr int kEdge256Left = 104, kEdge256Top = 176;
constexpr int kEdge = 256;
constexpr uint32_t kWhite = 0xFFFFFF;

// The photograph: 160 x 120 pixels of three independent ramps.
constexpr int kPhotoWidth = 160, kPhotoHeight = 120;
uint32_t photo(int x, int y)
{
    const uint32_t r = uint32_t(x * 3 + y) & 0xFF, g = uint32_t(y * 2 + 7), b = uint32_t(x * y) & 0xFF;
    return r << 16 | g << 8 | b;
}
int wrap(int value, int period)
{
    return ((value % period) + period) % period;
}

class FractalPatternApp : public DialogScreenTest {
  protected:
    // Starts the program on the photograph and waits until it shows.
    bool start_on_photograph()
    {
        const std::string pictures = home_.path() + "/pictures";
        fs::create_directory(pictures);
        write_bytes_at(pictures + "/photo.rif", raw_native_document(kPhotoHeight, kPhotoWidth, photo));
        start({"photo.rif"}, pictures, log());
        frame_ = wait_for_ready_frame(30);
        return frame_ != 0 && wait_until([&] { return shown_at(shot(), photo, 12).has_value(); }, 10);
    }
    std::string log() const { return home_.path() + "/program.log"; }

    // Where the first `block` x `block` pixels `pixel` gives show in the
    // shot, other than at `besides`.
    template <typename Pixel>
    static std::optional<OktPoint> shown_at(const Shot& s, Pixel pixel, int block,
                                            std::optional<OktPoint> besides = std::nullopt)
    {
        const uint32_t first = pixel(0, 0);
        for (int y = 0; y + block <= s.height; ++y)
            for (int x = 0; x + block <= s.width; ++x) {
                if (s.at(x, y) != first || (besides && besides->h == x && besides->v == y))
                    continue;
                bool same = true;
                for (int v = 0; v < block && same; ++v)
                    for (int u = 0; u < block && same; ++u)
                        same = s.at(x + u, y + v) == pixel(u, v);
                if (same)
                    return OktPoint{int16_t(y), int16_t(x)};
            }
        return std::nullopt;
    }

    // The empty preview's top-left corner: a white box of the preview's
    // size with other colours all round it.
    static std::optional<OktPoint> find_empty_preview(const Shot& s)
    {
        for (int y = 1; y + kPreviewHeight < s.height; ++y)
            for (int x = 1; x + kPreviewWidth < s.width; ++x) {
                if (s.at(x, y) != kWhite || s.at(x - 1, y) == kWhite || s.at(x, y - 1) == kWhite)
                    continue;
                if (is_empty_preview(s, OktPoint{int16_t(y), int16_t(x)}))
                    return OktPoint{int16_t(y), int16_t(x)};
            }
        return std::nullopt;
    }
    static bool is_empty_preview(const Shot& s, OktPoint at)
    {
        for (int v = 0; v < kPreviewHeight; ++v)
            if (s.at(at.h - 1, at.v + v) == kWhite || s.at(at.h + kPreviewWidth, at.v + v) == kWhite)
                return false;
        for (int u = 0; u < kPreviewWidth; ++u)
            if (s.at(at.h + u, at.v - 1) == kWhite || s.at(at.h + u, at.v + kPreviewHeight) == kWhite)
                return false;
        for (int v = 0; v < kPreviewHeight; ++v)
            for (int u = 0; u < kPreviewWidth; ++u)
                if (s.at(at.h + u, at.v + v) != kWhite)
                    return false;
        return true;
    }
    // Waits until the preview shows `want`, (x, y) counted from its corner.
    template <typename Want> bool preview_shows(Want want)
    {
        return wait_until(
            [&] {
                const Shot s = shot();
                for (int v = 0; v < kPreviewHeight; ++v)
                    for (int u = 0; u < kPreviewWidth; ++u)
                        if (s.at(preview_.h + u, preview_.v + v) != want(u, v))
                            return false;
                return true;
            },
            10);
    }
    // Item `item` of the Patterns card's menu.
    void patterns_menu(int item)
    {
        const int card_left = preview_.h - kPreviewLeft, strip_top = preview_.v - kPreviewTop - kStrip;
        strip_menu(frame_, card_left + kCardWidth - 6, strip_top + kStrip / 2, item);
    }
    void drag(int from_x, int from_y, int to_x, int to_y)
    {
        move_to(frame_, from_x, from_y);
        button(true);
        for (int step = 1; step <= 8; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            move_to(frame_, from_x + (to_x - from_x) * step / 8, from_y + (to_y - from_y) * step / 8);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        button(false);
    }

    OktPoint preview_{};
};

TEST_F(FractalPatternApp, MakeFractalPatternOpensATilingPictureOfTheEdgeChosen)
{
    ASSERT_TRUE(start_on_photograph()) << "the photograph does not show\n" << read_text(log());

    // Window > Patterns: the card shows, its preview empty.
    ASSERT_TRUE(
        choose_menu_item(frame_, floating_app::kWindowMenu, kPatternsItem, floating_app::kWindowSeparators));
    std::optional<OktPoint> found;
    ASSERT_TRUE(wait_until([&] { return (found = find_empty_preview(shot())).has_value(); }, 10))
        << "the Patterns card does not show";
    preview_ = *found;

    // Make Fractal Pattern: the dialog; the 256 edge chosen, OK.
    patterns_menu(kMakeFractalItem);
    const Dialog& maker = dialog(false, kFractalDialog);
    const std::optional<OktPoint> at = wait_for_dialog(maker);
    ASSERT_TRUE(at.has_value()) << "no Make Fractal Pattern dialog\n" << read_text(log());
    click(frame_, at->h + kEdge256Left + 10, at->v + kEdge256Top + 10);
    wait_idle(frame_);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !find_dialog(shot(), maker).has_value(); }, 20))
        << "the dialog stays\n"
        << read_text(log());
    wait_idle(frame_);

    // The new picture's switch is on: Define Pattern only turns it off, and
    // the preview stays empty.
    patterns_menu(kDefineItem);
    wait_idle(frame_);
    EXPECT_TRUE(is_empty_preview(shot(), preview_)) << "Define Pattern made the new picture the pattern";

    // Defined again, the new picture is the pattern: the preview shows it
    // from its corner, and the same pixels show in its window.
    patterns_menu(kDefineItem);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(wait_until(
        [&] {
            const Shot s = shot();
            if (is_empty_preview(s, preview_))
                return false;
            std::vector<uint32_t> now;
            for (int v = 0; v < kPreviewHeight; ++v)
                for (int u = 0; u < kPreviewWidth; ++u)
                    now.push_back(s.at(preview_.h + u, preview_.v + v));
            const bool still = now == shown;
            shown = std::move(now);
            return still;
        },
        10))
        << "the preview does not show a pattern";
    const auto previewed = [&](int x, int y) { return shown[size_t(y) * kPreviewWidth + size_t(x)]; };
    const Shot s = shot();
    const std::optional<OktPoint> corner = shown_at(s, previewed, 24, preview_);
    ASSERT_TRUE(corner.has_value()) << "the pattern does not show in a picture window";

    // The canvas is 256 pixels a side of grey noise stretched from black to
    // white.
    const auto canvas = [&](int x, int y) { return s.at(corner->h + x, corner->v + y); };
    int darkest = 255, brightest = 0, not_grey = 0;
    for (int y = 0; y < kEdge; ++y)
        for (int x = 0; x < kEdge; ++x) {
            const uint32_t p = canvas(x, y);
            const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            not_grey += r != g || g != b;
            darkest = std::min(darkest, g);
            brightest = std::max(brightest, g);
        }
    EXPECT_EQ(not_grey, 0);
    EXPECT_EQ(darkest, 0);
    EXPECT_EQ(brightest, 255);
    // Right of it and below it stand the window's scroll bars, not more of
    // the noise.
    int right_changes = 0, bottom_changes = 0, last_column_changes = 0, last_row_changes = 0;
    for (int k = 1; k < kEdge; ++k) {
        right_changes += canvas(kEdge, k) != canvas(kEdge, k - 1);
        bottom_changes += canvas(k, kEdge) != canvas(k - 1, kEdge);
        last_column_changes += canvas(kEdge - 1, k) != canvas(kEdge - 1, k - 1);
        last_row_changes += canvas(k, kEdge - 1) != canvas(k - 1, kEdge - 1);
    }
    EXPECT_LT(right_changes, kEdge / 4) << "the canvas is wider than 256";
    EXPECT_LT(bottom_changes, kEdge / 4) << "the canvas is taller than 256";
    EXPECT_GT(last_column_changes, kEdge / 2) << "the canvas is narrower than 256";
    EXPECT_GT(last_row_changes, kEdge / 2) << "the canvas is shorter than 256";

    // Dragged 80 pixels left and 7 up, the preview shows the picture from
    // (-80, -7): it repeats past its left and top edges.
    drag(preview_.h + 100, preview_.v + 20, preview_.h + 20, preview_.v + 13);
    EXPECT_TRUE(preview_shows([&](int x, int y) { return canvas(wrap(x - 80, kEdge), wrap(y - 7, kEdge)); }))
        << "the fractal pattern does not repeat";
}

} // namespace
} // namespace fractal_pattern_app_test
