// The source manager over SANE, driven request by request as the program
// drives it: a grey image from SANE's test backend arrives in whole-row
// blocks equal to what SANE's scanimage reads, and the manager refuses what
// its state does not allow.
#include "platform/okt_twain.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "platform/okt_native.h"
#include "tests/support/sane_test_device.h"

namespace {

// Each request goes through entry_, the manager's entry point, by way of control() or image(). The
// manager keeps its state between calls, so a transfer needs the manager opened, a source opened
// and that source enabled, in this order, and the steps are undone in reverse.
class TwainManager : public testing::Test {
  protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body is not run, so entry_ may stay null on
        // this path; TearDown still runs.
        if (const std::string missing = SaneTestDevice::missing(); !missing.empty())
            GTEST_SKIP() << missing;
        plat_twain_set_manager_for_testing(nullptr);
        entry_ = plat_twain_load_manager();
        ASSERT_NE(entry_, nullptr);
    }
    void TearDown() override { OktResetNativeMessages(); }

    // A null destination addresses the manager itself; to_source addresses the source held in
    // source_. Opening and closing a source go to the manager, with the identity passed as data.
    uint16_t control(uint16_t data_type, uint16_t message, void* data, bool to_source = false)
    {
        return entry_(&application_, to_source ? &source_ : nullptr, DG_CONTROL, data_type, message, data);
    }
    uint16_t image(uint16_t data_type, void* data)
    {
        return entry_(&application_, &source_, DG_IMAGE, data_type, MSG_GET, data);
    }
    void set_pixel_type(uint16_t type)
    {
        // A TWAIN enumeration has a 2-byte item type and three 4-byte numbers before its items, so
        // the first item lies at byte 14 and needs 2 bytes here. The header is copied first
        // because the struct also reaches past byte 14, and the item must be written over that
        // part.
        OktHandle container = OktNewHandleClear(14 + 2 + 1);
        TW_ENUMERATION head;
        head.ItemType = TWTY_UINT16;
        head.NumItems = 1;
        std::memcpy(*container, &head, sizeof head);
        std::memcpy(*container + 14, &type, 2);
        TW_CAPABILITY capability{ICAP_PIXELTYPE, TWON_ENUMERATION, container};
        // EXPECT and not ASSERT: an ASSERT would return here on failure and leave the container
        // undisposed.
        EXPECT_EQ(control(DAT_CAPABILITY, MSG_SET, &capability, true), TWRC_SUCCESS);
        OktDisposeHandle(container);
    }

    DSMENTRYPROC entry_ = nullptr;
    TW_IDENTITY application_, source_;
    void* parent_ = nullptr;
};

