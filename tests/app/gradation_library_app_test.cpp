// The gradation library as a painter uses it, on a new picture, through the
// Gradients card's title menu (opened by its marker once the card's palette
// is dragged up by its title bar). Save Gradient… with "Deep Sea" chosen
// asks a name in its dialog; typed and confirmed, the gradation is stored
// under that name in the library (the preferences file beside the program,
// read back here), the box still shows Deep Sea, and the dropped list's
// current row names it. What the box must show comes from the shipped
// colours of Deep Sea (every one bluer than it is red); the rows' names are
// found by the test's own drawing of them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/okt_resfile.h"
#include "tests/app/card_menu_fixture.h"
#include "tests/app/custom_palette_fixture.h"
#include "tests/app/floating_palette_fixture.h"

namespace gradation_library_app_test {
namespace {

using dialog_screen::Shot;
using palette_app::Box;
using program_test::read_text;
using program_test::wait_until;

// Window > Gradients (a separator at 6).
constexpr int kGradientsItem = 17;
const std::set<int> kWindowSeparators{6};
// The card's selector box: a 32 x 32 picture inside a one-pixel frame of
// this colour, at {6, 6} of the card, whose content stands 19 rows below
// its palette's top (the frame, the 17-pixel strip and the line under it)
// and 1 column right of its left.
constexpr uint32_t kBoxFrame = 0x7F9DB9;
constexpr int kBoxSide = 34, kPicture = 32;
constexpr int kBoxFromPaletteTop = 19 + 6, kBoxFromPaletteLeft = 1 + 6;
// Where the card's palette is dragged to by its title bar, so that its
// title menu opens below the marker.
constexpr int kRaisedTitle = 200;
// The drop-down list: rows 21 pixels apart, the current one highlighted.
constexpr int kRowPitch = 21;
constexpr uint32_t kHighlight = 0x3070C0;
// The shipped order: Two-Point, Black and White, Sunset, Rainbow, Deep Sea.
constexpr int kDeepSeaRow = 4;
// The card's title menu: 4 Save Gradient….
constexpr int kSaveItem = 4;
// The name dialog.
constexpr int16_t kNameDialog = 173;
// The title menu's 3 Edit Gradient…, its dialog, and inside the dialog's bar
// item (3) the bar: 7 to 192 across, 16 to 32 down; position p lies at
// column 7 + round(p x 184).
constexpr int kEditItem = 3;
constexpr int16_t kEditorDialog = 32;
constexpr int kBarLeft = 7, kBarTop = 16, kBarRight = 192, kBarBottom = 32;
// A marker under the bar: 7 pixels square from 4 rows up into the bar, filled
// with this while its node is selected.
constexpr uint32_t kSelectedFill = 0x606060;
constexpr OktResType kGradationType = OktFourCC("QWRA");
// Typed as a person types it, in small letters.
const std::string kSavedName = "my sea";

// The part of a shot inside `b`, each pixel turned by `look`.
template <class Look> Shot crop(const Shot& s, const Box& b, Look look)
{
    Shot part;
    part.width = b.width;
    part.height = b.height;
    for (int v = b.top; v < b.bottom(); ++v)
        for (int h = b.left; h < b.right(); ++h)
            part.pixels.push_back(look(s.at(h, v)));
    return part;
}

// The bytes of the gradation named `name` in a library file, read from the
// file's bytes; nothing when the file or the gradation is not there.
std::optional<std::vector<uint8_t>> gradation_in_file(const std::string& path, const std::string& name)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    OktResFileModel model;
    if (bytes.empty() || OktParseResFile(bytes.data(), bytes.size(), model) != OktResFileStatus::Ok)
        return std::nullopt;
    for (const OktResItem& item : model.items)
        if (item.type == kGradationType && item.name == name)
            return item.data;
    return std::nullopt;
}

class GradationLibraryApp : public custom_palette_screen::CustomPaletteScreen {
  protected:
    std::string library_path() const { return resources() + "/Lumarti8 Prefs.rsr"; }
    std::string log() const { return home_.path() + "/program.log"; }

