// fuzz/pictures_fuzz.cpp: the input played as a picture into a small
// offscreen port whose clip leaves a border, once into the port's rectangle
// and once scaled past its edges; then unpacked as byte runs. Playing must
// leave the border untouched and the port's pen, colours and clip as they
// were; what unpacks must pack and unpack to the same bytes.
//
// Input: the picture's data (the size word, the frame, the opcodes). Its
// first word also gives the count of bytes the runs after it unpack to.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/okt_byteorder.h"
#include "platform/okt_colors.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_pictures.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"

namespace {

constexpr int16_t kWidth = 24, kHeight = 16;
constexpr uint32_t kUntouched = 0x00123456;
constexpr OktRect kBounds{0, 0, kHeight, kWidth};
constexpr OktRect kInside{2, 3, kHeight - 2, kWidth - 3};
constexpr int32_t kMaxUnpacked = 4096;

bool in_rect(int32_t x, int32_t y, const OktRect& r)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void play(OktPicHandle pic)
{
    FuzzPort canvas(kWidth, kHeight, kUntouched);
    if (!canvas.Opened())
        return;
    OktPort& port = canvas.Port();
    OktClipRect(&kInside);
    OktPenSize(2, 3);
    OktPenMode(kOktPatXor);
    const OktRGBColor fore{0x1234, 0x5678, 0x9ABC}, back{0x0F0F, 0xF0F0, 0x3C3C};
    OktRGBForeColor(&fore);
    OktRGBBackColor(&back);

    for (const OktRect dst : {kBounds, OktRect{-5, -7, 40, 50}}) {
        OktDrawPicture(pic, &dst);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                if (!in_rect(x, y, kInside))
                    fuzz_check(canvas.Pixel(x, y) == kUntouched, "nothing is drawn outside the clip");
    }
    OktRegion* clip = OktNewRgn();
    OktRectRgn(clip, &kInside);
    fuzz_check(OktEqualRgn(port.clipRgn, clip), "the port's clip is as it was");
    OktDisposeRgn(clip);
    fuzz_check(port.pnSize == OktPoint{3, 2} && port.pnMode == kOktPatXor && port.pnPat == kOktBlackPat,
               "the port's pen is as it was");
    fuzz_check(port.rgbFgColor == fore && port.rgbBkColor == back, "the port's colours are as they were");
}

void unpack(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const int32_t count = in.Word() % kMaxUnpacked;
    const uint8_t* code = in.Rest();
    const uint8_t* end = code + in.RestSize();
    FuzzBuffer rows{size_t(count)};
    const uint8_t* src = code;
    uint8_t* dst = reinterpret_cast<uint8_t*>(rows.Get());
    if (!OktUnpackBits(&src, end, &dst, count)) {
        fuzz_check(src == code && dst == reinterpret_cast<uint8_t*>(rows.Get()),
                   "a failed unpacking moves no pointer");
        return;
    }
    fuzz_check(dst == reinterpret_cast<uint8_t*>(rows.Get()) + count && src <= end,
               "unpacking writes the count and reads inside the source");

    const uint8_t* row = reinterpret_cast<const uint8_t*>(rows.Get());
    FuzzBuffer packed{size_t(count + (count + 127) / 128)};
    const uint8_t* from = row;
    uint8_t* to = reinterpret_cast<uint8_t*>(packed.Get());
    const int32_t n = OktPackBits(&from, row + count, &to, count);
    FuzzBuffer again{size_t(count)};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(packed.Get());
    uint8_t* q = reinterpret_cast<uint8_t*>(again.Get());
    fuzz_check(OktUnpackBits(&p, p + n, &q, count) && std::memcmp(again.Get(), row, size_t(count)) == 0,
               "packed rows unpack to themselves");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OktHandle pic = OktNewHandle(int32_t(size));
    if (pic) {
        if (size > 0)
            std::memcpy(*pic, data, size);
        play(pic);
        OktDisposeHandle(pic);
    }
    unpack(data, size);
    return 0;
}
