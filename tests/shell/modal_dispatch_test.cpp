// The modal dispatch: menu 1 without its first item stays usable, other
// windows' records get clicks and cursors with modal_click_active set,
// documents are left alone, and the dialog comes back to the front.
#include "shell/modal_dispatch.h"

#include <gtest/gtest.h>

#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_windows.h"
#include "shell/main_event_loop.h"
#include "tests/shell/dispatch_fixture.h"

namespace modal_dispatch_test {
namespace {

using dispatch_fixture::DispatchTest;
using window_object_fixture::calls;

// Keeps a dialog in front for the whole test and passes it to each dispatch. The windows a test
// opens lie at 60 to 160 down and 40 to 240 across, clear of the dialog, so a point inside one of
// them can't hit the dialog instead.
class ModalDispatch : public DispatchTest {
  protected:
    void SetUp() override
    {
        DispatchTest::SetUp();
        uint8_t title[] = "\x06"
                          "Dialog";
        // The order is top, left, bottom, right: the dialog covers 250 to 380 down and 420 to 620
        // across.
        OktRect content{250, 420, 380, 620};
        dialog_ = OktNewCWindow(nullptr, &content, title, true, kOktDocumentProc, kOktInFront, false, 0);
    }
    void TearDown() override
    {
        // The dialog is made here and not through the fixture's open, so it is disposed of here,
        // before the base class takes down the rest.
        OktDisposeWindow(dialog_);
        DispatchTest::TearDown();
    }
    bool dispatch(OktEventRecord* event) { return modal_event_dispatch(event, dialog_, nullptr, nullptr); }
    // Takes the horizontal coordinate first, while OktPoint stores the vertical one first;
    // swapping them would move the point to another window.
    static OktEventRecord at(int16_t what, int16_t h, int16_t v)
    {
        OktEventRecord event;
        event.what = what;
        event.where = OktPoint{v, h};
        return event;
    }

