// What the user is told when a command reaches a routine nobody provides:
// the "not available" note named by the menu item the command was picked
// from, or by the command's name.
#include "shell/menu_not_available.h"

#include <gtest/gtest.h>

#include "platform/okt_menus.h"
#include "tests/shell/alert_screen_fixture.h"
#include "tests/support/not_available_notes.h"
#include "toolkit/counted_string.h"

namespace menu_not_available_test {
namespace {

constexpr int16_t kMenu = 330;

struct NameCase {
    const char* name;
    const char* item_text; // the item's text in menu 330; null: no menu key
    int16_t item;
    const char* shown;
};

// The last two rows reach the fallback by different routes: one passes no menu key, the other a
// key for item 7 of a menu that holds one item. A trailing \x85 byte and three typed dots must
// both vanish from the label.
const NameCase kNameCases[] = {
    {"PlainItem", "Colors", 1, "Colors"},
    {"ItemOpeningADialog", "Fill\x85", 1, "Fill"},
    {"ItemWithDots", "Fill...", 1, "Fill"},
    {"NotFromAMenu", nullptr, 0, "Toggle Color Wheel"},
    {"ItemThatIsNotThere", "Colors", 7, "Toggle Color Wheel"},
};

class CommandDisplayName : public testing::TestWithParam<NameCase> {
  protected:
    // Menus outlive a single case, so they are reset on both sides: menu 330 from one row must not
    // answer for the next.
    void SetUp() override { OktHeadlessResetMenus(); }
    void TearDown() override { OktHeadlessResetMenus(); }
};

TEST_P(CommandDisplayName, IsTheItemLabelElseTheCommandName)
{
    const NameCase& c = GetParam();
    uint8_t item_text[256], command[256];
    cstr_to_pstr("Toggle Color Wheel", command);
    uint32_t menu_key = 0;
    if (c.item_text != nullptr) {
        OktMenuHandle menu = OktNewMenu(kMenu, nullptr);
        // The item goes in as a placeholder and then gets the row's text through the setter,
        // always as item 1 whatever item the key names.
        cstr_to_pstr("x", item_text);
        OktAppendMenu(menu, item_text);
        cstr_to_pstr(c.item_text, item_text);
        OktSetMenuItemText(menu, 1, item_text);
        OktInsertMenu(menu, 0);
        // Menu id in the high 16 bits, item in the low: item 1 of menu 330 gives 0x014A0001.
        menu_key = uint32_t(kMenu) << 16 | uint32_t(c.item);
    }
    const CommandRequest request{command, nullptr, menu_key, 0};
    EXPECT_EQ(command_display_name(request), c.shown);
}

// The name field becomes the test's suffix, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Cases, CommandDisplayName, testing::ValuesIn(kNameCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

using NotAvailableAlert = alert_screen::AlertScreen;

TEST_F(NotAvailableAlert, NamesTheCommandInTheNote)
{
    uint8_t command[256];
    cstr_to_pstr("Custom Palette Organizer", command);
    // With menu key 0 the note has to use the command's own name; neither 85 nor the routine name
    // appears in the expected text.
    const CommandRequest request{command, nullptr, 0, 0};
    NotAvailableNotes notes;
    alert_command_not_available(request, 85, "custom_palette_organizer");
    EXPECT_EQ(NotAvailableNotes::texts(),
              std::vector<std::string>{"Custom Palette Organizer is not available in this version."});
}

} // namespace
} // namespace menu_not_available_test
