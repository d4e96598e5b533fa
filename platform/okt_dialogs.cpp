#include "platform/okt_dialogs.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_memory.h"

void OktSetDialogItemText(OktHandle item, const uint8_t* text)
{
    if (!item)
        return;
    OktSetHandleSize(item, text[0]);
    if (OktMemError() != kOktNoErr)
        return;
    std::memcpy(*item, text + 1, text[0]);
}

void OktGetDialogItemText(OktHandle item, uint8_t* text)
{
    text[0] = 0;
    if (!item)
        return;
    const int32_t n = std::min(OktGetHandleSize(item), int32_t(255));
    std::memcpy(text + 1, *item, size_t(n));
    text[0] = uint8_t(n);
}