TEST_F(TwainManager, AGreyImageComesInWholeRowBlocksAsScanimageReadsIt)
{
    SaneTestDevice device("three-pass false\ntest-picture \"Color pattern\"\n");
    const PortableMap reference = device.reference("Gray");
    ASSERT_TRUE(reference.ok());
    ASSERT_EQ(reference.channels, 1);

    ASSERT_EQ(control(DAT_PARENT, MSG_OPENDSM, &parent_), TWRC_SUCCESS);
    TW_IDENTITY chosen;
    ASSERT_EQ(control(DAT_IDENTITY, MSG_GETDEFAULT, &chosen), TWRC_SUCCESS);
    EXPECT_STREQ(chosen.ProductName, "test:0");
    ASSERT_EQ(control(DAT_IDENTITY, MSG_OPENDS, &source_), TWRC_SUCCESS);
    EXPECT_STREQ(source_.ProductName, "test:0");
    // A second source cannot open while one is; the manager cannot close.
    TW_IDENTITY other;
    EXPECT_EQ(control(DAT_IDENTITY, MSG_OPENDS, &other), TWRC_FAILURE);
    EXPECT_EQ(control(DAT_PARENT, MSG_CLOSEDSM, &parent_), TWRC_FAILURE);

    set_pixel_type(TWPT_GRAY);
    TW_USERINTERFACE ui{1, 0, nullptr};
    ASSERT_EQ(control(DAT_USERINTERFACE, MSG_ENABLEDS, &ui, true), TWRC_SUCCESS);
    // The source's event arrives as a native message for the manager.
    OktNativeMessage ready{nullptr, kOktMsgTwainSource, MSG_XFERREADY, 0};
    // TWMessage starts at 0, so the MSG_XFERREADY checked below can only have been written by the
    // manager.
    TW_EVENT event{&ready, 0};
    EXPECT_EQ(control(DAT_EVENT, MSG_PROCESSEVENT, &event, true), TWRC_DSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_XFERREADY);
    OktNativeMessage other_message{nullptr, kOktMsgKeyDown, 0, 0};
    TW_EVENT not_ours{&other_message, 0};
    EXPECT_EQ(control(DAT_EVENT, MSG_PROCESSEVENT, &not_ours, true), TWRC_NOTDSEVENT);

    TW_IMAGEINFO info;
    ASSERT_EQ(image(DAT_IMAGEINFO, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.ImageWidth, reference.width);
    EXPECT_EQ(info.ImageLength, reference.height);
    EXPECT_EQ(info.SamplesPerPixel, 1);
    EXPECT_EQ(info.BitsPerPixel, 8);
    EXPECT_EQ(info.Planar, 0);
    EXPECT_EQ(info.XResolution.Whole, 50);

    TW_SETUPMEMXFER sizes;
    ASSERT_EQ(control(DAT_SETUPMEMXFER, MSG_GET, &sizes, true), TWRC_SUCCESS);
    // 8-bit grey takes one byte a pixel, so the smallest buffer, one row, has as many bytes as the
    // image is wide.
    EXPECT_EQ(sizes.MinBufSize, uint32_t(reference.width));
    // A buffer of a few rows and a half: each block holds whole rows.
    std::vector<uint8_t> buffer(size_t(reference.width) * 5 / 2);
    std::vector<uint8_t> image_bytes(reference.bytes.size());
    uint16_t answer = TWRC_SUCCESS;
    int blocks = 0;
    // The limit on blocks ends the loop if TWRC_XFERDONE never comes; the check after the loop
    // then fails.
    while (answer == TWRC_SUCCESS && blocks < 1000) {
        TW_IMAGEMEMXFER block;
        block.Memory = {TWMF_APPOWNS | TWMF_POINTER, uint32_t(buffer.size()), buffer.data()};
        // The last block carries rows and answers TWRC_XFERDONE at once, so its data is copied
        // before the loop tests the answer.
        answer = image(DAT_IMAGEMEMXFER, &block);
        ASSERT_TRUE(answer == TWRC_SUCCESS || answer == TWRC_XFERDONE) << answer;
        // With a width of 100 the buffer holds 250 bytes: two rows of 100 fit and the last 50
        // bytes stay unused.
        ASSERT_LE(uint32_t(block.Rows), 2u); // copies: the fields are packed
        ASSERT_EQ(uint32_t(block.Columns), uint32_t(reference.width));
        // Checked before the copy, as a bad offset or row count would write past image_bytes.
        ASSERT_LE((block.YOffset + block.Rows) * block.BytesPerRow, image_bytes.size());
        // Placed by the block's own offset and not appended, so a wrong YOffset shows as a
        // difference from the reference.
        std::memcpy(image_bytes.data() + block.YOffset * block.BytesPerRow, buffer.data(),
                    block.Rows * block.BytesPerRow);
        ++blocks;
    }
    EXPECT_EQ(answer, TWRC_XFERDONE);
    EXPECT_EQ(image_bytes, reference.bytes);

    TW_PENDINGXFERS pending;
    EXPECT_EQ(control(DAT_PENDINGXFERS, MSG_ENDXFER, &pending, true), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    EXPECT_EQ(control(DAT_USERINTERFACE, MSG_DISABLEDS, &ui, true), TWRC_SUCCESS);
    EXPECT_EQ(control(DAT_IDENTITY, MSG_CLOSEDS, &source_), TWRC_SUCCESS);
    EXPECT_EQ(control(DAT_PARENT, MSG_CLOSEDSM, &parent_), TWRC_SUCCESS);
}

TEST_F(TwainManager, WithoutADeviceNothingOpensAndBlocksAreRefused)
{
    SaneTestDevice device("", 0);
    ASSERT_EQ(control(DAT_PARENT, MSG_OPENDSM, &parent_), TWRC_SUCCESS);
    TW_IDENTITY chosen;
    EXPECT_EQ(control(DAT_IDENTITY, MSG_GETDEFAULT, &chosen), TWRC_FAILURE);
    EXPECT_EQ(control(DAT_IDENTITY, MSG_OPENDS, &source_), TWRC_FAILURE);
    TW_IMAGEINFO info;
    EXPECT_EQ(image(DAT_IMAGEINFO, &info), TWRC_FAILURE);
    TW_IMAGEMEMXFER block;
    EXPECT_EQ(image(DAT_IMAGEMEMXFER, &block), TWRC_FAILURE);
    EXPECT_EQ(control(DAT_PARENT, MSG_CLOSEDSM, &parent_), TWRC_SUCCESS);
}

// The source dialog pops the devices up in the middle of the screen: a
// click on the first item chooses it, Escape chooses nothing.
class TwainSourceDialog : public TwainManager {
  protected:
    // OktPoint takes v before h: 768 rows by 1024 columns.
    static constexpr OktPoint kScreen{768, 1024};
    void SetUp() override
    {
        TwainManager::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for
        // again here.
        if (IsSkipped())
            return;
        OktSetBackend(OktMakeHeadlessBackend(kScreen));
        OktHeadlessResetEvents();
    }
    void TearDown() override
    {
        OktHeadlessSetIdleHook(nullptr);
        OktSetBackend(nullptr);
        TwainManager::TearDown();
    }
    // The first wait posts `input` once; later waits stop.
    static void answer_with(void (*input)())
    {
        // The hook lambda captures nothing and finds the input in g_input. Clearing g_input marks
        // the input as posted, so a dialog that does not end on it meets kOktIdleStop at its next
        // wait instead of waiting for ever.
        g_input = input;
        OktHeadlessSetIdleHook([] {
            if (g_input == nullptr)
                return kOktIdleStop;
            g_input();
            g_input = nullptr;
            return kOktIdleContinue;
        });
    }
    static void escape()
    {
        OktHeadlessPostKey(kOktKeyEscape, 27, 0, true);
        OktHeadlessPostKey(kOktKeyEscape, 27, 0, false);
    }
    static void click_first_item()
    {
        // The list's top-left is 40 above and 100 left of the screen's middle.
        const int16_t h = kScreen.h / 2 - 100 + 20, v = kScreen.v / 2 - 40 + 8;
        // The point is column 512 - 100 + 20 = 432 and row 384 - 40 + 8 = 352.
        OktHeadlessPostMove(h, v);
        OktHeadlessPostMouse(h, v, 1, true);
        OktHeadlessPostMouse(h, v, 1, false);
    }
    inline static void (*g_input)() = nullptr;
};

TEST_F(TwainSourceDialog, AClickChoosesTheDeviceAndEscapeNone)
{
    SaneTestDevice device("three-pass false\n");
    ASSERT_EQ(control(DAT_PARENT, MSG_OPENDSM, &parent_), TWRC_SUCCESS);
    TW_IDENTITY chosen;
    // Set before the request, because MSG_USERSELECT runs the dialog and returns only when it is
    // over.
    answer_with(click_first_item);
    ASSERT_EQ(control(DAT_IDENTITY, MSG_USERSELECT, &chosen), TWRC_SUCCESS);
    EXPECT_STREQ(chosen.ProductName, "test:0");
    EXPECT_EQ(chosen.Id, 1u);
    TW_IDENTITY unchanged;
    answer_with(escape);
    EXPECT_EQ(control(DAT_IDENTITY, MSG_USERSELECT, &unchanged), TWRC_CANCEL);
    EXPECT_STREQ(unchanged.ProductName, "");
    EXPECT_EQ(control(DAT_PARENT, MSG_CLOSEDSM, &parent_), TWRC_SUCCESS);
}

TEST_F(TwainSourceDialog, WithNoDeviceTheListSaysSoAndChoosesNothing)
{
    SaneTestDevice device("", 0);
    ASSERT_EQ(control(DAT_PARENT, MSG_OPENDSM, &parent_), TWRC_SUCCESS);
    TW_IDENTITY chosen;
    answer_with(click_first_item); // the only item says there is none: it cannot be chosen
    // The answer is the same as for Escape, while MSG_GETDEFAULT with no device answers
    // TWRC_FAILURE.
    EXPECT_EQ(control(DAT_IDENTITY, MSG_USERSELECT, &chosen), TWRC_CANCEL);
    EXPECT_EQ(control(DAT_PARENT, MSG_CLOSEDSM, &parent_), TWRC_SUCCESS);
}

} // namespace
