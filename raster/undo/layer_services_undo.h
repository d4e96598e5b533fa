// raster/undo/layer_services_undo.h: the mask disposals of the layers code that
// releasing an undo record calls, until that code exists. No mask record can
// be made yet, so no record can hold one: both accept null and do nothing.
#pragma once

// Frees a user mask's plane and the record.
void free_user_mask_record(void* mask);
// Frees a layer mask record and its plane.
void free_mask_record(void* mask);
// Notes that the marquee is not drawn on screen; there is no marquee yet.
void mark_marquee_erased();
