// fileio/image_formats_services.cpp: the picture formats whose readers and
// writers are not built yet say so, and fail, leaving the document and the
// file untouched; their probes give no size.
#include "fileio/image_formats.h"
#include "shell/alerts.h"

// ---- TIFF ----
DocumentRecord* tiff_read_document(int16_t, const OktFileSpec*, bool, bool)
{
    report_not_available("TIFF files");
    return nullptr;
}
int16_t tiff_write_document(DocumentRecord*, bool, bool)
{
    report_not_available("TIFF files");
    return 1;
}
bool tiff_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
// ---- end of TIFF ----

// ---- PICT ----
DocumentRecord* pict_read_document(int16_t, const OktFileSpec*, bool, bool)
{
    report_not_available("PICT files");
    return nullptr;
}
bool pict_write_document(DocumentRecord*, bool)
{
    report_not_available("PICT files");
    return true;
}
bool pict_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
// ---- end of PICT ----

// ---- Photoshop reader ----
DocumentRecord* psd_read_document(int16_t, const OktFileSpec*, bool, bool)
{
    report_not_available("Photoshop files");
    return nullptr;
}
bool psd_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
// ---- end of Photoshop reader ----

// ---- Photoshop writer ----
int16_t psd_write_document(DocumentRecord*, bool, bool)
{
    report_not_available("Photoshop files");
    return 1;
}
// ---- end of Photoshop writer ----

// ---- GIF ----
DocumentRecord* read_gif_file(int16_t, const OktFileSpec*, bool, bool)
{
    report_not_available("GIF files");
    return nullptr;
}
int16_t write_gif_file(DocumentRecord*, bool)
{
    report_not_available("GIF files");
    return 1;
}
bool gif_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
// ---- end of GIF ----

// ---- JPEG ----
DocumentRecord* jpeg_read_document(int16_t, const OktFileSpec*, bool, bool)
{
    report_not_available("JPEG files");
    return nullptr;
}
int16_t jpeg_write_document(DocumentRecord*, bool)
{
    report_not_available("JPEG files");
    return 1;
}
bool jpeg_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
// ---- end of JPEG ----
