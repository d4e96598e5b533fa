// fuzz/clipboard_import_fuzz.cpp: the input as the 'PICT' on the scrap, as
// another program's picture reaches it, imported into the clipboard layer.
// A picture taken must be an opaque image layer at (0, 0) of the frame's
// size, which is its bitmap's, at least 2 x 2; whatever is refused leaves
// the clipboard empty.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fileio/clipboard.h"
#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"
#include "platform/okt_pictures.h"
#include "platform/okt_resources.h"
#include "platform/okt_scrap.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace {

constexpr uint32_t kPict = OktFourCC("PICT");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_start_document_reading();
    clear_clipboard();
    if (size > size_t(INT32_MAX))
        return 0;
    // Emptied and filled again: the scrap changed since the program last looked.
    (void)OktZeroScrap();
    (void)OktPutScrap(int32_t(size), kPict, data);
    check_scrap_changed();
    if (FloaterRecord* layer = clipboard_picture) {
        OktHandle pic = OktNewHandle(int32_t(size));
        fuzz_check(pic != nullptr, "a handle");
        std::memcpy(*pic, data, size);
        int32_t rows = 0, width = 0;
        fuzz_check(OktGetPictureBitmapSize(pic, &rows, &width), "only bitmap pictures are taken");
        OktDisposeHandle(pic);
        fuzz_check(layer->type == kFloaterImage && layer->h == 0 && layer->v == 0,
                   "an image layer at (0, 0)");
        fuzz_check(layer->height == rows && layer->width == width && rows > 1 && width > 1,
                   "the layer is the bitmap's size");
        fuzz_check(layer->bounds.top == 0 && layer->bounds.left == 0 && layer->bounds.bottom == rows &&
                       layer->bounds.right == width,
                   "its bounds are its size");
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int16_t y = 0; y < layer->height; ++y) {
            fuzz_check(tile_grid_get_row(&layer->color_plane, y, 0, layer->width, row.data()), "a row reads");
            for (uint32_t p : row)
                fuzz_check((p >> 24) == 0, "every pixel opaque");
        }
    }
    clear_clipboard();
    return 0;
}
