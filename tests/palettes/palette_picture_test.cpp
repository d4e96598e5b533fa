/*
 * Checks how picture and mask bytes become pixel maps, and how a picture is found among resource
 * files. The bytes are a frame followed by pixels, and for pictures the number of bytes left for
 * the frame's area decides the depth: 32-bit, 16-bit or 8-bit grey. The byte tests go through
 * convert, which copies the result out and frees the map. The lookup tests open resource files one
 * over another and point interface_res_file at one of them, so the fixture saves and restores that
 * global.
 */
#include "palettes/palette_picture.h"

#include <gtest/gtest.h>

#include "palettes/palette_records.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "tests/platform/dialog_test_support.h"
#include "tests/platform/window_test_support.h"

namespace palette_picture_test {
namespace {

using dialog_test::Bytes;

// The pixel bytes are not checked against the frame, which lets the tests build payloads that are
// too short, too long or have an impossible frame.
Bytes picture_bytes(OktRect frame, std::initializer_list<uint8_t> pixels)
{
    Bytes b;
    dialog_test::put_rect(b, frame);
    b.insert(b.end(), pixels);
    return b;
}

// null stays true unless a map came back, so a refused picture can be told from one whose pixels
// are all zero.
struct Converted {
    OktRect bounds{};
    std::vector<uint32_t> pixels;
    bool null = true;
};

Converted convert(const Bytes& b)
{
    Converted out;
    const PixelMapHandle map = palette_picture_from_bytes(b.data(), b.size());
    if (map == nullptr)
        return out;
    out.null = false;
    pixmap_get_bounds(map, &out.bounds);
    const int n = (out.bounds.bottom - out.bounds.top) * (out.bounds.right - out.bounds.left);
    const auto* px = reinterpret_cast<const uint32_t*>(*map + sizeof(PixelMapHeader));
    // Copied before the handle is disposed, since px points into its block.
    out.pixels.assign(px, px + n);
    OktDisposeHandle(map);
    return out;
}

TEST(PalettePictureBytes, FourBytesAPixelAreBigEndianTransparencyAndColour)
{
    const Converted c =
        convert(picture_bytes({5, 10, 6, 12}, {0x00, 0x11, 0x22, 0x33, 0xFF, 0x44, 0x55, 0x66}));
    ASSERT_FALSE(c.null);
    // The frame is top 5, left 10, bottom 6, right 12, so one row of two pixels; the map keeps the
    // size but starts at 0, 0.
    EXPECT_EQ(c.bounds, (OktRect{0, 0, 1, 2}));
    EXPECT_EQ(c.pixels, (std::vector<uint32_t>{0x00112233, 0xFF445566}));
}

TEST(PalettePictureBytes, TwoBytesAPixelAre1555WithTheTopBitTransparent)
{
    // Exactly 2 x w x h bytes, and one short of 4 x w x h: both 16-bit.
    for (size_t extra : {size_t(0), size_t(3)}) {
        // 0x7FFF has the top bit clear and 31 in each colour, so opaque white; 0xFC00 has the top
        // bit set and 31 in red alone. Two pixels are 16-bit from 4 bytes up to 7, and the extra
        // 0xEE bytes are not read.
        Bytes b = picture_bytes({0, 0, 1, 2}, {0x7F, 0xFF, 0xFC, 0x00});
        b.insert(b.end(), extra, 0xEE);
        const Converted c = convert(b);
        ASSERT_FALSE(c.null) << extra;
        // 31 x 33 / 4 = 255; the second pixel transparent pure red.
        EXPECT_EQ(c.pixels, (std::vector<uint32_t>{0x00FFFFFF, 0xFFFF0000})) << extra;
    }
    // Red 16 widens to 132, green and blue 1 to 8.
    EXPECT_EQ(convert(picture_bytes({0, 0, 1, 1}, {0x40, 0x21})).pixels, (std::vector<uint32_t>{0x00840808}));
}

TEST(PalettePictureBytes, FewerBytesAreOpaqueGrey)
{
    // One byte fewer than 2 x w x h: 8-bit, the extra byte not read.
    const Converted c = convert(picture_bytes({0, 0, 1, 2}, {0x00, 0x80, 0x12}));
    ASSERT_FALSE(c.null);
    // Two pixels would need 4 bytes to be 16-bit and there are 3. The grey 0x80 is repeated in all
    // three colours, under a top byte of 0.
    EXPECT_EQ(c.pixels, (std::vector<uint32_t>{0x00000000, 0x00808080}));
}

TEST(PalettePictureBytes, NoPictureWhereTheBytesDoNotHoldOne)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Both converters must refuse every row. The upside down frame has a height of 1 - 3 = -2, and
    // the last one is 65535 wide, more than a signed 16-bit coordinate can hold.
    const Case cases[] = {
        {"no frame", {0, 0, 0, 1, 0, 1}},
        {"no pixel", picture_bytes({0, 0, 1, 2}, {0x01})},
        {"0 wide", picture_bytes({0, 4, 3, 4}, {1, 2, 3, 4})},
        {"0 high", picture_bytes({3, 0, 3, 4}, {1, 2, 3, 4})},
        {"upside down", picture_bytes({3, 0, 1, 1}, {1, 2, 3, 4})},
        // 32767 x 32767 x 4 wraps in 32 bits; in 64 it is far more than 4 bytes.
        {"huge", picture_bytes({0, 0, 32767, 32767}, {1, 2, 3, 4})},
        {"wider than 16 bits", picture_bytes({0, -32768, 1, 32767}, {1, 2, 3, 4})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(palette_picture_from_bytes(c.bytes.data(), c.bytes.size()), nullptr) << c.name;
        EXPECT_EQ(palette_mask_from_bytes(c.bytes.data(), c.bytes.size()), nullptr) << c.name;
    }
    // The size alone looks long enough for a frame, so the pointer has to be tested too.
    EXPECT_EQ(palette_picture_from_bytes(nullptr, 20), nullptr);
}

TEST(PaletteMaskBytes, OneByteAPixel)
{
    // Two by two pixels need four bytes, and the fifth is left out. For a mask the length does not
    // choose a depth: the map stays 8-bit.
    const Bytes b = picture_bytes({1, 1, 3, 3}, {9, 8, 7, 6, 5});
    const PixelMapHandle map = palette_mask_from_bytes(b.data(), b.size());
    ASSERT_NE(map, nullptr);
    OktRect bounds;
    pixmap_get_bounds(map, &bounds);
    EXPECT_EQ(bounds, (OktRect{0, 0, 2, 2}));
    const auto* px = reinterpret_cast<const uint8_t*>(*map + sizeof(PixelMapHeader));
    EXPECT_EQ(Bytes(px, px + 4), (Bytes{9, 8, 7, 6}));
    OktDisposeHandle(map);
}

class FetchPalettePicture : public window_test::WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The tests count the alerts exactly, so entries left by earlier tests have to go first.
        clear_alert_log();
        saved_interface_ = interface_res_file;
    }
    void TearDown() override
    {
        // Put back before the base class tears down, because the file the test named is closed by
        // then.
        interface_res_file = saved_interface_;
        WindowTest::TearDown();
    }
    int16_t saved_interface_ = 0;
};

