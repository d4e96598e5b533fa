// The EPS options dialog (79) driven by posted input on the headless screen
// during an interactive save: Cancel gives "cancelled" and leaves the old
// file and the options as they were; the check boxes and the composite
// radio buttons choose, the dimmed item does not, and OK stores the options
// the save then follows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/eps_options.h"
#include "fileio/eps_writer.h"
#include "fileio/separations.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/app_startup.h"
#include "shell/dialog_controls.h"
#include "tests/fileio/document_file_fixture.h"
#include "tests/platform/window_test_support.h"

namespace eps_options_dialog_test {

using window_test::click_dialog_item;
using window_test::press_key;
using window_test::Script;

// Works on the front window, so it gives an answer only while the dialog is up. An item without a
// control yields -1, which no check box or radio button test here expects.
int16_t control_value(int16_t item)
{
    OktControl* control = dialog_item_control(static_cast<OktDialogRecord*>(OktFrontWindow()), item);
    return control != nullptr ? OktGetControlValue(control) : -1;
}

class EpsOptionsDialog : public DocumentFileTest {
  protected:
    void SetUp() override
    {
        // The headless screen goes in and leftover events and windows are cleared before the base
        // fixture starts, so a test does not see input posted by the one before it.
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        DocumentFileTest::SetUp();
        // The save draws its ink tables from this resource file through a global. A failed open
        // ends the set-up here rather than as a puzzling failed save later.
        separations_res_file =
            OktOpenResFile(LUMARTI_RUNTIME_DIR "/Lumarti8 Separations.rsr", kOktResReadOnly);
        ASSERT_GT(separations_res_file, 0);
        eps_options() = EpsOptions{};
    }
    void TearDown() override
    {
        // The idle hook goes first, so nothing tied to idle time runs while the rest is being
        // taken down.
        OktHeadlessSetIdleHook(nullptr);
        eps_options() = EpsOptions{};
        // Tables are released before the file they came from is closed, and the global is zeroed
        // so that no later code uses a closed file number.
        release_separation_tables();
        OktCloseResFile(separations_res_file);
        separations_res_file = 0;
        // The base releases the documents while the headless backend is still installed; the
        // backend itself is removed last.
        DocumentFileTest::TearDown();
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
    }
    std::string text_of(const std::string& name) const
    {
        const std::vector<uint8_t> bytes = file_bytes(name);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(EpsOptionsDialog, CancelGivesCancelledAndLeavesTheOldFileAndTheOptions)
{
    DocumentRecord* document = make_document(20, 30, "old.eps");
    ASSERT_TRUE(write_file_bytes(path("old.eps"), {'o', 'l', 'd'}));
    int16_t shown_color = -1, shown_hex = -1;
    Script script({
        [&] {
            // Both values are read before the click in the same step, so they show the dialog's
            // opening state and not the effect of the click.
            shown_color = control_value(kEpsItemCompositeColor);
            shown_hex = control_value(kEpsItemHex);
            click_dialog_item(kEpsItemHex);
        },
        [] { press_key(kOktKeyEscape, kOktCharEscape); },
    });
    EXPECT_EQ(write_eps_dcs_file(document, true), kEpsCancelled);
    EXPECT_EQ(shown_color, 1) << "the colour composite by default";
    EXPECT_EQ(shown_hex, 0);
    EXPECT_EQ(file_bytes("old.eps"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(stray_files({"old.eps"}), std::vector<std::string>{});
    // The script had clicked the hex box before Escape, so equality here proves that a change made
    // in the dialog is dropped on Cancel.
    EXPECT_EQ(eps_options(), EpsOptions{});
}

TEST_F(EpsOptionsDialog, ChoicesAreStoredOnOkAndTheSaveFollowsThem)
{
    DocumentRecord* document = make_document(20, 30, "chosen.eps");
    document->resolution = 72.0f;
    int16_t grey_after = -1, color_after = -1, hex_after = -1, mix_after = -1;
    Script script({
        [] { click_dialog_item(kEpsItemHex); },
        [] { click_dialog_item(kEpsItemCompositeGrey); },
        [] { click_dialog_item(kEpsItemMixMasked); }, // dimmed: nothing changes
        [] { click_dialog_item(kEpsItemLeaveOut77); },
        [&] {
            // The controls must be read before OK is clicked, because the dialog is gone once the
            // save goes on.
            grey_after = control_value(kEpsItemCompositeGrey);
            color_after = control_value(kEpsItemCompositeColor);
            hex_after = control_value(kEpsItemHex);
            mix_after = control_value(kEpsItemMixMasked);
            click_dialog_item(kEpsItemOk);
        },
    });
    ASSERT_EQ(write_eps_dcs_file(document, true), kEpsWritten);
    EXPECT_EQ(grey_after, 1);
    EXPECT_EQ(color_after, 0);
    EXPECT_EQ(hex_after, 1);
    EXPECT_EQ(mix_after, 0);
    const EpsOptions& options = eps_options();
    // The whole word is compared, so a change in an option that no step meant to touch would show
    // as well.
    EXPECT_EQ(eps_option_word(options), 0x13) << "hex, line 77 left out, grey composite";
    EXPECT_EQ(options.show_dialog, 1);
    const std::string main = text_of("chosen.eps");
    // A grey composite is drawn with PostScript's one-component image operator; colorimage would
    // mean that the colour choice had survived.
    EXPECT_NE(main.find("} image } def"), std::string::npos);
    EXPECT_EQ(main.find("colorimage"), std::string::npos);
    EXPECT_EQ(main.find("%%LanguageLevel"), std::string::npos);
    EXPECT_NE(main.find("%%DocumentData: Clean7Bit"), std::string::npos);
}

} // namespace eps_options_dialog_test
