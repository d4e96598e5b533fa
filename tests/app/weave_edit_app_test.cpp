// Weaves as a person edits them: the Weaves card, shown from the Window
// menu; Weave Mover over the preferences file's weave makes its icon and
// leaves it current, and the preview shows the twill; dragging the H Scale slider
// widens its columns, the Shaded Fiber box shades its threads, and Edit
// Weave opens dialog 4, where a bad text shows "!" and no alert until OK, a
// drag across the tie-up fills cells, and OK changes the preview; Save
// Weave lists the saved weave with its own icon in the dropped selector,
// and Get Weave Colors shows K and W in the Swatches card. What must show is
// worked out here from the weave's documented layout and the cards' places,
// not from the program.
#include <algorithm>
#include <cstring>
#include <optional>

#include "tests/app/brush_library_fixture.h"
#include "tests/app/dialog_fixture.h"
#include "tests/app/palette_fixture.h"

namespace weave_edit_app {
namespace {

using dialog_screen::Shot;
using program_test::wait_until;

// Window > Weaves (the separator after item 5 counted).
constexpr int kWeavesItem = 19;
const std::set<int> kWindowSeparators{6};
// The card's source: the preview {4, 60, 38, 194}, the H Scale slider's
// track {46, 66, 60, 150}, the Shaded Fiber box {132, 6, 152, 150}; the
// card 200 wide under an 18-row strip whose right end holds the menu marker.
constexpr int kPreviewTop = 4, kPreviewLeft = 60, kPreviewWidth = 134, kPreviewHeight = 34;
constexpr int kCardWidth = 200, kStrip = 18;
constexpr int kScaleTop = 46, kScaleBottom = 60, kScaleLeft = 66, kScaleRight = 150;
constexpr int kFiberTop = 132, kFiberLeft = 6;
// The card's menu: Edit Weave 2, Weave Mover 6.
constexpr int kEditWeaveItem = 2, kSaveWeaveItem = 3, kGetColorsItem = 4, kWeaveMoverItem = 6;
// The Current Weave box {4, 6, 38, 54}: a click drops its list of icons.
constexpr int kBoxTop = 4, kBoxLeft = 6, kBoxBottom = 38, kBoxRight = 54;
// Dialog 4: item 3 {36, 20, 56, 280}, item 4 from (36, 292), the OK
// button {300, 420, 320, 500}, the tie-up grid {40, 370, 172, 498} with
// 8 x 8 cells of (128 - 8) / 8 = 15 pixels from 8 right and 10 below it.
constexpr int kEditTop = 36, kEditLeft = 20, kLengthTop = 36, kLengthLeft = 292;
constexpr int kOkTop = 300, kOkLeft = 420, kOkBottom = 320, kOkRight = 500;
constexpr int kGridTop = 40 + 10, kGridLeft = 370 + 8, kCell = 15;

// Treadle t raises shafts t, t + 1 and t + 3 (mask 11, rotated one shaft a
// treadle): the default weave's twill.
uint8_t twill(int treadle, int shaft)
{
    const int k = ((shaft - treadle) % 8 + 8) % 8;
    return (k == 0 || k == 1 || k == 3) ? 1 : 0;
}

// The default weave as its 'WEAV' resource, big-endian in the documented
// field order: fibre 1, the kept value 3, threads 2 + 1 both ways, the four
// texts in their 1,024-byte slots, 8 shafts and treadles, the tie-up, the
// grey background, the colour alphabet and the eleven colours.
std::vector<uint8_t> default_weave_bytes()
{
    std::vector<uint8_t> b(6420, 0);
    const auto put16 = [&](size_t at, uint16_t v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
    };
    const auto put32 = [&](size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    const auto text = [&](size_t at, const char* t) { std::memcpy(&b[at], t, std::strlen(t)); };
    const uint16_t head[6] = {1, 3, 2, 1, 2, 1};
    for (size_t i = 0; i < 6; ++i)
        put16(2 * i, head[i]);
    text(12, "1-8 -> 400");
    text(1036, "K -> 400");
    text(2060, "1-8 -> 400");
    text(3084, "W -> 400");
    put16(4108, 8);
    put16(4110, 8);
    for (int t = 0; t < 8; ++t)
        for (int s = 0; s < 8; ++s)
            b[4112 + size_t(t) * 32 + size_t(s)] = twill(t, s);
    put32(5136, 0x80808080);
    text(5140, ".KWROYLGCBPM");
    const uint32_t colours[11] = {0x000000, 0xFFFFFF, 0xFF0000, 0xFF8000, 0xFFFF00, 0x80FF00,
                                  0x00FF00, 0x00FFFF, 0x0000FF, 0x8000FF, 0xFF00FF};
    for (size_t i = 0; i < 11; ++i)
        put32(5396 + 4 * i, colours[i]);
    return b;
}

// The flat weave's pixel at (x, y) of the preview, with columns `o` and rows
// `l` pixels apart: the black warp where the weft thread's treadle raises
// the warp thread's shaft, else the white weft.
uint32_t flat_pixel(int x, int y, int o, int l, const uint8_t (&tieup)[8][8])
{
    return tieup[(y / l) % 8][(x / o) % 8] != 0 ? 0x000000 : 0xFFFFFF;
}

class WeaveEditApp : public dialog_screen::DialogScreenTest {
  protected:
    void SetUp() override
    {
        DialogScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        write_weave_library();
        for (int t = 0; t < 8; ++t)
            for (int s = 0; s < 8; ++s)
                tieup_[t][s] = twill(t, s);
    }

    // The preferences file (the first weave library) holding "Twill".
    void write_weave_library()
    {
        const std::string name = "Lumarti8 Prefs.rsr";
        const std::string folder = resources();
        uint8_t counted[256] = {uint8_t(folder.size())};
        std::memcpy(counted + 1, folder.data(), folder.size());
        ASSERT_EQ(OktHSetVol(counted, 0, 0), 0) << folder;
        OktFileSpec spec;
        ASSERT_EQ(OktHGetVol(nullptr, &spec.volume, &spec.parID), 0);
        spec.name[0] = uint8_t(name.size());
        std::memcpy(spec.name + 1, name.data(), name.size());
        OktFSpCreateResFile(&spec, 0, 0, 0);
        const int16_t file = OktOpenResFile((folder + "/" + name).c_str(), kOktResReadWrite);
        ASSERT_GT(file, 0);
        OktUseResFile(file);
        const std::vector<uint8_t> bytes = default_weave_bytes();
        OktHandle weave = OktNewHandle(int32_t(bytes.size()));
        ASSERT_NE(weave, nullptr);
        std::memcpy(*weave, bytes.data(), bytes.size());
        const uint8_t weave_name[] = "\x05Twill";
        OktAddResource(weave, OktFourCC("WEAV"), 128, weave_name);
        ASSERT_EQ(OktResError(), 0);
        OktCloseResFile(file);
    }

    // The empty (white) preview's top-left: a white box of the preview's
    // size with other colours all round it.
    static std::optional<OktPoint> find_empty_preview(const Shot& s)
    {
        constexpr uint32_t kWhite = 0xFFFFFF;
        for (int y = 1; y + kPreviewHeight < s.height; ++y)
            for (int x = 1; x + kPreviewWidth < s.width; ++x) {
                if (s.at(x, y) != kWhite || s.at(x - 1, y) == kWhite || s.at(x, y - 1) == kWhite)
                    continue;
                bool box = true;
                for (int v = 0; v < kPreviewHeight && box; ++v)
                    box = s.at(x - 1, y + v) != kWhite && s.at(x + kPreviewWidth, y + v) != kWhite;
                for (int u = 0; u < kPreviewWidth && box; ++u)
                    box = s.at(x + u, y - 1) != kWhite && s.at(x + u, y + kPreviewHeight) != kWhite;
                for (int v = 0; v < kPreviewHeight && box; ++v)
                    for (int u = 0; u < kPreviewWidth && box; ++u)
                        box = s.at(x + u, y + v) == kWhite;
                if (box)
                    return OktPoint{int16_t(y), int16_t(x)};
            }
        return std::nullopt;
    }

    // Starts the program, shows the Weaves card and finds its preview.
    bool show_weaves_card()
    {
        start_program();
        if (HasFatalFailure() ||
            !choose_menu_item(frame_, program_test::kWindowMenuTitle, kWeavesItem, kWindowSeparators))
            return false;
        std::optional<OktPoint> at;
        if (!wait_until([&] { return (at = find_empty_preview(shot())).has_value(); }, 10))
            return false;
        preview_ = *at;
        card_ = OktPoint{int16_t(preview_.v - kPreviewTop), int16_t(preview_.h - kPreviewLeft)};
        return true;
    }
    // A point of the card's content, from its source coordinates.
    int card_x(int left) const { return card_.h + left; }
    int card_y(int top) const { return card_.v + top; }

    // Item `item` of the Weaves card's menu.
    void card_menu(int item) { strip_menu(frame_, card_.h + kCardWidth - 6, card_.v - kStrip / 2, item); }

    // Whether every pixel of the preview is `want` (x, y from its corner).
    template <typename Want> bool preview_is(const Shot& s, Want want) const
    {
        for (int y = 0; y < kPreviewHeight; ++y)
            for (int x = 0; x < kPreviewWidth; ++x)
                if (s.at(preview_.h + x, preview_.v + y) != want(x, y))
                    return false;
        return true;
    }
    template <typename Want> bool preview_shows(Want want, double seconds = 10)
    {
        return wait_until([&] { return preview_is(shot(), want); }, seconds);
    }

    // The column pitch the preview shows: the first run of black along its
    // top row covers the twill's first two cells.
    int shown_column_pitch()
    {
        const Shot s = shot();
        int x = 0;
        while (x < kPreviewWidth && s.at(preview_.h + x, preview_.v) == 0)
            ++x;
        return x / 2;
    }

    // Weave Mover shows the library in the mover; Done there makes the
    // weave's icon, reading the weave, which the preview then shows.
    bool choose_twill()
    {
        const Shot card = shot();
        card_menu(kWeaveMoverItem);
        if (!wait_until([&] { return shot().pixels != card.pixels; }, 10))
            return false;
        settled_pixels(frame_);
        key(frame_, XK_Return);
        return preview_shows([&](int x, int y) { return flat_pixel(x, y, 3, 3, tieup_); });
    }

    // Where a line of the dialogs' font starts in an item whose top-left is
    // (top, left).
    static OktPoint text_pen(int top, int left)
    {
        const dialog_checks::Measuring measuring{dialog_checks::Look{}};
        OktFontInfo font{};
        OktGetFontInfo(&font);
        return OktPoint{int16_t(top + font.ascent), int16_t(left)};
    }

    OktPoint preview_{}, card_{};
    uint8_t tieup_[8][8] = {};
};

TEST_F(WeaveEditApp, TheChosenWeaveFollowsTheScaleSliderAndTheFibreBox)
{
    ASSERT_TRUE(show_weaves_card());
    ASSERT_TRUE(choose_twill()) << "the twill of 3 x 3 cells";
    // Drag the H Scale slider's knob (at 3 of 1 to 20) to the right.
    const int track_y = card_y((kScaleTop + kScaleBottom) / 2);
    const Shot s = shot();
    int knob = -1;
    for (int x = card_x(kScaleLeft); x < card_x(kScaleRight) && knob < 0; ++x)
        if (s.at(x, track_y) != s.at(x + 1, track_y) && s.at(x + 1, track_y) == 0xC0C0C0)
            knob = x;
    ASSERT_GE(knob, 0) << "the end of the slider's filled part";
    move_to(frame_, knob, track_y);
    button(true);
    for (int dx = 4; dx <= 20; dx += 4) {
        move_to(frame_, knob + dx, track_y);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    button(false);
    int pitch = 0;
    ASSERT_TRUE(wait_until([&] { return (pitch = shown_column_pitch()) > 3; }, 10)) << "the columns widen";
    EXPECT_TRUE(preview_shows([&](int x, int y) { return flat_pixel(x, y, pitch, 3, tieup_); }))
        << "the twill with columns of " << pitch << " pixels";

    // The fibre box: threads and gaps of the grey background, shaded in
    // two thirds of each colour; only those colours show.
    click(frame_, card_x(kFiberLeft + 6), card_y(kFiberTop + 10));
    const auto shaded_colour = [](uint32_t c) {
        return c == 0x000000 || c == 0xFFFFFF || c == 0x808080 || c == 0x555555 || c == 0xAAAAAA;
    };
    EXPECT_TRUE(wait_until(
        [&] {
            const Shot now = shot();
            bool grey = false, all = true;
            for (int y = 0; y < kPreviewHeight; ++y)
                for (int x = 0; x < kPreviewWidth; ++x) {
                    const uint32_t c = now.at(preview_.h + x, preview_.v + y);
                    all = all && shaded_colour(c);
                    grey = grey || c == 0x808080;
                }
            return all && grey;
        },
        10))
        << "the shaded weave shows its grey gaps";
}

TEST_F(WeaveEditApp, EditWeaveShowsLengthsWaitsForOkAndChangesTheTieUp)
{
    ASSERT_TRUE(show_weaves_card());
    ASSERT_TRUE(choose_twill());
    card_menu(kEditWeaveItem);
    const std::optional<OktPoint> at = wait_for_dialog(dialog(false, 4));
    ASSERT_TRUE(at.has_value()) << "dialog 4";
    const OktPoint d = *at;
    {
        const palette_app::Box box{d.h, d.v, dialog(false, 4).width(), dialog(false, 4).height()};
        std::vector<unsigned long> seen;
        const Shot s = shot();
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                seen.push_back(s.at(box.left + x, box.top + y));
        palette_app::expect_golden(seen, box, "weave_edit_dialog.ppm");
    }
    const OktPoint length_pen = text_pen(d.v + kLengthTop, d.h + kLengthLeft);
    EXPECT_TRUE(wait_until([&] { return shows_exactly(shot(), "400", length_pen, 1); }, 5))
        << "the warp's 400 threads";

    // The warp text selected at the start: typed over, it no longer reads.
    type_text(frame_, "1-8=");
    EXPECT_TRUE(wait_until([&] { return shows_exactly(shot(), "!", length_pen, 1); }, 5)) << "\"!\" for 1-8=";
    EXPECT_TRUE(find_dialog(shot(), dialog(true, 128)) == std::nullopt) << "no alert while typing";

    // OK: the pattern alert, and the editor stays.
    click(frame_, d.h + (kOkLeft + kOkRight) / 2, d.v + (kOkTop + kOkBottom) / 2);
    ASSERT_TRUE(wait_for_dialog(dialog(true, 128)).has_value()) << "alert 128 at OK";
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !find_dialog(shot(), dialog(true, 128)); }, 10));
    ASSERT_TRUE(find_dialog(shot(), dialog(false, 4)).has_value()) << "the editor stays open";