    // The lowest selector box inside `area` of the shot.
    static std::optional<Box> find_box(const Shot& s, const Box& area)
    {
        std::optional<Box> found;
        for (int y = area.top; y + kBoxSide <= area.bottom(); ++y)
            for (int x = area.left; x + kBoxSide <= area.right(); ++x)
                if (s.at(x, y) == kBoxFrame && s.at(x + kBoxSide - 1, y) == kBoxFrame &&
                    s.at(x, y + kBoxSide - 1) == kBoxFrame &&
                    s.at(x + kBoxSide - 1, y + kBoxSide - 1) == kBoxFrame &&
                    s.at(x + kBoxSide / 2, y) == kBoxFrame && s.at(x, y + kBoxSide / 2) == kBoxFrame &&
                    s.at(x + 1, y + 1) != kBoxFrame)
                    found = Box{x, y, kBoxSide, kBoxSide};
        return found;
    }
    // The bounds of what differs between two shots inside `area`.
    static Box changed(const Shot& a, const Shot& b, const Box& area)
    {
        int left = area.right(), top = area.bottom(), right = -1, bottom = -1;
        for (int v = area.top; v < area.bottom(); ++v)
            for (int h = area.left; h < area.right(); ++h)
                if (a.at(h, v) != b.at(h, v)) {
                    left = std::min(left, h);
                    top = std::min(top, v);
                    right = std::max(right, h);
                    bottom = std::max(bottom, v);
                }
        return right < 0 ? Box{0, 0, 0, 0} : Box{left, top, right - left + 1, bottom - top + 1};
    }
    static Box whole(const Shot& s) { return Box{0, 0, s.width, s.height}; }
    // Where the list drops: below the box, clear of the picture at the
    // screen's left (whose selection's outline moves).
    Box below_box() const
    {
        return Box{box_.left - 100, box_.bottom(), palette_app::kScreenWidth - (box_.left - 100), 400};
    }
    Shot settled_shot()
    {
        settled_pixels(frame_);
        return shot();
    }
    // The box's picture less its outermost pixels.
    Box picture() const { return Box{box_.left + 2, box_.top + 2, kPicture - 2, kPicture - 2}; }
    // The card's title strip, from its box.
    Box strip() const
    {
        return Box{box_.left - kBoxFromPaletteLeft, box_.top - kBoxFromPaletteTop,
                   floating_app::kFloatingWidth, 1 + 17 + 1};
    }
    // Most of the box's picture is bluer than it is red.
    bool box_is_bluish()
    {
        const Shot s = shot();
        const Box p = picture();
        int bluish = 0;
        for (int v = p.top; v < p.bottom(); ++v)
            for (int h = p.left; h < p.right(); ++h) {
                const uint32_t c = s.at(h, v);
                bluish += int(c & 0xFF) > int(c >> 16 & 0xFF) + 30 ? 1 : 0;
            }
        return bluish > p.width * p.height * 9 / 10;
    }

