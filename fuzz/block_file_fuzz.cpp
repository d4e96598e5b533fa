// fuzz/block_file_fuzz.cpp: a block library file opened as the portfolio,
// pattern and nozzle libraries open theirs, its records walked, its items
// found by name and read back as layers and pictures, and the first item
// deleted and another stored, which works the free lists the file names.
// A file opens only when its header's block count lies within its length;
// the walk ends within the records the file's blocks can hold; an item read
// back has the size its record gives; a thumbnail is 4,096 bytes or none.
//
// Input: the file's bytes, padded with zeros to a whole number of blocks.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_support.h"
#include "layers/floater_lifecycle.h"
#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace {

constexpr uint8_t kLibraryName[] = {7, 'l', 'i', 'b', 'r', 'a', 'r', 'y'};
// Items read back from one file: each read makes a layer of the item's size.
constexpr int kMaxLoads = 4;
// The file's size the target writes (the input beyond it is not used).
constexpr size_t kMaxBlocks = 40;

struct Item {
    RecordAddress address;
    LibraryFloaterRecord head;
};

void check_loaded(const LoadedLibraryItem& item, const LibraryFloaterRecord& head)
{
    if (!item)
        return;
    FloaterRecord* result = item.picture != nullptr ? item.picture : item.layer;
    if ((head.flags & kFloaterFlagGroup) == 0)
        fuzz_check(result->bounds.bottom - result->bounds.top == head.height &&
                       result->bounds.right - result->bounds.left == head.width,
                   "a layer comes back at its record's size");
    if (item.picture != nullptr)
        picture_release(item.picture);
    else
        free_floater(item.layer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_start_document_reading();
    const std::vector<uint8_t> bytes = fuzz_library_blocks(data, size, kMaxBlocks);
    const size_t blocks = bytes.size() / size_t(kLibraryBlockSize);
    const std::string path = fuzz_folder_path("library");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    PortfolioFile* file = portfolio_file_open(kLibraryName, 0, 0);
    if (file == nullptr)
        return 0;
    fuzz_check(file->header.block_count >= 1 && size_t(file->header.block_count) <= blocks,
               "an opened file holds the blocks its header counts");

    // The walk, bounded by what the blocks can hold.
    const int64_t most_records = int64_t(file->header.block_count) * (kLibraryBlockSize / 16);
    std::vector<Item> items;
    int64_t walked = 0;
    rewind_library_file(file);
    uint32_t type = 0;
    RecordAddress at;
    int32_t length = 0;
    while (OktHandle payload = next_library_record(file, &type, &at, &length)) {
        fuzz_check(++walked <= most_records, "the walk ends");
        fuzz_check(length >= 16 && OktGetHandleSize(payload) == length - 16,
                   "a record's payload is its length");
        if (type == kRecordTypeFloater && OktGetHandleSize(payload) >= kLibraryFloaterRecordSize &&
            items.size() < size_t(kMaxLoads)) {
            Item item{at, {}};
            std::memcpy(&item.head, *payload, sizeof item.head);
            items.push_back(item);
        }
        OktDisposeHandle(payload);
    }

    for (const Item& item : items) {
        check_loaded(load_library_floater(file, item.address, true, 1, true, nullptr), item.head);
        check_loaded(load_library_floater(file, item.address, false, 1, false, nullptr), item.head);
        if (item.head.name[0] <= 31) {
            OktHandle thumbnail = read_library_item_thumbnail(file, item.head.name);
            fuzz_check(thumbnail == nullptr || OktGetHandleSize(thumbnail) == kLibraryThumbnailBytes,
                       "a thumbnail is 32 x 32 pixels");
            OktDisposeHandle(thumbnail);
        }
    }

    // Changing the file works its lists: a deletion, then a small item stored.
    if (!items.empty())
        delete_library_floater(file, items.front().address, true);
    if (FloaterRecord* layer = layer_new_image(3, 130, 0xFF000000)) {
        const std::vector<uint32_t> row(130, 0x00102030);
        for (int16_t y = 0; y < 3; ++y)
            tile_grid_put_row(&layer->color_plane, y, 0, 130, row.data());
        layer->bounds = OktRect{0, 0, 3, 130};
        layer->opacity = 0xFFFF;
        RecordAddress stored;
        if (write_library_floater(file, layer, kLibraryName, true, 0, 0, &stored)) {
            LibraryFloaterRecord head{};
            head.height = 3;
            head.width = 130;
            check_loaded(load_library_floater(file, stored, true, 1, true, nullptr), head);
        }
        free_floater(layer);
    }
    portfolio_file_close(file);
    return 0;
}