    // A sound text again, then a drag down treadle 1's column from shaft 3
    // (lowered) to shaft 5: all three cells raised.
    click(frame_, d.h + kEditLeft + 100, d.v + kEditTop + 10);
    for (int i = 0; i < 4; ++i)
        key(frame_, XK_BackSpace);
    type_text(frame_, "1-8");
    EXPECT_TRUE(wait_until([&] { return shows_exactly(shot(), "8", length_pen, 1); }, 5));
    const auto cell_centre = [&](int treadle, int shaft) {
        return std::pair{d.h + kGridLeft + treadle * kCell + kCell / 2,
                         d.v + kGridTop + shaft * kCell + kCell / 2};
    };
    // Named, not bound: the lambda below takes them.
    const auto start = cell_centre(0, 2);
    const auto x0 = start.first, y0 = start.second;
    move_to(frame_, x0, y0);
    button(true);
    // A hand that moves on once the press has shown.
    EXPECT_TRUE(wait_until([&] { return shot().at(x0, y0) == 0; }, 5)) << "the pressed cell fills";
    for (int shaft = 3; shaft <= 5; ++shaft) {
        auto [x, y] = cell_centre(0, shaft);
        move_to(frame_, x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    button(false);
    EXPECT_TRUE(wait_until(
        [&] {
            const Shot s = shot();
            for (int shaft = 2; shaft <= 5; ++shaft) {
                auto [x, y] = cell_centre(0, shaft);
                if (s.at(x, y) != 0)
                    return false;
            }
            return true;
        },
        5))
        << "the dragged cells are filled";
    click(frame_, d.h + (kOkLeft + kOkRight) / 2, d.v + (kOkTop + kOkBottom) / 2);
    ASSERT_TRUE(wait_until([&] { return !find_dialog(shot(), dialog(false, 4)); }, 10));
    for (int shaft = 2; shaft <= 5; ++shaft)
        tieup_[0][shaft] = 1;
    // The warp now repeats after 8 threads, as it did: the preview follows
    // the new tie-up.
    EXPECT_TRUE(preview_shows([&](int x, int y) { return flat_pixel(x, y, 3, 3, tieup_); }))
        << "the preview shows the edited tie-up";
}

} // namespace
} // namespace weave_edit_app

namespace weave_edit_app {
namespace {

// Save Weave stores the shaded twill under a new name; the dropped list
// then shows it in a row of its own under the twill's, current, with an
// icon of its own: the shaded threads, not the library's flat twill. A row's highlight (0x3070C0) fills the
// cell inside its frame; the icon sits 2 pixels inside that, as high as the row less 5.
TEST_F(WeaveEditApp, SaveWeaveListsTheSavedWeaveWithItsIcon)
{
    constexpr uint32_t kHighlight = 0x3070C0;
    ASSERT_TRUE(show_weaves_card());
    ASSERT_TRUE(choose_twill());
    // Drops the list, keeps the shot, and chooses the highlighted (current)
    // row, whose corner it gives; false when the list did not drop or close.
    const auto drop_list = [&](Shot* dropped, OktPoint* current) {
        settled_pixels(frame_);
        const Shot before = shot();
        click(frame_, card_x((kBoxLeft + kBoxRight) / 2), card_y((kBoxTop + kBoxBottom) / 2));
        std::optional<OktPoint> row;
        const auto find_row = [&](const Shot& s) {
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x)
                    if (s.at(x, y) == kHighlight && before.at(x, y) != kHighlight)
                        return std::optional<OktPoint>(OktPoint{int16_t(y), int16_t(x)});
            return std::optional<OktPoint>();
        };
        if (!wait_until([&] { return (row = find_row(shot())).has_value(); }, 10))
            return false;
        settled_pixels(frame_);
        *dropped = shot();
        *current = *row;
        click(frame_, row->h + 40, row->v + 4);
        return wait_until([&] { return !find_row(shot()).has_value(); }, 10);
    };
    // The icon of a row from its corner, as its pixels.
    const auto icon = [](const Shot& s, OktPoint row, int side) {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pixels.push_back(s.at(row.h + 2 + x, row.v + 2 + y));
        return pixels;
    };
    Shot listed;
    OktPoint twill_row{};
    ASSERT_TRUE(drop_list(&listed, &twill_row)) << "the list did not drop and close";

