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
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const Shot open = settled_shot();
        Box list = changed(closed, open, below_box());
        if (list.width <= kBoxSide * 2)
            return std::nullopt;
        const int column = list.left + list.width / 2;
        for (int y = list.top; y < list.bottom(); ++y)
            if (open.at(column, y) == kHighlight)
                return std::make_pair(list, y);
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
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        key(frame_, XK_Return);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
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

    Box box_{};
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

} // namespace
} // namespace gradation_library_app_test
