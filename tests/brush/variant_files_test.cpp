// The variant file commands on a small library: when the automatic save
// writes a changed copy, what each command writes, replaces and deletes,
// the name dialog's rules, the limits, and that a failed write loses
// nothing.
#include "brush/variant_files.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/build_state.h"
#include "brush/variant_files_internal.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_input.h"
#include "platform/okt_menus.h"
#include "platform/okt_windows.h"
#include "script/recording.h"
#include "shell/settings_resources.h"
#include "tests/brush/variant_files_fixture.h"
#include "tests/platform/window_test_support.h"
#include "tests/raster/undo/undo_fixture.h"

namespace variant_files_test {
namespace {

using variant_files_fixture::Counted;
using variant_files_fixture::text_of;
using variant_files_fixture::VariantLibrary;
using window_test::Script;

// ---- Typed names

struct TypedNameCase {
    const char* text;
    TypedName verdict;
};

// The cases sit on both sides of each limit: 0 characters is kEmpty, 1 and 23 are acceptable, 24
// is kTooLong. Moving either limit by one changes at least one verdict here.
TEST(TypedNames, AcceptOneTo23Characters)
{
    const TypedNameCase cases[] = {
        {"", TypedName::kEmpty},
        {"a", TypedName::kAcceptable},
        {"12345678901234567890123", TypedName::kAcceptable},
        {"123456789012345678901234", TypedName::kTooLong},
    };
    // EXPECT rather than ASSERT, so one wrong verdict does not hide the others; the quoted text in
    // the failure tells which case it was.
    for (const TypedNameCase& c : cases)
        EXPECT_EQ(typed_name_verdict(Counted(c.text)), c.verdict) << '"' << c.text << '"';
}

// The replacement is made in place and covers each slash, not just the first: the 10 characters of
// "Ink/Wash/2" stay 10, with dashes at the same positions.
TEST(TypedNames, SlashesBecomeDashes)
{
    Counted name("Ink/Wash/2");
    slashes_to_dashes(name.bytes);
    EXPECT_EQ(text_of(name), "Ink-Wash-2");
}

// ---- Keys for the dialogs

std::function<void()> key(uint8_t code, uint8_t character)
{
    // Nothing is posted when key() is called; the returned step posts the press and then the
    // release when a Script plays it. The capture is by value because both parameters are gone by
    // then.
    return [=] {
        OktHeadlessPostKey(code, character, 0, true);
        OktHeadlessPostKey(code, character, 0, false);
    };
}
std::function<void()> type(const std::string& text)
{
    // The string is copied into the step, since the argument is usually a temporary that dies
    // before the script plays. Key code 0 is posted with each character, so the text field has to
    // work from the character alone.
    return [text] {
        for (char c : text) {
            OktHeadlessPostKey(0, uint8_t(c), 0, true);
            OktHeadlessPostKey(0, uint8_t(c), 0, false);
        }
    };
}
std::function<void()> erase(int count)
{
    // key() builds a step and the trailing () runs it at once, so one script entry posts `count`
    // backspaces. The count has to match the characters then in the field.
    return [count] {
        for (int i = 0; i < count; ++i)
            key(kOktKeyBackspace, 8)();
    };
}
const std::function<void()> kReturn = key(kOktKeyReturn, '\r');
const std::function<void()> kEscape = key(kOktKeyEscape, 0x1B);

OktDialogRecord* front_dialog()
{
    // The cast does not check what kind of window is in front, so the result is meaningful only
    // where a dialog is expected there. With no window it stays null, which is what the callers
    // test for.
    return static_cast<OktDialogRecord*>(OktFrontWindow());
}

// ---- The automatic save

class AutomaticSave : public VariantLibrary {};

// What decides the save is whether the dab is built for the current fields, not whether those
// fields differ from the definition. The test takes both halves in turn: changed but not built,
// then built but unchanged.
TEST_F(AutomaticSave, WritesAChangedCopyOnlyForABuiltDab)
{
    // The starting state the rest depends on: Fine is current at index 1 (indexes count from 1)
    // and its dab is built. Without the last assertion, the missing file below could have another
    // cause.
    ASSERT_EQ(current_variant_text(), "Fine");
    ASSERT_EQ(current_variant_index, 1);
    ASSERT_FALSE(brush_needs_rebuild());

    // A size change the dab was not built for: nothing is written.
    current_variant.radius = 9.0f;
    ASSERT_TRUE(brush_needs_rebuild());
    save_current_variant_changes();
    EXPECT_FALSE(exists("Pens", "c_Fine.xml"));

    // Built again at the definition's size: written though nothing differs.
    current_variant.radius = 5.0f;
    // Putting the radius back to 5 is followed by a real build, where 0 means success, so the dab
    // and the fields agree again before the save.
    ASSERT_EQ(build_current_dab(false), 0);
    save_current_variant_changes();
    BrushVariant saved;
    ASSERT_TRUE(read_back(file("Pens", "c_Fine.xml"), &saved));
    EXPECT_EQ(saved.radius, 5.0f);
    // The save also records Fine as the variant to return to in Pens. The buffer starts zeroed so
    // that a name found in it must come from the read.
    uint8_t remembered[32] = {};
    ASSERT_TRUE(read_category_current_variant(Counted("Pens"), remembered));
    EXPECT_EQ(text_of(remembered), "Fine");
    EXPECT_EQ(names_beginning("Pens", "c_"), std::vector<std::string>{"c_Fine.xml"});
}

// The dab is built in the fixture's starting state, so the index alone is what stops the save
// here. Both 0 and -1 count as no current variant.
TEST_F(AutomaticSave, NothingWhileNoVariantIsCurrent)
{
    current_variant_index = 0;
    save_current_variant_changes();
    current_variant_index = -1;
    save_current_variant_changes();
    EXPECT_TRUE(names_beginning("Pens", "c_").empty());
}

// Runs `command` while writes past a few bytes fail, as on a full disk.
template <class Command> void on_a_full_disk(Command command)
{
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write returns an error instead, so this has to come before the limit is lowered.
    auto* previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Just the soft limit is lowered; the hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    limited.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    command();
    // Undone in reverse order: the limit goes back first, so that no write meets the low limit
    // once the signal has its old handler again.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);
}

struct FailedWriteCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they reach
    // the variant state through the globals.
    void (*command)();
};

// WithParamInterface adds just the parameter. VariantLibrary is already a test fixture, and
// TestWithParam would bring in a second testing::Test base.
class FailedWrites : public VariantLibrary, public testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrites, LeaveTheOldFilesWhole)
{
    // Round has a definition and a changed copy; Fine is current, built.
    write_variant("Pens", "c_Round.xml", library_variant(12.0f));
    // Done before the disk "fills", so c_Fine.xml exists as an old file that a failed save could
    // damage.
    save_current_variant_changes();
    // The empty prefix matches each name in the folder, so a leftover temporary file would show up
    // as a difference in the second listing.
    const std::vector<std::string> files = names_beginning("Pens", "");
    std::vector<std::vector<uint8_t>> old;
    for (const std::string& name : files)
        old.push_back(bytes("Pens", name));
    // The new value also makes the data to be written differ from the snapshot, so a replacement
    // that went through would be caught by the byte comparison.
    current_variant.opacity = 0.25f; // not a dab-shaping field: the dab stays built

