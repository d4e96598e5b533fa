// raster/undo_services.h: releasing undo records, until the undo records exist.
// Nothing can open an undo step yet; a record is taken out of its list.
#pragma once

struct CircularList;

// Releases an undo or redo record, given by its list link.
void undo_record_free(CircularList* record);
