// platform/okt_print_services.cpp: the print manager without a printer.
#include "platform/okt_print_services.h"

#include <new>

#include "platform/okt_memory.h"

namespace {

OktErr g_print_error = 0;

} // namespace

void OktPrOpen()
{
    g_print_error = kOktPrNotAvailable;
}

void OktPrClose() {}

OktErr OktPrError()
{
    return g_print_error;
}

void OktPrSetError(OktErr error)
{
    g_print_error = error;
}

void OktPrintDefault(OktHandle record)
{
    if (record == nullptr || *record == nullptr || OktGetHandleSize(record) < kOktPrintRecordSize)
        return;
    new (*record) OktPrintRecord{};
}

bool OktPrValidate(OktHandle record)
{
    return record != nullptr && *record != nullptr && OktGetHandleSize(record) >= kOktPrintRecordSize;
}

void OktPrGeneral(OktPrGeneralBlock* block)
{
    if (block == nullptr)
        return;
    block->error = kOktPrNotAvailable;
    g_print_error = kOktPrNotAvailable;
}
