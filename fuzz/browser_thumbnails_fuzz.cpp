// fuzz/browser_thumbnails_fuzz.cpp: the image browser's thumbnail file. The
// input is opened as the folder's thumbnail file and the browser's cells are
// drawn for the names of its pictures (lower-cased, as files are named) and
// for a name it does not hold. Each cell draws inside its own rectangle only
// (the list clips it there; nothing else guards the port), leaves the
// current resource file as it was, and keeps whatever a picture draws
// inside the 120-pixel box at the cell's top: the cell's grey shows round
// the box.
//
// Input: the thumbnail file's bytes.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "shell/image_browser.h"

namespace {

constexpr uint32_t kPict = 0x50494354; // 'PICT'
constexpr uint32_t kUntouched = 0x00123456;
constexpr int16_t kMargin = 2;
constexpr int16_t kPortWidth = kImageBrowserCellWidth + 2 * kMargin;
constexpr int16_t kPortHeight = kImageBrowserCellHeight + 2 * kMargin;
constexpr OktRect kCell{kMargin, kMargin, kMargin + kImageBrowserCellHeight,
                        kMargin + kImageBrowserCellWidth};
constexpr size_t kMaxCells = 6;

// A cell record as the browser makes it: 12 bytes, then the counted name.
std::vector<uint8_t> record_of(const uint8_t* name)
{
    ImageBrowserRecords records;
    if (!records.add(0x52494646, 64, 32, name)) // 'RIFF'
        return {};
    return std::vector<uint8_t>(records.record(0), records.record(0) + records.record_length(0));
}

void lower_case(uint8_t* name)
{
    for (int i = 1; i <= name[0]; ++i)
        if (name[i] >= 'A' && name[i] <= 'Z')
            name[i] = uint8_t(name[i] - 'A' + 'a');
}

void draw_one(const uint8_t* name, int16_t thumbnails)
{
    FuzzPort canvas(kPortWidth, kPortHeight, kUntouched);
    fuzz_check(canvas.Opened(), "the port opens");
    OktClipRect(&kCell);
    const std::vector<uint8_t> record = record_of(name);
    fuzz_check(!record.empty(), "a record is made");
    image_browser_cell_proc(kOktListDrawMsg, false, &kCell, OktCell{0, 0}, record.data(),
                            int16_t(record.size()), nullptr);
    fuzz_check(OktCurResFile() == thumbnails, "the current resource file is as it was");
    for (int32_t y = 0; y < kPortHeight; ++y)
        for (int32_t x = 0; x < kPortWidth; ++x)
            if (x < kCell.left || x >= kCell.right || y < kCell.top || y >= kCell.bottom)
                fuzz_check(canvas.Pixel(x, y) == kUntouched, "nothing is drawn outside the cell");
    // Round the box (inset 3 from the cell's top-left, 120 pixels square):
    // the cell's grey, whatever the picture drew.
    const int32_t box_left = kCell.left + kImageBrowserPictureInset,
                  box_top = kCell.top + kImageBrowserPictureInset;
    for (int32_t x = kCell.left; x < kCell.right; ++x)
        for (int32_t y = kCell.top; y < box_top; ++y)
            fuzz_check((canvas.Pixel(x, y) & 0xFFFFFF) == kImageBrowserCellGrey,
                       "the cell is grey above the box");
    for (int32_t y = box_top; y < box_top + kImageBrowserPictureSide; ++y) {
        for (int32_t x = kCell.left; x < box_left; ++x)
            fuzz_check((canvas.Pixel(x, y) & 0xFFFFFF) == kImageBrowserCellGrey,
                       "the cell is grey left of the box");
        for (int32_t x = box_left + kImageBrowserPictureSide; x < kCell.right; ++x)
            fuzz_check((canvas.Pixel(x, y) & 0xFFFFFF) == kImageBrowserCellGrey,
                       "the cell is grey right of the box");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzResourceInput input(data, size);
    const int16_t thumbnails = OktFSpOpenResFile(&input.spec, kOktResReadOnly);
    fuzz_check((thumbnails > 0) == input.parsed, "the thumbnail file opens exactly when its file reads");
    if (thumbnails <= 0)
        return 0;
    image_browser_thumbnail_file = thumbnails;
    const std::vector<const OktResItem*> pictures = fuzz_items_of(input.model, kPict);
    size_t drawn = 0;
    for (size_t i = 0; i < pictures.size() && drawn < kMaxCells; ++i) {
        if (!pictures[i]->named)
            continue;
        uint8_t name[256];
        fuzz_counted_name(*pictures[i], name);
        lower_case(name);
        draw_one(name, thumbnails);
        ++drawn;
    }
    const uint8_t missing[] = {9, 'n', 'o', 'n', 'e', '.', 't', 'i', 'f', 'f'};
    draw_one(missing, thumbnails);
    image_browser_thumbnail_file = -1;
    OktCloseResFile(thumbnails);
    return 0;
}
