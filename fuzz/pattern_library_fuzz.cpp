// fuzz/pattern_library_fuzz.cpp: a block library file opened as the pattern
// library, its selector's cells built from the items' records and
// thumbnails, and the first cells chosen as the current pattern, at scale 1
// and at 2. A cell is a top-level item with a thumbnail, never more cells
// than the library counts items; a chosen pattern has its item's size (each
// side clamped to 1..8191 when scaled), its pattern switch on and a kind
// of 1..3, and is the clone source.
//
// Input: the file's bytes, padded with zeros to a whole number of blocks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_support.h"
#include "materials/library_file.h"
#include "materials/pattern_capture.h"
#include "materials/pattern_library.h"
#include "materials/pattern_library_internal.h"
#include "raster/picture.h"

namespace {

constexpr uint8_t kLibraryName[] = {8, 'p', 'a', 't', 't', 'e', 'r', 'n', 's'};
// The file's size the target writes (the input beyond it is not used).
constexpr size_t kMaxBlocks = 24;
// Cells chosen from one file: each loads the item as a picture.
constexpr int16_t kMaxChoices = 3;

void check_current(int32_t height, int32_t width)
{
    const DocumentRecord* pattern = current_pattern();
    if (pattern == nullptr)
        return;
    fuzz_check(pattern->height == height && pattern->width == width, "the pattern has its item's size");
    fuzz_check(pattern->wrap_on == 1 && pattern->wrap_kind >= kPatternTile &&
                   pattern->wrap_kind <= kPatternVerticalShift,
               "the pattern repeats in a kind of 1..3");
    fuzz_check(clone_source_is_current_pattern(), "the pattern is the clone source");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_start_document_reading();
    const size_t blocks =
        std::min(kMaxBlocks, std::max<size_t>(1, (size + kLibraryBlockSize - 1) / kLibraryBlockSize));
    std::vector<uint8_t> bytes(blocks * size_t(kLibraryBlockSize), 0);
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    {
        std::ofstream out(fuzz_folder_path("patterns"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    if (!open_pattern_library_file(kLibraryName, 0, 0))
        return 0;
    pattern_selection_suppressed = 1;
    CPatternSelector* selector = pattern_selector();
    fuzz_check(selector != nullptr, "the selector is made");
    selector->UpdateCells();
    const int16_t cells = selector->cell_count();
    fuzz_check(cells >= 0 && cells <= std::max(0, current_pattern_library()->header.item_count),
               "no more cells than items");
    for (int16_t i = 0; i < std::min(cells, kMaxChoices); ++i) {
        fuzz_check(selector->CellAddress(i).block >= 0, "a cell has its item's address");
        set_pattern(i);
        const DocumentRecord* pattern = current_pattern();
        if (pattern == nullptr)
            continue;
        const int32_t height = pattern->height, width = pattern->width;
        check_current(height, width);
        set_pattern_scale(0x20000);
        reload_pattern_at_scale(false);
        check_current(scaled_pattern_side(height, 0x20000), scaled_pattern_side(width, 0x20000));
        set_pattern_scale(0x10000);
    }
    pattern_selection_suppressed = 0;
    close_pattern_library_for_exit();
    return 0;
}
