// The Swatches card as a person uses it: shown and opened from the Window
// menu, it lists the squares of the set beside the program; a click on a
// square makes its colour the current one (the Colors card's swatch shows
// it), a Command (Ctrl) click stores the current colour into a square, the
// card's menu adds the current colour, the order pop-up sorts the squares by
// lightness, the menu saves the set and opens a saved set again. Squares
// are found on the screen by their colours, which the test wrote into the
// file; the card against a golden picture.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/app/color_set_fixture.h"

namespace swatches_card_app_test {
namespace {

using namespace color_set_app;

constexpr unsigned long kGrey = 0x808080;
// The control's grid: squares of the set's width and height side by side.
constexpr int kSquare = 20;
// The Window menu's "Swatches" item.
constexpr int kSwatchesItem = 9;
const std::set<int> kWindowSeparators{6};
// The card's objects (the list's top-left is (28, 4) in the card): the
// order pop-up's box {4, 4, 24, 150} and the title strip 18 pixels above
// the content, its menu arrow in the strip's last 12 pixels.
constexpr int kListTop = 28, kListLeft = 4, kCardWidth = 200, kCardHeight = 154;
constexpr int kStrip = 18;
// A point inside the Colors card's current colour swatch ({162, 8, 192, 68}
// in that card): 15 pixels in from its left, and above the Swatches card's
// strip by the rest of the 200-pixel Colors card below it.
constexpr int kSwatchInside = 8 + 15, kColorsBelowSwatch = 200 - 177;
// Menu items are 19 pixels high. The card's title menu:
constexpr int kMenuItemHeight = 19;
constexpr int kOpenItem = 5, kSaveItem = 6, kAddItem = 7; // counted without the separator after 6
// The colour set open dialog on this screen: its file list's left edge, the
// middle of its first row's text and the rows' pitch; a folder's icon in a
// row's first pixels.
constexpr int kOpenListLeft = 112, kOpenFirstRowText = 146, kOpenRowPitch = 19, kOpenIconX = 120;
constexpr int kOpenButtonLeft = 395, kOpenButtonTop = 138; // the Open button's title
constexpr unsigned long kFolderIcon = 0xE0C060;
// The order pop-up's items (As Saved, HLS, LHS, SHL): the menu opens with
// the current item over the box.
constexpr int kLightnessFirst = 3;

class SwatchesCardApp : public color_set_app::ColorSetProgramTest {
  protected:
    std::vector<unsigned long> screen() { return frame_pixels(frame_); }

    // The colour in the middle of square `n` of the card's grid.
    unsigned long square(int n)
    {
        return pixel(list_left_ + n * kSquare + kSquare / 2 - 1, list_top_ + kSquare / 2);
    }
    bool squares_become(const std::vector<unsigned long>& colours)
    {
        return wait_until(
            [&] {
                for (size_t n = 0; n < colours.size(); ++n)
                    if (square(int(n)) != colours[n])
                        return false;
                return true;
            },
            10);
    }

