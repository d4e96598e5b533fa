// The library open dialog of each kind (its New button, the new file New
// makes, the web-page button) and the missing-item dialog, answered on a
// headless screen by posted input.
#include "materials/library_dialog.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "materials/library_file.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "platform/okt_stdfile.h"
#include "shell/alerts.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/default_folder.h"
#include "toolkit/file_types.h"

namespace library_dialog_test {

using window_test::click_dialog_item;
using window_test::Script;

// A counted string keeps its length in byte 0 and its characters from byte 1, so the copy takes
// exactly that many bytes and needs no terminator: 01 4C gives "L", and a length of 0 gives an
// empty string.
std::string text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The cast is unchecked, so this and the helpers built on it are for script steps, which run while
// a dialog is the front window.
OktDialogRecord* front_dialog()
{
    return static_cast<OktDialogRecord*>(OktFrontWindow());
}

OktRect item_box(int16_t item)
{
    // Zeroed first: a box the call left unfilled would have left 0 and so read as a visible item,
    // not as a hidden one.
    OktRect box{};
    OktGetDialogItem(front_dialog(), item, nullptr, nullptr, &box);
    return box;
}

std::string item_text(int16_t item)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(front_dialog(), item, nullptr, &handle, nullptr);
    // 256 bytes hold the length byte and the 255 characters a counted string can have at most.
    // With no handle the zeroed length makes the answer an empty string.
    uint8_t out[256] = {};
    if (handle != nullptr)
        OktGetDialogItemText(handle, out);
    return text(out);
}

// Runs each test on a headless screen with the program's resource files and file type table in
// place, and with the file dialog starting in the test's own folder. The dialog answer queue, the
// type table, the backend and the alert log are shared by the whole process, so SetUp clears or
// replaces them and TearDown puts them back.
class LibraryDialog : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{600, 800}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        layer_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/OKTPORT.RSR", kOktResReadOnly);
        intl_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(layer_, 0);
        ASSERT_GT(intl_, 0);
        // Read before the next line replaces the table, since TearDown restores from this pointer.
        saved_types_ = OktGetFileTypeTable();
        OktSetFileTypeTable(g_fileTypeTable, nullptr);
        OktSetFileDialogFolder(volume_, dir_);
        // An answer left queued by an earlier test would otherwise be taken by the first dialog
        // here.
        OktStdFileClearQueue();
        clear_alert_log();
    }
    void TearDown() override
    {
        OktStdFileClearQueue();
        OktSetFileTypeTable(saved_types_, nullptr);
        // Closed in the reverse of the order they were opened.
        OktCloseResFile(intl_);
        OktCloseResFile(layer_);
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
        clear_alert_log();
    }
    bool run_open(LibraryKind kind)
    {
        // Emptied so that a name from an earlier call in the same test can't pass for this call's
        // result.
        name_[0] = 0;
        return open_library_dialog(kind, &volume_out_, &folder_out_, name_);
    }
    int16_t layer_ = -1, intl_ = -1;
    const OktFileTypeEntry* saved_types_ = nullptr;
    int16_t volume_out_ = 0;
    int32_t folder_out_ = 0;
    uint8_t name_[256] = {};
};

TEST_F(LibraryDialog, KindsOutsideTheTableShowNothing)
{
    ASSERT_TRUE(portfolio_file_create(Counted("Mine.ptl").bytes, volume_, dir_, kLibraryFileTypePatterns));
    OktStdFileQueueReply(root_ + "/Mine.ptl");
    // One kind at zero, one above the table and one below zero.
    for (const LibraryKind kind : {LibraryKind(0), LibraryKind(11), LibraryKind(-3)})
        EXPECT_FALSE(run_open(kind)) << kind;
    // No dialog ran: the answer queued first is still there for a real one.
    ASSERT_TRUE(run_open(kLibraryKindPatterns));
    EXPECT_EQ(text(name_), "Mine.ptl");
}

TEST_F(LibraryDialog, ACancelledDialogAnswersFalseAndAChosenFileTrue)
{
    ASSERT_TRUE(portfolio_file_create(Counted("Mine.ptl").bytes, volume_, dir_, kLibraryFileTypePatterns));
    // Each dialog takes one queued answer, so the cancel is used up by the first call and the
    // reply below goes to the second.
    OktStdFileQueueCancel();
    EXPECT_FALSE(run_open(kLibraryKindPatterns));
    OktStdFileQueueReply(root_ + "/Mine.ptl");
    ASSERT_TRUE(run_open(kLibraryKindPatterns));
    EXPECT_EQ(text(name_), "Mine.ptl");
    char path[1024] = {};
    ASSERT_EQ(OktGetFullPath(volume_out_, folder_out_, nullptr, path, sizeof path), kOktNoErr);
    EXPECT_EQ(std::filesystem::path(path), std::filesystem::path(root_));
    // A file of another kind is not offered.
    ASSERT_TRUE(portfolio_file_create(Counted("Hose.nzl").bytes, volume_, dir_, kLibraryFileTypeNozzles));
    // The file exists in the folder, so the refusal comes from its type and not from a missing
    // file.
    OktStdFileQueueReply(root_ + "/Hose.nzl");
    EXPECT_FALSE(run_open(kLibraryKindPatterns));
}

