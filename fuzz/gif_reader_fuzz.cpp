// fuzz/gif_reader_fuzz.cpp: a GIF file read by the probe and by the reader,
// as a new picture and as a picture to place. Whatever the bytes, nothing is
// read or written outside the file and the decoder's buffers; a refused file
// leaves the probe's outputs alone; the probe and the reader agree on the
// sides of a file that reads; a small picture that reads writes as a GIF and
// reads back at the same sides.
//
// Input: the file's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fileio/gif_options.h"
#include "fileio/image_formats.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"
#include "toolkit/user_abort.h"

namespace {

void gif_fuzz_start_once()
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

DocumentRecord* gif_fuzz_read(const uint8_t* name, bool placing)
{
    OktFileSpec spec;
    std::memcpy(spec.name, name, name[0] + 1u);
    int16_t ref = 0;
    if (OktHOpen(0, 0, spec.name, kOktPermRead, &ref) != kOktNoErr)
        return nullptr;
    DocumentRecord* document = read_gif_file(ref, &spec, false, placing);
    OktFSClose(ref);
    return document;
}

bool gif_fuzz_probe(const uint8_t* name, int16_t* height, int16_t* width)
{
    int16_t ref = 0;
    if (OktHOpen(0, 0, name, kOktPermRead, &ref) != kOktNoErr)
        return false;
    const bool probed = gif_probe(ref, height, width);
    OktFSClose(ref);
    return probed;
}

constexpr int32_t kGifFuzzRoundTripPixels = 1 << 16;
constexpr int64_t kGifFuzzLargestPicture = 1 << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gif_fuzz_start_once();
    clear_alert_log();
    FuzzFile file(data, size);
    int16_t height = -1, width = -1;
    const bool probed = gif_fuzz_probe(file.Name(), &height, &width);
    if (!probed)
        fuzz_check(height == -1 && width == -1, "a refused probe leaves the outputs alone");
    // A few bytes can declare a picture of hundreds of megapixels, which the
    // reader rightly makes; under the sanitizers that takes seconds an input.
    if (probed && int64_t(height) * width > kGifFuzzLargestPicture)
        return 0;
    DocumentRecord* document = gif_fuzz_read(file.Name(), false);
    if (document == nullptr)
        return 0;
    fuzz_check(probed && height == document->height && width == document->width,
               "the probe gives the sides the reader reads");
    DocumentRecord* placed = gif_fuzz_read(file.Name(), true);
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
        DocumentRecord* again = gif_fuzz_read(document->file_name, false);
        fuzz_check(again != nullptr && again->height == height && again->width == width,
                   "the written picture reads back at the same sides");
        picture_release(again);
    }
    picture_release(document);
    return 0;
}
