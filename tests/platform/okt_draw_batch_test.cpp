// Drawing inside an OktDrawBatch paints exactly what drawing without one
// does: one script of lines (one-pixel and thick pens, every direction),
// plain rectangles painted, erased, inverted and framed, ovals and round
// rectangles, in copy and exclusive-or modes with a pattern, drawn under a
// whole port, a clip rectangle, a clip region of two rectangles and a
// smaller visible region, with points outside the port.
#include "platform/okt_draw_batch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_colors.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"

namespace okt_draw_batch_test {
namespace {

constexpr int32_t kW = 48, kH = 36;

OktRect rect(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    return OktRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// A small xorshift: the same script for both drawings.
struct Script {
    uint32_t state = 2463534242u;
    int32_t next(int32_t lo, int32_t hi)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return lo + int32_t(state % uint32_t(hi - lo + 1));
    }
};

void draw_script()
{
    Script s;
    const OktRGBColor colors[] = {{0xFFFF, 0, 0}, {0, 0x8080, 0xFFFF}, {0x1234, 0x5678, 0x9ABC}};
    for (int k = 0; k < 400; ++k) {
        OktPenNormal();
        OktRGBForeColor(&colors[k % 3]);
        if (k % 5 == 1)
            OktPenMode(kOktPatXor);
        if (k % 7 == 2)
            OktPenPat(&kOktGrayPat);
        if (k % 11 == 3)
            OktPenSize(int16_t(s.next(1, 3)), int16_t(s.next(1, 3)));
        const OktRect r =
            rect(s.next(-6, kH + 4), s.next(-6, kW + 4), s.next(-6, kH + 6), s.next(-6, kW + 6));
        switch (k % 8) {
        case 0:
        case 1:
        case 2:
            OktMoveTo(int16_t(s.next(-10, kW + 10)), int16_t(s.next(-10, kH + 10)));
            for (int i = 0; i < 4; ++i)
                OktLineTo(int16_t(s.next(-10, kW + 10)), int16_t(s.next(-10, kH + 10)));
            break;
        case 3:
            OktPaintRect(&r);
            break;
        case 4:
            OktFrameRect(&r);
            break;
        case 5:
            OktEraseRect(&r);
            OktInvertRect(&r);
            break;
        case 6:
            OktPaintOval(&r);
            break;
        default:
            OktFrameRoundRect(&r, 6, 4);
            break;
        }
    }
}

struct ClipCase {
    const char* name;
    OktRect clip, visible, second_clip; // second_clip: added to the clip when not empty
};
const ClipCase kClipCases[] = {
    {"whole_port", rect(-32767, -32767, 32767, 32767), rect(0, 0, kH, kW), {}},
    {"clip_rectangle", rect(5, 7, 30, 40), rect(0, 0, kH, kW), {}},
    {"clip_of_two_rectangles", rect(2, 3, 14, 20), rect(0, 0, kH, kW), rect(10, 15, 33, 44)},
    {"smaller_visible_region", rect(-32767, -32767, 32767, 32767), rect(4, 6, 25, 30), {}},
};

class DrawBatch : public testing::TestWithParam<ClipCase> {
  protected:
    // The script's pixels with or without a batch around it.
    std::vector<uint32_t> drawn(bool batched)
    {
        std::vector<uint32_t> pixels(size_t(kW * kH));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(i * 0x9E3779B1u);
        OktPixMap map;
        map.baseAddr = pixels.data();
        map.rowBytes = int16_t(kOktPixMapFlag | (kW * 4));
        map.bounds = rect(0, 0, kH, kW);
        OktPort port;
        OktPort* saved = nullptr;
        OktGetPort(&saved);
        EXPECT_TRUE(OktOpenPort(&port));
        port.portPixMap = &map;
        port.portRect = map.bounds;
        const ClipCase& c = GetParam();
        OktRectRgn(port.visRgn, &c.visible);
        OktRectRgn(port.clipRgn, &c.clip);
        if (c.second_clip.bottom > c.second_clip.top) {
            OktRegion extra;
            OktRectRgn(&extra, &c.second_clip);
            OktUnionRgn(port.clipRgn, &extra, port.clipRgn);
        }
        if (batched) {
            const OktDrawBatch batch;
            const OktDrawBatch inner; // a second one leaves the first in charge
            draw_script();
        } else {
            draw_script();
        }
        OktClosePort(&port);
        OktSetPort(saved);
        return pixels;
    }
};

TEST_P(DrawBatch, PaintsWhatUnbatchedDrawingPaints)
{
    const std::vector<uint32_t> plain = drawn(false);
    const std::vector<uint32_t> batched = drawn(true);
    ASSERT_EQ(plain.size(), batched.size());
    int differ = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        differ += plain[i] != batched[i] ? 1 : 0;
    EXPECT_EQ(differ, 0);
    std::vector<uint32_t> untouched(plain.size());
    for (size_t i = 0; i < untouched.size(); ++i)
        untouched[i] = uint32_t(i * 0x9E3779B1u);
    EXPECT_NE(plain, untouched); // the script drew something
}
INSTANTIATE_TEST_SUITE_P(Clips, DrawBatch, testing::ValuesIn(kClipCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

} // namespace
} // namespace okt_draw_batch_test
