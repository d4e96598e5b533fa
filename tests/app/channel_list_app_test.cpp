// The Channels palette as a person uses it: shown from the Window menu below
// the Layers card, the composite's row; two masks made with the card's New
// Channel (each shown as it is made) and a layer's layer mask; the list
// against a golden picture looked at by hand; an eye that hides one mask and
// leaves the other over the canvas in its colour; a click that makes a row
// current; a double click that opens the mask's attributes, whose new name
// shows in the row and goes with Undo; a control-click that opens the
// channel menu. Every check reads the screen.
#include "tests/app/layers_list_fixture.h"
#include "tests/app/palette_fixture.h"

namespace layers_list_app {

namespace {

constexpr uint32_t kPaper = 0xC08040;
constexpr size_t kLayersMenu = 6, kWindowMenu = 9;
constexpr int kNewLayerItem = 1, kLayerMaskItem = 21;
constexpr int kChannelsItem = 14;
// The Layers menu's separators before Layer Mask, and the Window menu's.
const std::set<int> kLayersSeparators = {6, 12, 20};
const std::set<int> kWindowSeparators = {6};
// The card's title menu arrow: right of the list, in the strip above it.
constexpr int kMenuArrowRight = 12, kMenuArrowUp = 12;
// The menu's items, and a column of its right margin (beside the arrow).
constexpr int kMenuItemHeight = 19, kMenuMarginRight = 20, kMenuLeftOutside = 200;
// A new mask's overlay: red (0xFF0000) at half opacity, where its values
// (0 in a new mask) are not full: each channel half way from the picture's.
constexpr unsigned long kOneOverlay = 0xDF4020, kTwoOverlays = 0xEF2010;

class ChannelListApp : public LayersListProgram {
  protected:
    // The Channels list: the next black frame line across the list's width
    // below the Layers list.
    std::optional<Rect> find_channels()
    {
        for (int y = list_->top + 190; y < list_->top + 400; ++y) {
            const std::vector<unsigned long> line = pixels(frame_, list_->left, y, kListWidth - 20, 2);
            bool frame_line = true;
            for (int x = 0; x < kListWidth - 20 && frame_line; ++x)
                frame_line = (line[size_t(x)] & 0xFFFFFF) == 0;
            if (frame_line && (line[size_t(kListWidth - 20 + 30)] & 0xFFFFFF) != 0)
                return Rect{list_->left, y, kListWidth, 190};
        }
        return std::nullopt;
    }
    // The Channels list with its composite row lit: the standard layout
    // shows the card open below the Layers card; otherwise Window > Channels
    // until it shows (a choice that hides the card comes first when it was
    // shown closed). Each choice is looked at once it has changed the frame,
    // so that the list it hides is not taken for the one it shows.
    bool show_channels()
    {
        const auto lit_list = [&] { return (channels_ = find_channels()).has_value() && row_lit(0); };
        if (wait_until(lit_list, 3))
            return true;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::vector<unsigned long> before = frame_pixels(frame_);
            if (!choose_menu_item(frame_, kWindowMenu, kChannelsItem, kWindowSeparators))
                return false;
            wait_for_change(frame_, before, 10);
            if (wait_until(lit_list, 3))
                return true;
        }
        return false;
    }
    Rect channel_row(int row) const { return layers_row_rect(*channels_, row); }
    bool row_lit(int row)
    {
        const Rect r = channel_row(row);
        return count(Rect{r.left + 60, r.top + 4, 60, r.height - 8},
                     [](unsigned long v) { return v == kHighlight; }) > 60u * size_t(r.height - 8) / 2;
    }
    size_t dark_in_name(int row)
    {
        const Rect r = channel_row(row);
        return count(Rect{r.left + 60, r.top + 4, 100, r.height - 8}, dark);
    }
    // Item `item` of the card's title menu, pressed on its arrow and let go
    // on the item: the item's line counted from 1 without the separators,
    // below `separators` separator lines of 8 pixels. The menu opens with its
    // first item at the arrow, or higher when the screen ends below it: its
    // top is the black frame line found going up its right margin from the
    // arrow, while the pointer is left of it.
    void card_menu(int item, int separators = 0)
    {
        const int x = channels_->left + channels_->width + kMenuArrowRight, y = channels_->top - kMenuArrowUp;
        move_to(frame_, x, y);
        button(true);
        wait_idle(frame_);
        // Left of the menu no item is lit, so the first black line is its frame.
        move_to(frame_, x - kMenuLeftOutside, y + 3);
        wait_idle(frame_);
        int first = y + 3;
        for (int v = y + 3; v > program_test::kMenuBarHeight; --v)
            if ((pixels(frame_, x + kMenuMarginRight, v, 1, 1)[0] & 0xFFFFFF) == 0) {
                first = v + 1 + kMenuItemHeight / 2;
                break;
            }
        move_to(frame_, x - 60, first + (item - 1) * kMenuItemHeight + separators * 8);
        wait_idle(frame_);
        button(false);
    }
    // The canvas colour in the middle of the document window.
    unsigned long canvas_middle() { return canvas_centre(); }
    // The first item of the submenu of item `item` of menu `title`: the
    // button held from the title down to the item, right into the submenu
    // that opens beside it at the same height, let go there.
    bool choose_first_submenu_item(size_t title, int item, const std::set<int>& separators)
    {
        const std::vector<std::pair<int, int>> titles = menu_titles(frame_);
        if (title >= titles.size())
            return false;
        const int column = titles[title].first + 2;
        const auto highlight_at = [&](int x, int* top, int* height) {
            return menu_highlight_in_column(frame_, x, top, height);
        };
        move_to(frame_, (titles[title].first + titles[title].second) / 2, program_test::kMenuBarHeight / 2);
        button(true);
        move_to(frame_, column, program_test::kMenuBarHeight + 4);
        int top = 0, line = 0;
        if (!wait_until([&] { return highlight_at(column, &top, &line) && line >= 10; }, 10)) {
            button(false);
            return false;
        }
        int y = top;
        for (int i = 1; i < item; ++i)
            y += separators.count(i) ? 8 : line;
        move_to(frame_, column, y + line / 2);
        int at = 0, height = 0;
        if (!wait_until([&] { return highlight_at(column, &at, &height) && at == y; }, 10)) {
            button(false);
            return false;
        }
        // Along the item's line past the menu's right edge, into the submenu.
        for (int x = column; x < column + 400; x += 20)
            move_to(frame_, x, y + line / 2);
        wait_idle(frame_);
        button(false);
        return true;
    }
    // The box's pixels once they stop changing.
    std::vector<unsigned long> settled(const Rect& r)
    {
        std::vector<unsigned long> last = pixels(frame_, r.left, r.top, r.width, r.height);
        for (int tries = 0; tries < 40; ++tries) {
            wait_idle(frame_);
            std::vector<unsigned long> now = pixels(frame_, r.left, r.top, r.width, r.height);
            if (now == last)
                break;
            last = std::move(now);
        }
        for (unsigned long& v : last)
            v &= 0xFFFFFF;
        return last;
    }

