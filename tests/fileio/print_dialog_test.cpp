// The job dialog with the print mode and options (template 1601), driven by
// posted input on the headless screen: the mode accepted is kept and a
// cancelled one is not, separations offer pages 1 to 4 while the other modes
// select all pages, the check boxes take effect at once (also on Cancel),
// and the hook leaves setup and default-printer requests alone.
#include "fileio/print_dialog.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/okt_backend.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "platform/okt_print.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_stdfile.h"
#include "platform/okt_windows.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace print_dialog_test {
namespace {

using window_test::click_dialog_item;
using window_test::press_key;
using window_test::Script;

// Runs the print dialogs against a headless screen and compares what they show, what they return
// and what they leave in the global print settings. A test gives Script a list of steps and then
// starts a dialog, which blocks; the steps run while it is open, each seeing the effect of the
// input before it. Steps therefore take snapshots with shown(), and most checks wait until the
// dialog has closed. The job dialog goes through watching_hook, which lets a step read the live
// dialog record. The last test calls the hook directly, without a dialog.
OktDialogRecord* front_dialog()
{
    return static_cast<OktDialogRecord*>(OktFrontWindow());
}

// Takes a control id, such as 1045, and turns it into the item number that click_dialog_item
// expects. It needs the dialog to be in front, so it belongs inside a script step.
void click(int16_t id)
{
    click_dialog_item(OktPrDlgItemOf(front_dialog(), id));
}

// What the dialog shows of the mode and the page range.
struct Shown {
    int16_t mode = 0;
    bool grey_shown = false, pages_enabled = false, all_pages = false, fit = false, hidden_1046 = false;
};
// Reads the controls afresh, so it must run while the dialog is open. The mode stays 0 if none of
// the four mode buttons is checked, and pages_enabled needs the Pages button and both number
// fields to be enabled together.
Shown shown()
{
    OktDialogRecord* d = front_dialog();
    Shown s;
    for (int16_t m = 1; m <= 4; ++m)
        if (OktPrIsDlgButtonChecked(d, int16_t(kPrintItemFirstMode + m - 1)))
            s.mode = m;
    s.grey_shown = OktPrDlgItemShown(d, kPrintItemGrey);
    s.pages_enabled = OktPrDlgItemEnabled(d, kOktPdItemPages) && OktPrDlgItemEnabled(d, kOktPdItemFrom) &&
                      OktPrDlgItemEnabled(d, kOktPdItemTo);
    s.all_pages = OktPrIsDlgButtonChecked(d, kOktPdItemAll);
    s.fit = OktPrIsDlgButtonChecked(d, kPrintItemFit);
    s.hidden_1046 = !OktPrDlgItemShown(d, kPrintItemHidden);
    return s;
}

// The record the hook works on while the dialog is open.
OktPrintDialogRecord* g_seen = nullptr;
// Runs the real hook first, so the record already holds its changes when a step looks at it. The
// call after the dialog passes 0 for `before` and clears g_seen, so that no pointer to a finished
// dialog's record is kept.
void watching_hook(int32_t before, int32_t accepted, int32_t unused, void* record)
{
    print_dialog_hook(before, accepted, unused, record);
    g_seen = before ? static_cast<OktPrintDialogRecord*>(record) : nullptr;
}

class PrintDialog : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.made());
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        // Names a socket that does not exist, so the CUPS library finds no server and the result
        // does not depend on the printers of the machine.
        cups_ = std::make_unique<ScopedEnv>("CUPS_SERVER", (folder_.path() + "/no-cups.sock").c_str());
        record_ = OktNewHandleClear(kOktPrintRecordSize);
        OktPrintDefault(record_);
        // Mode 2 differs from the 1 that TearDown restores, so a dialog that ignored the kept mode
        // would be noticed.
        g_print_mode = 2;
        g_print_option = 1;
        g_print_mode1_option = 0;
    }
    void TearDown() override
    {
        OktDisposeHandle(record_);
        g_print_mode = 1;
        g_print_option = 1;
        g_print_mode1_option = 0;
        // The idle hook is cleared before the windows and events are reset, so that no step of a
        // script can run against a screen being taken down.
        OktHeadlessSetIdleHook(nullptr);
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
        cups_.reset();
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
    }
    bool run() { return OktPrJobDialogWithHook(record_, watching_hook); }
    // Follows the handle on each call instead of keeping a pointer, so it sees the record as the
    // last dialog left it.
    const OktPrintRecord& record() const { return *reinterpret_cast<const OktPrintRecord*>(*record_); }
    // Answers in advance the file dialog that asks where the output goes. Call it before run()
    // when the script accepts the job; a cancelled job needs no reply.
    void accept_to_file() { OktStdFileQueueReply(folder_.path() + "/out.ps"); }

    TempFolder folder_;
    std::unique_ptr<ScopedEnv> cups_;
    OktHandle record_ = nullptr;
};

