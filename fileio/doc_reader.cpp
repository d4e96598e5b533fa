// fileio/doc_reader.cpp: opening a native layered document file.
#include "fileio/doc_reader.h"

#include "shell/filecmds_services.h"

DocumentRecord* read_native_document(int16_t, const OktFileSpec*, bool, bool, bool, bool, bool)
{
    report_not_available("Opening native documents");
    return nullptr;
}

bool native_read_saw_mask_bytes()
{
    return false;
}
