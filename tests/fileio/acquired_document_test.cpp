// The acquired image's document: its resolution, rows put as grey, as one
// channel at a time and as triples, bounded by the document and the data,
// the colour correction without a plug-in, the transfer buffer and the end.
#include "fileio/acquired_document.h"

#include <vector>

#include <gtest/gtest.h>

#include "raster/tile_rows.h"
#include "tests/shell/document_window_fixture.h"

namespace {

// Fixture for an acquired image's whole life: a test starts a document with acquire_begin, puts
// rows into it, and ends it with acquire_end. The state between those calls sits in the global
// g_acquired_document, so the helpers take no document argument and the order of the calls
// matters.
class AcquiredDocument : public DocumentWindowTest {
  protected:
    void TearDown() override
    {
        // Runs before the base teardown, so a document left by a test that stopped at a failed
        // assertion is ended while the window fixture still stands. Tests that have already ended
        // theirs come here too, so a second end must be harmless.
        acquire_end(false);
        DocumentWindowTest::TearDown();
    }
    // Reads the colour plane back as one row-major vector, pixel (x, y) at y * width + x. It reads
    // through the global, so call it between acquire_begin and acquire_end.
    static std::vector<uint32_t> canvas()
    {
        DocumentRecord* document = g_acquired_document;
        std::vector<uint32_t> pixels(size_t(document->width) * size_t(document->height));
        for (int16_t y = 0; y < document->height; ++y)
            EXPECT_TRUE(tile_grid_get_row(&document->color_plane, y, 0, document->width,
                                          &pixels[size_t(y) * size_t(document->width)]));
        return pixels;
    }
};

TEST_F(AcquiredDocument, ResolutionBelowOneIsSeventyTwo)
{
    // The resolution is 16.16 fixed point: 150 * 65536 + 0x8000 is 150.5, and 0xFFFF is just under
    // 1, so it becomes 72. Each expected value is exact in a float, which is why plain equality
    // works.
    const struct {
        int32_t fixed;
        float dpi;
    } cases[] = {
        {0, 72.0f}, {0xFFFF, 72.0f}, {300 * 65536, 300.0f}, {0x10000, 1.0f}, {150 * 65536 + 0x8000, 150.5f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(acquire_begin(4, 3, c.fixed));
        EXPECT_EQ(g_acquired_document->resolution, c.dpi) << c.fixed;
        EXPECT_EQ(g_acquired_document->width, 4);
        EXPECT_EQ(g_acquired_document->height, 3);
        acquire_end(false);
    }
}

TEST_F(AcquiredDocument, SizesOutsideADocumentsAreRefused)
{
    for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, -1}, std::pair{16383, 2}, std::pair{2, 70000}}) {
        EXPECT_FALSE(acquire_begin(w, h, 0)) << w << " x " << h;
        EXPECT_EQ(g_acquired_document, nullptr);
    }
}

TEST_F(AcquiredDocument, ThreeChannelCallsMakeTheColourImageAndGreyReplacesIt)
{
    ASSERT_TRUE(acquire_begin(2, 2, 0));
    const uint8_t red[] = {0x10, 0x11, 0x12, 0x13};
    const uint8_t green[] = {0x20, 0x21, 0x22, 0x23};
    const uint8_t blue[] = {0x30, 0x31, 0x32, 0x33};
    EXPECT_EQ(acquire_put_channel_rows(0, 2, 0, 2, 0, 2, red, 4, kAcquireRed), 2);
    EXPECT_EQ(acquire_put_channel_rows(0, 2, 0, 2, 0, 2, green, 4, kAcquireGreen), 2);
    EXPECT_EQ(acquire_put_channel_rows(0, 2, 0, 2, 0, 2, blue, 4, kAcquireBlue), 2);
    // Each channel call fills its own byte and leaves the others, so 0x10, 0x20 and 0x30 combine
    // to 0x102030 with the top byte still zero.
    EXPECT_EQ(canvas(), (std::vector<uint32_t>{0x102030, 0x112131, 0x122232, 0x132333}));
    const uint8_t grey[] = {0x00, 0xFF};
    EXPECT_EQ(acquire_put_channel_rows(0, 2, 0, 1, 1, 2, grey, 2, kAcquireGrey), 1);
    // The grey row went to row 1 alone. It replaces all three colours there and sets the top byte
    // to 0xFF, while row 0 keeps its channel values.
    EXPECT_EQ(canvas(), (std::vector<uint32_t>{0x102030, 0x112131, 0xFF000000, 0xFFFFFFFF}));
}