    on_a_full_disk(GetParam().command);

    EXPECT_EQ(names_beginning("Pens", ""), files) << "nothing removed, no temporary file left";
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(bytes("Pens", files[i]), old[i]) << files[i];
}

// Each command has an existing file to lose: the first two work on Fine, the third saves over
// Round, which has both a definition and a changed copy. Its return value is dropped because the
// files on disk are the evidence.
const FailedWriteCase kFailedWrites[] = {
    {"AutomaticSave", [] { save_current_variant_changes(); }},
    {"SaveBuiltVariant", [] { save_built_variant(); }},
    {"SaveVariantOverAnother", [] { (void)save_variant_files(Counted("Round"), false); }},
};
INSTANTIATE_TEST_SUITE_P(Commands, FailedWrites, testing::ValuesIn(kFailedWrites),
                         [](const testing::TestParamInfo<FailedWriteCase>& c) {
                             // The name becomes the last part of the test's name, as in
                             // Commands/FailedWrites.LeaveTheOldFilesWhole/AutomaticSave, so it
                             // must be unique and made of letters, digits or underscores.
                             return std::string(c.param.name);
                         });

// ---- Restoring the definitions

class RestoreDefaults : public VariantLibrary {
  protected:
    // Each changed copy gets its own radius (11, 12, 13) and Fine's definition has 5, so
    // current_variant.radius tells which file was loaded last. Fine's copy is then loaded, giving
    // the tests 12 as their starting value.
    void change_every_variant()
    {
        write_variant("Inks", "c_Dip.xml", library_variant(11.0f));
        write_variant("Pens", "c_Fine.xml", library_variant(12.0f));
        write_variant("Pens", "c_Round.xml", library_variant(13.0f));
        forget_built("Pens", "Fine");
        reload_first_variant();
        ASSERT_EQ(current_variant.radius, 12.0f) << "the changed copy is read first";
    }
};

