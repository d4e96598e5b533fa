#include "platform/okt_scrap.h"

#include <cstring>

#include "platform/okt_memory.h"

namespace {

OktHandle g_clipboardText = nullptr; // owned here; null when no text is held

} // namespace

bool OktSystemClipboardPutText(const char* text, size_t length)
{
    if (length > size_t(INT32_MAX))
        return false;
    OktHandle h = OktNewHandle(int32_t(length));
    if (!h)
        return false;
    if (length > 0)
        std::memcpy(*h, text, length);
    OktDisposeHandle(g_clipboardText);
    g_clipboardText = h;
    return true;
}

bool OktSystemClipboardHasText()
{
    return g_clipboardText != nullptr;
}

OktHandle OktSystemClipboardGetText()
{
    if (!g_clipboardText)
        return nullptr;
    OktHandle copy = g_clipboardText;
    if (OktHandToHand(&copy) != kOktNoErr)
        return nullptr;
    return copy;
}

void OktSystemClipboardClear()
{
    OktDisposeHandle(g_clipboardText);
    g_clipboardText = nullptr;
}
