// platform/okt_sane_frames.h: a SANE device's frames as the memory transfers
// of the source manager hand them over.
//
// The device reports a frame's parameters once it starts and then delivers
// its bytes in reads of any length; a frame of several (red, green, blue)
// continues with the next frame's start. What the device says is taken as it
// comes from another library: a read claiming more bytes than it was given
// room for ends the transfer as a failure.
#pragma once
#include <sane/sane.h>

#include <cstdint>

#include "platform/okt_twain.h"

// The device's side of a transfer: its reads and the start of its next
// frame, each answering as the SANE calls do.
class SaneFrameSource {
  public:
    virtual ~SaneFrameSource() = default;
    // Up to `max` bytes into `out`, the number given in *length.
    virtual SANE_Status Read(SANE_Byte* out, SANE_Int max, SANE_Int* length) = 0;
    // Starts the next frame and reads its parameters; false when it cannot.
    virtual bool StartFrame(SANE_Parameters* parameters) = 0;
};

// Where the transfer of the current frame stands.
struct SaneFrameState {
    SANE_Parameters parameters{};
    int32_t rows_in_frame = 0; // rows of the current frame already handed over
    bool frame_ended = false;
};

// The block sizes for a frame's rows: one row at least, about 64 KiB
// preferred, four times that at most (within what a block's length counts).
void sane_frame_buffer_sizes(const SANE_Parameters& parameters, TW_SETUPMEMXFER* sizes);

// Starts the source's next frame: false, with the state as it was but its
// parameters, when it cannot.
bool sane_frame_start(SaneFrameState& state, SaneFrameSource& source);

// The image information of a frame scanned at `resolution`.
void sane_frame_image_info(const SANE_Parameters& parameters, TW_FIX32 resolution, TW_IMAGEINFO* info);

// Fills the block with whole rows of the current frame, starting the next
// frame once one has ended: TWRC_SUCCESS, TWRC_XFERDONE with the last
// frame's last rows, TWRC_CANCEL when the device was cancelled, TWRC_FAILURE
// otherwise. Bytes of a row cut short by the device's end are left out.
uint16_t sane_frame_transfer_block(SaneFrameState& state, SaneFrameSource& source, TW_IMAGEMEMXFER* block);