// With modifier 0 just c_Fine.xml may go. The other copy in the same category and the one in Inks
// are checked separately, as each could be lost by a different mistake.
TEST_F(RestoreDefaults, TheCurrentVariantAloneWithoutTheOption)
{
    change_every_variant();
    RecordedTokens recorder;
    recorder.attach();
    restore_variant_defaults(0);
    // The ids are taken out while the recorder is still attached; the expectations then work on
    // this copy.
    const std::vector<int16_t> tokens = recorder.ids();
    recorder.detach();
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), 319), tokens.end()) << "restore_current_variant";
    EXPECT_EQ(current_variant.radius, 5.0f);
    EXPECT_EQ(names_beginning("Pens", "c_"), std::vector<std::string>{"c_Round.xml"});
    EXPECT_EQ(names_beginning("Inks", "c_"), std::vector<std::string>{"c_Dip.xml"});
}

// c_Dip.xml is in a category that is not current, so this shows that the command walks the whole
// library. No LiveAlerts is set up, so the confirmation is answered silently with 1.
TEST_F(RestoreDefaults, RestoreAllLeavesNoChangedCopyInAnyCategory)
{
    change_every_variant();
    restore_variant_defaults(kRestoreAllModifier);
    EXPECT_TRUE(names_beginning("Pens", "c_").empty());
    EXPECT_TRUE(names_beginning("Inks", "c_").empty());
    EXPECT_EQ(current_variant.radius, 5.0f) << "reloaded from its definition";
    EXPECT_TRUE(exists("Pens", "Fine.xml"));
    EXPECT_TRUE(exists("Inks", "Dip.xml"));
}

TEST_F(RestoreDefaults, RestoreAllDeclinedChangesNothing)
{
    change_every_variant();
    // Silent alerts would answer 1 and confirm. LiveAlerts makes the alert wait for keys, and the
    // script then supplies Escape; both objects must live until the command returns.
    LiveAlerts live;
    Script script({kEscape});
    restore_variant_defaults(kRestoreAllModifier);
    EXPECT_EQ(names_beginning("Pens", "c_").size(), 2u);
    EXPECT_EQ(current_variant.radius, 12.0f);
}

// ---- Save Built Variant

TEST_F(AutomaticSave, SaveBuiltVariantMakesTheCurrentStateTheDefinition)
{
    // The two values come from different places: radius 12 from the changed copy on disk, opacity
    // 0.5 from memory alone. The new definition must hold both.
    write_variant("Pens", "c_Fine.xml", library_variant(12.0f));
    forget_built("Pens", "Fine");
    reload_first_variant();
    current_variant.opacity = 0.5f;
    save_built_variant();
    BrushVariant definition;
    ASSERT_TRUE(read_back(file("Pens", "Fine.xml"), &definition));
    EXPECT_EQ(definition.radius, 12.0f);
    EXPECT_EQ(definition.opacity, 0.5f);
    // The copy has to go, because a changed copy is read before the definition and would keep
    // hiding it.
    EXPECT_FALSE(exists("Pens", "c_Fine.xml"));
}

// ---- Save Variant

class SaveVariant : public VariantLibrary {};

TEST_F(SaveVariant, ALongNameIsRefusedAndTheDialogStays)
{
    bool stayed = false;
    // The steps play in order: 24 characters and Return are refused, the third step looks at the
    // dialog before anything else is typed, and 24 backspaces empty the field. Had "Fine" stayed
    // in front of the typed text, the result would not be plain "Ink-Wash".
    Script script({type("123456789012345678901234"), kReturn,
                   [&] { stayed = front_dialog() != nullptr && !messages().empty(); }, erase(24),
                   type("Ink/Wash"), kReturn});
    Counted name("Fine");
    bool colours = false;
    ASSERT_TRUE(save_variant_dialog(name.bytes, colours));
    // Exactly one message: the first Return was refused and the second accepted without complaint.
    EXPECT_EQ(messages(), std::vector<int16_t>{335});
    EXPECT_TRUE(stayed);
    EXPECT_EQ(text_of(name), "Ink-Wash");
}

// The buffer is both the starting name and the result, so typed text may reach it only when the
// dialog is accepted.
TEST_F(SaveVariant, CancelKeepsTheName)
{
    Script script({type("Other"), kEscape});
    Counted name("Fine");
    bool colours = true;
    EXPECT_FALSE(save_variant_dialog(name.bytes, colours));
    EXPECT_EQ(text_of(name), "Fine");
}

