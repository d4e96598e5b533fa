// The custom palette dialogs as a person uses them: Tear Off Menu shows
// every item of its resource, a pick in the menu bar becomes its choice
// instead of running, and Cancel leaves it; the organiser shows its items
// and Done closes it. A command torn off into a new palette is a button
// that runs it, and the palette comes back with it after a restart.
#include <gtest/gtest.h>

#include "tests/app/custom_palette_fixture.h"

namespace custom_palette_screen {
namespace {

TEST_F(CustomPaletteScreen, TearOffTakesAMenuPickAndTheOrganizerOpens)
{
    start_program();
    ASSERT_TRUE(open_tear_off()) << "Add Command… showed no dialog";
    expect_none(program_faults(dialog(false, kTearOffDialog), *at_));
    EXPECT_TRUE(item_reads(kChoiceItem, "")) << "nothing is chosen yet";

    // Window > Hide Tools, picked while the dialog runs, is its choice.
    ASSERT_TRUE(choose_menu_item(frame_, kWindowMenuTitle, 1, {}));
    EXPECT_TRUE(item_reads(kChoiceItem, "Hide Tools"));
    EXPECT_TRUE(find_dialog(shot(), dialog(false, kTearOffDialog))) << "the pick did not end the dialog";

    click_item(kCancelItem);
    EXPECT_TRUE(dialog_gone()) << "Cancel did not close it";
    // The pick was not run: the Tools palette still shows, so its item still offers to hide it.
    ASSERT_TRUE(open_tear_off());
    ASSERT_TRUE(choose_menu_item(frame_, kWindowMenuTitle, 1, {}));
    EXPECT_TRUE(item_reads(kChoiceItem, "Hide Tools"));
    click_item(kCancelItem);
    EXPECT_TRUE(dialog_gone());

    ASSERT_TRUE(open_from_menu(kOrganizerItem, kOrganizerDialog)) << "Organizer… showed no dialog";
    expect_none(program_faults(dialog(false, kOrganizerDialog), *at_));
    click_item(kDoneItem);
    EXPECT_TRUE(dialog_gone()) << "Done did not close the organiser";
}

TEST_F(CustomPaletteScreen, ATornOffCommandRunsFromItsButtonAndIsThereAfterARestart)
{
    const std::string label = "Hide Tools";
    const std::string saved = resources() + "/CustomPalettes.pal";
    const std::string beside_build = std::string(LUMARTI_RUNTIME_DIR) + "/CustomPalettes.pal";
    const bool build_had_one = fs::exists(beside_build);
    start_program();
    ASSERT_FALSE(find_text(shot(), label)) << "the label shows before there is a button";
    const auto tools_shown = [&] { return !all_desktop(shot(), palette_app::kTools); };
    ASSERT_TRUE(tools_shown());

    // Window > Hide Tools, torn off into a new palette.
    ASSERT_TRUE(open_tear_off());
    ASSERT_TRUE(choose_menu_item(frame_, kWindowMenuTitle, 1, {}));
    ASSERT_TRUE(item_reads(kChoiceItem, label));
    click_item(kAddItem);
    ASSERT_TRUE(dialog_gone()) << "Add did not close the dialog";
    EXPECT_TRUE(tools_shown()) << "adding the command ran it";
    const std::optional<OktPoint> button = wait_for_text(label);
    ASSERT_TRUE(button) << "no button labelled \"" << label << "\" showed";

    // The button runs the command: the Tools palette goes.
    click(frame_, button->h + 4, button->v + 4);
    EXPECT_TRUE(wait_until([&] { return !tools_shown(); }, 10))
        << "the button did not hide the Tools palette";

    // Quit writes the palette into the program's own folder, not beside the built program.
    const pid_t first = *running_.begin();
    command_key(frame_, XK_q);
    ASSERT_EQ(wait_exit(first, 20), 0) << program_test::read_text(home_.path() + "/program.log");
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_EQ(fs::exists(beside_build), build_had_one) << "the run wrote into the build's program folder";
    EXPECT_NE(program_test::read_text(saved).find(label), std::string::npos) << "the button was not written";

    // Started again, the palette reads back with its button, which still runs it.
    start_program();
    const std::optional<OktPoint> again = wait_for_text(label);
    ASSERT_TRUE(again) << "the button did not come back after a restart";
    const bool before = tools_shown();
    click(frame_, again->h + 4, again->v + 4);
    EXPECT_TRUE(wait_until([&] { return tools_shown() != before; }, 10))
        << "the restored button did not toggle the Tools palette";
}

// The organiser renames a custom palette: the row picked, Rename, a name
// typed into the name dialog and accepted; the palette's title strip is
// drawn again, and the palettes file written at quit names it so.
TEST_F(CustomPaletteScreen, TheOrganizerRenamesAPalette)
{
    // The keys are typed without shift.
    const std::string label = "Hide Tools", renamed = "studio keys";
    start_program();
    ASSERT_TRUE(open_tear_off());
    ASSERT_TRUE(choose_menu_item(frame_, kWindowMenuTitle, 1, {}));
    ASSERT_TRUE(item_reads(kChoiceItem, label));
    click_item(kAddItem);
    ASSERT_TRUE(dialog_gone());
    const std::optional<OktPoint> button = wait_for_text(label);
    ASSERT_TRUE(button) << "no palette was made";
    ASSERT_FALSE(find_text(shot(), renamed));
    // The palette's title strip: the row of 16 pixels above its button.
    const auto strip = [&] {
        const Shot s = shot();
        std::vector<uint32_t> row;
        for (int v = button->v - 40; v < button->v - 24; ++v)
            for (int h = button->h - 10; h < button->h + 150; ++h)
                row.push_back(s.at(h, v));
        return row;
    };
    const std::vector<uint32_t> before = strip();

    ASSERT_TRUE(open_from_menu(kOrganizerItem, kOrganizerDialog));
    const OktRect list = item(kOrganizerListItem);
    click(frame_, list.left + 20, list.top + 8); // the first row
    click_item(kRenameItem);
    const std::optional<OktPoint> name_dialog = wait_for_dialog(dialog(false, kNameDialog));
    ASSERT_TRUE(name_dialog) << "Rename showed no name dialog";
    // The palette's name is selected in the field: typing replaces it.
    type_text(frame_, renamed);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !find_dialog(shot(), dialog(false, kNameDialog)); }, 5));
    click_item(kDoneItem);
    ASSERT_TRUE(dialog_gone());
    EXPECT_TRUE(wait_until([&] { return strip() != before; }, 5))
        << "the palette's title was not drawn again";
    // Quit writes the palette under its new name.
    const pid_t first = *running_.begin();
    command_key(frame_, XK_q);
    ASSERT_EQ(wait_exit(first, 20), 0) << program_test::read_text(home_.path() + "/program.log");
    const std::string saved = program_test::read_text(resources() + "/CustomPalettes.pal");
    EXPECT_NE(saved.find("," + renamed + "</card>"), std::string::npos) << saved;
}

} // namespace
} // namespace custom_palette_screen
