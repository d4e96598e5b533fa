// fuzz/doc_preview_fuzz.cpp: what the Open dialog reads for its preview box:
// a folder's preview file, with the picture of each document looked up by
// the document's name and drawn into the box, and the same bytes probed as
// a native file's header. A picture is drawn exactly when the file holds
// one of that name, upper-cased, with a frame that is not empty; it is then
// placed inside the box's border, its longer side 120 pixels and the other
// in proportion, centred. Nothing is drawn past the port, and the preview
// file stays the current resource file. The probe reads the picture size
// exactly when there is a whole header.
//
// Input: the preview file's bytes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/doc_preview.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "platform/okt_files.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"

namespace {

constexpr int16_t kPortWidth = 130, kPortHeight = 128;
constexpr OktRect kBox{3, 5, 3 + kPreviewBoxSide, 5 + kPreviewBoxSide};
// Names looked up from one file: each lookup may draw a whole picture.
constexpr size_t kMaxPictures = 8;

int16_t be16(const uint8_t* p)
{
    return int16_t(p[0] << 8 | p[1]);
}

void fold(uint8_t* name, bool up)
{
    for (int i = 1; i <= name[0]; ++i) {
        const uint8_t c = name[i];
        if (up && c >= 'a' && c <= 'z')
            name[i] = uint8_t(c - 'a' + 'A');
        else if (!up && c >= 'A' && c <= 'Z')
            name[i] = uint8_t(c - 'A' + 'a');
    }
}

// The frame's height and width from a picture's bytes (0 when it has none).
void frame_of(const std::vector<uint8_t>& picture, int32_t* height, int32_t* width)
{
    *height = *width = 0;
    if (picture.size() < 10)
        return;
    *height = be16(&picture[6]) - be16(&picture[2]);
    *width = be16(&picture[8]) - be16(&picture[4]);
}

void check_place(const std::vector<uint8_t>& picture, int32_t height, int32_t width)
{
    OktRect place{};
    fuzz_check(preview_picture_place(picture.data(), int32_t(picture.size()), kBox, &place),
               "a picture with a frame is placed");
    const int32_t longer = std::max(height, width), shorter = std::min(height, width);
    const int32_t side = shorter * kPreviewSide / longer;
    const int32_t placed_height = place.bottom - place.top, placed_width = place.right - place.left;
    const bool wide = width >= height;
    fuzz_check((wide ? placed_width : placed_height) == kPreviewSide &&
                   (wide ? placed_height : placed_width) == side,
               "the longer side becomes 120 pixels, the other in proportion");
    const int32_t margin = (kPreviewSide - side) / 2;
    fuzz_check(wide ? place.left == kBox.left + 1 && place.top == kBox.top + 1 + margin
                    : place.top == kBox.top + 1 && place.left == kBox.left + 1 + margin,
               "the picture is centred inside the border");
    fuzz_check(place.top > kBox.top && place.left > kBox.left && place.bottom < kBox.bottom &&
                   place.right < kBox.right,
               "the picture lies inside the box's border");
}

void check_lookup(const OktResFileModel& model, const OktResItem& item, int16_t previews)
{
    uint8_t name[256];
    fuzz_counted_name(item, name);
    uint8_t folded[256];
    std::memcpy(folded, name, sizeof folded);
    fold(folded, true);
    const OktResItem* found = fuzz_first_named(model, kPreviewPictType, folded);
    int32_t height = 0, width = 0;
    if (found != nullptr)
        frame_of(found->data, &height, &width);
    const bool expected = height > 0 && width > 0;
    if (expected)
        check_place(found->data, height, width);
    uint8_t lower[256];
    std::memcpy(lower, name, sizeof lower);
    fold(lower, false);
    for (const uint8_t* asked : {static_cast<const uint8_t*>(name), static_cast<const uint8_t*>(lower)}) {
        FuzzPort canvas(kPortWidth, kPortHeight, 0x00ABCDEF);
        fuzz_check(canvas.Opened(), "the port opens");
        fuzz_check(draw_named_preview_picture(asked, kBox) == expected,
                   "a picture is drawn exactly when one of the upper-cased name has a frame");
        fuzz_check(OktCurResFile() == previews, "the preview file stays current");
    }
}

void check_probe(const FuzzFile& file, const uint8_t* data, size_t size)
{
    const OktFileSpec spec = file.Spec();
    int16_t ref = 0;
    fuzz_check(OktHOpen(spec.volume, spec.parID, spec.name, kOktPermRead, &ref) == kOktNoErr,
               "the file opens");
    int16_t height = -7, width = -7;
    const bool probed = native_file_probe(ref, &height, &width);
    (void)OktFSClose(ref);
    fuzz_check(probed == (size >= 64), "a file is probed exactly when it holds a whole header");
    if (probed)
        fuzz_check(height == be16(data + 4) && width == be16(data + 6), "the probe reads offsets 4 and 6");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzResourceInput input(data, size);
    const OktResFileModel& model = input.model;
    const OktFileSpec& spec = input.spec;
    check_probe(input.file, data, size);
    const int16_t previews = OktFSpOpenResFile(&spec, kOktResReadOnly);
    fuzz_check((previews > 0) == input.parsed, "the preview file opens exactly when its file reads");
    if (previews <= 0)
        return 0;
    const std::vector<const OktResItem*> pictures = fuzz_items_of(model, kPreviewPictType);
    for (size_t i = 0; i < pictures.size() && i < kMaxPictures; ++i)
        if (pictures[i]->named)
            check_lookup(model, *pictures[i], previews);
    OktCloseResFile(previews);
    return 0;
}
