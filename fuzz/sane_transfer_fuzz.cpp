// fuzz/sane_transfer_fuzz.cpp: a SANE device's frames handed over as memory
// transfers, with the device's parameters and reads taken from the input.
//
// Every block a transfer fills holds whole rows of the frame's row length,
// no more than the block's length, exactly the bytes the device delivered
// for it, at the row offset the frame had reached; a read claiming more
// than it was given room for fails the transfer. The image information
// agrees with the parameters, and the suggested block sizes hold a row.
//
// Input: the block length's choice (byte) and, per frame, its parameters
// (format byte, last-frame byte, bytes per line, pixels per line and lines
// as two words each, depth byte); then the device's reads, each a kind byte
// (0 to 4: bytes, the count a word and the bytes following; 5: a count past
// the room given; 6: the frame's end; 7: cancelled) until the input ends.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/okt_sane_frames.h"

namespace {

constexpr uint32_t kLargestBlock = uint32_t(1) << 20;
constexpr int kMostBlocks = 256;

uint32_t long_word(FuzzInput& in)
{
    const uint32_t high = in.Word();
    return high << 16 | in.Word();
}

SANE_Parameters read_parameters(FuzzInput& in)
{
    SANE_Parameters p{};
    p.format = SANE_Frame(in.Byte() % 5);
    p.last_frame = in.Byte() & 1;
    p.bytes_per_line = SANE_Int(long_word(in));
    p.pixels_per_line = SANE_Int(long_word(in));
    p.lines = SANE_Int(long_word(in));
    p.depth = in.Byte();
    return p;
}

// The device: its frames' parameters and its reads come from the input; what
// it delivered to the current block is kept to compare with the block.
class InputDevice : public SaneFrameSource {
  public:
    explicit InputDevice(FuzzInput& in) : in_(in) {}

    SANE_Status Read(SANE_Byte* out, SANE_Int max, SANE_Int* length) override
    {
        fuzz_check(max > 0, "a read has room for a byte");
        *length = 0;
        if (in_.RestSize() == 0)
            return SANE_STATUS_EOF;
        const uint8_t kind = in_.Byte() & 7;
        if (kind == 6)
            return SANE_STATUS_EOF;
        if (kind == 7)
            return SANE_STATUS_CANCELLED;
        if (kind == 5) {
            *length = max + SANE_Int(in_.Byte() % 64) + 1;
            return SANE_STATUS_GOOD;
        }
        const SANE_Int count = std::min<SANE_Int>(in_.Word(), max);
        for (SANE_Int i = 0; i < count; ++i)
            out[i] = in_.Byte();
        delivered.insert(delivered.end(), out, out + count);
        *length = count;
        return SANE_STATUS_GOOD;
    }

    bool StartFrame(SANE_Parameters* parameters) override
    {
        if (in_.RestSize() == 0)
            return false;
        *parameters = read_parameters(in_);
        return true;
    }

    std::vector<uint8_t> delivered;

  private:
    FuzzInput& in_;
};

void check_image_info(const SANE_Parameters& p)
{
    TW_IMAGEINFO info;
    sane_frame_image_info(p, TW_FIX32{300, 0}, &info);
    const bool grey = p.format == SANE_FRAME_GRAY;
    fuzz_check(info.SamplesPerPixel == (grey ? 1 : 3), "grey has one sample, colour three");
    fuzz_check(info.BitsPerPixel == int16_t(p.depth * info.SamplesPerPixel), "bits per pixel");
    fuzz_check((info.Planar != 0) == (p.format >= SANE_FRAME_RED), "a frame of one colour is planar");
    fuzz_check(info.ImageLength >= -1, "an unknown length is -1");
}

uint32_t block_length(uint8_t choice, const TW_SETUPMEMXFER& sizes, FuzzInput& in)
{
    const uint32_t lengths[] = {sizes.MinBufSize, sizes.Preferred, sizes.MaxBufSize, in.Word()};
    const uint32_t length = lengths[choice & 3];
    return length <= kLargestBlock ? length : sizes.MinBufSize % kLargestBlock;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    InputDevice device(in);
    SaneFrameState state;
    if (!sane_frame_start(state, device))
        return 0;
    TW_SETUPMEMXFER sizes;
    sane_frame_buffer_sizes(state.parameters, &sizes);
    fuzz_check(sizes.MinBufSize >= 1 && sizes.MinBufSize <= sizes.Preferred &&
                   sizes.Preferred <= sizes.MaxBufSize,
               "the block sizes grow from one row");
    if (state.parameters.bytes_per_line > 0)
        fuzz_check(sizes.MinBufSize == uint32_t(state.parameters.bytes_per_line), "the least block is a row");
    FuzzBuffer memory(block_length(choice, sizes, in));
    for (int blocks = 0; blocks < kMostBlocks; ++blocks) {
        check_image_info(state.parameters);
        const int32_t rows_before = state.frame_ended ? 0 : state.rows_in_frame;
        device.delivered.clear();
        TW_IMAGEMEMXFER block;
        block.Memory.Length = uint32_t(memory.Size());
        block.Memory.TheMem = memory.Get();
        const uint16_t result = sane_frame_transfer_block(state, device, &block);
        if (result != TWRC_SUCCESS && result != TWRC_XFERDONE)
            return 0;
        const uint32_t line = uint32_t(state.parameters.bytes_per_line);
        fuzz_check(block.BytesPerRow == line && line > 0, "a block's rows are the frame's rows");
        fuzz_check(block.BytesWritten == block.Rows * line && block.BytesWritten <= block.Memory.Length,
                   "whole rows within the block");
        fuzz_check(block.BytesWritten <= device.delivered.size() &&
                       device.delivered.size() - block.BytesWritten < line,
                   "the rows are what the device delivered, a cut row left out");
        if (block.BytesWritten > 0)
            fuzz_check(std::memcmp(memory.Get(), device.delivered.data(), block.BytesWritten) == 0,
                       "a block holds the device's bytes");
        fuzz_check(block.YOffset == uint32_t(rows_before), "a block starts where the frame stands");
        if (result == TWRC_XFERDONE) {
            fuzz_check(state.frame_ended && state.parameters.last_frame, "done with the last frame's end");
            return 0;
        }
    }
    return 0;
}
