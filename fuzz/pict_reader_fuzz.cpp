// fuzz/pict_reader_fuzz.cpp: a whole picture file as the input, read
// buffered and, when its first byte is odd, unbuffered (a file named by two
// digits). The reader must refuse what it cannot draw without reading
// outside the file or its buffers, and the probe must agree with it on the
// size; a picture it reads must save, and the saved file must read back to
// the same pixels and mask.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/image_formats.h"
#include "fileio/pict_file.h"
#include "fuzz/fuzz_support.h"
#include "layers/mask_records.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"
#include "toolkit/user_abort.h"

namespace {

// Pictures larger than this are left to the unit tests: drawing one band by
// band under the sanitizers takes seconds.
constexpr int32_t kLargestPicture = 1 << 18;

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
    // Short read bands, so that pictures of a few rows are drawn in several.
    set_tile_slot_base(1);
}

DocumentRecord* open_file(const uint8_t* name, bool two_digit_name)
{
    OktFileSpec spec;
    std::memcpy(spec.name, name, name[0] + 1u);
    int16_t ref = 0;
    if (OktHOpen(0, 0, spec.name, kOktPermRead, &ref) != kOktNoErr)
        return nullptr;
    if (two_digit_name) {
        static constexpr uint8_t kDigits[] = {2, '4', '2'};
        std::memcpy(spec.name, kDigits, sizeof kDigits);
    }
    DocumentRecord* document = pict_read_document(ref, &spec, false, false);
    OktFSClose(ref);
    return document;
}

bool probe_file(const uint8_t* name, int16_t* height, int16_t* width)
{
    int16_t ref = 0;
    if (OktHOpen(0, 0, name, kOktPermRead, &ref) != kOktNoErr)
        return false;
    const bool found = pict_probe(ref, height, width);
    OktFSClose(ref);
    return found;
}

std::vector<uint32_t> canvas_of(DocumentRecord* document)
{
    std::vector<uint32_t> pixels(size_t(document->height) * size_t(document->width));
    for (int16_t y = 0; y < document->height; ++y)
        fuzz_check(tile_grid_get_row(&document->color_plane, y, 0, document->width,
                                     &pixels[size_t(y) * size_t(document->width)]),
                   "a row read back");
    return pixels;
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
    clear_alert_log();
    FuzzFile file(data, size);
    int16_t height = 0, width = 0;
    const bool sized = probe_file(file.Name(), &height, &width);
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
    const std::vector<uint32_t> pixels = canvas_of(document);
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
    fuzz_check(canvas_of(again) == pixels, "a saved picture reads back to the same pixels");
    fuzz_check(mask_of(again) == mask, "a saved picture reads back to the same mask");
    picture_release(again);
    return 0;
}
