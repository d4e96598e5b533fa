// A device's frames handed over block by block: what a faulty device claims
// to have read cannot put rows past the block, and the block sizes of very
// long rows do not wrap round.
#include "platform/okt_sane_frames.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A device whose reads answer from a script: each the length it claims and
// its status; it writes no more than the room given.
class ScriptedDevice : public SaneFrameSource {
  public:
    struct Answer {
        SANE_Int claimed;
        SANE_Status status = SANE_STATUS_GOOD;
    };
    explicit ScriptedDevice(std::vector<Answer> reads) : reads_(std::move(reads)) {}

    SANE_Status Read(SANE_Byte* out, SANE_Int max, SANE_Int* length) override
    {
        if (next_ == reads_.size())
            return SANE_STATUS_EOF;
        const auto& [claimed, status] = reads_[next_++];
        for (SANE_Int i = 0; i < std::min(claimed, max); ++i)
            out[i] = 0x5A;
        *length = claimed;
        return status;
    }
    bool StartFrame(SANE_Parameters* parameters) override
    {
        *parameters = SANE_Parameters{SANE_FRAME_GRAY, SANE_TRUE, 10, 10, 4, 8};
        return true;
    }

  private:
    std::vector<Answer> reads_;
    size_t next_ = 0;
};

struct BlockCase {
    const char* what;
    std::vector<ScriptedDevice::Answer> reads;
    uint16_t result;
    uint32_t rows;
};

TEST(SaneFrames, ABlockHoldsOnlyTheWholeRowsTheDeviceReallyRead)
{
    const BlockCase cases[] = {
        {"two rows in one read", {{20}}, TWRC_SUCCESS, 2},
        {"a row and a half, then the end", {{15}, {0, SANE_STATUS_EOF}}, TWRC_XFERDONE, 1},
        {"a claim past the room given", {{10}, {25}}, TWRC_FAILURE, 0},
        {"a negative claim", {{-4}}, TWRC_FAILURE, 0},
        {"cancelled by the device", {{10}, {0, SANE_STATUS_CANCELLED}}, TWRC_CANCEL, 0},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDevice device(c.reads);
        SaneFrameState state;
        ASSERT_TRUE(sane_frame_start(state, device));
        std::vector<uint8_t> memory(20 + 8, 0xEE); // two rows, and a guard
        TW_IMAGEMEMXFER block;
        block.Memory.Length = 20;
        block.Memory.TheMem = memory.data();
        EXPECT_EQ(sane_frame_transfer_block(state, device, &block), c.result);
        if (c.result == TWRC_SUCCESS || c.result == TWRC_XFERDONE) {
            EXPECT_EQ(+block.Rows, c.rows); // packed fields: + reads a copy
            EXPECT_EQ(+block.BytesWritten, c.rows * 10);
        }
        for (size_t i = 20; i < memory.size(); ++i)
            EXPECT_EQ(memory[i], 0xEE) << "byte " << i << " past the block";
    }
}

TEST(SaneFrames, BlockSizesOfVeryLongRowsStayWithinWhatALengthCounts)
{
    SANE_Parameters p{SANE_FRAME_RGB, SANE_TRUE, 0x7FFFFFF0, 1, 1, 8};
    TW_SETUPMEMXFER sizes;
    sane_frame_buffer_sizes(p, &sizes);
    EXPECT_EQ(sizes.MinBufSize, 0x7FFFFFF0u);
    EXPECT_EQ(sizes.Preferred, 0x7FFFFFF0u);
    EXPECT_EQ(sizes.MaxBufSize, 0xFFFFFFFFu);
    p.bytes_per_line = 300;
    sane_frame_buffer_sizes(p, &sizes);
    EXPECT_EQ(sizes.Preferred, 300u * (65536 / 300));
    EXPECT_EQ(sizes.MaxBufSize, sizes.Preferred * 4);
}

} // namespace
