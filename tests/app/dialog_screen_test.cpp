// The program's dialogs on the X server as a person sees them: File > New
// shows every item of dialog 9 where its resource puts it, takes typing
// through XTest and shows it, reports the memory the canvas takes by the
// New dialog's formula, and says why it refuses a text that is no number
// and a size it cannot make; its paper swatch opens the colour picker, which
// shows its items too. The other dialogs the menus open show their items.
// What must show comes from the compiled resources and from texts the test
// draws itself in the same font (dialog_fixture.h).
#include <set>
#include <string>

#include "tests/app/dialog_fixture.h"

namespace dialog_screen {
namespace {

using dialog_checks::offset;
using dialog_checks::text_shows;
using dialog_checks::text_width;

// Dialog 9's items (the New dialog), alert 6 (the program's messages) and
// the layer's colour picker.
constexpr int16_t kNewDialog = 9;
constexpr int16_t kMessageAlert = 6;
constexpr int16_t kColorPicker = 1640;
enum : int16_t {
    kOk = 1,
    kWidth = 3,
    kWidthUnit = 6,
    kHeightUnit = 7,
    kResolutionUnit = 8,
    kPicture = 12,
    kMovie = 13,
    kPaper = 16,
    kSizeGroup = 17,
    kKindGroup = 19,
};
constexpr uint32_t kShadow = 0x808080; // the etched frame's shaded line

class NewDialogScreen : public DialogScreenTest {
  protected:
    OktRect item(int16_t number) const
    {
        return offset(dialog(false, kNewDialog).items[size_t(number - 1)].rect, at_);
    }
    static OktFontInfo font()
    {
        const dialog_checks::Measuring measuring;
        OktFontInfo f{};
        OktGetFontInfo(&f);
        return f;
    }
    // Where a group box's caption is drawn: 8 pixels in, its middle on the
    // box's top edge.
    OktPoint caption_pen(int16_t group) const
    {
        const OktRect box = item(group);
        const OktFontInfo f = font();
        return OktPoint{int16_t(box.top + (f.ascent - f.descent) / 2), int16_t(box.left + 8)};
    }
    // The size caption once the live check has drawn it.
    bool caption_reads(const std::string& text)
    {
        return wait_until([&] { return shows_exactly(shot(), text, caption_pen(kSizeGroup)); }, 5);
    }
    void type(const std::string& text) { type_text(frame_, text); }
    void tab() { key(frame_, XK_Tab); }

