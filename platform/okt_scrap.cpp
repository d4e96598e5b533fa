/*
 * Keeps two separate stores: typed scrap items, and one plain text for text editing. Scrap items
 * count only while the change count they were stored under equals the one in the clipboard record,
 * so puts and gets reach them through current_items, which drops outdated ones first. A put stores
 * the item and then exports it through the program's callback; a get answers from the stored items
 * and turns to the callback only when the type is not there.
 */
#include "platform/okt_scrap.h"

#include <cstring>
#include <map>
#include <vector>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_startup.h"

namespace {

constexpr uint32_t kScrapText = OktFourCC("TEXT");
// The callback's operations and the clipboard formats the scrap asks for.
constexpr int32_t kCallbackImport = 0, kCallbackExport = 1;
constexpr intptr_t kFormatText = 1, kFormatRedrawnBitmap = 2;

OktHandle g_clipboardText = nullptr; // owned here; null when no text is held

// The items put since the scrap was last emptied, and the change count they
// belong to: once the count moves on (another program changed the
// clipboard), they are the system clipboard's no longer.
struct ScrapItems {
    std::map<uint32_t, std::vector<uint8_t>> items;
    int16_t count = 0;
};

ScrapItems& scrap_items()
{
    static ScrapItems items;
    return items;
}

OktScrapStuff& own_record()
{
    static OktScrapStuff record;
    return record;
}

OktClipboardCallback scrap_callback()
{
    const OktStartupRecord* record = OktStartupRecordInUse();
    return record ? record->clipboardCallback : nullptr;
}

// The items, dropped when the count moved on since they were put.
std::map<uint32_t, std::vector<uint8_t>>& current_items()
{
    ScrapItems& scrap = scrap_items();
    const int16_t count = OktInfoScrap()->change_count;
    // Tested for inequality, not order, so a count that wraps round or comes from a newly bound
    // record also drops the items.
    if (scrap.count != count) {
        scrap.items.clear();
        scrap.count = count;
    }
    return scrap.items;
}

bool size_handle(OktHandle handle, int32_t size)
{
    // Both the error and the resulting size are checked, since the callers copy into the handle
    // relying on its full size.
    OktSetHandleSize(handle, size);
    return OktMemError() == kOktNoErr && OktGetHandleSize(handle) == size;
}

} // namespace

OktScrapStuff* OktInfoScrap()
{
    if (void* bound = OktBoundSystemGlobal(kOktScrapInfoGlobal))
        return static_cast<OktScrapStuff*>(bound);
    return &own_record();
}

int32_t OktZeroScrap()
{
    OktScrapStuff* info = OktInfoScrap();
    ++info->change_count;
    ScrapItems& scrap = scrap_items();
    scrap.items.clear();
    scrap.count = info->change_count;
    return kOktNoErr;
}

int32_t OktPutScrap(int32_t length, uint32_t type, const void* source)
{
    // A null source with length 0 passes and stores an empty item.
    if (length < 0 || (!source && length > 0))
        return kOktParamErr;
    auto& items = current_items();
    // Copied into a local first, so that running out of memory here leaves an earlier item of the
    // type untouched.
    std::vector<uint8_t> data;
    try {
        data.assign(static_cast<const uint8_t*>(source), static_cast<const uint8_t*>(source) + length);
    } catch (const std::bad_alloc&) {
        return kOktMemFull;
    }
    std::vector<uint8_t>& kept = items[type];
    kept = std::move(data);
    const OktClipboardCallback callback = scrap_callback();
    // The callback gets a copy of the length through a pointer, so writing to it does not alter
    // the kept item.
    int32_t size = length;
    if (!callback || !callback(kCallbackExport, 0, nullptr, nullptr, type, kept.data(), &size))
        return kOktNoScrapErr;
    return kOktNoErr;
}

int32_t OktGetScrap(OktHandle dest, uint32_t type, int32_t* offset)
{
    if (offset)
        *offset = 0;
    auto& items = current_items();
    if (const auto found = items.find(type); found != items.end()) {
        const int32_t size = int32_t(found->second.size());
        // With no handle only the size is reported, so a caller can ask first: a 5-byte item
        // returns 5 either way.
        if (dest) {
            if (!size_handle(dest, size))
                return kOktMemFull;
            if (size > 0)
                std::memcpy(*dest, found->second.data(), size_t(size));
        }
        return size;
    }
    const OktClipboardCallback callback = scrap_callback();
    if (!callback)
        return kOktNoTypeErr;
    // Every type other than 'TEXT' is asked for as a picture.
    const intptr_t format = type == kScrapText ? kFormatText : kFormatRedrawnBitmap;
    // The callback grows the handle to what the item needs.
    if (dest && !size_handle(dest, 0))
        return kOktMemFull;
    int32_t size = 0;
    // The handle was emptied before this call, so its former content is gone even when no item is
    // found.
    if (!callback(kCallbackImport, format, nullptr, dest, type, nullptr, &size) || size < 0)
        return kOktNoTypeErr;
    return size;
}

int32_t OktLoadScrap()
{
    return kOktNoErr;
}

int32_t OktUnloadScrap()
{
    return kOktNoErr;
}

void OktScrapForgetItems()
{
    scrap_items().items.clear();
}

bool OktSystemClipboardPutText(const char* text, size_t length)
{
    // Handle sizes are signed 32-bit, so a longer text would not survive the cast below.
    if (length > size_t(INT32_MAX))
        return false;
    OktHandle h = OktNewHandle(int32_t(length));
    if (!h)
        return false;
    if (length > 0)
        std::memcpy(*h, text, length);
    // The old text goes only once the new one is complete, which is why a failed allocation above
    // changes nothing.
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
    // OktHandToHand puts the duplicate's handle into the variable it is given, so it works on a
    // local and g_clipboardText keeps its own.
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
