/*
 * Turns a SANE device's parameters and byte stream into the image information, buffer sizes and
 * memory blocks of a TWAIN transfer. The caller's SaneFrameState carries the position from one
 * block to the next, and sane_frame_start has to fill it before the first block. A block is read
 * until it is full or the frame ends; the call after a frame's end starts the next frame itself.
 */
#include "platform/okt_sane_frames.h"

#include <algorithm>
#include <limits>

void sane_frame_image_info(const SANE_Parameters& p, TW_FIX32 resolution, TW_IMAGEINFO* info)
{
    *info = TW_IMAGEINFO{};
    info->XResolution = info->YResolution = resolution;
    info->ImageWidth = p.pixels_per_line;
    info->ImageLength = p.lines < 0 ? -1 : p.lines;
    const bool grey = p.format == SANE_FRAME_GRAY;
    // A single red, green or blue frame still counts three samples, being part of a colour image:
    // depth 8 gives 24 bits per pixel.
    info->SamplesPerPixel = grey ? 1 : 3;
    for (int i = 0; i < info->SamplesPerPixel; ++i)
        info->BitsPerSample[i] = int16_t(p.depth);
    info->BitsPerPixel = int16_t(p.depth * info->SamplesPerPixel);
    info->Planar = p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE;
    info->PixelType = grey ? TWPT_GRAY : TWPT_RGB;
    info->Compression = TWCP_NONE;
}

void sane_frame_buffer_sizes(const SANE_Parameters& p, TW_SETUPMEMXFER* sizes)
{
    // At least 1, because it divides below. A 2550-byte row gives 25 rows, 63750 bytes, as
    // preferred size; a 100000-byte row still gets one whole row.
    const uint32_t line = uint32_t(std::max<SANE_Int>(p.bytes_per_line, 1));
    sizes->MinBufSize = line;
    sizes->Preferred = line * std::max<uint32_t>(1, 65536 / line);
    sizes->MaxBufSize = uint32_t(std::min<uint64_t>(uint64_t(sizes->Preferred) * 4, UINT32_MAX));
}

namespace {

uint16_t return_code(SANE_Status status)
{
    return status == SANE_STATUS_CANCELLED ? TWRC_CANCEL : TWRC_FAILURE;
}

} // namespace

bool sane_frame_start(SaneFrameState& state, SaneFrameSource& source)
{
    if (!source.StartFrame(&state.parameters))
        return false;
    state.rows_in_frame = 0;
    state.frame_ended = false;
    return true;
}

uint16_t sane_frame_transfer_block(SaneFrameState& state, SaneFrameSource& source, TW_IMAGEMEMXFER* block)
{
    if (state.frame_ended && (state.parameters.last_frame || !sane_frame_start(state, source)))
        return TWRC_FAILURE;
    // Also catches a state whose first frame was never started, and keeps the division below from
    // dividing by zero.
    if (state.parameters.bytes_per_line <= 0)
        return TWRC_FAILURE;
    const uint32_t line = uint32_t(state.parameters.bytes_per_line);
    const uint32_t rows = block->Memory.Length / line;
    if (rows == 0 || block->Memory.TheMem == nullptr)
        return TWRC_FAILURE;
    auto* out = static_cast<SANE_Byte*>(block->Memory.TheMem);
    const uint32_t wanted = rows * line;
    uint32_t got = 0;
    while (got < wanted) {
        const auto room =
            SANE_Int(std::min<uint32_t>(wanted - got, uint32_t(std::numeric_limits<SANE_Int>::max())));
        SANE_Int length = 0;
        const SANE_Status status = source.Read(out + got, room, &length);
        if (status == SANE_STATUS_EOF) {
            // When a frame's last row exactly fills a block, only the next call meets this end,
            // and its block then has 0 rows.
            state.frame_ended = true;
            break;
        }
        if (status != SANE_STATUS_GOOD)
            return return_code(status);
        if (length < 0 || length > room)
            return TWRC_FAILURE; // the device wrote past what it was given
        got += uint32_t(length);
    }
    if (int64_t(state.rows_in_frame) + got / line > std::numeric_limits<int32_t>::max())
        return TWRC_FAILURE; // more rows than a frame's records count
    block->Compression = TWCP_NONE;
    block->BytesPerRow = line;
    block->Columns = uint32_t(std::max(state.parameters.pixels_per_line, 0));
    // Rounds down to whole rows: 1000 bytes of 300-byte rows give 3 rows and 900 bytes written.
    block->Rows = got / line;
    block->XOffset = 0;
    block->YOffset = uint32_t(state.rows_in_frame);
    block->BytesWritten = block->Rows * line;
    state.rows_in_frame += int32_t(block->Rows);
    return state.frame_ended && state.parameters.last_frame ? TWRC_XFERDONE : TWRC_SUCCESS;
}