    // Window > Gradients shows the card; its box is the one that appeared.
    bool show_card()
    {
        const Shot before = shot();
        if (!choose_menu_item(frame_, program_test::kWindowMenuTitle, kGradientsItem, kWindowSeparators))
            return false;
        std::optional<Box> box;
        if (!wait_until(
                [&] { return (box = find_box(shot(), changed(before, shot(), whole(before)))).has_value(); },
                10))
            return false;
        box_ = *box;
        return true;
    }
    // The card's palette dragged up by its title bar.
    bool raise_card()
    {
        const int title_y = strip().top - palette_app::kTitle / 2;
        const int x = strip().left + 100;
        move_to(frame_, x, title_y);
        button(true);
        for (int step = 1; step <= 8; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            move_to(frame_, x, title_y - (title_y - kRaisedTitle) * step / 8);
        }
        button(false);
        // The box about where the drag took it (the palette may settle a
        // little off the pointer).
        const Box area{box_.left - 4, box_.top + kRaisedTitle - title_y - 30, kBoxSide + 8, kBoxSide + 60};
        std::optional<Box> box;
        if (!wait_until([&] { return (box = find_box(shot(), area)).has_value(); }, 10))
            return false;
        box_ = *box;
        return true;
    }
    // Drops the list down; its bounds on the screen and the top of its
    // highlighted row, or nothing when it did not drop.
    std::optional<std::pair<Box, int>> drop_list()
    {
        const Shot closed = settled_shot();
        click(frame_, picture().left + 10, picture().top + 10);
        if (!wait_until([&] { return changed(closed, shot(), below_box()).width > kBoxSide * 2; }, 10))
            return std::nullopt;
        wait_idle(frame_);
        const Shot open = settled_shot();
        Box list = changed(closed, open, below_box());
        if (list.width <= kBoxSide * 2)
            return std::nullopt;
        // The highlighted row: the first that is mostly highlight. What else
        // changed beside the list (a palette redrawn as it lost the front)
        // widens the changed bounds, so no one column is sure to cross it.
        for (int y = list.top; y < list.bottom(); ++y) {
            int lit = 0;
            for (int x = list.left; x < list.right(); ++x)
                lit += open.at(x, y) == kHighlight ? 1 : 0;
            if (lit > kBoxSide * 2)
                return std::make_pair(list, y);
        }
        return std::nullopt;
    }
    // Item `item` of the card's title menu, chosen as a person does: the
    // button held on the marker at the right end of the card's strip, where
    // the menu pops up with its first item under the pointer (its items a
    // line of the menu font and 4 rows apart, its right end at the screen's
    // edge), and released on the item once it is highlighted.
    bool choose_card_menu_item(int item)
    {
        return card_menu::choose_item(hands(), strip().local(3, 186, 15, 197), item);
    }
    card_menu::Hands hands()
    {
        return {[this](int x, int y) { move_to(frame_, x, y); }, [this](bool down) { button(down); },
                [this] { return shot(); }};
    }

    // A new picture, then the Gradients card shown and its palette raised.
    void open_picture_and_card()
    {
        start_program();
        if (HasFatalFailure())
            return;
        command_key(frame_, XK_n);
        wait_idle(frame_);
        key(frame_, XK_Return);
        wait_idle(frame_);
        ASSERT_TRUE(show_card()) << "no selector box on the Gradients card\n" << read_text(log());
        ASSERT_TRUE(raise_card()) << "the card's palette did not move up";
    }
    // Names the gradation in the name dialog: what is typed replaces the
    // name standing selected there.
    void name_in_dialog(const std::string& name)
    {
        ASSERT_TRUE(wait_for_dialog(dialog(false, kNameDialog)).has_value()) << "no name dialog";
        type_text(frame_, name);
        key(frame_, XK_Return);
        ASSERT_TRUE(wait_until([&] { return !find_dialog(shot(), dialog(false, kNameDialog)); }, 10));
    }
    // Dropped again, the list shows `name` on the current row: light text
    // on the highlight, so looked for in the inverse of the red.
    bool current_row_reads(const std::string& name)
    {
        const std::optional<std::pair<Box, int>> list = drop_list();
        if (!list)
            return false;
        const Box row{list->first.left, list->second - 4, list->first.width, kRowPitch + 8};
        const auto inverse_red = [](uint32_t c) { return (0xFF - (c >> 16 & 0xFF)) * 0x010101u; };
        return wait_until([&] { return find_text(crop(shot(), row, inverse_red), name).has_value(); }, 10,
                          200);
    }