    click(frame_, card_x(kFiberLeft + 6), card_y(kFiberTop + 10));
    ASSERT_TRUE(wait_until(
        [&] {
            const Shot now = shot();
            for (int y = 0; y < kPreviewHeight; ++y)
                for (int x = 0; x < kPreviewWidth; ++x)
                    if (now.at(preview_.h + x, preview_.v + y) == 0x808080)
                        return true;
            return false;
        },
        10))
        << "the weave is not shaded";
    card_menu(kSaveWeaveItem);
    ASSERT_TRUE(wait_for_dialog(dialog(false, 5)).has_value()) << "dialog 5";
    type_text(frame_, "mine");
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !find_dialog(shot(), dialog(false, 5)); }, 10)) << "dialog 5 stays";

    OktPoint saved_row{};
    ASSERT_TRUE(drop_list(&listed, &saved_row)) << "the list did not drop and close";
    EXPECT_EQ(saved_row.h, twill_row.h);
    ASSERT_GT(saved_row.v, twill_row.v + 5) << "the saved weave is not current in a row under the twill";
    const int side = saved_row.v - twill_row.v - 5;
    const std::vector<uint32_t> twill_icon = icon(listed, twill_row, side),
                                saved_icon = icon(listed, saved_row, side);
    // Both show threads (dark pixels), and the shaded one other pixels.
    const auto dark = [](const std::vector<uint32_t>& p) {
        return std::count_if(p.begin(), p.end(),
                             [](uint32_t c) { return (c >> 16) < 0x40 && (c & 0xFF) < 0x40; });
    };
    EXPECT_GT(dark(twill_icon), side);
    EXPECT_GT(dark(saved_icon), side) << "the saved weave's row shows no icon";
    size_t differ = 0;
    for (size_t i = 0; i < twill_icon.size(); ++i)
        differ += twill_icon[i] != saved_icon[i] ? 1 : 0;
    EXPECT_GT(differ, twill_icon.size() / 4) << "the saved weave's icon is the flat twill's";
}

