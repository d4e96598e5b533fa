// fuzz/acquired_blocks_fuzz.cpp: the acquisition's storage of the memory
// blocks a scanner's source hands over. The input describes a small image
// (grey, RGB triples or three planes) and a run of blocks whose columns,
// rows, offsets, row lengths and buffer sizes are whatever a faulty source
// might claim; each buffer is exactly as long as said, so the sanitizers see
// any byte read past it, and the canvas any write past the document.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fileio/acquired_document.h"
#include "fileio/twain_acquire.h"
#include "fuzz/fuzz_documents.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace {

// A field as a faulty source might fill it: small, or near the type's end.
uint32_t claimed(FuzzInput& in)
{
    const uint8_t kind = in.Byte();
    const uint32_t word = in.Word();
    switch (kind & 3) {
    case 0:
        return word & 0x3F;
    case 1:
        return word;
    case 2:
        return 0xFFFFFFFFu - word;
    default:
        return 0x7FFFFFF0u + (word & 0x1F);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_start_document_reading();
    FuzzInput in(data, size);
    const int32_t width = 1 + (in.Byte() & 0x3F);
    const int32_t height = 1 + (in.Byte() & 0x3F);
    const uint8_t kind = in.Byte();
    TW_IMAGEINFO info;
    info.ImageWidth = width;
    info.ImageLength = height;
    info.SamplesPerPixel = (kind & 1) ? 3 : 1;
    info.BitsPerPixel = int16_t(info.SamplesPerPixel * 8);
    info.Planar = (kind & 2) ? 1 : 0;
    if (!acquire_begin(width, height, int32_t(in.Word()) << 8))
        return 0;
    TwainPlanes planes;
    planes.pixels_left = int64_t(width) * height;
    for (int blocks = 0; blocks < 32 && in.RestSize() > 0; ++blocks) {
        TW_IMAGEMEMXFER block;
        block.Columns = claimed(in);
        block.Rows = claimed(in);
        block.XOffset = claimed(in);
        block.YOffset = claimed(in);
        block.BytesPerRow = claimed(in);
        const size_t bytes = std::min<size_t>(in.Word() & 0x3FFF, in.RestSize());
        FuzzBuffer exact(bytes);
        if (bytes > 0)
            std::memcpy(exact.Get(), in.Rest(), bytes);
        for (size_t i = 0; i < bytes; ++i)
            (void)in.Byte();
        twain_store_block(info, block, reinterpret_cast<const uint8_t*>(exact.Get()), uint32_t(bytes),
                          planes);
        fuzz_check(planes.plane >= 0 && planes.pixels_left >= 0, "the planes only move on");
    }
    DocumentRecord* document = g_acquired_document;
    fuzz_check(document != nullptr && document->width == width && document->height == height,
               "the document keeps its size");
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int16_t y = 0; y < height; ++y)
        fuzz_check(tile_grid_get_row(&document->color_plane, y, 0, int16_t(width), row.data()),
                   "every row reads back");
    acquire_end(false);
    fuzz_check(g_acquired_document == nullptr, "the document is released");
    return 0;
}
