// A press in a document window with a tool whose feature is not built yet
// tells the user so, naming the tool, instead of doing nothing; so do the
// toolbox's double clicks that reach such a feature.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/okt_events.h"
#include "shell/input_services.h"
#include "shell/toolbox.h"
#include "tests/shell/alert_screen_fixture.h"
#include "tests/support/not_available_notes.h"

namespace tool_press_test {
namespace {

using ToolPress = alert_screen::AlertScreen;

TEST_F(ToolPress, AToolNotBuiltNamesItself)
{
    struct Case {
        int16_t tool;
        std::function<bool(OktEventRecord*)> press; // true when the press says it started something
        const char* note;
    };
    const std::vector<Case> cases = {
        {13,
         [](OktEventRecord* e) {
             text_tool_mouse_down(e);
             return false;
         },
         "The Text tool is not available in this version."},
    };
    const int16_t saved = current_tool;
    for (const Case& c : cases) {
        current_tool = c.tool;
        OktEventRecord event{};
        event.what = kOktMouseDown;
        NotAvailableNotes notes;
        EXPECT_FALSE(c.press(&event)) << c.tool;
        EXPECT_EQ(NotAvailableNotes::texts(), std::vector<std::string>{c.note}) << c.tool;
    }
    current_tool = saved;
}

// Double clicks whose action belongs to a feature not built say so too: the
// selection tools' reset without a selection.
TEST_F(ToolPress, DoubleClicksOfFeaturesNotBuiltSaySo)
{
    const struct {
        int16_t button;
        const char* note;
    } cases[] = {
        {2, "Resetting the selection tools is not available in this version."},
    };
    for (const auto& c : cases) {
        NotAvailableNotes notes;
        tool_button_double_click(c.button);
        EXPECT_EQ(NotAvailableNotes::texts(), std::vector<std::string>{c.note}) << c.button;
    }
}

} // namespace
} // namespace tool_press_test
