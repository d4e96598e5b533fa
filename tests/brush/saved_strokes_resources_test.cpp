// The localized library holds what the brush tracking page and the saved
// strokes read from it, with the items where the code looks for them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_tracking.h"
#include "brush/saved_strokes.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_menus.h"
#include "shell/menu_routing.h"
#include "shell/preferences_dialog.h"
#include "tests/shell/localized_library_fixture.h"

namespace saved_strokes_resources_test {
namespace {

// Each test opens a dialog, alert or menu by the constant the running code uses and compares its
// items with the positions that code expects. Existence and item counts are asserted before any
// indexing, so a missing resource ends the test instead of reading past the vector.
class TrackingAndStrokeResources : public LocalizedLibraryTest {
  protected:
    // The text comes back length-prefixed: text[0] holds the length and the characters follow. 256
    // bytes hold the longest such string, 255 characters plus the length byte.
    static std::string indexed(int16_t list, int16_t index)
    {
        uint8_t text[256];
        OktGetIndString(text, list, index);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    // Drops the disable bit so that a button counts as a button whether enabled or not. Tests that
    // care about the enabled state compare item.type whole.
    static int kind(const OktItemTemplate& item) { return item.type & ~kOktItemDisable; }
};

TEST_F(TrackingAndStrokeResources, ThePageHasItsItemsInOrder)
{
    ASSERT_NE(OktGet1Resource(OktFourCC("DLOG"), kBrushTrackingDialog), nullptr);
    // Item numbers count from 1 and the vector from 0, hence the "- 1" at each lookup.
    const std::vector<OktItemTemplate> items = this->items(kBrushTrackingDialog);
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(kind(items[kTrackingItemOk - 1]), kOktButtonItem);
    EXPECT_EQ(kind(items[kTrackingItemCancel - 1]), kOktButtonItem);
    for (int16_t item = kTrackingItemPad; item <= kTrackingItemLastSlider; ++item) {
        EXPECT_EQ(items[size_t(item - 1)].type, kOktUserItem)
            << "item " << item << " is an enabled user item";
    }
    EXPECT_EQ(items[kTrackingItemPagePopup - 1].type, kOktUserItem);
    // The two frames must carry the disable bit, unlike the pad, sliders and popup above.
    for (int16_t frame : {kTrackingItemSliderFrame, kTrackingItemPadFrame})
        EXPECT_EQ(items[size_t(frame - 1)].type, kOktUserItem | kOktItemDisable) << "item " << frame;
}

TEST_F(TrackingAndStrokeResources, TheNameDialogAndTheReplaceQuestionExist)
{
    ASSERT_NE(OktGet1Resource(OktFourCC("DLOG"), kSavedStrokeNameDialog), nullptr);
    const std::vector<OktItemTemplate> items = this->items(kSavedStrokeNameDialog);
    // Further items may follow; only the first three have fixed places.
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(kind(items[0]), kOktButtonItem);
    EXPECT_EQ(kind(items[1]), kOktButtonItem);
    EXPECT_EQ(kind(items[2]), kOktEditTextItem);
    ASSERT_NE(OktGet1Resource(OktFourCC("ALRT"), kReplaceSavedStrokeAlert), nullptr);
    const std::vector<OktItemTemplate> alert = this->items(kReplaceSavedStrokeAlert);
    ASSERT_GE(alert.size(), 3u);
    EXPECT_EQ(kind(alert[1]), kOktButtonItem) << "item 2 keeps the old stroke";
}

TEST_F(TrackingAndStrokeResources, TheMenusAndTexts)
{
    OktMenuHandle pages = OktGetMenu(kPreferencesPagesMenu);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(OktCountMenuItems(pages), 9) << "one item per preferences page";
    OktDisposeMenu(pages);
    OktMenuHandle strokes = OktGetMenu(kSavedStrokeMenuId);
    ASSERT_NE(strokes, nullptr);
    // Menu items are later picked by number, with 1 as the first saved stroke.
    EXPECT_EQ(OktCountMenuItems(strokes), 0) << "the items are the library's strokes";
    OktDisposeMenu(strokes);
    for (int16_t label : {13, 14, 20, 21})
        EXPECT_FALSE(indexed(2, label).empty()) << "slider label " << label;
    // 710 and 712 are the messages for a damaged stroke and for a recording that was cut short.
    for (int16_t message : {6, 76, 710, 711, 712})
        EXPECT_FALSE(indexed(1, message).empty()) << "message " << message;
}

} // namespace
} // namespace saved_strokes_resources_test
