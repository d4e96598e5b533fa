// fileio/doc_writer.cpp: saving a document as a native layered document file.
#include "fileio/doc_writer.h"

#include "shell/filecmds_services.h"

int16_t write_native_document(DocumentRecord*, bool)
{
    report_not_available("Saving native documents");
    return 1;
}
