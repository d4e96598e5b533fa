// The custom palette dialogs as a person uses them: Tear Off Menu shows
// every item of its resource, a pick in the menu bar becomes its choice
// instead of running, and Cancel leaves it; the organiser shows its items
// and Done closes it.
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

} // namespace
} // namespace custom_palette_screen