    OktPoint at_{};
};

TEST_F(NewDialogScreen, ShowsEveryItemTakesTypingReportsTheSizeAndSaysWhyItRefuses)
{
    start_program();
    command_key(frame_, XK_n);
    const Dialog& d = dialog(false, kNewDialog);
    const std::optional<OktPoint> found = wait_for_dialog(d);
    ASSERT_TRUE(found) << "the New dialog never showed";
    at_ = *found;
    // Centred, its top half-way down the free space below the menu bar.
    const Shot first = shot();
    EXPECT_EQ(at_.h, (first.width - d.width()) / 2);
    EXPECT_EQ(at_.v,
              program_test::kMenuBarHeight + (first.height - program_test::kMenuBarHeight - d.height()) / 2);

    // The layer's items and the title, then what the program draws: the unit
    // pop-ups in their box with the unit chosen, the paper swatch, the
    // etched group boxes with their captions on their top edges.
    expect_none(program_faults(d, at_));
    const struct {
        int16_t item;
        const char* unit;
    } popups[] = {{kWidthUnit, "pixels"}, {kHeightUnit, "pixels"}, {kResolutionUnit, "pixels per inch"}};
    for (const auto& p : popups) {
        const OktRect r = item(p.item);
        EXPECT_TRUE(dialog_checks::frame_shows(first.reader(),
                                               {r.top, r.left, int16_t(r.bottom - 1), int16_t(r.right - 1)}))
            << "pop-up " << p.item;
        EXPECT_TRUE(
            text_shows(first.reader(),
                       {int16_t(r.top + 2), int16_t(r.left + 2), int16_t(r.bottom - 2), int16_t(r.right - 2)},
                       text_width(p.unit)))
            << "pop-up " << p.item << " shows " << p.unit;
    }
    OktRect swatch = item(kPaper);
    OktInsetRect(&swatch, 1, 1);
    EXPECT_TRUE(dialog_checks::frame_shows(first.reader(), swatch));
    EXPECT_EQ(first.at((swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2), 0xFFFFFFu)
        << "white paper";
    for (const int16_t group : {kSizeGroup, kKindGroup}) {
        const OktRect box = item(group);
        int shaded = 0;
        for (int v = box.top + 12; v < box.bottom - 1; ++v)
            shaded += first.at(box.left, v) == kShadow && first.at(box.right - 1, v) == kShadow;
        EXPECT_EQ(shaded, box.bottom - 1 - box.top - 12) << "group " << group << "'s sides";
    }
    EXPECT_TRUE(shows_exactly(first, "Image size: 2MB", caption_pen(kSizeGroup))) << "640 x 480 pixels";
    EXPECT_TRUE(shows_exactly(first, "Kind", caption_pen(kKindGroup)));
    // "Image" is chosen: its radio's box, the 13 pixels at the item's left,
    // holds the dot the other's lacks.
    const auto box_ink = [&](int16_t radio) {
        const OktRect r = item(radio);
        const int top = r.top + (r.bottom - r.top - 13) / 2;
        int n = 0;
        for (int v = top + 3; v < top + 10; ++v)
            for (int h = r.left + 3; h < r.left + 10; ++h)
                n += dialog_checks::ink(first.at(h, v), dialog_checks::Ink::kBlack);
        return n;
    };
    EXPECT_GT(box_ink(kPicture), 4);
    EXPECT_EQ(box_ink(kMovie), 0);

    // The width field opens with its text selected: typing replaces it and
    // shows, and the estimate follows (1200 x 480 x 4 bytes: 3MB).
    type("1200");
    tab();
    const OktPoint width_pen{int16_t(item(kWidth).top + font().ascent), item(kWidth).left};
    EXPECT_TRUE(wait_until([&] { return shows_exactly(shot(), "1200", width_pen, 0); }, 5))
        << "the typed width shows";
    EXPECT_TRUE(caption_reads("Image size: 3MB"));

    // 2000 x 1500 pixels are 12,000,000 bytes: 12 and the MB string; 512 x
    // 511 pixels are below 0x40000: ceil(4 x 261632 / 1024) = 1022 and K.
    // Tab goes round height, resolution, frames and back to the width.
    type("1500");
    tab();
    tab();
    tab();
    type("2000");
    EXPECT_TRUE(caption_reads("Image size: 12MB"));
    tab();
    type("511");
    tab();
    tab();
    tab();
    type("512");
    EXPECT_TRUE(caption_reads("Image size: 1022K"));

    // A width that is no number: no estimate, and OK says why in the
    // message alert; the dialog stays.
    tab();
    tab();
    tab();
    tab();
    type("abc");
    EXPECT_TRUE(caption_reads("Image size: "));
    key(frame_, XK_Return);
    const Dialog& alert = dialog(true, kMessageAlert);
    const std::optional<OktPoint> alert_at = wait_for_dialog(alert);
    ASSERT_TRUE(alert_at) << "OK did not say why it refused \"abc\"";
    expect_none(program_faults(alert, *alert_at));
    const OktRect message = offset(alert.items[1].rect, *alert_at);
    EXPECT_TRUE(shows_exactly(shot(), "Please enter a real number.",
                              OktPoint{int16_t(message.top + font().ascent), message.left}));
    key(frame_, XK_Return);
    EXPECT_TRUE(wait_until([&] { return !find_dialog(shot(), alert); }, 5));
    EXPECT_EQ(find_dialog(shot(), d), std::optional<OktPoint>(at_)) << "the New dialog stays";

    // A size it cannot make dims OK and says so; no small size shows.
    for (int i = 0; i < 3; ++i)
        key(frame_, XK_BackSpace);
    type("99999999");
    EXPECT_TRUE(caption_reads("Width and height must be 1 to 16382 pixels."));
    OktRect ok_face = item(kOk);
    OktInsetRect(&ok_face, 2, 2);
    const Shot dimmed = shot();
    EXPECT_TRUE(text_shows(dimmed.reader(), ok_face, text_width("OK")));
    EXPECT_FALSE(text_shows(dimmed.reader(), ok_face, text_width("OK"), dialog_checks::Ink::kBlack))
        << "OK is dimmed";

    // The paper swatch opens the colour picker.
    click(frame_, (swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2);
    const Dialog& picker = dialog(false, kColorPicker);
    const std::optional<OktPoint> picker_at = wait_for_dialog(picker);
    ASSERT_TRUE(picker_at) << "the colour picker never showed";
    expect_none(program_faults(picker, *picker_at));
    key(frame_, XK_Escape);
    EXPECT_TRUE(wait_until([&] { return !find_dialog(shot(), picker); }, 5));
    key(frame_, XK_Escape);
    EXPECT_TRUE(wait_until([&] { return !find_dialog(shot(), d); }, 5)) << "Cancel closes the New dialog";
}

using MenuDialogs = DialogScreenTest;

// The dialogs a person reaches from the menus: each shows every item of its
// resource, the program's own drawing in each user item included, and goes
// away with its Cancel or its OK.
TEST_F(MenuDialogs, ShowEveryItem)
{
    start_program();
    const std::set<int> file_separators{6, 11, 16, 19, 23};
    const std::set<int> movie_separators{7, 10};
    constexpr size_t kFile = 1, kMovie = 8;
    constexpr int kPreferences = 20, kScripts = 11;
    // The brush tracking page draws in font 3 at 9 points.
    const auto look_at = [&](bool alert, int16_t id, KeySym answer, const dialog_checks::Look& look = {}) {
        const Dialog& d = dialog(alert, id);
        SCOPED_TRACE(d.name());
        const std::optional<OktPoint> at = wait_for_dialog(d);
        ASSERT_TRUE(at) << "it never showed";
        expect_none(program_faults(d, *at, look));
        key(frame_, answer);
        EXPECT_TRUE(wait_until([&] { return !find_dialog(shot(), d); }, 5)) << "it did not go away";
    };
    ASSERT_TRUE(choose_submenu_item(kFile, kPreferences, file_separators, 2)); // Brush Tracking…
    look_at(false, 20, XK_Escape, {3, 9});
    ASSERT_TRUE(choose_submenu_item(kFile, kPreferences, file_separators, 1)); // General…
    look_at(false, 21, XK_Escape);
    ASSERT_TRUE(choose_submenu_item(kFile, kPreferences, file_separators, 5)); // Shapes…
    look_at(false, 309, XK_Escape);
    ASSERT_TRUE(choose_submenu_item(kMovie, kScripts, movie_separators, 1)); // Playback Script…
    look_at(false, 57, XK_Escape);
    ASSERT_TRUE(choose_submenu_item(kMovie, kScripts, movie_separators, 3)); // Script Options…
    look_at(false, 135, XK_Escape);
}

} // namespace
} // namespace dialog_screen
