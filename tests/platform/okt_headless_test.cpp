/*
 * Checks the hooks through which tests drive and inspect the headless backend: its framebuffer,
 * the BMP writer, the beep counter and the posting of events. The fixture installs a new backend
 * of 48 rows by 64 columns for each test and removes it afterwards. One test puts a different
 * backend in its place and expects the hooks to refuse.
 */
#include "platform/okt_headless.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/backend/headless_backend.h"
#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_screen.h"
#include "platform/okt_sound.h"
#include "tests/support/null_backend.h"
#include "tests/support/temp_folder.h"

namespace {

class Headless : public testing::Test {
  protected:
    void SetUp() override
    {
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{48, 64}));
        // Cleared on both sides of a test, so that posted events do not carry over into another
        // one.
        OktHeadlessResetEvents();
    }
    void TearDown() override
    {
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
    }
    TempFolder folder_;
};

uint32_t le32(const std::string& bytes, size_t at)
{
    // Going through uint8_t stops a byte of 0x80 or more from being sign-extended over the higher
    // ones.
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}
uint16_t le16(const std::string& bytes, size_t at)
{
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

// A picture no two pixels of which are alike: red from h, green from v, blue from both.
uint32_t pattern(int32_t h, int32_t v)
{
    // With h below 64 and v below 48 the products stay within a byte, at most 252 and 235. Pixel h
    // = 61, v = 13 gives 0xF4414A.
    return uint32_t(h * 4) << 16 | uint32_t(v * 5) << 8 | uint32_t((h + v) & 0xFF);
}

// A backend that is not the headless one.
class OtherBackend final : public NullBackend {
  public:
    OtherBackend() : NullBackend("other", OktPoint{10, 10}) {}
};

} // namespace

TEST_F(Headless, ScreenPixelsAreTheFramebuffer)
{
    const OktHeadlessPixels screen = OktHeadlessScreenPixels();
    EXPECT_EQ(screen.pixels, OktScreenPixels());
    EXPECT_EQ(screen.size, (OktPoint{48, 64}));
    EXPECT_EQ(screen.rowWords, 64);
    // Written by row, 3 x 64 + 5, and read back with the column first.
    OktScreenPixels()[3 * 64 + 5] = 0x123456;
    EXPECT_EQ(screen.at(5, 3), 0x123456u);
}

TEST_F(Headless, SavedBMPHoldsTheRectanglesPixels)
{
    for (int32_t v = 0; v < 48; ++v)
        for (int32_t h = 0; h < 64; ++h)
            OktScreenPixels()[v * 64 + h] = pattern(h, v);
    // Three pixels wide, so every row carries three bytes of padding; the
    // rectangle reaches past the right edge and is cut there.
    const std::string path = folder_ / "shot.bmp";
    ASSERT_EQ(OktHeadlessSaveBMP(path, OktRect{10, 61, 14, 80}), 0);
    const std::string file = read_file_bytes(path);
    // After the cut, columns 61 to 63 remain: 9 bytes a row, padded to 12. Four rows make 48 bytes
    // behind headers of 14 + 40 = 54.
    ASSERT_EQ(file.size(), 54u + 4u * 12u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(le32(file, 2), file.size());
    EXPECT_EQ(le32(file, 10), 54u);
    EXPECT_EQ(le32(file, 14), 40u);
    EXPECT_EQ(int32_t(le32(file, 18)), 3);
    EXPECT_EQ(int32_t(le32(file, 22)), 4); // bottom-up
    EXPECT_EQ(le16(file, 26), 1);
    EXPECT_EQ(le16(file, 28), 24);
    EXPECT_EQ(le32(file, 30), 0u);
    EXPECT_EQ(le32(file, 34), 48u);
    for (int32_t row = 0; row < 4; ++row) {
        const int32_t v = 13 - row; // the last screen row comes first
        for (int32_t col = 0; col < 3; ++col) {
            const size_t at = 54 + size_t(row) * 12 + size_t(col) * 3;
            const uint32_t p = pattern(61 + col, v);
            // BMP stores blue, green, red, which is the pixel word from its low byte up.
            EXPECT_EQ(uint8_t(file[at]), uint8_t(p)) << row << "," << col;
            EXPECT_EQ(uint8_t(file[at + 1]), uint8_t(p >> 8));
            EXPECT_EQ(uint8_t(file[at + 2]), uint8_t(p >> 16));
        }
        EXPECT_EQ(file.substr(54 + size_t(row) * 12 + 9, 3), std::string(3, '\0'));
    }
}

TEST_F(Headless, SavingNothingOrNowhereFailsWithoutAFile)
{
    EXPECT_EQ(OktHeadlessSaveBMP(folder_ / "empty.bmp", OktRect{10, 10, 10, 20}), EINVAL);
    // A rectangle wholly off the screen is empty once cut and fails like the one above.
    EXPECT_EQ(OktHeadlessSaveBMP(folder_ / "off.bmp", OktRect{100, 100, 120, 120}), EINVAL);
    EXPECT_EQ(OktHeadlessSaveBMP(folder_ / "no/such/folder.bmp", OktRect{0, 0, 4, 4}), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "empty.bmp"));
}

TEST_F(Headless, BeepsAreCounted)
{
    EXPECT_EQ(OktHeadlessBeepCount(), 0);
    OktSysBeep(1);
    OktSysBeep(30);
    EXPECT_EQ(OktHeadlessBeepCount(), 2);
}

TEST_F(Headless, HooksPostNothingToAnotherBackend)
{
    // This replaces the fixture's headless backend, so the hooks now find one that is not theirs.
    OktSetBackend(std::make_unique<OtherBackend>());
    EXPECT_FALSE(OktHeadlessPostMouse(1, 1, 1, true));
    EXPECT_FALSE(OktHeadlessPostKey(0, 'a', 0, true));
    EXPECT_FALSE(OktHeadlessPostMove(1, 1));
    EXPECT_FALSE(OktHeadlessPostWheel(1, 1, 1));
    EXPECT_FALSE(OktHeadlessPostDrop(1, 1, {"/a"}));
    EXPECT_FALSE(OktHeadlessPostCloseRequest());
    EXPECT_FALSE(OktHeadlessPostActivate(false));
    EXPECT_EQ(OktHeadlessBeepCount(), 0);
    OktEventRecord event;
    // The queue and the button state confirm that the refused posts left nothing behind.
    EXPECT_FALSE(OktGetNextEvent(kOktEveryEvent, &event));
    EXPECT_FALSE(OktButton());
}