TEST_F(AcquiredDocument, TriplesArePixelsInRgbOrderAtTheirColumn)
{
    ASSERT_TRUE(acquire_begin(3, 1, 0));
    const uint8_t rgb[] = {0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF};
    // Two pixels placed from column 1 fill columns 1 and 2; column 0 keeps the zero of a new
    // document.
    EXPECT_EQ(acquire_put_rgb_rows(2, 1, 1, 0, 6, rgb, sizeof rgb), 1);
    EXPECT_EQ(canvas(), (std::vector<uint32_t>{0, 0xFF123456, 0xFFABCDEF}));
}

TEST_F(AcquiredDocument, PutsStopAtTheDataAndTheDocument)
{
    ASSERT_TRUE(acquire_begin(2, 2, 0));
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    // Three rows asked, two lie in the data, one row below the document.
    EXPECT_EQ(acquire_put_channel_rows(0, 2, 0, 3, 1, 2, bytes, 5, kAcquireGrey), 1);
    // Columns left of the document skip their bytes.
    EXPECT_EQ(acquire_put_channel_rows(0, 3, -1, 1, 0, 3, bytes, 5, kAcquireGrey), 1);
    // Row 1 comes from the first call, bytes 1 and 2. Row 0 comes from the second, where byte 1
    // falls on column -1 and bytes 2 and 3 land on columns 0 and 1.
    EXPECT_EQ(canvas(), (std::vector<uint32_t>{0xFF020202, 0xFF030303, 0xFF010101, 0xFF020202}));
    // A negative row length and an unknown channel number both put no rows.
    EXPECT_EQ(acquire_put_channel_rows(0, 2, 0, 1, 0, -2, bytes, 5, kAcquireGrey), 0);
    EXPECT_EQ(acquire_put_channel_rows(0, 2, 0, 1, 0, 2, bytes, 5, 3), 0);
    EXPECT_EQ(acquire_put_rgb_rows(2, 0, 1, 0, 6, bytes, 5), 0); // one triple short
}

TEST_F(AcquiredDocument, WithoutAColourPluginCorrectionChangesNothing)
{
    ASSERT_TRUE(acquire_begin(2, 1, 0));
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(acquire_put_rgb_rows(2, 0, 1, 0, 6, rgb, 6), 1);
    EXPECT_TRUE(acquire_colour_correct());
    EXPECT_EQ(canvas(), (std::vector<uint32_t>{0xFF010203, 0xFF040506}));
}

TEST_F(AcquiredDocument, EndWithoutKeepLeavesNoDocumentAndNoWindow)
{
    ASSERT_TRUE(acquire_begin(8, 8, 0));
    acquire_end(false);
    EXPECT_EQ(g_acquired_document, nullptr);
    EXPECT_EQ(front_document_window(), nullptr);
}

TEST_F(AcquiredDocument, EndWithKeepShowsTheDocumentChangedWithThePaperColour)
{
    ASSERT_TRUE(acquire_begin(8, 6, 0));
    // Kept aside because acquire_end clears the global; the same record must then turn up as the
    // front document.
    DocumentRecord* document = g_acquired_document;
    acquire_end(true);
    EXPECT_EQ(g_acquired_document, nullptr);
    EXPECT_EQ(front_document(), document);
    EXPECT_EQ(document->changed, 1);
    EXPECT_EQ(document->has_selection, 0);
    EXPECT_EQ(document->paper_color, 0xFFFFFFFFu);
}

TEST_F(AcquiredDocument, TheBufferIsThePreferredSizeWhenMemoryAllows)
{
    int32_t size = 0;
    void* buffer = acquire_alloc_buffer(100, 4096, &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 4096);
    acquire_free_buffer(buffer);
    // A preferred size below the minimum is raised to it.
    buffer = acquire_alloc_buffer(512, 16, &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 512);
    acquire_free_buffer(buffer);
}

} // namespace
