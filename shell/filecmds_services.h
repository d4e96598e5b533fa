// shell/filecmds_services.h: what the quit sequence and the File commands
// ask of parts of the program that are not built yet, by their final names.
//
// Movies (frame stacks), the colour set, the mixer, custom palettes and
// collaboration all belong to later work.
// Each stand-in here does nothing observable, answers "nothing there", or
// tells the user the feature is not available (a note alert naming it) and
// answers failure: none pretends to have read, written or made anything.
// User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct FrameStack;

// ---- Quit

// Set while a mosaic is being made or a frame-stack operation runs; the
// quit request is refused then. Nothing sets them yet.
extern uint8_t mosaic_in_progress;
extern uint8_t frame_stack_busy;
// No mixer exists that could hold changes: true (go on).
bool save_mixer_on_quit();
// No collaboration exists yet: nothing to leave.
void network_disconnect();

// ---- Movies (frame stacks)

// Makes a frame-stack file and opens it. Not available: false.
bool new_frame_stack(int16_t frames, int16_t width, int16_t height, double resolution, const int16_t units[3],
                     uint32_t paper_color);
bool frame_stack_frame_valid(FrameStack* stack);
int32_t frame_stack_current_frame(const FrameStack* stack);
void read_frame_stack_frame(FrameStack* stack, int32_t frame, DocumentRecord* picture);
// The movie Save As dialog: the kind chosen (0 frame stack, 1 AVI, 2
// QuickTime, 3 numbered files, 4 animated GIF) and its option, or -1.
int16_t save_movie_as_dialog(int16_t* option);
bool save_movie_as(DocumentRecord* document, int16_t kind, int16_t option);
// Makes the front movie ready to receive a script frame by frame (`start`
// true): no movie can be open, false.
bool apply_to_movie_frames(bool start);
// Stores the current frame of the open movie and moves it by one frame
// (direction 0: to the next): no movie, false.
bool step_movie_frame(int16_t direction);
// Stores the current frame of the open movie: no movie, nothing.
void store_movie_frame();
