// The JPEG options dialog (196) driven by posted input on the headless
// screen during an interactive save: Cancel gives 3 and writes nothing;
// a preset and steps of the quality slider select the preset the quality
// falls under and OK stores what the slider holds; the preview's temporary
// file goes when the dialog closes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "fileio/image_formats.h"
#include "fileio/jpeg_file.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_windows.h"
#include "shell/dialog_controls.h"
#include "tests/fileio/document_file_fixture.h"
#include "tests/fileio/jpeg_test_support.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/scoped_env.h"

namespace jpeg_options_dialog_test {

using window_test::click_dialog_item;
using window_test::press_key;
using window_test::Script;

// Valid only while the dialog is open and frontmost: the cast isn't checked, so the helpers built
// on it are called from script steps, which run inside the save.
OktDialogRecord* front_dialog()
{
    return static_cast<OktDialogRecord*>(OktFrontWindow());
}

// An item without a control gives -1, which can't be mistaken for the 1 of a selected preset.
int16_t control_value(int16_t item)
{
    OktControl* control = dialog_item_control(front_dialog(), item);
    return control != nullptr ? OktGetControlValue(control) : -1;
}

// One click on the right arrow box of the quality slider (the last pixels
// of its frame inside the item).
void step_quality_up()
{
    // The item's box is relative to the dialog's content, so the content origin is added to get
    // the posted position. The press and its release are only queued here; the dialog acts on them
    // later.
    OktDialogRecord* dialog = front_dialog();
    OktRect box{};
    OktGetDialogItem(dialog, kJpegItemQualitySlider, nullptr, nullptr, &box);
    const auto h = int16_t(dialog->contentRect.left + box.right - 9);
    const auto v = int16_t(dialog->contentRect.top + (box.top + box.bottom) / 2 - 1);
    OktHeadlessPostMouse(h, v, 1, true);
    OktHeadlessPostMouse(h, v, 1, false);
}

class JpegOptionsDialog : public DocumentFileTest {
  protected:
    // The export options are shared by the whole program, so they are put back to the defaults
    // before and after each test; otherwise a quality stored by one would show up in the next.
    void SetUp() override
    {
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        DocumentFileTest::SetUp();
        tmpdir_ = std::make_unique<ScopedEnv>("TMPDIR", temp_.path().c_str());
        jpeg_export_options() = JpegExportOptions{};
    }
    void TearDown() override
    {
        // The hook goes first, so that nothing hooked to idle time runs while the windows, events
        // and backend are taken down.
        OktHeadlessSetIdleHook(nullptr);
        tmpdir_.reset();
        jpeg_export_options() = JpegExportOptions{};
        DocumentFileTest::TearDown();
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
    }
    size_t temporary_files() const
    {
        size_t count = 0;
        // A match at position 0 means the name starts with the prefix; the comparison adds 1 or 0.
        for (const auto& entry : std::filesystem::directory_iterator(temp_.path()))
            count += entry.path().filename().string().rfind("PreviewTmpFile", 0) == 0;
        return count;
    }

    // Declared before the environment override, so the folder is destroyed after it.
    TempFolder temp_;
    std::unique_ptr<ScopedEnv> tmpdir_;
};

TEST_F(JpegOptionsDialog, CancelGivesThreeAndWritesNothing)
{
    DocumentRecord* document = make_document(40, 60, "cancelled.jpg");
    // An existing file shows that cancelling neither truncates nor replaces it.
    std::ofstream(path("cancelled.jpg")) << "the old file";
    size_t previews_while_open = 0;
    int16_t shown_preset = 0;
    Script script({[&] {
        previews_while_open = temporary_files();
        // Relies on the preset items being numbered in sequence from 100 down to 25; 0 is left if
        // none is selected.
        for (int16_t item = kJpegItemPreset100; item <= kJpegItemPreset25; ++item)
            if (control_value(item) == 1)
                shown_preset = item;
        press_key(kOktKeyEscape, kOktCharEscape);
    }});
    EXPECT_EQ(jpeg_write_document(document, true), kJpegSaveFailed);
    EXPECT_EQ(previews_while_open, 1u) << "the preview was made in the temporary folder";
    EXPECT_EQ(shown_preset, kJpegItemPreset65) << "the default quality 0.65";
    EXPECT_EQ(temporary_files(), 0u) << "the preview file goes with the dialog";
    EXPECT_EQ(read_file_bytes(path("cancelled.jpg")), "the old file");
    EXPECT_FLOAT_EQ(jpeg_export_options().quality, 0.65f) << "nothing stored";
}

TEST_F(JpegOptionsDialog, APresetAndSliderStepsSelectThePresetAboveAndOkStoresTheSlider)
{
    DocumentRecord* document = make_document(40, 60, "chosen.jpg");
    // Starting away from the default 0.65 proves that the later value comes from the clicks.
    jpeg_export_options().quality = 1.0f;
    int16_t after_preset = 0, after_steps = 0;
    Script script({
        [] { click_dialog_item(kJpegItemPreset25); },
        [] { click_dialog_item(kJpegItemPreset65); },
        [&] {
            // Read one step after the click, once the dialog has handled it, and before the slider
            // is moved.
            after_preset = control_value(kJpegItemPreset65);
            step_quality_up();
        },
        [] { step_quality_up(); },
        [] { step_quality_up(); },
        [] { step_quality_up(); },
        [] { step_quality_up(); },
        [&] {
            after_steps = control_value(kJpegItemPreset80);
            click_dialog_item(kJpegItemProgressive);
        },
        [] { press_key(kOktKeyReturn, kOktCharReturn); },
    });
    ASSERT_EQ(jpeg_write_document(document, true), kJpegSaveDone);
    EXPECT_EQ(after_preset, 1);
    EXPECT_EQ(after_steps, 1) << "0.65 and five steps of 0.01 select the 0.8 preset";
    // 0x10000 × 0.65 rounds to 42598; five steps of 655 make 45873.
    const JpegExportOptions& options = jpeg_export_options();
    // This is about 0.69997, just under 0.7 (45875.2), because each step is 655 and not 655.36.
    // Hence the 69 below instead of 70.
    EXPECT_FLOAT_EQ(options.quality, 45873.0f / 65536.0f);
    EXPECT_EQ(jpeg_library_quality(options.quality), 69);
    EXPECT_EQ(options.progressive, 1);
    const std::string file = read_file_bytes(path("chosen.jpg"));
    ASSERT_GT(file.size(), 4u);
    // FF D8 opens every JPEG stream, and FF C2 marks a progressive frame.
    EXPECT_EQ(file.substr(0, 2), "\xFF\xD8");
    EXPECT_NE(file.find("\xFF\xC2"), std::string::npos) << "written progressive";
    EXPECT_EQ(temporary_files(), 0u);
}

} // namespace jpeg_options_dialog_test
