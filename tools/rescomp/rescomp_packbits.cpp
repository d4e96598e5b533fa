#include "tools/rescomp/rescomp_packbits.h"

#include <algorithm>

namespace {

constexpr size_t kMaxRun = 128;

// The number of bytes equal to bytes[i] from i on, at most kMaxRun.
size_t run_at(const uint8_t* bytes, size_t n, size_t i)
{
    size_t k = i + 1;
    while (k < n && k - i < kMaxRun && bytes[k] == bytes[i])
        ++k;
    return k - i;
}

} // namespace

void pack_bits(const uint8_t* bytes, size_t n, std::vector<uint8_t>& out)
{
    size_t i = 0;
    while (i < n) {
        const size_t run = run_at(bytes, n, i);
        if (run >= 3) {
            out.push_back(uint8_t(1 - int(run)));
            out.push_back(bytes[i]);
            i += run;
            continue;
        }
        // Literal bytes up to the next run of three, or kMaxRun of them.
        size_t end = i;
        while (end < n && end - i < kMaxRun && run_at(bytes, n, end) < 3)
            end += std::min(run_at(bytes, n, end), kMaxRun - (end - i));
        out.push_back(uint8_t(end - i - 1));
        out.insert(out.end(), bytes + i, bytes + end);
        i = end;
    }
}
