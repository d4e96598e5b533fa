// Script icons: the 16-bit widening, the stored big-endian bytes, the
// 'SESP' resource and the icon page, and the icon made from the front
// picture.
#include "script/script_icons.h"

#include "raster/picture.h"
#include "shell/front_document.h"
#include "tests/raster/tile_store_fixture.h"
#include "tests/script/script_library_fixture.h"
#include "toolkit/be_io.h"

namespace script_library_test {
namespace {

struct WideningCase {
    const char* name;
    uint16_t narrow;
    uint32_t wide;
};

// The factor 33/4 is rounded down: 31 gives 1023 / 4 = 255, 1 gives 33 / 4 = 8 and 16 gives 528 /
// 4 = 132, or 0x84. Full intensity thus reaches 255 exactly.
const WideningCase kWidening[] = {
    {"White", 0x7FFF, 0x00FFFFFF},
    {"OneInEachChannel", 0x0421, 0x00080808},
    {"Black", 0x0000, 0},
    {"Red", 0x7C00, 0x00FF0000},
    {"Green", 0x03E0, 0x0000FF00},
    {"Blue", 0x001F, 0x000000FF},
    {"HalfBlue", 0x0010, 0x00000084},
    {"TopBitIgnored", 0x8000, 0},
};

class Widening : public testing::TestWithParam<WideningCase> {};

TEST_P(Widening, EachChannelBecomesTimes33Over4)
{
    // Starts with every byte nonzero, so the comparison also shows that the unused top byte is
    // written as 0.
    uint32_t out = 0xDEADBEEF;
    expand_rgb555_pixels(&GetParam().narrow, 1, &out);
    EXPECT_EQ(out, GetParam().wide);
}

INSTANTIATE_TEST_SUITE_P(Pixels, Widening, testing::ValuesIn(kWidening),
                         [](const testing::TestParamInfo<WideningCase>& param_info) {
                             // The case's name becomes part of the test's name, and GoogleTest
                             // wants such names unique and made of letters, digits and
                             // underscores.
                             return std::string(param_info.param.name);
                         });

// Gives each pixel a different value. The product wraps at 32 bits, but the odd factor keeps the
// 4096 results distinct, so a swapped or shifted pixel shows up.
SessionIcon numbered_icon()
{
    SessionIcon icon;
    for (size_t i = 0; i < icon.pixels.size(); ++i)
        icon.pixels[i] = uint32_t(i * 0x01030507u);
    return icon;
}

TEST(IconBytes, AreBigEndianAndReadBack)
{
    const SessionIcon icon = numbered_icon();
    std::vector<uint8_t> bytes(kScriptIconBytes);
    encode_script_icon(icon, bytes.data());
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 12);
    // The first 8 bytes are the rectangle 0, 0, 64, 64 as 16-bit values; the last four are pixel
    // 0, which is 0 in the numbered icon.
    const std::vector<uint8_t> want = {0, 0, 0, 0, 0, 64, 0, 64, 0, 0, 0, 0};
    EXPECT_EQ(head, want);
    EXPECT_EQ(load_be32(&bytes[8 + 4 * 4095]), uint32_t(4095 * 0x01030507u));
    // Pixel 1 is 0x01030507, whose high and low bytes differ: a little-endian writer would put
    // 0x07 here.
    EXPECT_EQ(bytes[8 + 4], 0x01) << "pixel 1's high byte first";

