// fuzz/bmp_pcx_targa_reader_fuzz.cpp: a BMP, PCX or Targa file as the input,
// its first byte choosing the format. The reader must refuse what it cannot
// read without reading outside the file or its buffers; a picture it reads
// must save in the same format and read back with the same colours.
#include <cstring>
#include <vector>

#include "fileio/image_formats.h"
#include "fuzz/fuzz_documents.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "shell/alerts.h"

namespace {

struct RasterFormat {
    FuzzDocumentReader read;
    int16_t (*write)(DocumentRecord*, bool);
    const char* saved_name;
};
constexpr RasterFormat kFormats[] = {
    {bmp_read_document, bmp_write_document, "first.bmp"},
    {pcx_read_document, pcx_write_document, "first.pcx"},
    {targa_read_document, targa_write_document, "first.tga"},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_start_document_reading();
    if (size < 1)
        return 0;
    const RasterFormat& format = kFormats[data[0] % 3];
    const bool placing = (data[0] & 0x80) != 0;
    FuzzFile file(data + 1, size - 1);
    DocumentRecord* document = fuzz_read_document(format.read, file.Name(), false, placing);
    if (document == nullptr) {
        fuzz_check(!alert_log().empty(), "a refused file is told");
        return 0;
    }
    fuzz_check(document->height >= 1 && document->width >= 1, "a picture read has pixels");
    // A few bytes of runs can declare a picture of many megapixels; the
    // round trip is kept to smaller pictures.
    if (int32_t(document->height) * document->width > (1 << 18)) {
        picture_release(document);
        return 0;
    }
    const std::vector<uint32_t> read = fuzz_canvas_pixels(document, true);
    uint8_t saved[64];
    saved[0] = uint8_t(std::strlen(format.saved_name));
    std::memcpy(saved + 1, format.saved_name, saved[0]);
    document->file_volume = 0;
    document->file_parent = 0;
    std::memcpy(document->file_name, saved, saved[0] + 1u);
    const int16_t written = format.write(document, false);
    picture_release(document);
    fuzz_check(written == 0, "a picture that was read can be saved");
    DocumentRecord* again = fuzz_read_document(format.read, saved, false, false);
    fuzz_check(again != nullptr, "a saved picture reads back");
    fuzz_check(fuzz_canvas_pixels(again, true) == read, "a saved picture reads back with the same colours");
    picture_release(again);
    return 0;
}
