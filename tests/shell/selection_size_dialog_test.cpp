// Dialog 150 driven by posted keys and clicks: the size mode keeps the size
// while the corner moves, the corner mode refuses an empty rectangle without
// a word, and a rectangle beyond the image gets stop alert 140.
#include "shell/selection_size_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialog_templates.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_input.h"
#include "tests/shell/front_view_fixture.h"
#include "tests/support/silent_alerts.h"

namespace selection_size_dialog_test {
namespace {

using front_view_test::FrontViewTest;
using front_view_test::text_of;
using window_test::click_dialog_item;
using window_test::press_key;
using window_test::Script;

void type(const std::string& text)
{
    static constexpr uint8_t kDigitKeys[] = {kOktKey0, kOktKey1, kOktKey2, kOktKey3, kOktKey4,
                                             kOktKey5, kOktKey6, kOktKey7, kOktKey8, kOktKey9};
    for (char c : text)
        press_key(kDigitKeys[c - '0'], uint8_t(c));
}

void tab()
{
    press_key(kOktKeyTab, kOktCharTab);
}

OktDialogRecord* front_dialog()
{
    return static_cast<OktDialogRecord*>(OktFrontWindow());
}

std::string item_text(int16_t item)
{
    OktHandle handle = nullptr;
    int16_t kind = 0;
    OktGetDialogItem(front_dialog(), item, &kind, &handle, nullptr);
    uint8_t text[256];
    OktGetDialogItemText(handle, text);
    return text_of(text);
}

class SelectionSizeDialog : public FrontViewTest {
  protected:
    void SetUp() override
    {
        FrontViewTest::SetUp();
        g_front_document = make_document(300, 500, "Doc");
    }
    bool run(std::vector<std::function<void()>> steps)
    {
        Script script(std::move(steps));
        return selection_size_dialog(&rect_, &mode_);
    }
    OktRect rect_{10, 20, 110, 220};
    int16_t mode_ = kSelectionSizeMode;
};

// Typing a new top and left moves the far corner with them; OK stores it.
TEST_F(SelectionSizeDialog, SizeModeMovesTheCornerWithTheOrigin)
{
    std::string shown_height;
    EXPECT_TRUE(run({[] {
                         type("5");
                         tab();
                         type("7");
                     },
                     [&] {
                         shown_height = item_text(5);
                         press_key(kOktKeyReturn, kOktCharReturn);
                     }}));
    EXPECT_EQ(shown_height, "100");
    EXPECT_EQ(rect_, (OktRect{5, 7, 105, 207}));
    EXPECT_EQ(mode_, kSelectionSizeMode);
    EXPECT_TRUE(alert_log().empty());
}

// The corner radio button shows the far corner and its labels; a right edge
// left of the left edge is refused with no message, and Cancel keeps the
// rectangle.
TEST_F(SelectionSizeDialog, CornerModeRefusesAnEmptyRectangleSilently)
{
    std::string label, shown_bottom;
    bool still_open = false;
    EXPECT_FALSE(run({[] { click_dialog_item(8); },
                      [&] {
                          label = item_text(9);
                          shown_bottom = item_text(5);
                          tab();
                          tab();
                          tab();
                          type("10");
                          press_key(kOktKeyReturn, kOktCharReturn);
                      },
                      [&] {
                          still_open =
                              front_dialog() != nullptr && front_dialog()->windowKind == kOktDialogKind;
                          press_key(kOktKeyEscape, kOktCharEscape);
                      }}));
    EXPECT_EQ(label, "Bottom:");
    EXPECT_EQ(shown_bottom, "110");
    EXPECT_TRUE(still_open);
    EXPECT_TRUE(alert_log().empty()) << "the refusal says nothing";
    EXPECT_EQ(rect_, (OktRect{10, 20, 110, 220}));
    EXPECT_EQ(mode_, kSelectionSizeMode);
}

TEST_F(SelectionSizeDialog, RectangleBeyondTheImageGetsAlert140)
{
    const LiveAlerts shown;
    std::string alert_text;
    bool dialog_open_after_alert = false;
    EXPECT_FALSE(run({[] {
                          tab();
                          tab();
                          type("1000"); // the height: the bottom passes row 300
                          press_key(kOktKeyReturn, kOktCharReturn);
                      },
                      [&] {
                          alert_text = item_text(2);
                          press_key(kOktKeyReturn, kOktCharReturn); // answers the alert
                      },
                      [&] {
                          dialog_open_after_alert = front_dialog() != nullptr && item_text(5) == "1000";
                          press_key(kOktKeyEscape, kOktCharEscape);
                      }}));
    EXPECT_EQ(alert_text, "The rectangle must lie inside the image.");
    EXPECT_TRUE(dialog_open_after_alert);
    EXPECT_EQ(rect_, (OktRect{10, 20, 110, 220}));
}

// The far edge may reach the last pixel row and column less the view's
// reduction factor (one pixel at 100 %, two at 50 %).
TEST_F(SelectionSizeDialog, FarEdgeStopsShortOfTheImageByTheReductionFactor)
{
    rect_ = OktRect{0, 0, 100, 100};
    // 299 is the last bottom a 300-row image takes at 100 %.
    EXPECT_TRUE(run({[] {
        tab();
        tab();
        type("299");
        press_key(kOktKeyReturn, kOktCharReturn);
    }}));
    EXPECT_EQ(rect_, (OktRect{0, 0, 299, 100}));
    g_front_document->zoom = 0x8000;
    EXPECT_FALSE(run({[] {
                          tab();
                          tab();
                          type("299");
                          press_key(kOktKeyReturn, kOktCharReturn);
                      },
                      [] { press_key(kOktKeyEscape, kOktCharEscape); }}));
    EXPECT_EQ(rect_, (OktRect{0, 0, 299, 100}));
}

TEST_F(SelectionSizeDialog, NothingWithoutAFrontDocument)
{
    g_front_document = nullptr;
    EXPECT_FALSE(selection_size_dialog(&rect_, &mode_));
    EXPECT_EQ(front_dialog(), nullptr);
}

// Dialog 150 and alert 140 are in the localized library with the items the
// dialog code addresses.
TEST_F(FrontViewTest, DialogAndAlertAreInTheLibrary)
{
    const OktHandle items = OktGetResource(OktFourCC("DITL"), kSelectionSizeDialogId);
    ASSERT_NE(items, nullptr);
    std::vector<OktItemTemplate> list;
    ASSERT_TRUE(
        OktReadItemList(reinterpret_cast<const uint8_t*>(*items), size_t(OktGetHandleSize(items)), list));
    ASSERT_EQ(list.size(), 12u);
    for (int i : {2, 3, 4, 5})
        EXPECT_EQ(list[size_t(i)].type & ~kOktItemDisable, kOktEditTextItem) << "item " << i + 1;
    for (int i : {6, 7})
        EXPECT_EQ(list[size_t(i)].type, kOktRadioButtonItem) << "item " << i + 1;
    for (int i : {8, 9, 10, 11})
        EXPECT_EQ(list[size_t(i)].type, kOktStaticTextItem) << "item " << i + 1 << " is clicked";
    EXPECT_NE(OktGetResource(OktFourCC("DLOG"), kSelectionSizeDialogId), nullptr);
    EXPECT_NE(OktGetResource(OktFourCC("ALRT"), kSelectionSizeAlertId), nullptr);
}

} // namespace
} // namespace selection_size_dialog_test