    // ---- The gradation editor
    // Edit Gradient… chosen from the card; the editor's bar found on the screen.
    void open_editor()
    {
        ASSERT_TRUE(choose_card_menu_item(kEditItem)) << "Edit Gradient… could not be chosen";
        const std::optional<OktPoint> at = wait_for_dialog(dialog(false, kEditorDialog));
        ASSERT_TRUE(at.has_value()) << "dialog 32 did not show\n" << read_text(log());
        editor_ = *at;
        const OktRect bar = item_rect(3);
        bar_ = Box{bar.left + kBarLeft, bar.top + kBarTop, kBarRight - kBarLeft, kBarBottom - kBarTop};
    }
    OktRect item_rect(int16_t number) const
    {
        const OktRect r = dialog(false, kEditorDialog).items[size_t(number - 1)].rect;
        return OktRect{int16_t(r.top + editor_.v), int16_t(r.left + editor_.h), int16_t(r.bottom + editor_.v),
                       int16_t(r.right + editor_.h)};
    }
    void click_item(int16_t number)
    {
        const OktRect r = item_rect(number);
        click(frame_, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The screen column of position p (0..1) along the bar.
    int column_of(double p) const { return bar_.left + int(p * (bar_.width - 1) + 0.5); }
    // The grey level of the bar at p, on a row clear of the markers' stems.
    int bar_grey(double p) { return int(shot().at(column_of(p), bar_.top + 3) & 0xFF); }
    bool bar_grey_near(double p, double level, double within = 2.5)
    {
        return wait_until([&] { return std::abs(bar_grey(p) - level) <= within; }, 5);
    }
    // Whether the marker of the node at p is filled as the selected one.
    bool marker_selected(double p) { return shot().at(column_of(p), bar_.bottom() - 1) == kSelectedFill; }
    // A press on the marker of the node at p, dragged to q (or let go there).
    void drag_marker(double p, double q)
    {
        move_to(frame_, column_of(p), bar_.bottom());
        button(true);
        for (int step = 1; step <= 6; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            move_to(frame_, column_of(p + (q - p) * step / 6), bar_.bottom());
        }
        button(false);
    }
    // The dialog's content against a golden picture looked at, each channel
    // within the one level the bar's dithered mixes may round either way.
    void expect_editor_golden(const std::string& name)
    {
        const Box content{editor_.h, editor_.v, dialog(false, kEditorDialog).width(),
                          dialog(false, kEditorDialog).height()};
        const Shot s = settled_shot();
        std::vector<unsigned long> seen;
        for (int v = content.top; v < content.bottom(); ++v)
            for (int h = content.left; h < content.right(); ++h)
                seen.push_back(s.at(h, v));
        if (std::getenv("LUMARTI_UPDATE_GOLDEN") != nullptr)
            palette_app::expect_golden(seen, content, name);
        const std::vector<unsigned long> want = palette_app::golden_pixels(content, name);
        ASSERT_EQ(want.size(), seen.size()) << name;
        size_t differ = 0;
        for (size_t i = 0; i < seen.size(); ++i)
            for (int shift : {0, 8, 16})
                if (std::abs(int(want[i] >> shift & 0xFF) - int(seen[i] >> shift & 0xFF)) > 1) {
                    ++differ;
                    break;
                }
        EXPECT_EQ(differ, 0u) << name;
    }
    // Whether the editor's item shows `text` somewhere inside it.
    bool item_shows(int16_t number, const std::string& text)
    {
        const OktRect r = item_rect(number);
        const Box area{r.left, r.top, r.right - r.left, r.bottom - r.top};
        return wait_until(
            [&] { return find_text(crop(shot(), area, [](uint32_t c) { return c; }), text).has_value(); }, 5);
    }
    bool editor_gone()
    {
        return wait_until([&] { return !find_dialog(shot(), dialog(false, kEditorDialog)); }, 10);
    }

    Box box_{};
    OktPoint editor_{};
    Box bar_{};
};

TEST_F(GradationLibraryApp, SaveGradientStoresTheChosenGradationAndListsIt)
{
    open_picture_and_card();
    if (HasFatalFailure())
        return;
    // Deep Sea chosen from the dropped list.
    const std::optional<std::pair<Box, int>> shipped = drop_list();
    ASSERT_TRUE(shipped.has_value()) << "the list did not drop down with a highlighted row";
    click(frame_, shipped->first.left + shipped->first.width / 2,
          shipped->second + kDeepSeaRow * kRowPitch + kRowPitch / 2);
    ASSERT_TRUE(wait_until([&] { return box_is_bluish(); }, 10)) << "the box does not show Deep Sea";
    const std::optional<std::vector<uint8_t>> deep_sea = gradation_in_file(library_path(), "Deep Sea");
    ASSERT_TRUE(deep_sea.has_value()) << "no Deep Sea in " << library_path();
    EXPECT_FALSE(gradation_in_file(library_path(), kSavedName).has_value());

    ASSERT_TRUE(choose_card_menu_item(kSaveItem)) << "Save Gradient… could not be chosen";
    name_in_dialog(kSavedName);
    if (HasFatalFailure())
        return;
    std::optional<std::vector<uint8_t>> saved;
    ASSERT_TRUE(
        wait_until([&] { return (saved = gradation_in_file(library_path(), kSavedName)).has_value(); }, 10))
        << "nothing stored under the name";
    EXPECT_EQ(saved->size(), deep_sea->size()) << "the stored gradation is not Deep Sea";
    EXPECT_TRUE(box_is_bluish()) << "the current gradation changed";
    EXPECT_TRUE(current_row_reads(kSavedName)) << "the highlighted row does not name the saved gradation";
}

// Edit Gradient… shows the current gradation (the two-point one, white, the
// secondary colour, to black) on its bar: a click on the bar adds a node of
// the colour there, selected; dragged along, the colours run to it from both
// ends; the arrow keys move it a pixel at a time; Delete takes it away again
// and Tab selects the first node; with Alt held a click adds a node of the
// primary colour, which selecting a node made that node's colour. What the
// bar must show is worked out from the two colours and the node's place.
TEST_F(GradationLibraryApp, EditGradientAddsDragsAndDeletesNodes)
{
    open_picture_and_card();
    if (HasFatalFailure())
        return;
    open_editor();
    if (HasFatalFailure())
        return;
    expect_editor_golden("gradation_editor.ppm");
    EXPECT_TRUE(bar_grey_near(0.0, 255, 0)) << "white first";
    EXPECT_TRUE(bar_grey_near(1.0, 0, 0)) << "black last";
    EXPECT_TRUE(bar_grey_near(0.5, 127.5, 1)) << "straight between them";

    // A node added at a quarter takes the colour there (255 x 3/4).
    click(frame_, column_of(0.25), bar_.top + 8);
    EXPECT_TRUE(wait_until([&] { return marker_selected(0.25); }, 5)) << "no selected marker at a quarter";
    // Dragged to three quarters: from white to it at the middle, 2/3 of the way.
    drag_marker(0.25, 0.75);
    EXPECT_TRUE(wait_until([&] { return marker_selected(0.75); }, 5)) << "the marker did not follow";
    EXPECT_FALSE(marker_selected(0.25));
    EXPECT_TRUE(bar_grey_near(0.5, 255 - (255 - 191.25) * 2 / 3)) << bar_grey(0.5);
    EXPECT_TRUE(bar_grey_near(0.875, 191.25 / 2)) << bar_grey(0.875);

    // Each right arrow moves it one pixel of the bar.
    for (int i = 0; i < 3; ++i)
        key(frame_, XK_Right);
    EXPECT_TRUE(
        wait_until([&] { return shot().at(column_of(0.75) + 3, bar_.bottom() - 1) == kSelectedFill; }, 5))
        << "the arrows did not move the node 3 pixels";
    key(frame_, XK_Delete);
    EXPECT_TRUE(bar_grey_near(0.5, 127.5, 1)) << "the node is gone: " << bar_grey(0.5);
    EXPECT_FALSE(marker_selected(0.75));
    key(frame_, XK_Tab);
    EXPECT_TRUE(wait_until([&] { return marker_selected(0.0); }, 5)) << "Tab selects the first node";

    // With Alt (the option key) held a click adds a node of the primary
    // colour instead of the colour there: white, the colour of the node
    // selected last, which became the current colour.
    XSetInputFocus(display_, frame_, RevertToParent, CurrentTime);
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Alt_L), True, CurrentTime);
    wait_idle(frame_);
    click(frame_, column_of(0.5), bar_.top + 8);
    wait_idle(frame_);
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Alt_L), False, CurrentTime);
    XSync(display_, False);
    EXPECT_TRUE(bar_grey_near(0.5, 255, 0)) << bar_grey(0.5);
    EXPECT_TRUE(bar_grey_near(0.75, 127.5, 1.5)) << bar_grey(0.75);
    click_item(1);
    EXPECT_TRUE(editor_gone());
}