TEST_F(FetchPalettePicture, FromTheOwnersFileElseTheInterfaceFile)
{
    const uint32_t type = OktFourCC("P3PC");
    const dialog_test::ResourceFile interface_file(
        {dialog_test::resource("P3PC", 5, picture_bytes({0, 0, 1, 1}, {0, 1, 2, 3}))});
    // Read straight after the file is opened, while it is still the current one.
    interface_res_file = OktCurResFile();
    // The same type and id as in the interface file but another colour, so the pixel tells which
    // file was used.
    const dialog_test::ResourceFile palette_file(
        {dialog_test::resource("P3PC", 5, picture_bytes({0, 0, 1, 1}, {0, 4, 5, 6}))});
    PaletteRecord palette;
    palette.resource_file = OktCurResFile();
    // An empty file is left current, so a lookup that relied on the current file without choosing
    // one would not start from either picture.
    const dialog_test::ResourceFile on_top({});
    const int16_t current = OktCurResFile();

    // Takes over the map and disposes it once the pixel is read. 0xDEAD stands for no map and
    // matches none of the expected colours.
    const auto first_pixel = [](PixelMapHandle map) {
        const uint32_t p = map ? *reinterpret_cast<const uint32_t*>(*map + sizeof(PixelMapHeader)) : 0xDEAD;
        OktDisposeHandle(map);
        return p;
    };
    EXPECT_EQ(first_pixel(fetch_palette_picture(type, 5, &palette)), 0x00040506u);
    EXPECT_EQ(first_pixel(fetch_palette_picture(type, 5, nullptr)), 0x00010203u);
    // A record whose resource_file was never set falls back to the interface file, just as no
    // record does.
    PaletteRecord without_file;
    EXPECT_EQ(first_pixel(fetch_palette_picture(type, 5, &without_file)), 0x00010203u);
    // The lookup may switch files while it works but must leave the caller's file current.
    EXPECT_EQ(OktCurResFile(), current);
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(FetchPalettePicture, AMissingPictureIsReportedUnlessTheIdIsMinusOne)
{
    const uint32_t type = OktFourCC("P3PC");
    // Four pixels need at least four bytes and there is one, so the resource is found but holds no
    // picture.
    const dialog_test::ResourceFile interface_file(
        {dialog_test::resource("P3PC", 7, picture_bytes({0, 0, 2, 2}, {1}))}); // too short
    interface_res_file = OktCurResFile();
    const window_test::Script dismiss({});
    // Id -1 stays silent even with reporting left on; the next call is silent because its last
    // argument turns reporting off.
    EXPECT_EQ(fetch_palette_picture(type, -1, nullptr), nullptr);
    EXPECT_EQ(fetch_palette_picture(type, 6, nullptr, false), nullptr);
    EXPECT_TRUE(alert_log().empty());
    EXPECT_EQ(fetch_palette_picture(type, 6, nullptr), nullptr);
    EXPECT_EQ(fetch_palette_picture(type, 7, nullptr), nullptr);
    // A missing resource and one that cannot be converted are reported in the same words, one
    // alert each.
    ASSERT_EQ(alert_log().size(), 2u);
    EXPECT_EQ(alert_log()[0].text, "P3PC loaded failed, id = 6");
    EXPECT_EQ(alert_log()[1].text, "P3PC loaded failed, id = 7");
}

} // namespace
} // namespace palette_picture_test
