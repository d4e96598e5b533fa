// color/kromble_apply.h: applying a Kromble formula to the picture.
//
// The key "n" applies the formula built in the editor to the current layer
// or the canvas of the front document, the key "N" to every frame of the
// open movie. An application to a layer or the canvas is one undo step
// (label 131); a cancelled or failed one is taken back at once and leaves
// nothing behind. The editor's Apply and Preview work out their areas and
// open their steps through the same calls. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct KrombleArea;

constexpr int16_t kKrombleUndoLabel = 131;
// "Frame n of the paired movie does not exist" (a paired frame out of range).
constexpr int16_t kKrombleNoPartnerAlert = 265;
constexpr const char* kKrombleMovieProgressTitle = "Applying Kromble(tm) Operation to Movie...";

// Runs the editor on the front document and applies the formula it closes
// with OK. False without a front document, on Cancel, on a compile failure
// and when the areas or the undo step cannot be had; true once the run was
// made (also when the user cancelled it: the change is then taken back).
bool apply_kromble_to_layer();
// The same over every frame of the open movie, paired with the clone-source
// movie when the frame-stack option keeps the two in step. False without a
// front document or an open movie, on Cancel and on a compile failure.
bool apply_kromble_to_movie();

// Where an application to `document` works: for a current image layer, A is
// the layer over its operation rectangle (layer coordinates) and B the canvas
// under the same place (canvas coordinates), *has_b true; otherwise A is the
// canvas over its operation rectangle and *has_b false. A layer that is not
// pixels is converted first (the user is asked). False, with the outputs
// untouched, when there is no document, the current layer is a group, the
// conversion is refused or the area is empty.
bool kromble_target_areas(DocumentRecord* document, KrombleArea* a, KrombleArea* b, bool* has_b);
// kromble_target_areas, then the undo step of A's rectangle (label 131) is
// opened: on the layer for a layer, on the canvas otherwise. False when the
// areas cannot be had or the step cannot be opened (the memory alert is
// shown then; no step is left open).
bool kromble_begin_application(DocumentRecord* document, KrombleArea* a, KrombleArea* b, bool* has_b);
// After a run that finished: the step is closed, the picture marked changed
// and redrawn whole.
void kromble_finish_application(DocumentRecord* document);
// After a run that was cancelled or failed: the open step is taken back at
// once and dropped, so the picture is as before and nothing is left to redo.
void kromble_abandon_application(DocumentRecord* document);

// Whether frame `frame` exists in a paired movie of `frame_count` frames:
// neither negative nor past its last frame.
bool kromble_paired_frame_exists(int32_t frame, int32_t frame_count);
// Moves the movie of `paired` (the clone source) to `frame`. False, with
// alert 265, when that frame does not exist; false without one when the
// document has no movie.
bool kromble_goto_paired_frame(DocumentRecord* paired, int32_t frame);

// The running grain position of a movie run and its movement per frame.
struct KrombleGrainPosition {
    int16_t v = 0, h = 0;
};
// The position after one frame: mode 1 draws both at random over the paper
// (`random_v`, `random_h` are random words 0..0xFFFF), mode 2 adds the steps,
// any other mode keeps the position.
KrombleGrainPosition kromble_next_grain_position(KrombleGrainPosition at, int16_t mode, int16_t step_v,
                                                 int16_t step_h, int16_t paper_rows, int16_t paper_width,
                                                 uint16_t random_v, uint16_t random_h);

// Binds "apply_kromble_to_layer" and "apply_kromble_to_movie", the routines
// the keys "n" and "N" run.
void bind_kromble_commands();