TEST_F(LibraryDialog, PatternsShowNoNewButtonAndNozzlesDo)
{
    for (const auto& [kind, hidden] :
         {std::pair{kLibraryKindPatterns, true}, std::pair{kLibraryKindNozzles, false},
          std::pair{kLibraryKindPaper, true}, std::pair{kLibraryKindLighting, false}}) {
        // Starts as the opposite of what is expected, so the check fails if the script step never
        // ran.
        bool was_hidden = !hidden;
        Script script({[&] {
            // A hidden item stays in the dialog but is moved far to the right, so its left edge
            // tells whether it shows.
            was_hidden = item_box(kLibraryOpenNewItem).left >= kOktHiddenItemLeft;
            click_dialog_item(kOktSFCancelItem);
        }});
        // Makes the next file dialog run on the headless screen, where the script's clicks answer
        // it, instead of taking a ready-made reply.
        OktStdFileQueueOnScreen();
        EXPECT_FALSE(run_open(kind)) << kind;
        EXPECT_EQ(Script::played(), 1u);
        EXPECT_EQ(was_hidden, hidden) << kind;
    }
}

TEST_F(LibraryDialog, NewMakesAnEmptyNozzleFileNamedWithItsExtension)
{
    std::string default_name;
    Script script({
        [&] { click_dialog_item(kLibraryOpenNewItem); },
        [&] {
            default_name = item_text(kOktSFNameItem);
            click_dialog_item(kOktSFOpenItem);
        },
    });
    // Two dialogs come up in turn, the open dialog and the one New brings for naming the file, and
    // each needs its own entry in the queue.
    OktStdFileQueueOnScreen();
    OktStdFileQueueOnScreen();
    ASSERT_TRUE(run_open(kLibraryKindNozzles));
    EXPECT_EQ(default_name, "Untitled.NZL");
    EXPECT_EQ(text(name_), "Untitled.NZL");
    EXPECT_TRUE(library_dialog_state().new_file);
    // An empty library is exactly one block long.
    EXPECT_EQ(std::filesystem::file_size(root_ + "/Untitled.NZL"), uintmax_t(kLibraryBlockSize));
    // Opened through the name, volume and folder the dialog gave back, which shows that together
    // they lead to the file just made.
    PortfolioFile* file = portfolio_file_open(name_, volume_out_, folder_out_);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->header.file_type, kLibraryFileTypeNozzles);
    EXPECT_EQ(file->header.item_count, 0);
    portfolio_file_close(file);
    EXPECT_EQ(library_dialog_created_file(), -1) << "a block file is no resource file";
}

TEST_F(LibraryDialog, TheWebPageButtonAnswersFalseEvenWithAFileSelected)
{
    ASSERT_TRUE(portfolio_file_create(Counted("Hose.nzl").bytes, volume_, dir_, kLibraryFileTypeNozzles));
    bool selected = false;
    Script script({
        [&] {
            const OktRect list = item_box(kOktSFListItem);
            // The item box is relative to the dialog's content area, so the content origin is
            // added to get a screen point; 40 across and 8 down aims at the top row of the list.
            const auto h = int16_t(front_dialog()->contentRect.left + list.left + 40);
            const auto v = int16_t(front_dialog()->contentRect.top + list.top + 8);
            OktHeadlessPostMouse(h, v, 1, true);
            OktHeadlessPostMouse(h, v, 1, false);
        },
        [&] {
            // Read in a second step, after the dialog has had the chance to handle the posted
            // press and release.
            OktFileSpec spec;
            selected = OktSFGetSelection(front_dialog(), &spec) && text(spec.name) == "Hose.nzl";
            click_dialog_item(kLibraryOpenWebLinkItem);
        },
    });
    OktStdFileQueueOnScreen();
    EXPECT_FALSE(run_open(kLibraryKindNozzles));
    EXPECT_TRUE(selected);
    EXPECT_TRUE(library_dialog_state().web_link);
    EXPECT_EQ(text(library_dialog_state().preview_name), "Hose.nzl") << "the selection was followed";
}

TEST_F(LibraryDialog, ANewResourceLibraryIsOpenedAndKept)
{
    Script script({
        [&] { click_dialog_item(kLibraryOpenNewItem); },
        [&] { click_dialog_item(kOktSFOpenItem); },
    });
    OktStdFileQueueOnScreen();
    OktStdFileQueueOnScreen();
    ASSERT_TRUE(run_open(kLibraryKindLighting));
    EXPECT_EQ(text(name_), "Untitled.LIT");
    // Unlike a block file, a new resource library is left open and its reference number kept here;
    // the test closes it, as nothing in TearDown would.
    const int16_t made = library_dialog_created_file();
    ASSERT_NE(made, -1);
    OktCloseResFile(made);
}

TEST_F(LibraryDialog, TheMissingItemDialogNamesTheKindAndItemAndAnswersByButton)
{
    for (const auto& [button, answer] : {std::pair{int16_t(1), true}, std::pair{int16_t(2), false}}) {
        std::string message;
        // The init capture gives the lambda its own copy of the button, because C++17 doesn't let
        // a structured binding be captured directly.
        Script script({[&, button = button] {
            message = item_text(3);
            click_dialog_item(button);
        }});
        EXPECT_EQ(library_item_name_dialog(kLibraryKindPatterns, Counted("Bricks").bytes, 0), answer);
        EXPECT_EQ(Script::played(), 1u);
        EXPECT_NE(message.find("^1"), std::string::npos) << "the item is filled in as it is drawn";
    }
}

TEST_F(LibraryDialog, OpeningAResourceLibraryFallsBackToReadOnlyThenAlerts)
{
    // No such file exists, so opening fails read-only as well; the answer is -1 with a single
    // alert, counted from the log SetUp emptied.
    EXPECT_EQ(open_library_resource_file(Counted("absent.lit").bytes, volume_, dir_), -1);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 19);
}

} // namespace library_dialog_test
