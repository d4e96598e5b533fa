// fileio/image_formats_services.cpp: the picture formats whose readers and
// writers are not built yet say so, and fail, leaving the document and the
// file untouched; their probes give no size.
#include "fileio/image_formats.h"
#include "shell/alerts.h"

// ---- Photoshop writer ----
int16_t psd_write_document(DocumentRecord*, bool, bool)
{
    report_not_available("Photoshop files");
    return 1;
}
// ---- end of Photoshop writer ----

