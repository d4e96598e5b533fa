// The brush library as a person uses it, with a second library laid beside
// the shipped one before the program starts: the Brushes palette's menu opens
// "Open Brush Library", which lists both libraries, and a double-click on
// the second makes its category current; a shipped variant list looks as a
// person last checked it with the second library beside it; a stroke of an eraser across a painted
// stroke gives the paper back where the view puts the pointer's path. Where
// things stand comes from the dialog's resource, the palette's source and
// the view transform; names are found by drawing them in the test's own
// screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/brush_library_fixture.h"
#include "tests/app/canvas_fixture.h"
#include "tests/app/dialog_fixture.h"
#include "tests/app/palette_fixture.h"

namespace brush_library_app_test {
namespace {

using namespace brush_library_app;
using program_test::read_text;
using program_test::wait_until;

constexpr int16_t kLibraryDialog = 541;
constexpr size_t kListItem = 2; // the third item: the list of libraries
constexpr int kListRowHeight = 16;

bool has_dark_pixels(const Reader& at, const Box& b)
{
    return !dark_only_within(at, b, b.left, b.top, 0, 0);
}

// The dialog found on the screen by its frame, as the dialog tests find it.
struct DialogFinding : dialog_screen::DialogScreenTest {
    using DialogScreenTest::find_dialog;
};

class BrushLibraryApp : public BrushPicking<program_test::CanvasProgram> {
  protected:
    // Starts the program beside the second library and waits for the
    // palette to name a variant.
    void start_beside_second_library()
    {
        lay_second_library(resources());
        log_ = home_.path() + "/program.log";
        pid_ = start({}, home_.path(), log_);
        frame_ = wait_for_ready_frame(30);
        ASSERT_NE(frame_, 0u) << read_text(log_);
        ASSERT_TRUE(wait_until([&] { return has_dark_pixels(seen(frame_), kLabelBottom); }, 20))
            << "no variant named beside the drop-downs" << read_text(log_);
    }
    dialog_screen::Shot dialog_shot()
    {
        const program_test::ScreenRect r = whole_frame();
        const std::vector<unsigned long> raw = pixels(frame_, 0, 0, r.width(), r.height());
        return dialog_screen::Shot{r.width(), r.height(), std::vector<uint32_t>(raw.begin(), raw.end())};
    }
    // The library dialog as its resource gives it.
    dialog_checks::Dialog library_dialog()
    {
        for (const dialog_checks::Dialog& d :
             dialog_checks::read_dialogs(std::string(LUMARTI_RUNTIME_DIR) + "/LumartiIntl.rsr"))
            if (!d.alert && d.id == kLibraryDialog)
                return d;
        ADD_FAILURE() << "no DLOG " << kLibraryDialog;
        return {};
    }
    // Presses on the palette's menu marker, moves onto the first item (which
    // the menu puts under the pointer) and releases there once it is lit.
    bool choose_first_palette_menu_item()
    {
        const int x = kMenuMarker.centre_h(), y = kMenuMarker.centre_v();
        move_to(frame_, x, y);
        button(true);
        // A release where the press was leaves the menu open: the pointer
        // moves on once the menu shows.
        const auto lit = [&] { return (seen(frame_)(x + 12, y + 3) & 0xFFFFFF) == 0; };
        const bool shown = wait_until(lit, 10);
        move_to(frame_, x + 12, y + 3);
        const bool still = shown && wait_until(lit, 2);
        button(false);
        return still;
    }

