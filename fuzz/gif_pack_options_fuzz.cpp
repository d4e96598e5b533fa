// fuzz/gif_pack_options_fuzz.cpp: the GIF options record a plug-in hands to
// the pack suite. A record is taken only when it is whole and its palette
// code is 1 to 9, and then sets exactly what it says; any other leaves the
// program's options as they were.
//
// Input: the record's bytes (any length).
#include <cstring>
#include <vector>

#include "fileio/gif_options.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so that a read past the record shows.
    const std::vector<uint8_t> input(data, data + size);
    const int32_t length = size > 64 ? 64 : int32_t(size);
    const uint8_t* bytes = input.empty() ? nullptr : input.data();

    gif_export_options = GifExportOptions{};
    gif_export_options.loop = true;
    gif_export_options.write_cern_map = true;
    const GifExportOptions before = gif_export_options;

    PackGifOptions record;
    const bool whole = decode_pack_gif_options(bytes, length, &record);
    fuzz_check(whole == (length >= kPackGifRecordSize), "a record is read exactly when it is whole");
    const int32_t result = pack_set_gif_export_options(bytes, length);
    const bool valid = whole && record.palette_code >= 1 && record.palette_code <= 9;
    if (!valid) {
        fuzz_check(result == kPackResultParameter, "a short record or a code outside 1..9 is refused");
        fuzz_check(gif_export_options == before, "a refused record changes nothing");
        return 0;
    }
    const GifExportOptions& o = gif_export_options;
    fuzz_check(result == kPackResultOk, "a whole record with a code of 1..9 is taken");
    fuzz_check(o.color_bits == record.palette_code, "the bits are the record's code");
    fuzz_check(o.use_color_set == (record.palette_code == 9), "code 9 is the colour set");
    fuzz_check(o.dither == (record.dither != 0) && o.transparency == (record.transparency != 0) &&
                   o.grey_transparent == (record.grey_transparent != 0) &&
                   o.interlace == (record.interlace != 0) && o.shared_palette == (record.shared_palette != 0),
               "each flag is the record's byte");
    fuzz_check(!o.loop && !o.write_cern_map && o.mask_threshold == kGifDefaultMaskThreshold,
               "the loop and map flags are cleared and the threshold is the default");
    return 0;
}
