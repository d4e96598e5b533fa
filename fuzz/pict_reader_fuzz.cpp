// fuzz/pict_reader_fuzz.cpp: a whole picture file as the input, read
// buffered and, when its first byte is odd, unbuffered (a file named by two
// digits). The reader must refuse what it cannot draw without reading
// outside the file or its buffers, and the probe must agree with it on the
// size; a picture it reads must save, and the saved file must read back to
// the same pixels and mask.
#include <cstring>
#include <vector>

#include "fileio/image_formats.h"
#include "fileio/pict_file.h"
#include "fuzz/fuzz_documents.h"
#include "layers/mask_records.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"

namespace {

// Pictures larger than this are left to the unit tests: drawing one band by
// band under the sanitizers takes seconds.
constexpr int32_t kLargestPicture = 1 << 18;

void start_once()
{
    fuzz_start_document_reading();
    // Short read bands, so that pictures of a few rows are drawn in several.
    set_tile_slot_base(1);
}

DocumentRecord* open_file(const uint8_t* name, bool two_digit_name)
{
    FuzzOpenedFile file(name);
    if (!file.Opened())
        return nullptr;
    if (two_digit_name) {
        static constexpr uint8_t kDigits[] = {2, '4', '2'};
        std::memcpy(file.Spec()->name, kDigits, sizeof kDigits);
    }
    return pict_read_document(file.Ref(), file.Spec(), false, false);
}

std::vector<uint8_t> mask_of(DocumentRecord* document)
{
    const std::vector<MaskRecord*> masks = user_masks_of(document);
    if (masks.empty())
        return {};
    std::vector<uint8_t> values(size_t(document->height) * size_t(document->width));
    for (int16_t y = 0; y < document->height; ++y)
        fuzz_check(tile_grid_get_byte_row(&masks.front()->mask_pixels, y, 0, document->width,
                                          &values[size_t(y) * size_t(document->width)], 0),
                   "a mask row read back");
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start_once();
    FuzzFile file(data, size);
    int16_t height = 0, width = 0;
    const bool sized = fuzz_probe_document(pict_probe, file.Name(), &height, &width);
    if (sized && int32_t(height) * width > kLargestPicture)
        return 0;
    DocumentRecord* document = open_file(file.Name(), size > 0 && (data[0] & 1) != 0);
    if (document == nullptr)
        return 0;
    fuzz_check(sized && height == document->height && width == document->width,
               "the probe gives the size the reader opens");
    if (document->width >= kPictMaxWriteWidth) {
        picture_release(document);
        return 0;
    }
    const std::vector<uint32_t> pixels = fuzz_canvas_pixels(document, false);
    const std::vector<uint8_t> mask = mask_of(document);
    static constexpr uint8_t kSaved[] = {9, 's', 'a', 'v', 'e', 'd', '.', 'p', 'c', 't'};
    document->file_volume = 0;
    document->file_parent = 0;
    std::memcpy(document->file_name, kSaved, sizeof kSaved);
    const bool failed = pict_write_document(document, false);
    picture_release(document);
    fuzz_check(!failed, "a picture that was read can be saved");
    DocumentRecord* again = open_file(kSaved, false);
    fuzz_check(again != nullptr, "a saved picture reads back");
    fuzz_check(fuzz_canvas_pixels(again, false) == pixels, "a saved picture reads back to the same pixels");
    fuzz_check(mask_of(again) == mask, "a saved picture reads back to the same mask");
    picture_release(again);
    return 0;
}
