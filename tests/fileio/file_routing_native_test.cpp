// Native documents through the routing: a save by kind and the open that
// reads it back, with the file's place, kind and pixels; the resolution
// guard of opens; and the preview file that only the preference makes.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/doc_huffman.h"
#include "fileio/doc_preview.h"
#include "fileio/file_routing.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "tests/raster/layer_stack_fixture.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"

namespace file_routing_native_test {
namespace {

// Both coordinates enter with different weights, so swapped or shifted pixels would not compare
// equal. The first term can pass 255 and reach the top byte: x = 10, y = 0 gives 370, or 0x172.
uint32_t pattern_word(int32_t x, int32_t y)
{
    return uint32_t(x * 37 + y * 11) << 16 | uint32_t(x ^ y) << 8 | uint32_t(x + 3 * y);
}

class NativeRouting : public layer_stack_test::LayerStackTest {
  protected:
    void SetUp() override
    {
        // The base set-up runs first, since the steps below build on its document.
        LayerStackTest::SetUp();
        ASSERT_TRUE(init_row_codec_tables());
        clear_alert_log();
        make_document(37, 53, pattern_word);
        // The folder's volume and directory ID are obtained through a file that exists: the
        // probe's path gives a working directory reference, which is then resolved into the two
        // values a file spec needs.
        ASSERT_TRUE(write_file_bytes(folder_.path() + "/probe", "x", 1));
        OktFileReply reply;
        ASSERT_EQ(OktPathToFileReply((folder_.path() + "/probe").c_str(), &reply), kOktNoErr);
        ASSERT_EQ(OktGetWDInfo(reply.vRefNum, &spec_.volume, &spec_.parID, nullptr), kOktNoErr);
        // Eight bytes: the length 7 and the seven characters. The document gets the same place and
        // name, so a save writes exactly the file that the spec later opens.
        std::memcpy(spec_.name, "\x07pic.rif", 8);
        document_->file_volume = spec_.volume;
        document_->file_parent = spec_.parID;
        std::memcpy(document_->file_name, spec_.name, 8);
        document_->save_format = kFileKindNative;
        document_->resolution = 150.0f;
    }
    void TearDown() override
    {
        picture_release(read_);
        // The preference outlives the fixture, so it is switched off again for the tests that
        // follow.
        set_preview_file_wanted(false);
        LayerStackTest::TearDown();
    }

    // Leaves out the probe, which the set-up wrote. Directory order is unspecified, so a
    // comparison with more than one name would need sorting first.
    std::vector<std::string> folder_names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            if (entry.path().filename() != "probe")
                names.push_back(entry.path().filename().string());
        return names;
    }

    TempFolder folder_;
    OktFileSpec spec_{};
    DocumentRecord* read_ = nullptr;
};

TEST_F(NativeRouting, ASavedDocumentOpensWithItsPlaceKindAndPixels)
{
    ASSERT_EQ(write_document_file(document_, false, false), 0) << alert_log().size();
    EXPECT_EQ(folder_names(), std::vector<std::string>{"pic.rif"});
    int16_t kind = 0;
    // The spec alone leads to the file; the place, kind and resolution checked below come from the
    // opened document.
    ASSERT_TRUE(read_document_file(&spec_, nullptr, true, &read_, &kind, true, true, false));
    ASSERT_NE(read_, nullptr);
    EXPECT_EQ(kind, kFileKindNative);
    EXPECT_EQ(read_->save_format, kFileKindNative);
    EXPECT_EQ(read_->file_volume, spec_.volume);
    EXPECT_EQ(read_->file_parent, spec_.parID);
    EXPECT_EQ(std::memcmp(read_->file_name, spec_.name, 8), 0);
    EXPECT_FLOAT_EQ(read_->resolution, 150.0f);
    ASSERT_EQ(read_->height, 37);
    ASSERT_EQ(read_->width, 53);
    // Compares whole rows of 53 words, all four bytes of each pixel, and stops at the first row
    // that differs.
    std::vector<uint32_t> saved(53), opened(53);
    for (int16_t y = 0; y < 37; ++y) {
        ASSERT_TRUE(tile_grid_get_row(&document_->color_plane, y, 0, 53, saved.data()));
        ASSERT_TRUE(tile_grid_get_row(&read_->color_plane, y, 0, 53, opened.data()));
        ASSERT_EQ(saved, opened) << "row " << y;
    }
}

// The save itself succeeds with 0.1; it is the opened document that has 72, while the 150 of the
// test above comes back unchanged.
TEST_F(NativeRouting, AResolutionBelowAFifthOpensAs72)
{
    document_->resolution = 0.1f;
    ASSERT_EQ(write_document_file(document_, false, false), 0);
    int16_t kind = 0;
    ASSERT_TRUE(read_document_file(&spec_, nullptr, true, &read_, &kind, true, true, false));
    EXPECT_FLOAT_EQ(read_->resolution, 72.0f);
}

// With the preference off, a save with the last argument true still leaves a single file in the
// folder.
TEST_F(NativeRouting, NoPreviewFileUnlessThePreferenceAsksForIt)
{
    ASSERT_EQ(write_document_file(document_, false, true), 0);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"pic.rif"});
}

} // namespace
} // namespace file_routing_native_test