TEST_F(PrintDialog, AnAcceptedModeIsKeptForTheNextDialogAndACancelledOneIsNot)
{
    Shown first, second;
    accept_to_file();
    {
        Script script({[&] {
                           // The snapshot comes before the click, so it shows the mode the dialog
                           // opened with; the click then chooses mode 1 + 3 = 4.
                           first = shown();
                           click(kPrintItemFirstMode + 3);
                       },
                       [] { press_key(kOktKeyReturn, kOktCharReturn); }});
        ASSERT_TRUE(run());
    }
    EXPECT_EQ(first.mode, 2) << "the dialog opens on the mode kept";
    EXPECT_TRUE(first.fit);
    EXPECT_TRUE(first.hidden_1046);
    EXPECT_EQ(g_print_mode, 4);
    EXPECT_EQ(OktPrGetDestination().name, folder_.path() + "/out.ps");
    {
        Script script({[&] {
                           // Mode 1 is chosen here and then dropped by Escape, so a 4 afterwards
                           // can only be the mode accepted in the first dialog.
                           second = shown();
                           click(kPrintItemFirstMode);
                       },
                       [] { press_key(kOktKeyEscape, kOktCharEscape); }});
        EXPECT_FALSE(run());
    }
    EXPECT_EQ(second.mode, 4);
    EXPECT_EQ(g_print_mode, 4) << "Cancel keeps the mode";
}

TEST_F(PrintDialog, SeparationsOfferPagesOneToFourAndOtherModesSelectAllPages)
{
    Shown separations, back, composite;
    int16_t max_separations = 0, max_back = 0;
    Script script({[] { click(kPrintItemFirstMode + 2); },
                   [&] {
                       separations = shown();
                       max_separations = g_seen != nullptr ? g_seen->max_page : 0;
                       // Chooses a page range on purpose: only then does the later check that "all
                       // pages" is selected prove that leaving separations changed the choice.
                       click(kOktPdItemPages);
                   },
                   [] { click(kPrintItemFirstMode + 1); },
                   [&] {
                       back = shown();
                       max_back = g_seen != nullptr ? g_seen->max_page : 0;
                       click(kPrintItemFirstMode);
                   },
                   [&] {
                       composite = shown();
                       press_key(kOktKeyEscape, kOktCharEscape);
                   }});
    EXPECT_FALSE(run());
    EXPECT_EQ(separations.mode, 3);
    EXPECT_TRUE(separations.pages_enabled);
    EXPECT_EQ(max_separations, 4);
    EXPECT_FALSE(separations.grey_shown);
    EXPECT_EQ(back.mode, 2);
    EXPECT_FALSE(back.pages_enabled);
    EXPECT_TRUE(back.all_pages) << "1056 is checked again";
    // The upper limit follows the mode while the dialog is open: 4 in mode 3, then 1 in mode 2.
    EXPECT_EQ(max_back, 1);
    EXPECT_TRUE(composite.grey_shown) << "1042 shows in mode 1 only";
}

TEST_F(PrintDialog, TheCheckBoxesTakeEffectAtOnceAlsoWhenCancelled)
{
    // The grey check box shows in mode 1 only, so the dialog has to open in that mode for the
    // second click to reach it.
    g_print_mode = 1;
    Script script({[] { click(kPrintItemFit); }, [] { click(kPrintItemGrey); },
                   [] { press_key(kOktKeyEscape, kOktCharEscape); }});
    EXPECT_FALSE(run());
    // SetUp left the fit option at 1 and the grey option at 0; one click on each turns them into 0
    // and 1.
    EXPECT_EQ(g_print_option, 0) << "1045 survives Cancel";
    EXPECT_EQ(g_print_mode1_option, 1);
}