    std::optional<Rect> channels_;
};

bool near(unsigned long a, unsigned long b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

TEST_F(ChannelListApp, MasksShownPickedRenamedAndTheChannelMenu)
{
    ASSERT_TRUE(start_with_document(kPaper)) << program_test::read_text(home_.path() + "/program.log");
    ASSERT_TRUE(show_channels());
    // The composite alone, current (lit), the row below it empty.
    EXPECT_TRUE(row_lit(0));
    EXPECT_EQ(dark_in_name(1), 0u);

    // A layer with a layer mask, then two masks made from the card's menu:
    // each new mask is shown and current; the canvas takes the overlay.
    ASSERT_TRUE(choose_menu_item(frame_, kLayersMenu, kNewLayerItem, kLayersSeparators));
    ASSERT_TRUE(choose_first_submenu_item(kLayersMenu, kLayerMaskItem, kLayersSeparators));
    ASSERT_TRUE(wait_until([&] { return dark_in_name(1) > 10; }, 10)); // "Layer 1 Layer Mask"
    card_menu(1);
    ASSERT_TRUE(wait_until([&] { return row_lit(2); }, 10));
    // One mask at half opacity over white: half way to red.
    EXPECT_TRUE(wait_until([&] { return near(canvas_middle(), kOneOverlay, 3); }, 10))
        << std::hex << canvas_middle();
    card_menu(1);
    ASSERT_TRUE(wait_until([&] { return row_lit(3); }, 10));
    // Both shown: the second overlay over the first.
    EXPECT_TRUE(wait_until([&] { return near(canvas_middle(), kTwoOverlays, 3); }, 10))
        << std::hex << canvas_middle();

    // The eye of the first mask hides it: one overlay again.
    const Rect first = channel_row(2);
    click(frame_, first.left + 9, first.top + first.height / 2);
    EXPECT_TRUE(wait_until([&] { return near(canvas_middle(), kOneOverlay, 3); }, 10))
        << std::hex << canvas_middle();
    // The list: composite, layer mask, a hidden mask, the shown current one.
    const Rect shown{channels_->left, channels_->top, channels_->width, 4 * kRowHeight + 2};
    palette_app::expect_golden(settled(shown),
                               palette_app::Box{shown.left, shown.top, shown.width, shown.height},
                               "channels_two_masks.ppm");

    // A click on the first mask's name makes it current; selecting a hidden
    // document mask shows it alone: the other document mask is hidden and the
    // picture with it, the mask's values (0) in grey.
    click(frame_, first.left + 110, first.top + first.height / 2);
    ASSERT_TRUE(wait_until([&] { return row_lit(2) && !row_lit(3); }, 10));
    EXPECT_TRUE(wait_until([&] { return canvas_middle() == 0x000000; }, 10)) << std::hex << canvas_middle();

    // A double click opens its attributes; a name typed over the selected
    // one and OK show in its row.
    const std::vector<unsigned long> screen = frame_pixels(frame_);
    const Rect name{first.left + 60, first.top + 4, 100, first.height - 8};
    move_to(frame_, canvas_->left + 10, canvas_->top + 10);
    wait_idle(frame_);
    const std::vector<unsigned long> named = pixels(frame_, name.left, name.top, name.width, name.height);
    click(frame_, first.left + 110, first.top + first.height / 2, 2);
    ASSERT_TRUE(wait_for_change(frame_, screen, 10));
    type_text(frame_, "sky");
    key(frame_, XK_Return);
    // Off the list, where no tip covers the rows.
    move_to(frame_, canvas_->left + 10, canvas_->top + 10);
    ASSERT_TRUE(wait_until(
        [&] { return pixels(frame_, name.left, name.top, name.width, name.height) != named; }, 10));
    // Undo (Ctrl+Z) gives the old name back.
    command_key(frame_, XK_z);
    EXPECT_TRUE(wait_until(
        [&] { return pixels(frame_, name.left, name.top, name.width, name.height) == named; }, 10));

    // A control-click (the right button) opens the channel menu with its
    // top-left at the click (the band just right of and below the click
    // changes), and selects nothing.
    const Rect second = channel_row(3);
    const int menu_x = second.left + 110, menu_y = second.top + second.height / 2;
    const Rect beside{menu_x + 4, menu_y + 4, 60, 30};
    const std::vector<unsigned long> before_menu = settled(beside);
    move_to(frame_, menu_x, menu_y);
    for (const Bool down : {True, False}) {
        XTestFakeButtonEvent(display_, 3, down, CurrentTime);
        XSync(display_, False);
    }
    EXPECT_TRUE(wait_until([&] { return settled(beside) != before_menu; }, 10));
    key(frame_, XK_Escape);
    EXPECT_TRUE(wait_until([&] { return row_lit(2) && !row_lit(3); }, 10));
}

// Color Mask from the card's menu (its ninth line, below one separator): Cancel
// leaves no channel; OK makes a new mask channel, current in the list; Undo
// takes it away again.
TEST_F(ChannelListApp, ColorMaskMakesANewCurrentMaskChannel)
{
    constexpr int kColorMaskLine = 9, kSeparatorsAbove = 1;
    ASSERT_TRUE(start_with_document(kPaper)) << program_test::read_text(home_.path() + "/program.log");
    ASSERT_TRUE(show_channels());
    ASSERT_EQ(dark_in_name(1), 0u);
    // The dialog comes up over the middle of the frame: the box there
    // changes and then holds still; the answer puts the box back.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, frame_, &attributes);
    const Rect middle{attributes.width / 2 - 100, attributes.height / 2 - 40, 200, 80};
    const auto run_color_mask = [&](KeySym answer) {
        const std::vector<unsigned long> before = settled(middle);
        card_menu(kColorMaskLine, kSeparatorsAbove);
        std::vector<unsigned long> up;
        if (!wait_until([&] { return (up = settled(middle)) != before && settled(middle) == up; }, 10))
            return false;
        key(frame_, answer);
        return wait_until([&] { return settled(middle) == before; }, 10);
    };
    ASSERT_TRUE(run_color_mask(XK_Escape)) << "no Color Mask dialog";
    EXPECT_TRUE(wait_until([&] { return row_lit(0); }, 10));
    wait_idle(frame_);
    EXPECT_EQ(dark_in_name(1), 0u) << "a cancelled Color Mask left a channel";

    ASSERT_TRUE(run_color_mask(XK_Return));
    // The new row is lit, its name in white letters on the highlight.
    const auto white_in_name = [&](int row) {
        const Rect r = channel_row(row);
        return count(Rect{r.left + 60, r.top + 4, 100, r.height - 8},
                     [](unsigned long v) { return (v & 0xFFFFFF) == 0xFFFFFF; });
    };
    EXPECT_TRUE(wait_until([&] { return row_lit(1) && !row_lit(0) && white_in_name(1) > 10; }, 10))
        << "no new mask channel, current";
    command_key(frame_, XK_z);
    EXPECT_TRUE(wait_until([&] { return row_lit(0) && !row_lit(1) && dark_in_name(1) == 0; }, 10))
        << "Undo left the mask channel";
}

} // namespace

} // namespace layers_list_app
