// fuzz/weave_record_fuzz.cpp: weaves read from 'WEAV' resource bytes and
// rendered. An accepted weave must write back into its 6,420 bytes and read
// back to the same bytes, and render flat and shaded, through the renderer
// and through the row access, without touching memory outside the output.
//
// Input: the resource's bytes; the bytes past the first 6,420 choose the
// area rendered.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "materials/weave_record.h"

namespace {

std::vector<uint8_t> stored(const WeaveRecord& weave)
{
    std::vector<uint8_t> out(kWeaveResourceSize);
    weave_to_resource(weave, std::span<uint8_t, kWeaveResourceSize>(out.data(), kWeaveResourceSize));
    return out;
}

// Renders into a buffer with a guard band on both sides of every row, and
// checks that the guard is untouched.
void render_guarded(WeaveRecord& weave, const OktRect& area)
{
    constexpr uint32_t kGuard = 0xA5A5A5A5;
    const int32_t width = area.right - area.left, height = area.bottom - area.top;
    const int32_t stride = width + 2;
    std::vector<uint32_t> out(size_t(stride) * size_t(height + 2), kGuard);
    render_weave(weave, area, out.data(), stride, OktRect{1, 1, int16_t(height + 1), int16_t(width + 1)});
    for (int32_t y = 0; y < height + 2; ++y)
        for (int32_t x = 0; x < stride; ++x)
            if (y == 0 || y == height + 1 || x == 0 || x == width + 1)
                fuzz_check(out[size_t(y) * size_t(stride) + size_t(x)] == kGuard,
                           "nothing written outside the area");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact copy, so that a read past the resource shows.
    const std::vector<uint8_t> input(data, data + std::min(size, kWeaveResourceSize));
    WeaveRecord* weave = weave_from_resource(input, nullptr);
    if (weave == nullptr)
        return 0;
    const std::vector<uint8_t> written = stored(*weave);
    WeaveRecord* again = weave_from_resource(written, nullptr);
    fuzz_check(again != nullptr, "a written weave reads back");
    fuzz_check(stored(*again) == written, "a weave reads back the same bytes");
    free_weave(again);

    FuzzInput rest(data + input.size(), size - input.size());
    const int16_t top = int16_t(rest.Word() % 600) - 100, left = int16_t(rest.Word() % 600) - 100;
    const OktRect area{top, left, int16_t(top + 1 + rest.Byte() % 40), int16_t(left + 1 + rest.Byte() % 40)};
    for (int16_t type : {weave->fiber_type, kWeaveFlat, kWeaveShaded}) {
        weave->fiber_type = type;
        render_guarded(*weave, area);
    }
    set_current_weave(weave);
    if (begin_weave_rows(area)) {
        std::vector<uint32_t> row(size_t(area.right - area.left) + 1, 0xA5A5A5A5);
        for (int16_t y = area.top; y <= area.bottom; ++y)
            get_weave_row(y, area.left, int16_t(area.right - area.left), row.data());
        fuzz_check(row.back() == 0xA5A5A5A5, "a row holds its count");
    }
    end_weave_rows();
    set_current_weave(nullptr);
    return 0;
}
