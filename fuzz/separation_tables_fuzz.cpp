// fuzz/separation_tables_fuzz.cpp: the separations colour model's tables
// built from damaged 'QWEP' and 'QWMX' resources. A pair the build accepts
// must convert every pixel and every CMYK word inside its own grid and
// tables.
//
// Input: a big-endian 16-bit length, that many bytes of 'QWEP', then the
// 'QWMX' (its bytes are changed in place, as the model's private copy is).
#include <algorithm>
#include <vector>

#include "fileio/separations.h"
#include "fileio/separations_internal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const size_t settings_size = std::min<size_t>(input.Word(), input.RestSize());
    // Exact copies, so that a read past either resource shows.
    const std::vector<uint8_t> settings(input.Rest(), input.Rest() + settings_size);
    std::vector<uint8_t> model(input.Rest() + settings_size, input.Rest() + input.RestSize());
    SeparationTables tables;
    if (!build_separation_tables(settings.data(), int32_t(settings.size()), model.data(),
                                 int32_t(model.size()), &tables))
        return 0;
    const int32_t d = tables.grid_size;
    fuzz_check(d >= kQwmxMinGridSize, "an accepted grid has at least two nodes a side");
    fuzz_check(size_t(kQwmxGridOffset) + size_t(d) * size_t(d) * size_t(d) * kQwmxNodeSize <= model.size(),
               "the grid lies inside the model");
    for (int i = 0; i < 4; ++i)
        fuzz_check(0 <= tables.limit_low[i] && tables.limit_low[i] <= tables.limit_high[i] &&
                       tables.limit_high[i] <= 4096,
                   "the ink limits are a range inside 0..4096");
    for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t grey = v * 0x010101u;
        const uint32_t word = separation_cmyk_of(tables, grey);
        if (tables.inks == 3)
            fuzz_check((word & 0xFF) == 0, "three inks give no black");
        (void)separation_rgb_of(tables, word);
        (void)separation_rgb_of(tables, v * 0x01010101u);
        (void)separation_cmyk_of(tables, (v << 16) | ((255 - v) << 8) | (v * 7 & 0xFF));
    }
    return 0;
}
