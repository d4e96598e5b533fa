// tests/media/watercolor_test_paper.h: a small paper grain installed as the
// current paper, for the water-colour tests that read the grain.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "materials/paper_grain.h"
#include "platform/okt_memory.h"

namespace watercolor_test_paper {

// A grain of 3 rows x 8 columns: 0 at (0, 0), 30 + 7 x (row x 8 + column) elsewhere.
inline void install()
{
    current_paper() = CurrentPaper{};
    PaperHeader header;
    header.width = 8;
    header.rows = 3;
    std::vector<uint8_t> bytes(kPaperHeaderSize);
    write_paper_header(header, bytes.data(), true);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c)
            bytes.push_back(uint8_t(r * 8 + c == 0 ? 0 : 30 + 7 * (r * 8 + c)));
    OktHandle resource = OktNewHandle(int32_t(bytes.size()));
    ASSERT_NE(resource, nullptr);
    std::memcpy(*resource, bytes.data(), bytes.size());
    ASSERT_TRUE(install_paper_resource(resource, false));
}

} // namespace watercolor_test_paper
