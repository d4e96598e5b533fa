// Every dialog and alert the document file commands show exists in the
// compiled resources, with the items the code reads.
#include <gtest/gtest.h>

#include <vector>

#include "fileio/doc_preview.h"
#include "fileio/document_commands.h"
#include "fileio/file_routing.h"
#include "fileio/save_options.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialog_templates.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "tests/shell/localized_library_fixture.h"

namespace document_commands_resources_test {
namespace {

using DocumentCommandResources = LocalizedLibraryTest;

// Items are numbered from 1, so item n sits at index n - 1. The disable bit is masked off, which
// lets a disabled item compare equal to its plain type. Nothing checks the range here: callers
// must assert the list's size first.
int16_t item_type(const std::vector<OktItemTemplate>& items, int16_t item)
{
    return int16_t(items[size_t(item - 1)].type & ~kOktItemDisable);
}

TEST_F(DocumentCommandResources, TheSaveQuestionHasOkCancelAndTwoRadioButtons)
{
    EXPECT_NE(OktGet1Resource(OktFourCC("DLOG"), kSaveQuestionDialog), nullptr);
    const std::vector<OktItemTemplate> question = items(kSaveQuestionDialog);
    // A fatal assertion, because the reads below index items 1 to 4 directly.
    ASSERT_GE(question.size(), 4u);
    EXPECT_EQ(item_type(question, 1), kOktButtonItem);
    EXPECT_EQ(item_type(question, 2), kOktButtonItem);
    EXPECT_EQ(item_type(question, 3), kOktRadioButtonItem);
    EXPECT_EQ(item_type(question, 4), kOktRadioButtonItem);
}

TEST_F(DocumentCommandResources, TheAlertsExist)
{
    for (const int16_t id : {kAlertLosesFormatParts, kNotAvailableAlert})
        EXPECT_NE(OktGet1Resource(OktFourCC("ALRT"), id), nullptr) << id;
}

// Equal counts mean a file kind added without a menu item fails here, and so does an item without
// a kind.
TEST_F(DocumentCommandResources, TheFormatMenuListsEveryKind)
{
    OktMenuHandle formats = OktGetMenu(6);
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(OktCountMenuItems(formats), kFileKindCount);
    OktDisposeMenu(formats);
}

// The open dialog's forms live in the platform layer's resource file.
class PlatformDialogResources : public testing::Test {
  protected:
    void SetUp() override
    {
        ref_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/OKTPORT.RSR", kOktResReadOnly);
        ASSERT_GT(ref_, 0) << OktResError();
    }
    // googletest runs TearDown even when an assertion in SetUp fails, so a file that never opened
    // must not be closed.
    void TearDown() override
    {
        if (ref_ > 0)
            OktCloseResFile(ref_);
    }
    int16_t ref_ = 0;
};

TEST_F(PlatformDialogResources, TheOpenDialogHasThePreviewItems)
{
    // Both dialog ids must have a DLOG resource, but only the item list of kOpenDialog is read
    // below.
    for (const int16_t id : {kOpenDialog, kOpenDialogOlder})
        EXPECT_NE(OktGet1Resource(OktFourCC("DLOG"), id), nullptr) << id;
    const OktHandle list = OktGet1Resource(OktFourCC("DITL"), kOpenDialog);
    ASSERT_NE(list, nullptr);
    std::vector<OktItemTemplate> open;
    // The handle is dereferenced once to reach the raw bytes, and its size bounds the parse.
    ASSERT_TRUE(
        OktReadItemList(reinterpret_cast<const uint8_t*>(*list), size_t(OktGetHandleSize(list)), open));
    // This covers item numbers up to kOpenBrowserButton, so an item checked below must not have a
    // higher number.
    ASSERT_GE(open.size(), size_t(kOpenBrowserButton));
    EXPECT_EQ(item_type(open, kOpenPreviewBox), kOktUserItem);
    for (const int16_t text : {kOpenSizeText, kOpenMemoryText, kOpenFramesText, kOpenNumberedNote})
        EXPECT_EQ(item_type(open, text), kOktStaticTextItem) << text;
    EXPECT_EQ(item_type(open, kOpenNumberedOption), kOktCheckBoxItem);
    EXPECT_EQ(item_type(open, kOpenBrowserButton), kOktButtonItem);
    // The box holds the 122-pixel preview.
    const OktRect box = open[size_t(kOpenPreviewBox - 1)].rect;
    // The sides are tested for equality, so a box larger than the preview fails as well as a
    // smaller one.
    EXPECT_EQ(box.bottom - box.top, kPreviewBoxSide);
    EXPECT_EQ(box.right - box.left, kPreviewBoxSide);
}

} // namespace
} // namespace document_commands_resources_test
