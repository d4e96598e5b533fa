// The slider display kinds: the text each shows for a 16.16 value, with
// the user's decimal separator and no leading blanks.
#include "script/palette_callbacks.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/shell/alert_screen_fixture.h"
#include "toolkit/number_text.h"

namespace palette_callbacks_kinds_test {
namespace {

struct KindCase {
    int16_t kind;
    OktFixed value;
    bool with_unit;
    const char* text;
};

// The separator is a comma here, so a real-number text that kept the C
// locale's point shows.
const KindCase kCases[] = {
    {1, 0x19220, false, "90"}, // pi / 2
    {1, 0x3243F, false, "180"},  {1, -0x19220, false, "-90"},  {1, 0, false, "0"},
    {2, 0, false, "2,0"},        // 2 e^0
    {2, 0x10000, false, "5,4"},  // 2 e
    {2, -0x10000, false, "0,7"}, // 2 / e
    {2, 256379, false, "100,0"}, // 2 e^(ln 50)
    {3, 0x1999A, false, "1,6"},  {3, 0x100000, false, "16,0"}, {4, 0x14000, false, "1,25"},
    {5, 0x2000, false, "0,125"}, {6, 0x2C000, false, "3"},     {6, -0x1C000, false, "-2"},
    {7, 0x8000, false, "50"},    {7, 0x8000, true, "50%"},     {7, -0x4000, true, "-25%"},
    {8, 0, false, "1,0"},        {8, 0x10000, false, "2,7"},   {9, 0, false, "1,00"},
    {9, 0x10000, false, "2,72"}, {10, 0x10000, false, "0"},    {10, 0x18000, false, "50"},
    {10, 0x18000, true, "50%"},  {10, 0x8000, false, "-50"},   {11, 0xA8000, false, "11 px"},
    {11, 0x30000, true, "3 px"},
};

class SliderKindText : public testing::TestWithParam<KindCase> {
  protected:
    void SetUp() override
    {
        saved_ = g_decimalChar;
        g_decimalChar = ',';
    }
    void TearDown() override { g_decimalChar = saved_; }
    char saved_ = 0;
};

TEST_P(SliderKindText, Text)
{
    const KindCase& c = GetParam();
    const SliderValueFormatter format = slider_proc_for_kind(c.kind);
    ASSERT_NE(format, nullptr);
    uint8_t text[256] = {};
    format(c.value, text, c.with_unit);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), c.text);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SliderKindText, testing::ValuesIn(kCases));

TEST(SliderKinds, OnlyKinds1To11HaveAFormatter)
{
    for (int16_t kind : {-1, 0, 12, 100})
        EXPECT_EQ(slider_proc_for_kind(kind), nullptr) << kind;
    for (int16_t kind = 1; kind <= 11; ++kind)
        EXPECT_NE(slider_proc_for_kind(kind), nullptr) << kind;
}

using SliderKindUnits = alert_screen::AlertScreen;

TEST_F(SliderKindUnits, AnAngleWithItsUnitTakesTheLocalizedFormat)
{
    // String list 1 item 373: the number and the degree sign, shown in the
    // system set (stored as Mac Roman 0xA1, drawn as Windows-1252 0xB0).
    uint8_t text[256] = {};
    slider_proc_for_kind(1)(0x19220, text, true);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "90\xB0");
}

} // namespace
} // namespace palette_callbacks_kinds_test
