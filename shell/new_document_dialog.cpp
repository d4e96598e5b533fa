#include "shell/new_document_dialog.h"

NewDocumentEstimate estimate_new_document(double, double)
{
    return {};
}
bool new_document_dialog(int16_t*, int16_t*, double*, int16_t*, int16_t*, int16_t*, uint32_t*, uint8_t*,
                         int16_t*)
{
    return false;
}
