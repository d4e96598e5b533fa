/*
 * Releasing a record here means only unlinking it from its list.
 */
#include "raster/undo_services.h"

#include "toolkit/circular_list.h"

void undo_record_free(CircularList* record)
{
    list_unlink(record);
}