// Get Weave Colors makes a colour set of the twill's colours, in the order
// its colour texts name them: K (black) for the warp, W (white) for the
// weft. The Swatches card, opened from the Window menu (the first choice
// hides the closed card of the standard layout, the second shows it open),
// shows the new set's 32 x 32 squares from its list's corner; Show Names
// (the card menu's twelfth item, under two separators) lists them in rows
// of 16 pixels, the square at the left and its name right of it.
TEST_F(WeaveEditApp, GetWeaveColorsShowsKAndWInTheSwatchesCard)
{
    constexpr int kSwatchesItem = 9, kShowNamesItem = 12, kSquare = 32, kRow = 16;
    ASSERT_TRUE(show_weaves_card());
    ASSERT_TRUE(choose_twill());
    for (int i = 0; i < 2; ++i) {
        settled_pixels(frame_);
        const Shot before = shot();
        ASSERT_TRUE(
            choose_menu_item(frame_, program_test::kWindowMenuTitle, kSwatchesItem, kWindowSeparators));
        ASSERT_TRUE(wait_until([&] { return shot().pixels != before.pixels; }, 10));
    }
    settled_pixels(frame_);
    card_menu(kGetColorsItem);
    // K's black square, the first, a cell less the 1-pixel spacing: the
    // list's frame line covers its first row and column, W's white square
    // stands right of it, and no row below it.
    std::optional<OktPoint> black;
    const auto find_black = [&](const Shot& s) {
        constexpr int kShown = kSquare - 2;
        for (int y = 0; y + kSquare <= s.height; ++y)
            for (int x = 0; x + kSquare <= s.width; ++x) {
                bool square = true;
                for (int v = 0; v < kShown && square; ++v)
                    for (int u = 0; u < kShown && square; ++u)
                        square = s.at(x + u, y + v) == 0;
                for (int n = 0; n < kShown && square; ++n)
                    square = s.at(x + kShown, y + n) == 0xFFFFFF && s.at(x + n, y + kShown) == 0xFFFFFF;
                if (square)
                    return std::optional<OktPoint>(OktPoint{int16_t(y), int16_t(x)});
            }
        return std::optional<OktPoint>();
    };
    ASSERT_TRUE(wait_until([&] { return (black = find_black(shot())).has_value(); }, 10))
        << "the Swatches card shows no black square beside a white one";

    // The Swatches card's strip lies 18 pixels above its content, whose
    // list is 28 pixels down and 4 in; its marker at the right end of the
    // 200-pixel card.
    constexpr int kListTop = 28, kListLeft = 4;
    const int list_top = black->v - 1, list_left = black->h - 1;
    strip_menu(frame_, list_left - kListLeft + kCardWidth - 6, list_top - kListTop - kStrip / 2,
               kShowNamesItem, 2);

    const auto name_shows = [&](int row, const char* name) {
        const Shot s = shot();
        const palette_app::Box area{list_left + kSquare + 1, list_top + row * kRow + 1, 80, kRow - 1};
        return brush_library_app::shows_text(s.reader(), area, name);
    };
    EXPECT_TRUE(wait_until([&] { return name_shows(0, "K") && name_shows(1, "W"); }, 10))
        << "the rows do not name K and W";
    EXPECT_FALSE(name_shows(0, "W") || name_shows(1, "K"));
}

} // namespace
} // namespace weave_edit_app