TEST_F(PrintDialog, PagesFromTheRangeOnlyInSeparations)
{
    accept_to_file();
    g_print_mode = 3;
    Script script({[] {
                       OktDialogRecord* d = front_dialog();
                       OktHandle to = nullptr;
                       OktGetDialogItem(d, OktPrDlgItemOf(d, kOktPdItemTo), nullptr, &to, nullptr);
                       // A Pascal string: length 1, then the digit. 9 lies above the limit of 4 on
                       // purpose.
                       const uint8_t nine[] = {1, '9'};
                       OktSetDialogItemText(to, nine);
                       click(kOktPdItemPages);
                   },
                   [] { press_key(kOktKeyReturn, kOktCharReturn); }});
    ASSERT_TRUE(run());
    EXPECT_EQ(record().first_page, 1);
    // The 9 typed is cut to 4 when the dialog is accepted, while the first page stays 1.
    EXPECT_EQ(record().last_page, 4) << "the range is bounded by the four plates";
}

TEST_F(PrintDialog, EveryJobDialogItemHasItsControlId)
{
    for (int16_t id : {kPrintDialogTemplate, kOktPrJobDialogId}) {
        OktHandle items = OktGetResource(OktFourCC("DITL"), id);
        OktHandle ids = OktGetResource(kOktDialogItemIdsType, id);
        ASSERT_NE(items, nullptr) << id;
        ASSERT_NE(ids, nullptr) << id;
        const auto* bytes = reinterpret_cast<const uint8_t*>(*items);
        // A DITL resource opens with its item count less one as a big-endian 16-bit number, and
        // the id list spends two bytes on each item. With 00 13 at the front there are 20 items,
        // which need 40 bytes of ids. An item added to one resource alone breaks the match.
        EXPECT_EQ((bytes[0] << 8 | bytes[1]) + 1, OktGetHandleSize(ids) / 2) << id;
    }
}

TEST_F(PrintDialog, PageSetupChoosesThePaper)
{
    // These are item numbers, not control ids, so click_dialog_item is called directly instead of
    // through click().
    Script script({[] { click_dialog_item(4); }, [] { press_key(kOktKeyReturn, kOktCharReturn); }});
    ASSERT_TRUE(OktPrStlDialog(record_));
    EXPECT_EQ(record().paper_kind, kOktPaperA4);
    // A4 is 595 by 842 points, turned into 300 dots per inch: 595 * 300 / 72 = 2479 in whole
    // numbers.
    EXPECT_EQ(record().paper.right - record().paper.left, 595 * 300 / 72);
    // 842 * 300 / 72 = 3508, less a margin of 300 / 4 = 75 dots at top and at bottom, leaves 3358.
    EXPECT_EQ(record().page.bottom, 842 * 300 / 72 - 2 * 75) << "a quarter inch all round";
    Script cancel({[] { click_dialog_item(3); }, [] { press_key(kOktKeyEscape, kOktCharEscape); }});
    EXPECT_FALSE(OktPrStlDialog(record_));
    EXPECT_EQ(record().paper_kind, kOktPaperA4) << "Cancel changes nothing";
}

TEST(PrintDialogHook, LeavesSetupAndDefaultRequestsAlone)
{
    for (uint32_t flag : {uint32_t(kOktPdPrintSetup), uint32_t(kOktPdReturnDefault)}) {
        OktPrintDialogRecord record;
        record.flags = flag;
        print_dialog_hook(1, 0, 0, &record);
        EXPECT_EQ(record.flags, flag);
        // The hook pointer still being null shows that the request was passed over entirely, not
        // just that its flags survived.
        EXPECT_EQ(record.hook, nullptr);
    }
    OktPrintDialogRecord record;
    record.flags = kOktPdNoPageNums;
    print_dialog_hook(1, 0, 0, &record);
    // The caller's flag is kept and the hook adds its own three, which make the dialog use its
    // template and hook and leave out the selection choice.
    EXPECT_EQ(record.flags,
              kOktPdNoPageNums | kOktPdEnablePrintHook | kOktPdEnablePrintTemplate | kOktPdNoSelection);
    EXPECT_EQ(record.template_id, kPrintDialogTemplate);
    EXPECT_EQ(record.min_page, 1);
    EXPECT_EQ(record.max_page, 4);
    print_dialog_hook(0, 0, 0, &record);
    EXPECT_EQ(record.flags, 0u) << "after the dialog every flag the hook added, and no-page-numbers, go";
}

} // namespace
} // namespace print_dialog_test
