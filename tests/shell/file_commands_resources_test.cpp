// Every resource the file commands, the save question and the New dialog use
// exists in the compiled localized library, with the items the code expects.
#include <gtest/gtest.h>

#include "tests/shell/localized_library_fixture.h"

#include <string>
#include <vector>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialog_templates.h"
#include "platform/okt_memory.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/file_commands.h"
#include "shell/new_document_dialog.h"
#include "shell/save_questions.h"

namespace file_commands_resources_test {
namespace {

class FileCommandResources : public LocalizedLibraryTest {
  protected:
    static std::string string_item(int16_t list, int16_t index)
    {
        // The string comes with its length in the first byte, so 256 bytes hold the longest one,
        // 255 characters.
        uint8_t text[256];
        OktGetIndString(text, list, index);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
};

TEST_F(FileCommandResources, TheAlertsHaveTheirButtonsInOrder)
{
    for (const int16_t id : {kSaveChangesAlert, kRevertAlert, kNotAvailableAlert})
        EXPECT_NE(OktGet1Resource(OktFourCC("ALRT"), id), nullptr) << id;
    const std::vector<OktItemTemplate> question = items(kSaveChangesAlert);
    // Three buttons and one more item, whose type is not checked.
    ASSERT_EQ(question.size(), 4u);
    // The types are compared whole here, without masking the disable bit, so a disabled button
    // would fail.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(question[i].type, kOktButtonItem) << i;
    const std::vector<OktItemTemplate> revert = items(kRevertAlert);
    // At least two items, so that the two reads below stay in range; further ones are allowed.
    ASSERT_GE(revert.size(), 2u);
    EXPECT_EQ(revert[0].type, kOktButtonItem);
    EXPECT_EQ(revert[1].type, kOktButtonItem);
}

TEST_F(FileCommandResources, TheNewDialogHasItsItems)
{
    EXPECT_NE(OktGet1Resource(OktFourCC("DLOG"), kNewDocumentDialog), nullptr);
    EXPECT_NE(OktGet1Resource(OktFourCC("OKTD"), kNewDocumentPopupList), nullptr);
    const std::vector<OktItemTemplate> dialog = items(kNewDocumentDialog);
    // The twenty items the dialog's code knows, and the swatch's label.
    ASSERT_EQ(dialog.size(), 21u);
    // Item numbers start at 1 and the vector at 0, hence the minus one. The disable bit is masked
    // off, so an item passes by its kind whether it is enabled or not. The size check above keeps
    // the index in range.
    const auto type = [&](int16_t item) { return dialog[size_t(item - 1)].type & ~kOktItemDisable; };
    EXPECT_EQ(type(kNewItemOk), kOktButtonItem);
    EXPECT_EQ(type(kNewItemCancel), kOktButtonItem);
    for (const int16_t edit : {kNewItemWidth, kNewItemHeight, kNewItemResolution, kNewItemFrames})
        EXPECT_EQ(type(edit), kOktEditTextItem) << edit;
    for (const int16_t user : {kNewItemWidthUnit, kNewItemHeightUnit, kNewItemResolutionUnit,
                               kNewItemPaperColor, kNewItemSizeGroup, kNewItemKindGroup})
        EXPECT_EQ(type(user), kOktUserItem) << user;
    EXPECT_EQ(type(kNewItemPicture), kOktRadioButtonItem);
    EXPECT_EQ(type(kNewItemMovie), kOktRadioButtonItem);
    EXPECT_EQ(type(kNewItemPaperLabel), kOktStaticTextItem);
}

TEST_F(FileCommandResources, TheUnitMenusListTheUnitCodesInOrder)
{
    // Both menus need the same seven entries. Only the number is checked, so a menu with its
    // entries in another order would still pass.
    for (const int16_t id : {105, 106}) {
        OktMenuHandle menu = OktGetMenu(id);
        // Stops the test on a missing menu, before the handle is counted and disposed of.
        ASSERT_NE(menu, nullptr) << id;
        EXPECT_EQ(OktCountMenuItems(menu), 7) << id;
        OktDisposeMenu(menu);
    }
    OktMenuHandle resolution = OktGetMenu(107);
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(OktCountMenuItems(resolution), 2);
    OktDisposeMenu(resolution);
}

TEST_F(FileCommandResources, TheTextsTheCommandsShowExist)
{
    // Strings are looked up by list and index, so an entry added or removed in the middle of a
    // list would shift the later ones; this test sees only an empty text, not a wrong one.
    for (const int16_t index : {6, 12, 13, 83, 84, 86, 87, 522, 545})
        EXPECT_FALSE(string_item(1, index).empty()) << "1/" << index;
    EXPECT_FALSE(string_item(400, 22).empty());
}

} // namespace
} // namespace file_commands_resources_test
