// fuzz/pop_art_pattern_fuzz.cpp: Pop Art Fill's screen pattern built from a
// damaged 'FSPG' resource, as pop_art_load_pattern builds it once the
// resource is fetched: a resource that is refused leaves the last pattern
// in use; one that is taken gives whole padded rows, and reads from any row
// and column wrap inside them.
//
// Input: byte 0 bits 0-2 choose the scale (0.25 to 2.0 in eighths of the
// range), bit 3 the inversion; the rest are the stored resource bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/pop_art.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"
#include "shell/alerts.h"

namespace {

constexpr int32_t kScales[8] = {0x4000, 0x8000, 0xC000, 0x10000, 0x14000, 0x18000, 0x1C000, 0x20000};

void check_pattern()
{
    const ScreenPattern& p = screen_pattern();
    fuzz_check(p.width > 0 && p.rows > 0, "a pattern has a width and rows");
    fuzz_check(p.stride == size_t(std::max(p.width + 240, 300)), "rows are padded to the stride");
    for (int32_t r = 0; r < p.rows; ++r) {
        const uint8_t* line = p.bytes.get() + size_t(r) * p.stride;
        for (size_t k = size_t(p.width); k < p.stride; ++k)
            fuzz_check(line[k] == line[k % size_t(p.width)], "each row repeats the pattern's row");
    }
    // A read from a negative row and column longer than the stride wraps.
    std::vector<uint8_t> out(p.stride + 77);
    pop_art_pattern_row(-7, -3, int32_t(out.size()), out.data());
    const int32_t row = ((-7 % p.rows) + p.rows) % p.rows, column = ((-3 % p.width) + p.width) % p.width;
    const uint8_t* line = p.bytes.get() + size_t(row) * p.stride;
    for (size_t i = 0; i < out.size(); ++i)
        fuzz_check(out[i] == line[(size_t(column) + i) % size_t(p.width)], "a read wraps at the width");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    PopArtSettings& s = pop_art_settings();
    s.scale = kScales[data[0] & 7];
    s.inverted = (data[0] >> 3) & 1;
    OktHandle resource = OktNewHandle(int32_t(size - 1));
    fuzz_check(resource != nullptr, "a handle for the resource");
    if (size > 1)
        std::memcpy(*resource, data + 1, size - 1);
    const ScreenPattern& p = screen_pattern();
    const uint8_t* before = p.bytes.get();
    const int32_t width = p.width, rows = p.rows;
    if (pop_art_install_pattern(resource))
        check_pattern();
    else
        fuzz_check(p.bytes.get() == before && p.width == width && p.rows == rows,
                   "a refused resource leaves the last pattern");
    clear_alert_log();
    s = PopArtSettings{};
    return 0;
}
