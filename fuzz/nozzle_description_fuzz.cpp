// fuzz/nozzle_description_fuzz.cpp: the nozzle description a picture's note
// text carries. Whatever the text, a description that is read has counts and
// cell sides of at least 1, writes a text that reads back to itself, and,
// parsed for a picture, holds every item in the cells that fit.
//
// Input: two words, the picture's width and height, then the note text (at
// most 255 bytes).
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "media/nozzle.h"
#include "raster/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    FloaterRecord picture;
    picture.width = int16_t(in.Word());
    picture.height = int16_t(in.Word());
    const size_t length = std::min<size_t>(in.RestSize(), 255);
    std::vector<uint8_t> note{uint8_t(length)};
    note.insert(note.end(), in.Rest(), in.Rest() + length);

    NozzleDescription d;
    if (scan_nozzle_description(note.data() + 1, int(length), &d)) {
        fuzz_check(d.ranks >= 1 && d.ranks <= 3, "one to three ranks");
        for (int16_t count : d.counts)
            fuzz_check(count >= 1, "every count at least 1");
        fuzz_check(d.cell_height >= 1 && d.cell_width >= 1, "cell sides at least 1");
        const std::string text = format_nozzle_description(d);
        NozzleDescription back;
        fuzz_check(
            scan_nozzle_description(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()), &back) &&
                back == d,
            "the written text reads back");
    }
    hose_nozzle = HoseNozzle{};
    if (parse_nozzle_description(note.data(), &picture)) {
        fuzz_check(hose_nozzle.columns >= 1 && hose_nozzle.rows >= 1, "a column and a row at least");
        fuzz_check(int64_t(hose_nozzle.columns) * hose_nozzle.rows >= nozzle_item_count(),
                   "every item has a cell");
    }
    hose_nozzle = HoseNozzle{};
    return 0;
}
