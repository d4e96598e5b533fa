// Moving a floater into the portfolio: which selections may go, the name
// dialog's limit of 31 characters, and the floater left unlinked for its
// caller only when the move went ahead.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layers/floater_lifecycle.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "tests/layers/floater_tree_fixture.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/silent_alerts.h"

namespace floater_portfolio_test {
namespace {

// A selection written as text: a letter per top-level floater (i image,
// s shape, p plug-in, w water colour, g a collapsed group of images, q a
// collapsed group holding a plug-in, e an expanded group holding a shape),
// upper case when selected.
struct SelectionCase {
    const char* floaters;
    bool all_image;
    int16_t alert; // what the portfolio move says, 0 for none
};
const SelectionCase kSelections[] = {
    {"", true, 0},
    {"Ii", true, 0},
    {"Is", true, 0},
    {"IS", false, kAlertLibraryNotImages},
    {"IW", false, 540},
    {"G", true, 0},
    {"Q", false, 570},
    {"IP", false, kAlertLibraryHasPlugins},
    // An expanded group is entered and the floaters after it are checked too.
    {"eS", false, 540},
};

class PortfolioSelection : public FloaterTreeTest, public ::testing::WithParamInterface<SelectionCase> {
  protected:
    void build(const std::string& floaters)
    {
        for (const char c : floaters) {
            const char lower = char(std::tolower(c));
            FloaterRecord* floater = nullptr;
            if (lower == 'g' || lower == 'q' || lower == 'e') {
                floater = add_group(document_, lower == 'e');
                add(floater, lower == 'q'   ? kFloaterPlugin
                             : lower == 'e' ? kFloaterShape
                                            : kFloaterImage)
                    ->selected = 0;
            } else {
                floater = add(document_, lower == 's'   ? kFloaterShape
                                         : lower == 'p' ? kFloaterPlugin
                                         : lower == 'w' ? kFloaterWaterColor
                                                        : kFloaterImage);
            }
            floater->selected = c != lower ? 1 : 0;
        }
    }
};

TEST_P(PortfolioSelection, OnlyImageSelectionsMayGo)
{
    build(GetParam().floaters);
    EXPECT_EQ(selected_floaters_all_image(document_), GetParam().all_image);
    if (GetParam().all_image)
        return;
    clear_alert_log();
    FloaterRecord* floater = static_cast<FloaterRecord*>(document_->floaters.next);
    EXPECT_EQ(move_floater_to_portfolio(document_, floater), kPortfolioCancelled);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, GetParam().alert);
    EXPECT_EQ(document_->floaters.next, floater); // still linked
}

INSTANTIATE_TEST_SUITE_P(Selections, PortfolioSelection, ::testing::ValuesIn(kSelections));

// The keys typed into the front dialog, one at each idle; the wait stops (a
// cancel) once they are used up.
std::vector<std::function<void()>> keys(const std::string& text)
{
    std::vector<std::function<void()>> steps;
    for (const char c : text)
        steps.push_back([c] { window_test::press_key(c == '\r' ? 0x24 : 0, uint8_t(c)); });
    return steps;
}

class PortfolioName : public FloaterTreeTest {
  protected:
    void SetUp() override
    {
        FloaterTreeTest::SetUp();
        intl_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(intl_, 0);
        floater_ = add(document_, kFloaterImage, "Sky");
        floater_->selected = 1;
        document_->current_floater = floater_;
        clear_alert_log();
    }
    void TearDown() override
    {
        if (floater_->next == nullptr || document_->floaters.next != floater_)
            list_insert_after(&document_->floaters, floater_);
        OktCloseResFile(intl_);
        FloaterTreeTest::TearDown();
    }
    std::vector<int16_t> alerts() const
    {
        std::vector<int16_t> shown;
        for (const AlertLogEntry& entry : alert_log())
            shown.push_back(entry.index != 0 ? entry.index : entry.alert_id);
        return shown;
    }

    int16_t intl_ = 0;
    FloaterRecord* floater_ = nullptr;
};

// The portfolio library cannot be written yet (its writer says so and
// fails): an accepted name ends in the writer's failure, the floater
// unlinked for its caller to put back.
TEST_F(PortfolioName, ThirtyOneCharactersAreAcceptedAndThirtyTwoRefused)
{
    int16_t result = -1;
    {
        window_test::Script typing(keys(std::string(32, 'a') + "\r" + std::string(31, 'b') + "\r"));
        result = move_floater_to_portfolio(document_, floater_);
    }
    EXPECT_EQ(result, kPortfolioWriteFailed);
    EXPECT_EQ(alerts(), std::vector<int16_t>{kAlertLibraryNameTooLong});
    EXPECT_TRUE(list_is_empty(&document_->floaters));
}

TEST_F(PortfolioName, ACancelledNameLeavesTheFloaterLinked)
{
    int16_t result = -1;
    {
        window_test::Script typing(keys("abc\x1b"));
        result = move_floater_to_portfolio(document_, floater_);
    }
    EXPECT_EQ(result, kPortfolioCancelled);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(document_->floaters.next, floater_);
}

} // namespace
} // namespace floater_portfolio_test
