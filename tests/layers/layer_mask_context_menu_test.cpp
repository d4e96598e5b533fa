// The layers list's layer-mask menu and the channel list's menu: choosing
// the layer mask makes it the current channel, the enable item words the
// layer mask's state.
#include "palettes/context_menu_internal.h"

#include "platform/okt_menus.h"
#include "tests/layers/channel_list_fixture.h"

namespace channel_list_test {
namespace {

std::string item_text(OktMenuHandle menu, int16_t item)
{
    uint8_t text[256] = {};
    OktGetMenuItemText(menu, item, text);
    return text_of(text);
}

TEST_F(ChannelListTest, TheLayerMaskItemMakesTheLayerMaskCurrent)
{
    add_floater();
    give_layer_mask();
    rebuild_channel_list();
    ASSERT_EQ(get_current_channel(document_)->kind, kChannelKindComposite);
    select_layer_mask_channel();
    EXPECT_EQ(get_current_channel(document_)->kind, kChannelKindLayerMask);
    EXPECT_EQ(get_current_channel(document_)->mask, floater_->layer_mask);
}

TEST_F(ChannelListTest, TheEnableItemWordsTheLayerMasksState)
{
    add_floater();
    LayerMaskRecord* mask = give_layer_mask();
    OktMenuHandle menu = OktNewMenu(1517, reinterpret_cast<const uint8_t*>("\x04Mask"));
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 3; ++i)
        OktAppendMenu(menu, reinterpret_cast<const uint8_t*>("\x01x"));
    mask->layer_mask_enabled = 1;
    menu_text_layer_state(menu, 3);
    EXPECT_EQ(item_text(menu, 3), "Disable Layer Mask");
    mask->layer_mask_enabled = 0;
    menu_text_layer_state(menu, 3);
    EXPECT_EQ(item_text(menu, 3), "Enable Layer Mask");
    OktDisposeMenu(menu);
}

} // namespace
} // namespace channel_list_test
