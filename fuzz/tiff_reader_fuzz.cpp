// fuzz/tiff_reader_fuzz.cpp: a whole TIFF file as the input. The reader
// must refuse what it cannot read without reading outside the file or its
// buffers; the probe finds a size for every file the reader reads; a small
// picture that reads writes as TIFF and reads back to the same colours.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/image_formats.h"
#include "fileio/tiff_writer.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"
#include "toolkit/user_abort.h"

namespace {

void start_once()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    set_alerts_silent(true);
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/";
    general_prefs().swap_folder[0] = uint8_t(folder.size());
    std::memcpy(general_prefs().swap_folder + 1, folder.data(), folder.size());
    fuzz_check(init_tile_cache(), "the tile cache starts");
}

DocumentRecord* open_file(const uint8_t* name, bool placing, int16_t* height, int16_t* width, bool* probed)
{
    OktFileSpec spec;
    std::memcpy(spec.name, name, name[0] + 1u);
    int16_t ref = 0;
    if (OktHOpen(0, 0, spec.name, kOktPermRead, &ref) != kOktNoErr)
        return nullptr;
    *probed = tiff_probe(ref, height, width);
    DocumentRecord* document = tiff_read_document(ref, &spec, false, placing);
    OktFSClose(ref);
    return document;
}

std::vector<uint32_t> colours_of(DocumentRecord* document)
{
    std::vector<uint32_t> pixels(size_t(document->width) * size_t(document->height));
    for (int16_t y = 0; y < document->height; ++y)
        (void)tile_grid_get_row(&document->color_plane, y, 0, document->width,
                                pixels.data() + size_t(y) * size_t(document->width));
    for (uint32_t& p : pixels)
        p &= 0xFFFFFFu;
    return pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start_once();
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
    const std::vector<uint32_t> before = colours_of(document);
    picture_release(document);
    bool again_probed = false;
    DocumentRecord* again = open_file(kCopy, false, &height, &width, &again_probed);
    fuzz_check(again != nullptr, "a written picture reads back");
    fuzz_check(colours_of(again) == before, "a written picture keeps its colours");
    picture_release(again);
    return 0;
}
