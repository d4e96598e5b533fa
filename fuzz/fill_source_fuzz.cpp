// fuzz/fill_source_fuzz.cpp: a text fill source read from the bytes a text layer embeds.
// A source that reads is sampled all over and written back; the written bytes must be those
// read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/glyphs/fill_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly as long as the input, so that a read past it is seen.
    const std::vector<uint8_t> bytes(data, data + size);
    FillSource fill;
    const uint8_t* cursor = bytes.data();
    if (!fill.Read(cursor, bytes.data() + bytes.size()))
        return 0;
    const size_t used = size_t(cursor - bytes.data());
    if (used != size_t(fill.SerializedSize()))
        std::abort();
    fill.SetStretchRect({-3, 7, size > 20 ? int32_t(data[20]) - 128 : 0, 40});
    for (int y = -70; y < 70; y += 7)
        for (int x = -70; x < 70; x += 3)
            (void)(fill.Sample(int16_t(x * 300), int16_t(y * 400)) + fill.Sample(int16_t(x), int16_t(y)));
    // A tiled pattern starts at its rectangle's corner.
    if (fill.kind() == 1 &&
        fill.Sample(fill.pattern_rect().left, fill.pattern_rect().top) != fill.pixels()[0])
        std::abort();
    std::vector<uint8_t> written(used);
    uint8_t* out = written.data();
    fill.Write(out);
    if (size_t(out - written.data()) != used || std::memcmp(written.data(), bytes.data(), used) != 0)
        std::abort();
    return 0;
}