// With Straight off the colours ease in and out of each node (a quarter of
// the way gives 0.15625 of the change); the slider sets the selected node's
// bias (at its left end 3.0: from biases 0 and 3.0, t^3 of the change); a segment's
// midpoint marker shows the colour-mode pop-up, whose choice it then reads.
// Cancel puts the gradation back as it was.
TEST_F(GradationLibraryApp, EditGradientBiasesNodesAndCancelPutsThemBack)
{
    open_picture_and_card();
    if (HasFatalFailure())
        return;
    open_editor();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(bar_grey_near(0.25, 255 * 0.75)) << "straight: " << bar_grey(0.25);
    click_item(7);
    EXPECT_TRUE(bar_grey_near(0.25, 255 * (1 - 0.15625))) << "eased: " << bar_grey(0.25);

    // The last node selected (its colour, black, becomes the current colour
    // it already is).
    drag_marker(1.0, 1.0);
    ASSERT_TRUE(wait_until([&] { return marker_selected(1.0); }, 5));
    const OktRect slider = item_rect(4);
    // The track's first pixel, past the left arrow box (the frame's height + 1 wide).
    click(frame_, slider.left + 1 + (slider.bottom - slider.top - 5) + 2,
          (slider.top + slider.bottom) / 2 - 1);
    const double t = 0.25, biased = t * t * t; // biases 0 and 3.0
    EXPECT_TRUE(bar_grey_near(0.25, 255 * (1 - biased), 4)) << "biased: " << bar_grey(0.25);

    // The first segment's midpoint marker, above the bar at a quarter.
    click(frame_, column_of(0.5), bar_.top - 11);
    const OktRect popup = item_rect(6);
    ASSERT_TRUE(item_shows(6, "RGB")) << "the pop-up shows the segment's mode";
    move_to(frame_, (popup.left + popup.right) / 2, (popup.top + popup.bottom) / 2);
    button(true);
    const int line = dialog_checks::line_height() + 4;
    wait_idle(frame_);
    move_to(frame_, (popup.left + popup.right) / 2, (popup.top + popup.bottom) / 2 + line / 2);
    wait_idle(frame_);
    move_to(frame_, (popup.left + popup.right) / 2, (popup.top + popup.bottom) / 2 + line);
    wait_idle(frame_);
    button(false);
    EXPECT_TRUE(item_shows(6, "Hue Rising")) << "the pop-up reads the mode chosen";

    click_item(2);
    ASSERT_TRUE(editor_gone());
    open_editor();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(bar_grey_near(0.25, 255 * 0.75)) << "straight again: " << bar_grey(0.25);
    click_item(2);
    EXPECT_TRUE(editor_gone());
}

} // namespace
} // namespace gradation_library_app_test
