// fuzz/bmp_pcx_targa_reader_fuzz.cpp: a BMP, PCX or Targa file as the input,
// its first byte choosing the format. The reader must refuse what it cannot
// read without reading outside the file or its buffers; a picture it reads
// must save in the same format and read back with the same colours.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/image_formats.h"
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

struct RasterFormat {
    DocumentRecord* (*read)(int16_t, const OktFileSpec*, bool, bool);
    int16_t (*write)(DocumentRecord*, bool);
    const char* saved_name;
    int16_t least_side; // BMP sides above 4, PCX xmin < xmax and ymin < ymax, Targa at least 5
};
constexpr RasterFormat kFormats[] = {
    {bmp_read_document, bmp_write_document, "first.bmp", 5},
    {pcx_read_document, pcx_write_document, "first.pcx", 2},
    {targa_read_document, targa_write_document, "first.tga", 5},
};

DocumentRecord* open_named(const RasterFormat& format, const uint8_t* name, bool placing)
{
    OktFileSpec spec;
    std::memcpy(spec.name, name, name[0] + 1u);
    int16_t ref = 0;
    if (OktHOpen(0, 0, spec.name, kOktPermRead, &ref) != kOktNoErr)
        return nullptr;
    DocumentRecord* document = format.read(ref, &spec, false, placing);
    OktFSClose(ref);
    return document;
}

// The colours of the canvas, without the top byte.
std::vector<uint32_t> colours_of(DocumentRecord* document)
{
    std::vector<uint32_t> pixels(size_t(document->height) * size_t(document->width));
    for (int16_t y = 0; y < document->height; ++y)
        fuzz_check(tile_grid_get_row(&document->color_plane, y, 0, document->width,
                                     &pixels[size_t(y) * size_t(document->width)]),
                   "a row of the canvas reads");
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start_once();
    clear_alert_log();
    if (size < 1)
        return 0;
    const RasterFormat& format = kFormats[data[0] % 3];
    const bool placing = (data[0] & 0x80) != 0;
    FuzzFile file(data + 1, size - 1);
    DocumentRecord* document = open_named(format, file.Name(), placing);
    if (document == nullptr) {
        fuzz_check(!alert_log().empty(), "a refused file is told");
        return 0;
    }
    fuzz_check(document->height >= format.least_side && document->width >= format.least_side,
               "a picture read has the sides its header check allows");
    // A few bytes of runs can declare a picture of many megapixels; the
    // round trip is kept to smaller pictures.
    if (int32_t(document->height) * document->width > (1 << 18)) {
        picture_release(document);
        return 0;
    }
    const std::vector<uint32_t> read = colours_of(document);
    uint8_t saved[64];
    saved[0] = uint8_t(std::strlen(format.saved_name));
    std::memcpy(saved + 1, format.saved_name, saved[0]);
    document->file_volume = 0;
    document->file_parent = 0;
    std::memcpy(document->file_name, saved, saved[0] + 1u);
    const int16_t written = format.write(document, false);
    picture_release(document);
    fuzz_check(written == 0, "a picture that was read can be saved");
    DocumentRecord* again = open_named(format, saved, false);
    fuzz_check(again != nullptr, "a saved picture reads back");
    fuzz_check(colours_of(again) == read, "a saved picture reads back with the same colours");
    picture_release(again);
    return 0;
}
