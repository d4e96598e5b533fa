// Every alert, message and cursor a click in a document window can show
// exists in the compiled localized library.
#include <gtest/gtest.h>

#include "tests/shell/localized_library_fixture.h"

#include <vector>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialog_templates.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"

namespace {

using InputResources = LocalizedLibraryTest;

TEST_F(InputResources, AlertsOfTheStrokeChecks)
{
    // The two questions answer 1 to go on and 2 to cancel; the stop alerts have one button.
    struct Alert {
        int16_t id;
        size_t buttons;
    };
    for (const Alert& a :
         {Alert{3, 2}, Alert{136, 2}, Alert{30, 1}, Alert{130, 1}, Alert{218, 1}, Alert{219, 1}}) {
        EXPECT_NE(OktGet1Resource(OktFourCC("ALRT"), a.id), nullptr) << a.id;
        const std::vector<OktItemTemplate> list = items(a.id);
        ASSERT_EQ(list.size(), a.buttons + 1) << a.id;
        for (size_t i = 0; i < a.buttons; ++i)
            EXPECT_EQ(list[i].type & ~kOktItemDisable, kOktButtonItem) << a.id;
        EXPECT_EQ(list.back().type & ~kOktItemDisable, kOktStaticTextItem) << a.id;
    }
}

TEST_F(InputResources, MessagesAndCursors)
{
    for (int16_t index : {301, 521, 606, 625, 627, 641, 643}) {
        uint8_t text[256] = {};
        OktGetIndString(text, 1, index);
        EXPECT_GT(text[0], 0) << index;
    }
    for (int16_t cursor : {118, 119, 160, 216})
        EXPECT_NE(OktGet1Resource(OktFourCC("CURS"), cursor), nullptr) << cursor;
}

} // namespace
