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

// ---- BMP, PCX and Targa ----
DocumentRecord* bmp_read_document(int16_t, const OktFileSpec*, bool, bool)
{
    report_not_available("BMP files");
    return nullptr;
}
DocumentRecord* pcx_read_document(int16_t, const OktFileSpec*, bool, bool)
{
    report_not_available("PCX files");
    return nullptr;
}
DocumentRecord* targa_read_document(int16_t, const OktFileSpec*, bool, bool)
{
    report_not_available("Targa files");
    return nullptr;
}
int16_t bmp_write_document(DocumentRecord*, bool)
{
    report_not_available("BMP files");
    return 1;
}
int16_t pcx_write_document(DocumentRecord*, bool)
{
    report_not_available("PCX files");
    return 1;
}
int16_t targa_write_document(DocumentRecord*, bool)
{
    report_not_available("Targa files");
    return 1;
}
bool bmp_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
bool pcx_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
bool targa_probe(int16_t, int16_t*, int16_t*)
{
    return false;
}
// ---- end of BMP, PCX and Targa ----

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