    // The Colors card's triangle (its left edge grey at lightness 191, 127
    // and 63 a quarter, half and three quarters down, the hue-0 colour at
    // its right vertex while black is current); the current colour's swatch
    // stands at (8 + 15, 162 + 15) in that card, the triangle at (71, 29).
    std::optional<Box> find_triangle()
    {
        const std::vector<unsigned long> all = screen();
        const int width = palette_app::kScreenWidth, height = palette_app::kScreenHeight;
        const auto px = [&](int x, int y) { return all[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; };
        for (int y = 0; y + 101 <= height; ++y)
            for (int x = 0; x + 88 <= width; ++x)
                if (px(x, y + 50) == 0x7F7F7F && px(x, y + 25) == 0xBFBFBF && px(x, y + 75) == 0x3F3F3F &&
                    px(x + 87, y + 50) == 0x0101FD)
                    return Box{x, y, 88, 101};
        return std::nullopt;
    }
    unsigned long current_swatch()
    {
        return swatch_x_ != 0 ? pixel(swatch_x_, swatch_y_)
                              : pixel(triangle_.left - 71 + kSwatchInside, triangle_.top - 29 + 177);
    }
    bool current_becomes(unsigned long colour)
    {
        return wait_until([&] { return current_swatch() == colour; }, 10);
    }

    // Item `item` of the card's title menu, its arrow at the strip's right end.
    void card_menu(int item, int separators = 0)
    {
        const int strip_top = list_top_ - kListTop - kStrip + 1;
        strip_menu(frame_, card_left_ + kCardWidth - 6, strip_top + kStrip / 2, item, separators);
    }

    Box triangle_{};
    int list_left_ = 0, list_top_ = 0, card_left_ = 0, swatch_x_ = 0, swatch_y_ = 0;
};

TEST_F(SwatchesCardApp, SwatchesAreClickedStoredAddedSortedSavedAndOpenedAgain)
{
    {
        std::ofstream(resources() + "/" + kSetName) << kSetText;
    }
    start_program();
    std::optional<Box> triangle;
    ASSERT_TRUE(wait_until([&] { return (triangle = find_triangle()).has_value(); }, 10)) << read_text(log());
    triangle_ = *triangle;
    EXPECT_EQ(current_swatch(), 0u) << "black is current at the start";

    // Grey from the triangle's left edge half-way down, while the Colors
    // card shows whole.
    click(frame_, triangle_.left + 1, triangle_.top + 51);
    ASSERT_TRUE(current_becomes(kGrey)) << std::hex << current_swatch();

    // The standard layout shows the card closed: the first choice hides it,
    // the second shows it open (the palette scrolls the Colors card up to
    // make room: its swatch stays above the Swatches card's strip).
    for (int i = 0; i < 2; ++i) {
        const std::vector<unsigned long> before = screen();
        ASSERT_TRUE(
            choose_menu_item(frame_, program_test::kWindowMenuTitle, kSwatchesItem, kWindowSeparators));
        ASSERT_TRUE(wait_for_change(frame_, before, 10));
        wait_idle(frame_);
    }
    // The squares side by side, a cell of the set's width apart; the
    // control's grid starts a cell left of green's square, its top one pixel
    // above it (the control's frame covers its first row and column).
    std::optional<Box> green, blue;
    ASSERT_TRUE(wait_until(
        [&] {
            green = find_color(kGreen, 0.2);
            blue = find_color(kBlue, 0.2);
            return green && blue && blue->left - green->left == kSquare && blue->top == green->top;
        },
        10))
        << read_text(log());
    list_left_ = green->left - kSquare;
    list_top_ = green->top - 1;
    card_left_ = list_left_ - kListLeft;
    swatch_x_ = card_left_ + kSwatchInside;
    swatch_y_ = list_top_ - kListTop - kStrip - kColorsBelowSwatch;
    ASSERT_TRUE(squares_become({kRed, kGreen, kBlue}));
    EXPECT_EQ(current_swatch(), kGrey);
    const Box card{card_left_, list_top_ - kListTop - kStrip, kCardWidth, kStrip + kCardHeight};
    ExpectGolden(frame_, card, "swatches_card.ppm");

    // Add Current Color: grey becomes a fourth square.
    card_menu(kAddItem, 1);
    EXPECT_TRUE(squares_become({kRed, kGreen, kBlue, kGrey})) << read_text(log());

    // A click takes green: the Colors card's swatch shows it.
    click(frame_, list_left_ + kSquare + 10, list_top_ + 10);
    EXPECT_TRUE(current_becomes(kGreen)) << std::hex << current_swatch();

    // A Command click stores green into the red square.
    hold(XK_Control_L, true);
    click(frame_, list_left_ + 10, list_top_ + 10);
    hold(XK_Control_L, false);
    EXPECT_TRUE(squares_become({kGreen, kGreen, kBlue, kGrey})) << std::hex << square(0);

    // Lightness first: blue (luma 6860), the greens (10700), grey (12800).
    move_to(frame_, card_left_ + 60, list_top_ - kListTop + 14);
    button(true);
    wait_idle(frame_);
    move_to(frame_, card_left_ + 60, list_top_ - kListTop + 14 + (kLightnessFirst - 1) * kMenuItemHeight);
    wait_idle(frame_);
    button(false);
    EXPECT_TRUE(squares_become({kBlue, kGreen, kGreen, kGrey})) << read_text(log());

    // Save Color Set: Return takes the set's name in the start folder.
    card_menu(kSaveItem);
    const std::string saved_path = home_.path() + "/" + kSetName;
    // Under load the dialog may come up after the first Return: once more.
    bool written = false;
    for (int tries = 0; tries < 2 && !written; ++tries) {
        wait_idle(frame_);
        key(frame_, XK_Return);
        written = wait_until([&] { return !read_text(saved_path).empty(); }, 5);
    }
    ASSERT_TRUE(written) << read_text(log());
    EXPECT_EQ(read_text(saved_path), "ROWS 1\nCOLS 4\nWIDTH 20\nHEIGHT 20\nTEXTHEIGHT 0\nSPACING 2\n"
                                     "R: 030, G:060, B:220 HV:0.00, SV:0.00, VV:0.00 Blue\n"
                                     "R: 020, G:160, B:060 HV:0.00, SV:0.00, VV:0.00 Red\n"
                                     "R: 020, G:160, B:060 HV:0.00, SV:0.00, VV:0.00 Green\n"
                                     "R: 128, G:128, B:128 HV:0.00, SV:0.00, VV:0.00 \n");

    // Another set is opened from the menu: the saved file, edited to show
    // it is the one read, is the only set in the start folder.
    {
        std::ofstream(saved_path) << "ROWS 1\nCOLS 2\nWIDTH 20\nHEIGHT 20\nTEXTHEIGHT 0\nSPACING 2\n"
                                     "R: 30, G: 60, B: 220 Blue\nR: 200, G: 30, B: 40 Red\n";
    }
    card_menu(kOpenItem);
    // The open dialog lists the start folder's folders first, then its one
    // colour set: the first row without a folder icon that shows text, read
    // once the list is drawn whole (its rows' text may show before their
    // icons do).
    std::optional<int> row_y;
    const auto find_row = [&] {
        row_y.reset();
        for (int r = 0; r < 10 && !row_y; ++r) {
            const int y = kOpenFirstRowText + r * kOpenRowPitch;
            if (pixel(kOpenIconX, y) == kFolderIcon)
                continue;
            for (int x = kOpenListLeft + 16; x < kOpenListLeft + 180 && !row_y; ++x)
                if (pixel(x, y) < 0x606060)
                    row_y = y;
            if (!row_y)
                break;
        }
        return row_y.has_value();
    };
    ASSERT_TRUE(wait_until(find_row, 10)) << read_text(log());
    (void)settled_pixels(frame_);
    ASSERT_TRUE(find_row()) << "the list changed as it was drawn";
    // The row chosen by a click, opened by Return once the row shows the
    // choice (a double click's two halves may come too far apart on a
    // loaded machine, and a Return before the click is handled opens nothing).
    // Return waits for the Open button to show it is usable as well.
    const Box row{kOpenListLeft + 16, *row_y - 4, 164, 8};
    const Box open_button{kOpenButtonLeft, kOpenButtonTop, 60, 14};
    const std::vector<unsigned long> unchosen = Pixels(frame_, row);
    const std::vector<unsigned long> dimmed = Pixels(frame_, open_button);
    click(frame_, kOpenListLeft + 70, *row_y);
    ASSERT_TRUE(wait_until([&] { return Pixels(frame_, row) != unchosen; }, 10)) << "the row is chosen";
    ASSERT_TRUE(wait_until([&] { return Pixels(frame_, open_button) != dimmed; }, 10)) << "Open is usable";
    key(frame_, XK_Return);
    EXPECT_TRUE(squares_become({kBlue, kRed})) << read_text(log());
    EXPECT_NE(square(2), kGreen) << "the opened set has two squares";
}

} // namespace
} // namespace swatches_card_app_test