    const HeadlessScreen headless_;
};

TEST_F(BrushLibraryApp, TheSecondLibraryIsListedAndOpensOnADoubleClick)
{
    ASSERT_NO_FATAL_FAILURE(start_beside_second_library());
    EXPECT_FALSE(shows_text(seen(frame_), kLabelTop, kSecondCategory))
        << "the second library is current already";

    ASSERT_TRUE(choose_first_palette_menu_item()) << "the palette's menu did not open under the pointer";
    const dialog_checks::Dialog d = library_dialog();
    std::optional<OktPoint> at;
    ASSERT_TRUE(
        wait_until([&] { return (at = DialogFinding::find_dialog(dialog_shot(), d)).has_value(); }, 10))
        << "no \"Open Brush Library\" dialog";
    ASSERT_GT(d.items.size(), kListItem);
    const OktRect list = d.items[kListItem].rect;
    // The rows of the list, counted from its top, left of its scroll bar;
    // names sort by their bytes.
    const auto row = [&](int n) {
        return Box{at->h + list.left, at->v + list.top + n * kListRowHeight, list.right - list.left - 15,
                   kListRowHeight};
    };
    EXPECT_TRUE(wait_until([&] { return shows_text(seen(frame_), row(0), kShippedLibrary); }, 5))
        << "the shipped library is not listed first";
    EXPECT_TRUE(shows_text(seen(frame_), row(1), kSecondLibrary))
        << "the second library is not listed second";
    EXPECT_FALSE(has_dark_pixels(seen(frame_), row(2))) << "a third library";

    click(frame_, row(1).left + 40, row(1).centre_v(), 2);
    EXPECT_TRUE(wait_until([&] { return !DialogFinding::find_dialog(dialog_shot(), d).has_value(); }, 10))
        << "the dialog stayed";
    EXPECT_TRUE(label_names(frame_, kLabelTop, kSecondCategory))
        << "the label does not name the second library's category";
    EXPECT_FALSE(shows_text(seen(frame_), kLabelTop, kCopiedCategory));
}

// The shipped library's Blenders variant list, dropped down, as a person
// last checked it: a second library beside the shipped one changes nothing
// of it.
TEST_F(BrushLibraryApp, TheShippedVariantListIsUnchangedByASecondLibrary)
{
    ASSERT_NO_FATAL_FAILURE(start_beside_second_library());
    ASSERT_NO_FATAL_FAILURE(pick(frame_, kCategoryBox, "Blenders"));
    ASSERT_TRUE(label_names(frame_, kLabelTop, "Blenders"));
    ASSERT_GE(drop_down_row(frame_, kVariantBox, "Hard Smear"), 0) << "the variant list does not drop down";
    // Away from the palette, where no tip names what the pointer rests on.
    move_to(frame_, 100, 600);
    const Box pop_up = pop_up_of(kVariantBox);
    std::vector<unsigned long> last;
    wait_until(
        [&] {
            std::vector<unsigned long> now =
                pixels(frame_, pop_up.left, pop_up.top, pop_up.width, pop_up.height);
            for (unsigned long& v : now)
                v &= 0xFFFFFF;
            const bool same = now == last;
            last = std::move(now);
            return same;
        },
        5, 100);
    palette_app::expect_golden(last, pop_up, "brushes_variant_list.ppm");
}

// A white document; a stroke of "Pens / Flat Marker" across it, then one of
// "Erasers / Eraser" across that.
TEST_F(BrushLibraryApp, AnEraserStrokeGivesThePaperBack)
{
    constexpr int kWidth = 300, kHeight = 200;
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    const program_test::ViewPrediction view{kWidth, kHeight, 1.0};
    const program_test::ScreenRect canvas = expect_view(view, "opened");
    ASSERT_EQ(canvas.width(), kWidth) << "the whole picture shows";
    ASSERT_EQ(canvas.height(), kHeight);
    ASSERT_TRUE(bring_palettes_back(frame_)) << "the palettes did not come back";

    ASSERT_NO_FATAL_FAILURE(choose(frame_, "Pens", "Flat Marker"));
    const int y = canvas.top + kHeight / 2, x = canvas.left + kWidth / 2;
    drag(canvas.left + 40, y, canvas.right - 40, y, 16);
    // The stroke's middle, well inside its ends, is painted.
    const program_test::ScreenRect middle{x - 4, y - 1, x + 5, y + 2};
    ASSERT_TRUE(
        wait_until([&] { return dark_pixels(settled(), middle) == middle.width() * middle.height(); }, 10))
        << dark_pixels(settled(), middle) << " of " << middle.width() * middle.height() << " painted";

    ASSERT_NO_FATAL_FAILURE(choose(frame_, "Erasers", "Eraser"));
    drag(x, canvas.top + 20, x, canvas.bottom - 20, 16);
    // Where the eraser crossed the stroke the paper is back; the stroke
    // stays painted away from the eraser's path.
    const auto erased = [&](const program_test::Shot& s) {
        for (int py = y - 1; py <= y + 1; ++py)
            for (int px = x - 1; px <= x + 1; ++px)
                if (s.at(px, py) != paper_)
                    return false;
        return true;
    };
    EXPECT_TRUE(wait_until([&] { return erased(settled()); }, 10))
        << "the crossed pixels are not paper white";
    const program_test::ScreenRect left_of{canvas.left + 60, y - 1, canvas.left + 70, y + 2};
    EXPECT_EQ(dark_pixels(settled(), left_of), left_of.width() * left_of.height())
        << "the eraser reached too far";
    EXPECT_EQ(read_text(log_).find("alert"), std::string::npos) << read_text(log_);
}

} // namespace
} // namespace brush_library_app_test
