// layers/magic_wand_internal.h: what the magic wand's units share: opening
// the click's undo step and sampling a point into the sample cube.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;

// The click's step: the whole canvas with its paths and selection state;
// a rectangular selection stops being one (the wand's result is a mask).
void wand_open_step(DocumentRecord* document);
// Closes the step a click opened but could not go through with, so that
// nothing done later lands in it.
void wand_abandon_step();
// The floater a pending selection is laid into, without changing the tree:
// the canvas, or an image-like current floater; null for any other.
FloaterRecord* wand_apply_target(DocumentRecord* document);
// True when (h, v) lies inside the target (target coordinates).
bool wand_point_in(const FloaterRecord* target, int32_t h, int32_t v);
// A fresh sample at (h, v) of the target: the base and sample cubes are
// cleared, the seed set, the pixel and its four neighbours inside the
// target sampled.
void wand_begin_samples(DocumentRecord* document, FloaterRecord* target, int16_t h, int16_t v);
// Adds the pixel at (h, v) and its four neighbours inside the target.
void wand_sample_around(FloaterRecord* target, int16_t h, int16_t v);
