// fuzz/list_settings_fuzz.cpp: the list palettes' preference records, each
// read by the program's own loader from a preferences file that holds it,
// written back by its writer and read again; and the image list's preview.
//
// A thumbnail size ('ThSz') that the loader takes must be the stored
// choice 0..3, anything else reads as 1; a view mode ('PRTS') must be the
// stored 1 or 2, anything else reads as grid (2). What the writer stores is
// then 4 or 2 big-endian bytes that read back the same. A preview gives a
// picture only when it holds 991 words, each pixel the stored word.
//
// Input: byte 0 picks the record (modulo 3: 'ThSz' 1, 'PRTS' 2, a preview);
// the rest is the record's stored bytes.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "palettes/list_buddy.h"
#include "palettes/thumb_list.h"
#include "platform/okt_resources.h"
#include "shell/app_startup.h"

namespace {

constexpr OktResType kThumbSizeType = OktFourCC("ThSz");
constexpr OktResType kViewModeType = OktFourCC("PRTS");

uint32_t word_at(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void check_thumb_size(FuzzResFile& file, const std::vector<uint8_t>& stored)
{
    CThumbListSettings settings;
    settings.LoadSizes();
    const bool valid = stored.size() == 4 && word_at(stored.data()) <= 3;
    fuzz_check(settings.layer_size_choice == (valid ? int32_t(stored[3]) : 1), "the stored choice or 1");
    fuzz_check(settings.mask_size_choice == 1, "no channels record reads as 1");
    settings.SaveSizes();
    file.Reopen();
    prefs_file_refnum = file.Ref();
    const std::vector<uint8_t> written = file.Stored(kThumbSizeType, 1);
    fuzz_check(written == encode_thumb_size_record(settings.layer_size_choice), "4 bytes, big-endian");
    CThumbListSettings again;
    again.LoadSizes();
    fuzz_check(again.layer_size_choice == settings.layer_size_choice, "what was written reads back");
}

void check_view_mode(FuzzResFile& file, const std::vector<uint8_t>& stored)
{
    CSelectionBuddy paths;
    paths.view_mode = 0; // so that loading always stores a mode
    paths.LoadViewMode();
    const bool valid = stored.size() == 2 && stored[0] == 0 && (stored[1] == 1 || stored[1] == 2);
    fuzz_check(paths.view_mode == (valid ? stored[1] : 2), "the stored mode or grid");
    file.Reopen();
    prefs_file_refnum = file.Ref();
    fuzz_check(file.Stored(kViewModeType, 2) == encode_view_mode_record(paths.view_mode),
               "2 bytes, big-endian");
    CSelectionBuddy again;
    again.LoadViewMode();
    fuzz_check(again.view_mode == paths.view_mode, "what was written reads back");
}

void check_preview(const std::vector<uint8_t>& stored)
{
    const auto pixels = preview_pixels(stored);
    fuzz_check(pixels.has_value() == (stored.size() >= kPreviewWords * 4), "a preview needs 991 words");
    if (!pixels)
        return;
    fuzz_check(pixels->size() == size_t(kPreviewSide) * kPreviewSide, "30 x 30 pixels");
    for (size_t r = 0; r < size_t(kPreviewSide); ++r)
        for (size_t c = 0; c < size_t(kPreviewSide); ++c)
            fuzz_check((*pixels)[r * kPreviewSide + c] == word_at(stored.data() + (33 + r * 32 + c) * 4),
                       "each pixel is its stored word");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t pick = in.Byte() % 3;
    const std::vector<uint8_t> stored(in.Rest(), in.Rest() + in.RestSize());
    if (pick == 2) {
        check_preview(stored);
        return 0;
    }
    const OktResType type = pick == 0 ? kThumbSizeType : kViewModeType;
    const int16_t id = pick == 0 ? 1 : 2;
    FuzzResFile file(type, id, in.Rest(), in.RestSize(), kOktResReadWrite);
    prefs_file_refnum = file.Ref();
    if (pick == 0)
        check_thumb_size(file, stored);
    else
        check_view_mode(file, stored);
    prefs_file_refnum = -1;
    return 0;
}