    SessionIcon back;
    ASSERT_TRUE(decode_script_icon(bytes.data(), kScriptIconBytes, &back));
    EXPECT_EQ(back.pixels, icon.pixels);
}

TEST(IconBytes, SixteenBitPixelsAreWidenedWhenRead)
{
    // The rectangle is the same as in the 32-bit form and nothing in these bytes names a depth.
    // What tells the two apart is the count: 8 + 2 * 4096 = 8200 bytes.
    std::vector<uint8_t> bytes(8 + 2 * 4096, 0);
    store_be16(&bytes[4], 64);
    store_be16(&bytes[6], 64);
    store_be16(&bytes[8], 0x7FFF);
    store_be16(&bytes[8 + 2 * 4095], 0x0421);
    SessionIcon icon;
    ASSERT_TRUE(decode_script_icon(bytes.data(), int32_t(bytes.size()), &icon));
    EXPECT_EQ(icon.pixels[0], 0x00FFFFFFu);
    EXPECT_EQ(icon.pixels[1], 0u);
    EXPECT_EQ(icon.pixels[4095], 0x00080808u);
}

TEST(IconBytes, TooFewBytesOrAnotherRectangleAreRefused)
{
    std::vector<uint8_t> bytes(kScriptIconBytes, 0);
    store_be16(&bytes[4], 64);
    store_be16(&bytes[6], 64);
    SessionIcon icon = numbered_icon();
    const SessionIcon before = icon;
    // This is 8199 bytes, one short of even the 16-bit form, with a correct rectangle, so the
    // count alone causes the refusal.
    EXPECT_FALSE(decode_script_icon(bytes.data(), 8 + 2 * 4096 - 1, &icon));
    // Now the count is right and the right edge is not, which tests the rectangle by itself.
    store_be16(&bytes[6], 63);
    EXPECT_FALSE(decode_script_icon(bytes.data(), kScriptIconBytes, &icon));
    // A refused decode leaves the caller's icon as it was. The numbered pixels would reveal even a
    // partial write.
    EXPECT_EQ(icon.pixels, before.pixels);
}

using StoredIcons = LibraryTest;

TEST_F(StoredIcons, AResourceScriptsIconIsOneSespWithItsIdAndName)
{
    open_resource_library();
    const int16_t id = write_script("Sky", 100);
    ASSERT_GE(id, 0);
    // Stored a second time: the old icon is replaced, not doubled.
    Session* session = session_open(kSessionResourceChunks, id, 1, nullptr);
    ASSERT_NE(session, nullptr);
    // The icon is filed under the session's first chunk id, so the opened session must carry the
    // script's id for the new icon to meet the old one.
    session->first_chunk_id = id;
    EXPECT_TRUE(store_blank_session_icon(session, Counted("Sky")));
    session_close(session);
    session_free(session);
    OktUpdateResFile(get_script_library_file());

    // The calls with a 1 in their names look in the current resource file alone, so the library is
    // made current for the checks and the former file is put back afterwards.
    const int16_t saved = OktCurResFile();
    OktUseResFile(get_script_library_file());
    EXPECT_EQ(OktCount1Resources(kScriptIconType), 1);
    OktHandle resource = OktGet1Resource(kScriptIconType, id);
    ASSERT_NE(resource, nullptr);
    uint8_t name[256];
    OktGetResInfo(resource, nullptr, nullptr, name);
    // The name comes back with its length in byte 0 and no terminator to rely on, so the string is
    // built from that count.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Sky");
    ASSERT_EQ(OktSizeResource(resource), kScriptIconBytes);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*resource);
    EXPECT_EQ(load_be16(bytes + 4), 64);
    EXPECT_EQ(load_be32(bytes + 8), kScriptIconWhite);
    EXPECT_EQ(load_be32(bytes + kScriptIconBytes - 4), kScriptIconWhite);
    OktUseResFile(saved);
}

TEST_F(StoredIcons, ASessionFileScriptsIconIsItsEntrysPage)
{
    open_session_library();
    const int16_t entry = write_script("Sea", 100);
    ASSERT_GE(entry, 0);
    SessionIcon icon;
    ASSERT_TRUE(session_file_read_entry(session_library_files().session_file, entry, &icon));
    for (uint32_t pixel : icon.pixels)
        ASSERT_EQ(pixel, kScriptIconWhite);
}

class FrontPictureIcon : public TileStoreTest {
  protected:
    // The global pointer is cleared before the picture it points to is released, and the picture
    // goes before the base fixture is torn down. In the test without a picture, document_ is still
    // null here.
    void TearDown() override
    {
        g_front_document = nullptr;
        picture_release(document_);
        TileStoreTest::TearDown();
    }
    DocumentRecord* document_ = nullptr;
};

TEST_F(FrontPictureIcon, TheLongerSideBecomes64AndTheRestStaysWhite)
{
    // 32 x 128: the icon's top 16 rows are the picture, the rest white; the
    // canvas's selection byte does not reach the icon.
    document_ = picture_new_default(32, 128, nullptr, 0x80336699, 0);
    ASSERT_NE(document_, nullptr);
    g_front_document = document_;
    SessionIcon icon;
    ASSERT_TRUE(make_front_picture_icon(&icon));
    // The scale is 64 / 128, so 32 rows shrink to 16. The expected colour is 0x00336699: the 0x80
    // in the canvas's top byte is gone.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(icon.pixels[size_t(y * 64 + x)], y < 16 ? 0x00336699u : kScriptIconWhite)
                << x << ", " << y;
}

TEST_F(FrontPictureIcon, WithoutAFrontPictureTheIconIsWhite)
{
    SessionIcon icon;
    // Cleared to black first, so the white found below must have been written by the call.
    icon.pixels.fill(0);
    ASSERT_TRUE(make_front_picture_icon(&icon));
    for (uint32_t pixel : icon.pixels)
        ASSERT_EQ(pixel, kScriptIconWhite);
}

} // namespace
} // namespace script_library_test
