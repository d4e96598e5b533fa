// The developer keys: Escape switches them on and off; while they are on,
// I runs the icon converter on the front document, and otherwise it is
// refused like any key without a command.
#include "shell/developer_keys.h"

#include <gtest/gtest.h>

#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/loop_services.h"

namespace developer_keys_test {
namespace {

void type(uint8_t character)
{
    OktEventRecord event{};
    event.what = kOktKeyDown;
    event.message = character;
    handle_key_down(&event);
}

int converter_messages()
{
    int n = 0;
    for (const AlertLogEntry& entry : alert_log())
        n += entry.text == "icons expected in icons file background note text" ? 1 : 0;
    return n;
}

TEST(DeveloperKeys, EscapeSwitchesThemAndIConvertsOnlyWhileTheyAreOn)
{
    ASSERT_EQ(front_document(), nullptr);
    developer_keys = 0;
    clear_alert_log();
    type('I');
    EXPECT_EQ(converter_messages(), 0);
    type(kOktCharEscape);
    EXPECT_EQ(developer_keys, 1);
    type('i'); // the lower-case letter is another key
    EXPECT_EQ(converter_messages(), 0);
    type('I');
    EXPECT_EQ(converter_messages(), 1);
    type(kOktCharEscape);
    EXPECT_EQ(developer_keys, 0);
    type('I');
    EXPECT_EQ(converter_messages(), 1);
    clear_alert_log();
}

} // namespace
} // namespace developer_keys_test