TEST_F(SaveVariant, WritesTheDefinitionPreviewAndRemembersIt)
{
    current_variant.opacity = 0.75f;
    ASSERT_TRUE(save_variant_files(Counted("Wash"), true));
    BrushVariant saved;
    ASSERT_TRUE(read_back(file("Pens", "Wash.xml"), &saved));
    EXPECT_EQ(saved.opacity, 0.75f);
    EXPECT_NE(saved.pen_control_flags & kPenControlSaveColors, 0u) << "the colours box sets the bit";
    int32_t width = 0, height = 0;
    uint32_t* pixels = nullptr;
    // The reader takes height before width. It hands back the pixel buffer, which the caller
    // releases with OktDisposePtr.
    ASSERT_NE(jpeg_read_pixel_file(file("Pens", "Wash.nib").c_str(), &height, &width, &pixels, false),
              nullptr);
    OktDisposePtr(pixels);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 30);
    EXPECT_FALSE(exists("Pens", "Wash.stk")) << "no stroke preview without the brush creator";
    uint8_t remembered[32] = {};
    ASSERT_TRUE(read_category_current_variant(Counted("Pens"), remembered));
    EXPECT_EQ(text_of(remembered), "Wash");
    uint8_t listed[256] = {};
    // Two variants from the fixture plus the new one make 3, so the selector list was refreshed by
    // the save itself; Wash comes last, after Fine and Round.
    ASSERT_EQ(variant_selector_count(), 3);
    ASSERT_TRUE(get_variant_name_at(3, listed));
    EXPECT_EQ(text_of(listed), "Wash");
}

TEST_F(SaveVariant, AnExistingNameIsReplacedOnlyWhenConfirmed)
{
    const std::vector<uint8_t> old = bytes("Pens", "Round.xml");
    current_variant.opacity = 0.75f;
    {
        // The inner scope matters: once LiveAlerts is gone, the second save below gets the silent
        // confirmation instead of waiting for a key.
        LiveAlerts live;
        Script script({kEscape});
        EXPECT_FALSE(save_variant_files(Counted("Round"), false));
    }
    EXPECT_EQ(bytes("Pens", "Round.xml"), old);
    ASSERT_TRUE(save_variant_files(Counted("Round"), false)); // silent alerts answer 1
    BrushVariant saved;
    ASSERT_TRUE(read_back(file("Pens", "Round.xml"), &saved));
    EXPECT_EQ(saved.opacity, 0.75f);
}

class CrowdedCategory : public VariantLibrary {
  protected:
    std::vector<Category> library() const override
    {
        Category crowded{"Pens", {}};
        // The names run from V1000 to V1100, all with four digits, so sorting them as text gives
        // the same order as sorting them by number.
        for (int i = 0; i < 101; ++i)
            crowded.variants.push_back("V" + std::to_string(1000 + i));
        return {crowded};
    }
};

TEST_F(CrowdedCategory, SaveVariantInto101VariantsShowsMessage85)
{
    ASSERT_EQ(variant_selector_count(), 101);
    // The Escape is a way out: if a dialog did open, the key would close it and played() would no
    // longer be 0.
    Script script({kEscape});
    save_variant_as();
    EXPECT_EQ(Script::played(), 0u) << "no dialog is shown";
    EXPECT_EQ(messages(), std::vector<int16_t>{85});
}

// ---- Delete Variant

class DeleteVariant : public VariantLibrary {};

TEST_F(DeleteVariant, LoadsTheFirstVariantAndDoesNotRecreateTheDeletedOne)
{
    load_variant_at_index(2);
    ASSERT_EQ(current_variant_text(), "Round");
    // A built dab is needed for the next line to write c_Round.xml, so that the deletion has both
    // files to remove.
    ASSERT_FALSE(brush_needs_rebuild());
    save_current_variant_changes();
    ASSERT_TRUE(exists("Pens", "c_Round.xml"));
    remove_variant();
    EXPECT_FALSE(exists("Pens", "Round.xml"));
    EXPECT_FALSE(exists("Pens", "c_Round.xml"));
    EXPECT_EQ(current_variant_text(), "Fine");
    EXPECT_EQ(current_variant_index, 1);
    EXPECT_EQ(current_variant.radius, 5.0f);
    EXPECT_EQ(variant_selector_count(), 1);
    // This second save is the point of the test. If the deleted variant's name or built state were
    // still in use, it would write c_Round.xml again.
    save_current_variant_changes();
    EXPECT_FALSE(exists("Pens", "c_Round.xml"));
    uint8_t remembered[32] = {};
    ASSERT_TRUE(read_category_current_variant(Counted("Pens"), remembered));
    EXPECT_EQ(text_of(remembered), "Fine");
}

