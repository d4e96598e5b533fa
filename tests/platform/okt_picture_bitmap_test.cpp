// Pictures of the bitmap form: recorded from bit copies into a port that
// draws nowhere, played back exactly and scaled, and refused when damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/okt_memory.h"
#include "platform/okt_pictures.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"

namespace okt_picture_bitmap_test {
namespace {

constexpr uint32_t kUntouched = 0x00ABCDEF;

// A 32-bit map over pixels of its own.
struct Pixels {
    Pixels(int16_t width, int16_t height, uint32_t fill)
        : w(width), h(height), words(size_t(width * height), fill)
    {
        map.baseAddr = words.data();
        map.rowBytes = int16_t(kOktPixMapFlag | (width * 4));
        map.bounds = OktRect{0, 0, height, width};
    }
    uint32_t at(int x, int y) const { return words[size_t(y * w + x)] & 0x00FFFFFFu; }
    int16_t w, h;
    std::vector<uint32_t> words;
    OktPixMap map;
};

// A port on `map` (null: one that draws nowhere), current while it lives.
class Port {
  public:
    Port(OktPixMap* map, OktRect rect)
    {
        OktGetPort(&saved_);
        opened_ = OktOpenPort(&port_);
        port_.portPixMap = map;
        port_.portRect = rect;
        if (opened_)
            OktRectRgn(port_.visRgn, &rect);
    }
    ~Port()
    {
        if (opened_)
            OktClosePort(&port_);
        OktSetPort(saved_);
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    bool opened() const { return opened_; }

  private:
    OktPort* saved_ = nullptr;
    OktPort port_;
    bool opened_ = false;
};

uint32_t colour(int x, int y)
{
    return uint32_t(x * 20) << 16 | uint32_t(y * 30) << 8 | uint32_t(x + y);
}

// A picture of a 5 x 3 frame recorded from two copies: rows 0-1 and row 2
// of a source whose pixel (x, y) is colour(x, y); column 4 of row 2 is left
// out, so it stays white.
OktPicHandle record_picture()
{
    Pixels source(5, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            source.words[size_t(y * 5 + x)] = colour(x, y) | 0xFF000000u;
    const OktRect frame{0, 0, 3, 5};
    const Port port(nullptr, frame);
    EXPECT_TRUE(port.opened());
    OktPicHandle pic = OktOpenPictureEx(&frame);
    EXPECT_NE(pic, nullptr);
    EXPECT_EQ(OktOpenPictureEx(&frame), nullptr) << "one recording at a time";
    const OktRect top{0, 0, 2, 5}, last{2, 0, 3, 4};
    OktCopyBits(&source.map, nullptr, &top, &top, kOktDitherCopy, nullptr);
    OktCopyBits(&source.map, nullptr, &last, &last, kOktSrcCopy, nullptr);
    OktClosePicture();
    return pic;
}

TEST(BitmapPicture, RecordsCopiesAndPlaysThemBackExactly)
{
    OktPicHandle pic = record_picture();
    ASSERT_NE(pic, nullptr);
    // The size and frame, a 40-byte header, rows of 16 bytes bottom first.
    ASSERT_EQ(OktGetHandleSize(pic), 10 + 40 + 16 * 3);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*pic);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 14),
              (std::vector<uint8_t>{0, 98, 0, 0, 0, 0, 0, 3, 0, 5, 40, 0, 0, 0}));
    int32_t rows = 0, width = 0;
    ASSERT_TRUE(OktGetPictureBitmapSize(pic, &rows, &width));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(width, 5);

    Pixels out(5, 3, kUntouched);
    {
        const Port port(&out.map, out.map.bounds);
        const OktRect dst{0, 0, 3, 5};
        OktDrawPicture(pic, &dst);
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(out.at(x, y), x == 4 && y == 2 ? 0x00FFFFFFu : colour(x, y)) << x << "," << y;
    OktKillPicture(pic);
}

// Onto twice its size each pixel becomes two by two; the port's clip holds.
TEST(BitmapPicture, PlaysScaledAndClipped)
{
    OktPicHandle pic = record_picture();
    ASSERT_NE(pic, nullptr);
    Pixels out(10, 6, kUntouched);
    {
        const Port port(&out.map, out.map.bounds);
        const OktRect clip{0, 0, 6, 8};
        OktClipRect(&clip);
        const OktRect dst{0, 0, 6, 10};
        OktDrawPicture(pic, &dst);
    }
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint32_t want = x >= 8                     ? kUntouched
                                  : x / 2 == 4 && y / 2 == 2 ? 0x00FFFFFFu
                                                             : colour(x / 2, y / 2);
            EXPECT_EQ(out.at(x, y), want) << x << "," << y;
        }
    OktKillPicture(pic);
}

// A bitmap whose rows the data does not hold, or of a kind not taken, draws
// nothing and reports no size.
TEST(BitmapPicture, DamagedBitmapsDrawNothing)
{
    struct Damage {
        const char* name;
        size_t at;
        uint8_t value;
        int32_t cut;
    };
    for (const Damage& d :
         {Damage{"rows_missing", 0, 0, 1}, Damage{"eight_bits", 24, 8, 0}, Damage{"compressed", 26, 1, 0},
          Damage{"two_planes", 22, 2, 0}, Damage{"no_width", 14, 0, 0}}) {
        OktPicHandle pic = record_picture();
        ASSERT_NE(pic, nullptr);
        if (d.cut == 0) {
            reinterpret_cast<uint8_t*>(*pic)[d.at] = d.value;
            if (d.at == 14)
                std::memset(*pic + 14, 0, 4);
        } else {
            OktSetHandleSize(pic, OktGetHandleSize(pic) - d.cut);
        }
        EXPECT_FALSE(OktGetPictureBitmapSize(pic, nullptr, nullptr)) << d.name;
        Pixels out(5, 3, kUntouched);
        {
            const Port port(&out.map, out.map.bounds);
            const OktRect dst{0, 0, 3, 5};
            OktDrawPicture(pic, &dst);
        }
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(out.at(x, y), kUntouched) << d.name;
        OktKillPicture(pic);
    }
}

TEST(BitmapPicture, FramesThatCannotBeRecordedAreRefused)
{
    const Port port(nullptr, OktRect{0, 0, 10, 10});
    for (const OktRect frame : {OktRect{0, 0, 0, 10}, OktRect{5, 5, 2, 9}, OktRect{0, 0, 2, 21845}}) {
        EXPECT_EQ(OktOpenPictureEx(&frame), nullptr);
    }
    const OktRect widest{0, 0, 1, 21844};
    OktPicHandle pic = OktOpenPictureEx(&widest);
    EXPECT_NE(pic, nullptr);
    OktClosePicture();
    OktKillPicture(pic);
}

} // namespace
} // namespace okt_picture_bitmap_test
