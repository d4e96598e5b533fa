// TWAIN Acquire through the real source manager, from SANE's test backend:
// the document holds what SANE's scanimage reads from the same device, for
// colour delivered as triples and as three frames; with no device the user
// is told so.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/acquired_document.h"
#include "fileio/twain_acquire.h"
#include "platform/okt_native.h"
#include "tests/shell/document_window_fixture.h"
#include "tests/support/not_available_notes.h"
#include "tests/support/sane_test_device.h"

namespace {

// Scans through the real source manager from a SANE test device and compares the resulting
// document with a reference picture read from the same device. The fixture skips its tests when
// something they need is missing; otherwise it clears the scripted manager and resets the shared
// state before the command runs. The parameterized test covers different pictures and frame
// layouts, and the last test covers having no device.
class TwainSane : public DocumentWindowTest {
  protected:
    void SetUp() override
    {
        if (const std::string missing = SaneTestDevice::missing(); !missing.empty())
            GTEST_SKIP() << missing;
        DocumentWindowTest::SetUp();
        plat_twain_set_manager_for_testing(nullptr);
        twain_state() = TwainState{};
        OktResetNativeMessages();
        OktHeadlessSetIdleHook([] { return kOktIdleStop; });
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp. The base fixture was not set up then, so it
        // must not be torn down.
        if (IsSkipped())
            return;
        OktHeadlessSetIdleHook(nullptr);
        DocumentWindowTest::TearDown();
    }

    // Packs three bytes into one pixel under the given top byte: 1, 2, 3 with 0xFF000000 give
    // 0xFF010203. An incomplete triple at the end is left out.
    static std::vector<uint32_t> rgb_pixels(const PortableMap& map, uint32_t top)
    {
        std::vector<uint32_t> pixels;
        for (size_t i = 0; i + 2 < map.bytes.size(); i += 3)
            pixels.push_back(top | uint32_t(map.bytes[i]) << 16 | uint32_t(map.bytes[i + 1]) << 8 |
                             map.bytes[i + 2]);
        return pixels;
    }
};

struct SaneCase {
    const char* name;
    const char* settings;
    uint32_t top_byte; // planar frames keep the new canvas's top byte
};
class TwainSanePictures : public TwainSane, public testing::WithParamInterface<SaneCase> {};

TEST_P(TwainSanePictures, TheDocumentIsWhatTheDeviceGivesScanimage)
{
    const SaneCase& c = GetParam();
    SaneTestDevice device(c.settings);
    // The reference is read before the acquisition and must have three channels, since rgb_pixels
    // steps through triples.
    const PortableMap reference = device.reference("Color");
    ASSERT_TRUE(reference.ok());
    ASSERT_EQ(reference.channels, 3);
    twain_acquire();
    DocumentRecord* document = front_document();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->width, reference.width);
    EXPECT_EQ(document->height, reference.height);
    EXPECT_EQ(document->resolution, 50.0f);
    EXPECT_EQ(front_canvas(), rgb_pixels(reference, c.top_byte));
    EXPECT_FALSE(twain_state().manager_loaded);
    EXPECT_FALSE(twain_state().source_open);
}
const SaneCase kSaneCases[] = {
    {"color_pattern", "three-pass false\ntest-picture \"Color pattern\"\n", 0xFF000000},
    {"grid", "three-pass false\ntest-picture \"Grid\"\n", 0xFF000000},
    {"three_frames", "three-pass true\ntest-picture \"Color pattern\"\n", 0},
};
INSTANTIATE_TEST_SUITE_P(Pictures, TwainSanePictures, testing::ValuesIn(kSaneCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(TwainSane, WithNoDeviceAcquireSaysSoAndMakesNoDocument)
{
    SaneTestDevice device("", 0);
    NotAvailableNotes notes;
    twain_acquire();
    EXPECT_EQ(front_document(), nullptr);
    ASSERT_EQ(NotAvailableNotes::texts().size(), 1u);
    EXPECT_NE(NotAvailableNotes::texts()[0].find("no scanner or camera"), std::string::npos);
    // The manager stays loaded when no source is found, so the test has to unload it.
    twain_unload_manager();
    EXPECT_FALSE(twain_state().manager_loaded);
}

} // namespace
