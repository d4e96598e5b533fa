// tests/fileio/document_file_fixture.h: documents saved to and opened from
// native files in a temporary default folder, and the small documents the
// reader and writer tests build.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/doc_huffman.h"
#include "fileio/doc_masks.h"
#include "fileio/doc_reader.h"
#include "fileio/doc_writer.h"
#include "fileio/docio_services.h"
#include "layers/floater_lifecycle.h"
#include "layers/mask_records.h"
#include "layers/shape_floater.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shapes/shapes_services.h"
#include "shell/alerts.h"
#include "tests/raster/tile_store_fixture.h"
#include "tests/support/default_folder.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/circular_list.h"

class DocumentFileTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        ASSERT_TRUE(init_row_codec_tables());
        ASSERT_TRUE(default_.ok());
    }
    void TearDown() override
    {
        for (FloaterRecord* record : owned_)
            picture_release(record);
        owned_.clear();
        TileStoreTest::TearDown();
    }

    // A document of height x width whose canvas is a pattern, named `name`
    // in the default folder; released at the end of the test.
    DocumentRecord* make_document(int16_t height, int16_t width, const char* name = "doc.rif")
    {
        DocumentRecord* document = picture_new_default(height, width, nullptr, 0xFFFFFFFF, 0);
        EXPECT_NE(document, nullptr);
        if (document == nullptr)
            return nullptr;
        owned_.push_back(document);
        document->resolution = 150.0f;
        set_name(document, name);
        fill_pattern(&document->color_plane, height, width, 11);
        return document;
    }
    void set_name(DocumentRecord* document, const char* name)
    {
        document->file_volume = default_.volume();
        document->file_parent = default_.dir();
        document->file_name[0] = uint8_t(std::strlen(name));
        std::memcpy(document->file_name + 1, name, document->file_name[0]);
    }

    static void fill_pattern(TileGrid* grid, int32_t height, int32_t width, uint32_t seed)
    {
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x)
                row[size_t(x)] = (seed * 0x01000193u) ^
                                 uint32_t(((y * 7 + x / 3) & 0x3F) * 0x010203 + (x & 1 ? 0xFF000000 : 0));
            ASSERT_TRUE(tile_grid_put_row(grid, int16_t(y), 0, int16_t(width), row.data()));
        }
    }
    static std::vector<uint32_t> plane_pixels(TileGrid* grid, int32_t height, int32_t width)
    {
        std::vector<uint32_t> pixels(size_t(height) * size_t(width));
        for (int32_t y = 0; y < height; ++y)
            EXPECT_TRUE(
                tile_grid_get_row(grid, int16_t(y), 0, int16_t(width), &pixels[size_t(y) * size_t(width)]));
        return pixels;
    }

    // An image floater over `rect` with a pattern, appended to `parent`.
    FloaterRecord* add_image(FloaterRecord* parent, OktRect rect, const char* name, uint32_t seed)
    {
        FloaterRecord* layer = layer_new_for_rect(nullptr, rect, 0xFF000000);
        EXPECT_NE(layer, nullptr);
        layer->bounds = rect;
        layer->h = rect.left;
        layer->v = rect.top;
        layer->opacity = 0xC000;
        layer->name[0] = uint8_t(std::strlen(name));
        std::memcpy(layer->name + 1, name, layer->name[0]);
        fill_pattern(&layer->color_plane, rect.bottom - rect.top, rect.right - rect.left, seed);
        list_insert_after(parent->floaters.previous, layer);
        return layer;
    }
    // A group appended to `parent`.
    FloaterRecord* add_group(FloaterRecord* parent, const char* name)
    {
        void* memory = OktNewPtrClear(int32_t(sizeof(FloaterRecord)));
        auto* group = new (memory) FloaterRecord{};
        group->type = kFloaterGroup;
        for (CircularList* list : {&group->floaters, &group->paths, &group->annotations, &group->user_masks})
            list_init(list);
        group->name[0] = uint8_t(std::strlen(name));
        std::memcpy(group->name + 1, name, group->name[0]);
        list_insert_after(parent->floaters.previous, group);
        return group;
    }
    // A shape of `kind` (a rectangle's or an oval's outline) over `rect`,
    // filled, oriented, named `name`, appended to `parent`.
    static ShapeRecord* add_shape(FloaterRecord* parent, const OktRect& rect, int16_t kind, const char* name)
    {
        ShapeRecord* shape = new_shape_floater(nullptr, rect, kind, 4, int16_t(kFloaterFillOn));
        EXPECT_NE(shape, nullptr);
        if (shape == nullptr)
            return nullptr;
        (void)set_shape_tree_orientation(shape, 1); // clockwise, as the tools and the reader leave it
        compute_shape_bounds(shape);
        shape->depth = 1;
        shape->name[0] = uint8_t(std::strlen(name));
        std::memcpy(shape->name + 1, name, shape->name[0]);
        list_insert_after(parent->floaters.previous, shape);
        return shape;
    }
    // A user mask of the record (height x width) with a pattern of values.
    static void add_user_mask(FloaterRecord* record, int16_t height, int16_t width, uint8_t polarity,
                              const char* name)
    {
        ASSERT_GE(record->height, height);
        ASSERT_GE(record->width, width);
        uint8_t counted[64] = {uint8_t(std::strlen(name))};
        std::memcpy(counted + 1, name, counted[0]);
        MaskRecord* mask = ::add_user_mask(nullptr, record, counted);
        ASSERT_NE(mask, nullptr);
        mask->viewMasked = polarity;
        mask->mask_visible = 1;
        std::vector<uint8_t> row(static_cast<size_t>(width));
        for (int16_t y = 0; y < height; ++y) {
            for (int16_t x = 0; x < width; ++x)
                row[size_t(x)] = uint8_t(x * 13 + y * 5);
            ASSERT_TRUE(tile_grid_put_byte_row(&mask->mask_pixels, y, 0, width, row.data()));
        }
    }
    // A layer mask over `rect` (picture coordinates) with a settings word.
    static LayerMaskRecord* add_layer_mask(FloaterRecord* floater, const OktRect& rect, uint16_t settings)
    {
        if (!create_layer_mask(floater, rect, rect, uint8_t(settings)))
            return nullptr;
        auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
        apply_layer_mask_settings(settings, mask);
        return mask;
    }

    std::string path(const std::string& name = "doc.rif") const { return docs_.path() + "/" + name; }
    std::vector<uint8_t> file_bytes(const std::string& name = "doc.rif") const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Writes `bytes` as the file `name` and opens it; the document (kept to
    // be released) or null.
    DocumentRecord* open_bytes(const std::vector<uint8_t>& bytes, const char* name = "in.rif")
    {
        EXPECT_TRUE(write_file_bytes(path(name), bytes));
        return open(name);
    }
    // `ask_about_paths`: an older file's paths go to the paths question, as
    // in an open the user asked for.
    DocumentRecord* open(const char* name = "doc.rif", bool ask_about_paths = false)
    {
        OktFileSpec spec;
        spec.volume = default_.volume();
        spec.parID = default_.dir();
        spec.name[0] = uint8_t(std::strlen(name));
        std::memcpy(spec.name + 1, name, spec.name[0]);
        int16_t ref = 0;
        EXPECT_EQ(OktHOpen(spec.volume, spec.parID, spec.name, kOktPermRead, &ref), kOktNoErr);
        DocumentRecord* document =
            read_native_document(ref, &spec, false, true, ask_about_paths, !ask_about_paths, false);
        OktFSClose(ref);
        if (document != nullptr)
            owned_.push_back(document);
        return document;
    }
    // Saves and gives the file's bytes (empty when the save failed).
    std::vector<uint8_t> save(DocumentRecord* document)
    {
        if (write_native_document(document, true) != 0)
            return {};
        return file_bytes(
            std::string(reinterpret_cast<const char*>(document->file_name + 1), document->file_name[0]));
    }
    bool alert_raised(int16_t index) const
    {
        for (const AlertLogEntry& entry : alert_log())
            if (entry.index == index)
                return true;
        return false;
    }
    // Files other than `keep` left in the folder (a temporary file of a save).
    std::vector<std::string> stray_files(const std::vector<std::string>& keep) const
    {
        std::vector<std::string> stray;
        for (const auto& entry : std::filesystem::directory_iterator(docs_.path())) {
            const std::string name = entry.path().filename().string();
            if (std::find(keep.begin(), keep.end(), name) == keep.end())
                stray.push_back(name);
        }
        return stray;
    }

    TempFolder docs_;
    DefaultFolderScope default_{docs_.path()};
    std::vector<FloaterRecord*> owned_;
};

inline uint32_t be32_at(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}
inline uint16_t be16_at(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint16_t(bytes[at] << 8 | bytes[at + 1]);
}
