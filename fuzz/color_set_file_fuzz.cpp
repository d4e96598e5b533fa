// fuzz/color_set_file_fuzz.cpp: the colour set reader over a text made of
// the input. A refused text holds no block; an accepted one has its geometry
// inside the limits, every entry and name inside the block, and reads back
// from the writer's text as the same colours and geometry.
//
// Input: the file's bytes.
#include <cstring>
#include <string>

#include "color/color_set_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"

namespace {

void check_geometry(const ColorSetGeometry& g)
{
    fuzz_check(g.rows >= 1 && g.rows <= kColorSetMaxRowsCols && g.cols >= 1 && g.cols <= kColorSetMaxRowsCols,
               "rows and cols lie in 1..1024");
    fuzz_check(int32_t(g.rows) * g.cols * 2 <= kColorSetMaxCellBytes, "at most 16,000 squares");
    fuzz_check(g.width >= 1 && g.width <= kColorSetMaxSquare && g.height >= 1 &&
                   g.height <= kColorSetMaxSquare,
               "the square lies in 1..256");
    fuzz_check(g.text_height >= 0 && g.spacing >= 0, "the name line and the gap are not negative");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ColorSetParseResult parsed = parse_color_set_text(reinterpret_cast<const char*>(data), size);
    if (parsed.error != ColorSetParseError::None) {
        fuzz_check(parsed.entries == nullptr, "a refused text holds no block");
        return 0;
    }
    check_geometry(parsed.geometry);
    ColorSet set;
    set.entries = parsed.entries;
    set.count = parsed.count;
    set.set_geometry(parsed.geometry);
    const int32_t block = OktGetHandleSize(set.entries);
    for (int32_t i = 0; i < set.count; ++i) {
        ColorSetEntry e;
        fuzz_check(color_set_entry(set, i, &e), "every entry lies in the block");
        fuzz_check(e.rgb <= 0x00FFFFFF && e.replacement_rgb <= 0x00FFFFFF, "colours stay in 24 bits");
        fuzz_check(e.saved_index == i, "entries keep the file's order");
        fuzz_check(e.name_offset < uint32_t(block) &&
                       std::memchr(*set.entries + e.name_offset, 0, size_t(block) - e.name_offset) != nullptr,
                   "every name ends inside the block");
    }
    const std::string text = color_set_file_text(set);
    const ColorSetParseResult again = parse_color_set_text(text.data(), text.size());
    fuzz_check(again.error == ColorSetParseError::None, "the writer's text reads");
    fuzz_check(again.geometry == parsed.geometry && again.count == parsed.count,
               "the writer's text has the same geometry and count");
    ColorSet back;
    back.entries = again.entries;
    back.count = again.count;
    for (int32_t i = 0; i < set.count; ++i) {
        ColorSetEntry a, b;
        fuzz_check(color_set_entry(set, i, &a) && color_set_entry(back, i, &b) && a.rgb == b.rgb,
                   "the writer's text has the same colours");
    }
    color_set_free(back);
    color_set_free(set);
    return 0;
}