    OktWindowRecord* dialog_ = nullptr;
};

struct MenuCase {
    const char* name;
    // The place counts menus from 0 and the item counts from 1, so place 0 with item 2 is what the
    // log calls "1/2".
    uint8_t place, item;
    std::vector<std::string> calls;
    int32_t beeps;
};

const MenuCase kMenuCases[] = {
    {"FirstItemOfMenuOneBeeps", 0, 1, {}, 1},
    {"OtherItemsOfMenuOneRun", 0, 2, {"run Preferences 1/2"}, 0},
    {"OtherMenusBeep", 1, 1, {}, 1},
};

class ModalMenu : public ModalDispatch, public testing::WithParamInterface<MenuCase> {};

TEST_P(ModalMenu, LimitsTheMenuBar)
{
    const MenuCase& c = GetParam();
    // The beep count runs on across tests, so only its growth during the dispatch is compared.
    const int32_t beeps = OktHeadlessBeepCount();
    OktEventRecord event = menu_pick(c.place, c.item);
    // A refused menu choice still counts as handled: the result is true whether the item ran or
    // beeped.
    EXPECT_TRUE(dispatch(&event));
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(OktHeadlessBeepCount() - beeps, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModalMenu, testing::ValuesIn(kMenuCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct ClickCase {
    const char* name;
    // Chooses both the type of object opened below and the answer expected from the dispatch.
    uint32_t kind; // of the record under the click; 0: a window without one
    std::vector<std::string> calls;
    int32_t beeps;
};

const ClickCase kClickCases[] = {
    {"ARecordGetsTheClickMarkedModal", kWindowKindPlain, {"click W 10,20 modal"}, 0},
    {"ADocumentIgnoresIt", kWindowKindDocument, {}, 0},
    {"AFrameStackBeeps", kWindowKindFrameStack, {}, 1},
    {"AWindowWithoutRecordBeeps", 0, {}, 1},
};

class ModalClick : public ModalDispatch, public testing::WithParamInterface<ClickCase> {};

TEST_P(ModalClick, ByTheKindOfTheWindowClicked)
{
    const ClickCase& c = GetParam();
    OktWindowRecord* window = nullptr;
    const OktRect content{60, 40, 160, 240};
    if (c.kind == kWindowKindDocument) {
        window = open<DocumentWindowObject>("W", c.kind, content)->window;
    } else if (c.kind != 0) {
        window = open<DialogWindowObject>("W", c.kind, content)->window;
    } else {
        // A counted string: the first byte is the length, 1.
        uint8_t title[] = "\x01W";
        window = OktNewCWindow(nullptr, &content, title, true, kOktDocumentProc, kOktInFront, true, 0);
    }
    settle();
    // Restore the noting callback the kind's own click replaced.
    if (WindowObject* record = window_object_from_window(window))
        record->click = window_object_fixture::note_click;
    // Cleared so that a target found after the dispatch can only come from this click.
    mouse_up_target = nullptr;
    const int32_t beeps = OktHeadlessBeepCount();
    // Global 50,80 less the window's left 40 and top 60 gives the local 10,20 in the expected
    // call.
    OktEventRecord event = at(kOktMouseDown, 50, 80);
    EXPECT_TRUE(dispatch(&event));
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(OktHeadlessBeepCount() - beeps, c.beeps);
    // The word "modal" in the logged call shows the flag set during the callback; here it must be
    // down again, also when no callback ran.
    EXPECT_EQ(modal_click_active, 0);
    // A mouse-up target is left only where a record took the click; ignored and beeping clicks
    // leave none.
    EXPECT_EQ(mouse_up_target != nullptr, !c.calls.empty());
    // The dialog is front again.
    EXPECT_EQ(OktFrontWindow(), dialog_);
    // This window was made without the fixture's open, so the test has to dispose of it.
    if (c.kind == 0)
        OktDisposeWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModalClick, testing::ValuesIn(kClickCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(ModalDispatch, AClickOnTheDesktopBeeps)
{
    settle();
    const int32_t beeps = OktHeadlessBeepCount();
    // At 20 down the point is above the dialog's top of 250, and no other window is opened in this
    // test.
    OktEventRecord event = at(kOktMouseDown, 630, 20);
    EXPECT_TRUE(dispatch(&event));
    EXPECT_EQ(OktHeadlessBeepCount() - beeps, 1);
}

TEST_F(ModalDispatch, ANullEventOverARecordSetsItsCursorWithALocalPoint)
{
    open<WindowObject>("W", kWindowKindPlain, OktRect{60, 40, 160, 240});
    settle();
    // Global 45,75 less the left 40 and top 60 gives the local 5,15.
    OktEventRecord event = at(kOktNullEvent, 45, 75);
    EXPECT_TRUE(dispatch(&event));
    EXPECT_EQ(calls(), (std::vector<std::string>{"cursor W 5,15 modal"}));
    EXPECT_EQ(modal_click_active, 0);
}

TEST_F(ModalDispatch, AnUpdateOfARecordsWindowIsDrawnInsideTheUpdate)
{
    WindowObject* record = open<WindowObject>("W", kWindowKindPlain, OktRect{60, 40, 160, 240});
    settle();
    OktEventRecord event;
    event.what = kOktUpdateEvt;
    // An update names its window by the handle in the message; the point is left unset because it
    // plays no part.
    event.message = OktGetWindowHWND(record->window);
    EXPECT_TRUE(dispatch(&event));
    EXPECT_EQ(calls(), (std::vector<std::string>{"update W 6 in"}));
}

TEST_F(ModalDispatch, TheFileDialogsUpdateProcedureDrawsOtherWindowsThroughTheirRecords)
{
    WindowObject* record = open<WindowObject>("W", kWindowKindPlain, OktRect{60, 40, 160, 240});
    settle();
    OktEventRecord event;
    event.what = kOktUpdateEvt;
    event.message = OktGetWindowHWND(record->window);
    // This entry gets only the event and no dialog, yet must log the same call as the modal
    // dispatch does.
    file_dialog_update_proc(&event);
    EXPECT_EQ(calls(), (std::vector<std::string>{"update W 6 in"}));
    // An event whose window is gone draws nothing.
    calls().clear();
    event.message = 0;
    file_dialog_update_proc(&event);
    EXPECT_TRUE(calls().empty());
}

} // namespace
} // namespace modal_dispatch_test
