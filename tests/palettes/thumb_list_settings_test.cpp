// The thumbnail-size settings: sizes of the choices, the 'ThSz' records
// byte for byte (named "PRTS"), damaged or missing records read as 32
// pixels, and the menu items and commands that choose.
#include <gtest/gtest.h>

#include <cstring>

#include "palettes/thumb_list.h"
#include "platform/okt_menus.h"
#include "tests/shell/settings_test_support.h"

namespace {

constexpr OktResType kThSz = OktFourCC("ThSz");

TEST(ThumbListSizes, EachChoiceHasItsSize)
{
    struct Case {
        int32_t choice;
        int16_t pixels;
    };
    // Choices outside 0 to 3 fall back to 14 pixels here. That differs from a damaged stored
    // record, which reads as choice 1 and so as 32 pixels.
    for (const Case& c : {Case{0, 14}, Case{1, 32}, Case{2, 64}, Case{3, 96}, Case{4, 14}, Case{-1, 14}})
        EXPECT_EQ(CThumbListSettings::SizeOfChoice(c.choice), c.pixels) << c.choice;
}

class ThumbListSettingsTest : public PrefsFileTest {
  protected:
    void TearDown() override
    {
        // Tests that build no menus leave both handles null, so only menus that were made are
        // disposed.
        for (OktMenuHandle menu : {layers_, masks_})
            if (menu != nullptr)
                OktDisposeMenu(menu);
        PrefsFileTest::TearDown();
    }
    static OktMenuHandle menu_of(int16_t id, int items)
    {
        OktMenuHandle menu = OktNewMenu(id, Counted("Menu"));
        for (int i = 0; i < items; ++i)
            OktAppendMenu(menu, Counted("Item"));
        return menu;
    }
    // The items of `first` .. first + 3 that carry the check mark, as a bit set.
    static int checked(OktMenuHandle menu, int16_t first)
    {
        // Bit i stands for item first + i, so a single mark on choice c reads as 1 << c. A mark
        // left behind on an old item would show as a second bit and fail the comparison.
        int bits = 0;
        for (int16_t i = 0; i < 4; ++i)
            if (OktGetItemMark(menu, int16_t(first + i)) == kOktCheckMark)
                bits |= 1 << i;
        return bits;
    }

    CThumbListSettings settings_;
    OktMenuHandle layers_ = nullptr;
    OktMenuHandle masks_ = nullptr;
};

TEST_F(ThumbListSettingsTest, SavedChoicesAreFourBigEndianBytesNamedPRTS)
{
    settings_.layer_size_choice = 3;
    settings_.mask_size_choice = 0;
    settings_.SaveSizes();
    // ID 1 holds the layer choice and ID 2 the mask choice.
    EXPECT_EQ(Stored(kThSz, 1), (std::vector<uint8_t>{0, 0, 0, 3}));
    EXPECT_EQ(Stored(kThSz, 2), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Makes the preferences file current before the Get1 call, which looks in the current resource
    // file alone.
    OktUseResFile(prefs_file_refnum);
    OktHandle h = OktGet1Resource(kThSz, 1);
    ASSERT_NE(h, nullptr);
    uint8_t name[256] = {};
    int16_t id = 0;
    OktResType type = 0;
    OktGetResInfo(h, &id, &type, name);
    // Compares five bytes, the length 4 and then the four characters, because the name is a
    // counted string.
    EXPECT_EQ(std::memcmp(name, "\x04PRTS", 5), 0);
    OktReleaseResource(h);
    // Saving again replaces the records.
    settings_.layer_size_choice = 2;
    settings_.SaveSizes();
    EXPECT_EQ(Stored(kThSz, 1), (std::vector<uint8_t>{0, 0, 0, 2}));
}

TEST_F(ThumbListSettingsTest, StoredChoicesLoadAndDamagedOnesReadAsOne)
{
    struct Case {
        std::vector<uint8_t> stored;
        int32_t choice;
    };
    // A record counts only if it is exactly four bytes long and its whole big-endian number is 0
    // to 3. For example, {0, 1, 0, 2} is 65538; testing the last byte alone would wrongly accept
    // it as 2.
    const Case cases[] = {
        {{0, 0, 0, 3}, 3}, {{0, 0, 0, 0}, 0},    {{0, 0, 0, 4}, 1}, {{0xFF, 0xFF, 0xFF, 0xFF}, 1},
        {{0, 0, 3}, 1},    {{0, 0, 0, 2, 0}, 1}, {{0, 1, 0, 2}, 1}, {{}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        // The decoder returns no value for a damaged record, and the fallback to 1 matches what
        // LoadSizes must leave in the setting.
        EXPECT_EQ(decode_thumb_size_record(c.stored).value_or(1), c.choice);
        Add(kThSz, 2, c.stored);
        settings_.LoadSizes();
        EXPECT_EQ(settings_.mask_size_choice, c.choice);
        EXPECT_EQ(settings_.layer_size_choice, 1); // none stored
        OktUseResFile(prefs_file_refnum);
        // Removing the record lets the next round add ID 2 to a file that no longer holds the
        // previous case.
        OktRemoveResource(OktGet1Resource(kThSz, 2));
        Reopen();
    }
    for (int32_t choice : {0, 1, 2, 3})
        EXPECT_EQ(decode_thumb_size_record(encode_thumb_size_record(choice)), choice);
}

TEST_F(ThumbListSettingsTest, MenusShowTheChoiceAndCommandsChangeIt)
{
    // Only the layer record exists, so the layers start at choice 0 with 14 pixels and the masks
    // at the default choice 1 with 32.
    Add(kThSz, 1, {0, 0, 0, 0});
    // The four size items end each menu: 5 to 8 of 8 items here, and 14 to 17 of 17 in the mask
    // menu.
    layers_ = menu_of(28, 8);
    masks_ = menu_of(176, 17);
    settings_.SetMenus(layers_, masks_);
    EXPECT_EQ(settings_.LayerThumbSize(), 14);
    EXPECT_EQ(settings_.MaskThumbSize(), 32);
    EXPECT_EQ(checked(layers_, 5), 0b0001);
    EXPECT_EQ(checked(masks_, 14), 0b0010);

    struct Step {
        int16_t item;
        int32_t choice;
    };
    // Items outside 5..8 do nothing; 7 is choice 2.
    for (const Step& s : {Step{4, 0}, Step{9, 0}, Step{7, 2}, Step{7, 2}, Step{8, 3}}) {
        settings_.SetLayerThumbSize(s.item);
        EXPECT_EQ(settings_.layer_size_choice, s.choice) << s.item;
        // Comparing the whole bit set proves that the old mark was cleared as well as the new one
        // set.
        EXPECT_EQ(checked(layers_, 5), 1 << s.choice) << s.item;
    }
    // Mask items count from 14, so 16 is choice 2. Item 13 lies just before the range and changes
    // nothing, and the layer choice keeps its 3 throughout.
    settings_.SetMaskThumbSize(16);
    EXPECT_EQ(settings_.mask_size_choice, 2);
    EXPECT_EQ(checked(masks_, 14), 0b0100);
    settings_.SetMaskThumbSize(13);
    EXPECT_EQ(settings_.mask_size_choice, 2);
    EXPECT_EQ(settings_.layer_size_choice, 3);
}

} // namespace
