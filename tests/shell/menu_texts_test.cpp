// The show and hide texts of the menu items that follow a state, and their
// place behind the command binding's state-text link.
#include "shell/menu_texts.h"

#include "shell/grid.h"
#include "tests/support/shown_palette.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "layers/mask_records.h"
#include "platform/okt_resources.h"
#include "script/enable_rule_selection.h"
#include "script/enable_rule_services.h"
#include "script/menu_services.h"
#include "script/recording_control.h"
#include "tests/shell/front_view_fixture.h"

namespace menu_texts_test {
namespace {

using front_view_test::FrontViewTest;
using front_view_test::text_of;

struct TextCase {
    const char* name;
    int16_t index;
    int16_t list;
    int16_t when_on, when_off;
    // Puts the state on (true) or off (false) in the fixture's document.
    std::function<void(DocumentRecord*, bool)> set;
};

class MenuTextTest : public FrontViewTest {
  protected:
    // The grids start hidden, as when the program starts; a case that shows
    // one hides it again.
    void SetUp() override
    {
        FrontViewTest::SetUp();
        reset_grid_settings();
    }
    void TearDown() override
    {
        reset_grid_settings();
        reset_enable_rule_stand_ins();
        user_recording().recording = 0;
        FrontViewTest::TearDown();
    }
    static std::string indexed(int16_t list, int16_t index)
    {
        uint8_t text[256];
        OktGetIndString(text, list, index);
        return text_of(text);
    }
    static std::string text_for(int16_t index)
    {
        uint8_t text[256];
        menu_state_text(index, text);
        return text_of(text);
    }
};

class MenuText : public MenuTextTest, public testing::WithParamInterface<TextCase> {};

// Palettes 1 to 3 as the program keeps them, made by each test, for the
// items that follow whether each shows.
ShownPalette* g_shown_palettes[3] = {};
ShownPalette& shown_palette(int16_t number)
{
    return *g_shown_palettes[number - 1];
}

TEST_P(MenuText, ShowsTheFormOfTheState)
{
    const TextCase& c = GetParam();
    DocumentRecord* document = make_document(20, 20, "Doc");
    g_front_document = document;
    LayerMaskRecord mask;
    FloaterRecord layer;
    layer.layer_mask = &mask;
    document->current_floater = &layer;
    ShownPalette tools(1), brushes(2), controls(3);
    g_shown_palettes[0] = &tools;
    g_shown_palettes[1] = &brushes;
    g_shown_palettes[2] = &controls;

    c.set(document, true);
    const std::string on = text_for(c.index);
    c.set(document, false);
    const std::string off = text_for(c.index);
    document->current_floater = nullptr;
    EXPECT_EQ(on, indexed(c.list, c.when_on));
    EXPECT_EQ(off, indexed(c.list, c.when_off));
    EXPECT_FALSE(on.empty());
    EXPECT_NE(on, off);
}

INSTANTIATE_TEST_SUITE_P(
    Indexes, MenuText,
    testing::Values(
        TextCase{"Impasto", 10, 800, 6, 5, [](DocumentRecord* d, bool on) { d->impasto_shown = on; }},
        TextCase{"LockedLayer", 35, 400, 44, 43,
                 [](DocumentRecord* d, bool on) { d->current_floater->flags = on ? kFloaterLocked : 0; }},
        TextCase{"Recording", 58, 1, 338, 337,
                 [](DocumentRecord*, bool on) { user_recording().recording = on; }},
        TextCase{"ToolsPalette", 59, 400, 46, 45,
                 [](DocumentRecord*, bool on) { shown_palette(1).set_shown(on); }},
        TextCase{"BrushesPalette", 60, 400, 48, 47,
                 [](DocumentRecord*, bool on) { shown_palette(2).set_shown(on); }},
        TextCase{"ControlsPalette", 61, 400, 54, 53,
                 [](DocumentRecord*, bool on) { shown_palette(3).set_shown(on); }},
        TextCase{"PlainGrid", 91, 1, 497, 496, [](DocumentRecord*, bool on) { grid_shown = on ? 1 : 0; }},
        // The perspective grid item names the perspective grid, not the plain one.
        TextCase{"PerspectiveGrid", 92, 400, 154, 153,
                 [](DocumentRecord*, bool on) {
                     grid_shown = on ? 1 : 0;
                     grid_perspective_mode = on ? 1 : 0;
                 }},
        // The layer mask item offers to enable a mask that is off.
        TextCase{"LayerMask", 149, 400, 210, 209,
                 [](DocumentRecord* d, bool on) {
                     static_cast<LayerMaskRecord*>(d->current_floater->layer_mask)->layer_mask_enabled =
                         on ? 0 : 1;
                 }}),
    [](const testing::TestParamInfo<TextCase>& param_info) { return std::string(param_info.param.name); });

// The states whose owners are not built read their "off" forms.
TEST_F(MenuTextTest, StatesWithoutTheirOwnersShowTheOffForm)
{
    EXPECT_EQ(text_for(11), indexed(800, 3));    // no clone source
    EXPECT_EQ(text_for(47), indexed(1, 553));    // no document
    EXPECT_EQ(text_for(65), indexed(400, 55));   // no Info palette
    EXPECT_EQ(text_for(92), indexed(400, 153));  // no perspective grid
    EXPECT_EQ(text_for(143), indexed(400, 16));  // printable colours cannot be on without the separations
    EXPECT_EQ(text_for(102), indexed(400, 15));  // an empty colour set
    EXPECT_EQ(text_for(149), indexed(400, 209)); // no current layer
}

void other_texts(int16_t index, uint8_t* text)
{
    text[0] = 1;
    text[1] = uint8_t('0' + index % 10);
}

// Bound into the command binding's link, the table answers its indexes and
// hands the others to the link that was there before.
TEST_F(MenuTextTest, BindsBehindTheStateTextLink)
{
    MenuCommandLinks& links = menu_command_links();
    const MenuCommandLinks saved = links;
    links.state_text = other_texts;
    bind_menu_texts();
    bind_menu_texts(); // a second binding keeps the first's neighbour
    uint8_t text[256];
    links.state_text(58, text);
    EXPECT_EQ(text_of(text), indexed(1, 337));
    links.state_text(88, text);
    EXPECT_EQ(text_of(text), "8");
    links = saved;
}

} // namespace
} // namespace menu_texts_test
