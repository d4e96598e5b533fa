// tests/support/same_pixels.h: comparing two screens (or any two pixel
// arrays of one width) and saying where they first differ.
#pragma once
#include <cstdint>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

inline testing::AssertionResult same_pixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                                            int32_t width)
{
    if (a.size() != b.size())
        return testing::AssertionFailure() << "sizes differ: " << a.size() << " and " << b.size();
    size_t differ = 0, first = 0;
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) {
            ++differ;
            first = i;
        }
    if (differ == 0)
        return testing::AssertionSuccess();
    std::ostringstream at;
    at << differ << " pixels differ, the first at h " << first % size_t(width) << " v "
       << first / size_t(width) << ": 0x" << std::hex << a[first] << " and 0x" << b[first];
    return testing::AssertionFailure() << at.str();
}
