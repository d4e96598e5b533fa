// High pass and sharpen on the blur engine: each of the three forms against
// the plain blur combined byte by byte, mid grey on flat areas, no change at
// radius 0 or zero strengths, the floored shadow, and progress over the
// copy, the passes and the combination.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/blur_engine.h"
#include "tests/effects/blur_reference.h"

namespace blur_sharpen_test {
namespace {

using namespace blur_reference;

// Top, left, bottom, right: 30 rows by 40 columns, with a margin on every side of the 50 x 40
// image, so pixels outside the rectangle are compared too.
constexpr OktRect kRect{6, 4, 36, 44};

// The combination of the unblurred image and its plain blur in the bytes of `bytes`.
template <class Fn> Image combined(const Image& original, const Image& blurred, uint32_t bytes, Fn f)
{
    Image out = original;
    for (int32_t y = kRect.top; y < kRect.bottom; ++y)
        for (int32_t x = kRect.left; x < kRect.right; ++x) {
            // Bytes not named in the mask keep the original value, as do pixels outside kRect. The
            // result of f is ORed in, so it must already lie in 0 to 255.
            uint32_t p = original.at(x, y) & ~bytes;
            for (int k = 0; k < 4; ++k)
                if ((bytes >> (8 * k) & 0xFFu) != 0)
                    p |= uint32_t(
                             f(int32_t(byte_of(original.at(x, y), k)), int32_t(byte_of(blurred.at(x, y), k))))
                         << (8 * k);
            out.at(x, y) = p;
        }
    return out;
}

int32_t high_pass(int32_t o, int32_t b)
{
    // No detail gives 128, and large differences are cut: 200 over a blur of 40 would be 288 and
    // becomes 255.
    return std::clamp(o - b + 128, 0, 255);
}

// The strengths are 16.16: h applies where the pixel is above its blur, s where it is below.
struct Unsharp {
    int32_t h, s;
    int32_t operator()(int32_t o, int32_t b) const
    {
        const int32_t d = o - b;
        const int64_t product = int64_t(d) * (d > 0 ? h : s);
        // Division truncates toward zero, so negative products are floored by hand. For d = -3 and
        // s = 45875 the product is -137625 and the change -((137625 + 65535) / 65536) = -3, where
        // plain division would give -2.
        const auto change = int32_t(product >= 0 ? product / 65536 : -((-product + 65535) / 65536));
        return std::clamp(o + change, 0, 255);
    }
};

class SharpenTest : public PictureTest {
  protected:
    Image image_ = random_image(50, 40, 21);
};

TEST_F(SharpenTest, HighPassOfEachFormIsTheDetailAroundMidGrey)
{
    struct Case {
        Family family;
        bool transparency;
        uint32_t bytes;
    };
    // The mask in each case names the bytes that treats() accepts for the same family and flag;
    // the two must agree, or combined() would leave out a byte that was blurred.
    for (const Case c : {Case{Family::Colour, false, 0x00FFFFFFu}, Case{Family::Colour, true, ~0u},
                         Case{Family::Mask, false, 0xFFu}, Case{Family::Transparency, false, 0xFF000000u}}) {
        const bool mask = c.family == Family::Mask;
        const Image in = mask ? lane0(image_) : image_;
        // Wrap is on here and the reference blur gets the same value, though only the Colour
        // family's neighbours depend on it.
        make(in, true, mask);
        bool done = false;
        if (c.family == Family::Colour)
            done = context_.HighPass(&picture_, &plane_, &scratch_, &copy_, kRect, 6.0f, nullptr,
                                     c.transparency);
        else if (mask)
            done = context_.HighPassMask(&picture_, &plane_, &scratch_, &copy_, kRect, 6.0f, nullptr);
        else
            done = context_.HighPassTransparency(&picture_, &plane_, &scratch_, &copy_, kRect, 6.0f, nullptr);
        ASSERT_TRUE(done);
        Image blurred = in;
        blur(blurred, c.family, c.transparency, kRect, 6.0f, true);
        EXPECT_EQ(get().px, combined(in, blurred, c.bytes, high_pass).px) << int(c.family) << c.transparency;
    }
}

TEST_F(SharpenTest, SharpenOfEachFormScalesHighlightsAndShadows)
{
    // 1.5 x 65536 is 98304 exactly; 0.7 x 65536 is 45875.2, cut to 45875.
    const Unsharp f{98304, 45875}; // 1.5, 0.7
    make(image_, false);
    // The one false flag belongs to byte 1, the 00 in the mask 0xFFFF00FF below. The reference
    // blurs all four bytes, and combined() then puts the original byte 1 back.
    ASSERT_TRUE(context_.Sharpen(&picture_, &plane_, &scratch_, &copy_, kRect, 5.0f, 1.5f, 0.7f, true, false,
                                 true, nullptr, true));
    Image blurred = image_;
    blur(blurred, Family::Colour, true, kRect, 5.0f, false);
    EXPECT_EQ(get().px, combined(image_, blurred, 0xFFFF00FFu, f).px);

    const Image bytes = lane0(image_);
    // Each form starts from a newly made plane, since the run before has changed it, and this one
    // needs the 8-bit layout.
    make(bytes, false, true);
    ASSERT_TRUE(
        context_.SharpenMask(&picture_, &plane_, &scratch_, &copy_, kRect, 5.0f, 1.5f, 0.7f, nullptr));
    blurred = bytes;
    blur(blurred, Family::Mask, false, kRect, 5.0f, false);
    EXPECT_EQ(get().px, combined(bytes, blurred, 0xFFu, f).px);

    make(image_, false);
    ASSERT_TRUE(context_.SharpenTransparency(&picture_, &plane_, &scratch_, &copy_, kRect, 5.0f, 1.5f, 0.7f,
                                             nullptr));
    blurred = image_;
    blur(blurred, Family::Transparency, false, kRect, 5.0f, false);
    EXPECT_EQ(get().px, combined(image_, blurred, 0xFF000000u, f).px);
}

TEST_F(SharpenTest, FlatAreasGoToMidGreyUnderHighPassAndStayUnderSharpen)
{
    // Smoothing a flat value v gives (4v + 2) / 4 = v, so the difference is 0 throughout, whatever
    // the radius.
    const Image flat{50, 40, std::vector<uint32_t>(2000, 0x10E0A030u)};
    make(flat, false);
    ASSERT_TRUE(context_.HighPass(&picture_, &plane_, &scratch_, &copy_, kRect, 9.0f, nullptr, false));
    const Image got = get();
    // Inside the rectangle the three colour bytes become 128 while byte 3 keeps 0x10, as
    // transparency is off. The pixel at 0, 0 lies outside and keeps everything.
    EXPECT_EQ(got.at(20, 20), 0x10808080u);
    EXPECT_EQ(got.at(0, 0), 0x10E0A030u);
    make(flat, false);
    ASSERT_TRUE(context_.Sharpen(&picture_, &plane_, &scratch_, &copy_, kRect, 9.0f, 2.0f, 2.0f, true, true,
                                 true, nullptr, true));
    EXPECT_EQ(get().px, flat.px);
}

TEST_F(SharpenTest, NothingChangesAtRadiusZeroNoStrengthOrNoBytes)
{
    // The plane is made once for all three runs: each must leave it as it was, so the next starts
    // from image_ again. Having nothing to do still counts as success.
    make(image_, false);
    ASSERT_TRUE(context_.HighPass(&picture_, &plane_, &scratch_, &copy_, kRect, 0.0f, nullptr, true));
    EXPECT_EQ(get().px, image_.px);
    ASSERT_TRUE(context_.Sharpen(&picture_, &plane_, &scratch_, &copy_, kRect, 4.0f, 0.0f, 0.0f, true, true,
                                 true, nullptr, true));
    EXPECT_EQ(get().px, image_.px);
    ASSERT_TRUE(context_.Sharpen(&picture_, &plane_, &scratch_, &copy_, kRect, 4.0f, 1.0f, 1.0f, false, false,
                                 false, nullptr, false));
    EXPECT_EQ(get().px, image_.px);
}

TEST_F(SharpenTest, ShadowChangeIsFloored)
{
    // 99 in a flat 100 blurs to 100 at radius 2: d = -1, (-1 x 32768) >> 16 = -1.
    Image image{20, 20, std::vector<uint32_t>(400, 0x00646464u)};
    // Already the first vertical smoothing gives (100 + 2 x 99 + 100 + 2) / 4 = 100 here.
    image.at(10, 10) = 0x00636363u;
    make(image, false);
    ASSERT_TRUE(context_.Sharpen(&picture_, &plane_, &scratch_, &copy_, {0, 0, 20, 20}, 2.0f, 0.0f, 0.5f,
                                 true, false, false, nullptr, false));
    // Only byte 2 is sharpened, from 99 to 98; the other two stay at 99. Truncating the change
    // toward zero would leave byte 2 at 99 as well.
    EXPECT_EQ(get().at(10, 10), 0x00626363u);
}

TEST_F(SharpenTest, ProgressCoversCopyPassesAndCombination)
{
    // Static, so that the lambda can use it without a capture, which a lambda must not have to
    // convert to a plain function pointer. It outlives the test and is therefore cleared first.
    static std::vector<float> seen;
    seen.clear();
    make(image_, false);
    ASSERT_TRUE(context_.HighPass(
        &picture_, &plane_, &scratch_, &copy_, kRect, 2.0f, [](float f) { seen.push_back(f); }, false));
    // Four stages: the copy (30 rows), steps 1 and 2 (the rows of both
    // halves), the combination (30 rows).
    ASSERT_EQ(seen.size(), size_t(30 + 60 + 60 + 30));
    // Reports 30 and 150 are the first of the second and the fourth stage, so each carries the
    // fraction at which its stage begins. The size is asserted before these are indexed.
    EXPECT_FLOAT_EQ(seen[30], 0.25f);
    EXPECT_FLOAT_EQ(seen[150], 0.75f);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

} // namespace
} // namespace blur_sharpen_test
