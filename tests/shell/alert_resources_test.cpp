// Every resource the alerts and the progress window use exists in the
// compiled localized library, with the items the code relies on.
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialog_templates.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/progress.h"

#include <gtest/gtest.h>

#include "tests/shell/localized_library_fixture.h"

#include <vector>

namespace alert_resources_test {
namespace {

using LocalizedLibrary = LocalizedLibraryTest;

TEST_F(LocalizedLibrary, HoldsTheAlertsAndTheProgressDialog)
{
    struct Wanted {
        OktResType type;
        int16_t id;
    };
    for (const Wanted& w :
         {Wanted{OktFourCC("ALRT"), kMessageAlert}, Wanted{OktFourCC("ALRT"), kMessageStopAlert146},
          Wanted{OktFourCC("DLOG"), kProgressDialog}})
        EXPECT_NE(OktGet1Resource(w.type, w.id), nullptr) << w.id;
    // The generic alert's item 2 is its message, alert 146's its Cancel button.
    const std::vector<OktItemTemplate> message = items(kMessageAlert);
    ASSERT_EQ(message.size(), 2u);
    EXPECT_EQ(message[0].type, kOktButtonItem);
    EXPECT_EQ(message[1].type & ~kOktItemDisable, kOktStaticTextItem);
    const std::vector<OktItemTemplate> second = items(kMessageStopAlert146);
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second[1].type, kOktButtonItem);
    // The progress window's item 3 is the track, drawn by the program.
    const std::vector<OktItemTemplate> progress = items(kProgressDialog);
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress[2].type & ~kOktItemDisable, kOktUserItem);
    EXPECT_GE(progress[2].rect.right - progress[2].rect.left,
              kProgressMarkerInset + kProgressMarkerTravel + 3);
}

TEST_F(LocalizedLibrary, HoldsTheResultCodeFormatsAndTheNotImplementedText)
{
    uint8_t text[256] = {};
    for (int16_t format = 1; format <= kCallbackCodeFormat; ++format) {
        OktGetIndString(text, kResultCodeFormatsList, format);
        EXPECT_GT(text[0], 0) << "format " << format;
    }
    OktGetIndString(text, kPluginTextsList, kNotImplementedText);
    EXPECT_GT(text[0], 0);
}

} // namespace
} // namespace alert_resources_test
