// fuzz/eimp_chunk_fuzz.cpp: a picture's impasto settings from the 'EIMP'
// chunk of a damaged or hostile document file. The chunk is only read (the
// bytes stay as they were), a chunk is taken exactly when it is valid, a
// refused one leaves the settings alone, and a taken one writes back a chunk
// that reads back as itself. The settings then light rows of depth: every
// slope stays within +-127 and the shading reads nothing past its rows.
//
// Input: the 702 bytes of a chunk (shorter inputs are padded with zeros),
// then any bytes, used as the depth of two rows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "media/impasto_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> chunk(kImpastoChunkBytes, 0);
    std::memcpy(chunk.data(), data, std::min(size, kImpastoChunkBytes));
    const std::vector<uint8_t> before = chunk;

    ImpastoSettings settings;
    std::vector<uint8_t> defaults(kImpastoChunkBytes);
    settings.ToChunk(defaults.data());
    const bool valid = ImpastoSettings::ChunkValid(chunk.data());
    const bool taken = settings.FromChunk(chunk.data());
    fuzz_check(taken == valid, "a chunk is taken exactly when it is valid");
    fuzz_check(chunk == before, "the chunk is only read");
    std::vector<uint8_t> written(kImpastoChunkBytes);
    settings.ToChunk(written.data());
    if (!taken) {
        fuzz_check(written == defaults, "a refused chunk leaves the settings alone");
    } else {
        fuzz_check(settings.lightCount >= 0 && settings.lightCount <= kLightCapacity,
                   "the count fits the slots");
        ImpastoSettings again;
        fuzz_check(again.FromChunk(written.data()), "a written chunk is taken");
        std::vector<uint8_t> rewritten(kImpastoChunkBytes);
        again.ToChunk(rewritten.data());
        fuzz_check(rewritten == written, "a written chunk reads back as itself");
    }

    // Two rows of depth from the rest of the input (at least one pixel).
    const size_t rest = size > kImpastoChunkBytes ? size - kImpastoChunkBytes : 0;
    const auto count = int16_t(std::clamp<size_t>(rest / 8, 1, 256));
    std::vector<uint32_t> current(size_t(count), kCompositeDepthFlat),
        previous(size_t(count), kCompositeDepthFlat);
    for (size_t i = 0; i < rest / 4 && i < 2 * size_t(count); ++i) {
        uint32_t word;
        std::memcpy(&word, data + kImpastoChunkBytes + 4 * i, 4);
        (i < size_t(count) ? current[i] : previous[i - size_t(count)]) = word;
    }
    std::vector<uint32_t> slopes(size_t(count) + 1, 0xA5A5A5A5u);
    settings.DepthRowToSlopes(current.data(), previous.data(), slopes.data(), current[0], count);
    fuzz_check(slopes.back() == 0xA5A5A5A5u, "the slopes stay inside their row");
    for (int16_t i = 0; i < count; ++i) {
        const int32_t sx = int8_t(slopes[size_t(i)] >> 24), sy = int8_t(slopes[size_t(i)] >> 16);
        fuzz_check(sx >= -127 && sx <= 127 && sy >= -127 && sy <= 127, "a slope stays within 127");
    }
    settings.ShadeRow(current.data(), slopes.data(), slopes.data(), count);
    fuzz_check(slopes.back() == 0xA5A5A5A5u, "the shading stays inside its row");
    return 0;
}
