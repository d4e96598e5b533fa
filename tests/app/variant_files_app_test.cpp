// The variant file commands through a person's hands, on a copy of the
// shipped library: a variant saved under a new name is still listed once the
// program starts again; Restore Default Variant puts back the size its
// definition gives; Copy Variant lists the copy in the category its dialog's
// pop-up names; Delete Variant, once its question is answered, takes it off
// the list; a variant picked while a script records is recorded once.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/variant_files_fixture.h"

namespace variant_files_app_test {
namespace {

using namespace variant_files_app;
namespace fs = std::filesystem;

// The shipped library starts in Airbrushes on its first variant; the
// category has four variants, so a fifth, named last in the order of names,
// takes row 4 of its list; Chalk has three, so the copy takes row 3 of its
// own. The categories stand in the order of their names, the first not
// current (Blenders) first in the copy dialog's pop-up, Chalk one below it
// and third in the category list.
constexpr int kNewRow = 4;
constexpr int kCopyRow = 3;
constexpr char kCopyCategory[] = "Chalk";
constexpr int kCopyInPopUp = 1;
constexpr int kCopyCategoryRow = 2;
constexpr char kNewName[] = "zmist";
// The copy dialog's pop-up (its item 4) and the script token naming a variant.
constexpr int kPopUpLeft = 182, kPopUpTop = 16, kPopUpRight = 324, kPopUpBottom = 38;
constexpr int kVariantToken = 4;

class VariantFilesApp : public VariantFilesProgramTest {
  protected:
    void quit()
    {
        command_key(frame_, XK_q);
        EXPECT_EQ(wait_exit(pid(), 10), 0) << program_test::read_text(home_.path() + "/program.log");
    }
    pid_t pid() const { return *running_.begin(); }
    // Starts the program and waits for the palette to name a variant.
    void start_with_library()
    {
        start_program();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(wait_until([&] { return has_text(Pixels(kLabelBottom)); }, 20))
            << "no variant named beside the drop-downs";
    }
};

TEST_F(VariantFilesApp, SaveRestoreCopyAndDelete)
{
    ASSERT_NO_FATAL_FAILURE(start_with_library());

    // A new size, then the definition's size back.
    const Box value = palette_app::size_value_box();
    const std::vector<unsigned long> defined = Settled(value);
    const Box track = palette_app::size_slider_track();
    click(frame_, track.left + 12, track.centre_v());
    ASSERT_TRUE(WaitForChange(value, defined)) << "the size did not change";
    ASSERT_TRUE(brushes_menu(kRestoreDefaultVariant));
    EXPECT_TRUE(wait_until([&] { return Pixels(value) == defined; }, 10))
        << "the size is not the definition's";

    // Saved under a new name: the label names it, the library holds it.
    const std::vector<unsigned long> label = Settled(kLabelBottom);
    ASSERT_TRUE(brushes_menu(kSaveVariant));
    const dialog_checks::Dialog& save = dialog(false, 27);
    ASSERT_TRUE(wait_for_dialog(save).has_value()) << "no Save Variant dialog";
    type_text(frame_, kNewName);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_gone(save));
    EXPECT_TRUE(WaitForChange(kLabelBottom, label)) << "the label still names the old variant";
    EXPECT_TRUE(fs::exists(library() + "/Airbrushes/" + kNewName + ".xml"));
    quit();

    // Started again on the same folders: listed, and picked.
    ASSERT_NO_FATAL_FAILURE(start_with_library());
    EXPECT_TRUE(listed(kVariantBox, kNewRow, kNewRow)) << "the saved variant is not listed";

    // Copied to Chalk through the dialog's pop-up.
    ASSERT_TRUE(brushes_menu(kCopyVariant));
    const dialog_checks::Dialog& copy = dialog(false, 151);
    const std::optional<OktPoint> at = wait_for_dialog(copy);
    ASSERT_TRUE(at.has_value()) << "no Copy Variant dialog";
    const std::optional<Band> lit =
        press_pop_up(at->h + (kPopUpLeft + kPopUpRight) / 2, at->v + (kPopUpTop + kPopUpBottom) / 2,
                     at->h + 100, at->h + 340);
    ASSERT_TRUE(lit.has_value()) << "the pop-up did not open";
    ASSERT_TRUE(release_on(lit->left, lit->top + kCopyInPopUp * lit->height + lit->height / 2));
    wait_idle(frame_);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_gone(copy));
    EXPECT_TRUE(wait_until(
        [&] { return fs::exists(library() + "/" + kCopyCategory + "/" + kNewName + ".xml"); }, 10));

    // Deleted once the question is answered with its Delete button.
    ASSERT_TRUE(brushes_menu(kDeleteVariant));
    const dialog_checks::Dialog& question = dialog(true, 31);
    ASSERT_TRUE(wait_for_dialog(question).has_value()) << "no question before deleting";
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_gone(question));
    EXPECT_FALSE(listed(kVariantBox, kNewRow, 0)) << "the deleted variant is still listed";
    EXPECT_FALSE(fs::exists(library() + "/Airbrushes/" + kNewName + ".xml"));

    // The copy is listed in Chalk, whose list shows once the label names
    // another variant.
    const std::vector<unsigned long> variant_before = Pixels(kLabelBottom);
    const Box categories = drop_down(kCategoryBox);
    pick_row(categories, kCopyCategoryRow);
    EXPECT_TRUE(wait_until(
        [&] {
            const std::vector<unsigned long> now = Pixels(kLabelBottom);
            return now != variant_before && has_text(now);
        },
        10));
    EXPECT_TRUE(listed(kVariantBox, kCopyRow, 0)) << "the copy is not listed in Chalk";
    quit();
}

TEST_F(VariantFilesApp, APickWhileRecordingIsRecordedOnce)
{
    // The Movie menu's Scripts submenu (its item 11, after separators 7 and
    // 10): Record Script, then Stop Recording, its second item.
    const auto record = [&] { return choose_submenu_item(8, 11, {7, 10}, 2); };
    ASSERT_NO_FATAL_FAILURE(start_with_library());
    ASSERT_TRUE(record());
    const std::vector<unsigned long> label = Settled(kLabelBottom);
    pick_row(drop_down(kVariantBox), 2);
    ASSERT_TRUE(WaitForChange(kLabelBottom, label)) << "the pick did not change the variant";
    ASSERT_TRUE(record());
    // The name dialog stands at the screen's top-left, its name selected.
    ASSERT_TRUE(wait_until(
        [&] { return (pixels(frame_, 30, 55, 1, 1)[0] & 0xFFFFFF) != palette_app::kDesktop; }, 10));
    wait_idle(frame_);
    type_text(frame_, "pick");
    key(frame_, XK_Return);

    // The recording names the variant current when it started, then the
    // one picked, once.
    const std::string file = resources() + "/Lumarti8 Scripts.ssd";
    std::optional<std::vector<StoredToken>> tokens;
    ASSERT_TRUE(wait_until([&] { return (tokens = read_recorded_script(file, "pick")).has_value(); }, 10));
    std::vector<std::string> named;
    for (const StoredToken& token : *tokens)
        if (token.id == kVariantToken)
            named.push_back(token.bytes);
    ASSERT_EQ(named.size(), 2u);
    const auto names = [](const std::string& bytes, const std::string& name) {
        return bytes.find(std::string(1, char(name.size())) + name) != std::string::npos;
    };
    EXPECT_TRUE(names(named[0], "Airbrush"));
    EXPECT_TRUE(names(named[1], "Pixel Spray"));
}

} // namespace
} // namespace variant_files_app_test
