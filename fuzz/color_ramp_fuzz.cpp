// fuzz/color_ramp_fuzz.cpp: colour ramps read from gradation resource bytes.
// A ramp the reader accepts must evaluate over its whole table, and writing
// it out and reading that back must give the same bytes again.
//
// Input: the resource's bytes.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "raster/color_ramp.h"

namespace {

std::vector<uint8_t> bytes_of(const ColorRamp& ramp)
{
    std::vector<uint8_t> out(ramp.FileSize());
    fuzz_check(ramp.WriteData(out), "the ramp writes exactly its file size");
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so that a read past the resource shows.
    const std::vector<uint8_t> input(data, data + size);
    ColorRamp ramp{};
    ramp.Init();
    if (ramp.ReadData(input) == kQZNoError) {
        fuzz_check(ramp.table != nullptr, "an accepted ramp has its table");
        for (float p : {-1.0f, 0.0f, 0.3f, 0.5f, 0.999f, 1.0f, 2.0f}) {
            (void)ramp.Lookup(p);
        }
        const std::vector<uint8_t> written = bytes_of(ramp);
        ColorRamp again{};
        again.Init();
        fuzz_check(again.ReadData(written) == kQZNoError, "the written ramp reads back");
        fuzz_check(bytes_of(again) == written, "the ramp reads back the same");
        again.Free();
    }
    ramp.Free();
    return 0;
}
