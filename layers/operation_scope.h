// layers/operation_scope.h: where an image operation applies.
//
// Every image operation (effects, fills, flips, colour corrections, cut, copy
// and clear, scaling, captures) asks first: the canvas or the current floater,
// which rectangle, and whether its result must be weighted by the selection
// mask. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;

// The scope of an image operation on the document. Every output byte is
// cleared first; `on_mask_channel` and `whole_layer` may be null.
//   on_floater      the current floater is the target (else the canvas);
//   on_mask_channel the current channel is a mask (a user mask of the
//                   document, or a mask of the current floater);
//   rect_only       the rectangle alone bounds the change; when clear the
//                   caller weights every pixel of it by the selection mask;
//   whole_layer     the operation covers its whole target.
// Writes the document's `operation_rect` (in the target's coordinates, and
// the same into an image-like current floater's own), and where the scope
// comes from the traced outline or the floater, `selection_rect` and
// `selection_window_rect`. Unless `keep_nested`, an image floater nested in
// the current image floater (its last child), or the current floater itself
// when it sits in an image floater, is dropped into its parent first, as its
// own undo step: this changes the tree on purpose, and callers that only ask
// pass keep_nested. The result is whether the window rectangle is not empty
// where it is computed, true on the other paths of a document, false for a
// null record or a floater.
bool compute_operation_area(DocumentRecord* document, uint8_t* rect_only, uint8_t* on_floater,
                            uint8_t* on_mask_channel, uint8_t* whole_layer, uint8_t keep_nested);
