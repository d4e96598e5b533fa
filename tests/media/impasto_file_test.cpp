// A picture with impasto saved as a native file and opened again: its
// settings come back from the 'EIMP' chunk, the relief is shown, and the
// depth of the canvas and of a layer (with its depth method) is kept. A
// damaged chunk opens the picture without its lighting.
#include <gtest/gtest.h>

#include "fileio/doc_chunks.h"
#include "media/impasto_settings.h"
#include "tests/fileio/document_file_fixture.h"

namespace {

class ImpastoFileTest : public DocumentFileTest {
  protected:
    static void raise(FloaterRecord* record, int32_t height, int32_t width, uint32_t seed)
    {
        ASSERT_TRUE(impasto_depth_plane_init(record));
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x)
                row[size_t(x)] = 0x8000 + (seed * 131 + uint32_t(x * 17 + y * 29)) % 9000;
            ASSERT_TRUE(tile_grid_put_row(&record->third_plane, int16_t(y), 0, int16_t(width), row.data()));
        }
    }
    // The offset of the 'EIMP' chunk's data in the file, or 0: its 18-byte
    // entry head (entry size, type, id, head size, data length, name field)
    // has no name.
    static size_t impasto_chunk_at(const std::vector<uint8_t>& bytes)
    {
        for (size_t i = 4; i + 14 + 702 <= bytes.size(); ++i)
            if (be32_at(bytes, i) == kChunkImpasto && be32_at(bytes, i - 4) == 18 + 702 &&
                be32_at(bytes, i + 8) == 702)
                return i + 14;
        return 0;
    }
};

TEST_F(ImpastoFileTest, SettingsAndDepthComeBack)
{
    DocumentRecord* document = make_document(40, 70);
    ASSERT_TRUE(impasto_ensure(document));
    ImpastoSettings& s = *document->impasto_settings;
    s.amount = 150;
    s.picture = 1000;
    s.shine = 3000;
    s.reflection = 12;
    s.depthScale = 0.01f;
    s.exposure = 0.9f;
    const float direction[3] = {0.0f, -1.0f, 1.0f};
    const float colour[3] = {1.0f, 0.5f, 0.25f};
    ASSERT_TRUE(s.AddLight(0.7f, direction, colour, 6));
    raise(document, 40, 70, 1);
    FloaterRecord* layer = add_image(document, OktRect{5, 6, 25, 46}, "Relief", 3);
    layer->depth_method = kDepthSubtract;
    raise(layer, 20, 40, 2);
    document->impasto_shown = 0; // written all the same; a picture read with settings shows them

    std::vector<uint8_t> written(702);
    s.ToChunk(written.data());
    const std::vector<uint8_t> bytes = save(document);
    ASSERT_FALSE(bytes.empty());
    // The chunk holds the settings byte for byte.
    const size_t at = impasto_chunk_at(bytes);
    ASSERT_GT(at, 0u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(at), bytes.begin() + long(at) + 702), written);
    DocumentRecord* back = open();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->impasto_settings, nullptr);
    EXPECT_EQ(back->impasto_shown, 1);
    std::vector<uint8_t> read(702);
    back->impasto_settings->ToChunk(read.data());
    EXPECT_EQ(read, written);
    EXPECT_EQ(back->impasto_settings->lightCount, 2);
    EXPECT_NE(back->impasto_settings->lightMap, nullptr);
    ASSERT_TRUE(back->third_plane.valid);
    EXPECT_EQ(plane_pixels(&back->third_plane, 40, 70), plane_pixels(&document->third_plane, 40, 70));
    ASSERT_FALSE(list_is_empty(&back->floaters));
    auto* back_layer = static_cast<FloaterRecord*>(back->floaters.next);
    EXPECT_EQ(back_layer->depth_method, kDepthSubtract);
    ASSERT_TRUE(back_layer->third_plane.valid);
    EXPECT_EQ(plane_pixels(&back_layer->third_plane, 20, 40), plane_pixels(&layer->third_plane, 20, 40));
    // Written again, the file is the same.
    set_name(back, "again.rif");
    EXPECT_EQ(save(back), bytes);
}

TEST_F(ImpastoFileTest, APictureWithoutSettingsWritesNoChunk)
{
    DocumentRecord* document = make_document(10, 10);
    const std::vector<uint8_t> bytes = save(document);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(impasto_chunk_at(bytes), 0u);
    DocumentRecord* back = open();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->impasto_settings, nullptr);
    EXPECT_EQ(back->impasto_shown, 0);
}

TEST_F(ImpastoFileTest, ADamagedChunkOpensThePictureWithoutLighting)
{
    DocumentRecord* document = make_document(10, 10);
    ASSERT_TRUE(impasto_ensure(document));
    std::vector<uint8_t> bytes = save(document);
    const size_t data = impasto_chunk_at(bytes);
    ASSERT_GT(data, 0u);
    ASSERT_EQ(be16_at(bytes, data + 4), 1); // the light count
    bytes[data + 4] = 0;
    bytes[data + 5] = 21;
    DocumentRecord* back = open_bytes(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->impasto_settings, nullptr);
    EXPECT_EQ(back->impasto_shown, 0);
}

} // namespace
