// fuzz/tiff_reader_fuzz.cpp: a whole TIFF file as the input. The reader
// must refuse what it cannot read without reading outside the file or its
// buffers; the probe finds a size for every file the reader reads; a small
// picture that reads writes as TIFF and reads back to the same colours.
#include <cstring>
#include <vector>

#include "fileio/image_formats.h"
#include "fileio/tiff_writer.h"
#include "fuzz/fuzz_documents.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "shell/alerts.h"

namespace {

DocumentRecord* open_file(const uint8_t* name, bool placing, int16_t* height, int16_t* width, bool* probed)
{
    FuzzOpenedFile file(name);
    if (!file.Opened())
        return nullptr;
    *probed = tiff_probe(file.Ref(), height, width);
    return tiff_read_document(file.Ref(), file.Spec(), false, placing);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_start_document_reading();
    clear_alert_log();
    const FuzzFile file(data, size);
    // The last byte picks placing, so that both fills are reached.
    const bool placing = size > 0 && (data[size - 1] & 1) != 0;
    int16_t height = 0, width = 0;
    bool probed = false;
    DocumentRecord* document = open_file(file.Name(), placing, &height, &width, &probed);
    if (document == nullptr)
        return 0;
    fuzz_check(probed && height == document->height && width == document->width,
               "the probe gives the size of every picture that reads");
    constexpr int32_t kLargestRoundTrip = 1 << 16;
    if (int32_t(document->height) * document->width > kLargestRoundTrip) {
        picture_release(document);
        return 0;
    }
    document->file_volume = 0;
    document->file_parent = 0;
    static constexpr uint8_t kCopy[] = {8, 'c', 'o', 'p', 'y', '.', 't', 'i', 'f'};
    std::memcpy(document->file_name, kCopy, sizeof kCopy);
    g_tiff_rgb_choice = 1;
    fuzz_check(tiff_write_document(document, false, false) == 0, "a picture that read writes");
    const std::vector<uint32_t> before = fuzz_canvas_pixels(document, true);
    picture_release(document);
    bool again_probed = false;
    DocumentRecord* again = open_file(kCopy, false, &height, &width, &again_probed);
    fuzz_check(again != nullptr, "a written picture reads back");
    fuzz_check(fuzz_canvas_pixels(again, true) == before, "a written picture keeps its colours");
    picture_release(again);
    return 0;
}
