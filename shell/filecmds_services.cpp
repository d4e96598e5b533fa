/*
 * Gives fixed answers to movie, mixer and network requests: making or saving a movie raises an
 * alert and fails, the frame calls quietly answer false or 0, and the mixer question answers true
 * so that quitting goes on.
 */
#include "shell/filecmds_services.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/okt_dialogs.h"
#include "shell/alerts.h"

uint8_t mosaic_in_progress = 0;
uint8_t frame_stack_busy = 0;

bool save_mixer_on_quit()
{
    return true;
}

void network_disconnect() {}

bool new_frame_stack(int16_t, int16_t, int16_t, double, const int16_t*, uint32_t)
{
    report_not_available("Movies");
    return false;
}

bool apply_to_movie_frames(bool)
{
    return false;
}

bool step_movie_frame(int16_t)
{
    return false;
}

void store_movie_frame() {}

bool frame_stack_frame_valid(FrameStack*)
{
    return false;
}

int32_t frame_stack_current_frame(const FrameStack*)
{
    return 0;
}

void read_frame_stack_frame(FrameStack*, int32_t, DocumentRecord*) {}

// `option` must not be null: it is set to 0 even though the answer is -1.
int16_t save_movie_as_dialog(int16_t* option)
{
    report_not_available("Movies");
    *option = 0;
    return -1;
}

bool save_movie_as(DocumentRecord*, int16_t, int16_t)
{
    report_not_available("Movies");
    return false;
}