TEST_F(DeleteVariant, TheLastVariantOfACategoryStays)
{
    select_brush_category(Counted("Inks"));
    ASSERT_EQ(variant_selector_count(), 1);
    // Clears what was logged so far, so the comparison below sees just the refusal from
    // remove_variant().
    clear_alert_log();
    remove_variant();
    EXPECT_EQ(messages(), std::vector<int16_t>{559});
    EXPECT_TRUE(exists("Inks", "Dip.xml"));
}

TEST_F(DeleteVariant, DeclinedDeletesNothing)
{
    LiveAlerts live;
    Script script({kEscape});
    remove_variant();
    EXPECT_TRUE(exists("Pens", "Fine.xml"));
    EXPECT_EQ(variant_selector_count(), 2);
}

// ---- Copy Variant

class CopyVariant : public VariantLibrary {};

TEST_F(CopyVariant, CopiesTheDefinitionAndChangedCopyButNotThePreviews)
{
    save_current_variant_changes();
    ASSERT_TRUE(exists("Pens", "c_Fine.xml"));
    // A preview is put in place first; otherwise its absence from Inks would only show that there
    // was nothing to copy.
    write_file_bytes(file("Pens", "Fine.nib").string(), std::string("preview"));
    copy_variant_to_category(Counted("Inks"));
    EXPECT_EQ(bytes("Inks", "Fine.xml"), bytes("Pens", "Fine.xml"));
    EXPECT_EQ(bytes("Inks", "c_Fine.xml"), bytes("Pens", "c_Fine.xml"));
    EXPECT_FALSE(exists("Inks", "Fine.nib"));
}

TEST_F(CopyVariant, TheDialogOffersTheOtherCategories)
{
    std::vector<std::string> items;
    std::vector<bool> enabled;
    // Menu 159 exists only while the dialog is open, so it has to be read from inside a script
    // step. A failed ASSERT leaves just this step, and the Return after it still closes the
    // dialog.
    Script script({[&] {
                       OktMenuHandle menu = OktGetMenuHandle(159);
                       ASSERT_NE(menu, nullptr);
                       for (int16_t i = 1; i <= OktCountMenuItems(menu); ++i) {
                           uint8_t text[256];
                           OktGetMenuItemText(menu, i, text);
                           items.push_back(text_of(text));
                           enabled.push_back(OktIsMenuItemEnabled(menu, i));
                       }
                   },
                   kReturn});
    copy_variant_dialog();
    EXPECT_EQ(items, (std::vector<std::string>{"Inks", "Pens"}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, false})) << "the current category is dimmed";
    EXPECT_TRUE(exists("Inks", "Fine.xml")) << "OK copies into the preselected category";
    EXPECT_EQ(OktGetMenuHandle(159), nullptr) << "the menu goes with the dialog";
}

class SingleCategory : public VariantLibrary {
  protected:
    std::vector<Category> library() const override { return {{"Pens", {"Fine", "Round"}}}; }
};

TEST_F(SingleCategory, CopyVariantDoesNothing)
{
    // The whole folder listing is kept, so a copy made into the same category under another name
    // would be noticed too.
    const std::vector<std::string> before = names_beginning("Pens", "");
    Script script({kEscape});
    copy_variant_dialog();
    EXPECT_EQ(Script::played(), 0u) << "no dialog is shown";
    EXPECT_EQ(names_beginning("Pens", ""), before);
}

// ---- Save Brush

TEST_F(SaveVariant, SaveBrushWithoutASelectedAreaShowsMessage623)
{
    capture_brush_category();
    EXPECT_EQ(messages(), std::vector<int16_t>{623});
}

// ---- Toggle Auto Build Brush

TEST_F(SaveVariant, ToggleAutoBuildStoresThePreference)
{
    const uint8_t before = auto_build_brushes();
    // Toggling twice covers both directions and leaves the preference as the test found it.
    for (uint8_t expected : {uint8_t(!before), before}) {
        toggle_auto_build_brush();
        EXPECT_EQ(auto_build_brushes(), expected);
        // Reads the stored resource rather than the value in memory, and releases it each time
        // round so that the next toggle's record is fetched anew.
        OktHandle stored = OktGet1Resource(OktFourCC("PTRP"), kGeneralPrefsId);
        ASSERT_NE(stored, nullptr);
        ASSERT_EQ(OktGetHandleSize(stored), kGeneralPrefsSize);
        EXPECT_EQ(uint8_t((*stored)[654]), expected) << "the auto-build byte of the stored record";
        OktReleaseResource(stored);
    }
}

} // namespace
} // namespace variant_files_test
