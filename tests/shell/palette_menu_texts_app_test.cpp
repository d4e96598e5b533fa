// The Window menu's palette items name what choosing them does from the
// moment the program has started: "Hide" for a card that shows, "Show" for
// one that does not.
#include <string>

#include "tests/shell/headless_program_fixture.h"

namespace {

using headless_program::HeadlessProgramTest;

constexpr int16_t kWindowMenu = 185;
constexpr int16_t kColorWheelItem = 7;
constexpr int16_t kColorInfoItem = 10;
constexpr int16_t kPapersItem = 16;

std::string window_item(int16_t item)
{
    uint8_t text[256] = {};
    OktGetMenuItemText(OktGetMenuHandle(kWindowMenu), item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

class PaletteMenuTexts : public HeadlessProgramTest {};

TEST_F(PaletteMenuTexts, NameTheShownAndHiddenCardsAtStart)
{
    ASSERT_TRUE(start_program());
    // The standard layout shows the Colors (colour wheel) and Color Info
    // cards and keeps Papers hidden.
    EXPECT_EQ(window_item(kColorInfoItem), "Hide Color Info");
    EXPECT_EQ(window_item(kPapersItem), "Show Papers");
    EXPECT_EQ(window_item(kColorWheelItem), "Hide Color Wheel");
}

} // namespace
