// fuzz/gif_reader_fuzz.cpp: a GIF file read by the probe and by the reader,
// as a new picture and as a picture to place. Whatever the bytes, nothing is
// read or written outside the file and the decoder's buffers; a refused file
// leaves the probe's outputs alone; the probe and the reader agree on the
// sides of a file that reads; a small picture that reads writes as a GIF and
// reads back at the same sides.
//
// Input: the file's bytes.
#include <cstdint>
#include <cstring>

#include "fileio/gif_options.h"
#include "fileio/image_formats.h"
#include "fuzz/fuzz_documents.h"
#include "platform/okt_files.h"
#include "raster/picture.h"

namespace {

constexpr int32_t kGifFuzzRoundTripPixels = 1 << 16;
constexpr int64_t kGifFuzzLargestPicture = 1 << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_start_document_reading();
    FuzzFile file(data, size);
    int16_t height = -1, width = -1;
    const bool probed = fuzz_probe_document(gif_probe, file.Name(), &height, &width);
    if (!probed)
        fuzz_check(height == -1 && width == -1, "a refused probe leaves the outputs alone");
    // A few bytes can declare a picture of hundreds of megapixels, which the
    // reader rightly makes; under the sanitizers that takes seconds an input.
    if (probed && int64_t(height) * width > kGifFuzzLargestPicture)
        return 0;
    DocumentRecord* document = fuzz_read_document(read_gif_file, file.Name(), false, false);
    if (document == nullptr)
        return 0;
    fuzz_check(probed && height == document->height && width == document->width,
               "the probe gives the sides the reader reads");
    DocumentRecord* placed = fuzz_read_document(read_gif_file, file.Name(), false, true);
    fuzz_check(placed != nullptr && placed->height == height && placed->width == width,
               "a picture to place reads as the new picture does");
    picture_release(placed);
    if (int32_t(document->height) * document->width <= kGifFuzzRoundTripPixels) {
        const char* name = "copy.gif";
        document->file_volume = 0;
        document->file_parent = 0;
        document->file_name[0] = uint8_t(std::strlen(name));
        std::memcpy(document->file_name + 1, name, document->file_name[0]);
        gif_export_options.interlace = (size & 1) != 0;
        gif_export_options.transparency = document->has_selection != 0;
        fuzz_check(write_gif_file(document, false) == 0, "a picture that read writes");
        DocumentRecord* again = fuzz_read_document(read_gif_file, document->file_name, false, false);
        fuzz_check(again != nullptr && again->height == height && again->width == width,
                   "the written picture reads back at the same sides");
        picture_release(again);
    }
    picture_release(document);
    return 0;
}
