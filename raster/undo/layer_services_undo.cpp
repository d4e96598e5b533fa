/*
 * Empty bodies, so releasing an undo record leaves any mask untouched.
 */
#include "raster/undo/layer_services_undo.h"

void free_user_mask_record(void*) {}

void free_mask_record(void*) {}

void mark_marquee_erased() {}
