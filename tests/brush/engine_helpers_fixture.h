// tests/brush/engine_helpers_fixture.h: a gradation whose colours are their
// own ramp positions, for the tests of the engines' gradation sources.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "materials/gradation.h"
#include "materials/gradation_record.h"
#include "platform/okt_memory.h"

// Makes current a gradation of 4,097 colours whose values are their ramp
// positions, so that a colour laid is the ramp entry t x 4096 that was
// sampled; false when it could not be made.
inline bool choose_ramp_gradation()
{
    std::vector<uint32_t> colors(4097);
    for (uint32_t i = 0; i < colors.size(); ++i)
        colors[i] = i;
    OktHandle record = OktNewHandleClear(int32_t(kGradationHeadSize + 4 * colors.size()));
    if (record == nullptr)
        return false;
    GradationHead head;
    head.type = kGradationLinear;
    head.count = int16_t(colors.size());
    head.spirality = 0x10000;
    std::memcpy(*record, &head, sizeof head);
    std::memcpy(*record + kGradationHeadSize, colors.data(), 4 * colors.size());
    const uint8_t name[] = "\x04Test";
    return choose_gradation(record, name);
}
